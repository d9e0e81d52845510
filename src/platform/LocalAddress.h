#pragma once

#include <QString>

namespace LocalAddress {

// The IPv4 address from which this computer sends to the multicast group: the address of the
// interface that carries the route to the group (so that peers can tell computers apart; never
// 0.0.0.0). Without such a route, the first address of an interface that is up and not the
// loopback, else the loopback address; empty when the computer has no IPv4 address at all.
// Nothing is sent to find it out.
QString forGroup(const QString &group);

} // namespace LocalAddress
