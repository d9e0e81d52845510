#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <memory>

// What the exchange socket needs of the system's UDP socket. The program uses the system's
// socket (makeUdpPort); a test may hand the exchange socket a stand-in that it feeds itself.
class DatagramPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Binds the port on every IPv4 address, shared with other programs on this computer.
    // True when bound; a failure leaves its code in error().
    virtual bool bind(quint16 port) = 0;
    virtual bool isBound() const = 0;
    // The bound port (0 while not bound).
    virtual quint16 localPort() const = 0;
    virtual bool joinGroup(const QHostAddress &group) = 0;
    virtual void setOption(QAbstractSocket::SocketOption option, int value) = 0;
    // The option's value as the system reports it (0 where it reports none).
    virtual int option(QAbstractSocket::SocketOption option) const = 0;
    virtual bool hasPendingDatagrams() const = 0;
    // The next waiting datagram, at most maxSize bytes of it (-1: all of it); an invalid one
    // when none waits.
    virtual QNetworkDatagram receiveDatagram(qint64 maxSize = -1) = 0;
    // True when the whole datagram was handed to the system.
    virtual bool writeDatagram(const QByteArray &datagram, const QHostAddress &to, quint16 port) = 0;
    // The last error, UnknownSocketError before any.
    virtual QAbstractSocket::SocketError error() const = 0;
    virtual void close() = 0;
    // The address peers know this computer by when it sends to `group`.
    virtual QString localAddress(const QString &group) const = 0;

Q_SIGNALS:
    // Datagrams wait. The system's socket announces once and stays silent until it is read.
    void readyRead();
    void errorOccurred(QAbstractSocket::SocketError error);
};

// The system's UDP socket.
std::unique_ptr<DatagramPort> makeUdpPort();
