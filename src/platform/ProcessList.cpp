/*
 * Finds the effective user's processes whose first command word contains "./FahCore" below a
 * proc-style folder, and measures each one's processor use. Each scan reads a process's cmdline
 * and stat files and turns its user and system ticks into seconds. It compares these with the
 * sample kept from the previous scan in m_previous, and a process seen for the first time gets the
 * mean over its life. When set, m_clock replaces the uptime clock and m_accept filters pids.
 * Samples of processes no longer listed are dropped at the end of each scan.
 */
#include "platform/ProcessList.h"

#include "platform/FileNames.h"

#include <QByteArray>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Reads a small file whole (files under /proc report size 0, so read until the end).
bool readSmallFile(const QByteArray &path, QByteArray *out, qsizetype limit = 64 * 1024)
{
    out->clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out->append(buffer, n);
        // The limit is checked after each read, so the text can pass it by up to one buffer less a
        // byte, and a truncated text still counts as read.
        if (out->size() >= limit)
            break;
    }
    ::close(fd);
    return true;
}

bool isAllDigits(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// The fields of /proc/PID/stat after the command name, which is in parentheses and may
// itself hold blanks and parentheses: the fields start after the last ")".
struct StatTimes
{
    quint64 utime = 0;
    quint64 stime = 0;
    quint64 startTicks = 0;
};

bool parseStat(const QByteArray &stat, StatTimes *times)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // simplified() trims and collapses blanks, so index k holds field k+3 of the file: utime (14)
    // at 11, stime (15) at 12, starttime (22) at 19.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 of the file (state); utime is field 14, stime 15, starttime 22.
    if (fields.size() < 20)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    times->utime = fields.at(11).toULongLong(&ok1);
    times->stime = fields.at(12).toULongLong(&ok2);
    times->startTicks = fields.at(19).toULongLong(&ok3);
    return ok1 && ok2 && ok3;
}

double readUptime(const QByteArray &root)
{
    QByteArray text;
    if (!readSmallFile(root + "/uptime", &text))
        return 0;
    const qsizetype blank = text.indexOf(' ');
    bool ok = false;
    const double value = (blank < 0 ? text.trimmed() : text.left(blank)).toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

ProcessList::ProcessList(QString procRoot)
    : m_root(std::move(procRoot)), m_uid(::geteuid()), m_ticksPerSecond(systemTicksPerSecond())
{}

double ProcessList::systemTicksPerSecond()
{
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // When sysconf fails, 100 ticks per second is assumed.
    return ticks > 0 ? double(ticks) : 100.0;
}

bool ProcessList::isCoreCommandLine(const QByteArray &cmdline)
{
    // The first word: up to the first NUL (argument separator) or blank (a program that
    // rewrote its arguments into one text).
    qsizetype end = 0;
    // "./FahCore_a8" followed by a NUL gives "./FahCore_a8", a core; "/bin/sh ./FahCore" gives
    // "/bin/sh", which is not a core.
    while (end < cmdline.size() && cmdline.at(end) != '\0' && cmdline.at(end) != ' ')
        ++end;
    return QByteArrayView(cmdline.constData(), end).contains("./FahCore");
}

double ProcessList::now() const
{
    if (m_clock)
        return m_clock();
    return readUptime(FileNames::encodeName(m_root));
}

QList<ProcessList::Core> ProcessList::runningCores()
{
    QList<Core> cores;
    const QByteArray root = FileNames::encodeName(m_root);
    const double at = now();
    QSet<qint64> seen;

    DIR *dir = ::opendir(root.constData());
    if (!dir) {
        // An unreadable root forgets every sample, so the next readable scan treats each process
        // as first seen.
        m_previous.clear();
        return cores;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isAllDigits(entry->d_name))
            continue;
        if (m_accept && !m_accept(std::strtoll(entry->d_name, nullptr, 10)))
            continue;
        const QByteArray processDir = root + '/' + entry->d_name;
        struct stat info;
        if (::stat(processDir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != m_uid)
            continue;
        QByteArray cmdline;
        if (!readSmallFile(processDir + "/cmdline", &cmdline, 4096) || !isCoreCommandLine(cmdline))
            continue;
        QByteArray statText;
        StatTimes times;
        if (!readSmallFile(processDir + "/stat", &statText) || !parseStat(statText, &times))
            continue; // the process ended between the two reads

        const qint64 pid = std::strtoll(entry->d_name, nullptr, 10);
        const double cpuSeconds = double(times.utime + times.stime) / m_ticksPerSecond;
        double percent = 0;
        const auto previous = m_previous.constFind(pid);
        // A matching start time tells the same process apart from a reused pid, and a later clock
        // avoids dividing by zero. Example: 100 and then 110 seconds of processor time over 5
        // seconds gives 200%, since several cores can add up.
        if (previous != m_previous.cend() && previous->startTicks == times.startTicks && at > previous->at) {
            percent = (cpuSeconds - previous->cpuSeconds) / (at - previous->at) * 100.0;
        } else {
            // First sighting: the mean over the process's life so far.
            const double life = at - double(times.startTicks) / m_ticksPerSecond;
            if (life > 0)
                percent = cpuSeconds / life * 100.0;
        }
        if (!std::isfinite(percent) || percent < 0)
            percent = 0;

        qsizetype end = 0;
        while (end < cmdline.size() && cmdline.at(end) != '\0' && cmdline.at(end) != ' ')
            ++end;
        cores.append(Core{pid, QString::fromLocal8Bit(cmdline.left(end)), percent});
        m_previous.insert(pid, Previous{times.startTicks, cpuSeconds, at});
        seen.insert(pid);
    }
    ::closedir(dir);
    // readdir gives no set order, so cores are sorted by pid.
    std::sort(cores.begin(), cores.end(), [](const Core &a, const Core &b) { return a.pid < b.pid; });

    // Forget processes that ended.
    for (auto it = m_previous.begin(); it != m_previous.end();) {
        // Processes skipped in this scan, whether by the filter or by a failed read, lose their
        // samples as well.
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_previous.erase(it);
    }
    return cores;
}
