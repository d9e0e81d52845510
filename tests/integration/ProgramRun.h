#pragma once

// Starts the built program for a test and stops it the way a user or the system would.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace ProgramRun {

// True when this process runs in a private network namespace whose only interface is
// the loopback: the program may open its multicast socket here.
inline bool inPrivateNetworkNamespace()
{
    QFile dev("/proc/self/net/dev"); // the interfaces of this process's own namespace
    if (!dev.open(QIODevice::ReadOnly))
        return false;
    QStringList interfaces;
    for (const QByteArray &line : dev.readAll().split('\n'))
        if (line.contains(':'))
            interfaces.append(QString::fromLatin1(line.left(line.indexOf(':')).trimmed()));
    return interfaces == QStringList{"lo"};
}

// The program has installed its signal handlers (SIGTERM is caught) and its main thread
// waits for events: it has finished starting.
inline bool isIdle(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    bool caught = false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            caught = (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    QFile wchan(QStringLiteral("/proc/%1/task/%1/wchan").arg(pid));
    if (!caught || !wchan.open(QIODevice::ReadOnly))
        return false;
    return wchan.readAll().contains("poll");
}

} // namespace ProgramRun
