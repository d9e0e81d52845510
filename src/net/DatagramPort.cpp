/*
 * Implements DatagramPort over a QUdpSocket that this object owns as a Qt child, relaying the
 * socket's data and error signals as its own. makeUdpPort is the only way to create one. Queries
 * on an unbound socket answer 0, false or an invalid datagram without touching it.
 */
#include "net/DatagramPort.h"

#include "platform/LocalAddress.h"

#include <QUdpSocket>
#include <QVariant>

namespace {

class UdpPort final : public DatagramPort
{
public:
    UdpPort() : m_udp(new QUdpSocket(this))
    {
        // Signal-to-signal connections: users of DatagramPort hear the socket's signals without
        // seeing QUdpSocket.
        connect(m_udp, &QUdpSocket::readyRead, this, &DatagramPort::readyRead);
        connect(m_udp, &QUdpSocket::errorOccurred, this, &DatagramPort::errorOccurred);
    }

    bool bind(quint16 port) override
    {
        // ShareAddress with ReuseAddressHint lets other programs bind the same port, so several
        // instances on one computer each receive the group's datagrams.
        return m_udp->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    }
    bool isBound() const override { return m_udp->state() == QAbstractSocket::BoundState; }
    quint16 localPort() const override { return isBound() ? m_udp->localPort() : 0; }
    bool joinGroup(const QHostAddress &group) override { return isBound() && m_udp->joinMulticastGroup(group); }
    void setOption(QAbstractSocket::SocketOption option, int value) override
    {
        m_udp->setSocketOption(option, QVariant(value));
    }
    int option(QAbstractSocket::SocketOption option) const override
    {
        return isBound() ? m_udp->socketOption(option).toInt() : 0;
    }
    bool hasPendingDatagrams() const override { return isBound() && m_udp->hasPendingDatagrams(); }
    QNetworkDatagram receiveDatagram(qint64 maxSize) override
    {
        return isBound() ? m_udp->receiveDatagram(maxSize) : QNetworkDatagram();
    }
    bool writeDatagram(const QByteArray &datagram, const QHostAddress &to, quint16 port) override
    {
        // A partial write and a failure (-1) both give false, so a short send never counts as
        // sent.
        return m_udp->writeDatagram(datagram, to, port) == datagram.size();
    }
    QAbstractSocket::SocketError error() const override { return m_udp->error(); }
    void close() override { m_udp->close(); }
    QString localAddress(const QString &group) const override { return LocalAddress::forGroup(group); }

private:
    QUdpSocket *m_udp;
};

} // namespace

std::unique_ptr<DatagramPort> makeUdpPort()
{
    return std::make_unique<UdpPort>();
}
