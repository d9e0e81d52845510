/*
 * Checks the texts and numbers that InfoSheetTexts builds for one client's info sheet: status
 * sentences, remaining time, time per percent, checkpoint arrow and gain, progress bar, dates,
 * computer and group, and lookup of the client's row by key. Every date goes through fakeDate, so
 * each expected string shows the exact seconds and style that were asked for. The remaining-time
 * and progress tests also build a one-row TextTable and pass it through
 * ClientListRules::buildRows, then require the main list to give the same result as the sheet.
 */
#include "state/Eigenschaften.h"
#include "state/TextTable.h"
#include "ui/common/ClientListRules.h"
#include "ui/detail/InfoSheetTexts.h"

#include <QTest>

using namespace InfoSheetTexts;

namespace {

// One fixed "now" in seconds shared by every test; it lies beyond the signed 32-bit range, so it
// is held as qint64.
constexpr qint64 Now = 3'900'000'000;

// A formatter that shows what it was asked for.
QString fakeDate(double seconds, int style)
{
    // Seconds are printed without decimals, so (3900000000, 3) gives "D3900000000/3"; every
    // expected date in these tests uses style 3.
    return QStringLiteral("D%1/%2").arg(QString::number(seconds, 'f', 0)).arg(style);
}

int addClient(TextTable &t, const QString &sender, const QString &address, const QString &machine)
{
    // The row is sized to the full column count, so every column that is not set stays empty.
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = sender;
    row[FcaIPAddress] = address;
    row[FcaMachineID] = machine;
    // Returns the index that addRow gives the new row; clientRows uses these indexes as hints.
    return t.addRow(row);
}

} // namespace

// Each pair of a *_data slot and its test slot runs the test once per newRow, fetching that row's
// columns by name.
class TestInfoSheetTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusSentences_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("cores");
        QTest::addColumn<QString>("cpu");
        // Status "0" means done at 100 % or more and not active below it, so the progress decides
        // the sentence for this code.
        QTest::newRow("0 at 100 %") << "0"
                                    << "100 %"
                                    << "Kern vollständig bearbeitet."
                                    << "0"
                                    << "-";
        QTest::newRow("0 beyond 100 %: complete, as the list shows 100 %") << "0"
                                                                           << "120 %"
                                                                           << "Kern vollständig bearbeitet."
                                                                           << "0"
                                                                           << "-";
        QTest::newRow("0 below 100 %") << "0"
                                       << "99 %"
                                       << "Folding@Home nicht aktiv."
                                       << "0"
                                       << "-";
        // The letter codes choose their sentence whatever the progress is, and inactive rows show
        // "0" cores and "-" for CPU.
        QTest::newRow("X") << "X"
                           << "50 %"
                           << "ProteinSentinel nicht aktiv."
                           << "0"
                           << "-";
        QTest::newRow("S") << "S"
                           << "50 %"
                           << "Computer ist im Ruhezustand."
                           << "0"
                           << "-";
        QTest::newRow("I") << "I"
                           << "50 %"
                           << "Sendet keine aktuellen Daten"
                           << "0"
                           << "-";
        QTest::newRow("i, letter case ignored") << "i"
                                                << "50 %"
                                                << "Sendet keine aktuellen Daten"
                                                << "0"
                                                << "-";
        // "O" at 100 % still reads as overdue, not as done, so this letter wins over a full
        // progress.
        QTest::newRow("O") << "O"
                           << "100 %"
                           << "Fälligkeitsdatum überschritten."
                           << "0"
                           << "-";
        // A numeric status other than "0" is the core count; the CPU values "12.5" and "10" come
        // out with a decimal comma and one decimal, and the average follows Ø.
        QTest::newRow("two cores") << "2"
                                   << "50 %"
                                   << "Protein wird berechnet ..."
                                   << "2"
                                   << "12,5 % (Ø 10,0 %)";
    }
    void statusSentences()
    {
        QFETCH(QString, status);
        QFETCH(QString, progress);
        QFETCH(QString, sentence);
        QFETCH(QString, cores);
        QFETCH(QString, cpu);
        // Every row gets the same CPU values, so only the active row should show them.
        const StatusTexts t = statusTexts(status, progress, "12.5", "10");
        QCOMPARE(t.status, sentence);
        QCOMPARE(t.cores, cores);
        QCOMPARE(t.cpu, cpu);
    }

    void remainingTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("timePerPercent");
        QTest::addColumn<QString>("expected");
        // The stored estimate is "last:average@stamp"; the remaining time uses the average seconds
        // per percent, counted from the stamp.
        const QString stampNow = QString::number(Now);
        QTest::newRow("inactive") << "0"
                                  << "50 %"
                                  << "400:432@" + stampNow << "-";
        QTest::newRow("overdue is inactive") << "O"
                                             << "50 %"
                                             << "400:432@" + stampNow << "-";
        QTest::newRow("active at 100 %") << "1"
                                         << "100 %"
                                         << "400:432@" + stampNow << "-";
        // An active client with no stored estimate shows "Berechne ..." rather than "-".
        QTest::newRow("no estimate yet") << "1"
                                         << "50 %"
                                         << ""
                                         << "Berechne ...";
        // With 55 percent left, the end falls long before Now, so the sheet keeps "Berechne ..."
        // instead of showing a time in the past.
        QTest::newRow("estimate in the past") << "1"
                                              << "45 %"
                                              << "400:432@1000"
                                              << "Berechne ...";
        QTest::newRow("beyond 100 %: taken as 100 %, as the list takes it") << "1"
                                                                            << "150 %"
                                                                            << "400:432@" + stampNow << "-";
        // -5 % is raised to 0 %, so 100 percent × 60 s = 6000 s, which is 1 h 40 min, ending at
        // Now + 6000.
        QTest::newRow("below 0 %: taken as 0 %")
            << "1"
            << "-5 %"
            << "1:60@" + stampNow << QString("ca. 1 h 40 min verbleibend\nD%1/3").arg(Now + 6000);
        // 1 percent × 600 s from a stamp 600 s before Now ends exactly at Now, which is still
        // shown as a time.
        QTest::newRow("exactly zero: now is the end")
            << "1"
            << "99 %"
            << "600:600@" + QString::number(Now - 600) << "ca. 0 h 0 min verbleibend\nD" + stampNow + "/3";
        // 11130 s is 3 h 5 min 30 s; the seconds are dropped and the minutes are not padded.
        QTest::newRow("3 h 5 min, no leading zeros")
            << "2"
            << "99 %"
            << "1:11130@" + stampNow << QString("ca. 3 h 5 min verbleibend\nD%1/3").arg(Now + 11130);
        // 2 percent × 3600 s = 7200 s from the stamp, less the 1800 s already passed, leaves 5400
        // s, which is 1 h 30 min.
        QTest::newRow("time passed since the stamp counts")
            << "2"
            << "98 %"
            << "1:3600@" + QString::number(Now - 1800) << QString("ca. 1 h 30 min verbleibend\nD%1/3").arg(Now + 5400);
        QTest::newRow("progress ? counts as 0: 100 percent left")
            << "1"
            << "?"
            << "1:60@" + stampNow << QString("ca. 1 h 40 min verbleibend\nD%1/3").arg(Now + 6000);
        // 54.5 percent × 60 s = 3270 s, which is 54 min; the half percent is not rounded away.
        QTest::newRow("a fraction of a percent counts, as in the list")
            << "1"
            << "45.5 %"
            << "1:60@" + stampNow << QString("ca. 0 h 54 min verbleibend\nD%1/3").arg(Now + 3270);
        // 90061 s is shown as 25 h 1 min; hours are not folded into days.
        QTest::newRow("a day and more in hours")
            << "1"
            << "99 %"
            << "1:90061@" + stampNow << QString("ca. 25 h 1 min verbleibend\nD%1/3").arg(Now + 90061);
        // The product saturates at the qint64 maximum: 9223372036854775807 s is 2562047788015215 h
        // with 1807 s left, which is 30 min; the end date is Now plus that maximum, added as
        // doubles.
        QTest::newRow("an absurd average saturates, no overflow")
            << "1"
            << "0 %"
            << "1:99999999999999999999999@" + stampNow
            << "ca. 2562047788015215 h 30 min verbleibend\nD" +
                   QString::number(double(Now) + double(std::numeric_limits<qint64>::max()), 'f', 0) + "/3";
    }
    void remainingTexts()
    {
        QFETCH(QString, status);
        QFETCH(QString, progress);
        QFETCH(QString, timePerPercent);
        QFETCH(QString, expected);
        // The same letters and "0" count as inactive for every progress, so "0" at any value
        // leaves no time.
        const bool inactive = QStringList{"0", "I", "X", "S", "O"}.contains(status);
        const QString shown = remainingText(progress, timePerPercent, inactive, Now, fakeDate);
        QCOMPARE(shown, expected);

        // The main list comes to the same result, in its own words.
        TextTable table(FcaColumnCount);
        QStringList row(FcaColumnCount);
        row[FcaClientStatus] = status;
        row[FcaProgress] = progress;
        row[FcaTimePerPercent] = timePerPercent;
        row[FcaLastUpdateTime] = QString::number(Now);
        table.addRow(row);
        ClientListRules::BuildContext context;
        context.now = Now;
        const ClientListRules::HiddenRow listed = ClientListRules::buildRows(table, context).rows.at(0);
        const QString inList = ClientListRules::remainingText(listed[ClientListRules::DcRemaining],
                                                              listed[ClientListRules::DcLastPercentStamp], Now);
        if (shown == "-" || shown == "Berechne ...") {
            // The list writes the same texts without spaces, so "Berechne ..." becomes
            // "Berechne..." and "-" stays as it is.
            QCOMPARE(inList, QString(shown).remove(' ')); // "Berechne..." in the list
        } else {
            // From "ca. 3 h 5 min verbleibend" the words at 1 and 3 are hours and minutes; the
            // list shows them as "∼ 3 h 05 min", with the minutes padded to two digits.
            const QStringList hm = shown.section('\n', 0, 0).split(' ');
            QCOMPARE(inList, QString("\u223C %1 h %2 min").arg(hm.at(1)).arg(hm.at(3).toInt(), 2, 10, QChar('0')));
        }
    }

    void timePerPercent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QString>("expected");
        // The first field is the last time per percent and the second the average: 3725 s is 1 h 2
        // min 5 sec and 90061 s is 25 h 1 min 1 sec.
        QTest::newRow("hours, minutes, seconds; a day and more in hours")
            << "3725:90061@5" << false << "1 h 2 min 5 sec\n(Ø 25 h 1 min 1 sec)";
        // 59.9 s is cut to 59 sec, and values are shown even for an inactive client.
        QTest::newRow("fractions dropped, inactive still shows values")
            << "59.9:0@5" << true << "0 h 0 min 59 sec\n(Ø 0 h 0 min 0 sec)";
        // With nothing stored, the active or inactive state alone picks between "Berechne ..." and
        // "-".
        QTest::newRow("none yet, active") << "" << false << "Berechne ...";
        QTest::newRow("none yet, inactive") << "" << true << "-";
    }
    void timePerPercent()
    {
        QFETCH(QString, stored);
        QFETCH(bool, inactive);
        QFETCH(QString, expected);
        QCOMPARE(timePerPercentText(stored, inactive), expected);
    }

    void checkpoint_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<int>("arrowPercent");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("since");
        // The mark is "units:percent". When the checkpoint is off, the arrow sits at 0 with no
        // tooltip, and the gain reads "nicht gesetzt".
        QTest::newRow("off") << false << "0:40"
                             << "75 %" << 0 << ""
                             << "nicht gesetzt";
        QTest::newRow("same unit") << true << "0:40"
                                   << "75 %" << 40 << "Checkpunkt (@ 40%)"
                                   << "35 %";
        // The gain is the progress less the mark's percent, 75 − 40 = 35, led by the unit count
        // when that count is not 0.
        QTest::newRow("one unit begun") << true << "1:40"
                                        << "75 %" << 40 << "Checkpunkt (@ 40%)"
                                        << "1 Paket und 35 %";
        // The plural "Pakete" is used for 3 units, and a negative difference, 10 − 40 = -30, is
        // kept as it is.
        QTest::newRow("three units begun") << true << "3:40"
                                           << "10 %" << 40 << "Checkpunkt (@ 40%)"
                                           << "3 Pakete und -30 %";
        QTest::newRow("progress beyond 100: gain as received") << true << "0:40"
                                                               << "150 %" << 40 << "Checkpunkt (@ 40%)"
                                                               << "110 %";
        // The arrow stops at 100 while the tooltip and the gain, 130 − 120 = 10, keep the mark as
        // it was received.
        QTest::newRow("mark beyond 100: arrow clamped, text as received") << true << "0:120"
                                                                          << "130 %" << 100 << "Checkpunkt (@ 120%)"
                                                                          << "10 %";
    }
    void checkpoint()
    {
        QFETCH(bool, on);
        QFETCH(QString, mark);
        QFETCH(QString, progress);
        QFETCH(int, arrowPercent);
        QFETCH(QString, toolTip);
        QFETCH(QString, since);
        // The checkpoint date is Now − 60; once the checkpoint is off, the date text says "nicht
        // gesetzt" whatever date is passed.
        const CheckpointTexts t = checkpointTexts(on, mark, progress, Now - 60, fakeDate);
        QCOMPARE(t.arrowVisible, on);
        QCOMPARE(t.arrowPercent, arrowPercent);
        QCOMPARE(t.arrowToolTip, toolTip);
        QCOMPARE(t.sinceText, since);
        QCOMPARE(t.dateText, on ? QString("D%1/3").arg(Now - 60) : QString("nicht gesetzt"));
        // Set without a date (cannot happen through the menu, but never a crash or the epoch).
        if (on)
            QCOMPARE(checkpointTexts(true, mark, progress, std::nullopt, fakeDate).dateText, QString("-"));
    }

    void arrowPosition()
    {
        // With 180 as the second argument, each 50 percent moves the arrow 90 to the right.
        QCOMPARE(arrowLeft(10, 180, 7, 0), 6);
        QCOMPARE(arrowLeft(10, 180, 7, 50), 96);
        QCOMPARE(arrowLeft(10, 180, 7, 100), 186);
        // The percent is clamped to 0..100, so 250 lands on the same place as 100 and -5 on the
        // same place as 0.
        QCOMPARE(arrowLeft(10, 180, 7, 250), 186);
        QCOMPARE(arrowLeft(10, 180, 7, -5), 6);
    }

    // The sheet shows the progress by the list's one rule: the text under its bar is the
    // list's cell (and the status line's figure), its bar the list's fill.
    void progressAsTheListShowsIt_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("barValue");
        QTest::newRow("45 %") << "45 %"
                              << "45 %" << 45;
        QTest::newRow("0 %") << "0 %"
                             << "0 %" << 0;
        QTest::newRow("100 %") << "100 %"
                               << "100 %" << 100;
        // The text keeps the fraction as received while the bar takes only the whole 45.
        QTest::newRow("a fraction: text as received, bar whole") << "45.5 %"
                                                                 << "45.5 %" << 45;
        QTest::newRow("a peer's 120 %: 100 %, full bar") << "120 %"
                                                         << "100 %" << 100;
        // Any value above 100, even by a fraction or by a number too large for an integer, becomes
        // "100 %" with a full bar.
        QTest::newRow("just above 100") << "100.5 %"
                                        << "100 %" << 100;
        QTest::newRow("negative: 0 %, empty bar") << "-5 %"
                                                  << "0 %" << 0;
        QTest::newRow("huge") << "99999999999999999999999 %"
                              << "100 %" << 100;
        // A progress that is not a number stays as text and leaves the bar empty.
        QTest::newRow("? as received, empty bar") << "?"
                                                  << "?" << 0;
    }
    void progressAsTheListShowsIt()
    {
        QFETCH(QString, progress);
        QFETCH(QString, text);
        QFETCH(int, barValue);
        const ProgressDisplay sheet = progressDisplay(progress);
        QCOMPARE(sheet.text, text);
        QCOMPARE(sheet.barValue, barValue);

        // The main list, built from a table with that progress, shows the same: its cell, its
        // bar and the status line's highest progress.
        TextTable table(FcaColumnCount);
        QStringList row(FcaColumnCount);
        row[FcaClientStatus] = "1";
        row[FcaComputerName] = "Labor";
        row[FcaProgress] = progress;
        row[FcaLastUpdateTime] = QString::number(Now);
        table.addRow(row);
        ClientListRules::BuildContext context;
        context.now = Now;
        // The list's cell, the percent read back from that cell, and the highest progress over all
        // rows must each equal the sheet's values.
        const ClientListRules::BuildResult built = ClientListRules::buildRows(table, context);
        const QString cell = built.rows.at(0)[ClientListRules::DcProgress];
        QCOMPARE(cell, sheet.text);
        QCOMPARE(ClientListRules::progressPercent(cell), sheet.barValue);
        QCOMPARE(built.highestProgress, sheet.barValue);
    }

    // Dates on the sheet are decided per value, as in the main list.
    void dates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A stored number of seconds is formatted as a date, while any other text is shown
        // unchanged.
        QTest::newRow("seconds (layout 1.1)") << "3879180524"
                                              << "D3879180524/3";
        QTest::newRow("date text (layout 1.0)") << "März 4 07:05:09"
                                                << "März 4 07:05:09";
        // "0", an empty value and "nicht vorhanden" all count as no date and show "-".
        QTest::newRow("0") << "0"
                           << "-";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("nicht vorhanden") << "nicht vorhanden"
                                         << "-";
    }
    void dates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(dateText(stored, fakeDate), shown);
    }

    void lastUpdate()
    {
        // A stored time is formatted as a date, and an empty value shows "-".
        QCOMPARE(lastUpdateText(QString::number(Now), fakeDate), QString("D%1/3").arg(Now));
        QCOMPARE(lastUpdateText("", fakeDate), QString("-"));
    }

    void computerAndGroup()
    {
        // The name is compared with the third argument ignoring letter case; a match reads
        // "(Dieser Computer)", and otherwise the address is shown in parentheses.
        QCOMPARE(computerText("Labor", "10.0.0.5", "labor"), QString("Labor\n(Dieser Computer)"));
        QCOMPARE(computerText("Labor", "10.0.0.5", "Keller"), QString("Labor\n(10.0.0.5)"));
        // An empty name still keeps the line break, so the address stays on the second line.
        QCOMPARE(computerText("", "10.0.0.5", ""), QString("\n(10.0.0.5)"));

        using Kind = GroupDisplay::Kind;
        // Each case gives a code, the kind it should give, and the picture number expected: the
        // listed picture codes keep their number, while 8, 9, 13 and -1 leave the group unchanged
        // with number 0.
        const QList<std::tuple<QString, Kind, int>> cases{
            {"0", Kind::NoGroup, 0},    {"", Kind::NoGroup, 0},    {"1", Kind::Picture, 1},
            {"7", Kind::Picture, 7},    {"10", Kind::Picture, 10}, {"11", Kind::Picture, 11},
            {"12", Kind::Picture, 12},  {"8", Kind::Unchanged, 0}, {"13", Kind::Unchanged, 0},
            {"-1", Kind::Unchanged, 0}, {"9", Kind::Unchanged, 0},
        };
        for (const auto &[code, kind, picture] : cases) {
            const GroupDisplay g = groupDisplay(code);
            // The code is passed as the failure message, so a failing case names itself.
            QVERIFY2(g.kind == kind, qPrintable(code));
            QCOMPARE(g.code, picture);
        }
    }

    // The sheet finds its client by key, never by a row number alone.
    void clientRows()
    {
        TextTable t(FcaColumnCount);
        // Rows b and c share an address; only b has an empty sender, like a 1.0 layout row.
        const int a = addClient(t, "S1", "10.0.0.1", "1"); // layout 1.1
        const int b = addClient(t, "", "10.0.0.2", "1");   // layout 1.0
        const int c = addClient(t, "S3", "10.0.0.2", "1"); // layout 1.1, same address as b
        const ClientKey keyA = keyOfRow(t, a);
        const ClientKey keyB = keyOfRow(t, b);
        QCOMPARE(findClientRow(t, keyA, a), a);
        // Row 2 is c, which holds another client, so the search passes over the hint and finds a.
        QCOMPARE(findClientRow(t, keyA, 2), a);             // a wrong hint is not taken
        // b's key has no sender, so it matches by address, yet c, whose address is the same, is
        // skipped because it has a sender.
        QCOMPARE(findClientRow(t, keyB, c), b);             // a "1.1" row is not the "1.0" client at its address
        // The sender matches ignoring letter case, and an empty address does not stop the match.
        QCOMPARE(findClientRow(t, {"s1", "", "1"}, -1), a); // letter case ignored, as the merge does
        // An empty key matches no row, even with a valid hint.
        QCOMPARE(findClientRow(t, {}, a), -1);
        QCOMPARE(findClientRow(t, {"S1", "", "2"}, a), -1); // same sender, other machine
        // A row index past the table's end yields an empty key instead of failing.
        QVERIFY(keyOfRow(t, 99).isEmpty());

        // A layout-1.1 client keeps its row when its address changes.
        t.setCell(a, FcaIPAddress, "10.0.0.99");
        // A key with a sender still finds its row after the row's address changes.
        QCOMPARE(findClientRow(t, keyA, a), a);

        // Cleared: the row numbers name nothing; refilled: another client in row 0.
        t.clear();
        // After clear, the old index holds nothing, so both the search and the row check fail.
        QCOMPARE(findClientRow(t, keyA, a), -1);
        QVERIFY(!rowHoldsClient(t, a, keyA));
        addClient(t, "S9", "10.0.0.9", "1");
        // Row 0 now holds S9, so the old hint points at the wrong client and is not taken.
        QCOMPARE(findClientRow(t, keyA, a), -1);
        const int again = addClient(t, "S1", "10.0.0.1", "1");
        // The same client added again is found at its new index.
        QCOMPARE(findClientRow(t, keyA, a), again);
    }

    void updateArrival_data()
    {
        QTest::addColumn<QString>("lastUpdate");
        QTest::addColumn<bool>("arrived");
        // An update counts as arrived when its time is not earlier than the request time, Now.
        QTest::newRow("same second") << QString::number(Now) << true;
        QTest::newRow("later") << QString::number(Now + 3) << true;
        QTest::newRow("before the request") << QString::number(Now - 1) << false;
        // An empty time never counts as arrived.
        QTest::newRow("no time") << "" << false;
    }
    void updateArrival()
    {
        QFETCH(QString, lastUpdate);
        QFETCH(bool, arrived);
        QCOMPARE(updateArrived(lastUpdate, Now), arrived);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestInfoSheetTexts)
#include "tst_infosheettexts.moc"
