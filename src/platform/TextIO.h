#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// Reads a small file that must be a regular file: a folder, a FIFO or a device is not
// opened at all, the file is opened without blocking, and a file larger than maxBytes is
// not read. A link at the last part of the path counts as not regular unless followLink is
// set (then the file it leads to must be regular). Missing means that the system said there
// is no such file; a path it could not look at (a loop of links, a part that is not a
// folder, a name too long, no permission) is Unreadable, as is a file it could not read. On
// any outcome but Ok the text is empty.
// Which file a name led to: its device and inode.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};
// The file under a name whose bytes the program holds: the one it read there, or the one it
// wrote there since. None where it holds none (there was no file, or one it did not read).
using KnownFile = std::optional<FileId>;

enum class RegularFileRead { Ok, Missing, NotRegular, Unreadable, TooLarge };
enum class LinkPolicy { Refuse, Follow };
// `read` (when given) is set to the file that was read on Ok, and cleared otherwise.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QString *text,
                                LinkPolicy links = LinkPolicy::Refuse, KnownFile *read = nullptr);
// The same for bytes, as they are in the file.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                                LinkPolicy links = LinkPolicy::Refuse, KnownFile *read = nullptr);
// Why a file was not read, in a few words ("not a regular file"); empty for Ok.
QString describe(RegularFileRead outcome);

// Writes a file atomically: the old file stays exactly as it was unless the new one was
// written completely and reached the disk (a full disk or any failure while opening,
// writing, flushing, closing or renaming leaves it untouched and removes the unfinished
// new file). Links are followed as the system follows them (a relative target from the
// link's folder as the system resolves it, never by cleaning ".." as text), so the file
// replaced is the file a read of `path` reads: a regular file is replaced (the link stays), a
// link that leads to nothing gets the file the system would make through it; anything else
// found at the path or at the link's end (a device, a FIFO, a socket, a folder) is left as it
// is and the write fails. So does a path the system cannot resolve itself (more links than
// it follows, a name too long): nothing is written by a count of links of the writer's own.
// A link in a folder that everybody may write to and whose sticky bit is set (/tmp, a shared
// folder) is followed only when it belongs to the effective user or to the folder's owner, the
// system's rule for such folders (fs.protected_symlinks), applied whatever the system's setting
// is: another user's link there fails the write and nothing is replaced. No folder is made: a
// missing one fails the write. The folder made durable after the new file took its name is
// the folder of the file replaced.
//
// The new file has the replaced file's mode (a new one: the usual mode of a new file under the
// umask, but always readable and writable by its owner, who must be able to read it back). What
// the superuser writes in another user's folder stays that user's: a replaced file keeps its
// owner and group, a new one gets its folder's. `replaces` (when given) names the only file that
// may be replaced (none: only a new file may be made); anything else found there when the new
// file is about to take its name is left as it is and the write fails (a file gone meanwhile
// is no reason to fail: nothing is lost by the new one). `written` (when given) is set to the
// new file. On failure returns false and gives the reason in *error.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr,
                         const KnownFile *replaces = nullptr, FileId *written = nullptr);

// Replaces the file at `path` with `data` (writeFileAtomically), but replaces unkept only the
// file whose bytes the program holds (`known`: read at start or written since) or makes a new
// one where there is none. Anything else found there (a file that appeared or was put in
// place since, one that was not read) was never read: its bytes are first kept beside it as
// `path` + ".unread" (a regular file of at most maxBytes, copied atomically), and only the
// file kept is replaced; where it cannot be kept (a FIFO, a device, a file too large, a path
// the system cannot look at), it is left as it is and the write fails. On success `known`
// names the new file, and `keptAs` (when given) the copy made, or is cleared. Without `known`
// the caller vouches for what is there: it is replaced as writeFileAtomically replaces it.
bool replaceKnownFile(const QString &path, const QByteArray &data, KnownFile *known, qint64 maxBytes,
                      QString *error = nullptr, QString *keptAs = nullptr);

// Removes what writes of `paths` left unfinished when the program was killed during them: the
// new file writeFileAtomically makes beside the file it replaces (for a linked file, in the
// folder of the link's end, found as the writer finds it; beside the link's own name too,
// where the file was before it became a link) is named after that file, ".tmp-" and exactly
// TemporaryDigits lower-case hexadecimal digits. Only regular files of exactly such a name are
// removed; links, FIFOs, folders and other names stay. Each folder is read once. Returns the
// paths removed.
inline constexpr qsizetype TemporaryDigits = 16;
QStringList removeLeftoverTemporaryFiles(const QStringList &paths);

// Copies a regular file of at most maxBytes (read as readRegularFile does, following a link)
// to `to` the same way (an existing `to` stays as it was on failure). `copied` (when given)
// is set to the file that was read.
bool copyFileAtomically(const QString &from, const QString &to, qint64 maxBytes, QString *error = nullptr,
                        FileId *copied = nullptr);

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
