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

// Waits until a program just started with --ready-file `ready` has finished its start-up.
// Returns an empty text, or why it has not: it could not be started (the reason and the path,
// which may lie where this process cannot reach), it ended first (its exit code and error
// output), or the time ran out (with what it wrote on its error output by then, where the test
// reads it).
inline QString whyNotReady(QProcess &program, const QString &ready, int timeoutMs)
{
    if (!program.waitForStarted())
        return QStringLiteral("the program %1 could not be started: %2").arg(program.program(), program.errorString());
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(ready)) {
        if (program.waitForFinished(20) || program.state() == QProcess::NotRunning) {
            if (QFile::exists(ready))
                break;
            return QStringLiteral("the program %1 ended (%2 %3) before its start-up was done: %4")
                .arg(program.program(),
                     program.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code")
                                                                  : QStringLiteral("signal"),
                     QString::number(program.exitCode()), QString::fromLocal8Bit(program.readAllStandardError()));
        }
        if (timer.elapsed() > timeoutMs) {
            QString why = QStringLiteral("the program %1 did not finish its start-up within %2 s")
                              .arg(program.program())
                              .arg(timeoutMs / 1000);
            if (program.processChannelMode() == QProcess::SeparateChannels) {
                const QByteArray said = program.readAllStandardError();
                why += said.isEmpty() ? QStringLiteral(" (nothing on its error output)")
                                      : QStringLiteral(" (its error output: %1)").arg(QString::fromLocal8Bit(said));
            }
            return why;
        }
    }
    return {};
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
