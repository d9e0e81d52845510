#include "state/Eigenschaften.h"

#include <QTest>

class TestTextTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetEigenschaften(); }

    void startValues()
    {
        const EigenschaftenState &e = Eigenschaften;
        for (const TextTable *t : {&e.FoldingClientArray, &e.LocalClientsArray, &e.LocalClientsProgPerHCache}) {
            QCOMPARE(t->highestIndex(), 0);
            QCOMPARE(t->rowCount(), 0);
            QCOMPARE(t->cell(0, 0), QString());
        }
        QCOMPARE(e.FoldingClientArray.columnCount(), 17);
        QCOMPARE(e.LocalClientsArray.columnCount(), 9);
        QCOMPARE(e.LocalClientsProgPerHCache.columnCount(), 3);
        QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.highestIndex(), 0);
        QCOMPARE(e.PrefLocalClientsArrayUnavailableClients.spare(), QString());
        QVERIFY(e.CPUUsageHistory.isEmpty());
        for (qint32 w : e.PrefMainWindowListBoxColumnWidths)
            QCOMPARE(w, 0);
    }

    void spareRowRule()
    {
        TextTable t(3);
        QCOMPARE(t.addRow({"a", "b", "c", "dropped"}), 0);
        QCOMPARE(t.highestIndex(), 1);
        QCOMPARE(t.row(0), (QStringList{"a", "b", "c"}));
        QCOMPARE(t.cell(1, 0), QString());
        QCOMPARE(t.addRow({"x"}), 1);
        QCOMPARE(t.row(1), (QStringList{"x", "", ""}));
        QCOMPARE(t.findRow(0, "X"), 1); // keys ignore letter case
        QCOMPARE(t.findRow(0, "X", Qt::CaseSensitive), -1);

        // The spare row and rows outside the table are never written.
        QVERIFY(!t.setCell(2, 0, "spare"));
        QVERIFY(!t.setCell(7, 0, "far"));
        QVERIFY(!t.setCell(-1, 0, "neg"));
        QVERIFY(!t.setCell(0, 3, "column"));
        QCOMPARE(t.cell(2, 0), QString());
        QVERIFY(t.setCell(0, 2, "C"));
        QCOMPARE(t.cell(0, 2), QStringLiteral("C"));

        // Clearing leaves the spare row; a stale row number reads as empty afterwards.
        t.clear();
        QCOMPARE(t.highestIndex(), 0);
        QCOMPARE(t.cell(1, 0), QString());
        QVERIFY(!t.setCell(1, 0, "stale"));
        QCOMPARE(t.highestIndex(), 0);
        QCOMPARE(t.addRow({"new"}), 0);
    }

    // A removal moves every later row up with all its columns; the spare row stays empty
    // and last, and indexes kept beside the table learn that rows moved.
    void removeRowMovesLaterRowsUp()
    {
        TextTable t(3);
        t.addRow({"a", "1", "x"});
        t.addRow({"b", "2", "y"});
        t.addRow({"c", "3", "z"});
        const quint64 before = t.generation();
        QVERIFY(t.removeRow(1));
        QVERIFY(t.generation() != before);
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.row(0), (QStringList{"a", "1", "x"}));
        QCOMPARE(t.row(1), (QStringList{"c", "3", "z"}));
        QCOMPARE(t.row(2), QStringList());
        QCOMPARE(t.cell(2, 0), QString());

        // The spare row and rows outside the table are never removed.
        QVERIFY(!t.removeRow(2));
        QVERIFY(!t.removeRow(-1));
        QVERIFY(!t.removeRow(9));
        QCOMPARE(t.rowCount(), 2);

        QVERIFY(t.removeRow(0));
        QVERIFY(t.removeRow(0));
        QCOMPARE(t.rowCount(), 0);
        QCOMPARE(t.addRow({"new"}), 0);
    }

    void unavailableList()
    {
        SpareList l;
        QCOMPARE(l.count(), 0);
        l.add("/a/client.cfg");
        QCOMPARE(l.highestIndex(), 1);
        QCOMPARE(l.spare(), QStringLiteral(" "));
        QCOMPARE(l.entries(), QStringList{"/a/client.cfg"});
        l.add("/b/client.cfg");
        QVERIFY(l.removeAt(0));
        QVERIFY(!l.removeAt(1)); // the spare element is not an entry
        QCOMPARE(l.entries(), QStringList{"/b/client.cfg"});
    }
};

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
