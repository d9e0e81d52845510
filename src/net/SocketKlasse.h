#pragma once

#include <QObject>
#include <QString>

// The multicast exchange socket. (Filled in by the network layer.)
class SocketKlasse : public QObject
{
    Q_OBJECT
public:
    explicit SocketKlasse(QObject *parent = nullptr);
    ~SocketKlasse() override;

    QString MessageProtocolVersion = QStringLiteral("1.1");

    bool IsConnected() const;
    int PacketsAvailable() const;
    void ReadData();
    void UpdateAll();
    void GroupBroadcast(const QString &payload);
    void Close();
};
