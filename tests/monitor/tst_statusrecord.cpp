/*
 * Checks StatusRecord's pure functions with table-driven Qt tests. parseUnitInfo reads labelled
 * lines from unitinfo text, GetTotalsecondsForDate and times turn yearless dates into seconds
 * against a fixed reading time, statusFields picks the status and CPU fields, and fields/build lay
 * out the semicolon-separated record. Each _data slot adds rows that the slot of the same name
 * fetches one by one, so the column names and types must match the QFETCH lines. Expected times
 * are built with the at helper, so they share Clock's seconds scale, and a closing fuzz pass
 * chains parsing, times and build on random text.
 */
#include "monitor/StatusRecord.h"
#include "platform/Clock.h"
#include "state/DateFunctions.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

using namespace StatusRecord;

// The rules of the status record: unitinfo.txt values, dates, the due-date rule, the status
// field and both record layouts.
class TestStatusRecord : public QObject
{
    Q_OBJECT

    // "Now" for every case: 15 June 2024, 12:00:00 (local wall clock).
    const QDateTime now{QDate(2024, 6, 15), QTime(12, 0, 0), Qt::LocalTime};

    // Expected values go through the same Clock conversion as the code under test, so a row's
    // seconds change with the local time zone exactly as the results do; the double return matches
    // the type that GetTotalsecondsForDate and Times hold.
    static double at(int y, int m, int d, int h, int mi, int s)
    {
        return double(Clock::totalSecondsFromFields(QDate(y, m, d), QTime(h, mi, s)));
    }

private Q_SLOTS:
    void parseUnitInfo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("progress"); // "<none>" when the line is missing

        // The three line-end rows reuse one text and differ only in separators, so any difference
        // between them can only come from how line ends are split.
        const QString lf = "Current Work Unit\n-----------------\nName: p4744_lam5w_300K\nTag: -\n"
                           "Download time: January 2 20:35:41\nDue time: January 5 20:35:41\n"
                           "Progress: 73%  [|||||||___]\n";
        QString crlf = lf;
        crlf.replace("\n", "\r\n");
        QString cr = lf;
        cr.replace("\n", "\r");
        QTest::newRow("LF") << lf << "p4744_lam5w_300K"
                            << "January 2 20:35:41"
                            << "January 5 20:35:41"
                            << "73";
        QTest::newRow("CRLF") << crlf << "p4744_lam5w_300K"
                              << "January 2 20:35:41"
                              << "January 5 20:35:41"
                              << "73";
        QTest::newRow("CR") << cr << "p4744_lam5w_300K"
                            << "January 2 20:35:41"
                            << "January 5 20:35:41"
                            << "73";
        QTest::newRow("only a name") << "Name: Gromacs\n"
                                     << "Gromacs"
                                     << "<none>"
                                     << "<none>"
                                     << "<none>";
        // Only the single blank after the colon goes: "Name:  two  words " keeps one leading and
        // one trailing blank, so names are not trimmed.
        QTest::newRow("name keeps its blanks") << "Name:  two  words \n"
                                               << " two  words "
                                               << "<none>"
                                               << "<none>"
                                               << "<none>";
        // The progress value is the digits up to the percent sign, with no upper bound on the
        // number: 1724900 is kept whole and the bar after it is ignored.
        QTest::newRow("long bar") << ("Progress: 1724900%  [" + QString(200, '|') + "]\r\n") << "<none>"
                                  << "<none>"
                                  << "<none>"
                                  << "1724900";
        // The limit covers the whole line including its label: "Name: " takes 6 units, so a cut
        // line leaves MaxLineLength - 6 characters of name, and the following Progress line is
        // still read.
        QTest::newRow("100,000-character name line is cut")
            << ("Name: " + QString(100000, 'x') + "\nProgress: 45%\n") << QString(MaxLineLength - 6, 'x') << "<none>"
            << "<none>"
            << "45";
        // Reading resumes at the next line end after a cut, so the labels on the lines after a
        // 100,000-character Tag line are all found.
        QTest::newRow("an overlong line hides no later label")
            << ("Tag: " + QString(100000, 't') + "\r\nName: p1\r\nDue time: May 9 15:51:43\r\nProgress: 7%") << "p1"
            << "<none>"
            << "May 9 15:51:43"
            << "7";
        // The cut counts UTF-16 units; a character of two (a surrogate pair) on the limit goes whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("a cut never splits a surrogate pair")
            << ("Name: " + QString(MaxLineLength - 7, 'x') + emoji + "tail\nProgress: 45%\n")
            << QString(MaxLineLength - 7, 'x') << "<none>"
            << "<none>"
            << "45";
        // Trace: "Name: " (6) plus MaxLineLength - 8 x's is MaxLineLength - 2 units, and the
        // two-unit pair brings it to exactly MaxLineLength, so the pair stays; the row above has
        // one more x, the pair would end at MaxLineLength + 1 and is dropped whole.
        QTest::newRow("a pair that fits is kept")
            << ("Name: " + QString(MaxLineLength - 8, 'x') + emoji + "tail\nProgress: 45%\n")
            << (QString(MaxLineLength - 8, 'x') + emoji) << "<none>"
            << "<none>"
            << "45";
        // "Progress: " is 10 units, so an overlong number keeps MaxLineLength - 10 digits and
        // never reaches its percent sign.
        QTest::newRow("overlong progress number is cut") << ("Progress: " + QString(100000, '9') + "%\n") << "<none>"
                                                         << "<none>"
                                                         << "<none>" << QString(MaxLineLength - 10, '9');
        // Unlike the name, blanks between the label and the progress number are skipped.
        QTest::newRow("blanks before the number") << "Progress:    7%  [__________]\n"
                                                  << "<none>"
                                                  << "<none>"
                                                  << "<none>"
                                                  << "7";
        // The percent sign is optional: the number ends at the line end, and the Name line after
        // it is still read.
        QTest::newRow("progress without percent sign") << "Progress: 45\nName: x\n"
                                                       << "x"
                                                       << "<none>"
                                                       << "<none>"
                                                       << "45";
        // The last line counts even with no line end after it.
        QTest::newRow("last line without line end") << "Due time: May 9 15:51:43"
                                                    << "<none>"
                                                    << "<none>"
                                                    << "May 9 15:51:43"
                                                    << "<none>";
        QTest::newRow("empty") << ""
                               << "<none>"
                               << "<none>"
                               << "<none>"
                               << "<none>";
    }
    void parseUnitInfo()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, download);
        QFETCH(QString, due);
        QFETCH(QString, progress);
        // Each of the four values is compared only through its Found flag, so an empty but present
        // value and a missing one stay distinguishable.
        const UnitInfo u = StatusRecord::parseUnitInfo(text);
        QCOMPARE(u.nameFound ? u.name : QString("<none>"), name);
        QCOMPARE(u.downloadFound ? u.downloadText : QString("<none>"), download);
        QCOMPARE(u.dueFound ? u.dueText : QString("<none>"), due);
        QCOMPARE(u.progressFound ? u.progress : QString("<none>"), progress);
        // progressText appends " %" to a found progress and gives "?" otherwise; the fuzz test
        // relies on this for its progress field.
        QCOMPARE(progressText(u), u.progressFound ? progress + " %" : QString("?"));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("monthOk");
        QTest::newRow("March") << "March 4 10:15:16" << at(2024, 3, 4, 10, 15, 16) << true;
        QTest::newRow("march") << "march 4 10:15:16" << at(2024, 3, 4, 10, 15, 16) << true;
        QTest::newRow("MARCH") << "MARCH 4 10:15:16" << at(2024, 3, 4, 10, 15, 16) << true;
        QTest::newRow("December") << "December 31 23:59:59" << at(2024, 12, 31, 23, 59, 59) << true;
        // A month name outside the recognised ones (the check is case-insensitive, see the three
        // March rows) clears ok and keeps the month of now, June, while day and time are still
        // taken.
        QTest::newRow("unknown month keeps the current one")
            << QString::fromUtf8("Mär 4 10:15:16") << at(2024, 6, 4, 10, 15, 16) << false;
        QTest::newRow("misspelt month") << "Dember 12 00:09:22" << at(2024, 6, 12, 0, 9, 22) << false;
        // A missing day reads as day 0, which rolls back to the last day of the previous month:
        // December 0 is 30 November.
        QTest::newRow("day missing rolls back") << "December  00:09:22" << at(2024, 11, 30, 0, 9, 22) << true;
        QTest::newRow("one-digit clock") << "December 18 0:0:22" << at(2024, 12, 18, 0, 0, 22) << true;
        // Days past the month's end roll forward in the same way: April 31 becomes 1 May.
        QTest::newRow("day 31 of April") << "April 31 10:00:00" << at(2024, 5, 1, 10, 0, 0) << true;
        // Hour 24 carries into the next day, so 2 January 24:00:00 is 3 January at midnight.
        QTest::newRow("hour 24") << "January 2 24:00:00" << at(2024, 1, 3, 0, 0, 0) << true;
        // Trace: no month keeps June, no day gives day 0 and so 31 May, and no clock gives
        // 00:00:00.
        QTest::newRow("empty") << "" << at(2024, 5, 31, 0, 0, 0) << false;
        // Day and hour clamp to 2147483647 instead of overflowing; day 2147483647 of May is May 1
        // plus 2147483646 days, then the clamped hours are added.
        QTest::newRow("huge numbers saturate")
            << "May 99999999999 99999999999:0:0"
            << (at(2024, 5, 1, 0, 0, 0) + (2147483647.0 - 1) * 86400 + 2147483647.0 * 3600) << true;
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(bool, monthOk);
        // ok starts at the opposite of the expected value, so the comparison below proves the
        // function wrote it.
        bool ok = !monthOk;
        QCOMPARE(GetTotalsecondsForDate(text, now, &ok), seconds);
        QCOMPARE(ok, monthOk);
    }

    // The dates carry no year: the download is in the year that puts it closest to the reading
    // without more than a day ahead; the due date is the first of its date at or after the
    // download.
    void dueDateRule_data()
    {
        QTest::addColumn<QDateTime>("readAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("download");
        QTest::addColumn<double>("due");
        QTest::addColumn<bool>("overdue");
        const QDateTime june = now;
        const QDateTime lateDecember{QDate(2024, 12, 30), QTime(12, 0, 0), Qt::LocalTime};
        const QDateTime secondJanuary{QDate(2025, 1, 2), QTime(12, 0, 0), Qt::LocalTime};
        QTest::newRow("downloaded in December, due in January")
            << lateDecember << "Download time: December 28 11:00:00\nDue time: January 13 11:00:00\n"
            << at(2024, 12, 28, 11, 0, 0) << at(2025, 1, 13, 11, 0, 0) << false;
        // The due date is the unit's own in the next year, not 366 days on (a day late where
        // no 29 February lies between).
        QTest::newRow("downloaded in December 2025, due in January of a common year")
            << QDateTime(QDate(2025, 12, 30), QTime(12, 0, 0), Qt::LocalTime)
            << "Download time: December 28 11:00:00\nDue time: January 13 11:00:00\n"
            << at(2025, 12, 28, 11, 0, 0) << at(2026, 1, 13, 11, 0, 0) << false;
        QTest::newRow("downloaded in December 2023, due in January of a leap year")
            << QDateTime(QDate(2023, 12, 30), QTime(12, 0, 0), Qt::LocalTime)
            << "Download time: December 28 11:00:00\nDue time: January 13 11:00:00\n"
            << at(2023, 12, 28, 11, 0, 0) << at(2024, 1, 13, 11, 0, 0) << false;
        // A due time equal to the reading time is not yet overdue; only a due strictly before now
        // counts, as the next rows show at one second either side.
        QTest::newRow("due exactly at the reading time")
            << june << "Download time: June 1 11:00:00\nDue time: June 15 12:00:00\n"
            << at(2024, 6, 1, 11, 0, 0) << at(2024, 6, 15, 12, 0, 0) << false;
        // A due equal to its download stays in the same year rather than moving a year on, and
        // here it is two weeks before the reading, so it is overdue.
        QTest::newRow("equal times stay") << june << "Download time: June 1 11:00:00\nDue time: June 1 11:00:00\n"
                                          << at(2024, 6, 1, 11, 0, 0) << at(2024, 6, 1, 11, 0, 0) << true;
        QTest::newRow("due passed") << june << "Download time: June 1 11:00:00\nDue time: June 15 11:59:59\n"
                                    << at(2024, 6, 1, 11, 0, 0) << at(2024, 6, 15, 11, 59, 59) << true;
        QTest::newRow("due in the future") << june << "Download time: June 1 11:00:00\nDue time: June 15 12:00:01\n"
                                           << at(2024, 6, 1, 11, 0, 0) << at(2024, 6, 15, 12, 0, 1) << false;
        // With no due line the due value does not follow from the download, and the unit counts as
        // overdue.
        QTest::newRow("download without due time") << june << "Download time: June 1 11:00:00\n"
                                                   << at(2024, 6, 1, 11, 0, 0) << 31622400.0 << true;
        // Without either time both values are 0 and the unit is overdue.
        QTest::newRow("neither time") << june << "Name: x\n" << 0.0 << 0.0 << true;

        // Around the turn of the year.
        QTest::newRow("read on 2 January: downloaded 29 December, due 1 January")
            << secondJanuary << "Download time: December 29 10:00:00\nDue time: January 1 10:00:00\n"
            << at(2024, 12, 29, 10, 0, 0) << at(2025, 1, 1, 10, 0, 0) << true;
        QTest::newRow("read on 2 January 2026: due 1 January is a day ago")
            << QDateTime(QDate(2026, 1, 2), QTime(12, 0, 0), Qt::LocalTime)
            << "Download time: December 29 10:00:00\nDue time: January 1 10:00:00\n"
            << at(2025, 12, 29, 10, 0, 0) << at(2026, 1, 1, 10, 0, 0) << true;
        QTest::newRow("read on 2 January: due on 5 January")
            << secondJanuary << "Download time: December 29 10:00:00\nDue time: January 5 10:00:00\n"
            << at(2024, 12, 29, 10, 0, 0) << at(2025, 1, 5, 10, 0, 0) << false;
        QTest::newRow("read on 2 January: both dates last December")
            << secondJanuary << "Download time: December 20 10:00:00\nDue time: December 31 10:00:00\n"
            << at(2024, 12, 20, 10, 0, 0) << at(2024, 12, 31, 10, 0, 0) << true;
        // Read 2 January 2025 at noon: 3 January 12:00:00 is exactly one day ahead, which is still
        // allowed, so the download stays in 2025 and its due follows.
        QTest::newRow("a download a day ahead is still this year's")
            << secondJanuary << "Download time: January 3 12:00:00\nDue time: January 6 12:00:00\n"
            << at(2025, 1, 3, 12, 0, 0) << at(2025, 1, 6, 12, 0, 0) << false;
        // One second more than a day ahead forces the previous year, 2024; the due then lands on 6
        // January 2024 and is long past.
        QTest::newRow("a download more than a day ahead was last year's")
            << secondJanuary << "Download time: January 3 12:00:01\nDue time: January 6 12:00:00\n"
            << at(2024, 1, 3, 12, 0, 1) << at(2024, 1, 6, 12, 0, 0) << true;
        // The year that puts the download closest to the reading, never more than a day ahead.
        const QDateTime newYearsEve{QDate(2024, 12, 31), QTime(23, 30, 0), Qt::LocalTime};
        // Read 31 December 2024 at 23:30: 1 January 00:10 of 2025 is forty minutes ahead, closer
        // than the same date in 2024, so 2025 is chosen.
        QTest::newRow("read on New Year's Eve: a download just after midnight is next year's")
            << newYearsEve << "Download time: January 1 00:10:00\nDue time: January 4 00:10:00\n"
            << at(2025, 1, 1, 0, 10, 0) << at(2025, 1, 4, 0, 10, 0) << false;
        // 2 January 00:10 of 2025 would be 24 h 40 min ahead, beyond the one-day allowance, so the
        // download falls back to 2024.
        QTest::newRow("read on New Year's Eve: more than a day ahead is this year's")
            << newYearsEve << "Download time: January 2 00:10:00\nDue time: January 4 00:10:00\n"
            << at(2024, 1, 2, 0, 10, 0) << at(2024, 1, 4, 0, 10, 0) << true;
        QTest::newRow("read on New Year's Eve: half an hour ago")
            << newYearsEve << "Download time: December 31 23:00:00\nDue time: January 4 00:10:00\n"
            << at(2024, 12, 31, 23, 0, 0) << at(2025, 1, 4, 0, 10, 0) << false;
        // A due date with no download keeps the reading's year, and the download stays 0.
        QTest::newRow("due date alone stays in this year") << secondJanuary << "Due time: January 5 10:00:00\n"
                                                           << 0.0 << at(2025, 1, 5, 10, 0, 0) << false;

        // A leap day.
        QTest::newRow("read in 2025: 29 February is last year's leap day")
            << secondJanuary << "Download time: February 29 10:00:00\nDue time: March 14 10:00:00\n"
            << at(2024, 2, 29, 10, 0, 0) << at(2024, 3, 14, 10, 0, 0) << true;
        QTest::newRow("read on the leap day itself")
            << QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0), Qt::LocalTime)
            << "Download time: February 29 08:00:00\nDue time: March 2 08:00:00\n"
            << at(2024, 2, 29, 8, 0, 0) << at(2024, 3, 2, 8, 0, 0) << false;
        // The reading is after the due time by nine hours and one second, so yesterday's leap-day
        // download gives an overdue unit.
        QTest::newRow("read on 1 March: yesterday's leap day")
            << QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0), Qt::LocalTime)
            << "Download time: February 29 23:00:00\nDue time: March 1 08:59:59\n"
            << at(2024, 2, 29, 23, 0, 0) << at(2024, 3, 1, 8, 59, 59) << true;
    }
    void dueDateRule()
    {
        QFETCH(QDateTime, readAt);
        QFETCH(QString, text);
        QFETCH(double, download);
        QFETCH(double, due);
        QFETCH(bool, overdue);
        const Times t = times(StatusRecord::parseUnitInfo(text), readAt);
        QCOMPARE(t.download, download);
        QCOMPARE(t.due, due);
        QCOMPARE(t.overdue, overdue);
        // Every date in these rows has a known month, so none is reported as unparsed.
        QVERIFY(t.unparsedDates.isEmpty());
    }

    void unparsedDatesAreListed()
    {
        // Both date texts have unknown months, so each one appears in unparsedDates, the
        // download's first and then the due's.
        const Times t = times(StatusRecord::parseUnitInfo(QString::fromUtf8("Download time: Mär 4 10:15:16\n"
                                                                            "Due time: Foo 5 10:15:16\n")),
                              now);
        QCOMPARE(t.unparsedDates, QStringList({QString::fromUtf8("Mär 4 10:15:16"), "Foo 5 10:15:16"}));
    }

    void status_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<bool>("layout11");
        QTest::addColumn<double>("due");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<QString>("expected"); // status;cpuLast;cpuAverage
        // The expected string joins status, last CPU and average CPU; a running unit shows its
        // core count (2) as status.
        QTest::newRow("running") << false << false << true << 5.0 << false << "2;74.5;60.25";
        QTest::newRow("shutdown") << true << false << true << 5.0 << false << "X;-;-";
        // Shutdown takes precedence over sleep, and both X and S blank the two CPU fields with
        // "-".
        QTest::newRow("both flags: shutdown wins") << true << true << true << 5.0 << true << "X;-;-";
        QTest::newRow("sleep beats overdue") << false << true << true << 5.0 << true << "S;-;-";
        QTest::newRow("overdue in 1.1") << false << false << true << 5.0 << true << "O;74.5;60.25";
        // The O status exists only in layout 1.1; in 1.0 an overdue unit still reports its core
        // count.
        QTest::newRow("overdue in 1.0 is the core count") << false << false << false << 5.0 << true << "2;74.5;60.25";
        // A due of 0 means no due time, and it overrides the overdue flag.
        QTest::newRow("no due time is never overdue") << false << false << true << 0.0 << true << "2;74.5;60.25";
    }
    void status()
    {
        QFETCH(bool, shutdown);
        QFETCH(bool, sleep);
        QFETCH(bool, layout11);
        QFETCH(double, due);
        QFETCH(bool, overdue);
        QFETCH(QString, expected);
        StatusInputs in;
        in.shutdown = shutdown;
        in.sleep = sleep;
        in.layout11 = layout11;
        in.due = due;
        in.overdue = overdue;
        in.coresRunning = 2;
        in.cpuLast = 74.5f;
        in.cpuAverage = 60.25f;
        const StatusFields f = statusFields(in);
        QCOMPARE(QStringList({f.status, f.cpuLast, f.cpuAverage}).join(';'), expected);
    }

    void singleText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("fraction") << 99.9f << "99.9";
        QTest::newRow("whole") << 100.0f << "100";
        // The nearest float to 123456789 is 123456792, and the text shows that stored value in
        // full, not in exponent form.
        QTest::newRow("large") << 123456789.0f << "123456792";
    }
    void singleText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(StatusRecord::singleText(value), text);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        const double download = at(2024, 3, 4, 7, 5, 9);
        const double due = at(2024, 12, 12, 23, 59, 0);
        // Layout 1.1 starts with the sender ID, writes download and due as whole seconds, and puts
        // the computer name right after progress; each layout has 15 fields.
        QTest::newRow("1.1") << "1.1"
                             << QStringList{"ID123",
                                            "10.0.0.5",
                                            "7",
                                            "anon",
                                            "42",
                                            "1",
                                            "p1",
                                            QString::number(qint64(download)),
                                            QString::number(qint64(due)),
                                            "45 %",
                                            "box",
                                            "99.5",
                                            "97",
                                            "3",
                                            "600:600@99"};
        // Layout 1.0 has no sender ID, writes the dates as German month name text, and puts "-"
        // between progress and computer name to keep 15 fields.
        QTest::newRow("1.0") << "1.0" << QStringList{"10.0.0.5",
                                                     "7",
                                                     "anon",
                                                     "42",
                                                     "1",
                                                     "p1",
                                                     QString::fromUtf8("März 4 07:05:09"),
                                                     "Dezember 12 23:59:00",
                                                     "45 %",
                                                     "-",
                                                     "box",
                                                     "99.5",
                                                     "97",
                                                     "3",
                                                     "600:600@99"};
    }
    void layouts()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, expected);
        Inputs in;
        in.layout = layout;
        in.senderID = "ID123";
        in.localAddress = "10.0.0.5";
        in.machineID = "7";
        in.userName = "anon";
        in.teamNumber = "42";
        // The three status strings go straight into their fields unchanged: status into field 5 in
        // 1.1, the two CPU values after the computer name.
        in.status = {"1", "99.5", "97"};
        in.nameFound = true;
        in.workUnitName = "p1";
        in.download = at(2024, 3, 4, 7, 5, 9);
        in.due = at(2024, 12, 12, 23, 59, 0);
        in.progress = "45 %";
        in.computerName = "box";
        in.groupCode = 3;
        in.timePerPercent = "600:600@99";
        QCOMPARE(fields(in), expected);
        QCOMPARE(build(in), expected.join(';'));
    }

    void missingValues()
    {
        Inputs in;
        in.layout = "1.1";
        in.senderID = "ID1";
        in.status = {"0", "0", "0"};
        in.progress = "?";
        const QStringList f = fields(in);
        // Without nameFound the work-unit field is "-"; unset download and due times are written
        // as 0.
        QCOMPARE(f.at(6), QString("-"));
        QCOMPARE(f.at(7), QString("0"));
        QCOMPARE(f.at(8), QString("0"));
        // An empty time per percent leaves the record ending in ";".
        QVERIFY(build(in).endsWith(';'));
        // 14 separators are 15 fields, the last one empty.
        QCOMPARE(build(in).count(';'), 14);
    }

    void recordValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "p1808_Collagen"
                               << "p1808_Collagen";
        // The field separator inside a value becomes a comma, so a value can never add fields.
        QTest::newRow("separator") << "a;b;c"
                                   << "a,b,c";
        // Any run of three or more slashes shrinks to two, and a pair of slashes is left alone.
        QTest::newRow("three slashes") << "a///b"
                                       << "a//b";
        QTest::newRow("four slashes") << "////"
                                      << "//";
        QTest::newRow("many slashes") << "a/////////b"
                                      << "a//b";
        QTest::newRow("two slashes stay") << "a//b"
                                          << "a//b";
    }
    void recordValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, sent);
        QCOMPARE(StatusRecord::recordValue(value), sent);
    }

    // A work-unit name with ";" and "///" still gives 15 fields and a payload without "///".
    void hostileValues()
    {
        Inputs in;
        in.layout = "1.1";
        in.senderID = "ID1";
        in.nameFound = true;
        in.workUnitName = "evil;name///x";
        in.userName = "u;u";
        in.progress = "?";
        const QString record = build(in);
        QCOMPARE(record.count(';'), 14);
        QVERIFY(!record.contains("///"));
        // The user name "u;u" is changed the same way, which is why the count of separators stays
        // at 14.
        QCOMPARE(record.split(';').at(6), QString("evil,name//x"));
    }

    // Random unitinfo texts: reading, dates and building never fail, and every record has its
    // 15 fields and no "///".
    void fuzz()
    {
        // The fixed seed makes every run produce the same texts, so a failure can be reproduced.
        QRandomGenerator rng(91357);
        const QStringList pieces{
            "Name: ", "Download time: ", "Due time: ", "Progress: ", "%",           "\n", "\r\n", "\r", " ", ":", ";",
            "///",    "December",        "Mär",        "31",         "99999999999", "-",  "abc",  "0"};
        QElapsedTimer clock;
        clock.start();
        int runs = 0;
        // The loop stops at 30000 texts or after 1.5 s, whichever comes first, so a slow machine
        // ends the test early instead of timing out.
        while (runs < 30000 && clock.elapsed() < 1500) {
            QString text;
            // Each text has 0 to 29 pieces; the pieces mix labels, line ends, separators, slash
            // runs, a misspelt month and an oversized number.
            const int n = rng.bounded(30);
            for (int i = 0; i < n; ++i)
                text += pieces.at(rng.bounded(int(pieces.size())));
            const UnitInfo u = StatusRecord::parseUnitInfo(text);
            const Times t = times(u, now);
            Inputs in;
            in.layout = rng.bounded(2) ? "1.1" : "1.0";
            in.senderID = "ID1";
            in.nameFound = u.nameFound;
            in.workUnitName = u.name;
            in.download = t.download;
            in.due = t.due;
            in.progress = progressText(u);
            // The parsed due text goes into the unescaped last field so that arbitrary text,
            // including ";" and "///", also reaches that position.
            in.timePerPercent = u.dueText;
            const QString record = build(in);
            QCOMPARE(record.count(';'), 14);
            QVERIFY(!record.contains("///"));
            ++runs;
        }
        // A minimum count ensures the time limit did not end the loop before it tested anything
        // meaningful.
        QVERIFY(runs > 100);
    }
};

QTEST_GUILESS_MAIN(TestStatusRecord)
#include "tst_statusrecord.moc"
