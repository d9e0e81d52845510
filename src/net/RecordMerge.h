#pragma once

#include "state/TextTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <vector>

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
// the table. A key is a key column (sender ID or address), its text and the machine ID, the
// texts compared without regard to letter case; keys are kept as such, never joined into one
// text, so two different clients can never share an entry. For every key the index keeps all
// rows that carry it, lowest first, and for every row the keys it was filed under: a row whose
// key changes leaves its old key, and the next row with that key becomes its first.
//
// Only the merge writes the key columns, and it notes every row it writes; rows added
// otherwise are filed on the next lookup, and a table that was cleared or replaced is filed
// afresh. The owner of the merge keeps one index per table it merges into.
class RowIndex
{
public:
    struct Key
    {
        int column = -1; // FcaSenderID or FcaIPAddress
        QString text;    // as received or stored (letter case kept)
        QString machineID;
        bool operator==(const Key &other) const;
    };

    // The first row with that key, or -1.
    int find(const TextTable &table, const Key &key);
    // The merge wrote this row.
    void note(const TextTable &table, int row);

private:
    struct Filed
    {
        Key sender, address;
    };
    static Key keyOf(const TextTable &table, int row, int keyColumn);
    void file(const Key &key, int row);
    void unfile(const Key &key, int row);
    bool matches(const TextTable &table, int row, const Key &key) const;
    void refile(const TextTable &table, int row);
    void sync(const TextTable &table);
    void reset(const TextTable &table);

    const TextTable *m_table = nullptr;
    quint64 m_generation = 0;
    std::vector<Filed> m_filed; // per row, the keys it is filed under
    QHash<Key, QVarLengthArray<int, 1>> m_rows;
};

size_t qHash(const RowIndex::Key &key, size_t seed = 0) noexcept;

// `now` is the receive time in whole seconds of the date epoch; `index` is the table's index.
Result Read10Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now);
Result Read11Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now);

// A received date as stored: DateFunctions::CleanDateString of it, without that function's
// work when the text is a plain time stamp it would leave as it is.
QString cleanDate(const QString &received);

// The first checkpoint mark of a row: "0:" and the progress text without its last two
// characters (the " %").
QString firstCheckpointMark(const QString &progress);

} // namespace RecordMerge
