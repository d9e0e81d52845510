/*
 * Keeps a text tracker for each local client row: its last progress percent, that percent's time
 * stamp, and a running sum and count of seconds per percent. A cache table keyed by work unit
 * carries those sums across runs. UpdateProgressRates finds each row's unitinfo.txt and hands it
 * to StepRow, which starts tracking (seeded from the cache), adds a sample when the percent rose,
 * or resets when it fell. Numbers are written as text that Numbers::Val reads back on the next
 * step.
 */
#include "monitor/ProgressRate.h"

#include "monitor/StatusRecord.h"
#include "monitor/UnitinfoCache.h"
#include "platform/Numbers.h"
#include "state/Eigenschaften.h"
#include "state/TextTable.h"

#include <cmath>

namespace ProgressRate {

namespace {

QString stampText(qint64 now)
{
    return Numbers::Str(now);
}

// A cache row's numbers give a usable average only when both are finite, the count is at
// least one sample and the sum is positive (a damaged statistics file may hold anything).
bool usableSums(double sum, double count)
{
    return std::isfinite(sum) && std::isfinite(count) && count >= 1 && sum > 0;
}

} // namespace

UnitProgress ReadUnitinfo(const QString &text)
{
    // The same reading of unitinfo.txt as the status record's.
    return ReadUnitinfo(StatusRecord::parseUnitInfo(text));
}

UnitProgress ReadUnitinfo(const StatusRecord::UnitInfo &info)
{
    UnitProgress out;
    if (info.progressFound) {
        const double value = Numbers::Val(info.progress);
        // A negative or non-finite value counts as no progress, so StepRow returns before touching
        // the tracker.
        if (std::isfinite(value) && value >= 0) {
            out.found = true;
            out.percent = Numbers::toInt32(value);
        }
    }
    return out;
}

QString RealText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'f', 6);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // Six decimals, then trailing zeros and the dot are trimmed: 612.500000 gives 612.5, and
    // -0.0000001 gives -0.000000, trimmed to -0, which this maps to 0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool StepRow(TextTable &local, int row, TextTable &cache, const StatusRecord::UnitInfo &info, qint64 now,
             const Log &log)
{
    if (!local.isRealRow(row))
        return false;
    const QString key = StatusRecord::keepWorkUnitKey(local, row, info);
    const UnitProgress progress = ReadUnitinfo(info);
    if (!progress.found)
        return false;
    const qint32 percent = progress.percent;
    const QString tracker = local.cell(row, LcaProgressTracker);

    if (tracker.isEmpty()) {
        // Start tracking, from the cache when it knows this unit.
        double sum = 0, count = 0;
        bool fromCache = false;
        QString estimate;
        // A cache row with sum 1200 and count 2 gives the estimate "600:600@now" at once. Without
        // a usable cache row the sums start at 0 and LcaTimePerPercent is emptied.
        const int j = cache.findRow(PphWorkUnitKey, key);
        if (j >= 0) {
            const double cachedSum = Numbers::Val(cache.cell(j, PphSecondsPerPercentSum));
            const double cachedCount = Numbers::Val(cache.cell(j, PphSampleCount));
            if (usableSums(cachedSum, cachedCount)) {
                sum = cachedSum;
                count = cachedCount;
                fromCache = true;
                const QString average = RealText(sum / count);
                estimate = average + u':' + average + u'@' + stampText(now);
                if (log)
                    log(QStringLiteral("ProgPerHCache lookup match for: '") + key + QStringLiteral("' at Pos: ") +
                        QString::number(j) + QStringLiteral(" Name: ") + cache.cell(j, PphWorkUnitKey) +
                        QStringLiteral(" Sec: ") + Numbers::Format(sum, u"#", Numbers::Marks::Record) +
                        QStringLiteral(" Runs: ") + Numbers::Format(count, u"#", Numbers::Marks::Record));
            }
        }
        local.setCell(row, LcaProgressTracker,
                      QString::number(percent) + u'@' + stampText(now) + u':' +
                          Numbers::Format(sum, u"#", Numbers::Marks::Record) + u':' +
                          Numbers::Format(count, u"#", Numbers::Marks::Record));
        local.setCell(row, LcaTimePerPercent, estimate);
        // LcaLastProgressPercent is not written on this first step.
        return fromCache;
    }

    const qsizetype at = tracker.indexOf(u'@');
    const double last = Numbers::Val(at < 0 ? QStringView(tracker) : QStringView(tracker).left(at));

    if (percent > last) {
        const QStringList fields = (at < 0 ? QString() : tracker.mid(at + 1)).split(u':');
        const double stamp = Numbers::Val(fields.value(0));
        double sum = Numbers::Val(fields.value(1));
        double count = Numbers::Val(fields.value(2));
        // Damaged sums restart at zero, so a bad tracker cannot carry NaN or negatives into the
        // cache.
        if (!std::isfinite(sum) || !std::isfinite(count) || sum < 0 || count < 0) {
            sum = 0;
            count = 0;
        }
        const double elapsed = double(now) - stamp;
        if (!(elapsed > 0)) {
            // The clock was set back (or no time passed): no sample; measure afresh from now.
            local.setCell(row, LcaProgressTracker,
                          QString::number(percent) + u'@' + stampText(now) + u':' + RealText(sum) + u':' +
                              RealText(count));
        } else {
            // With last 40 stamped at 1000, percent 43 at now 1600 gives 600/3 = 200 seconds per
            // percent. With a prior sum of 400 and count of 2 this becomes sum 600 and count 3, so
            // LcaTimePerPercent reads "200:200@1600".
            const double sample = elapsed / (double(percent) - last);
            sum += sample;
            count += 1;
            // The cache row is updated in place or appended, so a later empty tracker for the same
            // key starts from these sums.
            const int j = cache.findRow(PphWorkUnitKey, key);
            if (j >= 0) {
                if (log)
                    log(QStringLiteral("ProgPerHCache Update match: ") + QString::number(j) +
                        QStringLiteral(" Name: ") + cache.cell(j, PphWorkUnitKey));
                cache.setCell(j, PphSecondsPerPercentSum, RealText(sum));
                cache.setCell(j, PphSampleCount, RealText(count));
            } else {
                cache.addRow({key, RealText(sum), RealText(count)});
            }
            local.setCell(row, LcaProgressTracker,
                          QString::number(percent) + u'@' + stampText(now) + u':' + RealText(sum) + u':' +
                              RealText(count));
            local.setCell(row, LcaTimePerPercent,
                          RealText(sample) + u':' + RealText(sum / count) + u'@' + stampText(now));
        }
    } else if (percent < last) {
        // The client began a new work unit.
        local.setCell(row, LcaProgressTracker,
                      QString::number(percent) + u'@' + stampText(now) + QStringLiteral(":0:0"));
        // The old estimate belonged to the previous unit, so it is cleared.
        local.setCell(row, LcaTimePerPercent, QString());
    }
    // Written on every step after the first, including when the percent is unchanged and no sample
    // was taken.
    local.setCell(row, LcaLastProgressPercent, QString::number(percent));
    return false;
}

bool UpdateProgressRates(EigenschaftenState &state, UnitinfoCache &unitinfo, qint64 now, const Log &log)
{
    bool anyFromCache = false;
    TextTable &local = state.LocalClientsArray;
    for (int row = 0; row < local.rowCount(); ++row) {
        const UnitinfoCache::Entry file = unitinfo.lookup(local.cell(row, LcaConfigPath));
        // Rows whose unitinfo.txt was not read keep their tracker unchanged. The result only
        // records whether any row seeded from the cache, so the caller asks for one extra send per
        // check however many rows did.
        if (!file.read)
            continue;
        if (StepRow(local, row, state.LocalClientsProgPerHCache, file.info, now, log))
            anyFromCache = true;
    }
    return anyFromCache;
}

} // namespace ProgressRate
