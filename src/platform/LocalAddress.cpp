/*
 * Finds the IPv4 address this computer sends to a multicast group from. The kernel's routing
 * choice is asked first, and a scan of the interfaces is the fallback. Nothing is sent either way.
 */
#include "platform/LocalAddress.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LocalAddress {

namespace {

// Asks the kernel which source address a datagram to the group would get: a UDP socket that is
// connected (which sends nothing) has that address as its own.
QString routedSource(const QString &group)
{
    const QHostAddress target(group);
    bool ok = false;
    const quint32 ip = target.toIPv4Address(&ok);
    // A group that is not an IPv4 address (an IPv6 one, or text that is no address) gets no route
    // here, so forGroup falls back to the interfaces.
    if (!ok)
        return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(ip);
    QString result;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) {
        sockaddr_in self{};
        socklen_t length = sizeof self;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&self), &length) == 0 && self.sin_addr.s_addr != 0)
            result = QHostAddress(ntohl(self.sin_addr.s_addr)).toString();
    }
    ::close(fd);
    return result;
}

} // namespace

QString forGroup(const QString &group)
{
    const QString routed = routedSource(group);
    if (!routed.isEmpty())
        return routed;
    QString loopback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // A loopback address is kept only as the last resort; a later one replaces an earlier
            // one.
            if (a.isLoopback()) {
                loopback = a.toString();
                continue;
            }
            // The first non-loopback IPv4 address of an interface that is up wins, in the order
            // allInterfaces lists them.
            return a.toString();
        }
    }
    return loopback;
}

} // namespace LocalAddress
