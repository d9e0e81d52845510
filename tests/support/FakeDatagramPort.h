#pragma once

#include "net/DatagramPort.h"
#include "net/SocketKlasse.h"

#include <QList>
#include <QTimer>
#include <deque>
#include <memory>

// A stand-in for the system's UDP socket, for tests of the exchange socket without a network:
// the test puts datagrams in as if they had arrived (each announced at once) and reads what
// the exchange socket wrote. A datagram written while the loopback option is on comes back
// from 127.0.0.1 in a later event-loop pass, as the group delivers own datagrams. It reports
// no receive buffer, so the exchange socket reads at every announcement.
class FakeDatagramPort : public DatagramPort
{
public:
    // An exchange socket on a new stand-in; `port` is set to the stand-in it owns.
    static std::unique_ptr<SocketKlasse> socket(EigenschaftenState &state, FakeDatagramPort **port = nullptr,
                                                qsizetype maxQueuedBytes = SocketKlasse::MaxQueuedBytes)
    {
        auto fake = std::make_unique<FakeDatagramPort>();
        if (port)
            *port = fake.get();
        return std::make_unique<SocketKlasse>(state, std::move(fake), maxQueuedBytes);
    }

    // A datagram arrives from `sender` (nothing arrives while the port is not bound).
    void receive(const QByteArray &datagram, const QString &sender = QStringLiteral("127.0.0.1"))
    {
        if (!m_bound)
            return;
        m_waiting.push_back({datagram, sender});
        Q_EMIT readyRead();
    }
    // The datagrams the exchange socket wrote, in order.
    QList<QByteArray> written;

    bool bind(quint16 port) override
    {
        m_bound = true;
        m_port = port;
        return true;
    }
    bool isBound() const override { return m_bound; }
    quint16 localPort() const override { return m_bound ? m_port : 0; }
    bool joinGroup(const QHostAddress &) override { return m_bound; }
    void setOption(QAbstractSocket::SocketOption option, int value) override
    {
        if (option == QAbstractSocket::MulticastTtlOption)
            m_hops = value;
        else if (option == QAbstractSocket::MulticastLoopbackOption)
            m_loopback = value != 0;
    }
    int option(QAbstractSocket::SocketOption option) const override
    {
        return option == QAbstractSocket::MulticastTtlOption ? m_hops : 0;
    }
    bool hasPendingDatagrams() const override { return !m_waiting.empty(); }
    QNetworkDatagram receiveDatagram(qint64 maxSize = -1) override
    {
        if (m_waiting.empty())
            return {};
        const Arrived a = m_waiting.front();
        m_waiting.pop_front();
        QNetworkDatagram d(maxSize < 0 ? a.data : a.data.left(maxSize));
        d.setSender(QHostAddress(a.sender), m_port);
        return d;
    }
    bool writeDatagram(const QByteArray &datagram, const QHostAddress &, quint16) override
    {
        written.append(datagram);
        if (m_loopback)
            QTimer::singleShot(0, this, [this, datagram] { receive(datagram); });
        return true;
    }
    QAbstractSocket::SocketError error() const override { return QAbstractSocket::UnknownSocketError; }
    void close() override
    {
        m_bound = false;
        m_waiting.clear();
    }
    QString localAddress(const QString &) const override { return QStringLiteral("127.0.0.1"); }

private:
    struct Arrived
    {
        QByteArray data;
        QString sender;
    };
    std::deque<Arrived> m_waiting;
    bool m_bound = false;
    quint16 m_port = 0;
    int m_hops = 0;
    bool m_loopback = false;
};
