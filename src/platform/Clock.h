#pragma once

#include <QDateTime>
#include <optional>

// Time stamps are whole seconds since 1 January 1904, 00:00:00, counted on the
// local wall clock: the local date and time fields are taken as if they were UTC.
// Every instance on the network uses this epoch, so it must never change.
namespace Clock {

// Seconds between 1904-01-01 and 1970-01-01.
inline constexpr qint64 EpochOffset1904 = 2082844800;

// "Now" as total seconds of the 1904 epoch (local wall clock).
qint64 nowTotalSeconds();

// The local wall-clock date and time of "now".
QDateTime nowLocal();

// Tests move time: a fixed "now" in total seconds, or std::nullopt for the real clock.
void setFixedNow(std::optional<qint64> totalSeconds);
// Moves a fixed "now" forward (no effect on the real clock).
void advance(qint64 seconds);

// Milliseconds of a steady clock, for intervals between events: it never steps with the wall
// clock. While "now" is fixed it reads the fixed seconds times 1000, so tests move it too.
qint64 steadyMilliseconds();

// Conversions between a local wall-clock date/time and total seconds.
qint64 totalSecondsFromLocal(const QDateTime &local);
qint64 totalSecondsFromFields(const QDate &date, const QTime &time);
// The date and time fields of a time stamp (whole seconds; fractions are dropped).
// Returned as Qt::UTC so that no time-zone rule alters the fields.
QDateTime fieldsFromTotalSeconds(double totalSeconds);

} // namespace Clock
