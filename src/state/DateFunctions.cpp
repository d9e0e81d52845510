#include "state/DateFunctions.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"

namespace DateFunctions {

namespace {

// The locale's long date format with weekday and month names shortened.
QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(QLatin1String("dddd"), QLatin1String("ddd"));
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return locale.toString(date, format);
}

// The locale's long time format without a time-zone name: time stamps are wall-clock
// times that carry no zone.
QString longTime(const QTime &time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed());
}

} // namespace

QLocale dateLocale(const QString &localeName)
{
    const QLocale named(localeName);
    if (localeName.isEmpty() || named.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return named;
}

QLocale dateLocale()
{
    // The order in which the system (and Qt for its own locale) looks for it.
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return dateLocale(name);
    }
    return dateLocale(QString());
}

QString ConvertMonthToString(int month)
{
    static const char *const names[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]);
}

QString FormatDateTimeString(double totalSeconds, int style, const QLocale &locale)
{
    const QDateTime fields = Clock::fieldsFromTotalSeconds(totalSeconds);
    const QDate date = fields.date();
    const QTime time = fields.time();
    const QString shortTime = locale.toString(time, QLocale::ShortFormat);
    switch (style) {
    case 0:
        return locale.toString(date, QLocale::LongFormat) + u' ' + longTime(time, locale);
    case 1:
        return locale.toString(date, QLocale::LongFormat);
    case 2:
        return longTime(time, locale);
    case 3:
        return abbreviatedDate(date, locale) + u' ' + shortTime;
    case 4:
        return abbreviatedDate(date, locale);
    case 5:
        return locale.toString(date, QLocale::ShortFormat) + u' ' + shortTime;
    case 6:
        return locale.toString(date, QLocale::ShortFormat);
    case 7:
        return shortTime;
    case 8:
        return ConvertMonthToString(date.month()) + Numbers::Format(date.day(), u"\\ #0\\ ") +
               Numbers::Format(time.hour(), u"00\\:") + Numbers::Format(time.minute(), u"00\\:") +
               Numbers::Format(time.second(), u"00");
    default:
        return {};
    }
}

QString CleanDateString(const QString &input)
{
    static const char *const english[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    QString text = input;
    for (int n = 1; n <= 12; ++n) {
        if (text.left(2).trimmed() == QString::number(n)) {
            text = QLatin1String(english[n - 1]) + u' ' + text.mid(2);
            break; // the text now begins with a letter: no later number can match
        }
    }
    // English (and misspelt) names become German; a German name in any letter case
    // comes out in its proper form. "M\u008Arz" is a "März" sent in Mac Roman.
    static const std::pair<const char16_t *, const char16_t *> replacements[] = {
        {u"January", u"Januar"},      {u"Januar", u"Januar"},     {u"February", u"Februar"}, {u"Feburary", u"Februar"},
        {u"Februar", u"Februar"},     {u"March", u"März"},        {u"M\u008Arz", u"März"},   {u"März", u"März"},
        {u"April", u"April"},         {u"May", u"Mai"},           {u"Mai", u"Mai"},          {u"June", u"Juni"},
        {u"Juni", u"Juni"},           {u"July", u"Juli"},         {u"Juli", u"Juli"},        {u"August", u"August"},
        {u"September", u"September"}, {u"October", u"Oktober"},   {u"Oktober", u"Oktober"},  {u"November", u"November"},
        {u"December", u"Dezember"},   {u"Dezember", u"Dezember"},
    };
    for (const auto &[from, to] : replacements)
        text.replace(QString::fromUtf16(from), QString::fromUtf16(to), Qt::CaseInsensitive);
    return text;
}

} // namespace DateFunctions
