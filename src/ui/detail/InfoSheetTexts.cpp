/*
 * Builds the texts and values the information sheet puts into its controls from the raw cell
 * strings of one client table row, and finds which row holds the sheet's client. keyOfRow records
 * a row's identity; rowHoldsClient and findClientRow find that client again after the table
 * changes, trying the remembered row first. Number parsing, duration splitting, progress clamping
 * and date cells go through Numbers and ClientListRules, so the sheet reads values by the same
 * rules as the main list. Dates pass through a caller-supplied DateFormatter, and an empty
 * formatter leaves that date as "-" or an empty line.
 */
#include "ui/detail/InfoSheetTexts.h"

#include "platform/Numbers.h"
#include "state/Eigenschaften.h"
#include "state/TextTable.h"
#include "ui/common/ClientListRules.h"

#include <algorithm>
#include <cmath>

namespace InfoSheetTexts {

namespace {

const QString Dash = QStringLiteral("-");
const QString Calculating = QStringLiteral("Berechne ...");

bool sameText(const QString &a, const QString &b)
{
    // Client keys and status letters are compared without letter case, so "abc" matches "ABC".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The whole part of the number at the start of a text (fraction dropped, saturated).
qint64 wholeNumber(QStringView text)
{
    // std::trunc drops the fraction toward zero: "12.9" gives 12 and "-3.7" gives -3.
    return Numbers::toInt64(std::trunc(Numbers::Val(text)));
}

// Field k (from 1) of a text at a separator; empty when missing.
QString field(const QString &text, QChar separator, int k)
{
    return ClientListRules::field(text, separator, k);
}

// A number for the user's eyes: whole numbers without decimals, others with up to two.
QString numberText(double value)
{
    return Numbers::Format(value, u"#.##");
}

// Hours (a day and more counted in hours), minutes and seconds of a number of seconds.
QString clockText(double seconds, const char *pattern)
{
    const ClientListRules::Duration d = ClientListRules::splitDuration(Numbers::toInt64(std::trunc(seconds)));
    // Each placeholder is replaced with its part of the split: 3725 seconds with "#1 h #2 min #3
    // sec" gives "1 h 2 min 5 sec".
    return QString::fromUtf8(pattern)
        .replace(QLatin1String("#1"), QString::number(d.hours))
        .replace(QLatin1String("#2"), QString::number(d.minutes))
        .replace(QLatin1String("#3"), QString::number(d.seconds));
}

} // namespace

// ---- Which row ---------------------------------------------------------------------

ClientKey keyOfRow(const TextTable &table, int row)
{
    // A row that does not exist yields all-empty fields, which isEmpty reports, so that key
    // matches no row.
    if (!table.isRealRow(row))
        return {};
    return {table.cell(row, FcaSenderID), table.cell(row, FcaIPAddress), table.cell(row, FcaMachineID)};
}

bool rowHoldsClient(const TextTable &table, int row, const ClientKey &key)
{
    if (key.isEmpty() || !table.isRealRow(row))
        return false;
    // The machine ID must match in both layouts before the sender ID or address is looked at.
    if (!sameText(table.cell(row, FcaMachineID), key.machineID))
        return false;
    const QString sender = table.cell(row, FcaSenderID);
    // With a sender ID in the key, the row's address is ignored.
    if (!key.senderID.isEmpty())
        return sameText(sender, key.senderID);
    // A layout-"1.0" row: no sender ID, known by its address.
    return sender.isEmpty() && sameText(table.cell(row, FcaIPAddress), key.address);
}

int findClientRow(const TextTable &table, const ClientKey &key, int hint)
{
    if (key.isEmpty())
        return -1;
    // The remembered row wins while it still holds the client; otherwise the scan returns the
    // lowest matching row.
    if (rowHoldsClient(table, hint, key))
        return hint;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (rowHoldsClient(table, row, key))
            return row;
    }
    return -1;
}

// ---- First tab ---------------------------------------------------------------------

QString computerText(const QString &computerName, const QString &address, const QString &localComputerName)
{
    // An empty computer name never counts as this computer, even when the local name is empty too.
    const bool here = !computerName.isEmpty() && sameText(computerName, localComputerName);
    return computerName + QLatin1Char('\n') + QLatin1Char('(') + (here ? QStringLiteral("Dieser Computer") : address) +
           QLatin1Char(')');
}

GroupDisplay groupDisplay(const QString &groupCode)
{
    // "3" shows picture 3, "8" and "13" are left unchanged, and "0.9" truncates to 0 and reads as
    // no group.
    const qint64 code = wholeNumber(groupCode);
    if (code == 0)
        return {GroupDisplay::Kind::NoGroup, 0};
    if ((code >= 1 && code <= 7) || (code >= 10 && code <= 12))
        return {GroupDisplay::Kind::Picture, int(code)};
    return {GroupDisplay::Kind::Unchanged, 0};
}

QString cpuUsageText(const QString &cpuLast, const QString &cpuAverage)
{
    return Numbers::Format(Numbers::Val(cpuLast), u"#0.0\\ \\%") + QStringLiteral(" (Ø ") +
           Numbers::Format(Numbers::Val(cpuAverage), u"#0.0\\ \\%") + QLatin1Char(')');
}

StatusTexts statusTexts(const QString &status, const QString &progress, const QString &cpuLast,
                        const QString &cpuAverage)
{
    const QString zero = QStringLiteral("0");
    // Status "0" is checked first, because a finished core also reports it and is told apart only
    // by its progress.
    if (sameText(status, QStringLiteral("0"))) {
        if (Numbers::Val(ClientListRules::shownProgress(progress)) == 100)
            return {QStringLiteral("Kern vollständig bearbeitet."), zero, Dash};
        return {QStringLiteral("Folding@Home nicht aktiv."), zero, Dash};
    }
    if (sameText(status, QStringLiteral("X")))
        return {QStringLiteral("ProteinSentinel nicht aktiv."), zero, Dash};
    if (sameText(status, QStringLiteral("S")))
        return {QStringLiteral("Computer ist im Ruhezustand."), zero, Dash};
    if (sameText(status, QStringLiteral("I")))
        return {QStringLiteral("Sendet keine aktuellen Daten"), zero, Dash};
    if (sameText(status, QStringLiteral("O")))
        return {QStringLiteral("Fälligkeitsdatum überschritten."), zero, Dash};
    // Any other status text is taken as the running cores and shown as received in the cores
    // label, with the processor usage.
    return {QStringLiteral("Protein wird berechnet ..."), status, cpuUsageText(cpuLast, cpuAverage)};
}

QString lastUpdateText(const QString &lastUpdateTime, const DateFormatter &format)
{
    return ClientListRules::updateCell(lastUpdateTime, SheetDateStyle, format);
}

// ---- Second tab --------------------------------------------------------------------

QString dateText(const QString &stored, const DateFormatter &format)
{
    return ClientListRules::dateCell(stored, SheetDateStyle, format);
}

QString DisplayTimePerPercent(const QString &timePerPercent)
{
    // "65:70@stamp" splits to last 65 and average 70 seconds, giving "0 h 1 min 5 sec" and "(Ø 0 h
    // 1 min 10 sec)".
    const QString values = field(timePerPercent, QLatin1Char('@'), 1);
    const double last = Numbers::Val(field(values, QLatin1Char(':'), 1));
    const double average = Numbers::Val(field(values, QLatin1Char(':'), 2));
    return clockText(last, "#1 h #2 min #3 sec") + QLatin1Char('\n') + clockText(average, "(Ø #1 h #2 min #3 sec)");
}

QString timePerPercentText(const QString &timePerPercent, bool inactive)
{
    // Values that are present are shown even for an inactive client.
    if (!timePerPercent.isEmpty())
        return DisplayTimePerPercent(timePerPercent);
    return inactive ? Dash : Calculating;
}

QString remainingText(const QString &progress, const QString &timePerPercent, bool inactive, qint64 now,
                      const DateFormatter &format)
{
    using ClientListRules::Remaining;
    const Remaining r = ClientListRules::remaining(progress, timePerPercent, inactive, now);
    if (r.kind == Remaining::Kind::Nothing)
        return Dash;
    if (r.kind == Remaining::Kind::Calculating)
        return Calculating;
    const ClientListRules::Duration d = ClientListRules::splitDuration(r.seconds);
    // The end is now plus the estimate, formatted as a date on the second line.
    const double end = double(now) + double(r.seconds);
    return QStringLiteral("ca. %1 h %2 min verbleibend").arg(d.hours).arg(d.minutes) + QLatin1Char('\n') +
           (format ? format(end, SheetDateStyle) : QString());
}

ProgressDisplay progressDisplay(const QString &progress)
{
    const QString shown = ClientListRules::shownProgress(progress);
    return {shown, ClientListRules::progressPercent(shown)};
}

CheckpointTexts checkpointTexts(bool checkpointOn, const QString &checkpointMark, const QString &progress,
                                std::optional<qint64> checkpointSetDate, const DateFormatter &format)
{
    CheckpointTexts t;
    // Without a checkpoint, both labels read "nicht gesetzt" and the arrow stays hidden.
    if (!checkpointOn) {
        t.dateText = QStringLiteral("nicht gesetzt");
        t.sinceText = t.dateText;
        return t;
    }
    // A mark of "2:40" with progress "55" gives arrow 40, gain "15 %" and "2 Pakete und 15 %".
    const QString units = field(checkpointMark, QLatin1Char(':'), 1).trimmed();
    const QString pct = field(checkpointMark, QLatin1Char(':'), 2);
    const double atCheckpoint = Numbers::Val(pct);
    t.arrowVisible = true;
    // The arrow is clamped into 0..100 ("130" points at 100), but the tooltip keeps the received
    // text.
    t.arrowPercent = int(std::clamp<qint64>(Numbers::toInt64(std::trunc(atCheckpoint)), 0, 100));
    t.arrowToolTip = QStringLiteral("Checkpunkt (@ ") + pct + QStringLiteral("%)");
    // A date is shown only when a set date and a formatter are both present.
    t.dateText = checkpointSetDate && format ? format(double(*checkpointSetDate), SheetDateStyle) : Dash;
    // The gain uses the progress as received, not the bar's clamped value.
    const QString gain = numberText(double(wholeNumber(progress)) - atCheckpoint) + QStringLiteral(" %");
    const qint64 begun = wholeNumber(units);
    if (begun == 0)
        t.sinceText = gain;
    else if (begun == 1)
        t.sinceText = units + QStringLiteral(" Paket und ") + gain;
    else
        t.sinceText = units + QStringLiteral(" Pakete und ") + gain;
    return t;
}

int arrowLeft(int barLeft, int barWidth, int arrowWidth, int percent)
{
    // Bar at 10, 200 wide, arrow 12 wide, 40 %: x is 80, so the arrow's left edge is 10 + 80 - 6 =
    // 84.
    const int x = int(std::trunc(barWidth / 100.0 * std::clamp(percent, 0, 100)));
    return int(std::trunc(barLeft + x - arrowWidth / 2.0));
}

// ---- Update request ----------------------------------------------------------------

bool updateArrived(const QString &lastUpdateTime, qint64 requestSecond)
{
    // A blank update time never counts as arrived, whatever second the request was made.
    if (QStringView(lastUpdateTime).trimmed().isEmpty())
        return false;
    // A request at second 1000 is answered by a stamp of "1000" or later.
    return Numbers::Val(lastUpdateTime) >= double(requestSecond);
}

} // namespace InfoSheetTexts
