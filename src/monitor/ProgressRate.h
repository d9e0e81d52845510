#pragma once

#include <QString>
#include <functional>

struct EigenschaftenState;
class TextTable;
class UnitinfoCache;

namespace StatusRecord {
struct UnitInfo;
}

// The progress-rate estimate: how many seconds one percent of each local client's current
// work unit takes, measured at the process checks while cores run.
//
// Per local client row (LocalClientsArray):
//   LcaProgressTracker      "percent@stamp:sum:count" while tracked, else empty
//   LcaTimePerPercent       "last:average@stamp" once an estimate exists, else empty
//   LcaLastProgressPercent  the whole percent read at the last check of a tracked row
// The sums and counts per work unit are kept in LocalClientsProgPerHCache (saved in the
// statistics file), so a unit seen again starts with the estimate measured before.
namespace ProgressRate {

using Log = std::function<void(const QString &)>;

// The whole progress percent of one read of unitinfo.txt.
struct UnitProgress
{
    bool found = false; // a "Progress: " value that is a percent of 0 or more
    qint32 percent = 0;
};
UnitProgress ReadUnitinfo(const QString &text);
UnitProgress ReadUnitinfo(const StatusRecord::UnitInfo &info);

// The plain decimal text of a real number as the estimate texts use it ("600", "612.5"):
// no grouping, no exponent, read back by the program's number reading.
QString RealText(double value);

// One row's step at the check's moment `now` (total seconds), with the row's unitinfo.txt as
// read now. The cache is keyed by the row's LcaWorkUnitKey, which this read sets as the send
// pass's reads do (kept while the file names no unit; an empty key is a key like any other).
// Returns true when the row's tracker started from a cache row.
bool StepRow(TextTable &local, int row, TextTable &cache, const StatusRecord::UnitInfo &info, qint64 now,
             const Log &log = {});

// The step for every local client row of `state`, each with its client's unitinfo.txt
// (beside client.cfg) as `unitinfo` has it. Returns true when at least one row started its
// tracker from the cache.
bool UpdateProgressRates(EigenschaftenState &state, UnitinfoCache &unitinfo, qint64 now, const Log &log = {});

} // namespace ProgressRate
