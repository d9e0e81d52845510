#pragma once

#include <QList>
#include <QString>
#include <functional>

struct EigenschaftenState;

// The rules of the client process check over one reading of the running cores: the core
// count, the processor usage per core and its running mean, the usage history, and the two
// moments at which every local client's status goes out at once (cores started, cores
// stopped). No timers, windows or sockets: the check's timer calls this and acts on it.
namespace ProcessRules {

enum class Send {
    CoresStarted, // first check with cores after none ran: send now and restart the send period
    CoresStopped, // first check without cores: send now with count 0
};

struct Usage
{
    qint32 cores = 0;
    double perCore = 0; // mean usage per core in percent of one processor; may exceed 100
};

struct Outcome
{
    bool running = false;
    bool coresStarted = false;
    bool coresStopped = false;
    bool historyPointAdded = false;
};

// Counts the cores and sums their usage over the same list.
Usage Summarize(const QList<double> &corePercents);

// The history's sample for a usage figure: the graph draws 0 to 100 percent, so a core
// whose threads keep several processors busy gives 100.
double HistorySample(double perCore);

// One history step with one sample: one point per 20 steps, the mean of 19 samples.
// Returns true when this step appended a point.
bool HistoryStep(EigenschaftenState &e, double sample, const std::function<void(const QString &)> &log = {});

// One check. Writes the module values (core count, usage last/average and their sums, the
// running flag, the history) and, while no core runs, empties every local client's progress
// tracker. `send` runs at the moment the status must go out: for CoresStarted after the new
// usage values are set, for CoresStopped after the count became 0 and before the usage
// values are reset.
Outcome Check(EigenschaftenState &e, const QList<double> &corePercents, const std::function<void(Send)> &send = {},
              const std::function<void(const QString &)> &log = {});

} // namespace ProcessRules
