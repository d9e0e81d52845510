/*
 * A QTreeView set up as a flat, single-selection list whose repainting relies on every row having
 * one height. Because of that, rowsRect turns row numbers and the vertical offset straight into a
 * viewport rectangle. dataChanged and selectionChanged then repaint only that band, clipped to the
 * viewport. drawRow fills each row's background, and the highlight when it is selected, across the
 * whole viewport width before the base class draws the cells. paintEvent continues the background
 * below the last client when extended colours are off.
 */
#include "ui/overview/ClientListView.h"

#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/common/WindowKeys.h"
#include "ui/overview/ClientListDelegate.h"
#include "ui/overview/ClientListModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <algorithm>

using namespace ClientListRules;

namespace {

// The selection marks the chosen client; the style's tinted focus frame over the current
// row would only blur the row colours, so it is left out.
class NoFocusFrameStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

ClientListView::ClientListView(QWidget *parent) : QTreeView(parent)
{
    // setStyle does not take ownership of the style, so the view becomes its parent and the style
    // is deleted with the view.
    auto *style = new NoFocusFrameStyle;
    style->setParent(this);
    setStyle(style);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // rowsRect, shownRows and paintEvent compute positions as row number times rowHeight, which
    // holds only while every row has this one height.
    setUniformRowHeights(true);
    setIndentation(0);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideRight);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    header()->setMinimumSectionSize(MinimumColumnWidth);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    frameWhileFocused(this, QStringLiteral("ListBox1FocusFrame"));
    selectRowsByKeys(this);
}

int ClientListView::rowHeight() const
{
    // The delegate gives every row this height (and the tree view takes it for all of them).
    return ClientListDelegate::rowHeight(fontMetrics());
}

std::pair<int, int> ClientListView::shownRows() const
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return {0, -1};
    const int h = rowHeight();
    const int offset = verticalOffset();
    // Integer division finds the row at each edge of the viewport. For example, h = 18, offset 40
    // and viewport height 100 give rows 2 and 139 / 18 = 7, each clamped to the last row. The pair
    // {0, -1} for an empty model makes a first..last loop run zero times.
    return {std::clamp(offset / h, 0, rows - 1), std::clamp((offset + viewport()->height() - 1) / h, 0, rows - 1)};
}

QRect ClientListView::rowsRect(int first, int last, int left, int right) const
{
    const int h = rowHeight();
    // The rectangle is in viewport coordinates. For example, rows 3..5 with h = 18 and offset 40
    // give y = 54 - 40 = 14 and height 54.
    QRect r(0, first * h - verticalOffset(), viewport()->width(), (last - first + 1) * h);
    // Column bounds apply only when both are given and ordered. x1 - 1 is used because QRect's
    // right edge is inclusive.
    if (left >= 0 && right >= left) {
        const int x0 = header()->sectionViewportPosition(left);
        const int x1 = header()->sectionViewportPosition(right) + header()->sectionSize(right);
        r.setLeft(x0);
        r.setRight(x1 - 1);
    }
    return r;
}

void ClientListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The tree view would work out the changed area row by row and cell by cell, also for the
    // rows it does not show; here it is one band, the rows' full width when all columns changed
    // (the row's background reaches beyond the last column).
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid() || !model()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // A change that spans column 0 through the last column repaints the full width, so the
    // background beyond the last column is refreshed too.
    const bool wholeRows = topLeft.column() == 0 && bottomRight.column() >= model()->columnCount() - 1;
    const QRect band = rowsRect(topLeft.row(), bottomRight.row(), wholeRows ? -1 : topLeft.column(),
                                wholeRows ? -1 : bottomRight.column())
                           .intersected(viewport()->rect());
    if (!band.isEmpty())
        viewport()->update(band);
}

void ClientListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row's background across the whole width, also right of the last column.
    const QString status = index.data(ClientListModel::StatusRole).toString();
    const int percent = progressPercent(index.data(ClientListModel::ProgressRole).toString());
    // The viewport's width is used instead of option.rect's width, so the fill reaches past the
    // last column.
    const QRect full(0, option.rect.y(), viewport()->width(), option.rect.height());
    painter->fillRect(full, rowBackground(index.row(), true, Eigenschaften.PrefExtendedColors, percent, status));
    // The order matters: the background first, then the highlight over it, then the base class
    // draws the cells on top of both.
    if (selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent()))
        painter->fillRect(full, option.palette.color(QPalette::Active, QPalette::Highlight));
    QTreeView::drawRow(painter, option, index);
}

void ClientListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The base class updates the selected cells first; the bands below then add the area right of
    // the last column.
    QTreeView::selectionChanged(selected, deselected);
    for (const QItemSelection *ranges : {&selected, &deselected})
        for (const QItemSelectionRange &range : *ranges) {
            const QRect band = rowsRect(range.top(), range.bottom()).intersected(viewport()->rect());
            if (!band.isEmpty())
                viewport()->update(band);
        }
}

void ClientListView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first; the code below only fills the area under the last row.
    QTreeView::paintEvent(event);
    if (Eigenschaften.PrefExtendedColors || !model())
        return;
    const int rows = model()->rowCount();
    const int h = rowHeight();
    int y = 0;
    if (rows > 0) {
        const QRect last = visualRect(model()->index(rows - 1, 0));
        // y starts just under the last row. An invalid rect sets y to the viewport height, and a
        // last row lying below the viewport also leaves y at or past that height, so nothing is
        // filled in either case.
        y = last.isValid() ? last.bottom() + 1 : viewport()->height();
    }
    QPainter painter(viewport());
    const int width = viewport()->width();
    // Row numbers continue from the row count so the stripe pattern carries on. For example, 3
    // rows, y = 54, h = 18 and viewport height 100 fill rows 3, 4 and 5 at y = 54, 72 and 90.
    for (int r = rows; y < viewport()->height(); ++r, y += h)
        painter.fillRect(QRect(0, y, width, h), rowBackground(r, false, false, 0, QString()));
}
