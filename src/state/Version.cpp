/*
 * Formats the version from its three build-time parts, as dotted text and as the settings files'
 * "Version " line, and reads the number back out of such a line.
 */
#include "state/Version.h"

#include "platform/Numbers.h"

namespace Version {

QString text()
{
    return QStringLiteral("%1.%2.%3").arg(PS_VERSION_MAJOR).arg(PS_VERSION_MINOR).arg(PS_VERSION_BUG);
}

QString fileLine()
{
    return QStringLiteral("Version %1%2%3").arg(PS_VERSION_MAJOR).arg(PS_VERSION_MINOR).arg(PS_VERSION_BUG);
}

double fileNumber()
{
    // Skipping the eight characters of "Version " leaves only the digits.
    return Numbers::Val(QStringView(fileLine()).mid(8));
}

std::optional<double> numberInLine(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String("Version "), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return Numbers::Val(QStringView(line).mid(at + 8));
}

} // namespace Version
