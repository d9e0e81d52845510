#pragma once

#include "net/SocketCounters.h"

#include <QString>
#include <QStringList>

// The texts of the network statistics window, built from one snapshot of the exchange's
// counters. No widgets: the window takes a snapshot and shows what this returns.
namespace StatisticsTexts {

// The socket's counters as it hands them out, with what else the window shows.
struct Snapshot : SocketCounters
{
    // The socket.
    bool IsConnected = false;
    QString LocalAddress;
    int Port = 0;
    int PacketsAvailable = 0;
    // The run's counters (kept across sockets).
    qint32 LastUDPCommError = 0;
    qint32 DefectUDPDatagrams = 0;
    double RequestedNilObjects = 0;
    // This computer.
    QString ComputerName;
};

enum Tab { Verbindung = 0, Kommunikation = 1, ProtokollDetails = 2 };

// The captions of a tab, one per line.
QStringList Captions(int tab);
// The values of a tab, one per caption, in the same order.
QStringList Values(int tab, const Snapshot &s);

// "1.024,0 KBytes" up to 1,048,576 bytes, above that "1,00 MBytes".
QString SizeText(double bytes);
// " (12,5%)": a quotient already in percent.
QString PercentText(double percent);

} // namespace StatisticsTexts
