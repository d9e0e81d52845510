#pragma once

#include "app/TextTable.h"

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

// `now` is the receive time in whole seconds of the date epoch.
Result Read10Data(TextTable &table, const QString &payload, qint64 now);
Result Read11Data(TextTable &table, const QString &payload, qint64 now);

// The first checkpoint mark of a row: "0:" and the progress text without its last two
// characters (the " %").
QString firstCheckpointMark(const QString &progress);

} // namespace RecordMerge
