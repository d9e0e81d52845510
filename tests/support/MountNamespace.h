#pragma once

// A test process of its own mount namespace, so that it can mount a tiny file system (a full
// disk on demand) that no other process sees and that goes away with the process. Call
// enterPrivateMountNamespace() first thing in main(), before Qt starts any thread; a test
// that needs it fails (never skips) when it could not be entered.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace TestSupport {

// Moves this process into a new mount namespace whose mounts do not propagate back.
// Returns an empty text, or why it could not.
inline QString enterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("unshare(CLONE_NEWNS): %1 (the test needs root or a user namespace, e.g. "
                              "scripts/netns.sh)")
            .arg(QString::fromLocal8Bit(::strerror(errno)));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("making / private: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
    return {};
}

// Mounts a tmpfs on `folder` with the given options (e.g. "size=64k" or "nr_inodes=3").
inline QString mountTmpfs(const QString &folder, const QByteArray &options)
{
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("mount tmpfs %1: %2").arg(folder, QString::fromLocal8Bit(::strerror(errno)));
    return {};
}

inline void unmount(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

inline QString remountReadOnly(const QString &folder)
{
    if (::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return QStringLiteral("remount read-only: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
    return {};
}

// Bytes still free for files on the file system of `folder`.
inline qint64 freeBytes(const QString &folder)
{
    struct statvfs s = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

// Fills the file system of `folder` with a filler file until at most `leave` bytes are free
// (0: until the system refuses more). Returns the bytes left free, or -1 on an error.
inline qint64 fillUp(const QString &folder, qint64 leave = 0)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const QByteArray block(4096, 'f');
    for (;;) {
        const qint64 free = freeBytes(folder);
        if (free <= leave)
            break;
        const qint64 chunk = std::min<qint64>(block.size(), free - leave);
        const ssize_t n = ::write(fd, block.constData(), size_t(chunk));
        if (n <= 0)
            break; // full
    }
    ::close(fd);
    return freeBytes(folder);
}

} // namespace TestSupport
