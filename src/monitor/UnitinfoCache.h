#pragma once

#include "monitor/StatusRecord.h"

#include <QHash>
#include <QString>

// The local clients' unitinfo.txt files, read and parsed once per change of the file and
// shared by the send pass and the process check. A file is read again when its size, inode,
// change or modification time differ from the last read, and also while it was modified
// within the last few seconds: a file system's time stamps are coarse, so a file written
// twice within one tick would otherwise keep its first content.
class UnitinfoCache
{
public:
    struct Entry
    {
        bool exists = false; // the file is there
        bool read = false;   // it was read and is not empty (a FIFO, a device, a link or a
                             // file above MaxBytes is there but not read)
        qint64 modified = 0; // its modification time in total seconds (0 when it is missing)
        StatusRecord::UnitInfo info;
    };

    // The unitinfo.txt beside a client.cfg; empty for an empty or relative path.
    static QString pathFor(const QString &configPath);

    // The entry of the unitinfo.txt beside `configPath` (missing for an empty or relative path).
    Entry lookup(const QString &configPath);

    // How many times a file was read and parsed (for tests and benchmarks).
    int reads() const { return m_reads; }
    void clear() { m_files.clear(); }

    // The largest unitinfo.txt that is read: far above any real one (under 2 KB).
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // A file modified this many seconds ago or less is read again at every lookup.
    static constexpr qint64 RacySeconds = 2;

private:
    struct Stamp
    {
        qint64 size = -1;
        quint64 inode = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Cached
    {
        Stamp stamp;
        Entry entry;
    };
    QHash<QString, Cached> m_files;
    int m_reads = 0;
};
