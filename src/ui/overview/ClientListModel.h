#pragma once

#include "ui/common/ClientListRules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <array>
#include <vector>

// The rows of the main list: the hidden data list in its sorted order, shown through
// the enabled columns. Visible row r shows hidden row r; visible column v shows data
// column columns().at(v).
class ClientListModel : public QAbstractTableModel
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

    // Replaces the rows without a model reset: rows are added or removed at the end and
    // the rest is reported changed, so the header and the view keep their state.
    void setRows(std::vector<ClientListRules::HiddenRow> rows, qint64 now);
    const std::vector<ClientListRules::HiddenRow> &rows() const { return m_rows; }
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

    QList<int> m_columns;
    std::vector<ClientListRules::HiddenRow> m_rows;
    qint64 m_now = 0;
    std::array<Qt::SortOrder, ClientListRules::DataColumnCount> m_initialOrder{};
};
