/*
 * Date helpers: both formatters return an empty string, and CleanDateString returns its argument
 * unchanged.
 */
#include "app/DateFunctions.h"
namespace DateFunctions {
QString FormatDateTimeString(double, int, const QLocale &) { return {}; }
QString ConvertMonthToString(int) { return {}; }
QString CleanDateString(const QString &t) { return t; }
}
