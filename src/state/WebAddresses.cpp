/*
 * Keeps the program's addresses as defaults that a process-wide override table can replace, and
 * builds page URLs from them. value() takes the override when one is set and the default
 * otherwise. Each builder trims trailing slashes from a base, appends a fixed path,
 * percent-encodes the caller's data and parses the result in strict mode, so a malformed text
 * gives an invalid QUrl instead of a corrected one. reset() empties the table, which brings every
 * key back to its default.
 */
#include "state/WebAddresses.h"
#include "state/Version.h"

#include <QHash>

namespace {

QHash<WebAddresses::Key, QString> &overrides()
{
    // One table for the whole process, created on the first call.
    static QHash<WebAddresses::Key, QString> values;
    return values;
}

QString withoutTrailingSlash(QString text)
{
    // Removes every trailing slash, so a base ending in "//" still joins the fixed paths, which
    // start with "/", without a doubled slash.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString encoded(const QString &value)
{
    // Everything outside the unreserved characters is escaped, so a "&", "=" or blank in a user
    // name or team cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl strictUrl(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

namespace WebAddresses {

QString defaultValue(Key key)
{
    switch (key) {
    case Key::ProgramSiteBase:
        return QStringLiteral("https://proteinsentinel.example.org");
    case Key::HomePageAddress:
        return QStringLiteral("https://proteinsentinel.example.org/");
    case Key::FahHomePageAddress:
        return QStringLiteral("https://foldingathome.org/?lng=de");
    case Key::FahStatsServer:
        return QStringLiteral("https://stats.foldingathome.org");
    case Key::FahWebServer:
        return QStringLiteral("https://apps.foldingathome.org");
    case Key::AuthorMailAddress:
        return QStringLiteral("autor@proteinsentinel.example.org");
    case Key::ToolVendorPage:
        return QStringLiteral("https://www.qt.io/");
    }
    // Reached only for a value outside the enumerators; gives an empty text.
    return {};
}

QString value(Key key)
{
    // The default is computed on every call, even when an override exists.
    return overrides().value(key, defaultValue(key));
}

void setValue(Key key, const QString &text)
{
    // Replaces any earlier override of the key; an empty text is stored as an override as well and
    // does not fall back to the default.
    overrides().insert(key, text);
}

void reset()
{
    overrides().clear();
}

QString versionText()
{
    return Version::text();
}

QUrl versionCheckPage(const QString &version)
{
    return strictUrl(withoutTrailingSlash(value(Key::ProgramSiteBase)) +
                     QStringLiteral("/software/ptsn/version/version.phtml?VersionVar=") + encoded(version));
}

QUrl programPage()
{
    return strictUrl(withoutTrailingSlash(value(Key::ProgramSiteBase)) + QStringLiteral("/software/ptsn/ptsn.html"));
}

QUrl homePage()
{
    return strictUrl(value(Key::HomePageAddress));
}

QUrl fahHomePage()
{
    return strictUrl(value(Key::FahHomePageAddress));
}

QUrl fahUserStatsPage(const QString &team, const QString &userName)
{
    return strictUrl(withoutTrailingSlash(value(Key::FahStatsServer)) +
                     QStringLiteral("/cgi-bin/main.py?qtype=userpage&teamnum=") + encoded(team) +
                     QStringLiteral("&username=") + encoded(userName));
}

QUrl fahTeamStatsPage(const QString &team)
{
    return strictUrl(withoutTrailingSlash(value(Key::FahStatsServer)) +
                     QStringLiteral("/cgi-bin/main.py?qtype=teampage&teamnum=") + encoded(team));
}

QUrl fahProjectSummaryPage()
{
    return strictUrl(withoutTrailingSlash(value(Key::FahWebServer)) + QStringLiteral("/psummary.html"));
}

QUrl authorMail()
{
    // The stored address is used unencoded after "mailto:".
    return strictUrl(QStringLiteral("mailto:") + value(Key::AuthorMailAddress));
}

QUrl toolVendorPage()
{
    return strictUrl(value(Key::ToolVendorPage));
}

} // namespace WebAddresses
