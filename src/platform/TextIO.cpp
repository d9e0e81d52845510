#include "platform/TextIO.h"

#include "platform/FileNames.h"
#include "platform/LinkWalk.h"
#include "platform/Paths.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace TextIO {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray encode(const QString &text)
{
    return text.toUtf8();
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

FileAt::FileAt(const QString &path) : m_path(path), m_name(FileNames::encodeName(path))
{}

FileAt::FileAt(const HeldFolder &folder, const QString &name)
    : m_path(Paths::inFolder(FileNames::fromBytes(folder.path), name)), m_folder(folder),
      m_name(FileNames::encodeName(name))
{}

FileId FileId::of(const struct stat &st)
{
    return FileId{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec),
                  qint64(st.st_size)};
}

namespace {

bool failWith(QString *error, const QString &what, int errorNumber)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(errorNumber));
    return false;
}

bool failBecause(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString shown(const QByteArray &path)
{
    return FileNames::displayName(FileNames::fromBytes(path));
}

// A name below a folder's path.
QByteArray below(const QByteArray &folder, const QByteArray &name)
{
    return folder.isEmpty() ? name : folder + (folder.endsWith('/') ? "" : "/") + name;
}

// Runs `work` in the folder where a file's name lies, with that name: in its held folder, with
// the rights held there (the superuser's work in a user's folder with that user's), or, for a
// path, in the folder its folder part leads to, found once (as the system finds it) with the
// process's own rights; everything after is taken relative to that folder. False, with the
// reason in *error, where the folder could not be found or the rights were refused.
using FolderWork = std::function<void(const LinkWalk::From &folder, const QByteArray &name)>;
// `walkError` (when given) is set to the system's error number where the folder could not be
// found (ENOENT: a folder on the way is not there), or to 0.
bool atFile(const FileAt &file, QString *error, const FolderWork &work, int *walkError = nullptr)
{
    if (walkError)
        *walkError = 0;
    if (file.name().isEmpty())
        return failWith(error, QStringLiteral("not a file name"), EINVAL);
    const std::optional<HeldFolder> &held = file.folder();
    if (held) {
        const LinkWalk::From from{held->descriptor, held->path};
        return held->run([&] { work(from, file.name()); }) ||
               failWith(error, QStringLiteral("cannot take the rights of the owner of %1").arg(shown(held->path)),
                        errno);
    }
    const QByteArray &path = file.name();
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return failBecause(error, QStringLiteral("%1 names no file").arg(shown(path)));
    bool found = false;
    // On a thread of its own for the superuser, whose walk takes a user's rights in that user's
    // folder (a client folder, a configuration folder not there at start): a path is never
    // worked on with the superuser's own rights in another user's folder.
    const bool ran = FileRights().run([&] {
        LinkWalk::Walked folder;
        if (slash < 0) {
            folder.path = ".";
            folder.folder = Descriptor(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder.folder.isOpen()) {
                if (walkError)
                    *walkError = errno;
                failWith(error, QStringLiteral("cannot look at the working folder"), errno);
                return;
            }
        } else {
            folder = LinkWalk::walk(slash == 0 ? QByteArray("/") : path.left(slash), LinkWalk::Missing::LastPartOnly,
                                    LinkWalk::SharedFolders::Protected);
            if (folder.path.isEmpty()) {
                if (walkError)
                    *walkError = folder.errorNumber ? folder.errorNumber : EACCES;
                failBecause(error, folder.error);
                return;
            }
            if (!folder.folder.isOpen() || !folder.name.isEmpty()) {
                if (walkError)
                    *walkError = folder.missing ? ENOENT : ENOTDIR;
                failWith(error, QStringLiteral("cannot use the folder %1").arg(shown(folder.path)),
                         folder.missing ? ENOENT : ENOTDIR);
                return;
            }
        }
        found = true;
        work(LinkWalk::From{folder.folder, folder.path}, name);
    });
    if (!ran) {
        if (walkError)
            *walkError = errno ? errno : EPERM;
        return failWith(error, QStringLiteral("cannot take the rights for %1").arg(file.path()), errno);
    }
    return found;
}

RegularFileRead readAt(int folder, const QByteArray &name, qint64 maxBytes, QByteArray *bytes, LinkPolicy links,
                       KnownFile *read)
{
    const bool follow = links == LinkPolicy::Follow;
    if (bytes)
        bytes->clear();
    if (read)
        read->reset();
    if (name.isEmpty())
        return RegularFileRead::Missing;
    // Only "no such file" is a missing file: a path the system could not look at (a loop of
    // links, a part that is not a folder, a name too long, no permission) is there as far as
    // anybody knows, and is not read.
    struct stat before = {};
    if (::fstatat(folder, name.constData(), &before, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RegularFileRead::Missing : RegularFileRead::Unreadable;
    if (!S_ISREG(before.st_mode))
        return RegularFileRead::NotRegular;
    if (before.st_size > maxBytes)
        return RegularFileRead::TooLarge;

    const int fd =
        ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP ? RegularFileRead::NotRegular : RegularFileRead::Unreadable;
    // The file may have been replaced between the look and the opening. What is read is the
    // file as it stood when it was opened: a change while it is read makes it another file.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return RegularFileRead::NotRegular;
    }
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return RegularFileRead::Unreadable;
        }
        if (n == 0)
            break;
        all.append(buffer, n);
        if (all.size() > maxBytes) { // the file grew while it was read
            ::close(fd);
            return RegularFileRead::TooLarge;
        }
    }
    ::close(fd);
    if (bytes)
        *bytes = all;
    if (read)
        *read = FileBytes{FileId::of(opened), all};
    return RegularFileRead::Ok;
}

// Writes all bytes to fd; false with errno set when the system took less.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The unfinished new file beside a file being written: the file's name, this mark and a
// random 64-bit number in TemporaryDigits hexadecimal digits.
constexpr char TemporaryMark[] = ".tmp-";

QByteArray temporaryName(const QByteArray &target)
{
    return target + TemporaryMark +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(TemporaryDigits, '0');
}

bool isTemporaryDigits(QByteArrayView digits)
{
    if (digits.size() != TemporaryDigits)
        return false;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// A new file of the writer's beside `name` in `folder`: made exclusively, never through a
// link. -1 with errno set.
int makeTemporary(int folder, const QByteArray &name, QByteArray *temporary)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *temporary = temporaryName(name);
        fd = ::openat(folder, temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Writes `data` to the new file `fd` and brings it to the disk; on failure removes it. False
// with errno set.
bool fillTemporary(int fd, int folder, const QByteArray &temporary, const QByteArray &data, struct stat *made,
                   QString *error, const QString &shownName)
{
    const auto abandon = [&](const QString &what) {
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(folder, temporary.constData(), 0);
        return failWith(error, what, reason);
    };
    if (!writeAll(fd, data))
        return abandon(QStringLiteral("cannot write %1").arg(shownName));
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush %1").arg(shownName));
    if (::fstat(fd, made) != 0)
        return abandon(QStringLiteral("cannot look at the new %1").arg(shownName));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(QStringLiteral("cannot close %1").arg(shownName));
    return true;
}

// The new name itself reaches the disk with its folder.
void syncFolder(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new file is readable and writable by its owner whatever the umask: a umask that takes the
// owner's bits would make a file its owner cannot read back.
void keepOwnersBits(int fd)
{
    struct stat made = {};
    if (::fstat(fd, &made) == 0 && (made.st_mode & 0600) != 0600)
        ::fchmod(fd, (made.st_mode & 07777) | 0600);
}

// The file a write of `name` (looked up from `from`) replaces, as the writer finds it: a
// preference file may be a link into the user's own collection of settings, followed as the
// system follows it, folder by folder; a link another user planted in a shared folder is not.
LinkWalk::Walked endOf(const LinkWalk::From &from, const QByteArray &name)
{
    return LinkWalk::walk(name, LinkWalk::Missing::LastPartOnly, LinkWalk::SharedFolders::Protected,
                          LinkWalk::Make::Nothing, &from);
}

// Why what endOf found is no file to look at (0 where it is one, or a folder): ENOENT where it or
// a folder above it is not there, the system's error where it refused a part, EACCES where a link
// was not followed (the shared-folder rule).
int whyNoEnd(const LinkWalk::Walked &end)
{
    if (end.path.isEmpty())
        return end.errorNumber ? end.errorNumber : EACCES;
    return end.folder.isOpen() ? 0 : ENOENT;
}

// A read that could not reach the file: only "no such file" is a missing one.
RegularFileRead unreached(int error)
{
    return error == ENOENT ? RegularFileRead::Missing : RegularFileRead::Unreadable;
}

// The writer, where the work runs (atFile): `name` looked up from `from`, leading to `end`
// (endOf).
bool writeAt(const LinkWalk::From &from, const QByteArray &name, const LinkWalk::Walked &end, const QByteArray &data,
             QString *error, const std::optional<FileId> *replaces, FileId *written)
{
    if (end.path.isEmpty())
        return failBecause(error, end.error);
    const QString shownEnd = shown(end.path);
    if (end.name.isEmpty())
        return failBecause(error, QStringLiteral("%1 is not a regular file and is left as it is").arg(shownEnd));
    // No folder is made up (it would not be the user's).
    if (!end.folder.isOpen())
        return failWith(error, QStringLiteral("cannot create %1").arg(shownEnd + QStringLiteral(".tmp-*")), ENOENT);
    const int folder = end.folder.fd();
    struct stat old = {};
    const bool exists = ::fstatat(folder, end.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // The system must find the same file through the name (or none yet): a path it cannot
    // resolve (a loop of links, a name too long) is not written by a count of this program's
    // own, and a name that leads elsewhere now (changed meanwhile) is not written at all.
    const QString shownName = shown(below(from.path, name));
    struct stat seen = {};
    const bool reached = ::fstatat(from.folder.fd(), name.constData(), &seen, 0) == 0;
    if (!reached && errno != ENOENT)
        return failWith(error, QStringLiteral("the system cannot resolve %1").arg(shownName), errno);
    if (reached != exists || (reached && (seen.st_dev != old.st_dev || seen.st_ino != old.st_ino)))
        return failBecause(
            error,
            QStringLiteral("%1 does not lead to %2 for the system; nothing is replaced").arg(shownName, shownEnd));
    // Only a regular file is replaced (or a new one made): a device, a FIFO, a socket or a
    // folder at the name or at a link's end is not the user's file.
    if (exists && !S_ISREG(old.st_mode))
        return failBecause(error, QStringLiteral("%1 is not a regular file and is left as it is").arg(shownEnd));

    // A new file beside the old one, with the permissions the old one has (or the usual ones
    // of a new file); the old file is replaced only once every byte is on the disk.
    QByteArray temporary;
    const int fd = makeTemporary(folder, end.name, &temporary);
    if (fd < 0)
        return failWith(error, QStringLiteral("cannot create %1").arg(shownEnd + QStringLiteral(".tmp-*")), errno);
    if (exists) {
        // What the superuser replaces stays its owner's where its rights allow (the owner first:
        // changing the owner may clear the set-ID bits that the mode then puts back).
        if (::geteuid() == 0)
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        keepOwnersBits(fd);
    }
    struct stat made = {};
    if (!fillTemporary(fd, folder, temporary, data, &made, error, shownEnd))
        return false;
    // The one file that may be replaced must be what is there now, the moment before the new
    // file takes its name (or nothing: a file gone meanwhile loses nothing): another put there
    // meanwhile, or this one changed meanwhile, is not this program's to replace.
    if (replaces) {
        struct stat now = {};
        const bool there = ::fstatat(folder, end.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (there && FileId::of(now) != *replaces) {
            ::unlinkat(folder, temporary.constData(), 0);
            return failBecause(
                error,
                QStringLiteral("%1 was put in place or changed while the new file was written; it is left as it is")
                    .arg(shownEnd));
        }
    }
    if (::renameat(folder, temporary.constData(), folder, end.name.constData()) != 0) {
        const int reason = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        return failWith(error, QStringLiteral("cannot replace %1").arg(shownEnd), reason);
    }
    if (written) {
        // The file as it stands under its name (taking the name changes its change time).
        struct stat now = {};
        const bool there = ::fstatat(folder, end.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        *written = FileId::of(there && now.st_dev == made.st_dev && now.st_ino == made.st_ino ? now : made);
    }
    syncFolder(folder);
    return true;
}

// keepBeside where the work runs (atFile).
bool keepAt(const LinkWalk::From &from, const QByteArray &name, qint64 maxBytes, QByteArray *keptAs, QString *error,
            FileId *copied)
{
    const QString shownName = shown(below(from.path, name));
    const int folder = from.folder.fd();
    QByteArray bytes;
    KnownFile read;
    const RegularFileRead outcome = readAt(folder, name, maxBytes, &bytes, LinkPolicy::Follow, &read);
    if (outcome != RegularFileRead::Ok)
        return failBecause(error, QStringLiteral("cannot read %1: %2").arg(shownName, describe(outcome)));
    const QByteArray kept = name + KeptMark;
    const QString shownKept = shown(below(from.path, kept));
    // The copy is complete on the disk before it takes a name of its own.
    QByteArray temporary;
    const int fd = makeTemporary(folder, kept, &temporary);
    if (fd < 0)
        return failWith(error, QStringLiteral("cannot create %1").arg(shownKept + QStringLiteral(".tmp-*")), errno);
    struct stat source = {};
    const mode_t mode = ::fstatat(folder, name.constData(), &source, 0) == 0 ? source.st_mode & 0777 : 0600;
    ::fchmod(fd, mode | 0600);
    struct stat made = {};
    if (!fillTemporary(fd, folder, temporary, bytes, &made, error, shownKept))
        return false;
    // A name nothing holds: taken without replacing anything under it (a file, a link).
    for (int number = 1; number <= MostKeptCopies; ++number) {
        const QByteArray candidate = number == 1 ? kept : kept + '-' + QByteArray::number(number);
        int taken = ::renameat2(folder, temporary.constData(), folder, candidate.constData(), RENAME_NOREPLACE);
        if (taken != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the exclusive rename: a hard link is made exclusively too.
            taken = ::linkat(folder, temporary.constData(), folder, candidate.constData(), 0);
            if (taken == 0)
                ::unlinkat(folder, temporary.constData(), 0);
        }
        if (taken == 0) {
            syncFolder(folder);
            *keptAs = below(from.path, candidate);
            if (copied)
                *copied = read->id;
            return true;
        }
        if (errno != EEXIST) {
            const int reason = errno;
            ::unlinkat(folder, temporary.constData(), 0);
            return failWith(error, QStringLiteral("cannot name the copy %1").arg(shownKept), reason);
        }
    }
    ::unlinkat(folder, temporary.constData(), 0);
    return failBecause(error, QStringLiteral("no free name is left for a copy: %1 and %1-2 to %1-%2 are all taken")
                                  .arg(shownKept, QString::number(MostKeptCopies)));
}

} // namespace

RegularFileRead readRegularFile(const FileAt &file, qint64 maxBytes, QByteArray *bytes, LinkPolicy links,
                                KnownFile *read)
{
    if (bytes)
        bytes->clear();
    if (read)
        read->reset();
    if (file.name().isEmpty())
        return RegularFileRead::Missing;
    // Where the work runs (in the folder held, or the path's folder found with the rights of its
    // owner's work). A link at the name is followed as the writer follows it, never to where
    // another user's link in a shared folder leads; what is read is the file it ends at.
    RegularFileRead outcome = RegularFileRead::Unreadable;
    int walkError = 0;
    const bool ran = atFile(
        file, nullptr,
        [&](const LinkWalk::From &from, const QByteArray &name) {
            if (links == LinkPolicy::Refuse) {
                outcome = readAt(from.folder.fd(), name, maxBytes, bytes, LinkPolicy::Refuse, read);
                return;
            }
            const LinkWalk::Walked end = endOf(from, name);
            if (const int error = whyNoEnd(end))
                outcome = unreached(error);
            else if (end.name.isEmpty())
                outcome = RegularFileRead::NotRegular;
            else
                outcome = readAt(end.folder.fd(), end.name, maxBytes, bytes, LinkPolicy::Refuse, read);
        },
        &walkError);
    return ran ? outcome : unreached(walkError);
}

bool lookAt(const FileAt &file, struct stat *st)
{
    int error = 0, walkError = 0;
    const bool ran = atFile(
        file, nullptr,
        [&](const LinkWalk::From &from, const QByteArray &name) {
            const LinkWalk::Walked end = endOf(from, name);
            error = whyNoEnd(end);
            if (error == 0 && ::fstatat(end.folder.fd(), end.name.isEmpty() ? "." : end.name.constData(), st,
                                        AT_SYMLINK_NOFOLLOW) != 0)
                error = errno;
        },
        &walkError);
    errno = ran ? error : walkError ? walkError : EACCES;
    return ran && error == 0;
}

RegularFileRead readRegularFile(const FileAt &file, qint64 maxBytes, QString *text, LinkPolicy links, KnownFile *read)
{
    QByteArray bytes;
    const RegularFileRead outcome = readRegularFile(file, maxBytes, &bytes, links, read);
    if (text)
        *text = outcome == RegularFileRead::Ok ? decode(bytes) : QString();
    return outcome;
}

QString describe(RegularFileRead outcome)
{
    switch (outcome) {
    case RegularFileRead::Ok:
        break;
    case RegularFileRead::Missing:
        return QStringLiteral("not there");
    case RegularFileRead::NotRegular:
        return QStringLiteral("not a regular file");
    case RegularFileRead::Unreadable:
        return QStringLiteral("the system could not look at it or read it: no permission, a loop of links, a read "
                              "error");
    case RegularFileRead::TooLarge:
        return QStringLiteral("too large");
    }
    return {};
}

bool writeFileAtomically(const FileAt &file, const QByteArray &data, QString *error,
                         const std::optional<FileId> *replaces, FileId *written)
{
    bool ok = false;
    return atFile(file, error,
                  [&](const LinkWalk::From &from, const QByteArray &name) {
                      ok = writeAt(from, name, endOf(from, name), data, error, replaces, written);
                  }) &&
           ok;
}

bool keepBeside(const FileAt &file, qint64 maxBytes, QString *keptAs, QString *error, FileId *copied)
{
    bool ok = false;
    QByteArray kept;
    if (!atFile(file, error,
                [&](const LinkWalk::From &from, const QByteArray &name) {
                    ok = keepAt(from, name, maxBytes, &kept, error, copied);
                }) ||
        !ok)
        return false;
    if (keptAs)
        *keptAs = FileNames::fromBytes(kept);
    return true;
}

bool replaceKnownFile(const FileAt &file, const QByteArray &data, KnownFile *known, qint64 maxBytes, QString *error,
                      QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    if (!known)
        return writeFileAtomically(file, data, error);
    bool ok = false;
    QByteArray kept;
    FileId written;
    const bool ran = atFile(file, error, [&](const LinkWalk::From &from, const QByteArray &name) {
        const QString shownName = shown(below(from.path, name));
        // What the name leads to now, as the writer finds it.
        const LinkWalk::Walked end = endOf(from, name);
        if (end.path.isEmpty()) {
            failBecause(error, end.error);
            return;
        }
        struct stat now = {};
        std::optional<FileId> replaces;
        if (end.folder.isOpen() && !end.name.isEmpty() &&
            ::fstatat(end.folder.fd(), end.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
            replaces = FileId::of(now);
            // The very file read (or last written), not changed since, is replaced as it is.
            if (!*known || (*known)->id != *replaces) {
                // Another file, or this one touched or changed since: one with the bytes the
                // program holds is the file it read, whatever touched it (its mode, its links, its
                // times, its bytes written again or put in its place), and is replaced as it
                // stands now, as it was just read.
                KnownFile found;
                if (*known &&
                    readAt(end.folder.fd(), end.name, maxBytes, nullptr, LinkPolicy::Refuse, &found) ==
                        RegularFileRead::Ok &&
                    found->bytes == (*known)->bytes) {
                    replaces = found->id;
                } else {
                    // Other bytes (or a file where the program holds none, or one it cannot read):
                    // never read here. Its bytes are kept beside it first, and only the file kept
                    // is replaced.
                    FileId copied;
                    QString reason;
                    if (!keepAt(from, name, maxBytes, &kept, &reason, &copied)) {
                        failBecause(error, QStringLiteral("%1 was not read by this program and cannot be kept beside "
                                                          "it (%2); it is left as it is")
                                               .arg(shownName, reason));
                        return;
                    }
                    replaces = copied;
                }
            }
        } else if (end.folder.isOpen() && !end.name.isEmpty() && errno != ENOENT) {
            failWith(error, QStringLiteral("cannot look at %1; it is left as it is").arg(shownName), errno);
            return;
        }
        ok = writeAt(from, name, end, data, error, &replaces, &written);
    });
    if (!kept.isEmpty() && keptAs)
        *keptAs = FileNames::fromBytes(kept);
    if (!ran || !ok)
        return false;
    *known = FileBytes{written, data};
    return true;
}

QStringList removeLeftoverTemporaryFiles(const QList<FileAt> &files)
{
    QStringList removed;
    for (const FileAt &file : files) {
        atFile(file, nullptr, [&](const LinkWalk::From &from, const QByteArray &name) {
            // The writer writes beside the file it replaces, named after it: beside the name as
            // named (also the copies kept beside it), and beside a link's end, named after the
            // end. Each folder is read once, for the names that belong there.
            struct Folder
            {
                LinkWalk::From at;
                QList<QByteArray> prefixes;
            };
            QList<Folder> folders;
            const auto add = [&](const LinkWalk::From &at, const QList<QByteArray> &names) {
                struct stat st = {};
                if (!at.folder.isOpen() || ::fstat(at.folder.fd(), &st) != 0)
                    return;
                for (Folder &known : folders) {
                    struct stat other = {};
                    if (::fstat(known.at.folder.fd(), &other) == 0 && other.st_dev == st.st_dev &&
                        other.st_ino == st.st_ino) {
                        for (const QByteArray &name : names)
                            if (!known.prefixes.contains(name + TemporaryMark))
                                known.prefixes.append(name + TemporaryMark);
                        return;
                    }
                }
                Folder folder{at, {}};
                for (const QByteArray &name : names)
                    folder.prefixes.append(name + TemporaryMark);
                folders.append(folder);
            };
            add(from, {name, name + KeptMark});
            const LinkWalk::Walked end = endOf(from, name);
            if (!end.path.isEmpty() && !end.name.isEmpty())
                add(LinkWalk::From{end.folder, Paths::folderOf(end.path)}, {end.name});
            for (const Folder &folder : std::as_const(folders)) {
                const int fd = ::openat(folder.at.folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                DIR *listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
                if (!listing) {
                    if (fd >= 0)
                        ::close(fd);
                    continue;
                }
                const auto isLeftover = [&](QByteArrayView found) {
                    for (const QByteArray &prefix : folder.prefixes)
                        if (found.startsWith(prefix) && isTemporaryDigits(found.sliced(prefix.size())))
                            return true;
                    return false;
                };
                while (const dirent *entry = ::readdir(listing)) {
                    if (!isLeftover(QByteArrayView(entry->d_name)))
                        continue;
                    struct stat st = {};
                    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                        ::unlinkat(fd, entry->d_name, 0) == 0)
                        removed.append(FileNames::fromBytes(below(folder.at.path, entry->d_name)));
                }
                ::closedir(listing);
            }
        });
    }
    return removed;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += encode(line);
        out += '\n';
    }
    return out;
}

} // namespace TextIO
