/*
 * Turns each row of the all-clients text table into a twenty-column hidden row of display texts.
 * While doing so it writes two updates back into the table: status "I" for a client whose last
 * record is stale, and a new checkpoint mark when progress has fallen below the old mark.
 * buildRows drives buildRow over the table. A BuildCache, prepared first with the same context,
 * lets a row whose QStringList is still shared with the previous pass return its earlier output.
 * Sorting builds one key per row, reading numbers back from the linked table row, and then
 * stable-sorts an index.
 */
#include "ui/common/ClientListRules.h"

#include "platform/Numbers.h"
#include "state/TextTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ClientListRules {

namespace {

// Indexed by the DataColumn values; dataColumnTag reads it only inside 0..DataColumnCount-1.
const char *const Tags[DataColumnCount] = {"GRP",   "COMP",  "IP",   "ID",   "USR",   "TEAM", "%",
                                           "h/%",   "REST",  "PROT", "STRT", "DUE",   "UPD",  "CPU%",
                                           "øCPU%", "CORES", "CHK",  "ID",   "ARRID", "LAST%"};

// The visible headings of data columns 0 to 16 ("Kerne" and "AID" are never shown).
const char *const Headings[17] = {
    " ",          "Computer", "IP",      "ID",    "Benutzer", "Gruppe",         "Fortschritt",
    "Zeit pro %", "Restzeit", "Protein", "Start", "Fällig",   "Aktualisierung", "CPU",
    "CPU Ø",      "Kerne",    "AID"};

// Kept as shared constants so that remainingAt and remainingText compare against the very texts
// the cell rules produce.
const QString Calculating = QStringLiteral("Berechne...");
const QString Dash = QStringLiteral("-");

double leading(QStringView text)
{
    return Numbers::Val(text);
}

// The whole part of the leading number, saturated.
qint64 wholeLeading(QStringView text)
{
    // trunc drops the fraction toward zero before the saturating conversion: a leading 12.9 gives
    // 12, and -3.7 gives -3.
    return Numbers::toInt64(std::trunc(Numbers::Val(text)));
}

// Field k (from 1) of a text at a separator, without copying; empty when missing.
QStringView fieldView(QStringView text, QChar separator, int k)
{
    // k below 1 names no field.
    if (k < 1)
        return {};
    qsizetype start = 0;
    // Skips k-1 separators. For "a:b:c" with k = 2, start becomes 2 and end becomes 3, which gives
    // "b".
    for (int i = 1; i < k; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    // The last field runs to the end of the text.
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

QStringView dropLastView(QStringView text, qsizetype n)
{
    // When n is equal to or larger than the size, the result is an empty view; "12 %" less 2 gives
    // "12".
    return text.size() <= n ? QStringView() : text.first(text.size() - n);
}

// Declared early so that DisplayTimePerPercent can call it before its definition further down.
QString displayTimePerPercent(QStringView lastAndAverage);

// Number texts needed for every row, written without the general pattern formatter
// (same results as Numbers::Format with the patterns named, which stays the fallback for
// values too large for whole-number arithmetic).
constexpr double FastLimit = 9.0e14;

// Pattern "00": at least two digits.
QString twoDigits(qint64 value)
{
    // Only 0..99 take the fast path, so 7 gives "07"; negative values and values of 100 or more go
    // to the pattern formatter.
    if (value >= 0 && value < 100) {
        const QChar digits[2] = {QLatin1Char(char('0' + value / 10)), QLatin1Char(char('0' + value % 10))};
        return QString(digits, 2);
    }
    return Numbers::Format(double(value), u"00");
}

// Pattern "#" with record marks: the number rounded to a whole number.
QString wholeNumberText(double value)
{
    // Rounds the magnitude, so halves go away from zero. A result of 0 prints "0" without a sign,
    // so -0.4 gives "0".
    if (std::isfinite(value) && std::fabs(value) < FastLimit) {
        const qint64 r = qint64(std::round(std::fabs(value)));
        return r == 0 ? QStringLiteral("0") : QString::number(value < 0 ? -r : r);
    }
    return Numbers::Format(value, u"#", Numbers::Marks::Record);
}

// Pattern "#0.0\ \%" with German marks: one decimal, a blank and "%".
QString percentText(double value)
{
    // Rounds the magnitude in tenths: 45.26 gives r = 453, printed as "45,3 %". -0.04 gives r = 0
    // and so no minus sign.
    if (std::isfinite(value) && std::fabs(value) < FastLimit) {
        const qint64 r = qint64(std::round(std::fabs(value) * 10));
        QString s;
        if (value < 0 && r != 0)
            s += QLatin1Char('-');
        s += QString::number(r / 10);
        s += QLatin1Char(',');
        s += QLatin1Char(char('0' + r % 10));
        s += QStringLiteral(" %");
        return s;
    }
    return Numbers::Format(value, u"#0.0\\ \\%");
}

// A missing date: no text, "0" or "nicht vorhanden".
bool isMissingDate(const QString &stored)
{
    // Trimmed first, so a "0" with blanks around it also counts as missing.
    const QStringView t = QStringView(stored).trimmed();
    return t.isEmpty() || t == u"0" || t.compare(u"nicht vorhanden", Qt::CaseInsensitive) == 0;
}

} // namespace

QString dataColumnTag(int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        return {};
    return QString::fromUtf8(Tags[dataColumn]);
}

QString columnHeading(int dataColumn)
{
    // Headings exist only for the first 17 data columns; outside that range the result is an empty
    // text.
    if (dataColumn < 0 || dataColumn >= 17)
        return {};
    return QString::fromUtf8(Headings[dataColumn]);
}

QList<int> enabledDataColumns(const QString &flags)
{
    QList<int> columns;
    const QStringList fields = flags.split(QLatin1Char(','));
    // Flag field d belongs to data column d. Fields beyond ShowableColumnCount are ignored, and
    // missing trailing fields count as off.
    for (int d = 0; d < ShowableColumnCount && d < fields.size(); ++d)
        if (fields.at(d).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            columns.append(d);
    return columns;
}

QString field(const QString &text, QChar separator, int k)
{
    return fieldView(text, separator, k).toString();
}

QString dropLast(const QString &text, int n)
{
    return dropLastView(text, n).toString();
}

bool isInactiveStatus(const QString &status)
{
    // Only a one-character status can be inactive, so a longer text such as a core count of 12 is
    // active.
    if (status.size() != 1)
        return false;
    // toUpper makes lower-case "i", "x", "s" and "o" inactive as well.
    switch (status.at(0).toUpper().unicode()) {
    case u'0':
    case u'I':
    case u'X':
    case u'S':
    case u'O':
        return true;
    default:
        return false;
    }
}

QString DisplayTimePerPercent(const QString &lastAndAverage)
{
    return displayTimePerPercent(lastAndAverage);
}

Duration splitDuration(qint64 wholeSeconds)
{
    // Hours do not wrap at 24: 90061 s gives 25 h, 1 min and 1 s.
    return {wholeSeconds / 3600, (wholeSeconds / 60) % 60, wholeSeconds % 60};
}

namespace {
QString displayTimePerPercent(QStringView lastAndAverage)
{
    // Field 2 of "last:avg" is the average, truncated to whole seconds. An average of 3725 gives
    // "1 h 02 min 05 s", and 125 gives "02 min 05 s".
    const Duration d = splitDuration(wholeLeading(fieldView(lastAndAverage, QLatin1Char(':'), 2)));
    const QString ms = twoDigits(d.minutes) + QStringLiteral(" min ") + twoDigits(d.seconds) + QStringLiteral(" s");
    if (d.hours > 0)
        return QString::number(d.hours) + QStringLiteral(" h ") + ms;
    return ms;
}
} // namespace

QString shownProgress(const QString &progress)
{
    // The last two characters (the unit suffix) are dropped before the number is read. Only a
    // number above 100 or below 0 is replaced; any other text is returned unchanged.
    const double percent = leading(dropLastView(progress, 2));
    if (percent > 100)
        return QStringLiteral("100 %");
    if (percent < 0)
        return QStringLiteral("0 %");
    return progress;
}

CheckpointCell checkpointCell(const QString &progress, const QString &mark)
{
    CheckpointCell result;
    // p is the whole progress less its suffix. m is the percent part of the mark (field 2), and u
    // is its count of new work units (field 1).
    const qint64 p = wholeLeading(dropLastView(progress, 2));
    qint64 m = wholeLeading(fieldView(mark, QLatin1Char(':'), 2));
    qint64 u = wholeLeading(fieldView(mark, QLatin1Char(':'), 1));
    // For a mark of "2:57" and a progress of 12, the mark becomes "3:0" and the gain is then
    // counted from 0.
    if (p < m) {
        // A new work unit began since the mark.
        if (u < std::numeric_limits<qint64>::max())
            ++u;
        result.newMark = QString::number(u) + QStringLiteral(":0");
        m = 0;
    }
    // Once a unit count exists, the cell shows it, e.g. "12 % (+3)". Before that it shows the gain
    // since the mark: a progress of 40 over a mark of "0:25" gives "40 % (15 %)".
    if (u > 0)
        result.text = progress + QStringLiteral(" (+") + QString::number(u) + QLatin1Char(')');
    else
        result.text = progress + QStringLiteral(" (") + QString::number(p - m) + QStringLiteral(" %)");
    return result;
}

QString timePerPercentCell(const QString &timePerPercent, bool inactive)
{
    // Field 1 at "@" is "last:avg"; field 2, the stamp of the last percent step, is not shown
    // here.
    if (!timePerPercent.isEmpty())
        return displayTimePerPercent(fieldView(timePerPercent, QLatin1Char('@'), 1));
    // Without a rate, an inactive client shows "-" and an active one shows "Berechne...".
    return inactive ? Dash : Calculating;
}

QString remainingSecondsCell(const QString &progress, const QString &timePerPercent, bool inactive)
{
    if (inactive)
        return Dash;
    // With 40 done and an average of 90 s per percent, the cell is 60 × 90 = "5400", counted from
    // the last percent step.
    const double remainingPercent = 100 - leading(dropLastView(progress, 2));
    // Exactly 100 leaves nothing to estimate.
    if (remainingPercent == 0)
        return Dash;
    // An active client without a rate gets "+", which remainingAt reads as Calculating.
    if (timePerPercent.isEmpty())
        return QStringLiteral("+");
    // From "last:avg@stamp" this takes avg.
    const double average = leading(fieldView(fieldView(timePerPercent, QLatin1Char('@'), 1), QLatin1Char(':'), 2));
    return wholeNumberText(remainingPercent * average);
}

Remaining remainingAt(const QString &remainingCell, QStringView lastPercentStamp, qint64 now)
{
    if (remainingCell == Dash)
        return {Remaining::Kind::Nothing, 0};
    if (remainingCell == QLatin1String("+"))
        return {Remaining::Kind::Calculating, 0};
    // Takes the time passed since the last percent step away from the estimate made at that step:
    // a cell of 5400, a stamp of 1000 and now = 2800 give 3600 s.
    const double s = leading(remainingCell) - (double(now) - leading(lastPercentStamp));
    // Negative results and NaN both fail s >= 0, and both mean the estimate has run out.
    if (!(s >= 0))
        return {Remaining::Kind::Calculating, 0};
    return {Remaining::Kind::Seconds, Numbers::toInt64(std::trunc(s))};
}

Remaining remaining(const QString &progress, const QString &timePerPercent, bool inactive, qint64 now)
{
    // The progress is clamped first, so a stored 130 counts as 100 and gives Nothing, as the list
    // shows it.
    return remainingAt(remainingSecondsCell(shownProgress(progress), timePerPercent, inactive),
                       fieldView(timePerPercent, QLatin1Char('@'), 2), now);
}

QString remainingText(const QString &remainingCell, const QString &lastPercentStamp, qint64 now)
{
    const Remaining r = remainingAt(remainingCell, lastPercentStamp, now);
    if (r.kind == Remaining::Kind::Nothing)
        return Dash;
    if (r.kind == Remaining::Kind::Calculating)
        return Calculating;
    const Duration d = splitDuration(r.seconds);
    // Shows hours and minutes behind a tilde sign; seconds are dropped, so 3600 s gives 1 h 00
    // min.
    return QStringLiteral("\u223C ") + QString::number(d.hours) + QStringLiteral(" h ") + twoDigits(d.minutes) +
           QStringLiteral(" min");
}

bool isSecondsDate(const QString &stored)
{
    // Optional blanks and sign, digits, optionally "." and digits, and nothing else.
    const QStringView t = QStringView(stored).trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        // Only ASCII digits count. " -12.5 " and "7." pass, while "1e5", a lone "." and a second
        // point fail.
        if (t[i].isDigit() && t[i].unicode() < 128)
            ++digits;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

QString dateCell(const QString &stored, int style, const DateFormatter &format)
{
    // Missing values come first, then a date text is passed through unchanged. Only a number of
    // seconds reaches the formatter, and 0 or less, or no formatter, gives "-".
    if (isMissingDate(stored))
        return Dash;
    if (!isSecondsDate(stored))
        return stored;
    const double seconds = leading(stored);
    if (seconds <= 0 || !format)
        return Dash;
    return format(seconds, style);
}

QString updateCell(const QString &stored, int style, const DateFormatter &format)
{
    if (isMissingDate(stored))
        return Dash;
    // There is no date-text branch here: every stored value is read as seconds.
    const double seconds = leading(stored);
    if (seconds <= 0 || !format)
        return Dash;
    return format(seconds, style);
}

QString cpuCell(const QString &value, bool inactive)
{
    if (inactive)
        return Dash;
    return percentText(leading(value));
}

bool isStale(const QString &lastUpdateTime, qint64 now)
{
    // A stamp of 1000 with now = 2231 is 1231 s old, so the row is stale. A stamp in the future is
    // never stale.
    return double(now) - leading(lastUpdateTime) > StaleAfterSeconds;
}

void BuildCache::prepare(const BuildContext &context, int rowCount)
{
    // The cache holds only while the settings that shape the cells are the same.
    const int formats[3] = {context.startTimeFormat, context.dueTimeFormat, context.updateTimeFormat};
    // The checkpoint flag and the three date styles shape cells, so any change drops every memo.
    // now is not compared; staleness is checked per row in buildRow.
    if (m_checkpointOn != context.checkpointOn || !std::equal(formats, formats + 3, m_formats)) {
        m_rows.clear();
        m_checkpointOn = context.checkpointOn;
        std::copy(formats, formats + 3, m_formats);
    }
    // Keeps the memos of the rows that remain and drops those past the new count; a negative count
    // gives an empty cache.
    m_rows.resize(size_t(std::max(rowCount, 0)));
}

HiddenRow buildRow(TextTable &table, int j, const BuildContext &context, RowFacts *facts, BuildCache *cache)
{
    RowFacts scratch;
    // Callers that pass no facts still get them computed, into a local scratch.
    RowFacts &f = facts ? *facts : scratch;
    // Reset so that no fact of an earlier row carries over through a reused RowFacts.
    f = {};
    HiddenRow h;
    const QStringList fca = table.row(j);
    // A short row gives an all-empty hidden row.
    if (fca.size() < FcaColumnCount)
        return h; // not a row of the table

    BuildCache::Row *memo = cache && j < int(cache->m_rows.size()) ? &cache->m_rows[size_t(j)] : nullptr;
    // A memo is reused only when its list still shares data with the table row, so the row was not
    // rewritten, and when no staleness write can be due: the row is already "I" or still fresh.
    if (memo && !memo->input.isEmpty() && memo->input.isSharedWith(fca) &&
        (fca.at(FcaClientStatus) == QLatin1String("I") || !isStale(fca.at(FcaLastUpdateTime), context.now))) {
        f.progress = memo->progress;
        f.inactive = isInactiveStatus(memo->output[DcClientStatus]);
        return memo->output;
    }

    h[DcGroupCode] = fca.at(FcaGroupCode);
    h[DcComputerName] = fca.at(FcaComputerName);
    h[DcIPAddress] = fca.at(FcaIPAddress);
    h[DcMachineID] = fca.at(FcaMachineID);
    h[DcUserName] = fca.at(FcaUserName);
    h[DcTeamNumber] = fca.at(FcaTeamNumber);

    // The checkpoint rule compares the stored progress with the mark set from it; what is
    // shown (cell, status line, remaining time) is the progress brought into 0..100.
    const QString &stored = fca.at(FcaProgress);
    const QString progress = shownProgress(stored);
    QString mark = fca.at(FcaCheckpointMark);
    if (context.checkpointOn) {
        CheckpointCell c = checkpointCell(stored, mark);
        if (c.newMark) {
            mark = *c.newMark;
            // The new mark goes into the table, so the next pass compares against it.
            table.setCell(j, FcaCheckpointMark, mark);
            f.written = true;
        }
        // checkpointCell's text begins with stored. Cutting off stored.size() characters keeps
        // only its suffix and puts it after the clamped progress, so "130 %" with " (+1)" shows
        // "100 % (+1)".
        h[DcProgress] = progress + c.text.mid(stored.size());
    } else {
        h[DcProgress] = progress;
    }

    // Read from the clamped text; buildRows compares this value to find the highest progress.
    f.progress = leading(dropLastView(progress, 1));

    QString status = fca.at(FcaClientStatus);
    // The time columns use the status from before the staleness rule.
    const bool inactiveBefore = isInactiveStatus(status);
    const QString &tpp = fca.at(FcaTimePerPercent);
    h[DcTimePerPercent] = timePerPercentCell(tpp, inactiveBefore);
    h[DcRemaining] = remainingSecondsCell(progress, tpp, inactiveBefore);
    h[DcLastPercentStamp] = fieldView(tpp, QLatin1Char('@'), 2).toString();
    h[DcProteinName] = fca.at(FcaProteinName);
    h[DcStartTime] = dateCell(fca.at(FcaDownloadTime), context.startTimeFormat, context.formatDate);
    h[DcDueTime] = dateCell(fca.at(FcaDueTime), context.dueTimeFormat, context.formatDate);
    h[DcUpdateTime] = updateCell(fca.at(FcaLastUpdateTime), context.updateTimeFormat, context.formatDate);

    // The status is written only when it differs, so a row that is already "I" does not set
    // written on every pass.
    if (isStale(fca.at(FcaLastUpdateTime), context.now)) {
        if (status != QLatin1String("I")) {
            status = QStringLiteral("I");
            table.setCell(j, FcaClientStatus, status);
            f.written = true;
        }
    }
    // The CPU columns and the inactive count use the status from after the staleness rule.
    f.inactive = isInactiveStatus(status);
    h[DcCPUUsageLast] = cpuCell(fca.at(FcaCPUUsageLast), f.inactive);
    h[DcCPUUsageAverage] = cpuCell(fca.at(FcaCPUUsageAverage), f.inactive);
    h[DcClientStatus] = status;
    h[DcCheckpointMark] = mark;
    h[DcSenderID] = fca.at(FcaSenderID);
    // The table row number, which linkedArrayRow later checks against the machine and sender IDs.
    h[DcArrayRow] = QString::number(j);

    if (memo) {
        // A row this pass wrote to is built afresh next time (a row that just turned
        // stale shows its time columns as active only in this pass).
        if (f.written) {
            *memo = {};
        } else {
            // Keeping fca shares the row's data, and that is what the next pass's isSharedWith
            // test relies on.
            memo->input = fca;
            memo->output = h;
            memo->progress = f.progress;
        }
    }
    return h;
}

BuildResult buildRows(TextTable &table, const BuildContext &context, BuildCache *cache)
{
    BuildResult result;
    const int count = table.rowCount();
    result.clientCount = count;
    result.rows.resize(size_t(count));
    // Prepared before the loop so that every row j has a memo slot.
    if (cache)
        cache->prepare(context, count);

    double highest = 0;
    RowFacts facts;
    for (int j = 0; j < count; ++j) {
        result.rows[size_t(j)] = buildRow(table, j, context, &facts, cache);
        // The highest progress: rows with equal progress keep the earlier row, rows at 0
        // never set the name.
        if (facts.progress > highest) {
            // Only the whole percent is kept, as the status line shows it; rows of 45 then 60 end
            // with 60 and the second row's name.
            highest = std::trunc(facts.progress);
            result.highestProgressName = table.cell(j, FcaComputerName);
        }
        if (facts.inactive)
            ++result.inactiveCount;
    }
    // Saturating conversion of the highest whole percent for the status line.
    result.highestProgress = Numbers::toInt32(highest);
    return result;
}

QString statusText(int clientCount, int inactiveCount, int highestProgress, const QString &highestProgressName,
                   bool checkpointOn, const QString &checkpointDateText)
{
    // Singular only for exactly one client; the highest-progress part appears only when there are
    // clients.
    QString s = QString::number(clientCount) + QLatin1Char(' ') +
                (clientCount == 1 ? QStringLiteral("Objekt") : QStringLiteral("Objekte"));
    if (inactiveCount > 0)
        s += QStringLiteral(", ") + QString::number(inactiveCount) + QStringLiteral(" Inaktiv");
    if (clientCount > 0)
        s += QStringLiteral("; Höchster Fortschritt: ") + QString::number(highestProgress) + QStringLiteral(" %");
    // The name in brackets is appended in every case, and is empty when no row set it.
    s += QStringLiteral(" (") + highestProgressName;
    if (checkpointOn)
        s += QStringLiteral("); Checkpunkt: ") + checkpointDateText;
    else
        s += QLatin1Char(')');
    return s;
}

QString statusText(const BuildResult &result, const BuildContext &context)
{
    QString date;
    if (context.checkpointOn) {
        // Style 3 is used for the checkpoint date; without a set date or a formatter the text is a
        // dash.
        if (context.checkpointSetDate && context.formatDate)
            date = context.formatDate(double(*context.checkpointSetDate), 3);
        else
            date = Dash;
    }
    return statusText(result.clientCount, result.inactiveCount, result.highestProgress, result.highestProgressName,
                      context.checkpointOn, date);
}

int linkedArrayRow(const HiddenRow &row, const TextTable &table)
{
    const QString &link = row[DcArrayRow];
    bool ok = false;
    const int j = link.toInt(&ok);
    // A text that is not a number, or a row that is no longer real, gives -1.
    if (!ok || !table.isRealRow(j))
        return -1;
    // Rows never move while the table lives; after a clear the same number may name
    // another client, which the machine and sender IDs tell apart.
    if (table.cell(j, FcaMachineID) != row[DcMachineID] || table.cell(j, FcaSenderID) != row[DcSenderID])
        return -1;
    return j;
}

// ---- Sorting ---------------------------------------------------------------------

namespace {

int tableColumnFor(int dataColumn)
{
    // Only numeric columns read from the table. DcRemaining uses the hidden cell, and every other
    // column gives -1 and is never looked up.
    switch (dataColumn) {
    case DcIPAddress:
        return FcaIPAddress;
    case DcProgress:
        return FcaProgress;
    case DcTimePerPercent:
        return FcaTimePerPercent;
    case DcStartTime:
        return FcaDownloadTime;
    case DcDueTime:
        return FcaDueTime;
    case DcUpdateTime:
        return FcaLastUpdateTime;
    case DcCPUUsageLast:
        return FcaCPUUsageLast;
    case DcCPUUsageAverage:
        return FcaCPUUsageAverage;
    default:
        return -1;
    }
}

} // namespace

SortKey sortKey(const HiddenRow &row, const TextTable &table, int dataColumn)
{
    // A column out of range sorts as the group column.
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        dataColumn = DcGroupCode;
    SortKey key;
    if (!sortsByNumber(dataColumn)) {
        // Folded once here, so that the comparisons need not ignore case themselves.
        key.text = row[size_t(dataColumn)].toCaseFolded();
        return key;
    }
    if (dataColumn == DcRemaining) {
        // Sorts by the seconds estimated at the last percent step, not by the time left now.
        key.numbers[0] = leading(row[DcRemaining]);
        return key;
    }
    const int j = linkedArrayRow(row, table);
    if (j < 0)
        return key; // a row that no longer exists counts as 0
    const QString value = table.cell(j, tableColumnFor(dataColumn));
    switch (dataColumn) {
    case DcIPAddress:
        for (int i = 0; i < 4; ++i)
            key.numbers[size_t(i)] = leading(fieldView(value, QLatin1Char('.'), i + 1));
        break;
    case DcProgress:
        // The progress less its last character, trimmed.
        key.numbers[0] = leading(dropLastView(value, 1).trimmed());
        break;
    case DcTimePerPercent:
        // Field 1 is "last:avg", so this sorts by the leading "last" value.
        key.numbers[0] = leading(fieldView(value, QLatin1Char('@'), 1));
        break;
    default:
        key.numbers[0] = leading(value);
        break;
    }
    return key;
}

namespace {

int compareKeys(const SortKey &a, const SortKey &b, bool numeric)
{
    if (!numeric) {
        // The keys are already folded, so a case-sensitive compare is enough; the result is
        // reduced to -1, 0 or 1.
        const int c = a.text.compare(b.text, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Compared in order over the four numbers, so single-number keys leave the other three at 0. A
    // NaN compares equal to anything.
    for (size_t i = 0; i < a.numbers.size(); ++i) {
        if (a.numbers[i] < b.numbers[i])
            return -1;
        if (a.numbers[i] > b.numbers[i])
            return 1;
    }
    return 0;
}

} // namespace

int compareSortKeys(const SortKey &a, const SortKey &b, int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        dataColumn = DcGroupCode;
    return compareKeys(a, b, sortsByNumber(dataColumn));
}

bool sortsByNumber(int dataColumn)
{
    switch (dataColumn) {
    case DcIPAddress:
    case DcProgress:
    case DcTimePerPercent:
    case DcRemaining:
    case DcStartTime:
    case DcDueTime:
    case DcUpdateTime:
    case DcCPUUsageLast:
    case DcCPUUsageAverage:
        return true;
    default:
        return false;
    }
}

int compareRows(const HiddenRow &a, const HiddenRow &b, const TextTable &table, int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        dataColumn = DcGroupCode;
    return compareKeys(sortKey(a, table, dataColumn), sortKey(b, table, dataColumn), sortsByNumber(dataColumn));
}

void sortRows(std::vector<HiddenRow> &rows, const TextTable &table, int dataColumn, bool descending)
{
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        dataColumn = DcGroupCode;
    const bool numeric = sortsByNumber(dataColumn);
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const HiddenRow &row : rows)
        keys.push_back(sortKey(row, table, dataColumn));
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Each key is computed once per row rather than on every comparison. Sorting an index stably
    // keeps the table order for equal keys, and flipping the test instead of reversing the result
    // keeps that order when descending too.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const int c = compareKeys(keys[x], keys[y], numeric);
        return descending ? c > 0 : c < 0;
    });
    std::vector<HiddenRow> sorted;
    sorted.reserve(rows.size());
    // The rows are moved into the new vector, which then replaces the input.
    for (size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

// ---- Painting --------------------------------------------------------------------

int progressPercent(const QString &progressCell)
{
    // The unit suffix is dropped and the value clamped, so "130 %" gives 100.
    const qint64 p = wholeLeading(dropLastView(progressCell, 2));
    return int(std::clamp<qint64>(p, 0, 100));
}

QColor rowBackground(int row, bool isClientRow, bool extendedColors, int percent, const QString &status)
{
    // Plain mode stripes the even rows, whatever the progress or status.
    if (!extendedColors)
        return QColor::fromRgb(row % 2 == 0 ? StripeColour : PlainRowColour);
    QRgb c = PlainRowColour;
    if (isClientRow) {
        // Later checks win: above 90 overrides above 80, and status "O" overrides both.
        if (percent > 80)
            c = Above80Colour;
        if (percent > 90)
            c = Above90Colour;
        if (status.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0)
            c = OverdueColour;
    }
    return QColor::fromRgb(c);
}

QColor textColour(const QString &status)
{
    return QColor::fromRgb(isInactiveStatus(status) ? InactiveTextColour : ActiveTextColour);
}

int progressFillWidth(int cellWidth, int percent)
{
    // Two pixels of frame, so a cell of 2 or less gets no fill.
    if (cellWidth <= 2)
        return 0;
    percent = std::clamp(percent, 0, 100);
    // A width of 102 at 45 gives 100 / 100 × 45 = 45 pixels.
    return int(std::trunc((cellWidth - 2) / 100.0 * percent));
}

QString cutToWidth(const QString &text, int width, const std::function<int(const QString &)> &measure)
{
    // The kept text is the longest start of the text that, followed by "...", is narrower
    // than the width (a start one character shorter each time, as far as it takes). A start
    // is never narrower than a shorter one, so the longest such start is found by doubling
    // and halving: a few measurements of starts at most about twice as long as the one kept,
    // whatever the length of the text.
    const qsizetype n = text.size();
    // Whether the whole text fits: a start already too wide answers without measuring it all.
    bool tooWide = false;
    // Probes starts of 64, 128 and more characters. If one is already wider than the width, so is
    // the whole text, which is then not measured.
    for (qsizetype probe = 64; probe < n && !tooWide; probe *= 2)
        tooWide = measure(text.left(probe)) > width;
    // The whole text may equal the width, while a cut text must be strictly narrower.
    if (!tooWide && measure(text) <= width)
        return text;

    const QString dots = QStringLiteral("...");
    auto fits = [&](qsizetype k) { return measure(text.left(k) + dots) < width; };
    // When even "..." does not fit, the result is empty.
    if (n == 0 || !fits(0))
        return QString();
    qsizetype fitting = 0; // a start that fits
    qsizetype tooLong = 1; // a start that does not fit, or the whole text (never a candidate)
    // Say n = 100 and starts of up to 20 fit: tooLong goes 1, 2, 4, 8, 16, 32 and stops at 32 with
    // fitting = 16.
    while (tooLong < n && fits(tooLong)) {
        fitting = tooLong;
        tooLong = std::min(tooLong * 2, n);
    }
    // Halving between 16 and 32 then tries 24, 20, 22 and 21, and settles on 20.
    while (tooLong - fitting > 1) {
        const qsizetype mid = fitting + (tooLong - fitting) / 2;
        if (fits(mid))
            fitting = mid;
        else
            tooLong = mid;
    }
    return text.left(fitting) + dots;
}

// ---- Date text cache ---------------------------------------------------------------

QString DateTextCache::operator()(double totalSeconds, int style)
{
    // Without a formatter every date is an empty text.
    if (!m_format)
        return {};
    // Only whole seconds in a sane range and the known styles are kept.
    if (style < 0 || style > 15 || totalSeconds != std::trunc(totalSeconds) || totalSeconds < 0 || totalSeconds > 1e17)
        return m_format(totalSeconds, style);
    // The style takes the low four bits, so 1000 s in style 3 gives the key 16003. The 1e17 limit
    // keeps the product inside qint64.
    const qint64 key = qint64(totalSeconds) * 16 + style;
    auto it = m_texts.find(key);
    if (it != m_texts.end())
        return it->second;
    // Past 200000 entries the whole map is dropped at once rather than evicting entries one by
    // one.
    if (m_texts.size() > 200000)
        m_texts.clear();
    QString text = m_format(totalSeconds, style);
    m_texts.emplace(key, text);
    return text;
}

} // namespace ClientListRules
