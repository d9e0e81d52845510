/*
 * Turns one list of per-core usage percents into updates of the shared state. Summarize gives the
 * count and the mean per core, and Check writes the current and running-average usage and the
 * running flag. HistoryStep gathers samples into the history points. Check reads the running flag
 * before overwriting it, because its change from false to true or from true to false is what
 * triggers the send callback.
 */
#include "monitor/ProcessRules.h"

#include "platform/Numbers.h"
#include "state/Eigenschaften.h"

#include <algorithm>
#include <cmath>

namespace ProcessRules {

Usage Summarize(const QList<double> &corePercents)
{
    Usage u;
    double sum = 0;
    for (double p : corePercents) {
        ++u.cores;
        // Non-finite or non-positive readings still count as cores but add nothing to the sum, so
        // cores at 80 and NaN give perCore 40.
        if (std::isfinite(p) && p > 0)
            sum += p;
    }
    u.perCore = u.cores > 0 ? sum / u.cores : 0;
    return u;
}

double HistorySample(double perCore)
{
    if (!std::isfinite(perCore))
        return 0;
    return std::clamp(perCore, 0.0, 100.0);
}

bool HistoryStep(EigenschaftenState &e, double sample, const std::function<void(const QString &)> &log)
{
    // Steps 1 to 19 each add a sample. On step 20 the count is 19, so the mean of those 19 becomes
    // a point and this step's own sample is dropped.
    if (e.CPUUsageHistoryCount > 18) {
        const double mean = double(e.CPUUsageHistorySumm) / e.CPUUsageHistoryCount;
        if (log)
            log(QStringLiteral("CPU Usage Average last 5 Min: ") + QString::number(mean, 'f', 2));
        e.CPUUsageHistory.append(std::clamp(Numbers::toInt32(std::round(mean)), 0, 100));
        e.CPUUsageHistoryCount = 0;
        e.CPUUsageHistorySumm = 0;
        return true;
    }
    e.CPUUsageHistorySumm = Numbers::toInt32(std::round(double(e.CPUUsageHistorySumm) + HistorySample(sample)));
    ++e.CPUUsageHistoryCount;
    return false;
}

Outcome Check(EigenschaftenState &e, const QList<double> &corePercents, const std::function<void(Send)> &send,
              const std::function<void(const QString &)> &log)
{
    Outcome o;
    const Usage u = Summarize(corePercents);
    e.FoldingAtHomeCoresRunning = u.cores;

    if (u.cores > 0) {
        o.running = true;
        e.CPUUsageLast = float(u.perCore);
        e.CPUUsageAverageCycles += 1;
        e.CPUUsageAverageSumm += u.perCore;
        e.CPUUsageAverage = float(e.CPUUsageAverageSumm / e.CPUUsageAverageCycles);
        if (!e.FoldingAtHomeClientRunning) {
            o.coresStarted = true;
            if (send)
                send(Send::CoresStarted);
        }
        e.FoldingAtHomeClientRunning = true;
        o.historyPointAdded = HistoryStep(e, HistorySample(u.perCore), log);
        return o;
    }

    // Without cores the history still advances with a 0 sample, so idle checks pull the next
    // point's mean down.
    o.historyPointAdded = HistoryStep(e, 0, log);
    TextTable &local = e.LocalClientsArray;
    for (int row = 0; row < local.rowCount(); ++row)
        local.setCell(row, LcaProgressTracker, QString());
    e.FoldingAtHomeCoresRunning = 0;
    if (e.FoldingAtHomeClientRunning) {
        o.coresStopped = true;
        if (send)
            send(Send::CoresStopped);
    }
    e.FoldingAtHomeClientRunning = false;
    e.CPUUsageAverageCycles = 0;
    e.CPUUsageLast = 0;
    e.CPUUsageAverageSumm = 0;
    e.CPUUsageAverage = 0;
    return o;
}

} // namespace ProcessRules
