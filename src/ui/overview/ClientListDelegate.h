#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

class QPainter;

// Paints the cells of the main list: the row background (stripes, or the colours by
// progress and due state), the progress bar in the progress column as the cell's background
// with the text over it, the group picture and the text in grey for inactive clients.
//
// A cell's text is shaped (cut to the cell with "…" and laid out) once and kept until its text,
// its width or the font changes: repainting rows whose texts are the same draws what was
// shaped before.
class ClientListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ClientListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height of every row in this font.
    static int rowHeight(const QFontMetrics &metrics) { return metrics.height() + 5; }

    // The bar of a progress cell, drawn into `cell` (frame, fill and the fill's outline). The
    // outlines leave `text` (the box of the cell's text) clear, so that no line crosses it.
    // Returns the fill's area.
    static QRect paintProgressBar(QPainter *painter, const QRect &cell, int percent, const QRect &text = QRect());

private:
    struct TextKey
    {
        QString text;
        int width;
        bool operator==(const TextKey &other) const { return width == other.width && text == other.text; }
        friend size_t qHash(const TextKey &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width); }
    };
    // The text as shown in a space `width` pixels wide, shaped for the option's font.
    const QStaticText &shaped(const QString &text, int width, const QStyleOptionViewItem &option) const;

    // The shaped texts of the cells painted lately (a few screens full).
    mutable QCache<TextKey, QStaticText> m_shaped{4096};
    mutable QFont m_shapedFont;
};
