#pragma once

#include <QHash>
#include <QPair>
#include <QString>

class TextTable;

// The rules by which a client folder becomes a row of the local clients table: the checks
// made before a client.cfg is added by hand or by the volume search, and the messages for
// the cases that are refused.
namespace LocalClientRules {

inline constexpr auto ConfigFileName = "client.cfg";

// The client.cfg of a folder: absolute, with "." and ".." resolved (links are kept as
// written: the path is stored in the form in which the user chose it).
QString configPathForFolder(const QString &folder);

// True when the text holds all three keys "machineid=", "username=" and "team=" (letter
// case ignored).
bool hasClientConfigKeys(const QString &text);

// A path holding a line break cannot be stored: the preference file keeps one path a line.
bool pathHasLineBreak(const QString &path);

// The real row of the local clients table whose client.cfg is the same file as configPath,
// or -1. Two paths name the same file when both exist and have the same device and inode
// (another letter case on a file system that ignores it, a link in the folder path, a bind
// mount); when either cannot be looked at, the paths are compared as texts, letter case
// ignored.
int findListedRow(const TextTable &localClients, const QString &configPath);

// The same answer for many paths in a row (the volume search): each listed client.cfg is
// looked at once, not once for every path asked about. follow() brings it up to date with
// the table: rows added since are looked at, and a table whose rows were replaced or
// removed is looked at afresh.
class ListedClients
{
public:
    void follow(const TextTable &localClients);
    // As findListedRow, for the table as last followed.
    int find(const QString &configPath) const;

private:
    using FileId = QPair<quint64, quint64>; // device, inode
    static QString textKey(const QString &path);

    quint64 m_generation = 0;
    int m_rows = 0;
    QHash<FileId, int> m_byFile;          // rows whose client.cfg could be looked at
    QHash<QString, int> m_byText;         // every row, by its path as text
    QHash<QString, int> m_byTextUnlooked; // rows whose client.cfg could not be looked at
};

// What adding a client.cfg by hand comes to.
enum class AddCheck {
    Ok,
    NoConfig,       // the folder has no client.cfg
    AlreadyListed,  // the same client.cfg is a local client already
    KeysMissing,    // one of the three keys is missing
    Unreadable,     // not a regular file (or a link to one), not readable, or too large
    LineBreakInPath // the path cannot be stored
};

// Checks a client.cfg for adding by hand, in this order: line break in the path, file
// present, already listed, readable, keys. On Ok the file's text is in *text.
AddCheck checkManualAdd(const TextTable &localClients, const QString &configPath, QString *text);

// Checks a client.cfg that the volume search found: true (and the text in *text) when it
// is to be added; already listed, unreadable or incomplete files are passed over.
bool acceptFoundConfig(const ListedClients &listed, const QString &configPath, QString *text);

// The message shown for a refused addition (empty for Ok).
QString messageFor(AddCheck check);

} // namespace LocalClientRules
