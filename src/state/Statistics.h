#pragma once

#include "platform/TextIO.h"

#include <QString>

struct EigenschaftenState;

// The statistics file "ProteinSentinel.statistics": the progress-rate cache
// (LocalClientsProgPerHCache of the state given).
namespace Statistics {

struct ReadResult
{
    // The path of the file found at start that was not read (another version, unreadable,
    // or a path the system could not look at), else empty. Hand it to WriteStatistics so that
    // the file is kept, not overwritten unseen.
    QString unreadFile;
    // How the file was read: Ok, Missing, or why it was not read (see Prefs::ReadResult).
    TextIO::RegularFileRead fileRead = TextIO::RegularFileRead::Missing;
};

// Reads the file as Prefs::ReadPrefs does: only a regular file of at most Paths::MaxFileBytes.
ReadResult ReadStatistics(EigenschaftenState &state, const QString &path);

// Writes the cache atomically. On failure the old file stays as it was. When unreadFile
// (ReadResult::unreadFile) names path, that file is first kept beside the new one
// (path + ".unread"); after a successful write the caller forgets unreadFile, so that a
// later write does not replace the kept copy.
bool WriteStatistics(const EigenschaftenState &state, const QString &path, QString *error = nullptr);
bool WriteStatistics(const EigenschaftenState &state, const QString &path, const QString &unreadFile,
                     QString *error = nullptr);

} // namespace Statistics
