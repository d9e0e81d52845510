#pragma once

// Starts the built program for a test and stops it the way a user or the system would.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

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

// Waits until a file exists, without relying on an event loop. The program started with
// --ready-file writes that file when its start-up has finished.
inline bool waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Sends a started program a signal (SIGTERM: asks it to quit, as the system does at its end).
// Only a process that runs: the id of one that has ended is 0, which would signal this test's
// own process group.
inline void signal(QProcess &program, int number = SIGTERM)
{
    if (program.processId() > 0)
        ::kill(pid_t(program.processId()), number);
}

} // namespace ProgramRun
