#include "ClientListTestBase.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/ClientListView.h"

#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <memory>
#include <tuple>

using namespace ClientListRules;

namespace {

constexpr qint64 Now = ClientListTestBase::Now;

// The list shows data columns 1 (computer), 3 (ID), 6 (progress) and 8 (remaining time).
const QString FourColumns = "False,True,False,True,False,False,True,False,True,";
constexpr int NameColumn = 0;
constexpr int RemainingColumn = 3;

// How long a change may take to reach the screen: the list takes changed rows in at most
// every RowUpdateIntervalMs, and then paints in the next pass of the event loop.
constexpr int ArrivalTimeoutMs = 3000;

// Client i: a long name (cut with "…" in a column of the default width), progress 99 - 2i %
// (all different, so the rows sorted by progress keep their places until one changes), and a
// time per percent that leaves a remaining time of minutes to hours, different for every client.
QString clientName(int i)
{
    return QStringLiteral("Rechner %1 im Keller links").arg(i, 2, 10, QLatin1Char('0'));
}
int progressOf(int i)
{
    return 99 - 2 * i;
}
void addClient(int i)
{
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = QStringLiteral("S-%1").arg(i);
    row[FcaIPAddress] = QStringLiteral("10.0.0.%1").arg(i + 1);
    row[FcaMachineID] = QString::number(i + 1);
    row[FcaUserName] = "anna";
    row[FcaTeamNumber] = "0";
    row[FcaClientStatus] = "1";
    row[FcaProteinName] = "p1";
    row[FcaDownloadTime] = "0";
    row[FcaDueTime] = "0";
    row[FcaProgress] = QStringLiteral("%1 %").arg(progressOf(i));
    row[FcaLastUpdateTime] = QString::number(Now - 10);
    row[FcaComputerName] = clientName(i);
    row[FcaCPUUsageLast] = "50";
    row[FcaCPUUsageAverage] = "50";
    row[FcaGroupCode] = "2";
    // last:average seconds per percent, and the stamp of the last percent step.
    row[FcaTimePerPercent] = QStringLiteral("%1:%1@%2").arg(600 + 7 * i).arg(Now - 20);
    Eigenschaften.FoldingClientArray.addRow(row);
}

// The regions a widget was asked to paint.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// What the main list shows on the screen after a change, compared pixel by pixel with a list
// made afresh over the same state and painted from scratch.
//
// A change reaches the screen by the list's own path: the controller takes changed rows in (at
// once after a quiet spell, else when RowUpdateIntervalMs is over), the model reports the rows
// that changed, the view marks the band they take, the controller marks the remaining-time
// cells whose minute turned, and the window's next update request paints what was marked into
// its backing store. The delegate draws each cell's text as shaped before for the same text,
// width and font. The tests wait (QTRY) until the screen shows what a fresh paint shows, and
// fail when it never does.
//
// The screen is the window's own pixels as those repaints left them (under offscreen, the
// window's backing store, read through QScreen::grabWindow, which paints nothing). A grab of
// the list itself would paint it whole and hide any update that never came. The list made
// afresh has its own controller, rows and delegate, so no row or text from before the change can
// show in it; it has the same size, column widths, font and scroll position, and is painted off
// the screen (it never takes the activation from the list, which would repaint it whole).
class TestClientListPixels : public ClientListTestBase
{
    Q_OBJECT

public:
    enum class Change {
        RowText,        // one row's computer name (the sort is by progress: it stays in place)
        RowMoves,       // one row's progress, so that it moves four places down
        MinuteTurn,     // a minute passes, and the list follows the table (as after a check)
        ColumnWider,    // the name column dragged wider
        ColumnNarrower, // the name column dragged narrower
        SmallerFont,    // the list's font two points smaller
        LargerFont,     // the list's font three points larger
        HeadingClick,   // a row's name changes and, before the list takes it in, a heading is clicked
        SelectNext,     // the selection moves from list row `first` to the next one, `last`
        SelectNone,     // the selection of list row `first` is cleared
        // With the extended colours on and the list sorted by name (the row keeps its place):
        Above80, // the client of list row `first` from 80 to 81 %
        Above90, // the client of list row `first` from 90 to 91 %
        Overdue, // the client of list row `first` turns overdue
    };
    Q_ENUM(Change)

private:
    // What the list shows on the screen, read without painting anything.
    QImage onScreen() const
    {
        QWidget *viewport = m_list->view()->viewport();
        const QPoint at = viewport->mapTo(m_host.get(), QPoint(0, 0));
        const QPixmap shot =
            m_host->screen()->grabWindow(m_host->winId(), at.x(), at.y(), viewport->width(), viewport->height());
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The same list made afresh from the table and the settings now, painted from scratch.
    QImage freshPaint() const
    {
        ClientListView *shown = m_list->view();
        QWidget host;
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.resize(m_host->size());
        auto *fresh = new ClientListController(&host);
        ClientListView *view = fresh->view();
        view->setFont(shown->font());
        fresh->rebuildHeader();
        fresh->rebuild();
        for (const QModelIndex &selected : shown->selectionModel()->selectedRows())
            view->selectionModel()->select(fresh->model()->index(selected.row(), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (int v = 0; v < shown->header()->count(); ++v)
            view->header()->resizeSection(v, shown->header()->sectionSize(v));
        host.show();
        // Laid out as the list is (the scroll bars come and go in a later pass of the event loop).
        const bool alike = QTest::qWaitFor([&] {
            view->doItemsLayout();
            view->verticalScrollBar()->setValue(shown->verticalScrollBar()->value());
            view->horizontalScrollBar()->setValue(shown->horizontalScrollBar()->value());
            return view->viewport()->size() == shown->viewport()->size() &&
                   view->verticalScrollBar()->value() == shown->verticalScrollBar()->value() &&
                   view->horizontalScrollBar()->value() == shown->horizontalScrollBar()->value();
        });
        if (!alike)
            return QImage(); // not comparable (reported by the caller as a difference)
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The list rows where two pictures of the list differ; empty when they are the same.
    QString difference(const QImage &shown, const QImage &fresh) const
    {
        if (shown.isNull() || fresh.isNull() || shown.size() != fresh.size())
            return QStringLiteral("pictures of sizes %1x%2 and %3x%4")
                .arg(shown.width())
                .arg(shown.height())
                .arg(fresh.width())
                .arg(fresh.height());
        QStringList rows;
        for (int y = 0; y < shown.height(); ++y) {
            if (std::memcmp(shown.constScanLine(y), fresh.constScanLine(y), size_t(shown.bytesPerLine())) == 0)
                continue;
            const int r = m_list->view()->indexAt(QPoint(1, y)).row();
            const QString row =
                r >= 0 ? QStringLiteral("list row %1").arg(r) : QStringLiteral("the area below the rows");
            if (rows.isEmpty() || rows.last() != row)
                rows << row;
        }
        return rows.isEmpty() ? QString() : QStringLiteral("the screen differs in ") + rows.join(QStringLiteral(", "));
    }

    // Whether list row `row` looks different in the two pictures.
    bool rowDiffers(const QImage &a, const QImage &b, int row) const
    {
        const QRect r = m_list->view()->visualRect(m_list->model()->index(row, 0));
        const QRect band(0, r.top(), a.width(), r.height());
        return !band.intersected(a.rect()).isEmpty() && a.copy(band) != b.copy(band);
    }

    // The area of the viewport that list rows first..last take (full width).
    QRect rowsBand(int first, int last) const
    {
        ClientListView *view = m_list->view();
        const QRect top = view->visualRect(m_list->model()->index(first, 0));
        const QRect bottom = view->visualRect(m_list->model()->index(last, 0));
        return QRect(0, top.top(), view->viewport()->width(), bottom.bottom() - top.top() + 1);
    }

    // The area of the viewport right of the last column in list row `row`.
    QRect beyondLastColumn(int row) const
    {
        QHeaderView *h = m_list->view()->header();
        const int last = h->count() - 1;
        const QRect band = rowsBand(row, row);
        return band.adjusted(h->sectionViewportPosition(last) + h->sectionSize(last), 0, 0, 0);
    }

    QPoint headingCentre(int section) const
    {
        QHeaderView *h = m_list->view()->header();
        return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    }

private Q_SLOTS:
    void init()
    {
        startProgram();
        Eigenschaften.PrefMainListBoxEnabledColums = FourColumns;
        Eigenschaften.PrefListBoxSortedColumn = DcProgress;
        Eigenschaften.PrefListBoxSortDirection = SortDescendingCode;
    }
    void cleanup() { stopProgram(); }

    // Each change reaches the screen by the list's own update path, and what it shows then is
    // what a list painted afresh shows: in the rows that changed (which must look different
    // from before, or the case would prove nothing) and everywhere else.
    void screenShowsTheChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("clients");
        QTest::addColumn<bool>("scrolled"); // to the bottom, before the change
        // The list rows the change alters (the band a row update repaints); -1: every row on the
        // screen.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");

        QTest::newRow("one row's text") << Change::RowText << 6 << false << 2 << 2;
        QTest::newRow("a row moves four places") << Change::RowMoves << 8 << false << 1 << 5;
        QTest::newRow("the remaining time's minute turns") << Change::MinuteTurn << 6 << false << -1 << -1;
        QTest::newRow("scrolled: one row's text") << Change::RowText << 40 << true << 35 << 35;
        QTest::newRow("scrolled: a row moves four places") << Change::RowMoves << 40 << true << 33 << 37;
        QTest::newRow("scrolled: the remaining time's minute turns") << Change::MinuteTurn << 40 << true << -1 << -1;
        QTest::newRow("column made wider") << Change::ColumnWider << 6 << false << -1 << -1;
        QTest::newRow("column made narrower") << Change::ColumnNarrower << 6 << false << -1 << -1;
        QTest::newRow("smaller font") << Change::SmallerFont << 6 << false << -1 << -1;
        QTest::newRow("larger font") << Change::LargerFont << 6 << false << -1 << -1;
        QTest::newRow("heading click right after a change") << Change::HeadingClick << 6 << false << -1 << -1;
        QTest::newRow("scrolled: heading click right after a change") << Change::HeadingClick << 40 << true << -1 << -1;
        // The highlight reaches beyond the last column, across the whole row.
        QTest::newRow("selection moves to the next row") << Change::SelectNext << 6 << false << 2 << 3;
        QTest::newRow("selection cleared") << Change::SelectNone << 6 << false << 2 << 2;
        // So does a row's colour.
        QTest::newRow("progress passes 80 %") << Change::Above80 << 6 << false << 2 << 2;
        QTest::newRow("progress passes 90 %") << Change::Above90 << 6 << false << 2 << 2;
        QTest::newRow("a client turns overdue") << Change::Overdue << 6 << false << 2 << 2;
        QTest::newRow("scrolled: progress passes 80 %") << Change::Above80 << 40 << true << 35 << 35;
        QTest::newRow("scrolled: a client turns overdue") << Change::Overdue << 40 << true << 35 << 35;
    }
    void screenShowsTheChange()
    {
        QFETCH(Change, change);
        QFETCH(int, clients);
        QFETCH(bool, scrolled);
        QFETCH(int, first);
        QFETCH(int, last);

        const bool recolours = change == Change::Above80 || change == Change::Above90 || change == Change::Overdue;
        if (recolours) {
            Eigenschaften.PrefExtendedColors = true;
            Eigenschaften.PrefListBoxSortedColumn = DcComputerName;
            Eigenschaften.PrefListBoxSortDirection = SortAscendingCode;
        }
        for (int i = 0; i < clients; ++i)
            addClient(i);
        // Sorted by name, list row `first` shows client `first`: its progress just at the mark.
        if (change == Change::Above80 || change == Change::Above90)
            Eigenschaften.FoldingClientArray.setCell(
                first, FcaProgress, change == Change::Above80 ? QStringLiteral("80 %") : QStringLiteral("90 %"));
        makeList();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        ClientListView *view = m_list->view();
        ClientListModel *model = m_list->model();
        QCOMPARE(model->rowCount(), clients);
        if (scrolled) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QVERIFY(view->shownRows().first > 20);
        }
        if (first >= 0)
            QVERIFY2(view->shownRows().first <= first && last <= view->shownRows().second,
                     "the rows that change are on the screen");
        if (change == Change::SelectNext || change == Change::SelectNone)
            view->selectionModel()->select(model->index(first, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The screen shows the list before the change, as a fresh paint does.
        QTRY_COMPARE_WITH_TIMEOUT(difference(onScreen(), freshPaint()), QString(), ArrivalTimeoutMs);
        const QImage before = onScreen();

        auto *log = new PaintLog(view->viewport());
        const int updates = m_list->rowUpdateCount();
        switch (change) {
        case Change::RowText: {
            const int j = m_list->arrayRowForRow(first);
            Eigenschaften.FoldingClientArray.setCell(j, FcaComputerName, QStringLiteral("Neuer Name"));
            m_list->rowsChanged({j});
            break;
        }
        case Change::RowMoves: {
            // Just below the client four places further down.
            const int j = m_list->arrayRowForRow(first);
            Eigenschaften.FoldingClientArray.setCell(j, FcaProgress, QStringLiteral("%1 %").arg(progressOf(last) - 1));
            m_list->rowsChanged({j});
            break;
        }
        case Change::MinuteTurn:
            Clock::advance(60);
            m_list->rowsChanged({});
            break;
        case Change::ColumnWider:
            view->header()->resizeSection(NameColumn, 260);
            break;
        case Change::ColumnNarrower:
            view->header()->resizeSection(NameColumn, 60);
            break;
        case Change::SmallerFont:
        case Change::LargerFont: {
            QFont font = view->font();
            font.setPointSizeF(font.pointSizeF() + (change == Change::SmallerFont ? -2 : 3));
            view->setFont(font);
            break;
        }
        case Change::HeadingClick: {
            // One update just taken in: the next one waits for the rest of the interval.
            m_list->rowsChanged({});
            QTRY_COMPARE(m_list->rowUpdateCount(), updates + 1);
            const int j = m_list->arrayRowForRow(view->shownRows().second);
            Eigenschaften.FoldingClientArray.setCell(j, FcaComputerName, QStringLiteral("Allererster"));
            m_list->rowsChanged({j});
            QVERIFY2(m_list->rowUpdatePending(), "the change is not yet taken in when the heading is clicked");
            QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, {}, headingCentre(NameColumn));
            QCOMPARE(Eigenschaften.PrefListBoxSortedColumn, int(DcComputerName));
            break;
        }
        case Change::SelectNext:
            view->selectionModel()->select(model->index(last, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        case Change::SelectNone:
            view->selectionModel()->clearSelection();
            break;
        case Change::Above80:
        case Change::Above90: {
            const int j = m_list->arrayRowForRow(first);
            Eigenschaften.FoldingClientArray.setCell(
                j, FcaProgress, change == Change::Above80 ? QStringLiteral("81 %") : QStringLiteral("91 %"));
            m_list->rowsChanged({j});
            break;
        }
        case Change::Overdue: {
            const int j = m_list->arrayRowForRow(first);
            Eigenschaften.FoldingClientArray.setCell(j, FcaClientStatus, QStringLiteral("O"));
            m_list->rowsChanged({j});
            break;
        }
        }

        const QImage fresh = freshPaint();
        // The change shows: the rows it alters look different (the rows wholly on the screen, for
        // a change of every row).
        if (first < 0) {
            std::tie(first, last) = view->shownRows();
            if (view->visualRect(model->index(first, 0)).top() < 0)
                ++first;
            if (view->visualRect(model->index(last, 0)).bottom() >= view->viewport()->height())
                --last;
            QVERIFY(last - first >= 4);
        }
        for (int r = first; r <= last; ++r)
            QVERIFY2(rowDiffers(before, fresh, r), qPrintable(QStringLiteral("list row %1 looks the same").arg(r)));
        if (recolours) {
            // Also right of the last column, where the list has no cells (the screen is compared
            // with the fresh paint across its whole width).
            const QRect beyond = beyondLastColumn(first);
            QVERIFY2(!beyond.isEmpty() && before.copy(beyond) != fresh.copy(beyond),
                     "the row's colour changes right of the last column");
        }
        // The list's own update brings it to the screen.
        QTRY_COMPARE_WITH_TIMEOUT(difference(onScreen(), fresh), QString(), ArrivalTimeoutMs);

        if (change == Change::HeadingClick) {
            // The click itself showed the new text, not the update that was due after it.
            QVERIFY2(m_list->rowUpdateCount() == updates + 1 && !m_list->rowUpdatePending(),
                     "the screen showed the old text until the update that was due");
        }
        if (change == Change::RowText || change == Change::RowMoves || change == Change::MinuteTurn ||
            change == Change::SelectNext || change == Change::SelectNone || recolours) {
            // Only what changed was painted: a repaint of the whole list would paint over a
            // missing update, and the case would prove nothing.
            QRect allowed;
            if (change == Change::MinuteTurn) {
                QHeaderView *h = view->header();
                allowed = QRect(h->sectionViewportPosition(RemainingColumn), 0, h->sectionSize(RemainingColumn),
                                view->viewport()->height());
            } else {
                allowed = rowsBand(first, last);
            }
            const QRect beyond = log->painted.subtracted(allowed).boundingRect();
            QVERIFY2(beyond.isEmpty(), qPrintable(QStringLiteral("painted beyond what changed: %1,%2 %3x%4")
                                                      .arg(beyond.x())
                                                      .arg(beyond.y())
                                                      .arg(beyond.width())
                                                      .arg(beyond.height())));
        }
    }
};

QTEST_MAIN(TestClientListPixels)
#include "tst_clientlistpixels.moc"
