#pragma once

#include <QLocale>
#include <QString>

// Date texts for the user and for layout-"1.0" records.
namespace DateFunctions {

// The moment `totalSeconds` (1904 epoch) in one of the styles 0 to 8; empty for others.
// Styles 0-7 follow the locale's long/abbreviated/short formats; 8 is the record form
// "März 4 07:05:09".
QString FormatDateTimeString(double totalSeconds, int style, const QLocale &locale = QLocale());
// German month name for 1 to 12, else empty.
QString ConvertMonthToString(int month);
// Rewrites a received date so that its month is a German month name.
QString CleanDateString(const QString &text);

} // namespace DateFunctions
