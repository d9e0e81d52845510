#include "monitor/UnitinfoCache.h"

#include "platform/Clock.h"
#include "platform/TextIO.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

QString UnitinfoCache::pathFor(const QString &configPath)
{
    if (configPath.isEmpty() || !QDir::isAbsolutePath(configPath))
        return QString();
    return QFileInfo(configPath).absolutePath() + QStringLiteral("/unitinfo.txt");
}

UnitinfoCache::Entry UnitinfoCache::lookup(const QString &configPath)
{
    const QString path = pathFor(configPath);
    if (path.isEmpty())
        return {};

    struct stat st
    {
    };
    // Looked at as it is read: the superuser's look into a user's client folder is that user's.
    if (!TextIO::lookAt(path, &st)) {
        m_files.remove(path);
        return {};
    }
    const Stamp stamp{qint64(st.st_size), quint64(st.st_ino),
                      qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    const bool settled = qint64(st.st_mtim.tv_sec) < QDateTime::currentSecsSinceEpoch() - RacySeconds;
    const auto it = m_files.constFind(path);
    if (it != m_files.cend() && settled && it->stamp == stamp)
        return it->entry;

    Entry entry;
    entry.exists = true;
    const QDateTime modified =
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    entry.modified = Clock::totalSecondsFromLocal(modified);
    // Only a regular file is read, without blocking and up to a cap: a FIFO, a device or an
    // endless file leaves this client unread and holds up nothing else.
    QString text;
    if (TextIO::readRegularFile(path, MaxBytes, &text) == TextIO::RegularFileRead::Ok && !text.isEmpty()) {
        entry.read = true;
        entry.info = StatusRecord::parseUnitInfo(text);
    }
    ++m_reads;
    m_files.insert(path, {stamp, entry});
    return entry;
}
