#pragma once

// Runs a piece of a test as another user, in a child process of its own: what depends on who
// runs the program (permissions the superuser does not feel, such as a umask that takes the
// owner's read bit) shows only there.

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Runs `work` in a forked child with the given user and group and umask; returns the value
// `work` returns (its exit code), or -1 when the child could not become that user or ended
// otherwise. Call it from a test that runs as root and has started no thread of its own.
inline int runAsUser(uid_t uid, gid_t gid, mode_t umask, const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        ::umask(umask);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace TestSupport
