#include "app/App.h"
#include "state/Eigenschaften.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/FensterCPUHistory.h"
#include "ui/overview/FensterMain.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

void addClient(const QString &name, const QString &machine)
{
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = QStringLiteral("S-") + machine;
    row[FcaMachineID] = machine;
    row[FcaProgress] = QStringLiteral("45 %");
    row[FcaComputerName] = name;
    row[FcaClientStatus] = QStringLiteral("1");
    Eigenschaften.FoldingClientArray.addRow(row);
}

} // namespace

// The main window at its smallest: the menu bar is part of the window here, and below it
// the list still shows its heading and one whole row, above the status line.
class TestMainWindowSize : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;

private Q_SLOTS:
    void init()
    {
        resetEigenschaften();
        m_app = std::make_unique<App>();
    }
    void cleanup()
    {
        if (QPointer<FensterMain> w = FensterMain::ifOpen()) {
            w->close();
            QTRY_VERIFY(w.isNull());
        }
        m_app.reset();
    }

    void smallestWindowShowsOneRow_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("scrollBar"); // columns wider than the window
        QTest::newRow("the first-run columns")
            << "False,True,False,True,False,False,True,False,False,True,False,False,False,False," << false;
        QTest::newRow("every column") << "True,True,True,True,True,True,True,True,True,True,True,True,True,True,True,"
                                      << true;
    }
    void smallestWindowShowsOneRow()
    {
        QFETCH(QString, columns);
        QFETCH(bool, scrollBar);
        Eigenschaften.PrefMainListBoxEnabledColums = columns;
        addClient(QStringLiteral("alpha"), QStringLiteral("1"));
        addClient(QStringLiteral("beta"), QStringLiteral("2"));

        FensterMain *w = FensterMain::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->minimumWidth() >= 200);
        QVERIFY(w->minimumHeight() >= 80);
        // As small as it gets.
        w->resize(1, 1);
        QCOMPARE(w->size(), w->minimumSize());
        w->ListBox1->scrollToTop();
        QTRY_COMPARE(w->ListBox1->model()->rowCount(), 2);

        QVERIFY(w->menuBar()->isVisible());
        QVERIFY(w->ListBox1->header()->isVisible());
        QCOMPARE(w->ListBox1->horizontalScrollBar()->isVisible(), scrollBar);
        const QRect row = w->ListBox1->visualRect(w->ListBox1->model()->index(0, 0));
        QVERIFY(row.isValid());
        QVERIFY2(row.top() >= 0 && row.bottom() < w->ListBox1->viewport()->height(),
                 qPrintable(QStringLiteral("row %1..%2, list area %3 high")
                                .arg(row.top())
                                .arg(row.bottom())
                                .arg(w->ListBox1->viewport()->height())));
        // The status line below the list keeps its room.
        QVERIFY(w->StatusLine->isVisible());
        QVERIFY(w->StatusLine->height() >= w->StatusLine->fontMetrics().height());
    }

    // A stored frame that does not fit the screen the window opens on (stored on a larger
    // screen, or with the desktop's fonts smaller) comes back within that screen: no wider and
    // no taller than it, moved in where it would reach beyond an edge.
    void restoredWindowStaysOnItsScreen_data()
    {
        QTest::addColumn<QRect>("stored"); // left, top, width, height as stored
        QTest::newRow("wider than the screen") << QRect(60, 60, 900, 320);
        QTest::newRow("taller than the screen") << QRect(60, 60, 500, 900);
        QTest::newRow("larger both ways") << QRect(0, 0, 1350, 1000);
        QTest::newRow("reaching beyond the right edge") << QRect(500, 60, 600, 320);
        QTest::newRow("reaching below the bottom edge") << QRect(60, 600, 500, 400);
    }
    void restoredWindowStaysOnItsScreen()
    {
        QFETCH(QRect, stored);
        Eigenschaften.PrefMainLeft = stored.left();
        Eigenschaften.PrefMainTop = stored.top();
        Eigenschaften.PrefMainWidth = stored.width();
        Eigenschaften.PrefMainHeigth = stored.height();
        FensterMain *w = FensterMain::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect screen = w->screen()->availableGeometry();
        QVERIFY2(!screen.contains(stored), "the stored frame must not fit for this test");
        // The window with its border and title bar.
        QTRY_VERIFY2(screen.contains(w->frameGeometry()),
                     qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                                    .arg(w->frameGeometry().x())
                                    .arg(w->frameGeometry().y())
                                    .arg(w->frameGeometry().width())
                                    .arg(w->frameGeometry().height())
                                    .arg(screen.width())
                                    .arg(screen.height())));
        // As large as the stored frame where the screen allows it.
        const QSize border = w->frameGeometry().size() - w->size();
        QCOMPARE(w->width(), std::min(stored.width(), screen.width() - border.width()));
        QCOMPARE(w->height(), std::min(stored.height(), screen.height() - border.height()));
    }

    // A resize (the drawer's opening too) brings the list up to what a rebuild would show, a
    // row written meanwhile included, without building its rows again.
    void resizeFollowsTheTableWithoutRebuilding()
    {
        Eigenschaften.PrefMainListBoxEnabledColums = QStringLiteral("False,True,False,True,False,False,True,");
        addClient(QStringLiteral("alpha"), QStringLiteral("1"));
        FensterMain *w = FensterMain::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ClientListController *list = w->clientList();
        QTRY_VERIFY(!list->rebuildScheduled() && w->ListBox1->model()->rowCount() == 1);
        const int rebuilds = list->rebuildCount();

        addClient(QStringLiteral("beta"), QStringLiteral("2"));
        w->resize(w->width() + 40, w->height() + 20);
        QTRY_COMPARE(w->ListBox1->model()->rowCount(), 2);
        list->disclosureTriangle()->click();
        QVERIFY(FensterCPUHistory::ifOpen());
        QTRY_VERIFY(list->drawerGrowth() > 0 && !list->rowUpdatePending());
        QTest::qWait(ClientListController::RowUpdateIntervalMs + 20);
        QCOMPARE(list->rebuildCount(), rebuilds);
    }
};

QTEST_MAIN(TestMainWindowSize)
#include "tst_mainwindowsize.moc"
