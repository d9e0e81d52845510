#pragma once

#include <QTreeView>

#include <utility>

// The visible client list: a flat, single-selection list without a tree, whose rows are
// painted by ClientListDelegate. Without the extended colours the stripes go on below
// the last client down to the bottom of the list.
//
// While the list has the keyboard focus a frame in the highlight colour surrounds it (outside
// its own border, so that the rows keep their look). With no row selected, the first arrow key
// selects the row that has the keys (Home the first, End the last).
//
// All rows are one height, so where a row lies follows from its number: changed rows are
// repainted where the viewport shows them, without looking at the rows that it does not show.
class ClientListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ClientListView(QWidget *parent = nullptr);

    // The height of one row (also for the empty area below the last client).
    int rowHeight() const;
    // The first and last row the viewport shows (in part), as far as the list has rows.
    std::pair<int, int> shownRows() const;
    // The area of the viewport that rows first..last take in columns left..right (-1: every
    // column, the whole width), not limited to the viewport.
    QRect rowsRect(int first, int last, int left = -1, int right = -1) const;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A row's highlight reaches beyond the last column: a change of the selection repaints
    // the rows it touches across the whole width.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
