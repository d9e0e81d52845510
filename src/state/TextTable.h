#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A two-dimensional table of texts with one empty spare row at its highest index.
// Rows 0 .. highestIndex()-1 are real; the spare row is always empty. A new row fills
// the spare row and the table grows by one, so rows never move: a row number keeps
// naming the same record until the table is cleared. Every access by row number is
// bounds-checked: a row that does not exist reads as empty and is never written.
class TextTable
{
public:
    explicit TextTable(int columns);
    TextTable(const TextTable &other);
    TextTable &operator=(const TextTable &other);

    // Changes whenever rows may have been replaced (cleared or copied over), so that
    // an index kept beside the table can tell it must start afresh. Adding rows and writing
    // cells keep it.
    quint64 generation() const { return m_generation; }

    int columnCount() const { return m_columns; }
    // H: the spare row's index, which is also the number of real rows.
    int highestIndex() const { return int(m_rows.size()) - 1; }
    int rowCount() const { return highestIndex(); }
    bool isEmpty() const { return rowCount() == 0; }
    bool isRealRow(int row) const { return row >= 0 && row < rowCount(); }

    // The text of a cell; empty for a row or column outside the table.
    QString cell(int row, int column) const;
    // The same without a copy, for reading many cells in a row; the view lasts until the
    // cell or the table changes.
    QStringView cellView(int row, int column) const;
    // Writes a cell of a real row. Returns false (and writes nothing) for a row or
    // column outside the table or for the spare row.
    bool setCell(int row, int column, const QString &value);
    // A whole real row (columnCount() texts); empty list for a row outside the table.
    QStringList row(int row) const;

    // Adds a row: the values (missing ones empty, extra ones dropped) fill the spare
    // row, then a new empty spare row follows. Returns the new row's index.
    int addRow(const QStringList &values);

    // Deletes a real row: every later row (the spare row included) moves up by one.
    // Returns false (and changes nothing) for a row outside the table or the spare row.
    // Row numbers after it change, so the generation changes too.
    bool removeRow(int row);

    // Leaves only the empty spare row.
    void clear();

    // The first real row whose cell in the column equals the text, or -1. Keys are
    // compared without regard to letter case unless asked otherwise.
    int findRow(int column, const QString &value, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

private:
    static quint64 nextGeneration();

    int m_columns;
    QList<QStringList> m_rows;
    quint64 m_generation = 0;
};

// A list of texts with a spare element at its highest index, like TextTable: the
// spare element is empty at first and holds one blank (" ") once an entry was added.
class SpareList
{
public:
    SpareList() : m_items{QString()} {}

    int highestIndex() const { return int(m_items.size()) - 1; }
    int count() const { return highestIndex(); }
    QString at(int index) const { return index >= 0 && index < count() ? m_items.at(index) : QString(); }
    QString spare() const { return m_items.constLast(); }
    QStringList entries() const { return m_items.mid(0, count()); }

    void add(const QString &entry)
    {
        m_items.last() = entry;
        m_items.append(QStringLiteral(" "));
    }
    bool removeAt(int index)
    {
        if (index < 0 || index >= count())
            return false;
        m_items.removeAt(index);
        return true;
    }
    void clear() { m_items = QStringList{QString()}; }

private:
    QStringList m_items;
};
