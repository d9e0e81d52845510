#include "net/RecordMerge.h"

#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"

#include <QHash>

namespace RecordMerge {

QStringList splitRecord(const QString &payload)
{
    QStringList fields = payload.split(QLatin1Char(';'));
    if (fields.size() > RecordFieldCount)
        fields.resize(RecordFieldCount);
    while (fields.size() < RecordFieldCount)
        fields.append(QString());
    return fields;
}

QString firstCheckpointMark(const QString &progress)
{
    return QStringLiteral("0:") + (progress.size() > 2 ? progress.left(progress.size() - 2) : QString());
}

int RowIndex::find(const TextTable &table, int keyColumn, const QString &key, const QString &machineID)
{
    sync(table);
    const auto it = m_first.constFind(indexKey(keyColumn, key, machineID));
    if (it == m_first.cend())
        return -1;
    if (matches(table, *it, keyColumn, key, machineID))
        return *it;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (matches(table, r, keyColumn, key, machineID)) {
            m_first.insert(indexKey(keyColumn, key, machineID), r);
            return r;
        }
    }
    m_first.remove(indexKey(keyColumn, key, machineID));
    return -1;
}

void RowIndex::note(const TextTable &table, int row)
{
    sync(table);
    for (int keyColumn : {FcaSenderID, FcaIPAddress}) {
        const QString k = indexKey(keyColumn, table.cell(row, keyColumn), table.cell(row, FcaMachineID));
        const auto it = m_first.find(k);
        if (it == m_first.end() || *it > row || !matches(table, *it, keyColumn, table.cell(row, keyColumn),
                                                       table.cell(row, FcaMachineID)))
            m_first.insert(k, row);
    }
}

QString RowIndex::indexKey(int keyColumn, const QString &key, const QString &machineID)
{
    return QString::number(keyColumn) + QChar(0x1f) + key.toCaseFolded() + QChar(0x1f) + machineID.toCaseFolded();
}

bool RowIndex::matches(const TextTable &table, int row, int keyColumn, const QString &key, const QString &machineID)
{
    return table.isRealRow(row) && table.cell(row, keyColumn).compare(key, Qt::CaseInsensitive) == 0 &&
           table.cell(row, FcaMachineID).compare(machineID, Qt::CaseInsensitive) == 0;
}

void RowIndex::sync(const TextTable &table)
{
    if (m_table != &table || m_generation != table.generation() || m_rows > table.rowCount()) {
        m_table = &table;
        m_generation = table.generation();
        m_rows = 0;
        m_first.clear();
    }
    while (m_rows < table.rowCount()) {
        const int row = m_rows++;
        for (int keyColumn : {FcaSenderID, FcaIPAddress}) {
            const QString k = indexKey(keyColumn, table.cell(row, keyColumn), table.cell(row, FcaMachineID));
            if (!m_first.contains(k))
                m_first.insert(k, row);
        }
    }
}

namespace {

QString orNotAvailable(const QString &value)
{
    return value == QLatin1String("-") ? NotAvailable : value;
}

// Field numbers (from 1) of one layout for the columns they fill.
struct FieldMap
{
    int senderID; // 0: not written
    int address, machineID, userName, teamNumber, status, protein, download, due, progress;
};

constexpr FieldMap Map10{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr FieldMap Map11{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

Result merge(TextTable &table, RowIndex &index, const QString &payload, qint64 now, const FieldMap &map)
{
    const QStringList f = splitRecord(payload);
    auto field = [&f](int number) { return f.at(number - 1); };

    // Layout "1.1" rows are keyed by sender ID, layout "1.0" rows by address.
    const int keyColumn = map.senderID ? FcaSenderID : FcaIPAddress;
    const QString key = map.senderID ? field(map.senderID) : field(map.address);
    const QString machineID = field(map.machineID);
    if (key.isEmpty())
        return {Outcome::EmptyKey, -1};

    int row = index.find(table, keyColumn, key, machineID);
    Outcome outcome = Outcome::Updated;
    if (row < 0) {
        if (table.rowCount() >= MaxFoldingClientRows)
            return {Outcome::TableFull, -1};
        row = table.addRow({});
        outcome = Outcome::Added;
    }

    if (map.senderID)
        table.setCell(row, FcaSenderID, key);
    table.setCell(row, FcaIPAddress, field(map.address));
    table.setCell(row, FcaMachineID, machineID);
    table.setCell(row, FcaUserName, field(map.userName));
    table.setCell(row, FcaTeamNumber, field(map.teamNumber));
    table.setCell(row, FcaClientStatus, field(map.status));
    table.setCell(row, FcaProteinName, orNotAvailable(field(map.protein)));
    table.setCell(row, FcaDownloadTime, orNotAvailable(DateFunctions::CleanDateString(field(map.download))));
    table.setCell(row, FcaDueTime, orNotAvailable(DateFunctions::CleanDateString(field(map.due))));
    const QString progress = field(map.progress);
    table.setCell(row, FcaProgress, progress);
    table.setCell(row, FcaLastUpdateTime, QString::number(now));
    table.setCell(row, FcaComputerName, field(11));
    table.setCell(row, FcaCPUUsageLast, field(12));
    table.setCell(row, FcaCPUUsageAverage, field(13));
    table.setCell(row, FcaGroupCode, field(14));
    table.setCell(row, FcaTimePerPercent, field(15));
    if (table.cell(row, FcaCheckpointMark).isEmpty())
        table.setCell(row, FcaCheckpointMark, firstCheckpointMark(progress));
    index.note(table, row);
    return {outcome, row};
}

} // namespace

Result Read10Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now)
{
    return merge(table, index, payload, now, Map10);
}

Result Read11Data(TextTable &table, RowIndex &index, const QString &payload, qint64 now)
{
    return merge(table, index, payload, now, Map11);
}

} // namespace RecordMerge
