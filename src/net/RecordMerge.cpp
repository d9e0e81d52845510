#include "net/RecordMerge.h"

#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"

#include <algorithm>
#include <array>

namespace RecordMerge {

namespace {

// The fifteen fields of a record, as views of its text.
using Fields = std::array<QStringView, RecordFieldCount>;

void split(QStringView payload, Fields &fields)
{
    // One walk over the record: a field ends at each ";" and at the end of the text.
    const QChar *const data = payload.data();
    const qsizetype size = payload.size();
    qsizetype start = 0;
    size_t i = 0;
    for (qsizetype at = 0; at < size && i + 1 < fields.size(); ++at) {
        if (data[at] == u';') {
            fields[i++] = QStringView(data + start, at - start);
            start = at + 1;
        }
    }
    if (i < fields.size()) {
        qsizetype stop = start;
        while (stop < size && data[stop] != u';')
            ++stop;
        fields[i] = QStringView(data + start, stop - start);
    }
}

} // namespace

QStringList splitRecord(const QString &payload)
{
    Fields fields;
    split(payload, fields);
    QStringList texts;
    texts.reserve(RecordFieldCount);
    for (const QStringView field : fields)
        texts.append(field.toString());
    return texts;
}

QString firstCheckpointMark(const QString &progress)
{
    return QStringLiteral("0:") + (progress.size() > 2 ? progress.left(progress.size() - 2) : QString());
}

namespace {

// A text of digits only has no month name to translate; only its first two characters could
// turn it into one (a month number 1 to 12 at the start). Such a text is stored as received.
bool plainTimeStamp(QStringView text)
{
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const QStringView first = text.left(2);
    const bool monthNumber = (first.size() == 1 && first != u"0") || first == u"10" || first == u"11" || first == u"12";
    return !monthNumber;
}

} // namespace

QString cleanDate(const QString &received)
{
    return plainTimeStamp(received) ? received : DateFunctions::CleanDateString(received);
}

// ---- The row index ------------------------------------------------------------------

namespace {

// Key texts are compared as everywhere in the program, without regard to letter case.
bool sameText(QStringView a, QStringView b)
{
    return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
}

// A hash that texts equal by sameText share: such texts agree unit by unit once case-folded,
// and surrogates (whose folding depends on their neighbours) only ever match surrogates, so
// they count by their place alone.
size_t foldedHash(QStringView text, size_t seed)
{
    size_t h = seed;
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        if (unit < 0x80) // ASCII folds as it lowers (keys are nearly always ASCII)
            unit = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
        else
            unit = c.isSurrogate() ? char16_t(0xD800) : c.toCaseFolded().unicode();
        h = (h ^ unit) * 0x100000001b3ULL;
    }
    return h;
}

} // namespace

bool RowIndex::Key::operator==(const Key &other) const
{
    return column == other.column && sameText(text, other.text) && sameText(machineID, other.machineID);
}

size_t qHash(const RowIndex::Key &key, size_t seed) noexcept
{
    size_t h = seed ^ (size_t(key.column) * 0x9E3779B97F4A7C15ULL);
    h = foldedHash(key.text, h);
    return foldedHash(key.machineID, h);
}

RowIndex::Key RowIndex::keyOf(const TextTable &table, int row, int keyColumn)
{
    return Key{keyColumn, table.cell(row, keyColumn), table.cell(row, FcaMachineID)};
}

bool RowIndex::matches(const TextTable &table, int row, const Key &key) const
{
    return table.isRealRow(row) && sameText(table.cellView(row, key.column), key.text) &&
           sameText(table.cellView(row, FcaMachineID), key.machineID);
}

void RowIndex::file(const Key &key, int row)
{
    QVarLengthArray<int, 1> &rows = m_rows[key];
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
}

void RowIndex::unfile(const Key &key, int row)
{
    const auto it = m_rows.find(key);
    if (it == m_rows.end())
        return;
    QVarLengthArray<int, 1> &rows = *it;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at != rows.end() && *at == row)
        rows.erase(at);
    if (rows.isEmpty())
        m_rows.erase(it);
}

void RowIndex::reset(const TextTable &table)
{
    m_table = &table;
    m_generation = table.generation();
    m_filed.clear();
    m_rows.clear();
}

void RowIndex::sync(const TextTable &table)
{
    if (m_table != &table || m_generation != table.generation() || int(m_filed.size()) > table.rowCount())
        reset(table);
    // Rows added since (by a merge, or otherwise) are filed under what they hold now; as the
    // highest rows so far they go to the end of their keys' lists.
    while (int(m_filed.size()) < table.rowCount()) {
        const int row = int(m_filed.size());
        Filed f{keyOf(table, row, FcaSenderID), keyOf(table, row, FcaIPAddress)};
        file(f.sender, row);
        file(f.address, row);
        m_filed.push_back(std::move(f));
    }
}

void RowIndex::refile(const TextTable &table, int row)
{
    Filed &f = m_filed[size_t(row)];
    for (Key *filed : {&f.sender, &f.address}) {
        Key now = keyOf(table, row, filed->column);
        if (now == *filed) {
            // The same key; the texts are taken over so that the old ones can go.
            filed->text = std::move(now.text);
            filed->machineID = std::move(now.machineID);
            continue;
        }
        unfile(*filed, row);
        file(now, row);
        *filed = std::move(now);
    }
}

int RowIndex::find(const TextTable &table, const Key &key)
{
    sync(table);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto it = m_rows.constFind(key);
        if (it == m_rows.cend() || it->isEmpty())
            return -1;
        const int row = it->first();
        if (matches(table, row, key))
            return row;
        // The key columns were written without a note: file the whole table afresh.
        reset(table);
        sync(table);
    }
    return -1;
}

void RowIndex::note(const TextTable &table, int row)
{
    sync(table);
    if (row >= 0 && row < int(m_filed.size()))
        refile(table, row);
}

// ---- The merge ----------------------------------------------------------------------

namespace {

// Field numbers (from 1) of one layout for the columns they fill.
struct FieldMap
{
    int senderID; // 0: not written
    int address, machineID, userName, teamNumber, status, protein, download, due, progress;
};

constexpr FieldMap Map10{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr FieldMap Map11{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Writes a cell, copying the text out of the record only when the cell does not hold it yet
// (most fields of a client's records stay the same from one record to the next).
// Returns whether the cell changed.
bool put(TextTable &table, int row, int column, QStringView value)
{
    if (table.cellView(row, column) == value)
        return false;
    table.setCell(row, column, value.toString());
    return true;
}

void putText(TextTable &table, int row, int column, const QString &value)
{
    if (table.cellView(row, column) != value)
        table.setCell(row, column, value);
}

// The receive time as stored: the records of one second share one text.
QString timeText(qint64 now)
{
    thread_local qint64 last = -1;
    thread_local QString text;
    if (now != last) {
        text = QString::number(now);
        last = now;
    }
    return text;
}

// "-" stands for a value the sender did not have.
void putAvailable(TextTable &table, int row, int column, QStringView value)
{
    if (value == u"-")
        putText(table, row, column, NotAvailable);
    else
        put(table, row, column, value);
}

void putDate(TextTable &table, int row, int column, QStringView received)
{
    if (plainTimeStamp(received)) {
        put(table, row, column, received);
        return;
    }
    const QString cleaned = DateFunctions::CleanDateString(received.toString());
    putText(table, row, column, cleaned == QLatin1String("-") ? NotAvailable : cleaned);
}

Result merge(TextTable &table, RowIndex &index, const QString &payload, qint64 now, const FieldMap &map)
{
    Fields f;
    split(payload, f);
    auto field = [&f](int number) { return f[size_t(number - 1)]; };

    // Layout "1.1" rows are keyed by sender ID, layout "1.0" rows by address. The key only
    // looks at the record's texts; what is stored is copied by the writes below.
    const int keyColumn = map.senderID ? FcaSenderID : FcaIPAddress;
    const QStringView keyText = map.senderID ? field(map.senderID) : field(map.address);
    const QStringView machineID = field(map.machineID);
    if (keyText.isEmpty())
        return {Outcome::EmptyKey, -1};
    const RowIndex::Key key{keyColumn, QString::fromRawData(keyText.data(), keyText.size()),
                            QString::fromRawData(machineID.data(), machineID.size())};

    int row = index.find(table, key);
    Outcome outcome = Outcome::Updated;
    if (row < 0) {
        if (table.rowCount() >= MaxFoldingClientRows)
            return {Outcome::TableFull, -1};
        row = table.addRow({});
        outcome = Outcome::Added;
    }

    // The index needs to hear of the row only when a key column changed (or the row is new).
    bool keysChanged = outcome == Outcome::Added;
    if (map.senderID)
        keysChanged |= put(table, row, FcaSenderID, keyText);
    keysChanged |= put(table, row, FcaIPAddress, field(map.address));
    keysChanged |= put(table, row, FcaMachineID, machineID);
    put(table, row, FcaUserName, field(map.userName));
    put(table, row, FcaTeamNumber, field(map.teamNumber));
    put(table, row, FcaClientStatus, field(map.status));
    putAvailable(table, row, FcaProteinName, field(map.protein));
    putDate(table, row, FcaDownloadTime, field(map.download));
    putDate(table, row, FcaDueTime, field(map.due));
    put(table, row, FcaProgress, field(map.progress));
    putText(table, row, FcaLastUpdateTime, timeText(now));
    put(table, row, FcaComputerName, field(11));
    put(table, row, FcaCPUUsageLast, field(12));
    put(table, row, FcaCPUUsageAverage, field(13));
    put(table, row, FcaGroupCode, field(14));
    put(table, row, FcaTimePerPercent, field(15));
    if (table.cellView(row, FcaCheckpointMark).isEmpty())
        table.setCell(row, FcaCheckpointMark, firstCheckpointMark(table.cell(row, FcaProgress)));
    if (keysChanged)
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
