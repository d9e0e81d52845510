#include "platform/FileRights.h"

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
    FileRights rights;
    rights.m_user = std::move(user);
    return rights;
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
