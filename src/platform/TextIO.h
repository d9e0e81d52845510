#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/FileRights.h"

#include <optional>

struct stat;

// Text files and datagrams: written as UTF-8 with LF line ends; read as UTF-8,
// with bytes that are not valid UTF-8 taken as Latin-1 so that nothing is dropped;
// LF, CRLF and a lone CR all end a line.
namespace TextIO {

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

// Splits a text into lines at LF, CRLF or CR. A final line end does not make an
// extra empty line.
QStringList splitLines(const QString &text);

// The same for bytes: the lines without their line ends.
QList<QByteArray> splitLines(const QByteArray &bytes);

// Where a file is: a path, resolved when it is used (the superuser's in another user's folder with
// that user's rights, as everywhere the program touches files), or a name
// in a folder the program holds open (the configuration folder the start settled), worked on
// there with the rights held with it, wherever the folder's path leads by then.
class FileAt
{
public:
    FileAt(const QString &path); // NOLINT(google-explicit-constructor): a path is a file's usual name
    FileAt(const HeldFolder &folder, const QString &name);

    // The file's path (for a held folder, the folder's path as it was settled, and the name).
    QString path() const { return m_path; }
    const std::optional<HeldFolder> &folder() const { return m_folder; }
    // The name's bytes: the path's, or the name's in the held folder.
    const QByteArray &name() const { return m_name; }

private:
    QString m_path;
    std::optional<HeldFolder> m_folder;
    QByteArray m_name;
};

// A file as it stood when the program read or wrote it: its device and inode, its change time
// (to the nanosecond) and its size. A file changed since (written in place, a backup copied over
// it, or removed and made anew where the file system hands out the same inode) stands otherwise.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    qint64 size = 0;
    static FileId of(const struct stat &st);
    friend bool operator==(const FileId &, const FileId &) = default;
};
// A file and the bytes the program read from it or wrote to it.
struct FileBytes
{
    FileId id;
    QByteArray bytes;
    friend bool operator==(const FileBytes &, const FileBytes &) = default;
};
// The file under a name whose bytes the program holds: the one it read there, or the one it
// wrote there since, with those bytes. None where it holds none (there was no file, or one it
// did not read).
using KnownFile = std::optional<FileBytes>;

// Reads a small file that must be a regular file: a folder, a FIFO or a device is not
// opened at all, the file is opened without blocking, and a file larger than maxBytes is
// not read. A link at the last part of the path counts as not regular unless followLink is
// set (then the file it leads to must be regular). Missing means that the system said there
// is no such file; a path it could not look at (a loop of links, a part that is not a
// folder, a name too long, no permission) is Unreadable, as is a file it could not read. On
// any outcome but Ok the text is empty. The folders on the way are walked as the writer walks
// them: the superuser's read in another user's folder (a client folder, say) is that user's, and
// a link another user planted in a shared folder (one that others than its owner may write to)
// is not followed (Unreadable).
enum class RegularFileRead { Ok, Missing, NotRegular, Unreadable, TooLarge };
enum class LinkPolicy { Refuse, Follow };
// `read` (when given) is set to the file that was read and its bytes on Ok, and cleared
// otherwise.
RegularFileRead readRegularFile(const FileAt &file, qint64 maxBytes, QString *text,
                                LinkPolicy links = LinkPolicy::Refuse, KnownFile *read = nullptr);
// The same for bytes, as they are in the file.
RegularFileRead readRegularFile(const FileAt &file, qint64 maxBytes, QByteArray *bytes,
                                LinkPolicy links = LinkPolicy::Refuse, KnownFile *read = nullptr);
// Looks at the file a name leads to, as readRegularFile(…, LinkPolicy::Follow) finds it (with
// the rights of the folder's work, a link another user planted in a shared folder not followed):
// true with *st filled, else false with errno set (ENOENT: not there).
bool lookAt(const FileAt &file, struct stat *st);
// Why a file was not read, in a few words ("not a regular file"); empty for Ok.
QString describe(RegularFileRead outcome);

// Writes a file atomically: the old file stays exactly as it was unless the new one was
// written completely and reached the disk (a full disk or any failure while opening,
// writing, flushing, closing or renaming leaves it untouched and removes the unfinished
// new file). Links are followed as the system follows them (LinkWalk: a relative target from
// the link's folder as the system resolves it, never by cleaning ".." as text), so the file
// replaced is the file a read of the same name reads: a regular file is replaced (the link
// stays), a link that leads to nothing gets the file the system would make through it;
// anything else found at the name or at the link's end (a device, a FIFO, a socket, a folder)
// is left as it is and the write fails. So does a path the system cannot resolve itself (more
// links than it follows, a name too long). A link in a folder that everybody may write to and
// whose sticky bit is set (/tmp, a shared folder) is followed only when it belongs to the user
// the work runs as or to the folder's owner (fs.protected_symlinks, applied whatever the
// system's setting is): another user's link there fails the write and nothing is replaced. No
// folder is made: a missing one fails the write. Every name the writer makes (the new file
// beside the one it replaces) is made relative to the folders the walk holds, and never
// through a link; the folder made durable after the new file took its name is the folder of
// the file replaced.
//
// The new file has the replaced file's mode (a new one: the usual mode of a new file under the
// umask, but always readable and writable by its owner, who must be able to read it back). The
// superuser's write in another user's folder runs with that user's rights (FileRights): what
// it makes there is the user's. A replaced file keeps its owner and group where the rights
// allow. `replaces` (when given) names the only file that may be replaced (none: only a new file
// may be made); anything else found there when the new file is about to take its name (another
// file, or that one changed since) is left as it is and the write fails (a file gone meanwhile
// is no reason to fail: nothing is lost by the new one). `written` (when given) is set to the
// new file as it stands under its name. On failure returns false and gives the reason in
// *error.
bool writeFileAtomically(const FileAt &file, const QByteArray &data, QString *error = nullptr,
                         const std::optional<FileId> *replaces = nullptr, FileId *written = nullptr);

// Replaces the file with `data` (as writeFileAtomically does), but replaces unkept only the
// file whose bytes the program holds (`known`: read at start or written since, with its bytes)
// or makes a new one where there is none. The file found under the name (at the end of its
// links, as the writer finds it) is that file where it is the same file, not changed since
// (device, inode, change time and size), or where its bytes are the bytes held, whatever touched
// it (a touch, a chmod, another link to it, an extended attribute, the same bytes written again
// or put in its place): it is replaced without a copy. Anything else found there (a file with
// other bytes, whether it appeared, was put in place or was changed in place; one that cannot
// be read; any file where the program holds none) was never read: its bytes are first kept
// beside the name (keepBeside), and only the file kept is replaced; where it cannot be kept (a
// FIFO, a device, a file too large, a path the system cannot look at, no name left for the
// copy), it is left as it is and the write fails. On success `known` holds the new file and the
// bytes written. `keptAs` (when given) names the copy made, also where the write failed after
// it was made, or is cleared. Without `known` the caller vouches for what is there: it is
// replaced as writeFileAtomically replaces it.
bool replaceKnownFile(const FileAt &file, const QByteArray &data, KnownFile *known, qint64 maxBytes,
                      QString *error = nullptr, QString *keptAs = nullptr);

// Keeps a copy of the regular file of at most maxBytes found under the name (read as
// readRegularFile reads it, following a link) beside that name, in the same folder, under a name
// of its own: the name and ".unread", or where that is taken (by a file, a link, anything), the
// name and ".unread-2", ".unread-3" … The copy is made exclusively, never through a link and
// never over another file, written completely and made durable first, with the permission
// bits of the file copied (readable and writable by its owner). `copied` (when given) is set to
// the file that was read; `keptAs` to the copy's path. Where every name up to ".unread-1000"
// is taken, no copy is made and the error says so.
inline constexpr auto KeptMark = ".unread";
inline constexpr int MostKeptCopies = 1000;
bool keepBeside(const FileAt &file, qint64 maxBytes, QString *keptAs, QString *error = nullptr,
                FileId *copied = nullptr);

// Removes what writes of `files` left unfinished when the program was killed during them. The
// new file writeFileAtomically makes is named after the file it replaces, ".tmp-" and exactly
// TemporaryDigits lower-case hexadecimal digits, beside it: for a linked file, beside the link's
// end, named after the end (found as the writer finds it), and beside the link's own name too,
// named after the link (where the file was written before it became a link). The copy
// keepBeside makes is written the same way under the file's name and ".unread", beside the
// name. Each folder is swept only of the names that belong there. Only regular files of exactly
// such a name are removed; links, FIFOs, folders and other names stay. Returns the paths
// removed.
inline constexpr qsizetype TemporaryDigits = 16;
QStringList removeLeftoverTemporaryFiles(const QList<FileAt> &files);

// Lines joined with LF, each line ended by LF.
QByteArray joinLines(const QStringList &lines);

// Reads lines one by one; reading beyond the end gives empty lines.
class LineReader
{
public:
    explicit LineReader(const QString &text) : m_lines(splitLines(text)) {}
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}
    QString readLine() { return m_next < m_lines.size() ? m_lines.at(m_next++) : QString(); }
    bool atEnd() const { return m_next >= m_lines.size(); }

private:
    QStringList m_lines;
    qsizetype m_next = 0;
};

} // namespace TextIO
