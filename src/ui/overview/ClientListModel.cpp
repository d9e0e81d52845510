/*
 * Shows the rows held in m_store as a Qt table. m_columns maps each visible column to a data
 * column. The store is given this model as its observer, and the begin/end hooks pass its
 * insertions, removals, moves and reorders on to views and persistent indexes without a reset.
 * Only a change of columns resets the model. Cell text is taken from the hidden row as stored,
 * except that the remaining time is worked out against m_now and the group column shows a picture
 * instead of text.
 */
#include "ui/overview/ClientListModel.h"

#include "platform/Numbers.h"

#include "ui/common/Pictures.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace ClientListRules;

ClientListModel::ClientListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_store.setObserver(this);
    // Every data column starts ascending until setInitialOrder changes it; headerData hands this
    // out as the header's initial sort order.
    m_initialOrder.fill(Qt::AscendingOrder);
}

void ClientListModel::setColumns(const QList<int> &dataColumns)
{
    // The same columns again return early, so views keep their selection and persistent indexes
    // instead of going through a reset.
    if (dataColumns == m_columns)
        return;
    beginResetModel();
    m_columns = dataColumns;
    endResetModel();
}

const HiddenRow *ClientListModel::hiddenRow(int row) const
{
    return m_store.at(row);
}

void ClientListModel::beginInsertRows(int first, int last)
{
    QAbstractTableModel::beginInsertRows(QModelIndex(), first, last);
}

void ClientListModel::endInsertRows()
{
    QAbstractTableModel::endInsertRows();
}

void ClientListModel::beginRemoveRows(int first, int last)
{
    QAbstractTableModel::beginRemoveRows(QModelIndex(), first, last);
}

void ClientListModel::endRemoveRows()
{
    QAbstractTableModel::endRemoveRows();
}

void ClientListModel::beginMoveRow(int from, int before)
{
    m_moveFrom = from;
    // `before` counts positions before the row is taken out, so a move downwards lands one place
    // higher: from 2 before 5 ends at row 4, while from 4 before 1 ends at row 1. Nothing is
    // signalled here; endMoveRow remaps the indexes.
    m_moveTo = before > from ? before - 1 : before;
}

void ClientListModel::endMoveRow()
{
    const int from = std::exchange(m_moveFrom, -1);
    const int to = m_moveTo;
    const int first = std::min(from, to), last = std::max(from, to);
    // Example: from 2 to 4 moves rows 3..4 to 2..3; from 4 to 1 moves rows 1..3 to 2..4.
    const int shift = from < to ? -1 : 1; // the rows between move one place towards `from`
    // All at once: one at a time, an index moved onto a row would be taken for the one there.
    QModelIndexList before, after;
    for (const QModelIndex &index : persistentIndexList()) {
        const int row = index.row();
        // Persistent indexes outside first..last keep their rows, since the move leaves them in
        // place.
        if (row < first || row > last)
            continue;
        before.append(index);
        after.append(createIndex(row == from ? to : row + shift, index.column()));
    }
    changePersistentIndexList(before, after);
    // The whole span from first to last is reported as changed so views repaint every row whose
    // content moved.
    rowsChanged(first, last);
}

void ClientListModel::beginReorder()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ClientListModel::endReorder(const std::vector<int> &newPosition)
{
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex &index : persistent) {
        const int p = index.row();
        // A row with no valid new position gets an invalid index, so views drop anything that
        // pointed at it.
        const int q = p >= 0 && p < int(newPosition.size()) ? newPosition[size_t(p)] : -1;
        to.append(q >= 0 ? createIndex(q, index.column()) : QModelIndex());
    }
    changePersistentIndexList(persistent, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// With no columns there is no valid index to name, so nothing is emitted.
void ClientListModel::rowsChanged(int first, int last)
{
    // Only rows whose texts changed are reported: a view then repaints what changed instead
    // of looking at every row. (The remaining time, which moves with the clock, is repainted
    // by the list itself.)
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

void ClientListModel::setInitialOrder(int dataColumn, Qt::SortOrder order)
{
    // Out-of-range data columns are ignored.
    if (dataColumn >= 0 && dataColumn < DataColumnCount)
        m_initialOrder[size_t(dataColumn)] = order;
}

int ClientListModel::dataColumnAt(int column) const
{
    // Returns -1 for a section outside the visible columns, which callers treat as no cell.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : -1;
}

QString ClientListModel::cellText(int row, int column) const
{
    const HiddenRow *h = hiddenRow(row);
    const int d = dataColumnAt(column);
    // The group column has no text; its picture comes through DecorationRole.
    if (!h || d < 0 || d == DcGroupCode)
        return {};
    // The remaining time comes from the stored value, the last percent stamp and m_now, so it can
    // move with the clock while the row itself stays unchanged.
    if (d == DcRemaining)
        return remainingText((*h)[DcRemaining], (*h)[DcLastPercentStamp], m_now);
    return (*h)[size_t(d)];
}

int ClientListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_store.count();
}

int ClientListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

static Qt::Alignment alignmentFor(int dataColumn)
{
    switch (dataColumn) {
    case DcMachineID:
    case DcProgress:
    case DcCPUUsageLast:
    case DcCPUUsageAverage:
    case DcGroupCode:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const
{
    const HiddenRow *h = hiddenRow(index.row());
    const int d = dataColumnAt(index.column());
    if (!h || d < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::DecorationRole:
        if (d == DcGroupCode) {
            // The group code text is parsed as a number and cut toward zero before it picks the
            // picture; a null picture gives an empty variant.
            const QPixmap p = groupPicture(Numbers::toInt32(std::trunc(Numbers::Val((*h)[DcGroupCode]))));
            if (!p.isNull())
                return p;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFor(d));
    case Qt::ForegroundRole:
        return textColour((*h)[DcClientStatus]);
    case DataColumnRole:
        return d;
    case StatusRole:
        return (*h)[DcClientStatus];
    case ProgressRole:
        return (*h)[DcProgress];
    default:
        return {};
    }
}

QVariant ClientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const int d = dataColumnAt(section);
    if (d < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return columnHeading(d);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFor(d));
    case Qt::InitialSortOrderRole:
        return int(m_initialOrder[size_t(d)]);
    case DataColumnRole:
        return d;
    default:
        return {};
    }
}

Qt::ItemFlags ClientListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QPixmap ClientListModel::groupPicture(int groupCode)
{
    return Pictures::groupPicture(groupCode);
}
