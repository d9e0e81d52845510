#include "ui/settings/VolumeWalk.h"

#include "platform/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QList>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace VolumeWalk {

namespace {

struct FolderId
{
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderId &o) const { return dev == o.dev && ino == o.ino; }
};

struct FolderIdHash
{
    size_t operator()(const FolderId &id) const
    {
        return std::hash<quint64>()(quint64(id.ino) * 0x9E3779B97F4A7C15ull ^ quint64(id.dev));
    }
};

// The system's own trees, left out even where they are not file systems of their own.
bool isSystemTree(const QByteArray &path)
{
    for (const char *tree : {"/proc", "/sys", "/dev"})
        if (path == tree)
            return true;
    return false;
}

// A link read like a client.cfg: one that leads to a regular file (a look, no opening).
bool leadsToRegularFile(int dirFd, const char *name)
{
    struct stat st = {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

QByteArray child(const QByteArray &folder, const char *name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

} // namespace

Result walk(const QString &root, const std::atomic<bool> &stop, const std::function<void(const QString &)> &onMatch)
{
    Result result;
    // Names are bytes from here on, and become text again only for the match handed on.
    const QByteArray rootPath = FileNames::encodeName(QDir::cleanPath(QDir(root).absolutePath()));
    const int rootFd = ::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0)
        return result;
    struct stat rootStat = {};
    const bool rootOk = ::fstat(rootFd, &rootStat) == 0;
    ::close(rootFd);
    if (!rootOk)
        return result;
    result.started = true;

    std::unordered_set<FolderId, FolderIdHash> visited;
    QList<QByteArray> pending{rootPath};
    while (!pending.isEmpty()) {
        if (stop.load(std::memory_order_relaxed)) {
            result.stopped = true;
            return result;
        }
        const QByteArray folder = pending.takeLast();
        if (isSystemTree(folder))
            continue;
        // Opened without following a link; the folder's own identity decides whether it
        // belongs to this file system and whether it was seen before.
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || st.st_dev != rootStat.st_dev || !visited.insert({st.st_dev, st.st_ino}).second) {
            ::close(fd);
            continue;
        }
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        ++result.folders;
        QList<QByteArray> subfolders;
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat es = {};
                if (::fstatat(::dirfd(dir), name, &es, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(es.st_mode)   ? DT_DIR
                       : S_ISREG(es.st_mode) ? DT_REG
                       : S_ISLNK(es.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                subfolders.append(child(folder, name));
            } else if (std::strcmp(name, MatchName) == 0 &&
                       (type == DT_REG || (type == DT_LNK && leadsToRegularFile(::dirfd(dir), name)))) {
                if (stop.load(std::memory_order_relaxed)) {
                    ::closedir(dir);
                    result.stopped = true;
                    return result;
                }
                ++result.matches;
                onMatch(FileNames::fromBytes(child(folder, name)));
            }
        }
        ::closedir(dir);
        // Depth first, folders in the order they were read.
        for (qsizetype i = subfolders.size() - 1; i >= 0; --i)
            pending.append(subfolders.at(i));
    }
    return result;
}

} // namespace VolumeWalk
