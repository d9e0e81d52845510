#pragma once

#include <QTreeView>

// The visible client list: a flat, single-selection list without a tree, whose rows are
// painted by ClientListDelegate. Without the extended colours the stripes go on below
// the last client down to the bottom of the list.
class ClientListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ClientListView(QWidget *parent = nullptr);

    // The height of one row (also for the empty area below the last client).
    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
