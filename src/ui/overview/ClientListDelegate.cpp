#include "ui/overview/ClientListDelegate.h"

#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListModel.h"

#include <QAbstractItemView>
#include <QPainter>

using namespace ClientListRules;

ClientListDelegate::ClientListDelegate(QObject *parent) : QStyledItemDelegate(parent)
{}

QRect ClientListDelegate::paintProgressBar(QPainter *painter, const QRect &cell, int percent, const QRect &text)
{
    const int w = cell.width();
    const int h = cell.height();
    const int fill = progressFillWidth(w, percent);
    const QRect bar(cell.x() + 1, cell.y() + 1, fill, h - 2);
    if (w < 4 || h < 4)
        return bar;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRect frame(cell.x() + 1, cell.y() + 1, w - 2, h - 2);
    if (fill > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgb(BarFillColour));
        painter->drawRoundedRect(bar, 2, 2);
    }
    // The outlines go round the text: an edge that ends under a digit must not look like a
    // stroke of it. (Their top and bottom lines lie outside the text's box anyway.)
    if (text.isValid()) {
        const QRect clear(text.left() - 1, frame.top() + 1, text.width() + 2, frame.height() - 2);
        painter->setClipRegion(QRegion(cell).subtracted(QRegion(clear)), Qt::IntersectClip);
    }
    // An outline drawn with a 1-pixel pen covers width+1 pixels: shrink by one so the
    // frame stays inside the cell.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor::fromRgb(BarFrameColour));
    painter->drawRoundedRect(frame.adjusted(0, 0, -1, -1), 2, 2);
    if (fill > 0) {
        painter->setPen(QColor::fromRgb(BarOutlineColour));
        painter->drawRoundedRect(bar.adjusted(0, 0, -1, -1), 2, 2);
    }
    painter->restore();
    return bar;
}

const QStaticText &ClientListDelegate::shaped(const QString &text, int width, const QStyleOptionViewItem &option) const
{
    if (option.font != m_shapedFont) {
        m_shaped.clear();
        m_shapedFont = option.font;
    }
    const TextKey key{text, width};
    if (const QStaticText *known = m_shaped.object(key))
        return *known;
    // One line, as a single-line text is drawn: line breaks from a peer's texts are blanks.
    QString line = text;
    for (QChar &c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    auto *s = new QStaticText(option.fontMetrics.elidedText(line, Qt::ElideRight, width));
    s->setTextFormat(Qt::PlainText);
    s->prepare(QTransform(), option.font);
    m_shaped.insert(key, s);
    return *s;
}

void ClientListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ClientListModel *>(index.model());
    const HiddenRow *row = model ? model->hiddenRow(index.row()) : nullptr;
    if (!row)
        return;
    const QString &status = (*row)[DcClientStatus];
    const int dataColumn = index.data(ClientListModel::DataColumnRole).toInt();
    const int percent = progressPercent((*row)[DcProgress]);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;

    painter->save();
    painter->fillRect(cell, selected
                                ? option.palette.color(QPalette::Active, QPalette::Highlight)
                                : rowBackground(index.row(), true, Eigenschaften.PrefExtendedColors, percent, status));

    if (dataColumn == DcGroupCode) {
        const QPixmap picture = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
        if (!picture.isNull()) {
            const QSize size = picture.deviceIndependentSize().toSize();
            const QPoint at(cell.x() + (cell.width() - size.width()) / 2,
                            cell.y() + (cell.height() - size.height()) / 2);
            painter->drawPixmap(at, picture);
        }
        painter->restore();
        return;
    }

    // The text's place in the cell, as a single line drawn with this alignment would take.
    const QString text = model->cellText(index.row(), index.column());
    const QRect textRect = cell.adjusted(4, 0, -4, 0);
    const QStaticText *shown = text.isEmpty() ? nullptr : &shaped(text, textRect.width(), option);
    QRect box;
    if (shown) {
        const QSize size = shown->size().toSize();
        const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        int x = textRect.x();
        if (align & Qt::AlignHCenter)
            x += (textRect.width() - size.width()) / 2;
        else if (align & Qt::AlignRight)
            x += textRect.width() - size.width();
        box = QRect(x, textRect.y() + (textRect.height() - size.height()) / 2, size.width(), size.height());
    }

    // The bar is the progress cell's background; the text goes over it.
    const QRect bar = dataColumn == DcProgress ? paintProgressBar(painter, cell, percent, box) : QRect();

    if (shown) {
        // On the selection the text is light; an inactive client's a little dimmed. Over the
        // bar's light fill a light text could not be read: there it keeps the dark text colour.
        QColor colour = textColour(status);
        if (selected) {
            colour = option.palette.color(QPalette::Active, QPalette::HighlightedText);
            if (isInactiveStatus(status))
                colour.setAlpha(170);
        }
        painter->setFont(option.font);
        if (selected && bar.intersects(box)) {
            QColor dark = option.palette.color(QPalette::Active, QPalette::Text);
            if (isInactiveStatus(status))
                dark.setAlpha(170);
            painter->save();
            painter->setClipRect(bar, Qt::IntersectClip);
            painter->setPen(dark);
            painter->drawStaticText(box.topLeft(), *shown);
            painter->restore();
            painter->setClipRegion(QRegion(cell).subtracted(QRegion(bar)), Qt::IntersectClip);
        }
        painter->setPen(colour);
        painter->drawStaticText(box.topLeft(), *shown);
    }
    painter->restore();
}

QSize ClientListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int height = rowHeight(option.fontMetrics);
    if (index.data(ClientListModel::DataColumnRole).toInt() == DcGroupCode)
        return QSize(GroupColumnWidth, height);
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(option.fontMetrics.horizontalAdvance(text) + 8, height);
}
