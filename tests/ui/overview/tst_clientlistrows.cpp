/*
 * Checks that ClientListRows, which follows a client table one change at a time, ends each step
 * with the same rows, order, status figures and table writes as a build of the whole table from
 * scratch. A seeded random run edits rows, adds clients, moves the clock both ways, changes the
 * sort and the checkpoint setting, and clears the table. After each step the list is updated,
 * resorted or rebuilt, then compared with buildRows and sortRows over a twin table that saw the
 * same edits. Mirror replays the list's observer calls on its own copy and notes calls out of
 * place in fault. A second test checks which name goes beside the highest progress.
 */
#include "state/Eigenschaften.h"
#include "state/TextTable.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListRows.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace ClientListRules;

namespace {

// The clock second the runs start from; every generated time is an offset from the running now.
constexpr qint64 Start = 3'900'000'000;

// Gives each date a text that depends only on its whole seconds and style, e.g. 3900000000.7 with
// style 4 gives "D3900000000/4", so both builds format alike.
QString fakeDate(double seconds, int style)
{
    return QStringLiteral("D%1/%2").arg(qint64(seconds)).arg(style);
}

// Keeps a copy of the list as a model's view would, from the observer's calls alone, and
// checks that each call comes in its place (begin before end, rows in range).
class Mirror : public ClientListRows::Observer
{
public:
    // The list must outlive the Mirror: end calls copy rows out of it, after the list already
    // holds them.
    explicit Mirror(const ClientListRows &rows) : m_rows(rows) {}
    // Built only from observer calls; at each step it must equal the fresh build's rows.
    std::vector<HiddenRow> shown;
    // Empty while every call came in its place; a later fault overwrites an earlier one.
    QString fault;

    void beginInsertRows(int first, int last) override
    {
        expectIdle("insert");
        // Inserting may start at the current size, which appends: with 3 rows, insert 3..4 adds
        // two at the end.
        if (first < 0 || first > int(shown.size()) || last < first)
            fault = QStringLiteral("insert %1..%2 of %3").arg(first).arg(last).arg(shown.size());
        m_pending = Pending::Insert;
        m_first = first;
        m_last = last;
    }
    void endInsertRows() override
    {
        expect(Pending::Insert);
        // Rows are read from the list at their new positions first..last, ascending, so each
        // insert lands before the rows that follow it.
        for (int p = m_first; p <= m_last; ++p)
            shown.insert(shown.begin() + p, *m_rows.at(p));
    }
    void beginRemoveRows(int first, int last) override
    {
        expectIdle("remove");
        // Only rows that exist may be removed.
        if (first < 0 || last >= int(shown.size()) || last < first)
            fault = QStringLiteral("remove %1..%2 of %3").arg(first).arg(last).arg(shown.size());
        m_pending = Pending::Remove;
        m_first = first;
        m_last = last;
    }
    void endRemoveRows() override
    {
        expect(Pending::Remove);
        // The range is inclusive, hence the + 1.
        shown.erase(shown.begin() + m_first, shown.begin() + m_last + 1);
    }
    void beginMoveRow(int from, int before) override
    {
        expectIdle("move");
        // `before` counts positions before the row is taken out, so before == from or from + 1
        // would leave it where it is.
        if (from < 0 || from >= int(shown.size()) || before < 0 || before > int(shown.size()) || before == from ||
            before == from + 1)
            fault = QStringLiteral("move %1 before %2 of %3").arg(from).arg(before).arg(shown.size());
        m_pending = Pending::Move;
        m_first = from;
        m_last = before;
    }
    void endMoveRow() override
    {
        expect(Pending::Move);
        HiddenRow moving = shown[size_t(m_first)];
        shown.erase(shown.begin() + m_first);
        // A row moving down lands one place above `before` once it is erased: from 1 before 5 in 8
        // rows, it is inserted at 4; moving up, from 5 before 1, it goes to 1.
        shown.insert(shown.begin() + (m_last > m_first ? m_last - 1 : m_last), moving);
    }
    void beginReorder() override
    {
        expectIdle("reorder");
        m_pending = Pending::Reorder;
    }
    void endReorder(const std::vector<int> &newPosition) override
    {
        expect(Pending::Reorder);
        const int n = m_rows.count();
        // newPosition is indexed by old position; a reorder keeps the row count, so the list's
        // count must equal the copy's.
        if (n != int(shown.size()) || newPosition.size() != shown.size()) {
            fault = QStringLiteral("reorder of %1 rows to %2").arg(shown.size()).arg(n);
            return;
        }
        // Every row still in the list went to one place of its own, and shows there what it
        // showed (only rows of the same clients are followed to their places).
        std::vector<char> taken(shown.size(), 0);
        for (size_t p = 0; p < newPosition.size(); ++p) {
            const int q = newPosition[p];
            // std::exchange marks place q taken and returns whether it already was, so two rows
            // sent to one place are caught; -1 names no place.
            if (q < -1 || q >= n || (q >= 0 && std::exchange(taken[size_t(q)], 1)))
                fault = QStringLiteral("row %1 goes to %2").arg(p).arg(q);
            else if (q >= 0 && (*m_rows.at(q))[DcArrayRow] != shown[p][DcArrayRow])
                fault = QStringLiteral("row %1 goes to %2, another client").arg(p).arg(q);
        }
        // After the checks the copy takes the list's rows wholesale; their contents are checked
        // against the fresh build by the caller.
        for (int p = 0; p < n; ++p)
            shown[size_t(p)] = *m_rows.at(p);
    }
    void rowsChanged(int first, int last) override
    {
        // A change has no begin of its own but must not fall inside an open begin/end pair.
        expectIdle("change");
        for (int p = first; p <= last; ++p) {
            // Each changed position must exist in both the copy and the list.
            if (p < 0 || p >= int(shown.size()) || !m_rows.at(p)) {
                fault = QStringLiteral("change %1 of %2").arg(p).arg(shown.size());
                return;
            }
            shown[size_t(p)] = *m_rows.at(p);
        }
    }

private:
    // Which begin is open; None between pairs.
    enum class Pending { None, Insert, Remove, Move, Reorder };
    void expectIdle(const char *what)
    {
        if (m_pending != Pending::None)
            fault = QStringLiteral("%1 inside another change").arg(QLatin1String(what));
    }
    void expect(Pending p)
    {
        if (m_pending != p)
            fault = QStringLiteral("end without its begin");
        // Reset even after a fault, so one bad end does not make every later call look misplaced.
        m_pending = Pending::None;
    }
    const ClientListRows &m_rows;
    Pending m_pending = Pending::None;
    // For a move, m_last holds the `before` position.
    int m_first = 0, m_last = 0;
};

// Two tables that see the same edits: one followed by ClientListRows, one built afresh.
struct Twin
{
    // Written by ClientListRows as it follows the table.
    TextTable followed{FcaColumnCount};
    // Written only by buildRows; comparing the two row by row checks that the list's table writes
    // equal a fresh build's.
    TextTable fresh{FcaColumnCount};

    void set(int row, int column, const QString &value)
    {
        followed.setCell(row, column, value);
        fresh.setCell(row, column, value);
    }
    void add(const QStringList &row)
    {
        followed.addRow(row);
        fresh.addRow(row);
    }
    void clear()
    {
        followed.clear();
        fresh.clear();
    }
};

// Value ranges are small so names, addresses, users, percentages and times repeat, giving ties in
// every sort column; `id` makes the sender ID.
QStringList randomRow(QRandomGenerator &rng, int id, qint64 now)
{
    static const char *const statuses[] = {"1", "2", "0", "I", "X", "S", "O"};
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = QStringLiteral("S%1").arg(id);
    row[FcaIPAddress] = QStringLiteral("10.0.%1.%2").arg(rng.bounded(3)).arg(rng.bounded(12));
    row[FcaMachineID] = QString::number(rng.bounded(3));
    row[FcaUserName] = QStringLiteral("u%1").arg(rng.bounded(4));
    row[FcaTeamNumber] = QString::number(rng.bounded(3));
    row[FcaClientStatus] = QString::fromLatin1(statuses[rng.bounded(7)]);
    row[FcaProteinName] = QStringLiteral("p%1").arg(rng.bounded(5));
    // One download time in six is "0"; one due time in six is text that is not a number.
    row[FcaDownloadTime] = rng.bounded(6) == 0 ? QStringLiteral("0") : QString::number(now - rng.bounded(90000));
    row[FcaDueTime] =
        rng.bounded(6) == 0 ? QStringLiteral("nicht vorhanden") : QString::number(now + rng.bounded(9000));
    // Whole and broken percentages, ties, "?" and a few far beyond 100.
    switch (rng.bounded(8)) {
    case 0:
        row[FcaProgress] = QStringLiteral("?");
        break;
    case 1:
        row[FcaProgress] = QStringLiteral("%1.%2 %").arg(rng.bounded(100)).arg(rng.bounded(10));
        break;
    case 2:
        // 99, or 100 to 102.
        row[FcaProgress] = QStringLiteral("%1 %").arg(rng.bounded(2) ? 99 : 100 + rng.bounded(3));
        break;
    default:
        row[FcaProgress] = QStringLiteral("%1 %").arg(rng.bounded(101));
    }
    row[FcaLastUpdateTime] = QString::number(now - rng.bounded(1400));
    row[FcaComputerName] = QStringLiteral("Rechner%1").arg(rng.bounded(6));
    // One CPU reading in five is "-".
    row[FcaCPUUsageLast] = rng.bounded(5) == 0 ? QStringLiteral("-") : QString::number(rng.bounded(1000) / 10.0);
    row[FcaCPUUsageAverage] = QString::number(rng.bounded(100));
    row[FcaGroupCode] = QString::number(rng.bounded(13));
    // Empty in a third of the rows, else two numbers joined by a colon.
    row[FcaCheckpointMark] =
        rng.bounded(3) == 0 ? QString() : QStringLiteral("%1:%2").arg(rng.bounded(3)).arg(rng.bounded(100));
    // Last and average seconds per percent and the stamp of the last percent step; empty in a
    // quarter of the rows.
    row[FcaTimePerPercent] =
        rng.bounded(4) == 0
            ? QString()
            : QStringLiteral("%1:%2@%3").arg(rng.bounded(900)).arg(rng.bounded(900)).arg(now - rng.bounded(4000));
    return row;
}

// Joins the cells with "|" for a failure message.
QString describe(const HiddenRow &row)
{
    QStringList cells(row.begin(), row.end());
    return cells.join(QLatin1Char('|'));
}

} // namespace

class TestClientListRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Over random edits, new rows, passing time, sort and setting changes and cleared tables,
    // the rows followed one change at a time are always the rows, the order, the status line
    // and the table writes of a fresh build of the whole table; and the observer's calls,
    // replayed on a copy, give the same list.
    void followingEqualsFreshBuild_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("rows");
        // Each edit step touches 1 to `edits` rows, possibly the same row more than once.
        QTest::addColumn<int>("edits"); // most rows edited in one step
        QTest::newRow("small table, few edits") << 1904u << 30 << 4;
        QTest::newRow("ties and many edits") << 77u << 60 << 40;
        QTest::newRow("large steps sort afresh") << 3u << 700 << 400;
    }
    void followingEqualsFreshBuild()
    {
        QFETCH(quint32, seed);
        QFETCH(int, rows);
        QFETCH(int, edits);
        // Seeded, so a failing step repeats with the same edits.
        QRandomGenerator rng(seed);
        Twin t;
        ClientListRows list;
        Mirror mirror(list);
        list.setObserver(&mirror);
        // One cache is kept across every rebuild, update and resort of the run.
        BuildCache cache;

        BuildContext context;
        context.now = Start;
        context.startTimeFormat = 4;
        context.dueTimeFormat = 6;
        context.updateTimeFormat = 5;
        context.formatDate = fakeDate;
        int sortColumn = DcProgress;
        bool descending = true;
        int nextId = 0;

        for (int i = 0; i < rows; ++i)
            t.add(randomRow(rng, nextId++, context.now));
        list.rebuild(t.followed, context, sortColumn, descending, cache);
        // Its result is dropped: the call only makes the same writes the rebuild made into the
        // followed table.
        buildRows(t.fresh, context); // the same writes into the other table

        // Tables above 100 rows take 40 steps, the others 300.
        const int steps = rows > 100 ? 40 : 300;
        for (int step = 0; step < steps; ++step) {
            std::vector<int> changed;
            // 60 % edits, 20 % time forward, 6 % each a new sort, a checkpoint toggle and the
            // clock set back, and 2 % a cleared table.
            const int what = int(rng.bounded(100));
            if (what < 60) {
                // Records of known clients (now and then a new one).
                const int n = 1 + int(rng.bounded(edits));
                // Stops when the table is empty.
                for (int k = 0; k < n && t.fresh.rowCount() > 0; ++k) {
                    const int row = int(rng.bounded(t.fresh.rowCount()));
                    // Nine columns are each copied from a new random record with a chance of two
                    // in three; the sender ID is kept.
                    const QStringList r = randomRow(rng, row, context.now);
                    for (int c : {FcaIPAddress, FcaClientStatus, FcaProgress, FcaLastUpdateTime, FcaComputerName,
                                  FcaCPUUsageLast, FcaGroupCode, FcaTimePerPercent, FcaDueTime})
                        if (rng.bounded(3) != 0)
                            t.set(row, c, r.at(c));
                    changed.push_back(row);
                }
                if (rng.bounded(4) == 0)
                    t.add(randomRow(rng, nextId++, context.now));
            } else if (what < 80) {
                context.now += rng.bounded(400); // rows turn stale
            } else if (what < 86) {
                // From -1 to DataColumnCount, so a column out of range at either end is also
                // tried.
                sortColumn = int(rng.bounded(DataColumnCount + 2)) - 1; // -1 and 20 sort as 0
                descending = rng.bounded(2);
            } else if (what < 92) {
                context.checkpointOn = !context.checkpointOn;
            } else if (what < 98) {
                // Back by up to 99 seconds.
                context.now -= rng.bounded(100); // the clock set back
            } else {
                // A third of the starting count comes back as clients with new IDs.
                t.clear();
                for (int i = 0; i < rows / 3; ++i)
                    t.add(randomRow(rng, nextId++, context.now));
            }

            // As the main list does: follow the changed rows, or rebuild when the table or a
            // setting changed; a new sort (a heading click) only puts the rows in their new order
            // when nothing else changed.
            if (list.canUpdate(t.followed, context, sortColumn, descending))
                QVERIFY(list.update(t.followed, context, changed, cache));
            else if (!list.resort(t.followed, context, changed, sortColumn, descending, cache))
                list.rebuild(t.followed, context, sortColumn, descending, cache);

            // The reference: the whole twin table built and sorted afresh.
            BuildResult fresh = buildRows(t.fresh, context);
            sortRows(fresh.rows, t.fresh, sortColumn, descending);
            // Names the step in every failure message.
            const QByteArray where = QStringLiteral("step %1").arg(step).toUtf8();
            QVERIFY2(mirror.fault.isEmpty(), qPrintable(mirror.fault + " at " + where));
            QCOMPARE(list.count(), int(fresh.rows.size()));
            for (int p = 0; p < list.count(); ++p)
                QVERIFY2(*list.at(p) == fresh.rows[size_t(p)],
                         qPrintable(QStringLiteral("%1, row %2:\n  followed %3\n  fresh    %4")
                                        .arg(QString::fromUtf8(where))
                                        .arg(p)
                                        .arg(describe(*list.at(p)), describe(fresh.rows[size_t(p)]))));
            // The observer's calls alone must give the same list.
            QVERIFY2(mirror.shown == fresh.rows, where.constData());
            // positionOf must invert tableRowAt for every shown row.
            for (int p = 0; p < list.count(); ++p)
                QCOMPARE(list.positionOf(list.tableRowAt(p)), p);
            // Figures come from the followed rows, not a new build, and must give the same status
            // text and inactive count.
            const BuildResult figures = list.figures(t.followed);
            QCOMPARE(statusText(figures, context), statusText(fresh, context));
            QCOMPARE(figures.inactiveCount, fresh.inactiveCount);
            // Every table write matches, rows the list does not show included.
            for (int r = 0; r < t.fresh.rowCount(); ++r)
                QVERIFY2(t.followed.row(r) == t.fresh.row(r), where.constData());
        }
    }

    // The name beside the highest progress follows the table order as a fresh build reads
    // it: among equal whole numbers the earliest row, unless a later row lies above the
    // whole number; rows at 0 or below never name anyone.
    void highestProgressName_data()
    {
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("name"); // the row's index as its name
        QTest::newRow("ties keep the first") << QStringList{"45 %", "80 %", "80 %"} << 80 << "1";
        // Trace: row 1's 80.5 lies above 80 and takes the name, row 2's 80.2 does too, row 3's 80
        // equals it and does not, giving "2".
        QTest::newRow("a later broken value above the whole number")
            << QStringList{"80 %", "80.5 %", "80.2 %", "80 %"} << 80 << "2";
        // Both rows have whole part 0 but lie above it, so the later one, row 1, is named.
        QTest::newRow("below one percent: the last above 0") << QStringList{"0.5 %", "0.2 %", "0 %"} << 0 << "1";
        // "?" and -5 % name no one, and the highest stays 0.
        QTest::newRow("nothing above 0") << QStringList{"0 %", "?", "-5 %"} << 0 << "";
    }
    void highestProgressName()
    {
        QFETCH(QStringList, progress);
        QFETCH(int, highest);
        QFETCH(QString, name);
        TextTable table(FcaColumnCount);
        for (int i = 0; i < progress.size(); ++i) {
            QStringList row(FcaColumnCount);
            row[FcaProgress] = progress.at(i);
            row[FcaComputerName] = QString::number(i);
            row[FcaClientStatus] = QStringLiteral("1");
            row[FcaLastUpdateTime] = QString::number(Start);
            table.addRow(row);
        }
        BuildContext context;
        context.now = Start;
        ClientListRows list;
        BuildCache cache;
        // The sort is unrelated to the figures; the list's rebuild must name the same row as
        // buildRows.
        list.rebuild(table, context, DcGroupCode, false, cache);
        const BuildResult fresh = buildRows(table, context);
        QCOMPARE(fresh.highestProgress, highest);
        QCOMPARE(fresh.highestProgressName, name);
        QCOMPARE(list.figures(table).highestProgress, highest);
        QCOMPARE(list.figures(table).highestProgressName, name);
    }
};

QTEST_GUILESS_MAIN(TestClientListRows)
#include "tst_clientlistrows.moc"
