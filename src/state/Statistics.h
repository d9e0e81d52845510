#pragma once

#include "platform/TextIO.h"

#include <QString>

struct EigenschaftenState;

// The statistics file "ProteinSentinel.statistics": the progress-rate cache
// (LocalClientsProgPerHCache of the state given).
namespace Statistics {

struct ReadResult
{
    // The file whose cache was read, with its bytes; none where there was no file or it was not
    // read (another version, unreadable, a path the system could not look at). Hand it to
    // WriteStatistics, so that nothing else found there is overwritten unseen.
    TextIO::KnownFile known;
    // How the file was read: Ok, Missing, or why it was not read (see Prefs::ReadResult).
    TextIO::RegularFileRead fileRead = TextIO::RegularFileRead::Missing;
};

// Reads the file as Prefs::ReadPrefs does: only a regular file of at most Paths::MaxFileBytes.
ReadResult ReadStatistics(EigenschaftenState &state, const TextIO::FileAt &path);

// Writes the cache atomically. On failure the old file stays as it was. `known` as for
// Prefs::WritePrefs: only that file (or one with its bytes) is replaced as it is, anything
// else found there is kept beside first (*keptAs) or left as it is.
bool WriteStatistics(const EigenschaftenState &state, const TextIO::FileAt &path, TextIO::KnownFile *known = nullptr,
                     QString *error = nullptr, QString *keptAs = nullptr);

} // namespace Statistics
