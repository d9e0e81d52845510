#include "platform/Browser.h"
#include "platform/MessageBox.h"

#include <QGuiApplication>
#include <QTest>

// The browser seam: an address the desktop cannot take is named in a caution box, as plain
// text on a line of its own, so that the user can copy it.
class TestBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MessageBox::setTestMode(true);
        Browser::setTestMode(false);
    }
    void cleanupTestCase()
    {
        MessageBox::setTestMode(false);
        Browser::setTestMode(false);
    }

    // The real way out, on a platform that can open nothing (offscreen, where every test
    // runs: no address ever reaches a real browser from here). QDesktopServices says no; the
    // box says which address.
    void desktopThatCannotOpen()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const QUrl url(QStringLiteral("https://stats.example.org/main.py?qtype=userpage&username=J%C3%BCrgen"));
        QVERIFY(!Browser::open(url));
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().at(0);
        QCOMPARE(box.icon, MessageBox::Icon::Caution);
        QCOMPARE(box.text, Browser::unopenedMessage(url));
        QVERIFY(box.text.split(QLatin1Char('\n'))
                    .contains(QStringLiteral("https://stats.example.org/main.py?qtype=userpage&username=J%C3%BCrgen")));
        QVERIFY(box.text.startsWith(QStringLiteral("Die folgende Adresse konnte nicht im Browser geöffnet werden:")));
    }

    // The address on its own line, as it is sent: markup and line breaks in a value (a
    // peer's user name) stay encoded; a mail address without "mailto:".
    void message_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("start");
        const QString web = QStringLiteral("Die folgende Adresse konnte nicht im Browser geöffnet werden:");
        QTest::newRow("web page") << QUrl("https://foldingathome.org/?lng=de") << "https://foldingathome.org/?lng=de"
                                  << web;
        QTest::newRow("markup and a line break in a value")
            << QUrl("https://stats.example.org/?username=" +
                    QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("<b>a</b>\nb"))))
            << "https://stats.example.org/?username=%3Cb%3Ea%3C%2Fb%3E%0Ab" << web;
        QTest::newRow("mail") << QUrl("mailto:autor@proteinsentinel.example.org") << "autor@proteinsentinel.example.org"
                              << QStringLiteral(
                                     "Die folgende E-Mail-Adresse konnte nicht im E-Mail-Programm geöffnet werden:");
    }
    void message()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, line);
        QFETCH(QString, start);
        const QStringList lines = Browser::unopenedMessage(url).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), start);
        QCOMPARE(lines.at(2), line);
    }

    // The test mode: recorded, and failing when asked, with the same box.
    void testMode()
    {
        Browser::setTestMode(true);
        const QUrl url(QStringLiteral("https://example.org/a"));
        QVERIFY(Browser::open(url));
        QCOMPARE(MessageBox::shown().size(), 0);
        Browser::setTestFailure(true);
        QVERIFY(!Browser::open(url));
        QCOMPARE(Browser::opened(), (QList<QUrl>{url, url}));
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, Browser::unopenedMessage(url));
        // Switching the test mode lets opening succeed again.
        Browser::setTestMode(true);
        QVERIFY(Browser::open(url));
    }
};

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
