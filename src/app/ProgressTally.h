#pragma once

#include "app/DockIconRenderer.h"

#include <QList>
#include <map>
#include <set>
#include <vector>

class TextTable;

// The progress of every row of the all-clients table, kept as the rows change, so that the
// tile's three highest values are at hand without a walk over the table. It follows the
// table by itself where it can (rows added; a table cleared or replaced is read again) and is
// told which rows the merge wrote.
class ProgressTally
{
public:
    // Rows added since are counted; a cleared or replaced table is read whole.
    void follow(const TextTable &table);
    // These rows may hold another progress now (rows beyond the table are skipped).
    void rowsChanged(const TextTable &table, const QList<int> &rows);
    // Reads every row again (for callers that cannot name the rows they changed).
    void recount(const TextTable &table);

    // The three highest values and the number of rows, as DockIconRenderer::highestProgress
    // gives them for the table.
    DockIconRenderer::Progress progress() const;
    // The rows that hold those values, highest first, the earlier row first among equals.
    QList<int> topRows() const;

private:
    void set(int row, qint32 value);

    const TextTable *m_table = nullptr;
    quint64 m_generation = 0;
    std::vector<qint32> m_values;           // per row
    std::map<qint32, std::set<int>> m_rows; // value -> the rows holding it
};
