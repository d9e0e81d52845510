#include "ClientListTestBase.h"
#include "app/App.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/ClientListStatusLine.h"
#include "ui/overview/ClientListView.h"
#include "ui/overview/FensterCPUHistory.h"
#include "ui/overview/FensterMain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <memory>

using namespace ClientListRules;

namespace {

constexpr qint64 Now = ClientListTestBase::Now;

// Computer, machine ID, progress, status.
void addClient(const QString &name, const QString &machine, const QString &progress, const QString &status = "1")
{
    QStringList row(FcaColumnCount);
    row[FcaSenderID] = "S-" + machine;
    row[FcaIPAddress] = "10.0.0." + machine;
    row[FcaMachineID] = machine;
    row[FcaUserName] = "anna";
    row[FcaTeamNumber] = "0";
    row[FcaClientStatus] = status;
    row[FcaProteinName] = "p1";
    row[FcaDownloadTime] = "0";
    row[FcaDueTime] = "0";
    row[FcaProgress] = progress;
    row[FcaLastUpdateTime] = QString::number(Now - 10);
    row[FcaComputerName] = name;
    row[FcaCPUUsageLast] = "50";
    row[FcaCPUUsageAverage] = "50";
    row[FcaGroupCode] = "2";
    Eigenschaften.FoldingClientArray.addRow(row);
}

// Data columns 1 (computer), 3 (ID) and 6 (progress).
const QString ThreeColumns = "False,True,False,True,False,False,True,False,False,False,False,False,False,False,False,";

} // namespace

class TestClientListWidgets : public ClientListTestBase
{
    Q_OBJECT
private:
private Q_SLOTS:
    void init()
    {
        startProgram();
        Eigenschaften.PrefMainListBoxEnabledColums = ThreeColumns;
        Eigenschaften.PrefListBoxSortedColumn = DcComputerName;
    }
    void cleanup() { stopProgram(); }

    void headerFollowsFlags()
    {
        Eigenschaften.PrefMainListBoxEnabledColums = "True," + ThreeColumns.mid(6);
        Eigenschaften.PrefMainWindowListBoxColumnWidths[0] = 300; // forced to 25
        Eigenschaften.PrefMainWindowListBoxColumnWidths[3] = 120;
        makeList();
        QCOMPARE(m_list->ListBoxColumnArray, (QList<int>{0, 1, 3, 6}));
        QCOMPARE(m_list->ProgressColumnNumber, 3);
        QHeaderView *h = m_list->view()->header();
        QCOMPARE(h->count(), 4);
        QCOMPARE(h->sectionSize(0), 25);
        QCOMPARE(h->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(h->sectionSize(1), 97); // nothing saved
        QCOMPARE(h->sectionSize(2), 120);
        QCOMPARE(m_list->model()->headerData(1, Qt::Horizontal).toString(), QString("Computer"));
        QCOMPARE(m_list->model()->headerData(3, Qt::Horizontal).toString(), QString("Fortschritt"));
        QCOMPARE(Eigenschaften.PrefMainWindowListBoxColumnWidths[0], 25);
        // The sorted data column (1) carries the indicator.
        QCOMPARE(m_list->sortedColumn(), 1);
    }

    void handEditedFlagsCannotOverrun()
    {
        Eigenschaften.PrefMainListBoxEnabledColums = QString("True,").repeated(40);
        addClient("A", "1", "10 %");
        makeList();
        QCOMPARE(m_list->view()->header()->count(), ShowableColumnCount);
        m_list->saveColumnWidths();
        m_list->rebuild();
        QCOMPARE(m_list->model()->rowCount(), 1);
    }

    void noColumnsLeavesListsEmpty()
    {
        addClient("A", "1", "10 %");
        makeList();
        QCOMPARE(m_list->model()->rowCount(), 1);
        const QString status = m_list->StatusTextString;
        Eigenschaften.PrefMainListBoxEnabledColums = "False,False,";
        addClient("B", "2", "20 %");
        m_list->rebuild();
        QCOMPARE(m_list->model()->rowCount(), 0);
        QCOMPARE(m_list->view()->header()->count(), 0);
        QCOMPARE(m_list->StatusTextString, status);
        QCOMPARE(m_list->sortedColumn(), -1);
        m_list->setSort(2, 1); // nothing to sort by: no effect, no failure
    }

    // Painting on a rendered image: a grey inactive row, the bar's width for 45 %, stripes.
    void painting()
    {
        addClient("Aktiv", "1", "45 %", "1");
        addClient("Inaktiv", "2", "45 %", "I");
        // A wide progress column keeps the centred text away from the bar's end.
        Eigenschaften.PrefMainWindowListBoxColumnWidths[DcProgress] = 400;
        makeList(760, 260);
        ClientListView *view = m_list->view();
        const QImage image = view->viewport()->grab().toImage();
        const int rowH = view->rowHeight();
        QVERIFY(rowH > 8);

        // The progress column is visible column 2; its cell in row 0.
        const QRect cell = view->visualRect(m_list->model()->index(0, 2));
        const int y = cell.center().y();
        int fill = 0;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if ((c & 0xFFFFFF) == BarFillColour || (c & 0xFFFFFF) == BarOutlineColour)
                ++fill;
        }
        // Text over the bar hides a few pixels; the bar ends where 45 % of the width ends.
        const int expected = progressFillWidth(cell.width(), 45);
        int lastBar = -1;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == BarFillColour || c == BarOutlineColour)
                lastBar = x;
        }
        QCOMPARE(lastBar - cell.left(), expected);
        QVERIFY(fill > expected / 2);

        // Row 0 (active) has black text, row 1 (inactive) only grey.
        auto darkest = [&image](const QRect &r) {
            int d = 255;
            for (int yy = r.top(); yy <= r.bottom(); ++yy)
                for (int xx = r.left(); xx <= r.right(); ++xx) {
                    const QRgb c = image.pixel(xx, yy);
                    d = std::min(d, std::min({qRed(c), qGreen(c), qBlue(c)}));
                }
            return d;
        };
        const QRect name0 = view->visualRect(m_list->model()->index(0, 0));
        const QRect name1 = view->visualRect(m_list->model()->index(1, 0));
        QVERIFY(darkest(name0) < 60);
        QVERIFY(darkest(name1) > 120);

        // Stripes: row 0 tinted, row 1 white, the empty rows below go on alternating.
        const int xr = image.width() - 3;
        QCOMPARE(image.pixel(xr, name0.center().y()) & 0xFFFFFF, uint(StripeColour));
        QCOMPARE(image.pixel(xr, name1.center().y()) & 0xFFFFFF, uint(PlainRowColour));
        QCOMPARE(image.pixel(xr, name1.bottom() + 1 + rowH / 2) & 0xFFFFFF, uint(StripeColour));
        QCOMPARE(image.pixel(xr, name1.bottom() + 1 + rowH + rowH / 2) & 0xFFFFFF, uint(PlainRowColour));

        // Extended colours: the area below is white.
        Eigenschaften.PrefExtendedColors = true;
        const QImage ext = view->viewport()->grab().toImage();
        QCOMPARE(ext.pixel(xr, name1.bottom() + 1 + rowH / 2) & 0xFFFFFF, uint(PlainRowColour));
    }

    // The progress text sits on the bar: where the bar ends under the text, the fill's outline
    // stops at the text (no line through a digit), and in a selected row the text over the
    // light fill stays dark.
    void progressTextOverTheBar()
    {
        addClient("Aktiv", "1", "50 %");
        addClient("Zweiter", "2", "50 %");
        Eigenschaften.PrefMainWindowListBoxColumnWidths[DcProgress] = 120;
        makeList(560, 200);
        ClientListView *view = m_list->view();
        const int fillEnd = [&] {
            const QRect cell = view->visualRect(m_list->model()->index(0, 2));
            return cell.left() + 1 + progressFillWidth(cell.width(), 50);
        }();
        // The box of the text's dark pixels in a cell, and the pixels of the fill's outline in it.
        auto textBox = [](const QImage &image, const QRect &cell, int darkerThan) {
            QRect box;
            for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
                for (int x = cell.left() + 2; x <= cell.right() - 2; ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (std::min({qRed(c), qGreen(c), qBlue(c)}) < darkerThan)
                        box |= QRect(x, y, 1, 1);
                }
            return box;
        };
        auto outlineIn = [](const QImage &image, const QRect &box) {
            int n = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    n += (image.pixel(x, y) & 0xFFFFFF) == BarOutlineColour ? 1 : 0;
            return n;
        };

        const QImage plain = view->viewport()->grab().toImage();
        const QRect cell0 = view->visualRect(m_list->model()->index(0, 2));
        const QRect text0 = textBox(plain, cell0, 100);
        QVERIFY(text0.isValid());
        QVERIFY2(text0.left() < fillEnd && fillEnd < text0.right(), "the bar ends under the text");
        QCOMPARE(outlineIn(plain, text0), 0);
        // Beside the text the outline is there.
        QCOMPARE(plain.pixel(fillEnd - 4, cell0.top() + 1) & 0xFFFFFF, uint(BarOutlineColour));

        view->selectionModel()->setCurrentIndex(m_list->model()->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QImage selected = view->viewport()->grab().toImage();
        const QRect cell1 = view->visualRect(m_list->model()->index(1, 2));
        const QRect overFill(cell1.left() + 2, cell1.top() + 2, fillEnd - cell1.left() - 2, cell1.height() - 4);
        const QRect text1 = textBox(selected, overFill, 100);
        QVERIFY2(text1.isValid() && text1.right() >= fillEnd - 4, "dark text over the fill of the selected row");
        QCOMPARE(outlineIn(selected, textBox(selected, cell1, 100) | text1), 0);
    }

    // A row that moves reaches the view as the rows between its places changing (no new
    // layout), with the selection and the current row staying on their client; a sort is one
    // layout change, not a change of every row.
    void movesAndSortsReachTheView()
    {
        for (int i = 0; i < 8; ++i)
            addClient(QString("R%1").arg(i), QString::number(i + 1), QString("%1 %").arg(10 * i));
        Eigenschaften.PrefListBoxSortedColumn = DcProgress;
        Eigenschaften.PrefListBoxSortDirection = SortDescendingCode;
        makeList();
        ClientListModel *model = m_list->model();
        QCOMPARE(shownNames(model), (QStringList{"R7", "R6", "R5", "R4", "R3", "R2", "R1", "R0"}));
        QItemSelectionModel *selection = m_list->view()->selectionModel();
        selection->setCurrentIndex(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::qWait(ClientListController::RowUpdateIntervalMs + 10);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy currents(selection, &QItemSelectionModel::currentChanged);

        const int updates = m_list->rowUpdateCount();
        Eigenschaften.FoldingClientArray.setCell(2, FcaProgress, "95 %");
        m_list->rowsChanged({2});
        QTRY_COMPARE(m_list->rowUpdateCount(), updates + 1);
        QCOMPARE(shownNames(model), (QStringList{"R2", "R7", "R6", "R5", "R4", "R3", "R1", "R0"}));
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(moves.count(), 0);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 5);
        for (const QList<QVariant> &change : changes)
            QVERIFY(change.at(0).toModelIndex().row() >= 0 && change.at(1).toModelIndex().row() <= 5);
        QCOMPARE(m_list->selectedArrayRow(), 6);
        QCOMPARE(selection->currentIndex().row(), 2);

        changes.clear();
        m_list->setSort(0, SortAscendingCode);
        QCOMPARE(shownNames(model), (QStringList{"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"}));
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_list->selectedArrayRow(), 6);
        QCOMPARE(selection->currentIndex().row(), 6);
        QCOMPARE(currents.count(), 0); // followed, not selected again
    }

    void selectionFollowsClient()
    {
        addClient("A", "1", "10 %");
        addClient("B", "2", "50 %");
        addClient("C", "3", "90 %");
        Eigenschaften.PrefListBoxSortedColumn = DcProgress;
        makeList();
        QCOMPARE(shownNames(m_list->model()), (QStringList{"A", "B", "C"}));
        m_list->view()->selectionModel()->setCurrentIndex(
            m_list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(m_list->selectedArrayRow(), 1);

        // B moves to the end of the order; the selection moves with it.
        Eigenschaften.FoldingClientArray.setCell(1, FcaProgress, "99 %");
        m_list->rebuild();
        QCOMPARE(shownNames(m_list->model()), (QStringList{"A", "C", "B"}));
        QCOMPARE(m_list->selectedRow(), 2);
        QCOMPARE(m_list->selectedArrayRow(), 1);

        // The table is cleared: the old row no longer names a client, nothing is read.
        app().ClearFoldingClientArray();
        QCOMPARE(m_list->arrayRowForRow(2), -1);
        addClient("X", "9", "1 %");
        QCOMPARE(m_list->arrayRowForRow(0), -1);
        // The cleared table is shown in the next pass without anyone asking.
        QTRY_COMPARE(m_list->model()->rowCount(), 1);
        QCOMPARE(m_list->selectedRow(), -1);
        QCOMPARE(m_list->arrayRowForRow(0), 0);
    }

    void headingClickSortsAndFlips()
    {
        addClient("A", "1", "50 %");
        addClient("B", "2", "10 %");
        addClient("C", "3", "90 %");
        makeList();
        QHeaderView *h = m_list->view()->header();
        const QPoint progressHeading(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, progressHeading);
        QCOMPARE(Eigenschaften.PrefListBoxSortedColumn, int(DcProgress));
        QCOMPARE(Eigenschaften.PrefListBoxSortDirection, SortAscendingCode);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"B", "A", "C"}));
        QCOMPARE(m_list->sortedColumn(), 2);

        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, progressHeading);
        QCOMPARE(Eigenschaften.PrefListBoxSortDirection, SortDescendingCode);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"C", "A", "B"}));
        QCOMPARE(m_list->sortDirection(), SortDescendingCode);

        // Another column starts with its own direction (ascending), and back to progress
        // returns to the direction it had.
        const QPoint nameHeading(h->sectionViewportPosition(0) + 10, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nameHeading);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"A", "B", "C"}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, progressHeading);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"C", "A", "B"}));
    }

    // A rebuild keeps the columns (no model reset), the user's widths and the sort.
    void rebuildKeepsColumnsWidthsAndSort()
    {
        addClient("A", "1", "50 %");
        makeList();
        m_list->setSort(2, SortDescendingCode);
        QHeaderView *h = m_list->view()->header();
        h->resizeSection(1, 150);
        QSignalSpy resets(m_list->model(), &QAbstractItemModel::modelReset);
        QSignalSpy headers(m_list->model(), &QAbstractItemModel::headerDataChanged);
        for (int i = 0; i < 3; ++i) {
            addClient(QString("N%1").arg(i), QString::number(10 + i), "5 %");
            m_list->rebuild();
        }
        QCOMPARE(resets.count(), 0);
        QCOMPARE(headers.count(), 0);
        QCOMPARE(h->sectionSize(1), 150);
        QCOMPARE(m_list->sortedColumn(), 2);
        QCOMPARE(m_list->sortDirection(), SortDescendingCode);
        // The header built again (display options applied) keeps the dragged width too.
        m_list->rebuildHeader();
        QCOMPARE(h->sectionSize(1), 150);
        QCOMPARE(Eigenschaften.PrefMainWindowListBoxColumnWidths[3], 150);
    }

    void rebuildsAreCoalesced()
    {
        addClient("A", "1", "50 %");
        makeList();
        const int before = m_list->rebuildCount();
        for (int i = 0; i < 100; ++i)
            m_list->scheduleRebuild();
        QCOMPARE(m_list->rebuildCount(), before);
        QTRY_COMPARE(m_list->rebuildCount(), before + 1);
        QTest::qWait(0);
        QCOMPARE(m_list->rebuildCount(), before + 1);
        // A rebuild at once drops the one still asked for.
        m_list->scheduleRebuild();
        m_list->rebuild();
        QTest::qWait(0);
        QCOMPARE(m_list->rebuildCount(), before + 2);
    }

    // The heading's sort and the row order agree after the window is made again from the
    // stored pair (the window's close stores sortedColumn/sortDirection, its open calls setSort).
    void sortSurvivesReopen()
    {
        addClient("A", "1", "50 %");
        addClient("B", "2", "10 %");
        addClient("C", "3", "90 %");
        makeList();
        m_list->setSort(2, SortDescendingCode);
        Eigenschaften.PrefMainSortedColumn = m_list->sortedColumn();
        Eigenschaften.PrefMainSortDirection = m_list->sortDirection();
        m_host.reset();

        makeList();
        m_list->setSort(Eigenschaften.PrefMainSortedColumn, Eigenschaften.PrefMainSortDirection);
        m_list->rebuild();
        QCOMPARE(m_list->view()->header()->sortIndicatorSection(), 2);
        QCOMPARE(m_list->view()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"C", "A", "B"}));

        // A stored pair that disagrees with the data list's sort is brought into line.
        m_host.reset();
        Eigenschaften.PrefListBoxSortedColumn = DcMachineID;
        Eigenschaften.PrefListBoxSortDirection = SortAscendingCode;
        makeList();
        m_list->setSort(2, SortAscendingCode);
        QCOMPARE(Eigenschaften.PrefListBoxSortedColumn, int(DcProgress));
        QCOMPARE(shownNames(m_list->model()), (QStringList{"B", "A", "C"}));
        QCOMPARE(m_list->sortedColumn(), 2);

        // A saved column beyond the visible ones becomes the last one.
        m_list->setSort(7, SortDescendingCode);
        QCOMPARE(m_list->sortedColumn(), 2);
        QCOMPARE(shownNames(m_list->model()), (QStringList{"C", "A", "B"}));
    }

    // The real window: a heading click, closing and opening again give the same heading
    // and the same row order, and the list's widgets are the window's ListBox1/StatusLine.
    void mainWindowReopenKeepsSort()
    {
        addClient("A", "1", "50 %");
        addClient("B", "2", "10 %");
        addClient("C", "3", "90 %");
        FensterMain *w = FensterMain::instance();
        QVERIFY(w->clientList());
        QCOMPARE(w->ListBox1, static_cast<QTreeView *>(w->clientList()->view()));
        QCOMPARE(w->StatusLine, static_cast<QLabel *>(w->clientList()->statusLine()));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QHeaderView *h = w->ListBox1->header();
        const QPoint progressHeading(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, progressHeading);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, progressHeading);
        QCOMPARE(shownNames(w->clientList()->model()), (QStringList{"C", "A", "B"}));
        h->resizeSection(0, 133);
        QPointer<FensterMain> old(w);
        w->close();
        QTRY_VERIFY(old.isNull());
        QCOMPARE(Eigenschaften.PrefMainWindowListBoxColumnWidths[1], 133);

        w = FensterMain::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        h = w->ListBox1->header();
        QCOMPARE(h->sortIndicatorSection(), 2);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(shownNames(w->clientList()->model()), (QStringList{"C", "A", "B"}));
        QCOMPARE(h->sectionSize(0), 133);
        QCOMPARE(w->clientList()->StatusTextString, QString::fromUtf8("3 Objekte; Höchster Fortschritt: 90 % (C)"));
        old = w;
        w->close();
        QTRY_VERIFY(old.isNull());
    }

    void statusLineCentredAndCut()
    {
        addClient("EinSehrLangerRechnernameDerNichtPasst", "1", "45 %");
        makeList(520, 200);
        ClientListStatusLine *line = m_list->statusLine();
        QCOMPARE(line->text(),
                 QString::fromUtf8("1 Objekt; Höchster Fortschritt: 45 % (EinSehrLangerRechnernameDerNichtPasst)"));
        QCOMPARE(line->shownText(), line->text());
        m_host->resize(200, 200);
        QTRY_VERIFY(line->width() < 200);
        const QString cut = line->shownText();
        QVERIFY(cut.endsWith("..."));
        QVERIFY(line->fontMetrics().horizontalAdvance(cut) < line->width());
        // Plain text: markup from a peer's computer name is shown, not rendered.
        QCOMPARE(line->textFormat(), Qt::PlainText);
    }

    // While the list has the keyboard focus, a frame in the highlight colour surrounds it on
    // every side, outside its own border (which keeps its look); it follows the list's size and
    // goes when the focus leaves the list or its window is no longer the active one.
    void focusFrame()
    {
        addClient("A", "1", "45 %");
        makeList(520, 220);
        ClientListView *view = m_list->view();
        QWidget *area = view->parentWidget();
        QApplication::setActiveWindow(m_host.get());
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        const QRgb highlight = view->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        // One pixel outside the list in the middle of each side, and the list's own border.
        auto around = [view, area] {
            const QImage image = area->grab().toImage();
            const QRect r = view->geometry();
            const QPoint c = r.center();
            return QList<QRgb>{image.pixel(r.left() - 1, c.y()), image.pixel(r.right() + 1, c.y()),
                               image.pixel(c.x(), r.top() - 1), image.pixel(c.x(), r.bottom() + 1),
                               image.pixel(r.left(), c.y())};
        };
        const QList<QRgb> ring{highlight, highlight, highlight, highlight};

        view->clearFocus();
        QTRY_VERIFY(!view->hasFocus());
        const QList<QRgb> without = around();
        for (int side = 0; side < 4; ++side)
            QVERIFY2(without[side] != highlight, qPrintable(QString::number(side)));

        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QTRY_COMPARE(around().mid(0, 4), ring);
        QCOMPARE(around().at(4), without.at(4));

        m_host->resize(600, 300);
        QTRY_COMPARE(view->width(), 600 - 20);
        QTRY_COMPARE(around().mid(0, 4), ring);

        view->clearFocus();
        QTRY_COMPARE(around(), without);

        // Another window in front takes the frame away; back in front, the list has it again.
        view->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(around().mid(0, 4), ring);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(around(), without);
        QApplication::setActiveWindow(m_host.get());
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QTRY_COMPARE(around().mid(0, 4), ring);
    }

    // The drawer's triangle takes the keys by Tab from the list: Space opens and closes the
    // drawer, as Return and Enter do; Shift+Tab goes back to the list.
    void drawerByKeys()
    {
        makeList(520, 200);
        QApplication::setActiveWindow(m_host.get());
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        ClientListView *view = m_list->view();
        QToolButton *triangle = m_list->disclosureTriangle();
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), triangle);

        QTest::keyClick(triangle, Qt::Key_Space);
        QVERIFY(FensterCPUHistory::ifOpen());
        QVERIFY(triangle->isChecked());
        QTest::keyClick(triangle, Qt::Key_Space);
        QTRY_VERIFY(!FensterCPUHistory::ifOpen());
        QTest::keyClick(triangle, Qt::Key_Return);
        QTRY_VERIFY(FensterCPUHistory::ifOpen());
        QTest::keyClick(triangle, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(!FensterCPUHistory::ifOpen());
        QCOMPARE(QApplication::focusWidget(), triangle);
        QTest::keyClick(triangle, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), view);
    }

    // With no row selected, the first key that moves in the list selects the row that has the
    // keys (Home the first row, End the last) instead of passing over it or doing nothing; from
    // there the arrow keys move on as usual.
    void firstKeySelectsTheCurrentRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        for (const auto &[name, key] :
             {std::pair{"Down", Qt::Key_Down}, std::pair{"Up", Qt::Key_Up}, std::pair{"Home", Qt::Key_Home},
              std::pair{"End", Qt::Key_End}, std::pair{"Right", Qt::Key_Right}, std::pair{"PgDn", Qt::Key_PageDown}})
            QTest::addRow("one row, %s", name) << 1 << int(key) << 0;
        QTest::newRow("three rows, Down: the row with the keys") << 3 << int(Qt::Key_Down) << 0;
        QTest::newRow("three rows, Left: the row with the keys") << 3 << int(Qt::Key_Left) << 0;
        QTest::newRow("three rows, End: the last") << 3 << int(Qt::Key_End) << 2;
    }
    void firstKeySelectsTheCurrentRow()
    {
        QFETCH(int, rows);
        QFETCH(int, key);
        QFETCH(int, selected);
        for (int r = 0; r < rows; ++r)
            addClient(QString(QChar('A' + r)), QString::number(r + 1), "45 %");
        makeList(520, 220);
        QApplication::setActiveWindow(m_host.get());
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        ClientListView *view = m_list->view();
        QCOMPARE(m_list->model()->rowCount(), rows);
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(!view->selectionModel()->hasSelection());

        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(view->selectionModel()->selectedRows(), QModelIndexList{m_list->model()->index(selected, 0)});
        QCOMPARE(m_list->selectedRow(), selected);
        // On from there, as usual.
        QTest::keyClick(view, selected == 0 ? Qt::Key_Down : Qt::Key_Up);
        const int next = rows == 1 ? 0 : (selected == 0 ? 1 : selected - 1);
        QCOMPARE(m_list->selectedRow(), next);
    }

    void drawerOpensAndCloses()
    {
        makeList(520, 200);
        QToolButton *triangle = m_list->disclosureTriangle();
        QVERIFY(triangle->isVisible());
        const int height = m_host->height();
        const int rebuilds = m_list->rebuildCount();
        triangle->click();
        FensterCPUHistory *drawer = FensterCPUHistory::ifOpen();
        QVERIFY(drawer);
        QCOMPARE(drawer->parentWidget(), m_list->drawerHost());
        QTRY_VERIFY(m_host->height() > height);
        QCOMPARE(m_list->rebuildCount(), rebuilds); // the list's rows are not built again
        QPointer<FensterCPUHistory> watch(drawer);
        triangle->click();
        QCOMPARE(FensterCPUHistory::ifOpen(), nullptr);
        QTRY_VERIFY(watch.isNull());
        QTRY_COMPARE(m_host->height(), height);

        // The drawer goes with the window.
        triangle->click();
        QVERIFY(FensterCPUHistory::ifOpen());
        m_host.reset();
        QCOMPARE(FensterCPUHistory::ifOpen(), nullptr);
    }
};

QTEST_MAIN(TestClientListWidgets)
#include "tst_clientlistwidgets.moc"
