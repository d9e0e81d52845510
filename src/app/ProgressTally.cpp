/*
 * Keeps each row's whole-percent progress plus an index from value to rows, so the three highest
 * are found without scanning the table. follow syncs with the table first, counting added rows or
 * rereading all; set moves a row between value buckets; topRows and progress read the index from
 * the highest value down.
 */
#include "app/ProgressTally.h"

#include "state/Eigenschaften.h"
#include "state/TextTable.h"

void ProgressTally::follow(const TextTable &table)
{
    // A different table, a new generation, or fewer rows than are held means rows may have
    // shifted, so everything is read again.
    if (m_table != &table || m_generation != table.generation() || int(m_values.size()) > table.rowCount()) {
        m_table = &table;
        m_generation = table.generation();
        m_values.clear();
        m_rows.clear();
    }
    while (int(m_values.size()) < table.rowCount()) {
        const int row = int(m_values.size());
        const qint32 v = DockIconRenderer::progressValue(table.cell(row, FcaProgress));
        m_values.push_back(v);
        m_rows[v].insert(row);
    }
}

void ProgressTally::set(int row, qint32 value)
{
    // Only a row the tally holds: one past the end (the table's spare row) or further, or
    // before the first, is skipped, never written.
    if (row < 0 || row >= int(m_values.size()))
        return;
    qint32 &old = m_values[size_t(row)];
    if (old == value)
        return;
    const auto it = m_rows.find(old);
    if (it != m_rows.end()) {
        it->second.erase(row);
        // Empty buckets are removed so that the highest key always holds a row.
        if (it->second.empty())
            m_rows.erase(it);
    }
    m_rows[value].insert(row);
    old = value;
}

void ProgressTally::rowsChanged(const TextTable &table, const QList<int> &rows)
{
    follow(table);
    for (int row : rows)
        set(row, DockIconRenderer::progressValue(table.cell(row, FcaProgress)));
}

void ProgressTally::recount(const TextTable &table)
{
    follow(table);
    for (int row = 0; row < int(m_values.size()); ++row)
        set(row, DockIconRenderer::progressValue(table.cell(row, FcaProgress)));
}

DockIconRenderer::Progress ProgressTally::progress() const
{
    const QList<int> rows = topRows();
    const auto value = [&](qsizetype i) { return i < rows.size() ? m_values[size_t(rows.at(i))] : 0; };
    DockIconRenderer::Progress p;
    p.count = int(m_values.size());
    p.max1 = value(0);
    p.max2 = value(1);
    p.max3 = value(2);
    return p;
}

QList<int> ProgressTally::topRows() const
{
    QList<int> rows;
    // Rows within one value are kept in ascending order, so among equals the earlier row comes
    // first.
    for (auto it = m_rows.crbegin(); it != m_rows.crend() && rows.size() < 3; ++it)
        for (auto row = it->second.cbegin(); row != it->second.cend() && rows.size() < 3; ++row)
            rows.append(*row);
    return rows;
}
