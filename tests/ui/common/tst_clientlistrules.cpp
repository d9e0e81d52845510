/*
 * Checks the rules that turn the client table (a TextTable with Fca columns, one row per reported
 * client) into display rows (HiddenRow with Dc columns), and the helpers that sort, colour, cut
 * and describe those rows. addClient writes a Client's values into a table row. buildRows then
 * reads the table with a BuildContext: a fixed clock, display styles and a formatter that shows
 * what it was asked. It returns the rows, the inactive count and the highest progress. buildRows
 * also writes back into the table (a stale status, a checkpoint mark), so several checks read both
 * the table and the result.
 */
#include "state/Eigenschaften.h"
#include "state/TextTable.h"
#include "ui/common/ClientListRules.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace ClientListRules;

namespace {

// The clock for every build. addClient stores each last update as this value minus the client's
// age, so whether a row is stale depends only on the age a check picks.
constexpr qint64 Now = 3'900'000'000;

// A formatter that shows what it was asked for.
QString fakeDate(double seconds, int style)
{
    // The seconds are cut to a whole number before printing, so 5000 with style 4 and 5000.5 with
    // style 4 both give "D5000/4"; dateCacheFormatsOnce relies on that to tell a cache hit from a
    // second call.
    return QStringLiteral("D%1/%2").arg(qint64(seconds)).arg(style);
}

// Start, due and update dates get the styles 4, 6 and 5, so an expected cell such as "D9000/6"
// shows both which value was formatted and for which column.
BuildContext context(bool checkpoint = false)
{
    BuildContext c;
    c.now = Now;
    c.checkpointOn = checkpoint;
    c.startTimeFormat = 4;
    c.dueTimeFormat = 6;
    c.updateTimeFormat = 5;
    c.formatDate = fakeDate;
    return c;
}

// Defaults describe an active client (status "1") at 45 % with no time per percent and no
// checkpoint mark; each check changes only the fields it is about.
struct Client
{
    QString name = QStringLiteral("Labor");
    QString status = QStringLiteral("1");
    QString progress = QStringLiteral("45 %");
    QString timePerPercent;
    QString download = QStringLiteral("5000");
    QString due = QStringLiteral("9000");
    qint64 age = 10; // seconds since the last record
    QString cpuLast = QStringLiteral("45.27");
    QString cpuAverage = QStringLiteral("30");
    QString mark;
    QString address = QStringLiteral("192.168.1.5");
    QString machine = QStringLiteral("1");
    QString sender = QStringLiteral("S1");
    QString team = QStringLiteral("0");
    QString group = QStringLiteral("1");
};

// Returns the index that addRow gives the new row; columns without a Client field get fixed values
// (user, protein) or stay empty.
int addClient(TextTable &t, const Client &c)
{
    // A list of FcaColumnCount empty strings, so every column index below exists before it is
    // assigned.
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = c.sender;
    row[FcaIPAddress] = c.address;
    row[FcaMachineID] = c.machine;
    row[FcaUserName] = QStringLiteral("anna");
    row[FcaTeamNumber] = c.team;
    row[FcaClientStatus] = c.status;
    row[FcaProteinName] = QStringLiteral("p1234");
    row[FcaDownloadTime] = c.download;
    row[FcaDueTime] = c.due;
    row[FcaProgress] = c.progress;
    // Stored as seconds. An age equal to Now stores 0, which the staleness rows use as "no time
    // stamp".
    row[FcaLastUpdateTime] = QString::number(Now - c.age);
    row[FcaComputerName] = c.name;
    row[FcaCPUUsageLast] = c.cpuLast;
    row[FcaCPUUsageAverage] = c.cpuAverage;
    row[FcaGroupCode] = c.group;
    row[FcaCheckpointMark] = c.mark;
    row[FcaTimePerPercent] = c.timePerPercent;
    return t.addRow(row);
}

// The computer name of each built row in its current order, so a sort result can be compared as a
// list of letters.
QStringList names(const std::vector<HiddenRow> &rows)
{
    QStringList out;
    for (const HiddenRow &r : rows)
        out << r[DcComputerName];
    return out;
}

} // namespace

// Each slot runs as its own test function; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestClientListRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so no function sees shared settings that an earlier one
    // changed.
    void init() { resetEigenschaften(); }

    // enabledDataColumns takes comma-separated flags and returns the index of each field that
    // reads true. Case and surrounding blanks are ignored, and "yes" does not count. Only indices
    // 0 to 14 can be returned, so twenty true fields give fifteen columns, and true fields beyond
    // the fifteenth give none.
    void enabledColumns_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QList<int>>("columns");
        // True sits at fields 1, 3, 6 and 9; the trailing comma adds an empty last field, which
        // counts as false.
        QTest::newRow("first-run default")
            << "False,True,False,True,False,False,True,False,False,True,False,False,False,False,"
            << QList<int>{1, 3, 6, 9};
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("no True") << "False,False," << QList<int>{};
        QTest::newRow("case and blanks") << "true, TRUE ,False,yes" << QList<int>{0, 1};
        QTest::newRow("twenty fields, all True: only the fifteen showable")
            << QString("True,").repeated(20) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        QTest::newRow("True only beyond field 15") << QString("False,").repeated(15) + "True,True" << QList<int>{};
    }
    void enabledColumns()
    {
        QFETCH(QString, flags);
        QFETCH(QList<int>, columns);
        QCOMPARE(enabledDataColumns(flags), columns);
    }

    // What each cell of a row shows, for the dates of both record layouts and the missing values.
    void cells_data()
    {
        // Inputs for one client; the expected list follows the column order read back in cells().
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("tpp");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("due");
        QTest::addColumn<qint64>("age");
        // Expected: data columns 7, 8, 10, 11, 12, 13, 14, 15
        QTest::addColumn<QStringList>("expected");

        // Time per percent "400:432@1000" shows 432 s as "07 min 12 s". Remaining is the 55 %
        // still to go times 432 s, which is 23760. CPU "45.27" is shown with one decimal and a
        // comma as "45,3 %".
        QTest::newRow("active, layout 1.1")
            << "1"
            << "45 %"
            << "400:432@1000"
            << "5000"
            << "9000" << qint64(10)
            << QStringList{"07 min 12 s", "23760",  "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 10),
                           "45,3 %",      "30,0 %", "1"};
        // With status "2" and date texts, the time and CPU columns are computed as for status "1",
        // and the dates pass through as received.
        QTest::newRow("layout 1.0 date texts unchanged")
            << "2"
            << "45 %"
            << "400:432@1000"
            << "März 4 07:05:09"
            << "März 9 07:05:09" << qint64(10) << QStringList{"07 min 12 s",
                                                              "23760",
                                                              "März 4 07:05:09",
                                                              "März 9 07:05:09",
                                                              QString("D%1/5").arg(Now - 10),
                                                              "45,3 %",
                                                              "30,0 %",
                                                              "2"};
        // No rate gives "Berechne..." for time per percent and "+" for remaining. Both "nicht
        // vorhanden" and "0" as dates show "-".
        QTest::newRow("missing dates") << "1"
                                       << "45 %"
                                       << ""
                                       << "nicht vorhanden"
                                       << "0" << qint64(10)
                                       << QStringList{"Berechne...", "+",      "-", "-", QString("D%1/5").arg(Now - 10),
                                                      "45,3 %",      "30,0 %", "1"};
        // An empty start date shows "-" rather than a formatted zero, while a text due date stays
        // as received.
        QTest::newRow("a missing date is never the epoch, a date text stays text")
            << "1"
            << "45 %"
            << ""
            << ""
            << "März 4 07:05:09" << qint64(10)
            << QStringList{"Berechne...", "+",      "-", "März 4 07:05:09", QString("D%1/5").arg(Now - 10),
                           "45,3 %",      "30,0 %", "1"};
        // An overdue client ("O") shows "-" in both time columns and both CPU columns, and its
        // status is kept.
        QTest::newRow("overdue, no rate")
            << "O"
            << "80 %"
            << ""
            << "5000"
            << "9000" << qint64(10)
            << QStringList{"-", "-", "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 10), "-", "-", "O"};
        // An inactive client still shows its time per percent, but remaining and both CPU columns
        // are "-".
        QTest::newRow("inactive with a rate")
            << "0"
            << "80 %"
            << "100:3725@1000"
            << "5000"
            << "9000" << qint64(10)
            << QStringList{"1 h 02 min 05 s", "-", "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 10), "-", "-", "0"};
        // A "?" progress with no rate gets the same time cells as the "missing dates" row, and the
        // progress cell itself stays "?".
        QTest::newRow("progress ?")
            << "1"
            << "?"
            << ""
            << "5000"
            << "9000" << qint64(10)
            << QStringList{"Berechne...", "+",      "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 10),
                           "45,3 %",      "30,0 %", "1"};
        // At 100 % nothing remains, so remaining is "-" although the rate is still shown.
        QTest::newRow("finished") << "1"
                                  << "100 %"
                                  << "400:432@1000"
                                  << "5000"
                                  << "9000" << qint64(10)
                                  << QStringList{
                                         "07 min 12 s", "-",      "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 10),
                                         "45,3 %",      "30,0 %", "1"};
        // An age of 1231 s is past the limit (see staleness), so the status becomes "I" in this
        // build. Time per percent and remaining are still computed as for an active row, while the
        // CPU cells already show "-".
        QTest::newRow("turns stale in this pass: time columns as active")
            << "2"
            << "45 %"
            << "400:432@1000"
            << "5000"
            << "9000" << qint64(1231)
            << QStringList{"07 min 12 s", "23760", "D5000/4", "D9000/6", QString("D%1/5").arg(Now - 1231),
                           "-",           "-",     "I"};
    }
    // Builds one client and reads back eight display cells and the pass-through columns;
    // DcArrayRow holds the table row index, "0" for the only row.
    void cells()
    {
        QFETCH(QString, status);
        QFETCH(QString, progress);
        QFETCH(QString, tpp);
        QFETCH(QString, download);
        QFETCH(QString, due);
        QFETCH(qint64, age);
        QFETCH(QStringList, expected);

        TextTable t(FcaColumnCount);
        Client c;
        c.status = status;
        c.progress = progress;
        c.timePerPercent = tpp;
        c.download = download;
        c.due = due;
        c.age = age;
        addClient(t, c);
        const BuildResult r = buildRows(t, context());
        QCOMPARE(int(r.rows.size()), 1);
        const HiddenRow &h = r.rows[0];
        const QStringList got{h[DcTimePerPercent], h[DcRemaining],    h[DcStartTime],       h[DcDueTime],
                              h[DcUpdateTime],     h[DcCPUUsageLast], h[DcCPUUsageAverage], h[DcClientStatus]};
        QCOMPARE(got, expected);
        QCOMPARE(h[DcProgress], progress);
        QCOMPARE(h[DcArrayRow], QString("0"));
        QCOMPARE(h[DcComputerName], QString("Labor"));
        QCOMPARE(h[DcGroupCode], QString("1"));
        // The stamp is the part of the time-per-percent value after '@' ("1000" here), and stays
        // empty when there is no value.
        QCOMPARE(h[DcLastPercentStamp], tpp.isEmpty() ? QString() : QString("1000"));
    }

    // Start and due dates are decided for each value: seconds are formatted, a date text is
    // shown as received, whatever layout this computer or the other rows speak.
    void datesPerValue_data()
    {
        // dateCell trims blanks and reads an optional sign and digits. A positive whole number
        // goes to the formatter. Zero, a negative number, an empty value and "nicht vorhanden"
        // give "-". Anything that is not wholly a number, even if it starts with digits, is shown
        // as received.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seconds") << "3879180524"
                                 << "D3879180524/4";
        QTest::newRow("seconds with blanks and sign") << " +5000 "
                                                      << "D5000/4";
        QTest::newRow("layout 1.0 text") << "März 4 07:05:09"
                                         << "März 4 07:05:09";
        QTest::newRow("text that starts with a number") << "3 4 07:05:09"
                                                        << "3 4 07:05:09";
        QTest::newRow("zero") << "0"
                              << "-";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("not available") << "nicht vorhanden"
                                       << "-";
        QTest::newRow("before the epoch") << "-5"
                                          << "-";
    }
    void datesPerValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(dateCell(stored, 4, fakeDate), shown);
    }

    // One peer of each layout in one table: both rows show their dates.
    void datesOfBothLayoutsInOneList()
    {
        // Two clients in one table, one with date texts and one with seconds; each cell is decided
        // from its own value, so neither row's layout changes how the other is shown.
        TextTable t(FcaColumnCount);
        Client old;
        old.name = "Alt";
        old.sender = "";
        old.download = "März 4 07:05:09";
        old.due = "März 9 07:05:09";
        addClient(t, old);
        Client current;
        current.name = "Neu";
        current.machine = "2";
        current.download = "3879180524";
        current.due = "3879785324";
        addClient(t, current);
        const BuildResult r = buildRows(t, context());
        QCOMPARE(r.rows[0][DcStartTime], QString("März 4 07:05:09"));
        QCOMPARE(r.rows[0][DcDueTime], QString("März 9 07:05:09"));
        QCOMPARE(r.rows[1][DcStartTime], QString("D3879180524/4"));
        QCOMPARE(r.rows[1][DcDueTime], QString("D3879785324/6"));
    }

    // The staleness rule with a fixed clock: written into the table, counted inactive.
    void staleness_data()
    {
        // A status becomes "I" when the last update is more than 1230 s old, or when it is "X". A
        // stale "S" also becomes "I", while a fresh "S" stays but is still counted as inactive.
        // The new status is written into the table as well as the display row.
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inactive");
        QTest::newRow("1230 s is not stale") << "2" << qint64(1230) << "2" << 0;
        QTest::newRow("1231 s is stale") << "2" << qint64(1231) << "I" << 1;
        QTest::newRow("shut down becomes I") << "X" << qint64(5000) << "I" << 1;
        QTest::newRow("asleep becomes I") << "S" << qint64(1231) << "I" << 1;
        QTest::newRow("fresh asleep stays") << "S" << qint64(5) << "S" << 1;
        // The stored update time is 0 here, which is older than any limit.
        QTest::newRow("no time stamp is stale") << "1" << qint64(Now) << "I" << 1;
    }
    void staleness()
    {
        QFETCH(QString, status);
        QFETCH(qint64, age);
        QFETCH(QString, after);
        QFETCH(int, inactive);
        TextTable t(FcaColumnCount);
        Client c;
        c.status = status;
        c.age = age;
        addClient(t, c);
        const BuildResult r = buildRows(t, context());
        // buildRows changes the table cell itself, not only the display row.
        QCOMPARE(t.cell(0, FcaClientStatus), after);
        QCOMPARE(r.rows[0][DcClientStatus], after);
        QCOMPARE(r.inactiveCount, inactive);
    }

    void checkpoint_data()
    {
        // The mark reads "units:percent". If the progress is below the mark's percent, a new unit
        // is counted and the percent restarts at 0, so "0:40" with 3 % becomes "1:0" and the cell
        // shows "(+1)". With no units counted, the cell shows the progress gained since the mark,
        // so 45 − 40 gives "(5 %)". With units counted, it shows "(+units)". An empty mark shows
        // the whole progress and stays empty.
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("storedMark");
        QTest::newRow("same unit") << "45 %"
                                   << "0:40"
                                   << "45 % (5 %)"
                                   << "0:40";
        QTest::newRow("new unit") << "3 %"
                                  << "0:40"
                                  << "3 % (+1)"
                                  << "1:0";
        QTest::newRow("units counted") << "45 %"
                                       << "2:40"
                                       << "45 % (+2)"
                                       << "2:40";
        QTest::newRow("empty mark") << "45 %"
                                    << ""
                                    << "45 % (45 %)"
                                    << "";
        // The count is the largest qint64; counting one more unit leaves it there instead of
        // wrapping.
        QTest::newRow("huge unit count does not overflow") << "3 %"
                                                           << "9223372036854775807:40"
                                                           << "3 % (+9223372036854775807)"
                                                           << "9223372036854775807:0";
    }
    void checkpoint()
    {
        QFETCH(QString, progress);
        QFETCH(QString, mark);
        QFETCH(QString, cell);
        QFETCH(QString, storedMark);
        TextTable t(FcaColumnCount);
        Client c;
        c.progress = progress;
        c.mark = mark;
        addClient(t, c);
        BuildResult r = buildRows(t, context(true));
        QCOMPARE(r.rows[0][DcProgress], cell);
        QCOMPARE(t.cell(0, FcaCheckpointMark), storedMark);
        QCOMPARE(r.rows[0][DcCheckpointMark], storedMark);

        // With the checkpoint off the cell is the progress and the mark is left alone.
        TextTable off(FcaColumnCount);
        addClient(off, c);
        r = buildRows(off, context(false));
        QCOMPARE(r.rows[0][DcProgress], progress);
        QCOMPARE(off.cell(0, FcaCheckpointMark), mark);
    }

    // The number after the colon is seconds. Below an hour it shows as "MM min SS s", and from an
    // hour on with hours in front; hours do not roll over into days, so 90061 s is "25 h 01 min 01
    // s". Fractions are dropped, and empty counts as 0.
    void displayTimePerPercent_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minutes") << "400:432"
                                 << "07 min 12 s";
        QTest::newRow("hours") << "1:3725"
                               << "1 h 02 min 05 s";
        QTest::newRow("empty") << ""
                               << "00 min 00 s";
        QTest::newRow("a day and more in hours") << "1:90061"
                                                 << "25 h 01 min 01 s";
        QTest::newRow("fraction dropped") << "1:59.9"
                                          << "00 min 59 s";
    }
    void displayTimePerPercent()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(DisplayTimePerPercent(input), shown);
    }

    // remainingText takes the seconds in the cell, less the seconds from the stamp to now, and
    // shows them as "∼ H h MM min". For example, 4000 − (1275 − 1000) = 3725 gives "1 h 02 min".
    // Exactly 0 still shows an estimate, a negative result shows "Berechne...", "-" stays "-" and
    // "+" shows "Berechne...".
    void remaining_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("shown");
        QTest::newRow("estimate") << "3725"
                                  << "1000" << qint64(1000) << QString::fromUtf8("\u223C 1 h 02 min");
        QTest::newRow("zero left") << "0"
                                   << "5" << qint64(5) << QString::fromUtf8("\u223C 0 h 00 min");
        QTest::newRow("time passed") << "4000"
                                     << "1000" << qint64(1275) << QString::fromUtf8("\u223C 1 h 02 min");
        QTest::newRow("a day and more in hours") << "90061"
                                                 << "5" << qint64(5) << QString::fromUtf8("\u223C 25 h 01 min");
        QTest::newRow("run out") << "100"
                                 << "0" << qint64(200) << "Berechne...";
        QTest::newRow("inactive") << "-"
                                  << "" << qint64(0) << "-";
        QTest::newRow("no rate yet") << "+"
                                     << "" << qint64(0) << "Berechne...";
    }
    void remaining()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stamp);
        QFETCH(qint64, now);
        QFETCH(QString, shown);
        QCOMPARE(remainingText(cell, stamp, now), shown);
    }

    // 400 nines still give an estimate text. Fifty-five percent left times thirty nines gives a
    // cell of 32 characters, the digit count of 55 × (10^30 − 1).
    void remainingHugeEstimate()
    {
        // A peer's absurd numbers saturate instead of overflowing.
        QVERIFY(remainingText(QString("9").repeated(400), "0", 0).startsWith(QChar(0x223C)));
        QCOMPARE(remainingSecondsCell("45 %", QString("1:") + QString("9").repeated(30) + "@5", false).size(), 32);
    }

    void statusTexts_data()
    {
        // The count takes "Objekt" for one client and "Objekte" otherwise. ", N Inaktiv" appears
        // only when some clients are inactive. With no clients only "()" follows the count,
        // without the highest progress. With the checkpoint on, "; Checkpunkt:" and the date text
        // are added.
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("inactive");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checkpoint");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0 << 0 << "" << false << "0 Objekte ()";
        QTest::newRow("empty, checkpoint") << 0 << 0 << 0 << "" << true << "0 Objekte (); Checkpunkt: DATE";
        QTest::newRow("one") << 1 << 0 << 45 << "Labor" << false
                             << QString::fromUtf8("1 Objekt; Höchster Fortschritt: 45 % (Labor)");
        QTest::newRow("two at zero") << 2 << 0 << 0 << "" << false
                                     << QString::fromUtf8("2 Objekte; Höchster Fortschritt: 0 % ()");
        QTest::newRow("three, inactive, checkpoint")
            << 3 << 1 << 87 << "Labor" << true
            << QString::fromUtf8("3 Objekte, 1 Inaktiv; Höchster Fortschritt: 87 % (Labor); Checkpunkt: DATE");
    }
    void statusTexts()
    {
        QFETCH(int, clients);
        QFETCH(int, inactive);
        QFETCH(int, highest);
        QFETCH(QString, name);
        QFETCH(bool, checkpoint);
        QFETCH(QString, text);
        QCOMPARE(statusText(clients, inactive, highest, name, checkpoint, "DATE"), text);
    }

    // Two clients share the highest progress of 87 %, and the name shown is the first in table
    // order. "X" becomes inactive, and the checkpoint date 777 goes to the formatter with style 3.
    void statusFromTable()
    {
        TextTable t(FcaColumnCount);
        Client a;
        a.name = "Null";
        a.progress = "0 %";
        addClient(t, a);
        Client b;
        b.name = "Erster";
        b.progress = "87 %";
        addClient(t, b);
        Client c;
        c.name = "Zweiter";
        c.progress = "87 %";
        c.status = "X";
        addClient(t, c);
        BuildContext ctx = context(true);
        ctx.checkpointSetDate = 777;
        const BuildResult r = buildRows(t, ctx);
        QCOMPARE(statusText(r, ctx),
                 QString::fromUtf8("3 Objekte, 1 Inaktiv; Höchster Fortschritt: 87 % (Erster); Checkpunkt: D777/3"));
    }

    // A peer's absurd percentage: the list's cell, the status line and the bar all show the
    // same progress, brought into 0..100 the way the bar takes it.
    void absurdProgressIsShownAlike_data()
    {
        // Progress outside 0..100 is clamped, even past the range of any integer. A value that is
        // not a number stays as sent and counts as 0.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("highest");
        QTest::newRow("three thousand million") << "3000000000 %"
                                                << "100 %" << 100;
        QTest::newRow("beyond every integer") << "99999999999999999999999999 %"
                                              << "100 %" << 100;
        QTest::newRow("101") << "101 %"
                             << "100 %" << 100;
        QTest::newRow("negative") << "-5 %"
                                  << "0 %" << 0;
        QTest::newRow("usual") << "73 %"
                               << "73 %" << 73;
        QTest::newRow("no number") << "?"
                                   << "?" << 0;
    }
    void absurdProgressIsShownAlike()
    {
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QFETCH(int, highest);
        TextTable t(FcaColumnCount);
        Client c;
        c.progress = sent;
        // The rate stamp is 1000 s before Now, so the row has a rate and is not stale.
        c.timePerPercent = QStringLiteral("60:60@3899999000");
        addClient(t, c);
        const BuildResult r = buildRows(t, context());
        QCOMPARE(r.rows.at(0)[DcProgress], shown);
        QCOMPARE(r.highestProgress, highest);
        QCOMPARE(progressPercent(r.rows.at(0)[DcProgress]), highest);
        const QString status = statusText(r, context());
        QVERIFY2(status.contains(QString::fromUtf8("Höchster Fortschritt: %1 %").arg(highest)), qPrintable(status));
        // The table keeps what the peer sent.
        QCOMPARE(t.cell(0, FcaProgress), sent);

        // With the checkpoint on, a mark set from the stored progress stays (no new work unit is
        // counted), and the cell shows the same progress.
        const QString mark = QStringLiteral("0:") + dropLast(sent, 2);
        t.setCell(0, FcaCheckpointMark, mark);
        const BuildResult withCheckpoint = buildRows(t, context(true));
        QCOMPARE(t.cell(0, FcaCheckpointMark), mark);
        // The checkpoint cell starts with the clamped progress, followed by its bracketed part.
        QVERIFY(withCheckpoint.rows.at(0)[DcProgress].startsWith(shown + QStringLiteral(" (")));
        QCOMPARE(withCheckpoint.highestProgress, highest);
    }

    // Sort keys per column type: numbers by value, addresses by their four numbers,
    // texts ignoring case; equal keys keep table order in both directions.
    void sorting_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values"); // one value per client A, B, C, ...
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("address by numbers") << int(DcIPAddress) << QStringList{"10.0.0.10", "10.0.0.9", "9.1.1.1"}
                                            << false << QStringList{"C", "B", "A"};
        QTest::newRow("address missing fields count 0")
            << int(DcIPAddress) << QStringList{"10.0.0.1", "10.0"} << false << QStringList{"B", "A"};
        QTest::newRow("same address keeps order, ascending")
            << int(DcIPAddress) << QStringList{"10.0.0.1", "10.0.0.1", "10.0.0.0"} << false
            << QStringList{"C", "A", "B"};
        QTest::newRow("same address keeps order, descending")
            << int(DcIPAddress) << QStringList{"10.0.0.1", "10.0.0.1", "10.0.0.0"} << true
            << QStringList{"A", "B", "C"};
        QTest::newRow("progress, ? like 0, equal keep order")
            << int(DcProgress) << QStringList{"45 %", "?", "0 %", "100 %"} << false << QStringList{"B", "C", "A", "D"};
        QTest::newRow("progress descending, equal keep order")
            << int(DcProgress) << QStringList{"45 %", "?", "0 %", "100 %"} << true << QStringList{"D", "A", "B", "C"};
        // Ascending puts "250:400" before "300:200", so the key follows the number before the
        // colon; the empty value comes first.
        QTest::newRow("time per percent by the last sample")
            << int(DcTimePerPercent) << QStringList{"300:200@5", "250:400@5", ""} << false
            << QStringList{"C", "B", "A"};
        QTest::newRow("start dates, texts count 0")
            << int(DcStartTime) << QStringList{"5000", "nicht vorhanden", QString::fromUtf8("März 4 07:05:09"), "100"}
            << false << QStringList{"B", "C", "D", "A"};
        // Descending: 100, then 99.5, then "-" as 0.
        QTest::newRow("processor, - counts 0")
            << int(DcCPUUsageLast) << QStringList{"99.5", "-", "100"} << true << QStringList{"C", "A", "B"};
        QTest::newRow("computer names ignore case")
            << int(DcComputerName) << QStringList{} << false << QStringList{"A", "B", "C"};
        QTest::newRow("team numbers as texts")
            << int(DcTeamNumber) << QStringList{"9", "10", "100"} << false << QStringList{"B", "C", "A"};
        QTest::newRow("column outside 0..19 sorts by group code")
            << 99 << QStringList{} << false << QStringList{"A", "B", "C"};
    }
    // Rows are named A, B, C… in table order, and each value is put in the table column that feeds
    // the display column under test.
    void sorting()
    {
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        TextTable t(FcaColumnCount);
        // Columns that need no values (names, an unknown column) still sort three clients.
        const int count = values.isEmpty() ? 3 : int(values.size());
        for (int i = 0; i < count; ++i) {
            Client c;
            c.name = QString(QChar('A' + i));
            c.machine = QString::number(i);
            const QString v = values.value(i);
            switch (column) {
            case DcIPAddress:
                c.address = v;
                break;
            case DcProgress:
                c.progress = v;
                break;
            case DcTimePerPercent:
                c.timePerPercent = v;
                break;
            case DcStartTime:
                c.download = v;
                break;
            case DcCPUUsageLast:
                c.cpuLast = v;
                break;
            case DcTeamNumber:
                c.team = v;
                break;
            default:
                break;
            }
            addClient(t, c);
        }
        // The names differ only in case. An ordering that respects case would put "B" before "a"
        // and "c", so the expected "a", "B", "c" shows that case is ignored. The build reads the
        // names after they are set.
        if (column == DcComputerName) {
            t.setCell(0, FcaComputerName, "a");
            t.setCell(1, FcaComputerName, "B");
            t.setCell(2, FcaComputerName, "c");
            order = QStringList{"a", "B", "c"};
        }
        BuildResult r = buildRows(t, context());
        // The comparison is antisymmetric and reflexive for every pair.
        for (const HiddenRow &x : r.rows) {
            QCOMPARE(compareRows(x, x, t, column), 0);
            for (const HiddenRow &y : r.rows)
                QCOMPARE(compareRows(x, y, t, column), -compareRows(y, x, t, column));
        }
        // The sort is done in place on the built rows.
        sortRows(r.rows, t, column, descending);
        QCOMPARE(names(r.rows), order);
    }

    // Sorting by remaining uses the hidden cell: ascending puts "-" first, then "+", then the
    // numbers, 55 before 550.
    void remainingSortsByHiddenCell()
    {
        TextTable t(FcaColumnCount);
        Client a; // 55 % left at 10 s per percent: 550
        a.name = "A";
        a.machine = "a";
        a.timePerPercent = "10:10@1";
        addClient(t, a);
        Client b; // inactive: "-"
        b.name = "B";
        b.machine = "b";
        b.status = "0";
        addClient(t, b);
        Client c; // no rate yet: "+"
        c.name = "C";
        c.machine = "c";
        addClient(t, c);
        Client d; // 55 % at 1 s: 55
        d.name = "D";
        d.machine = "d";
        d.timePerPercent = "1:1@1";
        addClient(t, d);
        BuildResult r = buildRows(t, context());
        sortRows(r.rows, t, DcRemaining, false);
        QCOMPARE(names(r.rows), (QStringList{"B", "C", "D", "A"}));
    }

    // A hidden row whose table row was cleared or refilled is never read through its link.
    void rowLinks()
    {
        TextTable t(FcaColumnCount);
        Client a;
        a.name = "A";
        a.machine = "m1";
        a.progress = "90 %";
        addClient(t, a);
        Client b;
        b.name = "B";
        b.machine = "m2";
        b.progress = "10 %";
        addClient(t, b);
        BuildResult r = buildRows(t, context());
        QCOMPARE(linkedArrayRow(r.rows[1], t), 1);

        t.clear();
        QCOMPARE(linkedArrayRow(r.rows[0], t), -1);
        QCOMPARE(linkedArrayRow(r.rows[1], t), -1);
        // Sorting stale rows reads nothing from the table: every key counts 0, order kept.
        sortRows(r.rows, t, DcProgress, true);
        QCOMPARE(names(r.rows), (QStringList{"A", "B"}));

        // Another client now fills row 0: the old link does not name it.
        Client other;
        other.machine = "m9";
        other.sender = "S9";
        addClient(t, other);
        QCOMPARE(linkedArrayRow(r.rows[0], t), -1);

        HiddenRow bad;
        bad[DcArrayRow] = "x";
        QCOMPARE(linkedArrayRow(bad, t), -1);
        bad[DcArrayRow] = "-1";
        QCOMPARE(linkedArrayRow(bad, t), -1);
    }

    // The measure gives 10 px per character. A whole text is kept when its width is at most the
    // given width. Otherwise the longest start plus "..." that is strictly narrower is kept: at 99
    // px, "abcdef..." is 90 wide, while "abcdefg..." at 100 is not narrower. "..." is 30 px, so it
    // fits at 31 but not at 25, which gives an empty text.
    void cutToWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits exactly") << "abcdefghij" << 100 << "abcdefghij";
        QTest::newRow("one pixel short") << "abcdefghij" << 99 << "abcdef...";
        QTest::newRow("dots only") << "abcdefghij" << 31 << "...";
        QTest::newRow("nothing fits") << "abcdefghij" << 25 << "";
        QTest::newRow("empty text") << "" << 0 << "";
    }
    void cutToWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, shown);
        const auto measure = [](const QString &s) { return int(s.size()) * 10; };
        const QString got = ClientListRules::cutToWidth(text, width, measure);
        QCOMPARE(got, shown);
        if (got != text)
            QVERIFY(measure(got) < width || got.isEmpty());
    }

    // Cutting gives what trying one character less at a time gives, for texts of characters
    // of different widths; and however long the text (a peer's computer name can fill a
    // datagram), it measures only a few texts, none much longer than what it keeps.
    void cutToWidthFindsTheLongestStart()
    {
        // A fixed seed, so every run checks the same 400 texts and widths.
        QRandomGenerator rng(2024);
        for (int round = 0; round < 400; ++round) {
            QString text;
            // About one round in eight draws a text of up to 5000 characters, the rest up to 80.
            for (int n = int(rng.bounded(rng.bounded(8) == 0 ? 5000 : 80)); n > 0; --n)
                text += QChar(u'a' + rng.bounded(26));
            const int width = int(rng.bounded(700));
            int calls = 0;
            qsizetype longest = 0;
            // Letters of widths 0 (a zero-width sign) to 12 pixels, a little more for "...".
            auto measure = [&](const QString &t) {
                ++calls;
                longest = std::max(longest, t.size());
                int w = 0;
                for (QChar c : t)
                    w += c == u'.' ? 4 : (c.unicode() - u'a') % 13;
                return w;
            };
            auto reference = [&]() -> QString {
                if (measure(text) <= width)
                    return text;
                for (qsizetype n = 1; n <= text.size(); ++n) {
                    const QString candidate = text.left(text.size() - n) + QStringLiteral("...");
                    if (measure(candidate) < width)
                        return candidate;
                }
                return QString();
            };
            const QString expected = reference();
            // The reference's own measurements are cleared, so only those of cutToWidth are
            // counted.
            calls = 0;
            longest = 0;
            const QString got = ClientListRules::cutToWidth(text, width, measure);
            QCOMPARE(got, expected);
            QVERIFY2(calls <= 40, qPrintable(QString::number(calls)));
            if (got != text)
                QVERIFY2(longest <= std::max<qsizetype>(128, 2 * got.size() + 3),
                         qPrintable(QStringLiteral("measured %1 characters to keep %2").arg(longest).arg(got.size())));
        }
    }

    // Without the extended colours, even rows get the stripe colour and odd rows the plain colour,
    // including empty rows below the last client. With extended colours, a clamped percent above
    // 80 and up to 90 gets one colour, and above 90 another. Overdue wins over both, and empty
    // rows are plain. progressPercent reads the leading number, ignores a checkpoint suffix,
    // counts "?" as 0 and clamps into 0..100.
    void paintingRules_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("clientRow");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("percent");
        QTest::addColumn<uint>("background");
        QTest::newRow("stripe even") << "45 %"
                                     << "1" << 0 << true << false << 45 << uint(StripeColour);
        QTest::newRow("stripe odd") << "45 %"
                                    << "1" << 1 << true << false << 45 << uint(PlainRowColour);
        QTest::newRow("stripe below last") << ""
                                           << "" << 4 << false << false << 0 << uint(StripeColour);
        QTest::newRow("80 white") << "80 %"
                                  << "1" << 0 << true << true << 80 << uint(PlainRowColour);
        QTest::newRow("81 light green") << "81 %"
                                        << "1" << 0 << true << true << 81 << uint(Above80Colour);
        QTest::newRow("90 light green") << "90 %"
                                        << "1" << 0 << true << true << 90 << uint(Above80Colour);
        QTest::newRow("91 green") << "91 %"
                                  << "1" << 0 << true << true << 91 << uint(Above90Colour);
        QTest::newRow("100 green") << "100 %"
                                   << "1" << 0 << true << true << 100 << uint(Above90Colour);
        QTest::newRow("overdue red") << "95 %"
                                     << "O" << 0 << true << true << 95 << uint(OverdueColour);
        QTest::newRow("below last, extended") << ""
                                              << "" << 6 << false << true << 0 << uint(PlainRowColour);
        QTest::newRow("checkpoint suffix") << "45 % (+2)"
                                           << "1" << 1 << true << true << 45 << uint(PlainRowColour);
        QTest::newRow("? is 0") << "?"
                                << "1" << 1 << true << true << 0 << uint(PlainRowColour);
        QTest::newRow("peer sends 250") << "250 %"
                                        << "1" << 1 << true << true << 100 << uint(Above90Colour);
        QTest::newRow("peer sends -30") << "-30 %"
                                        << "1" << 1 << true << true << 0 << uint(PlainRowColour);
    }
    void paintingRules()
    {
        QFETCH(QString, progress);
        QFETCH(QString, status);
        QFETCH(int, row);
        QFETCH(bool, clientRow);
        QFETCH(bool, extended);
        QFETCH(int, percent);
        QFETCH(uint, background);
        // Rows that hold no client count as 0 percent.
        const int p = clientRow ? progressPercent(progress) : 0;
        QCOMPARE(p, percent);
        // Only the red, green and blue bits are compared, so the alpha of the colour plays no
        // part.
        QCOMPARE(rowBackground(row, clientRow, extended, p, status).rgb() & 0xFFFFFF, background);
    }

    // Status "0", "I", "X", "S", "O" and lower-case "i" take the inactive text colour, while "1",
    // "2", "12" and an empty status take the active one.
    void textColoursAndBar()
    {
        for (const char *s : {"0", "I", "X", "S", "O", "i"})
            QCOMPARE(textColour(s).rgb() & 0xFFFFFF, uint(InactiveTextColour));
        for (const char *s : {"1", "2", "12", ""})
            QCOMPARE(textColour(s).rgb() & 0xFFFFFF, uint(ActiveTextColour));
        // The fill is the percent, capped at 100, of the width less two pixels, rounded down: 97
        // and 45 give 95 × 45 / 100 = 42.75, so 42. A width of 1 leaves no room and gives 0.
        QCOMPARE(progressFillWidth(102, 45), 45);
        QCOMPARE(progressFillWidth(97, 45), 42);
        QCOMPARE(progressFillWidth(97, 0), 0);
        QCOMPARE(progressFillWidth(97, 500), 95);
        QCOMPARE(progressFillWidth(1, 50), 0);
    }

    // Rebuilding through the row cache gives exactly what a fresh build gives, through
    // edits, staleness, checkpoint and layout changes and a cleared table.
    void rowCacheGivesSameRows()
    {
        // Two tables receive every edit alike; one is built through a cache kept across steps, the
        // other afresh each time. The tables are compared as well as the results, since builds
        // write back into them.
        TextTable cached(FcaColumnCount), fresh(FcaColumnCount);
        auto both = [&](const std::function<void(TextTable &)> &edit) {
            edit(cached);
            edit(fresh);
        };
        const char *statuses[] = {"1", "0", "X", "2", "O"};
        // Ages 0, 100, 200, 300 and 400 s. After the clock moves 1000 s on, only rows 3 and 4
        // (1300 and 1400 s) pass the 1230 s limit.
        for (int i = 0; i < 5; ++i) {
            Client c;
            c.name = QString("R%1").arg(i);
            c.machine = QString::number(i);
            c.status = statuses[i];
            c.age = 100 * i;
            c.progress = QString("%1 %").arg(20 * i);
            c.mark = "0:30";
            c.timePerPercent = i % 2 ? "400:432@1000" : "";
            // The lambda runs at once inside both, so taking c by reference is enough.
            both([&](TextTable &t) { addClient(t, c); });
        }
        BuildCache cache;
        BuildContext ctx = context();
        auto check = [&](const char *step) {
            const BuildResult a = buildRows(cached, ctx, &cache);
            const BuildResult b = buildRows(fresh, ctx);
            QVERIFY2(a.rows == b.rows, step);
            QVERIFY2(a.inactiveCount == b.inactiveCount, step);
            QVERIFY2(a.highestProgress == b.highestProgress, step);
            QVERIFY2(a.highestProgressName == b.highestProgressName, step);
            for (int r = 0; r < fresh.rowCount(); ++r)
                QVERIFY2(cached.row(r) == fresh.row(r), step);
        };
        check("first");
        // An unchanged table is built again, so a cache hit must give what a fresh build gives.
        check("unchanged");
        both([](TextTable &t) { t.setCell(2, FcaProgress, "95 %"); });
        check("progress changed");
        ctx.now += 1000; // rows 3 and 4 turn stale
        check("turning stale");
        check("stale");
        ctx.checkpointOn = true;
        check("checkpoint on");
        // Row 1 is at 5 %, below its mark's 30 %, so a new unit is counted; building again must
        // not count a second one.
        both([](TextTable &t) { t.setCell(1, FcaProgress, "5 %"); }); // below its mark: a new unit
        check("new unit");
        check("new unit again");
        both([](TextTable &t) { t.setCell(0, FcaDueTime, "März 9 07:05:09"); });
        check("a date text");
        both([](TextTable &t) {
            t.clear();
            Client c;
            c.name = "Neu";
            addClient(t, c);
        });
        check("cleared and refilled");
    }

    void dateCacheFormatsOnce()
    {
        int calls = 0;
        // Counts each call that gets through the cache to the formatter.
        DateTextCache cache([&calls](double s, int style) {
            ++calls;
            return fakeDate(s, style);
        });
        const DateFormatter f = cache.formatter();
        QCOMPARE(f(5000, 4), QString("D5000/4"));
        QCOMPARE(f(5000, 4), QString("D5000/4"));
        QCOMPARE(f(5000, 6), QString("D5000/6"));
        // The repeated 5000 with style 4 is answered from the cache; style 6 is a new call.
        QCOMPARE(calls, 2);
        // 5000.5 is a new key, so the formatter is called again, although fakeDate prints the same
        // text.
        QCOMPARE(f(5000.5, 4), QString("D5000/4")); // fractions go to the formatter itself
        QCOMPARE(calls, 3);
    }
};

// Runs every test function with a Qt core application and no GUI application.
QTEST_GUILESS_MAIN(TestClientListRules)
#include "tst_clientlistrules.moc"
