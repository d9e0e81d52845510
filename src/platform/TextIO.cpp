#include "platform/TextIO.h"

#include "platform/FileNames.h"
#include "platform/LinkWalk.h"
#include "platform/Paths.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, LinkPolicy links,
                                KnownFile *read)
{
    const bool follow = links == LinkPolicy::Follow;
    if (bytes)
        bytes->clear();
    if (read)
        read->reset();
    const QByteArray native = FileNames::encodeName(path);
    struct stat before = {};
    if (native.isEmpty())
        return RegularFileRead::Missing;
    // Only "no such file" is a missing file: a path the system could not look at (a loop of
    // links, a part that is not a folder, a name too long, no permission) is there as far as
    // anybody knows, and is not read.
    if ((follow ? ::stat(native.constData(), &before) : ::lstat(native.constData(), &before)) != 0)
        return errno == ENOENT ? RegularFileRead::Missing : RegularFileRead::Unreadable;
    if (!S_ISREG(before.st_mode))
        return RegularFileRead::NotRegular;
    if (before.st_size > maxBytes)
        return RegularFileRead::TooLarge;

    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP ? RegularFileRead::NotRegular : RegularFileRead::Unreadable;
    // The file may have been replaced between the look and the opening.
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
        *read = FileId{quint64(opened.st_dev), quint64(opened.st_ino)};
    return RegularFileRead::Ok;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QString *text, LinkPolicy links, KnownFile *read)
{
    QByteArray bytes;
    const RegularFileRead outcome = readRegularFile(path, maxBytes, &bytes, links, read);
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

namespace {

bool failWith(QString *error, const QString &what, int errorNumber)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(errorNumber));
    return false;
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

bool failBecause(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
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

FileId idOf(const struct stat &st)
{
    return FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error, const KnownFile *replaces,
                         FileId *written)
{
    const QByteArray named = FileNames::encodeName(path);
    if (named.isEmpty())
        return failWith(error, QStringLiteral("not a file name"), EINVAL);
    // The file a write replaces (a preference file may be a link into the user's own collection
    // of settings) is found as the system finds it; a link another user planted in a shared
    // folder is not followed.
    const QByteArray target =
        LinkWalk::resolve(named, LinkWalk::Missing::LastPartOnly, LinkWalk::SharedFolders::Protected, error);
    if (target.isEmpty())
        return false;
    const QString shown = FileNames::displayName(FileNames::fromBytes(target));
    struct stat old = {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    // The system must find the same file through the path (or none yet): a path it cannot
    // resolve (a loop of links, a name too long) is not written by a count of this program's
    // own, and a path that leads elsewhere now (changed meanwhile) is not written at all.
    struct stat seen = {};
    const bool reached = ::stat(named.constData(), &seen) == 0;
    if (!reached && errno != ENOENT)
        return failWith(error, QStringLiteral("the system cannot resolve %1").arg(FileNames::displayName(path)), errno);
    if (reached != exists || (reached && (seen.st_dev != old.st_dev || seen.st_ino != old.st_ino)))
        return failBecause(error, QStringLiteral("%1 does not lead to %2 for the system; nothing is replaced")
                                      .arg(FileNames::displayName(path), shown));
    // Only a regular file is replaced (or a new one made): a device, a FIFO, a socket or a
    // folder at the path or at a link's end is not the user's file.
    if (exists && !S_ISREG(old.st_mode))
        return failBecause(error, QStringLiteral("%1 is not a regular file and is left as it is").arg(shown));

    // A new file beside the old one, with the permissions the old one has (or the usual
    // ones of a new file); the old file is replaced only once every byte is on the disk. The
    // folder must be there: a missing one is not made up (it would not be the user's).
    const QByteArray folderPath = Paths::folderOf(target);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failWith(error, QStringLiteral("cannot create %1").arg(shown + QStringLiteral(".tmp-*")), errno);
    if (exists) {
        // What the superuser replaces stays its owner's (the owner first: changing the owner
        // may clear the set-ID bits that the mode then puts back).
        if (::geteuid() == 0)
            (void)::fchown(fd, old.st_uid, old.st_gid);
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        Paths::giveToFolderOwner(fd, folderPath);
        // A umask that takes the owner's bits would make a file its owner cannot read back.
        struct stat made = {};
        if (::fstat(fd, &made) == 0 && (made.st_mode & 0600) != 0600)
            ::fchmod(fd, (made.st_mode & 07777) | 0600);
    }

    const auto abandon = [&](const QString &what) {
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return failWith(error, what, reason);
    };
    if (!writeAll(fd, data))
        return abandon(QStringLiteral("cannot write %1").arg(shown));
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush %1").arg(shown));
    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        return abandon(QStringLiteral("cannot look at the new %1").arg(shown));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(QStringLiteral("cannot close %1").arg(shown));
    // The one file that may be replaced must be what is there now, the moment before the new
    // file takes its name (or nothing: a file gone meanwhile loses nothing): another put there
    // meanwhile is not this program's to replace.
    if (replaces) {
        struct stat now = {};
        const bool there = ::lstat(target.constData(), &now) == 0;
        if (there && idOf(now) != *replaces) {
            ::unlink(temporary.constData());
            return failBecause(
                error,
                QStringLiteral("%1 was put in place while the new file was written; it is left as it is").arg(shown));
        }
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(QStringLiteral("cannot replace %1").arg(shown));
    if (written)
        *written = idOf(made);

    // The new name itself reaches the disk with the folder.
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool replaceKnownFile(const QString &path, const QByteArray &data, KnownFile *known, qint64 maxBytes, QString *error,
                      QString *keptAs)
{
    if (keptAs)
        keptAs->clear();
    if (!known)
        return writeFileAtomically(path, data, error);
    const QString shown = FileNames::displayName(path);
    struct stat now = {};
    KnownFile replaces;
    if (::stat(FileNames::encodeName(path).constData(), &now) == 0) {
        replaces = idOf(now);
        if (*known != replaces) {
            // Not the file whose bytes the program holds: it was never read here. Its bytes are
            // kept beside it first, and only the file kept is replaced.
            const QString kept = path + QStringLiteral(".unread");
            FileId copied;
            QString reason;
            if (!copyFileAtomically(path, kept, maxBytes, &reason, &copied))
                return failBecause(error,
                                   QStringLiteral("%1 was not read by this program and cannot be kept as %2 (%3); it "
                                                  "is left as it is")
                                       .arg(shown, FileNames::displayName(kept), reason));
            replaces = copied;
            if (keptAs)
                *keptAs = kept;
        }
    } else if (errno != ENOENT) {
        return failWith(error, QStringLiteral("cannot look at %1; it is left as it is").arg(shown), errno);
    }
    FileId written;
    if (!writeFileAtomically(path, data, error, &replaces, &written))
        return false;
    *known = written;
    return true;
}

QStringList removeLeftoverTemporaryFiles(const QStringList &paths)
{
    // The writer writes beside the file it replaces: for each path the folder and the name that
    // the writer's own walk through links finds, and the path as it is named (where the file was
    // written before it became a link). Each folder is read once.
    QList<QByteArray> folders;
    QList<QList<QByteArray>> prefixes;
    const auto add = [&](const QByteArray &file) {
        if (file.isEmpty() || file.endsWith('/'))
            return;
        const QByteArray folder = Paths::folderOf(file);
        const QByteArray prefix = file.mid(file.lastIndexOf('/') + 1) + TemporaryMark;
        qsizetype at = folders.indexOf(folder);
        if (at < 0) {
            at = folders.size();
            folders.append(folder);
            prefixes.append(QList<QByteArray>());
        }
        if (!prefixes[at].contains(prefix))
            prefixes[at].append(prefix);
    };
    for (const QString &path : paths) {
        const QByteArray named = FileNames::encodeName(path);
        if (named.isEmpty())
            continue;
        add(named);
        add(LinkWalk::resolve(named, LinkWalk::Missing::LastPartOnly, LinkWalk::SharedFolders::Protected));
    }
    QStringList removed;
    for (qsizetype f = 0; f < folders.size(); ++f) {
        DIR *folder = ::opendir(folders[f].constData());
        if (!folder)
            continue;
        const auto isLeftover = [&](QByteArrayView found) {
            for (const QByteArray &prefix : std::as_const(prefixes[f]))
                if (found.startsWith(prefix) && isTemporaryDigits(found.sliced(prefix.size())))
                    return true;
            return false;
        };
        const int fd = ::dirfd(folder);
        while (const dirent *entry = ::readdir(folder)) {
            if (!isLeftover(QByteArrayView(entry->d_name)))
                continue;
            struct stat st = {};
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                ::unlinkat(fd, entry->d_name, 0) == 0)
                removed.append(
                    FileNames::fromBytes(folders[f] + (folders[f].endsWith('/') ? "" : "/") + entry->d_name));
        }
        ::closedir(folder);
    }
    return removed;
}

bool copyFileAtomically(const QString &from, const QString &to, qint64 maxBytes, QString *error, FileId *copied)
{
    QByteArray bytes;
    KnownFile read;
    const RegularFileRead outcome = readRegularFile(from, maxBytes, &bytes, LinkPolicy::Follow, &read);
    if (outcome != RegularFileRead::Ok)
        return failBecause(error,
                           QStringLiteral("cannot read %1: %2").arg(FileNames::displayName(from), describe(outcome)));
    if (copied)
        *copied = *read;
    return writeFileAtomically(to, bytes, error);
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
