#include "platform/LinkWalk.h"

#include "platform/FileNames.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace LinkWalk {

namespace {

QString shown(const QByteArray &path)
{
    return FileNames::displayName(FileNames::fromBytes(path));
}

bool mayFollow(const struct stat &link, const struct stat &folder)
{
    if (link.st_uid == ::geteuid())
        return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == folder.st_uid;
}

} // namespace

QByteArray resolve(const QByteArray &path, Missing missing, SharedFolders shared, QString *error)
{
    const auto fail = [error](const QByteArray &where, int errorNumber) {
        if (error)
            *error = QStringLiteral("cannot resolve %1: %2")
                         .arg(shown(where), QString::fromLocal8Bit(std::strerror(errorNumber)));
        return QByteArray();
    };
    bool absolute = path.startsWith('/');
    QList<QByteArray> done; // the real folders walked so far (a relative path may start with "..")
    QList<QByteArray> left = path.split('/');
    const auto joined = [&] {
        QByteArray folder = absolute ? QByteArray("/") : QByteArray();
        for (const QByteArray &part : std::as_const(done))
            folder += part + '/';
        return folder;
    };
    int links = 0;
    bool belowMissing = false; // below a missing name nothing exists, so nothing is followed
    while (!left.isEmpty()) {
        const QByteArray part = left.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // Below a missing name there is no folder to go back up from: the system refuses
            // "gone/../x" while "gone" is missing, and once "gone" is made, ".." leads back
            // from where it really is. So the ".." stays, and so does all that follows.
            if (belowMissing)
                done.append(part);
            else if (!done.isEmpty() && done.last() != "..")
                done.removeLast();
            else if (!absolute)
                done.append(part);
            continue;
        }
        if (belowMissing) {
            done.append(part);
            continue;
        }
        const bool last = left.isEmpty();
        const QByteArray folder = joined();
        const QByteArray here = folder + part;
        struct stat st = {};
        if (::lstat(here.constData(), &st) != 0) {
            if (errno == ENOENT && (last || missing == Missing::AnyPart)) {
                belowMissing = true;
                done.append(part);
                continue;
            }
            return fail(here, errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (shared == SharedFolders::Protected) {
                struct stat folderStat = {};
                if (::stat(folder.isEmpty() ? "." : folder.constData(), &folderStat) != 0)
                    return fail(folder, errno);
                if (!mayFollow(st, folderStat)) {
                    const QByteArray shownFolder = folder.size() > 1  ? folder.chopped(1)
                                                   : folder.isEmpty() ? QByteArray(".")
                                                                      : folder;
                    if (error)
                        *error = QStringLiteral("%1 is a link of another user (uid %2) in %3, a folder everybody may "
                                                "write to: it is not followed and nothing is replaced")
                                     .arg(shown(here))
                                     .arg(st.st_uid)
                                     .arg(shown(shownFolder));
                    return {};
                }
            }
            if (++links > MaxLinks)
                return fail(here, ELOOP);
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t n = ::readlink(here.constData(), target.data(), size_t(target.size()));
            if (n < 0)
                return fail(here, errno);
            if (n == 0 || n >= target.size())
                return fail(here, n == 0 ? ENOENT : ENAMETOOLONG);
            target.truncate(n);
            if (target.startsWith('/')) {
                absolute = true;
                done.clear();
            }
            left = target.split('/') + left;
            continue;
        }
        if (!last && !S_ISDIR(st.st_mode))
            return fail(here, ENOTDIR);
        done.append(part);
    }
    QByteArray resolved = joined();
    resolved.chop(1); // the last part is no folder
    return resolved.isEmpty() ? QByteArray(absolute ? "/" : ".") : resolved;
}

} // namespace LinkWalk
