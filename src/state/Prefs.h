#pragma once

#include <QString>

struct EigenschaftenState;
class TextTable;

// The preference file "ProteinSentinel.prefs": the current layout (version 170) and the
// readers of every earlier layout. The functions work on the state they are given.
namespace Prefs {

struct ReadResult
{
    bool firstRun = false;          // no file was found
    bool unknownVersion = false;    // a version no reader handles: nothing was read
    QString oldColumnWidths;        // the width list of layouts 1.0 to 1.2 (else empty)
    // The path of the file found at start that was not read (unknown version or
    // unreadable), else empty. Hand it to WritePrefs so that the file is kept, not
    // overwritten unseen.
    QString unreadFile;
};

// Reads the file at path into state (selecting the reader by its version line), converts
// old column widths, and makes an instance ID when none was read.
ReadResult ReadPrefs(EigenschaftenState &state, const QString &path);

// Writes state in the current layout atomically. On failure the old file stays as it was.
// When unreadFile (ReadResult::unreadFile) names path, that file is first kept beside
// the new one (path + ".unread"); after a successful write the caller forgets unreadFile,
// so that a later write does not replace the kept copy.
bool WritePrefs(const EigenschaftenState &state, const QString &path, const QString &unreadFile = {},
                QString *error = nullptr);

// "ID" + now's total seconds + a random seed.
QString CalculateID();

// The client.cfg rule: reads "machineid=", "username=" and "team=" from the file and adds
// one row to localClients (a LocalClientsArray) with those values and the path (an absolute
// path as it is, so that it names the same file). A file that is no regular file or far
// larger than any real one is not read: its values are empty.
void addLocalClientFromConfig(TextTable &localClients, const QString &configPath);
// The three values of a client.cfg text: machine ID, user name, team number.
struct ClientConfig
{
    QString machineId, userName, team;
};
ClientConfig parseClientConfig(const QString &text);

} // namespace Prefs
