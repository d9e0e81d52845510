#include "app/DockIconRenderer.h"
#include "app/ProgressTally.h"
#include "state/Eigenschaften.h"
#include "state/TextTable.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

// The tile's figures, and the rows that hold them, kept as rows change agree with a pass over
// the table.
class TestProgressTally : public QObject
{
    Q_OBJECT

    static QString randomProgress(QRandomGenerator &rng)
    {
        switch (rng.bounded(6)) {
        case 0:
            return QStringLiteral("?");
        case 1:
            return QStringLiteral("-%1 %").arg(rng.bounded(20));
        default:
            return QStringLiteral("%1 %").arg(rng.bounded(8) * 15); // many ties
        }
    }

    static QList<int> figures(const DockIconRenderer::Progress &p) { return {p.max1, p.max2, p.max3, p.count}; }

    // The rows of the three highest values by a sort of the whole table: highest first, the
    // earlier row first among equals.
    static QList<int> topRowsBySort(const TextTable &table)
    {
        QList<int> rows;
        for (int row = 0; row < table.rowCount(); ++row)
            rows.append(row);
        std::stable_sort(rows.begin(), rows.end(), [&table](int a, int b) {
            return DockIconRenderer::progressValue(table.cell(a, FcaProgress)) >
                   DockIconRenderer::progressValue(table.cell(b, FcaProgress));
        });
        return rows.mid(0, 3);
    }

private Q_SLOTS:
    // Random records (reported rows), new rows, cleared and replaced tables: the kept figures
    // are always those of a pass over the table.
    void followsTheTable()
    {
        QRandomGenerator rng(1707);
        TextTable table(FcaColumnCount), other(FcaColumnCount);
        TextTable *current = &table;
        ProgressTally tally;
        for (int step = 0; step < 2000; ++step) {
            const int what = int(rng.bounded(100));
            QList<int> changed;
            if (what < 70 && current->rowCount() > 0) {
                for (int k = int(rng.bounded(4)); k >= 0; --k) {
                    const int row = int(rng.bounded(current->rowCount()));
                    current->setCell(row, FcaProgress, randomProgress(rng));
                    changed << row;
                }
            } else if (what < 92) {
                QStringList row(FcaColumnCount);
                row[FcaProgress] = randomProgress(rng);
                changed << current->addRow(row);
            } else if (what < 97) {
                current->clear();
            } else {
                current = current == &table ? &other : &table; // another table altogether
            }
            if (rng.bounded(2))
                changed << 99999 << -1; // rows that do not exist are passed over
            tally.rowsChanged(*current, changed);
            QCOMPARE(figures(tally.progress()), figures(DockIconRenderer::highestProgress(*current)));
            QCOMPARE(tally.topRows(), topRowsBySort(*current));
        }
    }

    // A changed row one past the end of the table (its spare row) or further is refused:
    // nothing the tally keeps changes. The tally held more rows before (the table was
    // refilled shorter), so the places past its end are not empty.
    void refusesRowsPastTheEnd()
    {
        TextTable table(FcaColumnCount);
        const auto add = [&table](const char *progress) {
            QStringList row(FcaColumnCount);
            row[FcaProgress] = QString::fromLatin1(progress);
            return table.addRow(row);
        };
        for (int i = 0; i < 4; ++i)
            add("90 %");
        ProgressTally tally;
        tally.follow(table);
        table.clear();
        add("10 %");
        add("20 %");
        tally.rowsChanged(table, {});
        QCOMPARE(tally.topRows(), (QList<int>{1, 0}));

        tally.rowsChanged(table, {table.rowCount()});
        tally.rowsChanged(table, {table.rowCount() + 1, -1});
        QCOMPARE(tally.topRows(), (QList<int>{1, 0}));
        QCOMPARE(figures(tally.progress()), (QList<int>{20, 10, 0, 2}));

        // The row added next is counted once, with its own value.
        add("5 %");
        tally.rowsChanged(table, {2});
        QCOMPARE(tally.topRows(), (QList<int>{1, 0, 2}));
        QCOMPARE(figures(tally.progress()), (QList<int>{20, 10, 5, 3}));
    }

    // Rows written without being named are found by counting again.
    void recountFindsUnnamedWrites()
    {
        TextTable table(FcaColumnCount);
        for (const char *p : {"10 %", "20 %", "30 %"}) {
            QStringList row(FcaColumnCount);
            row[FcaProgress] = QString::fromLatin1(p);
            table.addRow(row);
        }
        ProgressTally tally;
        tally.follow(table);
        table.setCell(0, FcaProgress, QStringLiteral("90 %"));
        QCOMPARE(tally.progress().max1, 30);
        tally.recount(table);
        QCOMPARE(figures(tally.progress()), (QList<int>{90, 30, 20, 3}));
    }
};

QTEST_GUILESS_MAIN(TestProgressTally)
#include "tst_progresstally.moc"
