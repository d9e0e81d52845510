#pragma once

#include "state/Eigenschaften.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class TextTable;

// The rules of the main window's client list, free of widgets: what every cell of the
// hidden data list holds, the staleness and checkpoint updates written back into the
// all-clients table, the status text, the sort keys and the colours of the painting.
namespace ClientListRules {

// The twenty data columns of the hidden list (one row per client).
enum DataColumn : int {
    DcGroupCode = 0,
    DcComputerName = 1,
    DcIPAddress = 2,
    DcMachineID = 3,
    DcUserName = 4,
    DcTeamNumber = 5,
    DcProgress = 6,
    DcTimePerPercent = 7,
    DcRemaining = 8,
    DcProteinName = 9,
    DcStartTime = 10,
    DcDueTime = 11,
    DcUpdateTime = 12,
    DcCPUUsageLast = 13,
    DcCPUUsageAverage = 14,
    DcClientStatus = 15,
    DcCheckpointMark = 16,
    DcSenderID = 17,
    DcArrayRow = 18,
    DcLastPercentStamp = 19,
    DataColumnCount = 20
};

// Data columns 0 to 14 can be shown; each has one slot in the saved widths.
inline constexpr int ShowableColumnCount = 15;
static_assert(ShowableColumnCount == MainListColumnWidthCount);

// A client whose last record arrived more than this many seconds ago gets status "I".
inline constexpr qint64 StaleAfterSeconds = 1230;

inline constexpr int DefaultColumnWidth = 97;    // a saved width of 0
inline constexpr int GroupColumnWidth = 25;      // the group picture column, fixed
inline constexpr int MinimumColumnWidth = 20;    // every column
inline constexpr int CPUColumnMinimumWidth = 42; // the two processor columns

// The hidden tag and the visible heading of a data column ("" outside 0..19 / 0..16).
QString dataColumnTag(int dataColumn);
QString columnHeading(int dataColumn);

using HiddenRow = std::array<QString, DataColumnCount>;

// ---- Enabled columns -------------------------------------------------------------

// The data columns (0 to 14, in order) whose flag field is "True" (letter case and
// surrounding blanks ignored). Fields beyond the fifteenth show nothing, so a
// hand-edited flags text can never name more columns than the list has.
QList<int> enabledDataColumns(const QString &flags);

// ---- Cell rules ------------------------------------------------------------------

// Field k (counted from 1) of a text split at a separator; empty when there are fewer.
QString field(const QString &text, QChar separator, int k);
// The text less its last n characters (empty when shorter).
QString dropLast(const QString &text, int n);

// "0", "I", "X", "S" and "O" are inactive; anything else (a core count) is active.
bool isInactiveStatus(const QString &status);

// A duration in whole hours (days are counted in hours, never dropped), minutes and seconds.
struct Duration
{
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
};
Duration splitDuration(qint64 wholeSeconds);

// The average seconds per percent (field 2 of "last:avg") as "h h mm min ss s" or
// "mm min ss s" (a day and more in hours: "25 h 01 min 01 s").
QString DisplayTimePerPercent(const QString &lastAndAverage);

// The progress of a client as the list and the status line show it: a number outside
// 0..100 (a peer's absurd value) is brought into that range the way the bar takes it
// ("100 %" or "0 %"); any other text stays as it came.
QString shownProgress(const QString &progress);

// The progress cell while the checkpoint is on: the shown text and, when the client
// began a new work unit since the mark, the new mark to store.
struct CheckpointCell
{
    QString text;
    std::optional<QString> newMark;
};
CheckpointCell checkpointCell(const QString &progress, const QString &mark);

// Data column 7: the time per percent, "-" or "Berechne...".
QString timePerPercentCell(const QString &timePerPercent, bool inactive);
// Data column 8: the remaining seconds as of the last percent step, "-" or "+".
QString remainingSecondsCell(const QString &progress, const QString &timePerPercent, bool inactive);
// The remaining time at `now` from data column 8 and the stamp of the client's last percent
// step (field 2 of its time per percent at "@"): nothing left (inactive, or at 100 %), no
// estimate (no rate yet, or more time passed than estimated), or the whole seconds left.
struct Remaining
{
    enum class Kind { Nothing, Calculating, Seconds };
    Kind kind = Kind::Nothing;
    qint64 seconds = 0;
};
Remaining remainingAt(const QString &remainingCell, QStringView lastPercentStamp, qint64 now);
// The same from a client's progress and time per percent, with the progress brought into
// 0..100 as the list shows it: the one rule of the list and the information sheet.
Remaining remaining(const QString &progress, const QString &timePerPercent, bool inactive, qint64 now);
// The visible text of data column 8 at the time `now`.
QString remainingText(const QString &remainingCell, const QString &lastPercentStamp, qint64 now);

using DateFormatter = std::function<QString(double totalSeconds, int style)>;
// Start and due dates, decided for each value on its own: "-" for "0", an empty text,
// "nicht vorhanden" or a time stamp that is not after the epoch; a number of seconds (as
// layout "1.1" sends it) in the given style; a date text (as layout "1.0" sends it)
// unchanged.
QString dateCell(const QString &stored, int style, const DateFormatter &format);
// True when a stored date is a number of seconds rather than a date text.
bool isSecondsDate(const QString &stored);
// The last update column: always formatted ("-" as above for missing values).
QString updateCell(const QString &stored, int style, const DateFormatter &format);
// The processor columns: "-" for an inactive client, else "45,3 %".
QString cpuCell(const QString &value, bool inactive);

// More than 1230 seconds since the last record (by this computer's clock).
bool isStale(const QString &lastUpdateTime, qint64 now);

// ---- Building the hidden list ----------------------------------------------------

struct BuildContext
{
    qint64 now = 0;            // whole seconds of the date epoch, taken once
    bool checkpointOn = false; // Eigenschaften.CheckpointOn
    std::optional<qint64> checkpointSetDate;
    int startTimeFormat = 0;
    int dueTimeFormat = 0;
    int updateTimeFormat = 0;
    DateFormatter formatDate;
};

struct BuildResult
{
    std::vector<HiddenRow> rows; // in table order
    int clientCount = 0;
    int inactiveCount = 0;
    int highestProgress = 0;
    QString highestProgressName;
};

// What building one row found besides its cells.
struct RowFacts
{
    double progress = 0;   // leading number of FcaProgress less its last character
    bool inactive = false; // after the staleness rule
    bool written = false;  // the row's status or checkpoint mark was written back
};

// What the previous pass built from each table row. A row whose texts are still the very
// same (shared, not rewritten since) and that does not turn stale now gives the same
// hidden row again, so an unchanged table is rebuilt without redoing each row's rules.
class BuildCache
{
public:
    void clear() { m_rows.clear(); }
    // Before rows are built with the context: drops what was built with other settings and
    // makes room for the table's rows.
    void prepare(const BuildContext &context, int rowCount);

private:
    friend HiddenRow buildRow(TextTable &, int, const BuildContext &, RowFacts *, BuildCache *);
    struct Row
    {
        QStringList input; // the table row the output was built from
        HiddenRow output;
        double progress = 0; // leading number of the progress less its last character
    };
    std::vector<Row> m_rows;
    bool m_checkpointOn = false;
    int m_formats[3] = {-1, -1, -1};
};

// One row of the hidden list from table row j, with the staleness and checkpoint updates
// written back into the table. With a cache prepared for the context, an unchanged row is
// taken from it (and a row built anew is kept in it).
HiddenRow buildRow(TextTable &table, int j, const BuildContext &context, RowFacts *facts = nullptr,
                   BuildCache *cache = nullptr);

// One pass over the real rows of the table: fills the hidden rows and writes the
// staleness ("I" into FcaClientStatus) and checkpoint (FcaCheckpointMark) updates back.
BuildResult buildRows(TextTable &table, const BuildContext &context, BuildCache *cache = nullptr);

// The status line's text.
QString statusText(int clientCount, int inactiveCount, int highestProgress, const QString &highestProgressName,
                   bool checkpointOn, const QString &checkpointDateText);
QString statusText(const BuildResult &result, const BuildContext &context);

// ---- Row links -------------------------------------------------------------------

// The all-clients row that a hidden row names, or -1 when that row no longer holds the
// same client (the table was cleared or refilled since the list was built).
int linkedArrayRow(const HiddenRow &row, const TextTable &table);

// ---- Sorting ---------------------------------------------------------------------

// Direction codes as stored in the preferences: 1 descending, anything else ascending.
inline constexpr int SortAscendingCode = 0;
inline constexpr int SortDescendingCode = 1;
inline bool isDescending(int directionCode)
{
    return directionCode == SortDescendingCode;
}
inline int directionCode(bool descending)
{
    return descending ? SortDescendingCode : SortAscendingCode;
}

// Whether a data column sorts by a number (taken from the table or the remaining cell);
// the others sort by their hidden texts, ignoring letter case.
bool sortsByNumber(int dataColumn);

// What a row sorts by in a data column: one number, the four numbers of an address, or the
// case-folded text of the cell.
struct SortKey
{
    std::array<double, 4> numbers{};
    QString text;
    bool operator==(const SortKey &other) const = default;
};
// The key of a row (numbers from the table row it names; a row that no longer names one
// counts as 0).
SortKey sortKey(const HiddenRow &row, const TextTable &table, int dataColumn);
// Three-way comparison of keys of one data column, for ascending order.
int compareSortKeys(const SortKey &a, const SortKey &b, int dataColumn);

// Three-way comparison of two hidden rows for ascending order by a data column (-1, 0,
// 1). Equal keys compare 0 in both directions; the address compares its four numbers.
int compareRows(const HiddenRow &a, const HiddenRow &b, const TextTable &table, int dataColumn);

// Sorts the rows by a data column (outside 0..19: data column 0) in either direction;
// rows with equal keys keep their table order in both directions.
void sortRows(std::vector<HiddenRow> &rows, const TextTable &table, int dataColumn, bool descending);

// ---- Painting --------------------------------------------------------------------

inline constexpr QRgb InactiveTextColour = 0xB2B2B2;
inline constexpr QRgb ActiveTextColour = 0x000000;
inline constexpr QRgb StripeColour = 0xF1F5FA;
inline constexpr QRgb PlainRowColour = 0xFFFFFF;
inline constexpr QRgb Above80Colour = 0xD8FFD8;
inline constexpr QRgb Above90Colour = 0xB3FFB3;
inline constexpr QRgb OverdueColour = 0xFFCFCF;
inline constexpr QRgb BarFrameColour = 0xD2D2D2;
inline constexpr QRgb BarFillColour = 0xBEBEF5;
inline constexpr QRgb BarOutlineColour = 0x9696E6;

// The progress of a shown progress cell (its last two characters dropped) for the
// colours and the bar, brought into 0..100.
int progressPercent(const QString &progressCell);

// The background of a row: `row` is the row's number, `isClientRow` false for the
// empty area below the last client.
QColor rowBackground(int row, bool isClientRow, bool extendedColors, int percent, const QString &status);
QColor textColour(const QString &status);

// The width of the bar's fill in a cell `cellWidth` pixels wide.
int progressFillWidth(int cellWidth, int percent);

// The text as it fits into `width` pixels: unchanged when it is not wider, otherwise
// cut at the end with "..." until it is narrower ("..." alone, then "", as last resort).
QString cutToWidth(const QString &text, int width, const std::function<int(const QString &)> &measure);

// ---- Date text cache ---------------------------------------------------------------

// Keeps formatted dates between rebuilds: most rows show the same dates every time.
class DateTextCache
{
public:
    explicit DateTextCache(DateFormatter format) : m_format(std::move(format)) {}
    QString operator()(double totalSeconds, int style);
    // A formatter that goes through this cache (valid while the cache lives).
    DateFormatter formatter()
    {
        return [this](double s, int style) { return (*this)(s, style); };
    }
    void clear() { m_texts.clear(); }

private:
    DateFormatter m_format;
    std::unordered_map<qint64, QString> m_texts;
};

} // namespace ClientListRules
