#pragma once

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

// The client.cfg rule: reads "machineid=", "username=" and "team=" from the text and
// adds one row to LocalClientsArray with those values and the path.
void addLocalClientFromConfig(const QString &configPath);
// The three values of a client.cfg text: machine ID, user name, team number.
struct ClientConfig
{
    QString machineId, userName, team;
};
ClientConfig parseClientConfig(const QString &text);

} // namespace Prefs
