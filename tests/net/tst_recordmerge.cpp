/*
 * Checks RecordMerge, which folds status records of two payload layouts ("1.1" keyed by sender ID,
 * "1.0" keyed by address) into a TextTable of FcaColumnCount columns and finds rows through a
 * RowIndex. Each test feeds semicolon-joined payloads built by rec11 or rec10 through Read11Data
 * or Read10Data, then checks the rows, the cells and the returned Result. m_index is a member, so
 * all test functions run against the same index; several tests check that lookups stay right when
 * that index meets a cleared table, rows added by hand or another table. splitRecord and cleanDate
 * are also tested alone, the latter against DateFunctions::CleanDateString.
 */
#include "net/RecordMerge.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

// Merging received status records into the all-clients table.
class TestRecordMerge : public QObject
{
    Q_OBJECT

    RecordMerge::RowIndex m_index;

    // Builds a 15-field layout-1.1 payload. The merge test shows where the fields land: fields 0
    // to 9 fill columns 0 to 9, fields 10 to 13 move to columns 11 to 14, and field 14 goes to
    // column 16, leaving column 10 for the arrival time and column 15 for the mark.
    static QString rec11(const QString &sender, const QString &machine, const QString &progress = "45 %",
                         const QString &protein = "p1", const QString &due = "3800000100")
    {
        return QStringList{sender, "10.0.0.1", machine,      "anon", "42",
                           "1",    protein,    "3800000000", due,    progress,
                           "host", "99.5",     "97.25",      "3",    "600:600@3800000500"}
            .join(';');
    }
    // Builds a 15-field layout-1.0 payload, which has no sender ID: the address comes first and
    // the machine ID second, so each field sits one column to the left of the column it fills, as
    // the "1.0 dates get German month names" case shows.
    static QString rec10(const QString &address, const QString &machine, const QString &progress = "45 %")
    {
        // The two dates are given as a month name and as a month number; both should come out with
        // the same German month name.
        return QStringList{address, machine,   "anon", "42", "2", "p1", "March 4 07:05:09", "3 4 07:05:09", progress,
                           "-",     "oldhost", "50",   "40", "1", ""}
            .join(';');
    }

private Q_SLOTS:
    // Every payload must give exactly 15 fields: text after the fifteenth separator is dropped and
    // missing fields are filled with empty strings.
    void splitRecord_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("fields");
        QStringList fifteen;
        for (int i = 1; i <= 15; ++i)
            fifteen << QString::number(i);
        QStringList nine = fifteen.mid(0, 9);
        QStringList nineFilled = nine;
        while (nineFilled.size() < 15)
            nineFilled << QString();
        // A trailing separator must yield an empty fifteenth field rather than fourteen fields.
        QStringList trailing = fifteen;
        trailing[14] = QString();

        QTest::newRow("fifteen") << fifteen.join(';') << fifteen;
        QTest::newRow("text after the fifteenth separator dropped") << (fifteen.join(';') + ";16;17") << fifteen;
        QTest::newRow("nine fields") << nine.join(';') << nineFilled;
        QTest::newRow("ends with a separator") << trailing.join(';') << trailing;
        // QList<QString>(15) makes fifteen default strings, so an empty payload still yields a
        // full record.
        QTest::newRow("empty") << QString() << QStringList(QList<QString>(15));
    }
    void splitRecord()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, fields);
        QCOMPARE(RecordMerge::splitRecord(payload), fields);
    }

    // Each case merges its records in order into an empty table ("layout|now|payload") and then
    // checks the number of real rows and single cells ("row,column=value").
    void merge_data()
    {
        // Each record is "layout|now|payload"; any layout other than "1.1" is sent to Read10Data.
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("checks");

        // Column 10 takes the now value (1000), and column 15 is "0:" followed by the number in
        // the progress text, so "45 %" gives "0:45". Row 1 is the spare row and must read empty.
        QTest::newRow("first record fills row 0") << QStringList{"1.1|1000|" + rec11("ID1", "1")} << 1
                                                  << QStringList{"0,0=ID1",
                                                                 "0,1=10.0.0.1",
                                                                 "0,2=1",
                                                                 "0,3=anon",
                                                                 "0,4=42",
                                                                 "0,5=1",
                                                                 "0,6=p1",
                                                                 "0,7=3800000000",
                                                                 "0,8=3800000100",
                                                                 "0,9=45 %",
                                                                 "0,10=1000",
                                                                 "0,11=host",
                                                                 "0,12=99.5",
                                                                 "0,13=97.25",
                                                                 "0,14=3",
                                                                 "0,15=0:45",
                                                                 "0,16=600:600@3800000500",
                                                                 "1,0="};
        // Progress and time follow the newer record, but the mark in column 15 keeps the value
        // written when the row was added.
        QTest::newRow("same client again updates its row and keeps its mark")
            << QStringList{"1.1|1000|" + rec11("ID1", "1", "45 %"), "1.1|1300|" + rec11("ID1", "1", "50 %")} << 1
            << QStringList{"0,9=50 %", "0,10=1300", "0,15=0:45"};
        // The key cells take the letter case of the latest record.
        QTest::newRow("sender ID and machine ID compared without letter case")
            << QStringList{"1.1|1000|" + rec11("ID1", "a1"), "1.1|1001|" + rec11("id1", "A1")} << 1
            << QStringList{"0,0=id1", "0,2=A1"};
        // A row is identified by sender ID together with machine ID, so a different machine ID
        // gives a new row.
        QTest::newRow("two clients on one computer")
            << QStringList{"1.1|1|" + rec11("ID1", "1"), "1.1|2|" + rec11("ID1", "2")} << 2
            << QStringList{"0,2=1", "1,2=2"};
        QTest::newRow("two computers with machine ID 1")
            << QStringList{"1.1|1|" + rec11("ID1", "1"), "1.1|2|" + rec11("ID2", "1")} << 2
            << QStringList{"0,0=ID1", "1,0=ID2"};
        // Progress without a number leaves the mark as just "0:".
        QTest::newRow("progress ? gives the mark 0:")
            << QStringList{"1.1|1|" + rec11("ID1", "1", "?")} << 1 << QStringList{"0,9=?", "0,15=0:"};
        QTest::newRow("progress 100 %") << QStringList{"1.1|1|" + rec11("ID1", "1", "100 %")} << 1
                                        << QStringList{"0,15=0:100"};
        // "-" for protein or due time is written as "nicht vorhanden", while an empty protein
        // stays empty; the second record has another sender, so it takes row 1.
        QTest::newRow("missing protein and due time")
            << QStringList{"1.1|1|" + rec11("ID1", "1", "45 %", "-", "-"), "1.1|1|" + rec11("ID2", "1", "45 %", "")}
            << 2 << QStringList{"0,6=nicht vorhanden", "0,8=nicht vorhanden", "1,6="};
        // Column 0 stays empty because layout 1.0 carries no sender ID; both date forms become
        // "März 4 07:05:09".
        QTest::newRow("1.0 dates get German month names") << QStringList{"1.0|5|" + rec10("10.0.0.9", "3")} << 1
                                                          << QStringList{"0,0=",
                                                                         "0,1=10.0.0.9",
                                                                         "0,2=3",
                                                                         "0,5=2",
                                                                         "0,6=p1",
                                                                         QString::fromUtf8("0,7=März 4 07:05:09"),
                                                                         QString::fromUtf8("0,8=März 4 07:05:09"),
                                                                         "0,9=45 %",
                                                                         "0,10=5",
                                                                         "0,11=oldhost",
                                                                         "0,12=50",
                                                                         "0,13=40",
                                                                         "0,14=1",
                                                                         "0,15=0:45",
                                                                         "0,16="};
        // A layout-1.0 row has no sender ID, so a later 1.1 record of the same client finds no
        // match and adds row 1.
        QTest::newRow("1.0 then 1.1 of the same client: two rows")
            << QStringList{"1.0|1|" + rec10("10.0.0.1", "1"), "1.1|2|" + rec11("ID1", "1")} << 2
            << QStringList{"0,0=", "1,0=ID1"};
        // Layout 1.0 matches on address plus machine ID, finds the 1.1 row and updates its other
        // cells but leaves the sender ID as it was.
        QTest::newRow("1.1 then 1.0 from the same address: one row, sender ID kept")
            << QStringList{"1.1|1|" + rec11("ID1", "1"), "1.0|2|" + rec10("10.0.0.1", "1")} << 1
            << QStringList{"0,0=ID1", "0,11=oldhost", "0,10=2"};
        // Fields missing from a short record come out empty, and the mark is "0:" since there is
        // no progress.
        QTest::newRow("a 1.1 record of nine fields")
            << QStringList{"1.1|1|ID1;10.0.0.1;1;anon;42;1;p1;3800000000;3800000100"} << 1
            << QStringList{"0,9=", "0,11=", "0,12=", "0,13=", "0,14=", "0,16=", "0,15=0:"};
        // Records with an empty key add no row, so row 0 is the spare row and is empty.
        QTest::newRow("empty sender ID is ignored")
            << QStringList{"1.1|1|" + rec11("", "1"), "1.1|1|" + rec11("", "2")} << 0 << QStringList{"0,2="};
        QTest::newRow("empty address is ignored")
            << QStringList{"1.1|1|" + rec11("ID1", "1"), "1.0|1|" + rec10("", "1")} << 1 << QStringList{"0,11=host"};
        // The separator splits "p;1" into two fields, so "1" lands in the start-date column and
        // cleans to "Januar ", every later field moves one column right, and the sixteenth field
        // "x" is dropped.
        QTest::newRow("a separator inside a value shifts the later fields")
            << QStringList{"1.1|1|ID1;10.0.0.1;1;anon;42;1;p;1;3800000000;3800000100;45 %;host;1;1;0;x"} << 1
            << QStringList{"0,6=p", "0,7=Januar ", "0,8=3800000000", "0,9=3800000100", "0,16=0"};
        // An empty payload gives an empty sender ID, so nothing is added.
        QTest::newRow("empty payload") << QStringList{"1.1|1|"} << 0 << QStringList{};
    }
    void merge()
    {
        QFETCH(QStringList, records);
        QFETCH(int, rows);
        QFETCH(QStringList, checks);
        TextTable table(FcaColumnCount);
        for (const QString &r : records) {
            // section(2) with no end takes everything after the second '|', so a payload
            // containing '|' stays whole.
            const QString layout = r.section('|', 0, 0);
            const qint64 now = r.section('|', 1, 1).toLongLong();
            const QString payload = r.section('|', 2);
            if (layout == "1.1")
                RecordMerge::Read11Data(table, m_index, payload, now);
            else
                RecordMerge::Read10Data(table, m_index, payload, now);
        }
        // cell(rows, c) reads the row just past the last real one; the table must keep it empty
        // after any merge.
        QCOMPARE(table.rowCount(), rows);
        // The spare row stays empty.
        for (int c = 0; c < FcaColumnCount; ++c)
            QCOMPARE(table.cell(rows, c), QString());
        for (const QString &check : checks) {
            const int row = check.section(',', 0, 0).toInt();
            // The column is the text between the first ',' and the first '='; the expected value
            // is everything after the first '=', and an empty value means the cell must be empty.
            const int column = check.section(',', 1).section('=', 0, 0).toInt();
            const QString value = check.section('=', 1);
            QVERIFY2(table.cell(row, column) == value,
                     qPrintable(QString("%1: got '%2'").arg(check, table.cell(row, column))));
        }
    }

    // The Result outcome separates a new row from an update of a known one; a record with an empty
    // key gets EmptyKey and row -1.
    void outcomes()
    {
        TextTable table(FcaColumnCount);
        QCOMPARE(RecordMerge::Read11Data(table, m_index, rec11("ID1", "1"), 1).outcome, RecordMerge::Outcome::Added);
        QCOMPARE(RecordMerge::Read11Data(table, m_index, rec11("ID1", "1"), 2).outcome, RecordMerge::Outcome::Updated);
        const RecordMerge::Result ignored = RecordMerge::Read11Data(table, m_index, rec11("", "1"), 3);
        QCOMPARE(ignored.outcome, RecordMerge::Outcome::EmptyKey);
        QCOMPARE(ignored.row, -1);
    }

    // A flood of forged keys cannot grow the table beyond its limit; known clients still update.
    // Rows are found through an index; it must agree with a walk over the table from row 0
    // whatever happened to the table in between.
    void lookupFollowsTableChanges()
    {
        TextTable t(FcaColumnCount);
        using RecordMerge::Read10Data;
        using RecordMerge::Read11Data;
        // Builds a 1.1 record with a chosen address, so one client can be moved between addresses.
        auto at = [](const QString &sender, const QString &machine, const QString &address) {
            QStringList f = rec11(sender, machine).split(';');
            f[1] = address;
            return f.join(';');
        };
        // Same index, table t starts empty, so the first record takes row 0.
        QCOMPARE(Read11Data(t, m_index, at("ID1", "1", "10.0.0.1"), 1).row, 0);
        QCOMPARE(Read10Data(t, m_index, rec10("10.0.0.1", "1"), 2).row, 0);     // same address and machine
        QCOMPARE(Read11Data(t, m_index, at("id1", "1", "10.0.0.2"), 3).row, 0); // key case ignored; address moves
        QCOMPARE(Read10Data(t, m_index, rec10("10.0.0.1", "1"), 4).row, 1);     // the old address is nobody's now
        QCOMPARE(Read10Data(t, m_index, rec10("10.0.0.2", "1"), 5).row, 0);
        QCOMPARE(Read10Data(t, m_index, rec10("10.0.0.1", "1"), 6).row, 1);
        t.addRow({"ID9", "10.0.0.9", "7"}); // a row not made by a merge
        // The row added by hand is found by key, so the lookup covers rows the index did not
        // create.
        QCOMPARE(Read11Data(t, m_index, rec11("ID9", "7"), 7).row, 2);
        // After clear, ID1 gets row 0 again and the table holds one row, so entries left from the
        // rows before the clear must not be used.
        t.clear();
        QCOMPARE(Read11Data(t, m_index, rec11("ID1", "1"), 8).row, 0);
        QCOMPARE(t.rowCount(), 1);
        TextTable other(FcaColumnCount); // another table, same keys
        // The index is shared with a second table: ID5 is new in both, so it takes row 0 in other
        // and row 1 in t.
        QCOMPARE(Read11Data(other, m_index, rec11("ID5", "5"), 9).row, 0);
        QCOMPARE(Read11Data(t, m_index, rec11("ID5", "5"), 9).row, 1);
    }

    // The row a record goes to is always the first row with its key, as a walk over the table
    // from row 0 finds it: over random records of both layouts with clashing keys (letter
    // case, the same address and machine ID under several senders, separators a peer may send
    // inside a key), rows added without a merge and cleared tables.
    void indexAgreesWithFirstMatch()
    {
        // Keys are built from this character in many positions so that joining sender and machine
        // with it could make two keys read alike.
        const QString us(QChar(0x1f));
        const QStringList senders{"s", "S", "t", "s" + us, us + "1", "s" + us + "1", "\u00C4", "\u00E4", "IDZ", "idz"};
        const QStringList machines{"1", "2", us, "1" + us, us + "1"};
        const QStringList addresses{"10.0.0.1", "10.0.0.2", "A", "a", "10.0.0.1" + us};
        // Reference lookup: a plain walk from row 0 comparing key column and machine ID without
        // letter case; the merge must pick the same row.
        auto firstMatch = [](const TextTable &t, int column, const QString &key, const QString &machine) {
            for (int r = 0; r < t.rowCount(); ++r)
                if (t.cell(r, column).compare(key, Qt::CaseInsensitive) == 0 &&
                    t.cell(r, FcaMachineID).compare(machine, Qt::CaseInsensitive) == 0)
                    return r;
            return -1;
        };
        // A fixed seed makes every run replay the same 6000 steps, so a failing step number can be
        // reproduced.
        QRandomGenerator rng(4711);
        TextTable t(FcaColumnCount);
        RecordMerge::RowIndex index;
        for (int step = 0; step < 6000; ++step) {
            // what from 0 to 99 picks the step: 0 clears the table (1 %), 1 and 2 add a row by
            // hand (2 %), 3 to 69 merge a 1.1 record (67 %) and 70 to 99 merge a 1.0 record (30
            // %).
            const int what = int(rng.bounded(100));
            if (what == 0) {
                t.clear();
                continue;
            }
            const QString sender = senders.at(rng.bounded(senders.size()));
            const QString machine = machines.at(rng.bounded(machines.size()));
            const QString address = addresses.at(rng.bounded(addresses.size()));
            if (what < 3) {
                t.addRow({sender, address, machine}); // a row not made by a merge
                continue;
            }
            const bool layout11 = what < 70;
            const int column = layout11 ? FcaSenderID : FcaIPAddress;
            const QString key = layout11 ? sender : address;
            // The expected row is taken before the merge, because an added row would otherwise
            // match itself.
            const int expected = firstMatch(t, column, key, machine);
            const int rowsBefore = t.rowCount();
            QStringList f = (layout11 ? rec11(sender, machine) : rec10(address, machine)).split(';');
            // The 1.1 record also carries the random address, so later 1.0 records can find its
            // row by address.
            if (layout11)
                f[1] = address;
            const RecordMerge::Result r = layout11 ? RecordMerge::Read11Data(t, index, f.join(';'), step)
                                                   : RecordMerge::Read10Data(t, index, f.join(';'), step);
            const QByteArray where = QStringLiteral("step %1").arg(step).toUtf8();
            if (expected >= 0) {
                QVERIFY2(r.outcome == RecordMerge::Outcome::Updated, where);
                QVERIFY2(r.row == expected, qPrintable(QStringLiteral("%1: row %2, first match %3")
                                                           .arg(QString::fromUtf8(where))
                                                           .arg(r.row)
                                                           .arg(expected)));
            } else {
                // A key with no match must be appended, so its row equals the row count before the
                // merge.
                QVERIFY2(r.outcome == RecordMerge::Outcome::Added && r.row == rowsBefore, where);
            }
        }
    }

    // Rows 0 and 1 share an address and machine ID; row 0 moves to another address and a
    // later row takes the old one: a layout-"1.0" record of that address still updates row 1.
    void laterDuplicateIsNotPicked()
    {
        TextTable t(FcaColumnCount);
        auto at = [](const QString &sender, const QString &address) {
            QStringList f = rec11(sender, "1").split(';');
            f[1] = address;
            return f.join(';');
        };
        QCOMPARE(RecordMerge::Read11Data(t, m_index, at("S0", "10.0.0.1"), 1).row, 0);
        QCOMPARE(RecordMerge::Read11Data(t, m_index, at("S1", "10.0.0.1"), 2).row, 1);
        QCOMPARE(RecordMerge::Read11Data(t, m_index, at("S0", "10.0.0.9"), 3).row, 0);
        QCOMPARE(RecordMerge::Read11Data(t, m_index, at("S2", "10.0.0.1"), 4).row, 2);
        // The 1.0 lookup must return the first row holding the address, row 1, not the later row
        // 2.
        QCOMPARE(RecordMerge::Read10Data(t, m_index, rec10("10.0.0.1", "1"), 5).row, 1);
    }

    // Two clients whose sender and machine IDs would read alike if joined by a separator that
    // a peer may send: each is its own client. With a full table the new one is turned away,
    // and the known one still updates its row every time.
    void keysCannotCollide()
    {
        const QString us(QChar(0x1f));
        TextTable table(FcaColumnCount);
        const int full = RecordMerge::MaxFoldingClientRows;
        // Fills all but one row, so the known client takes the last free row, at index full - 1.
        for (int i = 0; i < full - 1; ++i)
            table.addRow({QStringLiteral("ID%1").arg(i), "10.0.0.1", "1"});
        const QString known = rec11("a" + us + "b", "c", "10 %");
        QCOMPARE(RecordMerge::Read11Data(table, m_index, known, 1).row, full - 1);
        for (int round = 0; round < 3; ++round) {
            // The two keys are sender "a" + us + "b" with machine "c" and sender "a" with machine
            // "b" + us + "c"; joined with us both would read the same, but they must stay two
            // clients.
            const RecordMerge::Result stranger = RecordMerge::Read11Data(table, m_index, rec11("a", "b" + us + "c"), 2);
            QCOMPARE(stranger.outcome, RecordMerge::Outcome::TableFull);
            const RecordMerge::Result again = RecordMerge::Read11Data(
                table, m_index, rec11("a" + us + "b", "c", QStringLiteral("%1 %").arg(20 + round)), 3);
            QCOMPARE(again.outcome, RecordMerge::Outcome::Updated);
            QCOMPARE(again.row, full - 1);
        }
        // The last round wrote 20 + 2, so the known row holds "22 %" and the table never grew past
        // full rows.
        QCOMPARE(table.cell(full - 1, FcaProgress), QStringLiteral("22 %"));
        QCOMPARE(table.rowCount(), full);
    }

    // The date cleaning of the merge gives what DateFunctions::CleanDateString gives.
    void cleanDateAsCleanDateString_data()
    {
        // The data covers numbers around the month range, padded and spaced numbers, a very long
        // number, empty and "-" values and names already spelled out.
        QTest::addColumn<QString>("date");
        for (const char *d : {"3800000000",
                              "0",
                              "",
                              "-",
                              "5",
                              "10",
                              "11",
                              "12",
                              "13",
                              "1",
                              "01",
                              "120000",
                              "123",
                              "1 4 07:05:09",
                              "12 31 23:59:59",
                              "March 4 07:05:09",
                              "maerz",
                              "M\u008Arz 4",
                              " 3",
                              "3 ",
                              "9999999999999999999999",
                              "nicht vorhanden"})
            QTest::newRow(d) << QString::fromUtf8(d);
    }
    void cleanDateAsCleanDateString()
    {
        QFETCH(QString, date);
        QCOMPARE(RecordMerge::cleanDate(date), DateFunctions::CleanDateString(date));
        // Seeding from the hash of the row gives each data row its own digit strings, the same on
        // every run.
        QRandomGenerator rng(qHash(date));
        for (int i = 0; i < 200; ++i) {
            QString digits;
            // Strings of 0 to 11 random digits, the empty string included, must also clean alike.
            for (int n = int(rng.bounded(12)); n > 0; --n)
                digits += QChar(u'0' + rng.bounded(10));
            QCOMPARE(RecordMerge::cleanDate(digits), DateFunctions::CleanDateString(digits));
        }
    }

    // The table holds 10,000 clients: the 10,000th is taken, the next one is turned away.
    void tableLimit()
    {
        TextTable table(FcaColumnCount);
        // 9999 rows added by hand, so the merge adds the 10,000th row.
        for (int i = 0; i < 9999; ++i)
            table.addRow({QStringLiteral("ID%1").arg(i), "10.0.0.1", "1"});
        const RecordMerge::Result last = RecordMerge::Read11Data(table, m_index, rec11("ID9999", "1"), 4);
        QCOMPARE(last.outcome, RecordMerge::Outcome::Added);
        QCOMPARE(table.rowCount(), 10000);
        QCOMPARE(RecordMerge::MaxFoldingClientRows, 10000);

        // A new key on a full table gives TableFull and adds no row.
        const RecordMerge::Result full = RecordMerge::Read11Data(table, m_index, rec11("IDnew", "1"), 5);
        QCOMPARE(full.outcome, RecordMerge::Outcome::TableFull);
        QCOMPARE(table.rowCount(), RecordMerge::MaxFoldingClientRows);

        // A known key still updates on a full table: ID9999 stays in row 9999, and its last-update
        // cell takes the now value 6.
        const RecordMerge::Result known = RecordMerge::Read11Data(
            table, m_index, rec11(QStringLiteral("ID%1").arg(RecordMerge::MaxFoldingClientRows - 1), "1"), 6);
        QCOMPARE(known.outcome, RecordMerge::Outcome::Updated);
        QCOMPARE(known.row, RecordMerge::MaxFoldingClientRows - 1);
        QCOMPARE(table.cell(known.row, FcaLastUpdateTime), QStringLiteral("6"));
    }

    // Random records: the merge never fails, every row keeps 17 columns, nothing lands on a
    // row without a key, and the spare row stays empty.
    void fuzz()
    {
        // The alphabet holds several separators, so random payloads split into many short, often
        // empty fields.
        QRandomGenerator rng(77031);
        const QString alphabet = QString::fromUtf8("ab;;;1 %-:@/\\\xC3\xA4\t\r\nID");
        TextTable table(FcaColumnCount);
        QElapsedTimer clock;
        clock.start();
        int runs = 0;
        // The loop stops at 50,000 runs or 1.5 seconds, whichever comes first, so the number of
        // runs depends on the machine.
        while (runs < 50000 && clock.elapsed() < 1500) {
            QString payload;
            const int length = rng.bounded(60);
            for (int i = 0; i < length; ++i)
                payload += alphabet.at(rng.bounded(int(alphabet.size())));
            if (rng.bounded(2))
                RecordMerge::Read11Data(table, m_index, payload, runs);
            else
                RecordMerge::Read10Data(table, m_index, payload, runs);
            ++runs;
        }
        QVERIFY(table.rowCount() <= RecordMerge::MaxFoldingClientRows);
        for (int r = 0; r < table.rowCount(); ++r) {
            QCOMPARE(table.row(r).size(), FcaColumnCount);
            // Every row must have a sender ID or an address, the key of one layout or the other.
            QVERIFY(!table.cell(r, FcaSenderID).isEmpty() || !table.cell(r, FcaIPAddress).isEmpty());
        }
        for (int c = 0; c < FcaColumnCount; ++c)
            QVERIFY(table.cell(table.rowCount(), c).isEmpty());
    }
};

// The class is declared in this .cpp file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_GUILESS_MAIN(TestRecordMerge)
#include "tst_recordmerge.moc"
