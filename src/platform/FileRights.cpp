#include "platform/FileRights.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The ranges of user (or group) numbers that this process's user namespace maps, from
// /proc/self/uid_map (gid_map): "inside outside count" a line. The first namespace maps them
// all; a namespace made by an ordinary user (unshare -r, a rootless container) maps a few, and
// the files of everybody else show the overflow number there.
struct IdRange
{
    quint64 first = 0;
    quint64 count = 0;
};
std::vector<IdRange> readIdMap(const char *path)
{
    std::vector<IdRange> ranges;
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) // no such file: a kernel without user namespaces maps all
        return {IdRange{0, quint64(1) << 32}};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool inside = false, counted = false;
        if (fields.size() == 3) {
            const IdRange range{fields.at(0).toULongLong(&inside), fields.at(2).toULongLong(&counted)};
            if (inside && counted)
                ranges.push_back(range);
        }
    }
    return ranges;
}
bool mapped(const std::vector<IdRange> &ranges, quint64 id)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [id](const IdRange &range) { return id >= range.first && id - range.first < range.count; });
}
// The maps do not change once a process runs in its namespace: read once.
const std::vector<IdRange> &userMap()
{
    static const std::vector<IdRange> map = readIdMap("/proc/self/uid_map");
    return map;
}
const std::vector<IdRange> &groupMap()
{
    static const std::vector<IdRange> map = readIdMap("/proc/self/gid_map");
    return map;
}

// Set on the threads `FileRights::run` makes: only there may file work take a user's rights,
// which end with the thread.
thread_local bool t_rightsEndWithThread = false;
} // namespace

Descriptor::Descriptor(int fd)
{
    if (fd >= 0)
        m_fd = std::shared_ptr<const int>(new int(fd), [](const int *p) {
            ::close(*p);
            delete p;
        });
}

FileRights FileRights::ofUser(uid_t uid, gid_t group)
{
    User user;
    user.uid = uid;
    user.gid = group;
    // The databases are asked through the reentrant calls: this may run on a thread of its own.
    passwd entry = {};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        user.gid = found->pw_gid;
        int count = 64;
        std::vector<gid_t> groups{};
        groups.resize(size_t(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0 && count > 64) {
            groups.resize(size_t(count));
            if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
                count = 0;
        }
        groups.resize(size_t(std::max(count, 0)));
        user.groups = std::move(groups);
    }
    if (user.groups.empty())
        user.groups.push_back(user.gid);
    // A group this namespace does not map cannot be taken (and gives no access here).
    std::erase_if(user.groups, [](gid_t group) { return !mapped(groupMap(), group); });
    FileRights rights;
    rights.m_user = std::move(user);
    return rights;
}

bool FileRights::isUserOfThisNamespace(uid_t uid)
{
    return mapped(userMap(), uid);
}

uid_t FileRights::currentFileUser()
{
    // An invalid value changes nothing and answers the current one.
    return uid_t(::setfsuid(uid_t(-1)));
}

bool FileRights::takeOnThisThread() const
{
    if (!m_user)
        return true;
    // The raw system calls change the calling thread alone (the C library's setgroups changes
    // every thread of the process). The groups and the group go first: once the user is no
    // longer the superuser for files, nothing else may change.
    if (::syscall(SYS_setgroups, m_user->groups.size(), m_user->groups.data()) != 0)
        return false;
    ::setfsgid(m_user->gid);
    ::setfsuid(m_user->uid);
    if (uid_t(::setfsgid(gid_t(-1))) != m_user->gid || currentFileUser() != m_user->uid) {
        errno = EPERM;
        return false;
    }
    return true;
}

bool FileRights::run(const std::function<void()> &work) const
{
    if (::geteuid() != 0) {
        work();
        return true;
    }
    bool taken = false;
    int error = 0;
    try {
        std::thread thread([&] {
            t_rightsEndWithThread = true;
            taken = takeOnThisThread();
            error = errno;
            if (taken)
                work();
        });
        thread.join();
    } catch (const std::system_error &failed) { // no thread to be had (a limit on processes)
        error = failed.code().value() ? failed.code().value() : EAGAIN;
    }
    errno = error;
    return taken;
}

FileRights::Entered FileRights::enterFolderOf(uid_t owner, gid_t group)
{
    Entered entered;
    // Only the superuser's own file work changes: rights taken once are kept (another user's
    // folder below the user's is reached with the user's rights, as the user would reach it).
    if (!t_rightsEndWithThread || owner == 0 || currentFileUser() != 0)
        return entered;
    // An owner this user namespace does not map is no user of it: the superuser here has no
    // powers over that owner's files (the system checks them as a stranger's), so there are no
    // rights to take, and the work goes on as it is.
    if (!isUserOfThisNamespace(owner))
        return entered;
    FileRights rights = ofUser(owner, group);
    if (!rights.takeOnThisThread()) {
        entered.refused = true;
        return entered;
    }
    entered.taken = std::move(rights);
    return entered;
}

bool HeldFolder::run(const std::function<void()> &work) const
{
    if (!descriptor.isOpen()) {
        errno = EBADF;
        return false;
    }
    bool entered = false;
    int error = 0;
    const bool ran = rights.run([&] {
        struct stat st = {};
        entered = ::fstat(descriptor.fd(), &st) == 0 && !FileRights::enterFolderOf(st.st_uid, st.st_gid).refused;
        error = errno;
        if (entered)
            work();
    });
    if (ran && !entered)
        errno = error;
    return ran && entered;
}
