#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

// An open descriptor (a folder the program holds, say), closed with its last copy.
class Descriptor
{
public:
    Descriptor() = default;
    // Takes over `fd` (-1: none).
    explicit Descriptor(int fd);
    int fd() const { return m_fd ? *m_fd : -1; }
    bool isOpen() const { return m_fd != nullptr; }

private:
    std::shared_ptr<const int> m_fd;
};

// Whose rights the program's file work runs with: its own, or, for the superuser, another
// user's. In a folder that belongs to another user the superuser reaches nothing that user could
// not: a link the user planted leads it nowhere the user may not go, a file the user may not read
// is not read, and what it makes there is the user's. On Linux the identity the system checks
// files against (fsuid, fsgid and the supplementary groups) belongs to a thread, so the
// superuser's file work runs on a thread of its own, which takes the user's identity and ends with
// it: the program's other threads keep theirs.
class FileRights
{
public:
    // The process's own rights.
    FileRights() = default;
    // The rights of the user `uid`: the user's group and supplementary groups from the password
    // and group databases, `group` alone where the user has no entry there.
    static FileRights ofUser(uid_t uid, gid_t group);

    // Runs `work` with these rights and returns true; false when the system refused them (then
    // `work` did not run). A process that is not the superuser runs it on the calling thread (it
    // has no other rights to take); the superuser runs it on a thread of its own, which takes
    // these rights first, so that the work may also take a user's rights on the way
    // (enterFolderOf) without changing the calling thread's.
    bool run(const std::function<void()> &work) const;

    // The superuser's file work that enters a folder of another user goes on with that user's
    // rights (and keeps them for the rest of the work): called with the folder's owner and group
    // by work that `run` runs (elsewhere nothing changes: rights taken end with run's thread). Returns the rights
    // taken, or none where nothing changed (not the superuser's work, root's own folder, rights taken already, an
    // owner this user namespace does not map). Sets errno and returns a refusal where the system refused the
    // change: the work must then stop, never go on with the superuser's own rights.
    struct Entered;
    static Entered enterFolderOf(uid_t owner, gid_t group);

    // Whether this process's user namespace maps the user (the first namespace maps every
    // user; one made by an ordinary user, as `unshare -r` makes it, maps few). The files of a
    // user it does not map show the overflow number, and the superuser's powers do not reach
    // them: that user's folder is no folder whose owner's rights the work must take.
    static bool isUserOfThisNamespace(uid_t uid);

    // The user the calling thread's file work is checked against now.
    static uid_t currentFileUser();

private:
    // Takes these rights on the calling thread; false with errno set when the system refused.
    bool takeOnThisThread() const;

    struct User
    {
        uid_t uid = 0;
        gid_t gid = 0;
        std::vector<gid_t> groups;
    };
    std::optional<User> m_user;
};

struct FileRights::Entered
{
    std::optional<FileRights> taken;
    bool refused = false;
};

// A folder the program holds open (O_PATH) from the moment it settled it, named by the path it had
// then, with the rights its file work there runs with.
struct HeldFolder
{
    Descriptor descriptor;
    QByteArray path;
    FileRights rights;

    // Runs `work` in the folder: with the rights held, and where they are the superuser's own,
    // with the rights of the folder's owner (work in a user's folder is that user's). False, with
    // errno set, where the folder is not held or the rights were refused (then `work` did not
    // run).
    bool run(const std::function<void()> &work) const;
};
