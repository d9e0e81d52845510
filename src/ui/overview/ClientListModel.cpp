#include "ui/overview/ClientListModel.h"

#include "platform/Numbers.h"

#if __has_include("app/Pictures.h")
#include "ui/common/Pictures.h"
#define PS_HAVE_PICTURES 1
#endif

#include <QPainter>
#include <cmath>

using namespace ClientListRules;

ClientListModel::ClientListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_initialOrder.fill(Qt::AscendingOrder);
}

void ClientListModel::setColumns(const QList<int> &dataColumns)
{
    if (dataColumns == m_columns)
        return;
    beginResetModel();
    m_columns = dataColumns;
    endResetModel();
}

void ClientListModel::setRows(std::vector<HiddenRow> rows, qint64 now)
{
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    const int lastColumn = int(m_columns.size()) - 1;
    m_now = now;

    // Only rows whose texts changed are reported, one signal per run of changed rows:
    // a view then repaints what changed instead of looking at every row. (The remaining
    // time, which moves with the clock, is repainted by the list's own viewport update.)
    const int common = std::min(oldCount, newCount);
    std::vector<std::pair<int, int>> runs;
    if (lastColumn >= 0) {
        int runStart = -1;
        for (int r = 0; r < common; ++r) {
            const bool changed = m_rows[size_t(r)] != rows[size_t(r)];
            if (changed && runStart < 0)
                runStart = r;
            if (!changed && runStart >= 0) {
                runs.emplace_back(runStart, r - 1);
                runStart = -1;
            }
        }
        if (runStart >= 0)
            runs.emplace_back(runStart, common - 1);
    }

    // The rows both lists have change first, then the tail is removed or added: a view sees
    // every row's texts change only through dataChanged.
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_rows.resize(size_t(newCount));
        endRemoveRows();
    }
    std::vector<HiddenRow> tail(std::make_move_iterator(rows.begin() + common), std::make_move_iterator(rows.end()));
    rows.resize(size_t(common));
    for (int r = 0; r < common; ++r)
        m_rows[size_t(r)] = std::move(rows[size_t(r)]);
    for (const auto &[first, last] : runs)
        Q_EMIT dataChanged(index(first, 0), index(last, lastColumn));
    if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
        endInsertRows();
    }
}

const HiddenRow *ClientListModel::hiddenRow(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(row)];
}

void ClientListModel::setInitialOrder(int dataColumn, Qt::SortOrder order)
{
    if (dataColumn >= 0 && dataColumn < DataColumnCount)
        m_initialOrder[size_t(dataColumn)] = order;
}

int ClientListModel::dataColumnAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : -1;
}

QString ClientListModel::cellText(int row, int column) const
{
    const HiddenRow *h = hiddenRow(row);
    const int d = dataColumnAt(column);
    if (!h || d < 0 || d == DcGroupCode)
        return {};
    if (d == DcRemaining)
        return remainingText((*h)[DcRemaining], (*h)[DcLastPercentStamp], m_now);
    return (*h)[size_t(d)];
}

int ClientListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
#ifdef PS_HAVE_PICTURES
    return Pictures::groupPicture(groupCode);
#else
    // Without the program's pictures: a coloured dot for the colour groups, a grey one
    // for the operating systems.
    static QHash<int, QPixmap> drawn;
    const bool colourGroup = groupCode >= 1 && groupCode <= 7;
    if (!colourGroup && (groupCode < 10 || groupCode > 12))
        return {};
    auto it = drawn.find(groupCode);
    if (it != drawn.end())
        return *it;
    static const QRgb colours[7] = {0xE0443E, 0xF08C28, 0xE8D030, 0x3CB44B, 0x3A7BD5, 0x8E44AD, 0x7F5539};
    QPixmap p(15, 15);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor c = colourGroup ? QColor::fromRgb(colours[groupCode - 1]) : QColor(120, 120, 120);
    g.setPen(c.darker(150));
    g.setBrush(c);
    g.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    g.end();
    drawn.insert(groupCode, p);
    return p;
#endif
}
