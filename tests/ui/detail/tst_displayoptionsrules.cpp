/*
 * Tests the rules behind the display options: reading the stored comma list of column flags into
 * ColumnFlags and writing it back, and mapping date styles between the stored preference and the
 * pop-up's row.
 */
#include "ui/detail/DisplayOptionsRules.h"

#include <QTest>

using namespace DisplayOptionsRules;

class TestDisplayOptionsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void flagsRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QString>("written");
        // The stored default has fourteen fields but is written back with fifteen; the missing
        // field reads as False.
        QTest::newRow("fourteen-field default")
            << DefaultColumns << QList<int>{1, 3, 6, 9}
            << "False,True,False,True,False,False,True,False,False,True,False,False,False,False,False,";
        QTest::newRow("empty") << "" << QList<int>{} << QString("False,").repeated(15);
        QTest::newRow("all, longer than fifteen")
            << QString("True,").repeated(20) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}
            << QString("True,").repeated(15);
        // Only "true" in any letter case, with blanks around it, counts as on; "yes" is off.
        QTest::newRow("letter case and blanks read as the list reads them")
            << "true, TRUE ,yes,False" << QList<int>{0, 1} << "True,True," + QString("False,").repeated(13);
    }
    void flagsRoundTrip()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, on);
        QFETCH(QString, written);
        const ColumnFlags flags = flagsFromText(stored);
        QList<int> got;
        for (int d = 0; d < ColumnCount; ++d)
            if (flags[size_t(d)])
                got.append(d);
        QCOMPARE(got, on);
        QCOMPARE(flagsText(flags), written);
        // Reading the written text again must give the same flags, so the text is stable after one
        // write.
        QCOMPARE(flagsFromText(written), flags);
    }

    void dateStyles()
    {
        QCOMPARE(dateStyleItems().size(), 8);
        QCOMPARE(dateStyleItems().at(3), QString("Gekürzt, Datum und Uhrzeit"));
        QCOMPARE(popupRow(0), 0);
        QCOMPARE(popupRow(7), 7);
        // Styles the pop-up does not offer: nothing selected, and the stored style is kept.
        for (int stored : {8, -1, 42}) {
            QCOMPARE(popupRow(stored), -1);
            QCOMPARE(styleToStore(-1, stored), stored);
        }
        QCOMPARE(styleToStore(2, 42), 2);
        QCOMPARE(styleToStore(0, 5), 0); // row 0 is a style, not "nothing selected"
        QCOMPARE(styleToStore(-1, 0), 0);
        // A row beyond the eight offered also keeps the stored style.
        QCOMPARE(styleToStore(8, 5), 5);
    }
};

QTEST_GUILESS_MAIN(TestDisplayOptionsRules)
#include "tst_displayoptionsrules.moc"
