#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// The running Folding@home cores of this computer, read from /proc (no shell).
//
// A core is a process of this user whose command line's first word contains "./FahCore"
// (the client starts its cores that way). Its processor usage is the change of its CPU time
// (user + system time of all its threads, from /proc/PID/stat) since the previous reading,
// divided by the time that passed, in percent of one processor: a busy core with three
// threads reads near 300. A core seen for the first time gets the mean over its life so far.
//
// Tests point the reader at a fake /proc tree (a folder with PID/cmdline, PID/stat and
// uptime files), choose the user ID and feed the clock.
class ProcessList
{
public:
    struct Core
    {
        qint64 pid = 0;
        QString firstWord;     // the command line's first word, e.g. "./FahCore_a4.exe"
        double cpuPercent = 0; // recent processor usage, percent of one processor (>= 0)
    };

    explicit ProcessList(QString procRoot = QStringLiteral("/proc"));

    // The cores running now. Each call is one reading: usage is measured against the
    // previous call's reading of the same process.
    QList<Core> runningCores();

    // Seams for tests.
    // The user whose processes count (default: this process's effective user).
    void setUserId(uint uid) { m_uid = uid; }
    // Seconds on a steady clock; default: the root's "uptime" file (seconds since boot,
    // the clock that /proc/PID/stat's start time is counted on).
    void setClock(std::function<double()> secondsNow) { m_clock = std::move(secondsNow); }
    // Clock ticks per second of the times in /proc/PID/stat (default: the system's).
    void setTicksPerSecond(double ticks) { m_ticksPerSecond = ticks; }
    // Only processes this accepts count (default: all); a test counts only what it started.
    void setProcessFilter(std::function<bool(qint64 pid)> accept) { m_accept = std::move(accept); }

    QString procRoot() const { return m_root; }
    static double systemTicksPerSecond();

    // Whether a command line's first word marks a core (exposed for tests).
    static bool isCoreCommandLine(const QByteArray &cmdline);

private:
    struct Previous
    {
        quint64 startTicks = 0; // tells a reused process number from the same process
        double cpuSeconds = 0;
        double at = 0;
    };

    double now() const;

    QString m_root;
    uint m_uid;
    double m_ticksPerSecond;
    std::function<double()> m_clock;
    std::function<bool(qint64)> m_accept;
    QHash<qint64, Previous> m_previous;
};
