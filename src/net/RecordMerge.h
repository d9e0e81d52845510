#pragma once

#include "state/TextTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Merging received status records into the all-clients table FoldingClientArray.
//
// A record is 15 texts joined by ";". Layout "1.1" is keyed by sender ID (field 1) and machine
// ID (field 3); layout "1.0" by address (field 1) and machine ID (field 2). The first matching
// row is updated; a new client fills the spare row and the table grows by one.
namespace RecordMerge {

// The all-clients table never grows beyond this many real rows: records of new clients that
// arrive while it is full are ignored (and counted by the caller), so a flood of forged keys
// cannot use up memory.
inline constexpr int MaxFoldingClientRows = 10000;

inline constexpr int RecordFieldCount = 15;

// Shown for a work-unit name or a date the sender did not have.
inline const QString NotAvailable = QStringLiteral("nicht vorhanden");

// Fields 1 to 15 (index 0 to 14) of a record: text after a fifteenth ";" is dropped and
// missing fields are empty.
QStringList splitRecord(const QString &payload);

enum class Outcome {
    Updated,   // an existing row took the record
    Added,     // a new row was made
    EmptyKey,  // the key field (sender ID / address) was empty: ignored
    TableFull, // a new client while the table holds MaxFoldingClientRows rows: ignored
};

struct Result
{
    Outcome outcome;
    int row = -1; // the row written, -1 when ignored
};

// The first row of each key of a table, so that a record finds its row without a walk over
// the table. Only the merge writes the key columns (sender ID, address, machine ID), and it
// notes every row it writes; rows added otherwise are noted on the next lookup, and a table
// that was cleared or replaced is indexed afresh. A row whose key changed since it was noted
// is caught by checking the row, and that key is then looked up the slow way. The owner of
// the merge keeps one index per table it merges into.
class RowIndex
{
public:
    // The first row with that key and machine ID (letter case ignored), or -1.
    int find(const TextTable &table, int keyColumn, const QString &key, const QString &machineID);
    // The merge wrote this row.
    void note(const TextTable &table, int row);

private:
    static QString indexKey(int keyColumn, const QString &key, const QString &machineID);
    static bool matches(const TextTable &table, int row, int keyColumn, const QString &key, const QString &machineID);
    void sync(const TextTable &table);

    const TextTable *m_table = nullptr;
    quint64 m_generation = 0;
    int m_rows = 0;
    QHash<QString, int> m_first;
};

// `now` is the receive time in whole seconds of the date epoch; `index` is the table's index.
Result Read10Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now);
Result Read11Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now);

// The first checkpoint mark of a row: "0:" and the progress text without its last two
// characters (the " %").
QString firstCheckpointMark(const QString &progress);

} // namespace RecordMerge
