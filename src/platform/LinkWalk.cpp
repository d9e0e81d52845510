#include "platform/LinkWalk.h"

#include "platform/FileNames.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LinkWalk {

namespace {

QString shown(const QByteArray &path)
{
    return FileNames::displayName(FileNames::fromBytes(path));
}

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder that others than its owner may write to (its group or everybody, sticky or not) is
// shared: a link there is followed only when it is the file user's own or the folder owner's.
bool mayFollow(const struct stat &link, const struct stat &folder)
{
    if (link.st_uid == FileRights::currentFileUser())
        return true;
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return link.st_uid == folder.st_uid;
}

// A part of the path still to walk, and the link whose target named it (empty: the path as
// named named it).
struct Part
{
    QByteArray name;
    QByteArray link;
};

QList<Part> split(const QByteArray &path, const QByteArray &link)
{
    QList<Part> parts;
    for (const QByteArray &name : path.split('/'))
        parts.append(Part{name, link});
    return parts;
}

Descriptor openFolder(const char *path)
{
    return Descriptor(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Makes one folder, its maker's alone whatever the umask. The mode is given with a umask that
// keeps it whole: setting it afterwards would need a descriptor, which a umask that takes the
// owner's read bit keeps from being opened. False with errno set.
bool makeOwnFolder(int in, const QByteArray &name)
{
    const mode_t umask = ::umask(077);
    const int made = ::mkdirat(in, name.constData(), 0700);
    const int error = errno;
    ::umask(umask);
    errno = error;
    return made == 0;
}

} // namespace

Walked walk(const QByteArray &path, Missing missing, SharedFolders shared, Make make, const From *from)
{
    Walked walked;
    const auto fail = [&walked](const QByteArray &where, int errorNumber) {
        walked.errorNumber = errorNumber;
        walked.failedAt = where;
        walked.error = errorNumber == ENOTDIR
                           ? QStringLiteral("cannot resolve the path: %1 is not a folder").arg(shown(where))
                           : QStringLiteral("cannot resolve %1: %2").arg(shown(where), describeErrno(errorNumber));
        walked.path.clear();
        return walked;
    };
    bool absolute = path.startsWith('/');
    QList<QByteArray> done; // the real folders walked so far (a relative path may start with "..")
    Descriptor folder;      // where the next part is looked up
    if (absolute) {
        folder = openFolder("/");
    } else if (from) {
        absolute = from->path.startsWith('/');
        for (const QByteArray &part : from->path.split('/'))
            if (!part.isEmpty())
                done.append(part);
        folder = from->folder;
    } else {
        folder = openFolder(".");
    }
    if (!folder.isOpen())
        return fail(absolute ? QByteArray("/") : QByteArray("."), errno);
    const auto joined = [&] {
        QByteArray text = absolute ? QByteArray("/") : QByteArray();
        for (const QByteArray &part : std::as_const(done))
            text += part + '/';
        return text;
    };
    QList<Part> left = split(path, QByteArray());
    QByteArray fileName; // the last part where it is no folder (a file, or not there)
    int links = 0;
    bool belowMissing = false; // below a missing name nothing exists, so nothing is followed
    int belowCount = 0;        // the parts taken as named below the missing one
    while (!left.isEmpty()) {
        const Part part = left.takeFirst();
        if (part.name.isEmpty() || part.name == ".")
            continue;
        if (belowMissing) {
            // Below a missing name there is no folder to go back up from: the system refuses
            // "gone/../x" while "gone" is missing, and once "gone" is made, ".." leads back from
            // where it really is. So a ".." stays, and so does all that follows.
            done.append(part.name);
            fileName = part.name;
            ++belowCount;
            continue;
        }
        // The superuser's walk goes on with a user's rights from that user's folder on.
        struct stat here = {};
        if (::fstat(folder.fd(), &here) != 0)
            return fail(joined(), errno);
        const FileRights::Entered entered = FileRights::enterFolderOf(here.st_uid, here.st_gid);
        if (entered.refused) {
            const int error = errno;
            const QByteArray folderNamed = joined();
            fail(folderNamed, error);
            walked.rightsRefused = true;
            walked.error =
                QStringLiteral("cannot take the rights of the owner (uid %1) of %2: %3")
                    .arg(here.st_uid)
                    .arg(shown(folderNamed.size() > 1 ? folderNamed.chopped(1) : folderNamed), describeErrno(error));
            return walked;
        }
        if (entered.taken)
            walked.rights = entered.taken;
        if (part.name == "..") {
            Descriptor up(::openat(folder.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up.isOpen())
                return fail(joined() + "..", errno);
            folder = up;
            fileName.clear();
            if (!done.isEmpty() && done.last() != "..")
                done.removeLast();
            else if (!absolute)
                done.append(part.name);
            continue;
        }
        const bool last = left.isEmpty();
        const QByteArray named = joined() + part.name;
        // Opened as it is (a link as the link), so that what is looked at is what is used.
        Descriptor found(::openat(folder.fd(), part.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!found.isOpen() && errno == ENOENT && make == Make::Folders && part.link.isEmpty()) {
            // A folder of the path as named: made (or made just now by another start).
            if (makeOwnFolder(folder.fd(), part.name) || errno == EEXIST)
                found = Descriptor(::openat(folder.fd(), part.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            else if (walked.unmade.isEmpty())
                walked.unmade = QStringLiteral("cannot make %1: %2").arg(shown(named), describeErrno(errno));
            if (!found.isOpen())
                errno = ENOENT;
        }
        if (!found.isOpen()) {
            const int error = errno;
            if (error == ENOENT && (last || missing == Missing::AnyPart)) {
                if (make == Make::Folders && !part.link.isEmpty() && walked.unmade.isEmpty())
                    walked.unmade =
                        QStringLiteral("%1 is a link to a missing folder, which is not made").arg(shown(part.link));
                belowMissing = true;
                walked.missing = true;
                done.append(part.name);
                fileName = part.name;
                continue;
            }
            return fail(named, error);
        }
        struct stat st = {};
        if (::fstat(found.fd(), &st) != 0)
            return fail(named, errno);
        if (S_ISLNK(st.st_mode)) {
            if (shared == SharedFolders::Protected && !mayFollow(st, here)) {
                const QByteArray shownFolder = done.isEmpty() && !absolute ? QByteArray(".") : joined();
                walked.error = QStringLiteral("%1 is a link of another user (uid %2) in %3, a folder others may "
                                              "write to: it is not followed and nothing is replaced")
                                   .arg(shown(named))
                                   .arg(st.st_uid)
                                   .arg(shown(shownFolder.size() > 1 ? shownFolder.chopped(1) : shownFolder));
                walked.path.clear();
                return walked;
            }
            if (++links > MaxLinks)
                return fail(named, ELOOP);
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t n = ::readlinkat(found.fd(), "", target.data(), size_t(target.size()));
            if (n < 0)
                return fail(named, errno);
            if (n == 0 || n >= target.size())
                return fail(named, n == 0 ? ENOENT : ENAMETOOLONG);
            target.truncate(n);
            if (target.startsWith('/')) {
                absolute = true;
                done.clear();
                folder = openFolder("/");
                if (!folder.isOpen())
                    return fail("/", errno);
            }
            left = split(target, named) + left;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (!last)
                return fail(named, ENOTDIR);
            fileName = part.name;
            done.append(part.name);
            continue;
        }
        folder = found;
        fileName.clear();
        done.append(part.name);
    }
    // The folder that holds the last part: none where a folder above it is missing.
    if (belowCount == 0)
        walked.folder = folder;
    walked.name = fileName;
    QByteArray resolved = joined();
    resolved.chop(1); // the last part is no folder
    walked.path = resolved.isEmpty() ? QByteArray(absolute ? "/" : ".") : resolved;
    return walked;
}

} // namespace LinkWalk
