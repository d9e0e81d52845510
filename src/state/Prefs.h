#pragma once

#include "platform/TextIO.h"

#include <QString>
#include <QStringList>

struct EigenschaftenState;
class TextTable;

// The preference file "ProteinSentinel.prefs": the current layout (version 170) and the
// readers of every earlier layout. The functions work on the state they are given.
namespace Prefs {

// What reading found. The reading shows nothing itself: the caller shows the messages
// (unknownVersion: newerVersionMessage(); each of droppedPaths: droppedPathMessage()) and
// reports a file that could not be read (fileRead).
struct ReadResult
{
    bool unknownVersion = false; // a version no reader handles: nothing was read
    QString oldColumnWidths;     // the width list of layouts 1.0 to 1.2 (else empty)
    // The file whose settings were read, with its bytes; none where there was no file or it was
    // not read (an unknown version, unreadable, a path the system could not look at). Hand it
    // to WritePrefs, so that nothing else found there is overwritten unseen.
    TextIO::KnownFile known;
    // How the file was read: Ok, Missing (first run) or why it was not read (a FIFO, a device
    // or a folder under its name, a file too large or without permission, a path the system
    // could not look at, such as links it refuses as a loop): then nothing was read and the
    // settings keep their start values.
    TextIO::RegularFileRead fileRead = TextIO::RegularFileRead::Missing;
    // The system said there is no such file. A file that could not be looked at is not
    // missing: it is a file not read (unreadFile), and no first run.
    bool firstRun() const { return fileRead == TextIO::RegularFileRead::Missing; }
    // Client paths of an old layout whose client.cfg is missing: dropped from the list, in
    // file order.
    QStringList droppedPaths;
};

// Reads the file at path into state (selecting the reader by its version line), converts
// old column widths, and makes an instance ID when none was read. The file is read only as a
// regular file (a link is followed to one) of at most Paths::MaxFileBytes, without blocking.
ReadResult ReadPrefs(EigenschaftenState &state, const TextIO::FileAt &path);

// The plain message box shown when the file holds a version no reader handles.
QString newerVersionMessage();
// The caution box shown for each client path an old layout drops.
QString droppedPathMessage(const QString &path);

// Writes state in the current layout atomically. On failure the old file stays as it was.
// With `known` (ReadResult::known, kept by the caller), only that file, or one with its bytes,
// is replaced as it is: anything else found at path was never read and is kept beside first
// (TextIO::keepBeside, named in *keptAs), or left as it is when it cannot be kept
// (TextIO::replaceKnownFile); `known` then holds the new file and its bytes. Without it,
// whatever regular file is there is replaced.
bool WritePrefs(const EigenschaftenState &state, const TextIO::FileAt &path, TextIO::KnownFile *known = nullptr,
                QString *error = nullptr, QString *keptAs = nullptr);

// "ID" + now's total seconds + a random seed.
QString CalculateID();

// The largest client.cfg that is read (a real one holds a few hundred bytes).
inline constexpr qint64 MaxClientConfigBytes = 64 * 1024;

// Reads a client.cfg: a regular file, or a link to one, of at most MaxClientConfigBytes,
// opened without blocking (see TextIO::readRegularFile). The one rule wherever a client.cfg
// is read: at start, when added by hand and when the volume search finds it.
TextIO::RegularFileRead readClientConfig(const QString &configPath, QString *text);

// The client.cfg rule at start: reads "machineid=", "username=" and "team=" from the file
// and adds one row to localClients (a LocalClientsArray) with those values and the path (an
// absolute path as it is, so that it names the same file). A file that cannot be read
// safely gives empty values.
void addLocalClientFromConfig(TextTable &localClients, const QString &configPath);
// The same with the file's text already read.
void addLocalClientFromConfig(TextTable &localClients, const QString &configPath, const QString &text);
// The three values of a client.cfg text: machine ID, user name, team number.
struct ClientConfig
{
    QString machineId, userName, team;
};
ClientConfig parseClientConfig(const QString &text);

} // namespace Prefs
