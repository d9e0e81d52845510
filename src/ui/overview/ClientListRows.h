#pragma once

#include "ui/common/ClientListRules.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

class TextTable;

// The hidden list kept in step with the all-clients table: one built row per table row, the
// rows in the list's sort order, and the figures of the status line.
//
// rebuild() builds every row (through the row cache); update() builds only the rows it is
// told about, the rows that time has made stale since and the rows whose status or mark the
// previous build wrote back, and moves each of them to its place. Either way the rows, their
// order and the figures are exactly what a fresh buildRows, sortRows and statusText over the
// whole table give at that moment; update() just does the work of the rows that changed.
//
// Whoever shows the rows learns of every change through the Observer, with the rows changed
// between its begin and end calls, as a list model must report them.
class ClientListRows
{
public:
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void beginInsertRows(int first, int last) = 0;
        virtual void endInsertRows() = 0;
        virtual void beginRemoveRows(int first, int last) = 0;
        virtual void endRemoveRows() = 0;
        // The row at `from` goes before the row now at `before` (counted before the move).
        virtual void beginMoveRow(int from, int before) = 0;
        virtual void endMoveRow() = 0;
        virtual void rowsChanged(int first, int last) = 0;
        // The rows are put in a new order (and may show other texts), their number staying
        // the same: newPosition[p] is where the row at position p went, -1 when it is no longer
        // in the list (its place now shows another client).
        virtual void beginReorder() = 0;
        virtual void endReorder(const std::vector<int> &newPosition) = 0;
    };

    void setObserver(Observer *observer) { m_observer = observer; }

    // The rows in list order.
    int count() const { return int(m_order.size()); }
    const ClientListRules::HiddenRow *at(int position) const;
    // The table row a list row shows, and the list row of a table row (-1 when none).
    int tableRowAt(int position) const;
    int positionOf(int tableRow) const;

    // Every row of the table, sorted by the data column (outside 0..19: data column 0).
    void rebuild(TextTable &table, const ClientListRules::BuildContext &context, int sortColumn, bool descending,
                 ClientListRules::BuildCache &cache);
    // The rows named (others are ignored), plus the rows that must follow them. Returns false,
    // having changed nothing, when the rows were last built from another table or with other
    // settings or sort: then rebuild() is what brings them up to date.
    bool update(TextTable &table, const ClientListRules::BuildContext &context, const std::vector<int> &rows,
                ClientListRules::BuildCache &cache);
    // The same rows sorted by another column or direction: the rows named and those update()
    // would build are built (in the old order), then every row's key is taken for the new sort
    // and the rows are put in their new order, as one reorder. The result is a rebuild's with
    // the new sort. Returns false, having changed nothing, when anything but the sort differs
    // from what the rows were built with: then rebuild() is what brings them up to date.
    bool resort(TextTable &table, const ClientListRules::BuildContext &context, const std::vector<int> &rows,
                int sortColumn, bool descending, ClientListRules::BuildCache &cache);
    // Whether update() can follow the table with these settings.
    bool canUpdate(const TextTable &table, const ClientListRules::BuildContext &context, int sortColumn,
                   bool descending) const;
    // No rows (a list without columns); the next change rebuilds.
    void clear();

    // The figures of the status line (rows left empty), as buildRows gives them.
    ClientListRules::BuildResult figures(const TextTable &table) const;

private:
    struct Settings
    {
        const TextTable *table = nullptr;
        quint64 generation = 0;
        int sortColumn = 0;
        bool descending = false;
        bool checkpointOn = false;
        int formats[3] = {0, 0, 0};
        bool operator==(const Settings &other) const;
    };
    static Settings settingsFor(const TextTable &table, const ClientListRules::BuildContext &context, int sortColumn,
                                bool descending);

    // A row built anew, on its way into the list.
    struct Built
    {
        int tableRow;
        ClientListRules::HiddenRow row;
        ClientListRules::SortKey key;
    };

    bool less(int a, const ClientListRules::SortKey &ka, int b, const ClientListRules::SortKey &kb) const;
    // The list position (among the rows other than `tableRow`) where a row with this key goes.
    int placeFor(int tableRow, const ClientListRules::SortKey &key, int from, int to) const;
    void forgetAll();
    void growTo(int rows);
    void noteFacts(const TextTable &table, int tableRow, const ClientListRules::RowFacts &facts,
                   const ClientListRules::HiddenRow &row);
    void place(Built &built);
    // Where each row of the list goes in `order` (table rows in list order): -1 when it is not
    // there, or when the table rows hold other clients now (`sameClients` false).
    std::vector<int> newPositions(const std::vector<int> &order, bool sameClients) const;
    // The list in `order`, with the positions of its rows.
    void setOrder(const std::vector<int> &order);
    // Table rows 0..keys.size()-1 in the list's order by these keys.
    std::vector<int> sortedOrder(const std::vector<ClientListRules::SortKey> &keys) const;
    // The list put in `order` (as many rows as it has now), reported as one new order;
    // `meanwhile` runs between the two notices (where what the rows show may change too).
    void reorder(const std::vector<int> &order, bool sameClients, const std::function<void()> &meanwhile = {});
    // Every row anew; `sameClients`: the table rows hold the clients they held before.
    void replaceAll(std::vector<ClientListRules::HiddenRow> rows, std::vector<ClientListRules::SortKey> keys,
                    bool sameClients);

    Observer *m_observer = nullptr;
    Settings m_settings;
    bool m_valid = false;

    // Per table row.
    std::vector<ClientListRules::HiddenRow> m_rows;
    std::vector<ClientListRules::SortKey> m_keys;
    std::vector<int> m_position;     // list position, -1 while not in the list
    std::vector<double> m_progress;  // as the highest progress reads it (NaN: not counted)
    std::vector<double> m_staleFrom; // receive time of a row that may turn stale (NaN: cannot)
    std::vector<char> m_inactive;
    std::vector<char> m_written; // written back by its last build: built again next time

    // In list order: table rows.
    std::vector<int> m_order;

    int m_inactiveCount = 0;
    std::set<std::pair<double, int>> m_byProgress; // (progress, table row)
    std::set<std::pair<double, int>> m_byReceived; // (receive time, table row), rows not "I"
    std::vector<int> m_writtenRows;
};
