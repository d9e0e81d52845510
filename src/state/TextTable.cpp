/*
 * Implements TextTable as a list of string lists whose last entry is the empty spare row, made by
 * clear() and refilled by addRow. All tables draw generations from one shared counter, so copying,
 * clearing and removing give a number no earlier table state had.
 */
#include "state/TextTable.h"

#include <atomic>

quint64 TextTable::nextGeneration()
{
    // Atomic and shared by every table, so no two calls return the same number; the first is 1.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// Zero or fewer columns become 1; clear() then creates the spare row.
TextTable::TextTable(int columns) : m_columns(columns > 0 ? columns : 1)
{
    clear();
}

// A fresh generation, so an index kept for the source never matches the copy.
TextTable::TextTable(const TextTable &other)
    : m_columns(other.m_columns), m_rows(other.m_rows), m_generation(nextGeneration())
{}

TextTable &TextTable::operator=(const TextTable &other)
{
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    m_generation = nextGeneration();
    return *this;
}

QString TextTable::cell(int row, int column) const
{
    // Bounds use m_rows.size(), so the spare row reads as empty text.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows.at(row).at(column);
}

QStringView TextTable::cellView(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows.at(row).at(column);
}

bool TextTable::setCell(int row, int column, const QString &value)
{
    if (!isRealRow(row) || column < 0 || column >= m_columns)
        return false;
    m_rows[row][column] = value;
    return true;
}

QStringList TextTable::row(int row) const
{
    if (!isRealRow(row))
        return {};
    return m_rows.at(row);
}

int TextTable::addRow(const QStringList &values)
{
    const int index = highestIndex();
    // Each row holds m_columns texts. With 2 real rows, values fill row 2, the list grows to 4 and
    // 2 is returned.
    QStringList &target = m_rows[index];
    for (int c = 0; c < m_columns && c < values.size(); ++c)
        target[c] = values.at(c);
    QStringList spare;
    spare.resize(m_columns);
    m_rows.append(spare);
    return index;
}

bool TextTable::removeRow(int row)
{
    if (!isRealRow(row))
        return false;
    m_rows.removeAt(row);
    m_generation = nextGeneration();
    return true;
}

void TextTable::clear()
{
    QStringList spare;
    spare.resize(m_columns);
    m_rows = {spare};
    m_generation = nextGeneration();
}

int TextTable::findRow(int column, const QString &value, Qt::CaseSensitivity cs) const
{
    if (column < 0 || column >= m_columns)
        return -1;
    // Only real rows are scanned, so the empty spare row never matches an empty value.
    for (int r = 0; r < rowCount(); ++r)
        if (m_rows.at(r).at(column).compare(value, cs) == 0)
            return r;
    return -1;
}
