/*
 * Turns the text of a unitinfo.txt into a StatusRecord::UnitInfo, resolves its yearless download
 * and due dates, chooses the status fields and assembles the 15-field record. parseUnitInfo first
 * cuts over-long lines and then pulls each value with labelValue. times turns the dates into
 * seconds through secondsForDateInYear. statusFields and fields then feed build, which cleans
 * every value with recordValue before joining. The functions keep no state between calls, so they
 * may be called in any order.
 */
#include "monitor/StatusRecord.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"
#include "state/TextTable.h"

#include <array>
#include <cmath>

namespace StatusRecord {

namespace {

// Either character ends a line, so LF, CR and CRLF lines all split the same way; a CRLF counts as
// an empty line between its two characters.
const QString LineEnds = QStringLiteral("\n\r");

// A short list gives an empty part instead of an out-of-range access, e.g. "March 4" without a
// clock.
QString fieldAt(const QStringList &parts, int index)
{
    return index < parts.size() ? parts.at(index) : QString();
}

} // namespace

QString labelValue(const QString &text, const QString &label, const QString &terminators, bool *found)
{
    // Only the first occurrence counts; a later line with the same label is ignored.
    const qsizetype p = text.indexOf(label, 0, Qt::CaseInsensitive);
    if (found)
        *found = p >= 0;
    if (p < 0)
        return {};
    const qsizetype start = p + label.size();
    qsizetype end = start;
    // E.g. "Progress: 42.5 %" with terminator "%" gives "42.5 ", which the caller trims.
    while (end < text.size() && !terminators.contains(text.at(end)) && !LineEnds.contains(text.at(end)))
        ++end;
    return text.mid(start, end - start);
}

QString cutLongLines(const QString &text)
{
    // Most files have no long line: then the text is taken as it is.
    qsizetype lineStart = 0;
    bool longLine = false;
    // The first pass only checks for a line longer than MaxLineLength and stops at the first one.
    // i runs up to text.size() so that a last line without a line end is measured too.
    for (qsizetype i = 0; i <= text.size() && !longLine; ++i) {
        if (i == text.size() || LineEnds.contains(text.at(i))) {
            longLine = i - lineStart > MaxLineLength;
            lineStart = i + 1;
        }
    }
    if (!longLine)
        return text;
    QString cut;
    lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || LineEnds.contains(text.at(i))) {
            // E.g. a 600-unit line keeps 512 units, or 511 when unit 512 is a high surrogate.
            qsizetype length = std::min(i - lineStart, MaxLineLength);
            // A cut never splits a character: a pair of surrogates stays whole or goes.
            if (length < i - lineStart && text.at(lineStart + length - 1).isHighSurrogate())
                --length;
            cut += QStringView(text).sliced(lineStart, length);
            // The line end is copied as well, so line structure and CRLF pairs stay as they were.
            if (i < text.size())
                cut += text.at(i);
            lineStart = i + 1;
        }
    }
    return cut;
}

UnitInfo parseUnitInfo(const QString &rawText)
{
    // Every label is searched in the whole text, so the order of the lines does not matter.
    const QString text = cutLongLines(rawText);
    UnitInfo u;
    u.name = labelValue(text, QStringLiteral("Name: "), QString(), &u.nameFound);
    u.downloadText = labelValue(text, QStringLiteral("Download time: "), QString(), &u.downloadFound);
    u.dueText = labelValue(text, QStringLiteral("Due time: "), QString(), &u.dueFound);
    u.progress = labelValue(text, QStringLiteral("Progress: "), QStringLiteral("%"), &u.progressFound).trimmed();
    return u;
}

double GetTotalsecondsForDate(const QString &text, const QDateTime &nowLocal, bool *monthOk)
{
    return secondsForDateInYear(text, nowLocal.date().year(), nowLocal.date().month(), monthOk);
}

double secondsForDateInYear(const QString &text, int year, int fallbackMonth, bool *monthOk)
{
    static const std::array<QLatin1StringView, 12> Months{
        QLatin1StringView("JAN"), QLatin1StringView("FEB"), QLatin1StringView("MAR"), QLatin1StringView("APR"),
        QLatin1StringView("MAY"), QLatin1StringView("JUN"), QLatin1StringView("JUL"), QLatin1StringView("AUG"),
        QLatin1StringView("SEP"), QLatin1StringView("OCT"), QLatin1StringView("NOV"), QLatin1StringView("DEC")};

    // Split at single blanks: doubled blanks leave empty parts and shift the day and clock fields.
    const QStringList parts = text.split(QLatin1Char(' '));
    // Only the first three letters count, in any case: "march", "Mar" and "MARCH" all give month
    // 3.
    const QString monthText = fieldAt(parts, 0).left(3).toUpper();
    int month = fallbackMonth;
    bool ok = false;
    for (int m = 0; m < 12; ++m) {
        if (monthText == Months[m]) {
            month = m + 1;
            ok = true;
            break;
        }
    }
    if (monthOk)
        *monthOk = ok;

    const QStringList clock = fieldAt(parts, 2).split(QLatin1Char(':'));
    const qint64 day = Numbers::ValInt(fieldAt(parts, 1));
    const qint64 hour = Numbers::ValInt(fieldAt(clock, 0));
    const qint64 minute = Numbers::ValInt(fieldAt(clock, 1));
    const qint64 second = Numbers::ValInt(fieldAt(clock, 2));

    // First of the month at midnight, then every part added as seconds: parts out of range
    // roll over the way a date type normalises them.
    const qint64 monthStart = Clock::totalSecondsFromFields(QDate(year, month, 1), QTime(0, 0));
    // E.g. "March 4 10:15:16" gives the start of March 1 plus 259200 + 36000 + 900 + 16 = 296116
    // seconds.
    return double(monthStart) + double(day - 1) * 86400.0 + double(hour) * 3600.0 + double(minute) * 60.0 +
           double(second);
}

Times times(const UnitInfo &info, const QDateTime &nowLocal)
{
    Times t;
    const double now = double(Clock::totalSecondsFromLocal(nowLocal));
    const int month = nowLocal.date().month();
    // The file's dates have no year. A unit is downloaded before it is read: its download
    // time is taken in the year that puts it closest to now without more than a day ahead
    // (read on 2 January, "December 29" is three days ago, not next December; read on New
    // Year's Eve at 23:30, "January 1 00:10:00" is forty minutes ahead, not a year ago).
    int year = nowLocal.date().year();
    bool ok = true;
    if (info.downloadFound) {
        // Years are tried from next to last, and the first one at most
        // FutureDownloadToleranceSeconds ahead of now is kept. When none fits, year - 1 stays in
        // both t.download and year.
        for (const int candidate : {year + 1, year, year - 1}) {
            t.download = secondsForDateInYear(info.downloadText, candidate, month, &ok);
            year = candidate;
            if (t.download <= now + double(FutureDownloadToleranceSeconds))
                break;
        }
        if (!ok)
            t.unparsedDates.append(info.downloadText);
    }
    // The due date is the first of its month, day and clock at or after the download.
    if (info.dueFound) {
        // The due date starts in the download's year. A unit downloaded on 30 December and due on
        // 5 January comes out before its download, so the check below moves it to the next year.
        t.due = secondsForDateInYear(info.dueText, year, month, &ok);
        if (!ok)
            t.unparsedDates.append(info.dueText);
        if (t.due < t.download)
            t.due = secondsForDateInYear(info.dueText, year + 1, month);
    } else if (t.due < t.download) {
        t.due += double(MissingDueSeconds);
    }
    // A due of 0 also counts as overdue; statusFields reports "O" only when due is above 0.
    t.overdue = t.due < now;
    return t;
}

QString workUnitKey(const UnitInfo &info)
{
    return info.nameFound ? info.name.trimmed().toUpper() : QString();
}

QString keepWorkUnitKey(TextTable &localClients, int row, const UnitInfo &info)
{
    if (info.nameFound)
        localClients.setCell(row, LcaWorkUnitKey, workUnitKey(info));
    return localClients.cell(row, LcaWorkUnitKey);
}

QString progressText(const UnitInfo &info)
{
    return info.progressFound ? info.progress + QStringLiteral(" %") : QStringLiteral("?");
}

QString singleText(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Seven significant digits fit single precision; a value that would print in exponent form,
    // such as 1.5e+08, is written as 150000000.
    QString text = QString::number(double(value), 'g', 7);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(double(value), 'f', 0);
    return text;
}

StatusFields statusFields(const StatusInputs &in)
{
    // Shutdown takes precedence over sleep, and both take precedence over the overdue and
    // core-count cases; the processor fields then read "-".
    if (in.shutdown)
        return {QStringLiteral("X"), QStringLiteral("-"), QStringLiteral("-")};
    if (in.sleep)
        return {QStringLiteral("S"), QStringLiteral("-"), QStringLiteral("-")};
    const QString last = singleText(in.cpuLast);
    const QString average = singleText(in.cpuAverage);
    // "O" appears only in layout 1.1 and only for a real due time; otherwise the core count is
    // sent.
    if (in.layout11 && in.due > 0 && in.overdue)
        return {QStringLiteral("O"), last, average};
    return {QString::number(in.coresRunning), last, average};
}

QString recordValue(QString value)
{
    value.replace(QLatin1Char(';'), QLatin1Char(','));
    // A loop is needed because one pass turns "////" back into "///"; it ends when no three
    // slashes are left.
    while (value.contains(QLatin1String("///")))
        value.replace(QLatin1String("///"), QLatin1String("//"));
    return value;
}

QStringList fields(const Inputs &in)
{
    const QString name = in.nameFound ? in.workUnitName : QStringLiteral("-");
    const QString group = QString::number(in.groupCode);
    // Any layout other than Layout10 takes the 1.1 form. Layout 1.0 has no sender ID and a fixed
    // "-" after the progress, and sends formatted date texts. Layout 1.1 puts the sender ID first
    // and formats the dates with the "#" pattern. Both give 15 fields.
    if (in.layout == Layout10) {
        return {in.localAddress,
                in.machineID,
                in.userName,
                in.teamNumber,
                in.status.status,
                name,
                DateFunctions::FormatDateTimeString(in.download, 8),
                DateFunctions::FormatDateTimeString(in.due, 8),
                in.progress,
                QStringLiteral("-"),
                in.computerName,
                in.status.cpuLast,
                in.status.cpuAverage,
                group,
                in.timePerPercent};
    }
    return {in.senderID,
            in.localAddress,
            in.machineID,
            in.userName,
            in.teamNumber,
            in.status.status,
            name,
            Numbers::Format(in.download, u"#", Numbers::Marks::Record),
            Numbers::Format(in.due, u"#", Numbers::Marks::Record),
            in.progress,
            in.computerName,
            in.status.cpuLast,
            in.status.cpuAverage,
            group,
            in.timePerPercent};
}

QString build(const Inputs &in)
{
    QStringList values = fields(in);
    // Each value is cleaned before the join, so a ";" inside a value cannot become a separator and
    // shift the later fields.
    for (QString &v : values)
        v = recordValue(v);
    return values.join(QLatin1Char(';'));
}

} // namespace StatusRecord
