#pragma once

#include "platform/TextIO.h"

#include <QString>

// The preference file "ProteinSentinel.prefs": the current layout (version 170) and the
// readers of every earlier layout. All functions work on Eigenschaften.
namespace Prefs {

struct ReadResult
{
    bool firstRun = false;          // no file was found
    bool unknownVersion = false;    // a version no reader handles: nothing was read
    QString oldColumnWidths;        // the width list of layouts 1.0 to 1.2 (else empty)
};

// Reads the file at path (selecting the reader by its version line), converts old
// column widths, and makes an instance ID when none was read.
ReadResult ReadPrefs(const QString &path);

// Writes the current layout atomically. On failure the old file stays as it was.
// A file that was not read because of an unknown version is first kept beside the
// new one (path + ".unread").
bool WritePrefs(const QString &path, QString *error = nullptr);

// "ID" + now's total seconds + a random seed.
QString CalculateID();

// The largest client.cfg that is read (a real one holds a few hundred bytes).
inline constexpr qint64 MaxClientConfigBytes = 64 * 1024;

// Reads a client.cfg: a regular file of at most MaxClientConfigBytes, opened without
// blocking and, unless asked otherwise, without following a link (see
// TextIO::readRegularFile).
TextIO::RegularFileRead readClientConfig(const QString &configPath, QString *text,
                                         TextIO::LinkPolicy links = TextIO::LinkPolicy::Refuse);

// The client.cfg rule at start: reads "machineid=", "username=" and "team=" from the file
// and adds one row to LocalClientsArray with those values and the path. A stored path is
// read through a link (a client.cfg the user linked keeps working); a file that cannot be
// read safely gives empty values.
void addLocalClientFromConfig(const QString &configPath);
// The same with the file's text already read.
void addLocalClientFromConfig(const QString &configPath, const QString &text);
// The three values of a client.cfg text: machine ID, user name, team number.
struct ClientConfig
{
    QString machineId, userName, team;
};
ClientConfig parseClientConfig(const QString &text);

} // namespace Prefs
