#include "ui/overview/ClientListController.h"

#include "platform/Clock.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"
#include "ui/common/WindowKeys.h"
#include "ui/common/WindowLink.h"
#include "ui/overview/ClientListDelegate.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/ClientListStatusLine.h"
#include "ui/overview/ClientListView.h"
#include "ui/overview/FensterCPUHistory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace ClientListRules;

namespace {

// Widths read from a hand-edited preference file stay within sane bounds.
constexpr int MaximumColumnWidth = 5000;

} // namespace

ClientListController::ClientListController(QWidget *host)
    : QObject(host), m_host(host),
      m_dates([](double s, int style) { return DateFunctions::FormatDateTimeString(s, style); })
{
    // The list area gets a layout of its own; a host that already has one gets a
    // container in it.
    QWidget *area = host;
    if (host->layout()) {
        area = new QWidget(host);
        host->layout()->addWidget(area);
    }
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(10, 5, 10, 2);
    layout->setSpacing(3);

    m_view = new ClientListView(area);
    m_view->setObjectName(QStringLiteral("ListBox1"));
    m_model = new ClientListModel(this);
    m_delegate = new ClientListDelegate(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    layout->addWidget(m_view, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(4);
    m_triangle = new QToolButton(area);
    m_triangle->setObjectName(QStringLiteral("DisclosureTriangle_CPUHistory"));
    m_triangle->setCheckable(true);
    m_triangle->setChecked(false);
    m_triangle->setArrowType(Qt::RightArrow);
    m_triangle->setAutoRaise(true);
    m_triangle->setFixedSize(18, 18);
    // Tab reaches it from the list; Space, Return and Enter open and close the drawer.
    m_triangle->setFocusPolicy(Qt::TabFocus);
    pressOnReturn(m_triangle);
    bottom->addWidget(m_triangle);
    m_statusLine = new ClientListStatusLine(area);
    m_statusLine->setObjectName(QStringLiteral("CanvasStatus"));
    bottom->addWidget(m_statusLine, 1);
    bottom->addSpacing(22); // keeps the status text centred under the list
    layout->addLayout(bottom);

    m_drawerHost = new QWidget(area);
    m_drawerHost->setObjectName(QStringLiteral("DrawerHost"));
    auto *drawerLayout = new QVBoxLayout(m_drawerHost);
    drawerLayout->setContentsMargins(1, 0, 1, 4);
    drawerLayout->setSpacing(0);
    m_drawerHost->hide();
    layout->addWidget(m_drawerHost);

    QHeaderView *header = m_view->header();
    connect(header, &QHeaderView::sortIndicatorChanged, this, &ClientListController::onSortIndicatorChanged);
    connect(header, &QHeaderView::sectionResized, this, &ClientListController::onSectionResized);
    connect(m_triangle, &QToolButton::toggled, this, &ClientListController::onTriangleToggled);
    // A cleared table: the rows it named are gone, so the list follows in the next pass.
    connect(&WindowLink::instance(), &WindowLink::foldingClientArrayCleared, this,
            &ClientListController::scheduleRebuild);

    m_rowUpdateTimer.setSingleShot(true);
    connect(&m_rowUpdateTimer, &QTimer::timeout, this, &ClientListController::applyChangedRows);
}

ClientListController::~ClientListController() = default;

BuildContext ClientListController::makeContext()
{
    BuildContext c;
    c.now = Clock::nowTotalSeconds();
    c.checkpointOn = Eigenschaften.CheckpointOn;
    c.checkpointSetDate = Eigenschaften.CheckpointSetDate;
    c.startTimeFormat = Eigenschaften.PrefStartTimeFormat;
    c.dueTimeFormat = Eigenschaften.PrefDueTimeFormat;
    c.updateTimeFormat = Eigenschaften.PrefUpdateTimeFormat;
    c.formatDate = m_dates.formatter();
    return c;
}

void ClientListController::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled)
            rebuild();
    });
}

void ClientListController::rebuild()
{
    m_rebuildScheduled = false;
    ++m_rebuildCount;
    // Every row is built now: rows written before need nothing more.
    m_changedRows.clear();
    m_rowUpdateTimer.stop();

    // The columns follow the flags; when the flags changed without a new header, the
    // header is built first so that cells and headings always match.
    const QList<int> enabled = enabledDataColumns(Eigenschaften.PrefMainListBoxEnabledColums);
    if (enabled != ListBoxColumnArray || m_model->columns() != enabled)
        rebuildHeader();
    if (enabled.isEmpty()) {
        // Nothing to show: both lists stay empty; the status line and the table are left alone.
        m_model->setNow(Clock::nowTotalSeconds());
        m_model->store().clear();
        Q_EMIT rebuilt();
        return;
    }

    // The selected client, to be selected again wherever the new order puts it.
    const std::optional<PickedClient> picked = pickedClient();

    const BuildContext context = makeContext();
    TextTable &table = Eigenschaften.FoldingClientArray;
    ClientListRows &rows = m_model->store();
    m_model->setNow(context.now);
    rows.rebuild(table, context, Eigenschaften.PrefListBoxSortedColumn,
                 isDescending(Eigenschaften.PrefListBoxSortDirection), m_rowCache);
    showStatus(context);

    selectClient(picked);
    // The model told the view what changed; the remaining times move with the clock.
    repaintRemainingTimes(context.now);
    m_statusLine->update();
    Q_EMIT rebuilt();
}

std::optional<ClientListController::PickedClient> ClientListController::pickedClient() const
{
    const HiddenRow *h = m_model->hiddenRow(selectedRow());
    if (!h)
        return std::nullopt;
    return PickedClient{(*h)[DcMachineID], (*h)[DcSenderID], (*h)[DcIPAddress]};
}

void ClientListController::selectClient(const std::optional<PickedClient> &picked)
{
    int reselect = -1;
    if (picked) {
        const ClientListRows &rows = m_model->store();
        for (int i = 0; i < rows.count(); ++i) {
            const HiddenRow &h = *rows.at(i);
            if (h[DcMachineID] == picked->machine && h[DcSenderID] == picked->sender &&
                (!picked->sender.isEmpty() || h[DcIPAddress] == picked->address)) {
                reselect = i;
                break;
            }
        }
    }

    if (QItemSelectionModel *selection = m_view->selectionModel()) {
        if (reselect >= 0) {
            const QModelIndex index = m_model->index(reselect, 0);
            if (selection->currentIndex().row() != reselect || !selection->isRowSelected(reselect, QModelIndex()))
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (selection->hasSelection() || selection->currentIndex().isValid()) {
            selection->clear();
        }
    }
}

void ClientListController::showStatus(const BuildContext &context)
{
    StatusTextString = statusText(m_model->store().figures(Eigenschaften.FoldingClientArray), context);
    if (m_statusLine->text() != StatusTextString)
        m_statusLine->setText(StatusTextString);
}

void ClientListController::rowsChanged(const QList<int> &rows)
{
    m_changedRows.insert(m_changedRows.end(), rows.cbegin(), rows.cend());
    // Many passes between two updates name the same rows again and again.
    if (m_changedRows.size() > 4096) {
        std::sort(m_changedRows.begin(), m_changedRows.end());
        m_changedRows.erase(std::unique(m_changedRows.begin(), m_changedRows.end()), m_changedRows.end());
    }
    if (m_rebuildScheduled || m_rowUpdateTimer.isActive())
        return; // what is already due brings these rows in too
    // At once after a quiet spell, otherwise a full interval after the last update.
    const qint64 since = m_sinceRowUpdate.isValid() ? m_sinceRowUpdate.elapsed() : qint64(RowUpdateIntervalMs);
    m_rowUpdateTimer.start(int(std::clamp<qint64>(RowUpdateIntervalMs - since, 0, RowUpdateIntervalMs)));
}

void ClientListController::applyChangedRows()
{
    m_sinceRowUpdate.start();
    const std::vector<int> changed = std::exchange(m_changedRows, {});
    if (m_rebuildScheduled)
        return; // the rebuild in this pass takes every row

    const BuildContext context = makeContext();
    TextTable &table = Eigenschaften.FoldingClientArray;
    ClientListRows &rows = m_model->store();
    // Rows built with other columns, settings or sort, or from a table since cleared, are
    // brought up to date by a rebuild.
    if (!showsEnabledColumns() || !rows.canUpdate(table, context, Eigenschaften.PrefListBoxSortedColumn,
                                                  isDescending(Eigenschaften.PrefListBoxSortDirection))) {
        rebuild();
        return;
    }
    ++m_rowUpdateCount;
    m_model->setNow(context.now);
    rows.update(table, context, changed, m_rowCache);
    showStatus(context);
    repaintRemainingTimes(context.now);
}

bool ClientListController::showsEnabledColumns() const
{
    const QList<int> enabled = enabledDataColumns(Eigenschaften.PrefMainListBoxEnabledColums);
    return !enabled.isEmpty() && enabled == ListBoxColumnArray && m_model->columns() == enabled;
}

void ClientListController::repaintRemainingTimes(qint64 now)
{
    // The remaining time moves with the clock, in whole minutes: the cells shown whose text it
    // changed since they were brought up to date last are repainted.
    const qint64 before = std::exchange(m_remainingShownFor, now);
    const int v = int(ListBoxColumnArray.indexOf(DcRemaining));
    if (now == before || v < 0)
        return;
    const auto [first, last] = m_view->shownRows();
    for (int r = first; r <= last; ++r) {
        const HiddenRow *h = m_model->hiddenRow(r);
        if (h && remainingText((*h)[DcRemaining], (*h)[DcLastPercentStamp], before) !=
                     remainingText((*h)[DcRemaining], (*h)[DcLastPercentStamp], now))
            m_view->viewport()->update(m_view->rowsRect(r, r, v, v));
    }
}

void ClientListController::rebuildHeader()
{
    if (!ListBoxColumnArray.isEmpty())
        saveColumnWidths();

    const QList<int> enabled = enabledDataColumns(Eigenschaften.PrefMainListBoxEnabledColums);
    ListBoxColumnArray = enabled;
    // Other columns reset the model, which drops the selection: the same client is selected
    // again, as after a rebuild.
    if (m_model->columns() != enabled) {
        const std::optional<PickedClient> picked = pickedClient();
        m_model->setColumns(enabled);
        selectClient(picked);
    }

    QHeaderView *header = m_view->header();
    header->setMinimumSectionSize(MinimumColumnWidth);
    auto &widths = Eigenschaften.PrefMainWindowListBoxColumnWidths;
    for (int v = 0; v < enabled.size(); ++v) {
        const int d = enabled.at(v);
        if (d == DcGroupCode) {
            widths[0] = GroupColumnWidth;
            header->setSectionResizeMode(v, QHeaderView::Fixed);
        } else {
            header->setSectionResizeMode(v, QHeaderView::Interactive);
        }
        if (d == DcProgress)
            ProgressColumnNumber = v;
        int w = widths[size_t(d)] > 0 ? widths[size_t(d)] : DefaultColumnWidth;
        if (d == DcCPUUsageLast || d == DcCPUUsageAverage)
            w = std::max(w, CPUColumnMinimumWidth);
        header->resizeSection(v, std::clamp(w, MinimumColumnWidth, MaximumColumnWidth));
    }
    applySortIndicator();
}

void ClientListController::saveColumnWidths()
{
    const QHeaderView *header = m_view->header();
    auto &widths = Eigenschaften.PrefMainWindowListBoxColumnWidths;
    const int count = std::min<int>(int(ListBoxColumnArray.size()), header->count());
    for (int v = 0; v < count; ++v) {
        const int d = ListBoxColumnArray.at(v);
        if (d >= 0 && d < ShowableColumnCount)
            widths[size_t(d)] = header->sectionSize(v);
    }
}

void ClientListController::setIndicator(int section, Qt::SortOrder order)
{
    m_settingIndicator = true;
    m_view->header()->setSortIndicator(section, order);
    m_settingIndicator = false;
}

void ClientListController::applySortIndicator()
{
    const int d = Eigenschaften.PrefListBoxSortedColumn;
    const Qt::SortOrder order =
        isDescending(Eigenschaften.PrefListBoxSortDirection) ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int v = int(ListBoxColumnArray.indexOf(d));
    if (v >= 0)
        m_model->setInitialOrder(d, order);
    setIndicator(v, order);
}

void ClientListController::onSortIndicatorChanged(int section, Qt::SortOrder order)
{
    if (m_settingIndicator)
        return;
    if (ListBoxColumnArray.isEmpty())
        return;
    if (section < 0 || section >= ListBoxColumnArray.size()) {
        section = 0;
        order = Qt::AscendingOrder;
        setIndicator(section, order);
    }
    const int d = ListBoxColumnArray.at(section);
    m_model->setInitialOrder(d, order);
    Eigenschaften.PrefListBoxSortedColumn = d;
    Eigenschaften.PrefListBoxSortDirection = directionCode(order == Qt::DescendingOrder);
    sortRows();
}

void ClientListController::sortRows()
{
    // The rows shown are not built again for a new sort, only put in their new order (the rows
    // written since they were followed last come in first); anything else changed, a rebuild.
    if (!m_rebuildScheduled && showsEnabledColumns()) {
        const BuildContext context = makeContext();
        m_model->setNow(context.now);
        if (m_model->store().resort(Eigenschaften.FoldingClientArray, context, m_changedRows,
                                    Eigenschaften.PrefListBoxSortedColumn,
                                    isDescending(Eigenschaften.PrefListBoxSortDirection), m_rowCache)) {
            m_changedRows.clear();
            m_rowUpdateTimer.stop();
            showStatus(context);
            repaintRemainingTimes(context.now);
            return;
        }
    }
    rebuild();
}

void ClientListController::onSectionResized(int section, int, int newSize)
{
    if (section < 0 || section >= ListBoxColumnArray.size())
        return;
    const int d = ListBoxColumnArray.at(section);
    if ((d == DcCPUUsageLast || d == DcCPUUsageAverage) && newSize < CPUColumnMinimumWidth)
        m_view->header()->resizeSection(section, CPUColumnMinimumWidth);
}

int ClientListController::sortedColumn() const
{
    const int section = m_view->header()->sortIndicatorSection();
    return section >= 0 && section < ListBoxColumnArray.size() ? section : -1;
}

int ClientListController::sortDirection() const
{
    return directionCode(m_view->header()->sortIndicatorOrder() == Qt::DescendingOrder);
}

void ClientListController::setSort(int column, int direction)
{
    const int count = int(ListBoxColumnArray.size());
    if (column < 0 || count == 0)
        return;
    column = std::min(column, count - 1);
    const int d = ListBoxColumnArray.at(column);
    const bool descending = isDescending(direction);
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->setInitialOrder(d, order);
    setIndicator(column, order);
    if (Eigenschaften.PrefListBoxSortedColumn != d ||
        isDescending(Eigenschaften.PrefListBoxSortDirection) != descending) {
        Eigenschaften.PrefListBoxSortedColumn = d;
        Eigenschaften.PrefListBoxSortDirection = directionCode(descending);
        sortRows();
    }
}

int ClientListController::selectedRow() const
{
    const QItemSelectionModel *selection = m_view->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int ClientListController::arrayRowForRow(int row) const
{
    const HiddenRow *h = m_model->hiddenRow(row);
    return h ? linkedArrayRow(*h, Eigenschaften.FoldingClientArray) : -1;
}

int ClientListController::selectedArrayRow() const
{
    return arrayRowForRow(selectedRow());
}

void ClientListController::onTriangleToggled(bool open)
{
    m_triangle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    if (open) {
        QWidget *window = m_host->window();
        const int before = window->height();
        FensterCPUHistory *drawer = FensterCPUHistory::openIn(m_drawerHost);
        connect(drawer, &QObject::destroyed, this, [this] {
            if (!m_triangle->isChecked())
                return;
            const QSignalBlocker block(m_triangle);
            m_triangle->setChecked(false);
            m_triangle->setArrowType(Qt::RightArrow);
            closeDrawerRoom();
        });
        // The window grows by the drawer, so the list keeps its height.
        m_drawerGrowth = FensterCPUHistory::DrawerHeight + m_drawerHost->contentsMargins().top() +
                         m_drawerHost->contentsMargins().bottom() + 3;
        m_drawerHost->show();
        window->resize(window->width(), before + m_drawerGrowth);
    } else {
        if (FensterCPUHistory *drawer = FensterCPUHistory::ifOpen())
            drawer->close();
        closeDrawerRoom();
    }
}

void ClientListController::closeDrawerRoom()
{
    m_drawerHost->hide();
    // The layouts give up the drawer's room at once, so the window can shrink back.
    for (QWidget *w = m_drawerHost->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->layout())
            w->layout()->activate();
    QWidget *window = m_host->window();
    window->resize(window->width(), std::max(window->minimumSizeHint().height(), window->height() - m_drawerGrowth));
    m_drawerGrowth = 0;
}
