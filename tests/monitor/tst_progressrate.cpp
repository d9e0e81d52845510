/*
 * Exercises ProgressRate, which turns a client's unitinfo.txt progress into the seconds needed per
 * percent of a work unit. ReadUnitinfo and StatusRecord parse the text, and RealText formats the
 * numbers. StepRow advances one local client row per check: its tracker cell holds
 * "percent@time:sum:count", its time-per-percent cell "last:mean@time", and the per-unit cache
 * table rows "key|sum|count". UpdateProgressRates runs StepRow over every local client, reading
 * each unitinfo.txt from a temporary folder, and returns true when some row was seeded from the
 * cache. The log texts of a cache hit and a cache update are checked last.
 */
#include "monitor/ProgressRate.h"
#include "monitor/StatusRecord.h"
#include "monitor/UnitinfoCache.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One check of one local client row.
struct Step
{
    // Check time in seconds, handed to StepRow as the moment of the reading.
    qint64 now;
    QString unit; // work-unit name in unitinfo.txt ("" = no "Name: " line)
    int percent;
    QString tracker; // LcaProgressTracker afterwards
    QString timePerPercent;
    QString lastPercent;
    // What StepRow is expected to return: whether the row was seeded from a cache row.
    bool fromCache = false;
    QStringList cache = {}; // the cache rows afterwards, "key|sum|count"
};
using Steps = QList<Step>;

// Builds unitinfo.txt in the layout the parser reads; an empty unit leaves the Name line out, so
// the text carries no key of its own.
QString unitinfo(const QString &unit, int percent)
{
    QString text = QStringLiteral("Current Work Unit\n-----------------\n");
    if (!unit.isEmpty())
        text += QStringLiteral("Name: ") + unit + u'\n';
    text += QStringLiteral("Download time: March 4 10:15:16\nDue time: March 20 10:15:16\nProgress: ") +
            QString::number(percent) + QStringLiteral("%  [||||______]\n");
    return text;
}

// Flattens the cache table into "key|sum|count" strings so that a whole table can be compared at
// once.
QStringList cacheRows(const TextTable &cache)
{
    QStringList rows;
    for (int r = 0; r < cache.rowCount(); ++r)
        rows.append(cache.row(r).join(u'|'));
    return rows;
}

const QString Unit = QStringLiteral("p2653 r14 c7 g51"); // written in lower case in the file
// The key workUnitKey gives for Unit is the name in upper case, as the readUnitinfo rows also
// show.
const QString Key = QStringLiteral("P2653 R14 C7 G51");

} // namespace

// Needed so Steps can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Steps)

class TestProgressRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readUnitinfo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("key");
        QTest::newRow("progress with bar") << "Name: p1\nProgress: 45% [||||]\n" << true << 45 << "P1";
        QTest::newRow("blanks before the number") << "Name: p1\nProgress:    7%\n" << true << 7 << "P1";
        QTest::newRow("windows line ends") << "Name: PROTOMOL p10002\r\nProgress: 11%  [|]\r\n"
                                           << true << 11 << "PROTOMOL P10002";
        // The number is read without a percent sign, and the later "Tag: 99%" line is not taken
        // for progress.
        QTest::newRow("no percent sign") << "Name: p1\nProgress: 12\nTag: 99%\n" << true << 12 << "P1";
        // No upper bound is applied to the percent.
        QTest::newRow("absurd value of a known client") << "Name: x\nProgress: 1724900%\n" << true << 1724900 << "X";
        // The fraction is cut, not rounded: 45.9 gives 45.
        QTest::newRow("fraction is cut") << "Name: x\nProgress: 45.9%\n" << true << 45 << "X";
        QTest::newRow("negative percent") << "Name: x\nProgress: -3%\n" << false << 0 << "X";
        QTest::newRow("no progress line") << "Name: x\nDue time: March 20 10:15:16\n" << false << 0 << "X";
        // A missing or blank name still yields the progress, with an empty key.
        QTest::newRow("no name line") << "Progress: 45%\n" << true << 45 << "";
        QTest::newRow("blank name") << "Name:   \nProgress: 45%\n" << true << 45 << "";
    }
    void readUnitinfo()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(int, percent);
        QFETCH(QString, key);
        const ProgressRate::UnitProgress p = ProgressRate::ReadUnitinfo(text);
        QCOMPARE(p.found, found);
        if (found)
            QCOMPARE(p.percent, percent);
        // The key comes through StatusRecord, separately from ReadUnitinfo's result, so both
        // parsers are checked on the same text.
        QCOMPARE(StatusRecord::workUnitKey(StatusRecord::parseUnitInfo(text)), key);
    }

    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 600.0 << "600";
        // 1700 / 3 = 566.6666..., rounded to six decimals; whole values such as 600 drop the
        // decimals altogether.
        QTest::newRow("fraction") << 1700.0 / 3 << "566.666667";
        QTest::newRow("large, no exponent") << 12345678901.5 << "12345678901.5";
        QTest::newRow("zero") << 0.0 << "0";
        // NaN is written as "0".
        QTest::newRow("not a number") << qQNaN() << "0";
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ProgressRate::RealText(value), text);
    }

    void sequence_data()
    {
        QTest::addColumn<QStringList>("cacheBefore");
        QTest::addColumn<Steps>("steps");

        // Traced: at 1600 the percent goes 45 to 46 after 600 s, so sum 600 and count 1; at 3200
        // two percent took 1000 s, which is one sample of 500, so sum 1700, count 3 and mean
        // 566.666667. A repeated percent changes only the last-percent cell.
        QTest::newRow("measuring a unit")
            << QStringList{}
            << Steps{
                   // Untracked, the cache does not know the unit: the tracker starts, no estimate.
                   {1000, Unit, 45, "45@1000:0:0", "", "", false, {}},
                   {1015, Unit, 45, "45@1000:0:0", "", "45", false, {}},
                   // A step: 600 s for one percent; the cache learns the unit.
                   {1600, Unit, 46, "46@1600:600:1", "600:600@1600", "46", false, {Key + "|600|1"}},
                   {2200, Unit, 47, "47@2200:1200:2", "600:600@2200", "47", false, {Key + "|1200|2"}},
                   // Two percent at one step: the time is divided by 2.
                   {3200, Unit, 49, "49@3200:1700:3", "500:566.666667@3200", "49", false, {Key + "|1700|3"}},
                   // A lower percent: a new unit; the cache is not touched.
                   {3300, "P9999 R1 C2 G3", 0, "0@3300:0:0", "", "0", false, {Key + "|1700|3"}},
                   // The new unit's first step gets a row of its own.
                   {3900,
                    "P9999 R1 C2 G3",
                    1,
                    "1@3900:600:1",
                    "600:600@3900",
                    "1",
                    false,
                    {Key + "|1700|3", "P9999 R1 C2 G3|600|1"}},
               };

        // On a hit the tracker starts from the cached 1200 and 2, giving a mean of 600 before any
        // step. The step of 900 s then makes 2100 over 3, a mean of 700, and overwrites the same
        // cache row rather than adding one.
        QTest::newRow("cache hit at start")
            << QStringList{Key + "|1200|2"}
            << Steps{
                   {5000, Unit, 45, "45@5000:1200:2", "600:600@5000", "", true, {Key + "|1200|2"}},
                   {5900, Unit, 46, "46@5900:2100:3", "900:700@5900", "46", false, {Key + "|2100|3"}},
               };

        // Keys are compared without regard to letter case.
        QTest::newRow("cache key in other letter case")
            << QStringList{Unit + "|1200|2"}
            << Steps{
                   {5000, Unit, 45, "45@5000:1200:2", "600:600@5000", "", true, {Unit + "|1200|2"}},
               };

        // A damaged statistics file: the row is a miss (no division by zero), and the
        // first step writes sound numbers over it.
        for (const QString &damaged : {QStringLiteral("1200|0"), QStringLiteral("1200|"), QStringLiteral("viel|2"),
                                       QStringLiteral("-50|2"), QStringLiteral("1200|-1"), QStringLiteral("0|3")}) {
            // A count of 0, an empty count, a sum that is no number, a negative sum or count, or a
            // sum of 0 all make a miss. The first step then overwrites that row with 600|1 instead
            // of appending a second one.
            QTest::addRow("damaged cache row %s", qPrintable(damaged))
                << QStringList{Key + u'|' + damaged}
                << Steps{
                       {5000, Unit, 45, "45@5000:0:0", "", "", false, {Key + u'|' + damaged}},
                       {5600, Unit, 46, "46@5600:600:1", "600:600@5600", "46", false, {Key + "|600|1"}},
                   };
        }

        // The clock set back between two steps: no negative sample; measuring starts again
        // from the new moment.
        QTest::newRow("clock set back")
            << QStringList{}
            << Steps{
                   {1000, Unit, 45, "45@1000:0:0", "", "", false, {}},
                   {1600, Unit, 46, "46@1600:600:1", "600:600@1600", "46", false, {Key + "|600|1"}},
                   {900, Unit, 47, "47@900:600:1", "600:600@1600", "47", false, {Key + "|600|1"}},
                   {1500, Unit, 48, "48@1500:1200:2", "600:600@1500", "48", false, {Key + "|1200|2"}},
               };
        // A step with no elapsed time moves the tracker to the new percent but adds no sample, so
        // sum and count stay 0 and the cache stays empty.
        QTest::newRow("no time passed") << QStringList{}
                                        << Steps{
                                               {1000, Unit, 45, "45@1000:0:0", "", "", false, {}},
                                               {1000, Unit, 46, "46@1000:0:0", "", "46", false, {}},
                                           };

        // The key is the client's: a file without a "Name: " line keeps the key of the last
        // read that had one.
        QTest::newRow("name line missing keeps the key")
            << QStringList{}
            << Steps{
                   {1000, Unit, 45, "45@1000:0:0", "", "", false, {}},
                   {1600, "", 46, "46@1600:600:1", "600:600@1600", "46", false, {Key + "|600|1"}},
                   {2200, "", 47, "47@2200:1200:2", "600:600@2200", "47", false, {Key + "|1200|2"}},
               };
        // No unit named yet: the empty key is looked up and stored like any other.
        QTest::newRow("empty key") << QStringList{"|1200|2"}
                                   << Steps{
                                          {1000, "", 45, "45@1000:1200:2", "600:600@1000", "", true, {"|1200|2"}},
                                          {1600, "", 46, "46@1600:1800:3", "600:600@1600", "46", false, {"|1800|3"}},
                                      };
        // An empty key is stored as a row of its own, "|600|1".
        QTest::newRow("empty key, first step")
            << QStringList{}
            << Steps{
                   {1000, "", 45, "45@1000:0:0", "", "", false, {}},
                   {1600, "", 46, "46@1600:600:1", "600:600@1600", "46", false, {"|600|1"}},
               };
    }
    void sequence()
    {
        QFETCH(QStringList, cacheBefore);
        QFETCH(Steps, steps);
        // A local EigenschaftenState keeps each row apart from the global state and from the other
        // rows.
        EigenschaftenState e;
        TextTable &local = e.LocalClientsArray;
        TextTable &cache = e.LocalClientsProgPerHCache;
        for (const QString &row : cacheBefore)
            cache.addRow(row.split(u'|'));
        local.addRow({"1", "user", "0", "/nowhere/client.cfg"});
        for (int i = 0; i < steps.size(); ++i) {
            const Step &s = steps.at(i);
            // Each step parses a freshly written text, so the unit and percent come only from that
            // step's fields.
            const bool fromCache =
                ProgressRate::StepRow(local, 0, cache, StatusRecord::parseUnitInfo(unitinfo(s.unit, s.percent)), s.now);
            const QString at = QStringLiteral("step %1").arg(i);
            QVERIFY2(local.cell(0, LcaProgressTracker) == s.tracker,
                     qPrintable(at + ": tracker " + local.cell(0, LcaProgressTracker)));
            QVERIFY2(local.cell(0, LcaTimePerPercent) == s.timePerPercent,
                     qPrintable(at + ": time per percent " + local.cell(0, LcaTimePerPercent)));
            QVERIFY2(local.cell(0, LcaLastProgressPercent) == s.lastPercent,
                     qPrintable(at + ": last percent " + local.cell(0, LcaLastProgressPercent)));
            QVERIFY2(fromCache == s.fromCache, qPrintable(at + ": from cache"));
            QVERIFY2(cacheRows(cache) == s.cache, qPrintable(at + ": cache " + cacheRows(cache).join(u',')));
            // After every step the row at highestIndex must still carry an empty key, so StepRow
            // must not fill it.
            QCOMPARE(cache.cell(cache.highestIndex(), PphWorkUnitKey), QString()); // spare row stays empty
        }
    }

    // The whole pass over the local clients, reading each client's unitinfo.txt.
    void updateOverLocalClients()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A null text leaves unitinfo.txt out (row b); any other text, the empty one of row c
        // included, is written encoded.
        const auto client = [&dir](const QString &name, const QString &unitinfoText) {
            return TestSupport::writeClientFolder(
                dir.filePath(name), TestSupport::clientCfg(QString(), "u"),
                unitinfoText.isNull() ? QByteArray() : QByteArray("", 0) + TextIO::encode(unitinfoText));
        };
        UnitinfoCache files;
        EigenschaftenState e;
        TextTable &local = e.LocalClientsArray;
        // Row 0's unit is known to the cache, so its first read starts from 1200 over 2.
        e.LocalClientsProgPerHCache.addRow({Key, "1200", "2"});
        local.addRow({"1", "u", "0", client("a", unitinfo(Unit, 45))});
        local.addRow({"2", "u", "0", client("b", QString())});                // no unitinfo.txt
        local.addRow({"3", "u", "0", client("c", QStringLiteral(""))});       // empty
        local.addRow({"4", "u", "0", client("d", "Name: x\nTag: -\n")});      // no progress
        local.addRow({"5", "u", "0", QStringLiteral("relative/client.cfg")}); // not an absolute path
        local.addRow({"6", "u", "0", client("f", unitinfo("P7 R7 C7 G7", 10))});
        // No "Name: " line: the key the client had from an earlier read is the one used.
        e.LocalClientsProgPerHCache.addRow({"KEPT", "900", "3"});
        local.addRow({"7", "u", "0", client("g", unitinfo("", 30))});
        local.setCell(6, LcaWorkUnitKey, "KEPT");

        // True because row 0 (and row 6) were seeded from the cache.
        QVERIFY(ProgressRate::UpdateProgressRates(e, files, 5000));
        QCOMPARE(local.cell(0, LcaTimePerPercent), QStringLiteral("600:600@5000"));
        QCOMPARE(local.cell(0, LcaWorkUnitKey), Key);
        // Rows 1 to 4 have no file, an empty file, no progress line, or a relative path, and are
        // left without a tracker.
        for (int row = 1; row <= 4; ++row)
            QVERIFY2(local.cell(row, LcaProgressTracker).isEmpty(), qPrintable(QString::number(row)));
        // An unknown unit starts a tracker without an estimate.
        QCOMPARE(local.cell(5, LcaProgressTracker), QStringLiteral("10@5000:0:0"));
        // Row 6 has no name line and looks up the key it already held: 900 / 3 gives 300.
        QCOMPARE(local.cell(6, LcaTimePerPercent), QStringLiteral("300:300@5000"));
        QCOMPARE(local.cell(6, LcaWorkUnitKey), QStringLiteral("KEPT"));

        // Next check, nothing from the cache: false.
        QVERIFY(!ProgressRate::UpdateProgressRates(e, files, 5015));
        // Tracker emptied (as by an idle check): starts from the cache again.
        local.setCell(0, LcaProgressTracker, QString());
        // The emptied tracker makes row 0 look up its unit again.
        QVERIFY(ProgressRate::UpdateProgressRates(e, files, 5030));
    }

    void logTexts()
    {
        EigenschaftenState e;
        TextTable &local = e.LocalClientsArray;
        TextTable &cache = e.LocalClientsProgPerHCache;
        cache.addRow({Key, "1200", "2"});
        local.addRow({"1", "u", "0", "/x/client.cfg"});
        QStringList logged;
        const auto log = [&logged](const QString &t) { logged.append(t); };
        ProgressRate::StepRow(local, 0, cache, StatusRecord::parseUnitInfo(unitinfo(Unit, 45)), 5000, log);
        ProgressRate::StepRow(local, 0, cache, StatusRecord::parseUnitInfo(unitinfo(Unit, 46)), 5600, log);
        // The hit at position 0 logs the lookup line, and the step to 46 at 5600 logs the update
        // of the same row: two lines in all.
        QCOMPARE(logged, (QStringList{"ProgPerHCache lookup match for: '" + Key + "' at Pos: 0 Name: " + Key +
                                          " Sec: 1200 Runs: 2",
                                      "ProgPerHCache Update match: 0 Name: " + Key}));
    }
};

QTEST_GUILESS_MAIN(TestProgressRate)
#include "tst_progressrate.moc"
