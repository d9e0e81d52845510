#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
enum class RegularFileRead { Ok, Missing, NotRegular, Unreadable, TooLarge };
enum class LinkPolicy { Refuse, Follow };
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QString *text,
                                LinkPolicy links = LinkPolicy::Refuse);
// The same for bytes, as they are in the file.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                                LinkPolicy links = LinkPolicy::Refuse);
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
// the folder of the file replaced. On failure returns false and gives the reason in *error.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Removes what writes of `paths` left unfinished when the program was killed during them: the
// new file writeFileAtomically makes beside a path is named that path's name, ".tmp-" and a
// few lower-case letters and digits. The paths share one folder (the first one's; a path in
// another folder is passed over), which is read once. Only regular files of exactly such a
// name in that folder are removed; links, FIFOs and folders of that name stay. Returns the
// names removed.
QStringList removeLeftoverTemporaryFiles(const QStringList &paths);

// Copies a regular file of at most maxBytes (read as readRegularFile does, following a link)
// to `to` the same way (an existing `to` stays as it was on failure).
bool copyFileAtomically(const QString &from, const QString &to, qint64 maxBytes, QString *error = nullptr);

// A file that was found at start but not read (a newer version, unreadable, a path the
// system could not look at) is kept once beside the new one before the new one replaces it:
// when `unreadFile` names `path` and the system does not say that there is no such file
// (any other failure to look at it counts as a file there), it is copied atomically to
// `path` + ".unread" (copyFileAtomically, so a FIFO, a device, a file larger than maxBytes
// or a path the system cannot resolve is not copied). False, with the reason in *error, when
// that copy failed (the caller then must not write over the file).
bool keepUnreadBeside(const QString &path, const QString &unreadFile, qint64 maxBytes, QString *error);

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
