#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TextTable;

// The status record of one local client (ClientStatusRecord): what is read from its
// unitinfo.txt, how dates and the due date are worked out, which status it reports, and the
// 15 fields of the record in layout "1.0" or "1.1".
namespace StatusRecord {

// The two record layouts.
inline const QString Layout10 = QStringLiteral("1.0");
inline const QString Layout11 = QStringLiteral("1.1");

// The values of a unitinfo.txt. A value runs from its label to the end of its line (LF, CRLF
// or CR); the progress value ends at the first "%" of its line.
struct UnitInfo
{
    bool nameFound = false;
    QString name;
    bool downloadFound = false;
    QString downloadText;
    bool dueFound = false;
    QString dueText;
    bool progressFound = false;
    QString progress; // the number text, blanks removed
};

// Lines longer than this are cut to their first MaxLineLength UTF-16 units before a file is
// read (a real line is a few dozen characters), one less where the cut would split a
// surrogate pair: a damaged file still gives what it holds, and the record stays small
// enough for every receiver.
inline constexpr qsizetype MaxLineLength = 512;
QString cutLongLines(const QString &text);

UnitInfo parseUnitInfo(const QString &text);

// The value after `label` (first occurrence, letter case ignored) up to the first of the
// terminators at or after it or the end of the line. `found` tells whether the label exists.
QString labelValue(const QString &text, const QString &label, const QString &terminators, bool *found);

// A unitinfo.txt date ("March 4 10:15:16": month name, day, clock) as total seconds of the
// date epoch, in the year of `nowLocal`. An unknown month keeps the month of `nowLocal` and
// sets *monthOk to false. Out-of-range parts (day 0, hour 24) roll over into the next unit.
double GetTotalsecondsForDate(const QString &text, const QDateTime &nowLocal, bool *monthOk = nullptr);

// The same date text in the given year; an unknown month gives `fallbackMonth`.
double secondsForDateInYear(const QString &text, int year, int fallbackMonth, bool *monthOk = nullptr);

// The due time sent for a unit whose file gives a download time but no due time: 366 days
// after the epoch, long passed, so such a unit shows as overdue.
inline constexpr qint64 MissingDueSeconds = 31622400;

// A download time may lie this far ahead of the reading (clocks of client and reader may
// differ a little); a year that puts it further ahead is not the download's.
inline constexpr qint64 FutureDownloadToleranceSeconds = 86400;

struct Times
{
    double download = 0; // 0 when the file gives none
    double due = 0;      // after the due-date rule
    bool overdue = false;
    QStringList unparsedDates; // date texts whose month was not recognised
};

// Download and due time of a unitinfo.txt, read at `nowLocal` (whose seconds are the reader's
// start time). The dates carry no year: the download is taken in the year (next, this or last)
// that puts it closest to the start time without more than a day ahead of it; the due time is
// the first date of its month, day and clock at or after the download. The client is overdue
// when the due time lies before the start time.
Times times(const UnitInfo &info, const QDateTime &nowLocal);

// The progress text of a record: the number and " %", or "?" when the file gives none.
QString progressText(const UnitInfo &info);

// The key of the work unit a file names: its name trimmed and in upper case; empty when the
// file names none. The send pass keeps it with the client, the progress-rate cache is keyed by it.
QString workUnitKey(const UnitInfo &info);

// A read of a local client's unitinfo.txt sets the row's LcaWorkUnitKey to the file's key when
// the file names a unit and keeps the key of an earlier read when it does not. Returns the
// row's key afterwards (empty while no read named a unit).
QString keepWorkUnitKey(TextTable &localClients, int row, const UnitInfo &info);

// The status field and the two processor fields.
struct StatusInputs
{
    bool shutdown = false; // the program is quitting: "X"
    bool sleep = false;    // the computer is going to sleep: "S"
    bool layout11 = true;  // "O" exists only in layout "1.1"
    double due = 0;
    bool overdue = false;
    int coresRunning = 0;
    float cpuLast = 0;
    float cpuAverage = 0;
};

struct StatusFields
{
    QString status;
    QString cpuLast;
    QString cpuAverage;
};

StatusFields statusFields(const StatusInputs &in);

// The general number text of a single-precision value ("74.5", "0", "99.9").
QString singleText(float value);

// Everything a record carries apart from the status rule.
struct Inputs
{
    QString layout; // "1.0" or "1.1"
    QString senderID;
    QString localAddress;
    QString machineID;
    QString userName;
    QString teamNumber;
    StatusFields status;
    bool nameFound = false;
    QString workUnitName;
    double download = 0;
    double due = 0;
    QString progress;
    QString computerName;
    int groupCode = 0;
    QString timePerPercent;
};

// A value as it may travel: a ";" would shift every later field at the receivers, so it
// becomes ","; "///" would make the datagram unverifiable, so it becomes "//".
QString recordValue(QString value);

// The 15 fields (before recordValue) of the record.
QStringList fields(const Inputs &in);

// The record: the 15 fields, each passed through recordValue, joined by ";".
QString build(const Inputs &in);

} // namespace StatusRecord
