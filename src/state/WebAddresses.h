#pragma once

#include <QString>
#include <QUrl>

// The web and mail addresses the program opens. Each is a setting with a default kept
// here, in one place; setValue() replaces one for the rest of the run (tests, or a build
// that points at other servers). Values taken from the program's data (user name, team
// number, version) are percent-encoded before they go into an address.
namespace WebAddresses {

enum class Key {
    ProgramSiteBase,    // scheme and host of the program's web site, no trailing slash
    HomePageAddress,    // the start page of the program's web site
    FahHomePageAddress, // the Folding@home project's German home page
    FahStatsServer,     // the project's statistics server (scheme and host)
    FahWebServer,       // the project's web server (scheme and host)
    AuthorMailAddress,  // the author's mail address (without "mailto:")
    ToolVendorPage,     // the page of the tool the program is built with
};

QString defaultValue(Key key);
QString value(Key key);
void setValue(Key key, const QString &value);
// Back to the defaults.
void reset();

// The running version as "1.7.0".
QString versionText();

// ProgramSiteBase + "/software/ptsn/version/version.phtml?VersionVar=" + version.
QUrl versionCheckPage(const QString &version = versionText());
// ProgramSiteBase + "/software/ptsn/ptsn.html".
QUrl programPage();
QUrl homePage();
QUrl fahHomePage();
// The statistics server's user and team pages (query keys qtype, teamnum, username).
QUrl fahUserStatsPage(const QString &team, const QString &userName);
QUrl fahTeamStatsPage(const QString &team);
// The project summary list on the project's web server.
QUrl fahProjectSummaryPage();
QUrl authorMail();
QUrl toolVendorPage();

} // namespace WebAddresses
