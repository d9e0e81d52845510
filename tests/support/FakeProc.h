#pragma once

// A fake /proc tree for the process list: PID/cmdline, PID/stat and uptime files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace FakeProc {

// Writes one process. `argv` is the command line with its arguments separated by NUL
// (as the kernel gives it); `ticks` are user + system clock ticks; `startTicks` the start
// time in ticks after boot; `comm` the name in parentheses of the stat line.
inline bool writeProcess(const QString &root, qint64 pid, const QByteArray &argv, quint64 userTicks,
                         quint64 systemTicks, quint64 startTicks, const QByteArray &comm = "FahCore_a4.exe")
{
    const QString dir = root + QLatin1Char('/') + QString::number(pid);
    if (!QDir().mkpath(dir))
        return false;
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    cmdline.write(argv);
    cmdline.close();
    // Fields 3 to 22 and a few more, as the kernel writes them.
    const QByteArray stat = QByteArray::number(pid) + " (" + comm + ") R 1 " + QByteArray::number(pid) + ' ' +
                            QByteArray::number(pid) + " 0 -1 4194304 100 0 0 0 " + QByteArray::number(userTicks) + ' ' +
                            QByteArray::number(systemTicks) + " 0 0 20 0 3 0 " + QByteArray::number(startTicks) +
                            " 123456789 1000 18446744073709551615 1 1 0 0 0 0\n";
    QFile statFile(dir + QStringLiteral("/stat"));
    if (!statFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    statFile.write(stat);
    return true;
}

inline bool removeProcess(const QString &root, qint64 pid)
{
    return QDir(root + QLatin1Char('/') + QString::number(pid)).removeRecursively();
}

inline bool writeUptime(const QString &root, double seconds)
{
    QFile f(root + QStringLiteral("/uptime"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QByteArray::number(seconds, 'f', 2) + " 1234.00\n");
    return true;
}

// A core's command line as the client starts it.
inline QByteArray argvOf(const QList<QByteArray> &words)
{
    QByteArray out;
    for (const QByteArray &w : words)
        out += w + '\0';
    return out;
}
inline QByteArray coreArgv(const QByteArray &name = "./FahCore_a4.exe")
{
    return argvOf({name, "-dir", "work", "-nice", "19"});
}

} // namespace FakeProc
