#pragma once

#include <QString>
#include <functional>

class TextTable;
struct EigenschaftenState;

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

// What one read of unitinfo.txt gives: the whole progress percent and the work-unit key
// (the "Name: " value in upper case, trimmed; empty when the file names no unit). Both come
// from the same text, so a key always belongs to the percent read with it.
struct UnitProgress
{
    bool found = false; // a "Progress: " value that is a percent of 0 or more
    qint32 percent = 0;
    QString key;
};
UnitProgress ReadUnitinfo(const QString &text);

// The plain decimal text of a real number as the estimate texts use it ("600", "612.5"):
// no grouping, no exponent, read back by the program's number reading.
QString RealText(double value);

// One row's step at the check's moment `now` (total seconds). Returns true when the row's
// tracker started from a cache row.
bool StepRow(TextTable &local, int row, TextTable &cache, const UnitProgress &progress, qint64 now,
             const Log &log = {});

// The step for every row of state's LocalClientsArray, each reading its client's
// unitinfo.txt (beside client.cfg), with state's LocalClientsProgPerHCache as the cache.
// Returns true when at least one row started its tracker from the cache.
bool UpdateProgressRates(EigenschaftenState &state, qint64 now, const Log &log = {});

} // namespace ProgressRate
