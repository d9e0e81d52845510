#pragma once

#include <QStyledItemDelegate>

class QPainter;

// Paints the cells of the main list: the row background (stripes, or the colours by
// progress and due state), the progress bar in the progress column, the group picture
// and the text in grey for inactive clients.
class ClientListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ClientListDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The bar of a progress cell, drawn into `cell` (frame, fill and the fill's outline).
    static void paintProgressBar(QPainter *painter, const QRect &cell, int percent);
};
