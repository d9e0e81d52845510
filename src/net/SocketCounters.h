#pragma once

#include <QString>
#include <QtGlobal>

// The traffic counters of one exchange socket, as the socket hands them out (the statistics
// window shows them). They start from zero with every socket.
struct SocketCounters
{
    double RXPackets = 0;          // read attempts, also those that found no datagram
    double TXPackets = 0;          // datagrams written
    QString LastRXMessage;         // sender address, ":" and payload of the last status record
    double LostPackets = 0;        // read attempts that found no datagram, and datagrams dropped
                                   // because the receive queue was full
    double RXDataSize = 0;         // bytes of all datagrams read
    double TXDataSize = 0;         // bytes of all datagrams written
    double RXOverheadSize = 0;     // datagram bytes minus payload bytes, read
    double TXOverheadSize = 0;     // the same, written
    qint32 RX10Packets = 0;        // status records merged as layout "1.0"
    qint32 RX11Packets = 0;        // status records merged as layout "1.1"
    qint32 RXUnknownPackets = 0;   // stays 0: unknown versions are taken as "1.0"
    double RXEmptyKeyRecords = 0;  // verified records without sender ID / address: ignored
    double RXTableFullRecords = 0; // records of new clients while the table was full: ignored
    // Layout used for sending: empty in a new socket, then "1.0" or "1.1".
    QString MessageProtocolVersion;
};
