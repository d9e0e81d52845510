#include "ClientListTestBase.h"
#include "app/App.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/ClientListView.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QTest>
#include <memory>

using namespace ClientListRules;

namespace {

constexpr qint64 Now = ClientListTestBase::Now;

// Computer, progress, seconds since its last record.
int addClient(const QString &name, const QString &progress, qint64 age = 10)
{
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = "S-" + name;
    row[FcaIPAddress] = "10.0.0.1";
    row[FcaMachineID] = "1";
    row[FcaClientStatus] = "1";
    row[FcaProteinName] = "p1";
    row[FcaDownloadTime] = "0";
    row[FcaDueTime] = "0";
    row[FcaProgress] = progress;
    row[FcaLastUpdateTime] = QString::number(Now - age);
    row[FcaComputerName] = name;
    row[FcaCPUUsageLast] = "50";
    row[FcaCPUUsageAverage] = "50";
    return Eigenschaften.FoldingClientArray.addRow(row);
}

} // namespace

// The main list following the rows the exchange merged, one row at a time and at a bounded
// rate, instead of rebuilding everything.
class TestClientListUpdates : public ClientListTestBase
{
    Q_OBJECT

    // Waits until the changed rows are in (an update comes at once after a quiet spell).
    void settle()
    {
        QTRY_VERIFY(!m_list->rowUpdatePending() && !m_list->rebuildScheduled());
        QTest::qWait(ClientListController::RowUpdateIntervalMs + 10);
    }

private Q_SLOTS:
    void init()
    {
        startProgram();
        // Computer, ID, progress; sorted by progress, highest first.
        Eigenschaften.PrefMainListBoxEnabledColums = "False,True,False,True,False,False,True,";
        Eigenschaften.PrefListBoxSortedColumn = DcProgress;
        Eigenschaften.PrefListBoxSortDirection = SortDescendingCode;
    }
    void cleanup() { stopProgram(); }

    // Rows move to their new places, new clients come in at theirs, the selection stays on
    // its client and the status line follows, all without a rebuild; a rebuild afterwards
    // finds nothing to change.
    void changedRowsMoveAndNewOnesComeIn()
    {
        const int a = addClient("A", "10 %");
        addClient("B", "50 %");
        const int c = addClient("C", "90 %");
        addClient("D", "30 %");
        makeList();
        QCOMPARE(shownNames(m_list->model()), (QStringList{"C", "B", "D", "A"}));
        m_list->view()->selectionModel()->setCurrentIndex(
            m_list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
        const int rebuilds = m_list->rebuildCount();
        const int updates = m_list->rowUpdateCount();

        Eigenschaften.FoldingClientArray.setCell(c, FcaProgress, "20 %");
        Eigenschaften.FoldingClientArray.setCell(a, FcaProgress, "95 %");
        Eigenschaften.FoldingClientArray.setCell(a, FcaComputerName, "A2");
        const int e = addClient("E", "40 %");
        m_list->rowsChanged({c, a, e});
        QTRY_COMPARE(m_list->rowUpdateCount(), updates + 1);
        QCOMPARE(m_list->rebuildCount(), rebuilds);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"A2", "B", "E", "D", "C"}));
        QCOMPARE(m_list->selectedArrayRow(), c);
        QCOMPARE(m_list->StatusTextString, QString::fromUtf8("5 Objekte; Höchster Fortschritt: 95 % (A2)"));

        QList<QStringList> before;
        for (int r = 0; r < m_list->model()->rowCount(); ++r) {
            const HiddenRow &h = m_list->model()->rows()[size_t(r)];
            before << QStringList(h.begin(), h.end());
        }
        m_list->rebuild();
        QList<QStringList> after;
        for (int r = 0; r < m_list->model()->rowCount(); ++r) {
            const HiddenRow &h = m_list->model()->rows()[size_t(r)];
            after << QStringList(h.begin(), h.end());
        }
        QCOMPARE(after, before);
        QCOMPARE(m_list->selectedArrayRow(), c);
    }

    // Time passes without records: rows turn stale ("I") when the list follows next, as a
    // rebuild would mark them, though nobody named them.
    void staleRowsAreMarked()
    {
        addClient("A", "10 %", 10);
        const int b = addClient("B", "50 %", 1200);
        makeList();
        settle();
        Clock::advance(40);
        m_list->rowsChanged({});
        QTRY_COMPARE(Eigenschaften.FoldingClientArray.cell(b, FcaClientStatus), QStringLiteral("I"));
        QCOMPARE(m_list->model()->rows()[0][DcClientStatus], QStringLiteral("I"));
        QCOMPARE(m_list->model()->rows()[1][DcClientStatus], QStringLiteral("1"));
        QCOMPARE(m_list->StatusTextString, QString::fromUtf8("2 Objekte, 1 Inaktiv; Höchster Fortschritt: 50 % (B)"));
    }

    // However many passes name rows, the list takes them in at most once per interval: the
    // first at once, the rest together when the interval is over.
    void updatesAreBounded()
    {
        const int a = addClient("A", "10 %");
        makeList();
        settle();
        const int updates = m_list->rowUpdateCount();
        m_list->rowsChanged({a});
        QTRY_COMPARE(m_list->rowUpdateCount(), updates + 1);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 50; ++i) {
            Eigenschaften.FoldingClientArray.setCell(a, FcaProgress, QStringLiteral("%1 %").arg(i));
            m_list->rowsChanged({a});
            QCoreApplication::processEvents();
        }
        const qint64 passes = clock.elapsed();
        QTRY_VERIFY(!m_list->rowUpdatePending());
        const int taken = m_list->rowUpdateCount() - updates - 1;
        QVERIFY2(taken >= 1 && taken <= 1 + passes / ClientListController::RowUpdateIntervalMs,
                 qPrintable(QStringLiteral("%1 updates for 50 passes in %2 ms").arg(taken).arg(passes)));
        QCOMPARE(m_list->model()->rows()[0][DcProgress], QStringLiteral("49 %"));
    }

    // Rows named after the columns or the sort changed are taken in by a rebuild.
    void otherSettingsRebuild()
    {
        const int a = addClient("A", "10 %");
        addClient("B", "50 %");
        makeList();
        settle();
        const int rebuilds = m_list->rebuildCount();
        Eigenschaften.PrefListBoxSortDirection = SortAscendingCode;
        Eigenschaften.FoldingClientArray.setCell(a, FcaProgress, "20 %");
        m_list->rowsChanged({a});
        QTRY_COMPARE(m_list->rebuildCount(), rebuilds + 1);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"A", "B"}));
    }
};

QTEST_MAIN(TestClientListUpdates)
#include "tst_clientlistupdates.moc"
