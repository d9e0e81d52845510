/*
 * Checks how WebAddresses builds its pages: from a base that can be set, from the build's version
 * text, and from data values placed in the query. It also checks that every default address is a
 * valid URL and that reset() brings the defaults back. All calls are static, so a value set in one
 * test function would reach the next if init() did not reset it.
 */
#include "state/WebAddresses.h"

#include <QTest>

class TestWebAddresses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so no test depends on the order in which the others ran.
    void init() { WebAddresses::reset(); }

    void pagesOfTheProgramSite()
    {
        WebAddresses::setValue(WebAddresses::Key::ProgramSiteBase, QStringLiteral("https://ps.example.net"));
        // The version check page carries the build's version text as VersionVar, the same text
        // versionOfThisBuild expects.
        QCOMPARE(WebAddresses::versionCheckPage().toString(),
                 QStringLiteral("https://ps.example.net/software/ptsn/version/version.phtml?VersionVar=1.7.0"));
        QCOMPARE(WebAddresses::programPage().toString(),
                 QStringLiteral("https://ps.example.net/software/ptsn/ptsn.html"));
        // A base given with a trailing slash makes no double slash.
        WebAddresses::setValue(WebAddresses::Key::ProgramSiteBase, QStringLiteral("https://ps.example.net/"));
        QCOMPARE(WebAddresses::programPage().toString(),
                 QStringLiteral("https://ps.example.net/software/ptsn/ptsn.html"));
    }

    void versionOfThisBuild() { QCOMPARE(WebAddresses::versionText(), QStringLiteral("1.7.0")); }

    void everyDefaultIsAValidAddress()
    {
        // These are the addresses right after init()'s reset; the stats pages need arguments, and
        // any non-empty ones do here.
        for (const QUrl &url :
             {WebAddresses::versionCheckPage(), WebAddresses::programPage(), WebAddresses::homePage(),
              WebAddresses::fahHomePage(), WebAddresses::fahUserStatsPage(QStringLiteral("1"), QStringLiteral("a")),
              WebAddresses::fahTeamStatsPage(QStringLiteral("1")), WebAddresses::fahProjectSummaryPage(),
              WebAddresses::authorMail(), WebAddresses::toolVendorPage()}) {
            // On failure, errorString puts the reason in the test log.
            QVERIFY2(url.isValid(), qPrintable(url.errorString()));
            QVERIFY(!url.scheme().isEmpty());
        }
    }

    // Values from the program's data never change the address's structure.
    void valuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << "12345"
                               << "Anna" << QByteArray("?qtype=userpage&teamnum=12345&username=Anna");
        // With no encoding, "&" and "=" would start new query items and "#" a fragment; encoded,
        // "a=b#c" becomes a%3Db%23c and stays one value.
        QTest::newRow("query delimiters")
            << "1&qtype=teampage"
            << "a=b#c" << QByteArray("?qtype=userpage&teamnum=1%26qtype%3Dteampage&username=a%3Db%23c");
        // A bare "+" could be read back as a blank, so it is sent as %2B; the umlaut goes as its
        // UTF-8 bytes.
        QTest::newRow("blank, plus, umlaut")
            << "7"
            << "J\u00fcrgen M+M" << QByteArray("?qtype=userpage&teamnum=7&username=J%C3%BCrgen%20M%2BM");
        // Empty values still give both keys, each with nothing after "=".
        QTest::newRow("empty") << ""
                               << "" << QByteArray("?qtype=userpage&teamnum=&username=");
    }
    void valuesArePercentEncoded()
    {
        QFETCH(QString, team);
        QFETCH(QString, user);
        QFETCH(QByteArray, expected);
        WebAddresses::setValue(WebAddresses::Key::FahStatsServer, QStringLiteral("https://stats.example.net"));
        const QUrl url = WebAddresses::fahUserStatsPage(team, user);
        // toEncoded compares the exact bytes sent, where toString could show the decoded
        // characters.
        QCOMPARE(url.toEncoded(), QByteArray("https://stats.example.net/cgi-bin/main.py") + expected);
        QCOMPARE(url.host(), QStringLiteral("stats.example.net"));
        QCOMPARE(url.fragment(), QString());
    }

    void teamPageAndProjectSummary()
    {
        WebAddresses::setValue(WebAddresses::Key::FahStatsServer, QStringLiteral("https://stats.example.net"));
        WebAddresses::setValue(WebAddresses::Key::FahWebServer, QStringLiteral("https://web.example.net"));
        QCOMPARE(WebAddresses::fahTeamStatsPage(QStringLiteral("3 4")).toEncoded(),
                 QByteArray("https://stats.example.net/cgi-bin/main.py?qtype=teampage&teamnum=3%204"));
        QCOMPARE(WebAddresses::fahProjectSummaryPage().toString(),
                 QStringLiteral("https://web.example.net/psummary.html"));
    }

    void resetGivesTheDefaults()
    {
        WebAddresses::setValue(WebAddresses::Key::FahHomePageAddress, QStringLiteral("https://x.example.net"));
        QCOMPARE(WebAddresses::fahHomePage().toString(), QStringLiteral("https://x.example.net"));
        WebAddresses::reset();
        // The test compares with defaultValue, not a literal, so it holds whatever the default is.
        QCOMPARE(WebAddresses::value(WebAddresses::Key::FahHomePageAddress),
                 WebAddresses::defaultValue(WebAddresses::Key::FahHomePageAddress));
    }
};

QTEST_GUILESS_MAIN(TestWebAddresses)
#include "tst_webaddresses.moc"
