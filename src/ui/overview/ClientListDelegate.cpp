#include "ui/overview/ClientListDelegate.h"

#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListModel.h"

#include <QAbstractItemView>
#include <QPainter>

using namespace ClientListRules;

ClientListDelegate::ClientListDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

void ClientListDelegate::paintProgressBar(QPainter *painter, const QRect &cell, int percent)
{
    const int w = cell.width();
    const int h = cell.height();
    if (w < 4 || h < 4)
        return;
    const int fill = progressFillWidth(w, percent);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect frame(cell.x() + 1, cell.y() + 1, w - 2, h - 2);
    // An outline drawn with a 1-pixel pen covers width+1 pixels: shrink by one so the
    // frame stays inside the cell.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor::fromRgb(BarFrameColour));
    painter->drawRoundedRect(frame.adjusted(0, 0, -1, -1), 2, 2);
    if (fill > 0) {
        const QRect bar(frame.x(), frame.y(), fill, h - 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgb(BarFillColour));
        painter->drawRoundedRect(bar, 2, 2);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QColor::fromRgb(BarOutlineColour));
        painter->drawRoundedRect(bar.adjusted(0, 0, -1, -1), 2, 2);
    }
    painter->restore();
}

void ClientListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString status = index.data(ClientListModel::StatusRole).toString();
    const int dataColumn = index.data(ClientListModel::DataColumnRole).toInt();
    const int percent = progressPercent(index.data(ClientListModel::ProgressRole).toString());
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;

    painter->save();
    painter->fillRect(cell, rowBackground(index.row(), true, Eigenschaften.PrefExtendedColors, percent, status));
    if (selected) {
        QColor highlight = option.palette.color(QPalette::Active, QPalette::Highlight);
        painter->fillRect(cell, highlight);
    }
    if (dataColumn == DcProgress)
        paintProgressBar(painter, cell, percent);

    if (dataColumn == DcGroupCode) {
        const QPixmap picture = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
        if (!picture.isNull()) {
            const QSize size = picture.deviceIndependentSize().toSize();
            const QPoint at(cell.x() + (cell.width() - size.width()) / 2,
                            cell.y() + (cell.height() - size.height()) / 2);
            painter->drawPixmap(at, picture);
        }
    } else {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // On the selection every text is light; an inactive client's a little dimmed.
            QColor colour = textColour(status);
            if (selected) {
                colour = option.palette.color(QPalette::Active, QPalette::HighlightedText);
                if (isInactiveStatus(status))
                    colour.setAlpha(170);
            }
            painter->setPen(colour);
            painter->setFont(option.font);
            const QRect textRect = cell.adjusted(4, 0, -4, 0);
            const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, int(align) | Qt::TextSingleLine, shown);
        }
    }
    painter->restore();
}

QSize ClientListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int height = option.fontMetrics.height() + 5;
    if (index.data(ClientListModel::DataColumnRole).toInt() == DcGroupCode)
        return QSize(GroupColumnWidth, height);
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(option.fontMetrics.horizontalAdvance(text) + 8, height);
}
