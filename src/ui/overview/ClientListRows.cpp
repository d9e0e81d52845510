#include "ui/overview/ClientListRows.h"

#include "platform/Numbers.h"
#include "state/Eigenschaften.h"
#include "state/TextTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

using namespace ClientListRules;

namespace {

constexpr double Absent = std::numeric_limits<double>::quiet_NaN();

// Moves a row's entry in an ordered set from the value it was filed under to a new one
// (NaN: no entry).
void refile(std::set<std::pair<double, int>> &set, double &filed, double value, int row)
{
    if (filed == value)
        return;
    if (!std::isnan(filed))
        set.erase({filed, row});
    if (!std::isnan(value))
        set.insert({value, row});
    filed = value;
}

// When more rows change than this, sorting them all anew costs less than placing each.
bool manyChanges(size_t changes, size_t rows)
{
    return changes > 256 && changes > rows / 4;
}

} // namespace

bool ClientListRows::Settings::operator==(const Settings &other) const
{
    return table == other.table && generation == other.generation && sortColumn == other.sortColumn &&
           descending == other.descending && checkpointOn == other.checkpointOn &&
           std::equal(formats, formats + 3, other.formats);
}

ClientListRows::Settings ClientListRows::settingsFor(const TextTable &table, const BuildContext &context,
                                                     int sortColumn, bool descending)
{
    Settings s;
    s.table = &table;
    s.generation = table.generation();
    s.sortColumn = sortColumn >= 0 && sortColumn < DataColumnCount ? sortColumn : int(DcGroupCode);
    s.descending = descending;
    s.checkpointOn = context.checkpointOn;
    s.formats[0] = context.startTimeFormat;
    s.formats[1] = context.dueTimeFormat;
    s.formats[2] = context.updateTimeFormat;
    return s;
}

const HiddenRow *ClientListRows::at(int position) const
{
    if (position < 0 || position >= count())
        return nullptr;
    return &m_rows[size_t(m_order[size_t(position)])];
}

int ClientListRows::tableRowAt(int position) const
{
    return position >= 0 && position < count() ? m_order[size_t(position)] : -1;
}

int ClientListRows::positionOf(int tableRow) const
{
    return tableRow >= 0 && tableRow < int(m_position.size()) ? m_position[size_t(tableRow)] : -1;
}

bool ClientListRows::less(int a, const SortKey &ka, int b, const SortKey &kb) const
{
    // The order of sortRows: by key in the list's direction, equal keys in table order.
    const int c = compareSortKeys(ka, kb, m_settings.sortColumn);
    if (c != 0)
        return m_settings.descending ? c > 0 : c < 0;
    return a < b;
}

int ClientListRows::placeFor(int tableRow, const SortKey &key, int from, int to) const
{
    const auto first = m_order.begin() + from;
    const auto last = m_order.begin() + to;
    const auto it = std::lower_bound(
        first, last, tableRow, [this, &key](int row, int self) { return less(row, m_keys[size_t(row)], self, key); });
    return int(it - m_order.begin());
}

void ClientListRows::forgetAll()
{
    m_progress.clear();
    m_staleFrom.clear();
    m_inactive.clear();
    m_written.clear();
    m_writtenRows.clear();
    m_byProgress.clear();
    m_byReceived.clear();
    m_inactiveCount = 0;
}

void ClientListRows::growTo(int rows)
{
    const size_t n = size_t(std::max(rows, 0));
    if (m_progress.size() < n) {
        m_progress.resize(n, Absent);
        m_staleFrom.resize(n, Absent);
        m_inactive.resize(n, 0);
        m_written.resize(n, 0);
    }
    if (m_rows.size() < n) {
        m_rows.resize(n);
        m_keys.resize(n);
        m_position.resize(n, -1);
    }
}

void ClientListRows::noteFacts(const TextTable &table, int j, const RowFacts &facts, const HiddenRow &row)
{
    if (bool(m_inactive[size_t(j)]) != facts.inactive) {
        m_inactive[size_t(j)] = facts.inactive;
        m_inactiveCount += facts.inactive ? 1 : -1;
    }
    refile(m_byProgress, m_progress[size_t(j)], facts.progress, j);
    // A row not yet "I" turns stale once its last record is old enough (by the receive time,
    // as the staleness rule reads it).
    const double from =
        row[DcClientStatus] == QLatin1String("I") ? Absent : Numbers::Val(table.cell(j, FcaLastUpdateTime));
    refile(m_byReceived, m_staleFrom[size_t(j)], from, j);
    if (facts.written && !m_written[size_t(j)]) {
        m_written[size_t(j)] = 1;
        m_writtenRows.push_back(j);
    }
}

void ClientListRows::place(Built &built)
{
    const int j = built.tableRow;
    const int p = m_position[size_t(j)];
    if (p < 0) {
        const int q = placeFor(j, built.key, 0, count());
        m_rows[size_t(j)] = std::move(built.row);
        m_keys[size_t(j)] = std::move(built.key);
        if (m_observer)
            m_observer->beginInsertRows(q, q);
        m_order.insert(m_order.begin() + q, j);
        for (int i = q; i < count(); ++i)
            m_position[size_t(m_order[size_t(i)])] = i;
        if (m_observer)
            m_observer->endInsertRows();
        return;
    }

    const bool contentChanged = !(built.row == m_rows[size_t(j)]);
    const bool keyChanged = !(built.key == m_keys[size_t(j)]);
    int q = p;
    if (keyChanged) {
        // The rows other than this one are in order; it goes where its new key puts it.
        const int n = count();
        if (p > 0 && less(j, built.key, m_order[size_t(p - 1)], m_keys[size_t(m_order[size_t(p - 1)])]))
            q = placeFor(j, built.key, 0, p);
        else if (p + 1 < n && less(m_order[size_t(p + 1)], m_keys[size_t(m_order[size_t(p + 1)])], j, built.key))
            q = placeFor(j, built.key, p + 1, n) - 1;
        m_keys[size_t(j)] = std::move(built.key);
    }
    if (q != p) {
        if (m_observer)
            m_observer->beginMoveRow(p, q > p ? q + 1 : q);
        if (q > p)
            std::rotate(m_order.begin() + p, m_order.begin() + p + 1, m_order.begin() + q + 1);
        else
            std::rotate(m_order.begin() + q, m_order.begin() + p, m_order.begin() + p + 1);
        for (int i = std::min(p, q); i <= std::max(p, q); ++i)
            m_position[size_t(m_order[size_t(i)])] = i;
        if (m_observer)
            m_observer->endMoveRow();
    }
    if (contentChanged) {
        m_rows[size_t(j)] = std::move(built.row);
        if (m_observer)
            m_observer->rowsChanged(q, q);
    }
}

std::vector<int> ClientListRows::newPositions(const std::vector<int> &order, bool sameClients) const
{
    std::vector<int> newPosition(m_order.size(), -1);
    if (!sameClients)
        return newPosition;
    int size = 0;
    for (const std::vector<int> *list : {&order, &m_order})
        for (int j : *list)
            size = std::max(size, j + 1);
    std::vector<int> placeOf(static_cast<size_t>(size), -1);
    for (size_t p = 0; p < order.size(); ++p)
        placeOf[size_t(order[p])] = int(p);
    for (size_t p = 0; p < m_order.size(); ++p)
        newPosition[p] = placeOf[size_t(m_order[p])];
    return newPosition;
}

void ClientListRows::setOrder(const std::vector<int> &order)
{
    m_order = order;
    for (size_t p = 0; p < m_order.size(); ++p)
        m_position[size_t(m_order[p])] = int(p);
}

std::vector<int> ClientListRows::sortedOrder(const std::vector<SortKey> &keys) const
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return less(a, keys[size_t(a)], b, keys[size_t(b)]); });
    return order;
}

void ClientListRows::reorder(const std::vector<int> &order, bool sameClients, const std::function<void()> &meanwhile)
{
    std::vector<int> newPosition;
    if (m_observer) {
        newPosition = newPositions(order, sameClients);
        m_observer->beginReorder();
    }
    if (meanwhile)
        meanwhile();
    setOrder(order);
    if (m_observer)
        m_observer->endReorder(newPosition);
}

void ClientListRows::replaceAll(std::vector<HiddenRow> rows, std::vector<SortKey> keys, bool sameClients)
{
    const int n = int(rows.size());
    std::vector<int> order = sortedOrder(keys);

    // The tail goes first or comes last, so that the rows both lists have keep their number
    // meanwhile. When those rows keep their order, each run of changed rows is reported as it
    // is; when their order changed, the new order is one notice (a view lays out once instead
    // of comparing the rows one by one).
    const int oldCount = count();
    const int common = std::min(oldCount, n);
    bool sameOrder = true;
    std::vector<std::pair<int, int>> runs;
    int runStart = -1;
    for (int p = 0; p < common && sameOrder; ++p) {
        sameOrder = m_order[size_t(p)] == order[size_t(p)];
        const bool changed = !(m_rows[size_t(m_order[size_t(p)])] == rows[size_t(order[size_t(p)])]);
        if (changed && runStart < 0)
            runStart = p;
        if (!changed && runStart >= 0) {
            runs.emplace_back(runStart, p - 1);
            runStart = -1;
        }
    }
    if (runStart >= 0)
        runs.emplace_back(runStart, common - 1);
    sameOrder = sameOrder && sameClients;

    if (n < oldCount) {
        if (m_observer)
            m_observer->beginRemoveRows(n, oldCount - 1);
        m_order.resize(size_t(n));
        if (m_observer)
            m_observer->endRemoveRows();
    }
    const std::vector<int> shown(order.begin(), order.begin() + common);
    auto takeRows = [&] {
        m_rows = std::move(rows);
        m_keys = std::move(keys);
        m_position.assign(size_t(n), -1);
    };
    if (!sameOrder) {
        reorder(shown, sameClients, takeRows);
    } else {
        takeRows();
        setOrder(shown);
        if (m_observer)
            for (const auto &[first, last] : runs)
                m_observer->rowsChanged(first, last);
    }
    if (n > oldCount) {
        if (m_observer)
            m_observer->beginInsertRows(oldCount, n - 1);
        m_order = std::move(order);
        for (int p = common; p < n; ++p)
            m_position[size_t(m_order[size_t(p)])] = p;
        if (m_observer)
            m_observer->endInsertRows();
    }
}

void ClientListRows::rebuild(TextTable &table, const BuildContext &context, int sortColumn, bool descending,
                             BuildCache &cache)
{
    const Settings settings = settingsFor(table, context, sortColumn, descending);
    const int n = table.rowCount();
    const int old = int(m_rows.size());
    const bool sameRows =
        m_valid && settings.table == m_settings.table && settings.generation == m_settings.generation && n >= old;
    const bool sameOrder =
        sameRows && settings.sortColumn == m_settings.sortColumn && settings.descending == m_settings.descending;
    // The figures are kept per table row: rows of another table start afresh.
    if (!sameRows)
        forgetAll();
    for (int j : m_writtenRows)
        m_written[size_t(j)] = 0;
    m_writtenRows.clear();
    growTo(sameRows ? n : 0);
    if (!sameRows) {
        m_progress.assign(size_t(n), Absent);
        m_staleFrom.assign(size_t(n), Absent);
        m_inactive.assign(size_t(n), 0);
        m_written.assign(size_t(n), 0);
    }
    m_settings = settings;
    m_valid = true;

    cache.prepare(context, n);
    std::vector<HiddenRow> rows(static_cast<size_t>(n));
    std::vector<SortKey> keys(static_cast<size_t>(n));
    RowFacts facts;
    for (int j = 0; j < n; ++j) {
        rows[size_t(j)] = buildRow(table, j, context, &facts, &cache);
        noteFacts(table, j, facts, rows[size_t(j)]);
        keys[size_t(j)] = sortKey(rows[size_t(j)], table, settings.sortColumn);
    }

    if (sameOrder) {
        std::vector<int> changed;
        for (int j = 0; j < n; ++j)
            if (j >= old || !(rows[size_t(j)] == m_rows[size_t(j)]) || !(keys[size_t(j)] == m_keys[size_t(j)]))
                changed.push_back(j);
        if (!manyChanges(changed.size(), size_t(n))) {
            for (int j : changed) {
                Built b{j, std::move(rows[size_t(j)]), std::move(keys[size_t(j)])};
                place(b);
            }
            return;
        }
    }
    replaceAll(std::move(rows), std::move(keys), sameRows);
}

bool ClientListRows::canUpdate(const TextTable &table, const BuildContext &context, int sortColumn,
                               bool descending) const
{
    return m_valid && settingsFor(table, context, sortColumn, descending) == m_settings &&
           table.rowCount() >= int(m_rows.size());
}

bool ClientListRows::update(TextTable &table, const BuildContext &context, const std::vector<int> &rows,
                            BuildCache &cache)
{
    if (!canUpdate(table, context, m_settings.sortColumn, m_settings.descending))
        return false;
    const int old = int(m_rows.size());
    const int n = table.rowCount();

    // The rows named, the rows the last build wrote to, and the rows that turned stale.
    std::vector<int> todo;
    for (int j : rows)
        if (j >= 0 && j < old)
            todo.push_back(j);
    for (int j : m_writtenRows) {
        m_written[size_t(j)] = 0;
        todo.push_back(j);
    }
    m_writtenRows.clear();
    for (auto it = m_byReceived.begin();
         it != m_byReceived.end() && double(context.now) - it->first > StaleAfterSeconds; ++it)
        todo.push_back(it->second);
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());

    if (manyChanges(todo.size() + size_t(n - old), size_t(n))) {
        rebuild(table, context, m_settings.sortColumn, m_settings.descending, cache);
        return true;
    }

    cache.prepare(context, n);
    growTo(n);
    RowFacts facts;
    auto build = [&](int j) {
        Built b{j, buildRow(table, j, context, &facts, &cache), {}};
        noteFacts(table, j, facts, b.row);
        b.key = sortKey(b.row, table, m_settings.sortColumn);
        place(b);
    };
    for (int j : todo)
        build(j);
    for (int j = old; j < n; ++j)
        build(j);
    return true;
}

bool ClientListRows::resort(TextTable &table, const BuildContext &context, const std::vector<int> &rows, int sortColumn,
                            bool descending, BuildCache &cache)
{
    const Settings wanted = settingsFor(table, context, sortColumn, descending);
    Settings unsorted = wanted;
    unsorted.sortColumn = m_settings.sortColumn;
    unsorted.descending = m_settings.descending;
    if (!m_valid || !(unsorted == m_settings) || table.rowCount() < int(m_rows.size()))
        return false;
    update(table, context, rows, cache);

    m_settings = wanted;
    for (size_t j = 0; j < m_rows.size(); ++j)
        m_keys[j] = sortKey(m_rows[j], table, m_settings.sortColumn);
    // Every row is in the list, so the new order is that of a rebuild with these keys.
    const std::vector<int> order = sortedOrder(m_keys);
    if (order != m_order)
        reorder(order, true);
    return true;
}

void ClientListRows::clear()
{
    if (count() > 0) {
        if (m_observer)
            m_observer->beginRemoveRows(0, count() - 1);
        m_order.clear();
        if (m_observer)
            m_observer->endRemoveRows();
    }
    m_rows.clear();
    m_keys.clear();
    m_position.clear();
    forgetAll();
    m_valid = false;
}

BuildResult ClientListRows::figures(const TextTable &table) const
{
    BuildResult r;
    r.clientCount = int(m_rows.size());
    r.inactiveCount = m_inactiveCount;
    if (m_byProgress.empty() || !(m_byProgress.rbegin()->first > 0))
        return r;
    // As buildRows takes the rows in table order: the first row to reach the highest whole
    // number sets the name, and after it every row above that whole number (the highest so
    // far) sets it again. So the name is the last row above the whole number, or else the
    // first row at it.
    const double highest = std::trunc(m_byProgress.rbegin()->first);
    int nameRow = -1;
    for (auto it = m_byProgress.upper_bound({highest, INT_MAX}); it != m_byProgress.end(); ++it)
        nameRow = std::max(nameRow, it->second);
    if (nameRow < 0)
        nameRow = m_byProgress.lower_bound({highest, INT_MIN})->second;
    r.highestProgress = Numbers::toInt32(highest);
    r.highestProgressName = table.cell(nameRow, FcaComputerName);
    return r;
}
