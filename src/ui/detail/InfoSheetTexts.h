#pragma once

#include <QString>
#include <functional>
#include <optional>

class TextTable;

// The rules of the information sheet, free of widgets: which table row holds the client
// the sheet shows, and every text the sheet builds from that row. The window
// (FensterInfoSheet) only reads the row and puts these texts into its controls.
namespace InfoSheetTexts {

using DateFormatter = std::function<QString(double totalSeconds, int style)>;

// The date style of every date on the sheet (abbreviated date and short time).
inline constexpr int SheetDateStyle = 3;

// ---- Which row ---------------------------------------------------------------------

// What tells one client from every other: rows of layout "1.1" are keyed by sender ID
// and machine ID, rows of layout "1.0" (no sender ID) by address and machine ID.
struct ClientKey
{
    QString senderID;
    QString address;
    QString machineID;
    bool isEmpty() const { return senderID.isEmpty() && address.isEmpty(); }
};

// The key of a table row (empty for a row that does not exist).
ClientKey keyOfRow(const TextTable &table, int row);
// True when the row exists and holds that client (letter case ignored, as the merge does).
bool rowHoldsClient(const TextTable &table, int row, const ClientKey &key);
// The row that holds the client: `hint` when it still does, otherwise the first such row,
// -1 when the client is not in the table (it was cleared and the client has not
// reported since). An empty key is in no row.
int findClientRow(const TextTable &table, const ClientKey &key, int hint);

// ---- First tab ("Allgemein") -------------------------------------------------------

// The computer and, on a second line, where it runs: "(Dieser Computer)" when its name
// is this computer's name, otherwise its address in parentheses.
QString computerText(const QString &computerName, const QString &address, const QString &localComputerName);

// How the group shows: the word "Keine", a picture, or left as it is.
struct GroupDisplay
{
    enum class Kind { NoGroup, Picture, Unchanged };
    Kind kind = Kind::Unchanged;
    int code = 0; // the group code whose picture is shown
};
GroupDisplay groupDisplay(const QString &groupCode);

// The status sentence, the running cores and the processor usage. A finished core is told
// by the progress as the list shows it (a peer's "120 %" is complete, as its "100 %" is).
struct StatusTexts
{
    QString status;
    QString cores;
    QString cpu;
};
StatusTexts statusTexts(const QString &status, const QString &progress, const QString &cpuLast,
                        const QString &cpuAverage);
// "12,5 % (Ø 10,0 %)".
QString cpuUsageText(const QString &cpuLast, const QString &cpuAverage);

// The last update: the received time stamp formatted, "-" when there is none.
QString lastUpdateText(const QString &lastUpdateTime, const DateFormatter &format);

// ---- Second tab ("Aktuelles Protein") ----------------------------------------------

// A start or due date: a stored number of seconds is formatted, a stored date text (as
// layout "1.0" sends it) is shown as received, decided for each value on its own;
// missing values ("0", empty, "nicht vorhanden") read "-".
QString dateText(const QString &stored, const DateFormatter &format);

// The two-line time per percent ("1 h 2 min 5 sec" and "(Ø ...)") of a time-per-percent
// field "last:average@stamp"; a day and more is counted in hours ("25 h 1 min 1 sec").
QString DisplayTimePerPercent(const QString &timePerPercent);
// What the time-per-percent label shows: the two lines, or "-" / "Berechne ..." when
// there are no values yet.
QString timePerPercentText(const QString &timePerPercent, bool inactive);

// The live remaining-time estimate at `now` (whole seconds of the date epoch), by the main
// list's rule (ClientListRules::remaining, progress brought into 0..100): "-" for an
// inactive or finished client, "Berechne ..." without values or when the estimate lies
// in the past, else "ca. H h M min verbleibend" and the estimated end on a second line.
QString remainingText(const QString &progress, const QString &timePerPercent, bool inactive, qint64 now,
                      const DateFormatter &format);

// The progress under the bar and the bar's fill, by the main list's one rule
// (ClientListRules::shownProgress and progressPercent): a value outside 0..100 shows as the
// list and the status line show it ("120 %" as "100 %", "-5 %" as "0 %"), any other text as
// it came; the fill is the list's bar value of that text.
struct ProgressDisplay
{
    QString text;
    int barValue = 0; // 0..100
};
ProgressDisplay progressDisplay(const QString &progress);

// The checkpoint part of the second tab.
struct CheckpointTexts
{
    bool arrowVisible = false;
    int arrowPercent = 0; // where the arrow points, 0..100
    QString arrowToolTip;
    QString dateText;  // when the checkpoint was set
    QString sinceText; // progress since the checkpoint
};
CheckpointTexts checkpointTexts(bool checkpointOn, const QString &checkpointMark, const QString &progress,
                                std::optional<qint64> checkpointSetDate, const DateFormatter &format);
// The arrow's left edge so that its centre marks `percent` on a bar.
int arrowLeft(int barLeft, int barWidth, int arrowWidth, int percent);

// ---- Update request ----------------------------------------------------------------

// True when the row's update time is at or after the second of the request: a record of
// the client arrived since (an answer within the same second counts).
bool updateArrived(const QString &lastUpdateTime, qint64 requestSecond);

} // namespace InfoSheetTexts
