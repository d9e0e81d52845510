#include "platform/Paths.h"

#include "platform/FileNames.h"
#include "platform/LinkWalk.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Paths {

namespace {

// An absolute path as the bytes stand (a name that is not UTF-8 names the same folder), with
// trailing slashes dropped so that names joined to it read plainly; empty when the text is
// empty or relative, which the desktop's rules say to pass over.
QByteArray absoluteFolder(QByteArray path)
{
    if (!path.startsWith('/'))
        return {};
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// A name below a folder of absoluteFolder().
QByteArray below(const QByteArray &folder, const char *name)
{
    return folder + (folder.endsWith('/') ? "" : "/") + name;
}

QByteArray folderFromEnvironment(const char *variable)
{
    return absoluteFolder(qgetenv(variable));
}

// $HOME, else the home folder of the user's entry in the password database. Qt's own home
// path would take a relative $HOME as it stands.
QByteArray homeFolder()
{
    QByteArray home = folderFromEnvironment("HOME");
    if (home.isEmpty()) {
        const passwd *entry = ::getpwuid(::geteuid());
        if (entry && entry->pw_dir)
            home = absoluteFolder(QByteArray(entry->pw_dir));
    }
    return home;
}

QString shown(const QByteArray &path)
{
    return FileNames::displayName(FileNames::fromBytes(path));
}

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes one folder, the user's alone whatever the umask. False with errno set when it was not
// made (EEXIST: something is there under that name).
bool makeOwnFolder(const QByteArray &path)
{
    // The mode is given with a umask that keeps it whole: setting it afterwards would need a
    // descriptor, which a umask that takes the owner's read bit keeps from being opened.
    const mode_t umask = ::umask(077);
    const int made = ::mkdir(path.constData(), 0700);
    const int error = errno;
    ::umask(umask);
    errno = error;
    return made == 0;
}

// Why a folder does not do as the runtime folder, or an empty text when it does: it must be a
// folder itself (a link could be turned elsewhere later), the effective user's, and closed to
// everybody else.
QString unfitRuntimeFolder(const QByteArray &path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return describeErrno(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user (uid %1)").arg(st.st_uid);
    if ((st.st_mode & 0777) != 0700)
        return QStringLiteral("its mode is %1, not 700").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

// Why a folder is not the superuser's own or a shared sticky one on a way that only the superuser
// can change (an empty text when it is): every folder from the root on is a folder itself (no
// link), belongs to the superuser, and where others may write to it, has its sticky bit set
// (as /tmp), so that nobody else can rename it away or put a link in its place.
QString notTheSuperusersOwn(const QByteArray &folder)
{
    QByteArray path;
    const QList<QByteArray> parts = folder.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0 && parts.at(i).isEmpty())
            continue;
        path += (i == 0 ? QByteArray("/") : (path.endsWith('/') ? QByteArray() : QByteArray("/")) + parts.at(i));
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0)
            return QStringLiteral("cannot look at %1: %2").arg(shown(path), describeErrno(errno));
        if (!S_ISDIR(st.st_mode))
            return QStringLiteral("%1 is %2")
                .arg(shown(path), S_ISLNK(st.st_mode) ? QStringLiteral("a link") : QStringLiteral("not a folder"));
        if (st.st_uid != 0)
            return QStringLiteral("%1 belongs to another user (uid %2)").arg(shown(path)).arg(st.st_uid);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
            return QStringLiteral("others may write to %1").arg(shown(path));
    }
    return {};
}

// Whether a folder held open can still be reached from the root: going up by "..", a folder
// whose ".." is itself is a root, the process's own or that of a file system unmounted while it
// was held (umount -l leaves the folder open but out of every path). Unknown where the way up
// cannot be looked at.
std::optional<bool> reachableFromRoot(const Descriptor &folder)
{
    struct stat root = {};
    if (::stat("/", &root) != 0)
        return std::nullopt;
    Descriptor here = folder;
    for (int depth = 0; depth < 4096; ++depth) {
        struct stat st = {};
        if (::fstat(here.fd(), &st) != 0)
            return std::nullopt;
        if (st.st_dev == root.st_dev && st.st_ino == root.st_ino)
            return true;
        Descriptor up(::openat(here.fd(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above = {};
        if (!up.isOpen() || ::fstat(up.fd(), &above) != 0)
            return std::nullopt;
        if (above.st_dev == st.st_dev && above.st_ino == st.st_ino)
            return false;
        here = up;
    }
    return std::nullopt;
}

} // namespace

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + name;
}

QString preferencesFolder()
{
    QByteArray folder = folderFromEnvironment("XDG_CONFIG_HOME");
    if (folder.isEmpty()) {
        const QByteArray home = homeFolder();
        if (!home.isEmpty())
            folder = below(home, ".config");
    }
    return FileNames::fromBytes(folder);
}

QString makeFolder(const QString &folder)
{
    if (!FileNames::encodeName(folder).startsWith('/'))
        return QStringLiteral("%1 is not an absolute path").arg(FileNames::displayName(folder));
    return settleFolder(folder, LinkWalk::Make::Folders).unmade;
}

QString runtimeFolder(QString *note)
{
    QString passedOver;
    const QByteArray named = qgetenv("XDG_RUNTIME_DIR");
    if (!named.isEmpty()) {
        const QByteArray folder = absoluteFolder(named);
        const QString why =
            folder.isEmpty() ? QStringLiteral("it is not an absolute path") : unfitRuntimeFolder(folder);
        if (why.isEmpty()) {
            if (note)
                note->clear();
            return FileNames::fromBytes(folder);
        }
        passedOver = QStringLiteral("XDG_RUNTIME_DIR %1 is passed over: %2").arg(shown(named), why);
    }

    // The fallback in the temporary folder, named after the user (by number where the user
    // has no name). The superuser's TMPDIR may be a user's (sudo -E keeps it): it is taken only
    // where no other user can change what its path leads to.
    QByteArray temporary = folderFromEnvironment("TMPDIR");
    if (!temporary.isEmpty() && ::geteuid() == 0) {
        if (const QString why = notTheSuperusersOwn(temporary); !why.isEmpty()) {
            passedOver +=
                (passedOver.isEmpty() ? QString() : QStringLiteral("; ")) +
                QStringLiteral("TMPDIR %1 is passed over for the runtime folder: %2").arg(shown(temporary), why);
            temporary.clear();
        }
    }
    if (temporary.isEmpty())
        temporary = "/tmp";
    const passwd *entry = ::getpwuid(::geteuid());
    const QByteArray user =
        entry && entry->pw_name && *entry->pw_name ? QByteArray(entry->pw_name) : QByteArray::number(::geteuid());
    const QByteArray fallback = below(temporary, "runtime-") + user;
    QString why;
    if (!makeOwnFolder(fallback) && errno != EEXIST)
        why = describeErrno(errno);
    else
        why = unfitRuntimeFolder(fallback);
    if (note) {
        *note = passedOver;
        if (!why.isEmpty())
            *note += (passedOver.isEmpty() ? QString() : QStringLiteral("; ")) +
                     QStringLiteral("no runtime folder: %1 is refused: %2").arg(shown(fallback), why);
    }
    return why.isEmpty() ? FileNames::fromBytes(fallback) : QString();
}

QString passOverRelativeTemporaryFolder()
{
    if (!qEnvironmentVariableIsSet("TMPDIR"))
        return {};
    const QByteArray named = qgetenv("TMPDIR");
    if (!absoluteFolder(named).isEmpty())
        return {};
    qunsetenv("TMPDIR");
    return named.isEmpty() ? QString()
                           : QStringLiteral("TMPDIR %1 is passed over: it is not an absolute path").arg(shown(named));
}

SettledFolder settleFolder(const QString &named, LinkWalk::Make make)
{
    SettledFolder settled;
    const QByteArray bytes = FileNames::encodeName(named);
    if (bytes.isEmpty())
        return settled;
    settled.folder = named;
    // One walk, on a thread of its own for the superuser: the rights it takes in a user's folder
    // are the ones the folder's work runs with later.
    const bool ran = FileRights().run([&] {
        // A link that another user planted in a shared folder on the way is not followed: the
        // folder it leads to is not this program's, and nothing there is locked, read or written.
        const LinkWalk::Walked walked =
            LinkWalk::walk(bytes, LinkWalk::Missing::AnyPart, LinkWalk::SharedFolders::Protected, make);
        if (walked.path.isEmpty()) {
            settled.unwritable = walked.error;
            if (walked.rightsRefused) // the folder may well be there: it is not the program's to use
                return;
            settled.unmade = walked.errorNumber == 0 || walked.errorNumber == ENOTDIR
                                 ? walked.error
                                 : QStringLiteral("cannot look at %1: %2")
                                       .arg(shown(walked.failedAt), describeErrno(walked.errorNumber));
            return;
        }
        settled.unmade = walked.unmade;
        settled.folder = FileNames::fromBytes(walked.path);
        settled.held.path = walked.path;
        if (walked.rights)
            settled.held.rights = *walked.rights;
        if (!walked.folder.isOpen() || !walked.name.isEmpty()) {
            if (settled.unmade.isEmpty() && !walked.missing)
                settled.unmade = QStringLiteral("%1 is not a folder").arg(shown(walked.path));
            return;
        }
        // Work in the folder is its owner's, from the start on.
        struct stat st = {};
        if (::fstat(walked.folder.fd(), &st) != 0)
            return;
        const FileRights::Entered entered = FileRights::enterFolderOf(st.st_uid, st.st_gid);
        if (entered.refused) {
            settled.unwritable = QStringLiteral("cannot take the rights of the owner (uid %1) of %2: %3")
                                     .arg(st.st_uid)
                                     .arg(shown(walked.path), describeErrno(errno));
            return;
        }
        if (entered.taken)
            settled.held.rights = *entered.taken;
        settled.held.descriptor = walked.folder;
    });
    if (!ran)
        settled.unwritable = QStringLiteral("cannot settle %1: %2").arg(shown(bytes), describeErrno(errno));
    return settled;
}

QString whyNotWritable(const SettledFolder &settled)
{
    if (!settled.unwritable.isEmpty())
        return settled.unwritable;
    if (!settled.held.descriptor.isOpen())
        return whyNotAFolder(settled.folder);
    // The folder held since the start is written wherever it lies now; one removed meanwhile
    // takes no new file.
    struct stat st = {};
    if (::fstat(settled.held.descriptor.fd(), &st) != 0 || st.st_nlink == 0)
        return QStringLiteral("the configuration folder %1 was removed while the program ran")
            .arg(shown(settled.held.path));
    // Moved within reach, it is written where it now is; on a file system unmounted meanwhile it
    // is out of everybody's reach, and what was written there would be gone with the program.
    if (reachableFromRoot(settled.held.descriptor) == false)
        return QStringLiteral("the configuration folder %1 can no longer be reached (its file system was unmounted "
                              "while the program ran)")
            .arg(shown(settled.held.path));
    return {};
}

QString whyNotAFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("there is no configuration folder");
    const QByteArray bytes = FileNames::encodeName(folder);
    struct stat st = {};
    if (::stat(bytes.constData(), &st) != 0) {
        const int error = errno;
        return error == ENOENT ? QStringLiteral("the configuration folder %1 is not there").arg(shown(bytes))
                               : QStringLiteral("cannot look at the configuration folder %1: %2")
                                     .arg(shown(bytes), describeErrno(error));
    }
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("the configuration folder %1 is not a folder").arg(shown(bytes));
    return {};
}

} // namespace Paths
