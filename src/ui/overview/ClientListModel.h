#pragma once

#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <array>

// The rows of the main list: the hidden data list in its sorted order, shown through
// the enabled columns. Visible row r shows hidden row r; visible column v shows data
// column columns().at(v). The rows are kept by a ClientListRows, whose every change the model
// reports as it happens (never a reset), so the header, the selection and the view keep their
// state:
// - rows added or removed as such;
// - a row that moves to another place as a change of the rows from its old place to its new
//   one (each of them now shows its neighbour's texts), with the persistent indexes (the
//   selection, the current row) following their clients: a view repaints those of the rows it
//   shows and needs no new layout, so a steady stream of moves costs what it changes;
// - a new order of every row (a sort, a rebuild) as one layout change.
class ClientListModel : public QAbstractTableModel, private ClientListRows::Observer
{
    Q_OBJECT
public:
    enum Role {
        DataColumnRole = Qt::UserRole + 1, // the data column of a visible column (int)
        StatusRole,                        // data column 15 of the row
        ProgressRole,                      // data column 6 of the row
    };

    explicit ClientListModel(QObject *parent = nullptr);

    // The visible columns. Changing them resets the model; the same columns again do nothing.
    void setColumns(const QList<int> &dataColumns);
    const QList<int> &columns() const { return m_columns; }

    // The hidden rows; changing them through this object updates the model.
    ClientListRows &store() { return m_store; }
    const ClientListRows &store() const { return m_store; }
    // The time the remaining time is shown for.
    void setNow(qint64 now) { m_now = now; }
    qint64 now() const { return m_now; }

    // The hidden rows in list order (rows()[r] is the hidden row of visible row r).
    class RowsView
    {
    public:
        explicit RowsView(const ClientListRows &rows) : m_rows(rows) {}
        size_t size() const { return size_t(m_rows.count()); }
        const ClientListRules::HiddenRow &operator[](size_t row) const { return *m_rows.at(int(row)); }

    private:
        const ClientListRows &m_rows;
    };
    RowsView rows() const { return RowsView(m_store); }
    const ClientListRules::HiddenRow *hiddenRow(int row) const;

    // The direction a column starts with when its heading is clicked (per data column).
    void setInitialOrder(int dataColumn, Qt::SortOrder order);

    // The visible text of a cell (data column 0 shows a picture and no text).
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The picture shown for a group code (empty for codes without one).
    static QPixmap groupPicture(int groupCode);

private:
    int dataColumnAt(int column) const;

    // ClientListRows::Observer
    void beginInsertRows(int first, int last) override;
    void endInsertRows() override;
    void beginRemoveRows(int first, int last) override;
    void endRemoveRows() override;
    void beginMoveRow(int from, int before) override;
    void endMoveRow() override;
    void rowsChanged(int first, int last) override;
    void beginReorder() override;
    void endReorder(const std::vector<int> &newPosition) override;

    QList<int> m_columns;
    ClientListRows m_store;
    int m_moveFrom = -1, m_moveTo = -1; // the move under way
    qint64 m_now = 0;
    std::array<Qt::SortOrder, ClientListRules::DataColumnCount> m_initialOrder{};
};
