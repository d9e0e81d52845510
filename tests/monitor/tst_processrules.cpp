/*
 * Feeds ProcessRules::Check one list of per-core usage figures per check and asserts what it
 * leaves in the shared Eigenschaften state: core count, last and average usage, the running flag,
 * the history sum and count, and the start/stop sends seen through its callback. Further cases
 * cover the idle check's effect on local client rows, the rhythm in which history points are
 * appended, and the log line HistoryStep writes. All cases share the global Eigenschaften, so init
 * must reset it before each one.
 */
#include "monitor/ProcessRules.h"
#include "state/Eigenschaften.h"

#include <QTest>

namespace {

using Checks = QList<QList<double>>; // per check: the usage of every core found

// What a send saw at its moment: the trigger, the core count and the last usage.
struct SendSeen
{
    ProcessRules::Send send;
    qint32 cores;
    float last;
    bool operator==(const SendSeen &o) const
    {
        // qFuzzyCompare is unreliable when a value is zero, so both sides are shifted by 1;
        // without that, a stop send recorded with last 0 would not compare equal to an expected 0.
        return send == o.send && cores == o.cores && qFuzzyCompare(last + 1, o.last + 1);
    }
};
using Sends = QList<SendSeen>;

} // namespace

// Without these declarations QTest::addColumn and QFETCH cannot carry the two list types.
Q_DECLARE_METATYPE(Checks)
Q_DECLARE_METATYPE(Sends)

namespace QTest {
// QTest frees the string returned here, which is why it is allocated with qstrdup; QCOMPARE on
// Sends uses it to print mismatching entries.
template <> char *toString(const SendSeen &s)
{
    return qstrdup(qPrintable(QStringLiteral("{%1, cores %2, last %3}")
                                  .arg(s.send == ProcessRules::Send::CoresStarted ? "started" : "stopped")
                                  .arg(s.cores)
                                  .arg(s.last)));
}
} // namespace QTest

class TestProcessRules : public QObject
{
    Q_OBJECT

    static constexpr auto Started = ProcessRules::Send::CoresStarted;
    static constexpr auto Stopped = ProcessRules::Send::CoresStopped;

private Q_SLOTS:
    // Each row then starts with no cores, no usage and an empty history, so sums and counts come
    // only from its own checks.
    void init() { resetEigenschaften(); }

    void checks_data()
    {
        QTest::addColumn<Checks>("checks");
        QTest::addColumn<qint32>("cores");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("average");
        QTest::addColumn<bool>("running");
        QTest::addColumn<Sends>("sends");
        QTest::addColumn<qint32>("historySum"); // CPUUsageHistorySumm after the checks

        // Checks{{}} is one check that finds no core: an idle check, which adds a zero sample and
        // sends nothing.
        QTest::newRow("no cores") << Checks{{}} << 0 << 0.0 << 0.0 << false << Sends{} << 0;
        QTest::newRow("one core at 99.5 %")
            << Checks{{99.5}} << 1 << 99.5 << 99.5 << true << Sends{{Started, 1, 99.5f}} << 100;
        // The mean (99 + 50) / 2 = 74.5 is kept as it is; the history sample rounds it to 75.
        QTest::newRow("two cores 99 and 50")
            << Checks{{99.0, 50.0}} << 2 << 74.5 << 74.5 << true << Sends{{Started, 2, 74.5f}} << 75;
        // 99.5 + 99.5 + 99 = 298 over three cores gives 99.33, whose history sample is 99.
        QTest::newRow("three cores, 298 % in all")
            << Checks{{99.5, 99.5, 99.0}} << 3 << 99.0 + 1.0 / 3 << 99.0 + 1.0 / 3 << true
            << Sends{{Started, 3, float(99.0 + 1.0 / 3)}} << 99;
        // The record keeps the measured figure; the history's sample stays within 0..100.
        QTest::newRow("one core with threads at 298 %")
            << Checks{{298}} << 1 << 298.0 << 298.0 << true << Sends{{Started, 1, 298.0f}} << 100;
        // The second check only updates the figures: the average is (80 + 100) / 2 = 90 and the
        // history sum 80 + 100 = 180; Started goes out just once.
        QTest::newRow("cores keep running: one send")
            << Checks{{80}, {100}} << 1 << 100.0 << 90.0 << true << Sends{{Started, 1, 80.0f}} << 180;
        // The stop goes out with count 0 and before the usage is reset.
        QTest::newRow("core appears and disappears") << Checks{{}, {80}, {100}, {}, {}} << 0 << 0.0 << 0.0 << false
                                                     << Sends{{Started, 1, 80.0f}, {Stopped, 0, 100.0f}} << 180;
        // The history sum 40 + 0 + 60 = 100 includes the idle check's zero, while the average
        // after the restart is 60 alone, not the mean of 40 and 60.
        QTest::newRow("running mean starts anew after a stop")
            << Checks{{40}, {}, {60}} << 1 << 60.0 << 60.0 << true
            << Sends{{Started, 1, 40.0f}, {Stopped, 0, 40.0f}, {Started, 1, 60.0f}} << 100;
        // NaN and -5 both count as 0, so the mean is (0 + 0 + 30) / 3 = 10.
        QTest::newRow("damaged figures count as 0")
            << Checks{{qQNaN(), -5, 30}} << 3 << 10.0 << 10.0 << true << Sends{{Started, 3, 10.0f}} << 10;
    }
    void checks()
    {
        QFETCH(Checks, checks);
        QFETCH(qint32, cores);
        QFETCH(double, last);
        QFETCH(double, average);
        QFETCH(bool, running);
        QFETCH(Sends, sends);
        QFETCH(qint32, historySum);

        Sends seen;
        for (const QList<double> &usages : checks) {
            // The callback reads Eigenschaften when the send fires, which is how the rows check
            // that a stop carries count 0 and the usage from before its reset.
            ProcessRules::Check(Eigenschaften, usages, [&seen](ProcessRules::Send s) {
                seen.append({s, Eigenschaften.FoldingAtHomeCoresRunning, Eigenschaften.CPUUsageLast});
            });
        }
        QCOMPARE(Eigenschaften.FoldingAtHomeCoresRunning, cores);
        QVERIFY2(qAbs(Eigenschaften.CPUUsageLast - last) < 1e-3,
                 qPrintable(QString::number(Eigenschaften.CPUUsageLast)));
        QVERIFY2(qAbs(Eigenschaften.CPUUsageAverage - average) < 1e-3,
                 qPrintable(QString::number(Eigenschaften.CPUUsageAverage)));
        QCOMPARE(Eigenschaften.FoldingAtHomeClientRunning, running);
        QCOMPARE(seen, sends);
        QCOMPARE(Eigenschaften.CPUUsageHistorySumm, historySum);
        // Every check adds a sample, idle ones included, so the count equals the number of checks.
        QCOMPARE(Eigenschaften.CPUUsageHistoryCount, qint32(checks.size()));
    }

    void idleCheckEmptiesTrackersOnly()
    {
        TextTable &local = Eigenschaften.LocalClientsArray;
        local.addRow({"1", "u", "0", "/c/client.cfg", "45@1000:0:0", "600:600@1600", "45"});
        local.addRow({"2", "u", "0", "/d/client.cfg", "12@1000:0:0", "", "12"});
        // With a core running, the tracker of row 0 must stay as it was.
        ProcessRules::Check(Eigenschaften, {50});
        QCOMPARE(local.cell(0, LcaProgressTracker), QStringLiteral("45@1000:0:0")); // running: untouched
        ProcessRules::Check(Eigenschaften, {});
        // The idle check clears the tracker of every row, whether it held one or not, and leaves
        // the time-per-percent and last-percent cells.
        QCOMPARE(local.cell(0, LcaProgressTracker), QString());
        QCOMPARE(local.cell(1, LcaProgressTracker), QString());
        QCOMPARE(local.cell(0, LcaTimePerPercent), QStringLiteral("600:600@1600"));
        QCOMPARE(local.cell(0, LcaLastProgressPercent), QStringLiteral("45"));
        // Row 2 was never added; the idle check must not write into it.
        QCOMPARE(local.row(2), QStringList()); // the spare row stays as it is
        QVERIFY(local.cell(2, LcaProgressTracker).isEmpty());
    }

    // One point per 20 checks, the mean of 19 samples; the 20th check's own sample is dropped.
    void historyRhythm_data()
    {
        QTest::addColumn<QList<double>>("samples"); // one per check; < 0: an idle check
        QTest::addColumn<QList<qint32>>("points");
        QList<double> fifty(19, 50.0);
        QTest::newRow("19 checks: no point yet") << fifty << QList<qint32>{};
        // The 99 of the 20th check is the dropped sample, so the point is the mean of the nineteen
        // 50s.
        QTest::newRow("20th check appends the mean") << (fifty + QList<double>{99}) << QList<qint32>{50};
        QTest::newRow("40 checks: two points")
            << (fifty + QList<double>{0} + QList<double>(19, 100.0) + QList<double>{0}) << QList<qint32>{50, 100};
        QTest::newRow("usage above 100 % is drawn as 100")
            << (QList<double>(19, 298.0) + QList<double>{0}) << QList<qint32>{100};
        QTest::newRow("idle checks give zeros")
            << (QList<double>(10, 100.0) + QList<double>(10, -1.0)) << QList<qint32>{53}; // 1000 / 19
        QTest::newRow("idle only") << QList<double>(20, -1.0) << QList<qint32>{0};
    }
    void historyRhythm()
    {
        QFETCH(QList<double>, samples);
        QFETCH(QList<qint32>, points);
        int appended = 0;
        for (double s : samples) {
            // A negative sample stands for an idle check, made by passing no cores at all.
            const auto outcome = ProcessRules::Check(Eigenschaften, s < 0 ? QList<double>{} : QList<double>{s});
            // The outcome flag must be set exactly on the checks that append a point.
            appended += outcome.historyPointAdded ? 1 : 0;
        }
        QCOMPARE(Eigenschaften.CPUUsageHistory, points);
        QCOMPARE(appended, int(points.size()));
    }

    void historyLogText()
    {
        QStringList logged;
        for (int i = 0; i < 20; ++i)
            ProcessRules::HistoryStep(Eigenschaften, 10, [&logged](const QString &t) { logged.append(t); });
        QCOMPARE(logged, QStringList{QStringLiteral("CPU Usage Average last 5 Min: 10.00")});
    }
};

QTEST_GUILESS_MAIN(TestProcessRules)
#include "tst_processrules.moc"
