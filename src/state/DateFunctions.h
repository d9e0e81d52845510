#pragma once

#include <QLocale>
#include <QString>

// Date texts for the user and for layout-"1.0" records.
namespace DateFunctions {

// The locale dates are shown in: the one a locale name gives, or German where it names none
// (empty, "C", "C.UTF-8", "POSIX" or a name Qt does not know), as every other text of the
// program is German.
QLocale dateLocale(const QString &localeName);
// The same for the locale the system takes for dates: LC_ALL, else LC_TIME, else LANG.
QLocale dateLocale();

// The moment `totalSeconds` (1904 epoch) in one of the styles 0 to 8; empty for others.
// Styles 0-7 follow the locale's long/abbreviated/short formats; 8 is the record form
// "März 4 07:05:09".
QString FormatDateTimeString(double totalSeconds, int style, const QLocale &locale = dateLocale());
// German month name for 1 to 12, else empty.
QString ConvertMonthToString(int month);
// Rewrites a received date so that its month is a German month name.
QString CleanDateString(const QString &text);

} // namespace DateFunctions
