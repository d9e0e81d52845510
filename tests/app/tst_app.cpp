#include "app/App.h"
#include "monitor/FoldingClientRunningCheckTimerKlasse.h"
#include "monitor/GlobalTimerKlasse.h"
#include "net/SocketKlasse.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "platform/TextIO.h"
#include "platform/TrayAvailability.h"
#include "state/Eigenschaften.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/FensterMain.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/SettingsClientsPage.h"
#include "ui/settings/SettingsConnectionPage.h"
#include "ui/settings/WindowUeber.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <limits>
#include <memory>

namespace {

const QString FirstRunColumns =
    QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");

// A preference file of the current layout with the given main-window flag and frame.
QByteArray prefsFile(bool hideMainOnStart, bool hideOnDeactivate, int sendMinutes = 1)
{
    QStringList lines{QStringLiteral("Version 170"),
                      QStringLiteral("ID42"),
                      QString::number(sendMinutes),
                      QStringLiteral("224.0.0.0"),
                      QStringLiteral("29179"),
                      QStringLiteral("2"),
                      QStringLiteral("DropNilObjects"),
                      hideMainOnStart ? QStringLiteral("HideMainOnStart") : QStringLiteral("ShowMainOnStart"),
                      hideOnDeactivate ? QStringLiteral("HideMainOnDeactivate")
                                       : QStringLiteral("ShowMainOnDeactivate"),
                      QStringLiteral("2"),
                      QStringLiteral("3"),
                      QStringLiteral("DontUseAlternateColours"),
                      QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"),
                      FirstRunColumns};
    for (int i = 15; i <= 22; ++i)
        lines.append(QStringLiteral("0"));
    lines += {QStringLiteral("120"), QStringLiteral("130"), QStringLiteral("480"), QStringLiteral("220"),
              QStringLiteral("0")};
    return TextIO::joinLines(lines);
}

void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The open and close sequences of the application object, the deactivation rule and the
// quit path. The open sequence opens the multicast socket: namespace only.
class TestApp : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSupport::TempConfig> m_config;
    std::unique_ptr<App> m_app;
    QStringList m_trace;

    App &startApp()
    {
        m_app = std::make_unique<App>();
        m_app->stepTrace = &m_trace;
        return *m_app;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSupport::insidePrivateNetns(),
                 "the open sequence opens the multicast socket: run this test inside a private network namespace "
                 "(scripts/netns.sh)");
        MessageBox::setTestMode(true);
        Browser::setTestMode(true);
    }

    void init()
    {
        m_config = std::make_unique<TestSupport::TempConfig>();
        resetEigenschaften();
        m_trace.clear();
    }

    void cleanup()
    {
        TrayAvailability::setForTest(std::nullopt);
        closeAll();
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No preference file: the first-run defaults, the main window first, then the
    // settings window on its welcome page with "Keine".
    void firstRun()
    {
        Eigenschaften.PrefDockMode = 2;
        Eigenschaften.PrefGroupSettingInteger = 5;
        App &a = startApp();
        a.Event_Open();

        QVERIFY(a.FirstRun);
        QCOMPARE(Eigenschaften.PrefMainListBoxEnabledColums, FirstRunColumns);
        QCOMPARE(Eigenschaften.PrefDockMode, 0);
        QCOMPARE(Eigenschaften.PrefRouterHops, 2);
        QCOMPARE(Eigenschaften.PrefSendDataTimer, 1);

        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(FensterMain::ifOpen());
        QCOMPARE(main->geometry().height(), 250);
        QCOMPARE(main->geometry().top(), 50);
        QCOMPARE(main->geometry().left(), 50);

        FensterEinstellung *settings = FensterEinstellung::ifOpen();
        QVERIFY(settings);
        QVERIFY(settings->isVisible());
        QCOMPARE(settings->page(), int(FensterEinstellung::WelcomePage));
        QCOMPARE(settings->targetHeight(), 380);
        QTRY_COMPARE(settings->contentHeight(), 380);
        QVERIFY(settings->RadioButtonGruppe[0]->isChecked());
        QCOMPARE(settings->GroupSettingInteger, 0);

        // The order of the open sequence.
        QStringList expected{QStringLiteral("ReadPrefs"), QStringLiteral("ReadStatistics"),
                             QStringLiteral("WakeNotifier"), QStringLiteral("StartUDPComm"),
                             QStringLiteral("FoldingClientRunningCheckTimer")};
        if (a.UDPCommSocket && m_trace.contains(QStringLiteral("UpdateAll")))
            expected += {QStringLiteral("FoldingClientRunningCheck"), QStringLiteral("UpdateAll")};
        expected +=
            {QStringLiteral("GlobalTimer"), QStringLiteral("FensterMain"), QStringLiteral("FensterEinstellung")};
        QCOMPARE(m_trace.mid(0, expected.size()), expected);
        QVERIFY(a.UDPCommSocket);
        QVERIFY(a.GlobalTimer);
        QCOMPARE(a.GlobalTimer->mode(), 2);
        QVERIFY(a.FoldingClientRunningCheckTimer);
        QCOMPARE(a.FoldingClientRunningCheckTimer->period(), 15000);
        QCOMPARE(a.FoldingClientRunningCheckTimer->mode(), 2);
        QVERIFY(a.WakeNotifier);

        // The open sequence runs once.
        a.Event_Open();
        QCOMPARE(m_trace.count(QStringLiteral("ReadPrefs")), 1);
    }

    // Hidden at start: no main window and no first-run frame; the first run still greets.
    // Only where a tray exists then: without one the main window shows (there would be no
    // way to it), and is hidden when a tray comes before the program first went to the
    // background (a panel started after the program at login).
    void hiddenAtStart_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("tray");
        QTest::newRow("preference file says hide") << true << true;
        QTest::newRow("first run with the flag already set") << false << true;
        QTest::newRow("no tray: shown") << true << false;
    }
    void hiddenAtStart()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, tray);
        if (withFile)
            QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                                prefsFile(true, false)));
        else
            Eigenschaften.PrefHideMainWindowOnStartup = true;
        Eigenschaften.PrefDockMode = 2;
        TrayAvailability::setForTest(tray);
        App &a = startApp();
        a.Event_Open();
        QCOMPARE(a.FirstRun, !withFile);
        QCOMPARE(FensterMain::ifOpen() != nullptr, !tray);
        QCOMPARE(Eigenschaften.PrefDockMode, 2); // the first-run dock mode goes with the main window
        QCOMPARE(FensterEinstellung::ifOpen() != nullptr, !withFile);
        QCOMPARE(m_trace.contains(QStringLiteral("FensterMain")), !tray);
        if (!tray) {
            // The panel comes: the icon with it, and the start's rule holds now.
            TrayAvailability::setForTest(true);
            QVERIFY(m_app->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon")));
            QVERIFY(!FensterMain::ifOpen());
        }
    }

    // A preference file of a newer program is kept beside the new file once: a second write
    // in the same run must not replace that copy with this program's own file.
    void unreadPrefsFileKeptOnce()
    {
        const QString path = m_config->file(QStringLiteral("ProteinSentinel.prefs"));
        QVERIFY(TextIO::writeFileAtomically(path, "Version 999\nsettings of a newer program\n"));
        App &a = startApp();
        a.ReadPrefs();
        a.WritePrefs();
        a.WritePrefs();
        QString kept, now;
        QVERIFY(TestSupport::readTextFile(path + QStringLiteral(".unread"), &kept));
        QCOMPARE(kept, QStringLiteral("Version 999\nsettings of a newer program\n"));
        QVERIFY(TestSupport::readTextFile(path, &now));
        QVERIFY(now.startsWith(QStringLiteral("Version 170\n")));
    }

    // The same for a statistics file of another version.
    void unreadStatisticsFileKeptOnce()
    {
        const QString path = m_config->file(QStringLiteral("ProteinSentinel.statistics"));
        QVERIFY(TextIO::writeFileAtomically(path, "Version 180\ncache of a newer program\n"));
        App &a = startApp();
        a.ReadStatistics();
        QVERIFY(a.WriteStatistics());
        QVERIFY(a.WriteStatistics());
        QString kept, now;
        QVERIFY(TestSupport::readTextFile(path + QStringLiteral(".unread"), &kept));
        QCOMPARE(kept, QStringLiteral("Version 180\ncache of a newer program\n"));
        QVERIFY(TestSupport::readTextFile(path, &now));
        QCOMPARE(now, QStringLiteral("Version 170\n0\n"));
    }

    // A quit (a signal, the session's end, "Beenden") that comes while a message box of the
    // start-up reading is open never writes start values over the user's files: the reading
    // ends with every box answered by its default, and the program ends without writing or
    // starting anything.
    void quitWhileStartupBoxIsOpen_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QByteArray layout13 = "Version 130\nID7\n3\n239.1.2.3\n29999\n";
        for (int i = 0; i < 16; ++i)
            layout13 += "4\n";
        layout13 += "2\n/nirgends/a/client.cfg\n/nirgends/b/client.cfg\n";
        QTest::newRow("missing client paths in an old layout") << layout13;
        QTest::newRow("preferences of a newer version") << QByteArray("Version 999\nID7\nnewer settings\n");
    }
    void quitWhileStartupBoxIsOpen()
    {
        QFETCH(QByteArray, prefs);
        const QString prefsPath = m_config->file(QStringLiteral("ProteinSentinel.prefs"));
        const QString statisticsPath = m_config->file(QStringLiteral("ProteinSentinel.statistics"));
        const QByteArray statistics = "Version 170\n1\nP1\n600\n2\n";
        QVERIFY(TextIO::writeFileAtomically(prefsPath, prefs));
        QVERIFY(TextIO::writeFileAtomically(statisticsPath, statistics));

        App &a = startApp();
        int boxes = 0;
        MessageBox::setTestMode(false);
        MessageBox::setBackend([&](const MessageBox::Request &r) {
            ++boxes;
            a.quit(0, App::QuitKind::Stop); // arrives while the box is open
            return r.defaultButton;
        });
        a.Event_Open();
        MessageBox::setBackend({});
        MessageBox::setTestMode(true);

        QCOMPARE(boxes, 1); // later boxes are answered at once
        QVERIFY(a.isClosing());
        QCOMPARE(m_trace,
                 (QStringList{QStringLiteral("ReadPrefs"), QStringLiteral("ReadStatistics"), QStringLiteral("Exit")}));
        QVERIFY(!a.UDPCommSocket);
        QVERIFY(!FensterMain::ifOpen());
        QVERIFY(a.quit());
        QByteArray now;
        QVERIFY(TestSupport::readFile(prefsPath, &now));
        QCOMPARE(now, prefs);
        QVERIFY(TestSupport::readFile(statisticsPath, &now));
        QCOMPARE(now, statistics);
        QVERIFY(!QFile::exists(prefsPath + QStringLiteral(".unread")));
        QVERIFY(!QFile::exists(statisticsPath + QStringLiteral(".unread")));
    }

    // The send period: the stored minutes brought into 1..35791, milliseconds without overflow.
    void sendPeriod_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("0 counts as 1") << 0 << 1 << qint64(60000);
        QTest::newRow("5") << 5 << 5 << qint64(300000);
        QTest::newRow("negative") << -7 << 1 << qint64(60000);
        QTest::newRow("largest") << 35791 << 35791 << qint64(2147460000);
        QTest::newRow("one more") << 35792 << 35791 << qint64(2147460000);
        QTest::newRow("int max") << std::numeric_limits<int>::max() << 35791 << qint64(2147460000);
    }
    void sendPeriod()
    {
        QFETCH(int, stored);
        QFETCH(int, minutes);
        QFETCH(qint64, milliseconds);
        QCOMPARE(App::SendDataTimerMinutes(stored), minutes);
        QCOMPARE(App::SendDataTimerMilliseconds(stored), milliseconds);
        QVERIFY(milliseconds <= std::numeric_limits<int>::max());

        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(true, false, stored)));
        App &a = startApp();
        a.Event_Open();
        QCOMPARE(Eigenschaften.PrefSendDataTimer, minutes);
        QCOMPARE(a.GlobalTimer->period(), milliseconds);
    }

    // The deactivation rule and the activation that undoes it. Without a tray it hides
    // nothing: there would be no icon to bring the window back.
    void deactivateAndActivate_data()
    {
        QTest::addColumn<bool>("mainOpen");
        QTest::addColumn<bool>("hidePref");
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hides the main window") << true << true << false << true << true;
        QTest::newRow("information sheet open: stays") << true << true << true << true << false;
        QTest::newRow("not asked for: stays") << true << false << false << true << false;
        QTest::newRow("main window closed: nothing") << false << true << false << true << false;
        QTest::newRow("no tray: stays") << true << true << false << false << false;
        QTest::newRow("no tray, sheet open: stays") << true << true << true << false << false;
    }
    void deactivateAndActivate()
    {
        QFETCH(bool, mainOpen);
        QFETCH(bool, hidePref);
        QFETCH(bool, sheetOpen);
        QFETCH(bool, tray);
        QFETCH(bool, hidden);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(!mainOpen, hidePref)));
        TrayAvailability::setForTest(tray);
        App &a = startApp();
        a.Event_Open();
        QCOMPARE(FensterMain::ifOpen() != nullptr, mainOpen);
        if (sheetOpen)
            FensterInfoSheet::instance();
        QRect frame;
        if (mainOpen) {
            FensterMain::ifOpen()->setGeometry(140, 110, 470, 230);
            frame = FensterMain::ifOpen()->geometry();
        }

        a.Event_Deactivate();
        QCOMPARE(a.MainHiddenOnDeactivate, hidden);
        QCOMPARE(FensterMain::ifOpen() != nullptr, mainOpen && !hidden);
        if (hidden)
            QCOMPARE(Eigenschaften.PrefMainTop, 110); // stored by the window's close

        a.Event_Activate();
        QVERIFY(!a.MainHiddenOnDeactivate);
        QCOMPARE(FensterMain::ifOpen() != nullptr, mainOpen);
        if (mainOpen)
            QCOMPARE(FensterMain::ifOpen()->geometry(), frame);
    }

    // A tray that comes after the program (started before the panel), goes and comes back
    // (the panel restarts): the icon comes with the tray, and the rule hides the main
    // window only while a tray exists.
    void trayComesAndGoesWhileRunning()
    {
        // Hidden at start, but no tray: shown; the program goes to the background before
        // the tray comes, so the window stays when it does.
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(true, false)));
        TrayAvailability::setForTest(false);
        startApp().Event_Open();
        QVERIFY(FensterMain::ifOpen());
        m_app->Event_Deactivate();
        TrayAvailability::setForTest(true);
        QVERIFY(FensterMain::ifOpen());
        closeAll();
        m_app.reset();

        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(false, true)));
        TrayAvailability::setForTest(false);
        App &a = startApp();
        a.Event_Open();
        QVERIFY(!a.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon")));
        a.Event_Deactivate();
        QVERIFY(!a.MainHiddenOnDeactivate);

        TrayAvailability::setForTest(true); // the panel starts
        auto *tray = a.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(tray);
        QVERIFY(tray->isVisible());
        QVERIFY(tray->contextMenu());
        a.Event_Deactivate();
        QVERIFY(a.MainHiddenOnDeactivate);
        QVERIFY(!FensterMain::ifOpen());
        Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(FensterMain::ifOpen());

        TrayAvailability::setForTest(false); // the panel ends: from now on nothing is hidden
        a.Event_Deactivate();
        QVERIFY(!a.MainHiddenOnDeactivate);
        QVERIFY(FensterMain::ifOpen());
        TrayAvailability::setForTest(true); // and comes back: the same icon, shown again by Qt
        QCOMPARE(a.findChildren<QSystemTrayIcon *>().size(), 1);
        QVERIFY(tray->isVisible());
    }

    // The tray icon's menu offers the menus' own items with their access keys: one letter
    // there chooses one item, and the texts show no '&'.
    void trayMenuAccessKeys()
    {
        TrayAvailability::setForTest(true);
        App &a = startApp();
        auto *tray = a.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(tray && tray->contextMenu());
        QStringList shown;
        QHash<QKeySequence, QString> keys;
        for (const QAction *item : tray->contextMenu()->actions()) {
            if (item->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            QVERIFY2(!key.isEmpty(), qPrintable(item->text()));
            QVERIFY2(!keys.contains(key), qPrintable(item->text() + QStringLiteral(" / ") + keys.value(key)));
            keys.insert(key, item->text());
            QString text = item->text();
            shown.append(text.remove(text.indexOf(QLatin1Char('&')), 1));
            QVERIFY(!item->toolTip().contains(QLatin1Char('&')));
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Übersicht anzeigen..."), QStringLiteral("Statistik anzeigen..."),
                                     QStringLiteral("Einstellungen..."), QStringLiteral("Über ProteinSentinel..."),
                                     QStringLiteral("ProteinSentinel beenden")}));
    }

    // Showing the main window: what a later start of the program and a click on the tray
    // icon ask for. It comes whether it was closed by the user, hidden by the deactivation
    // rule or never opened (hidden at start), also when asked while the program is starting.
    void showMainWindow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("closed by the user") << "closed";
        QTest::newRow("hidden on deactivation") << "deactivated";
        QTest::newRow("hidden at start") << "hiddenAtStart";
        QTest::newRow("asked while starting") << "starting";
        QTest::newRow("open behind other windows") << "open";
        QTest::newRow("tray icon clicked") << "trayClick";
    }
    void showMainWindow()
    {
        QFETCH(QString, before);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(before == QLatin1String("hiddenAtStart"), true)));
        TrayAvailability::setForTest(true);
        App &a = startApp();
        if (before == QLatin1String("starting"))
            QVERIFY(a.ShowMainWindow());
        a.Event_Open();
        if (before == QLatin1String("closed") || before == QLatin1String("trayClick"))
            FensterMain::ifOpen()->close();
        if (before == QLatin1String("deactivated")) {
            a.Event_Deactivate();
            QVERIFY(a.MainHiddenOnDeactivate);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(FensterMain::ifOpen() != nullptr,
                 before == QLatin1String("starting") || before == QLatin1String("open"));

        if (before == QLatin1String("trayClick")) {
            auto *tray = a.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
            QVERIFY(tray);
            Q_EMIT tray->activated(QSystemTrayIcon::Context); // the menu, not the window
            QVERIFY(!FensterMain::ifOpen());
            Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
        } else if (before != QLatin1String("starting")) {
            QVERIFY(a.ShowMainWindow());
        }
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(FensterMain::ifOpen());
        QVERIFY(!a.MainHiddenOnDeactivate);
        // Nothing is left to reopen at the next activation.
        a.Event_Activate();
        QCOMPARE(FensterMain::ifOpen(), main);

        // While quitting it is refused: the later start waits for this one to end.
        QVERIFY(a.quit(0, App::QuitKind::Stop));
        QVERIFY(!a.ShowMainWindow());
        QVERIFY(!FensterMain::ifOpen());
    }

    // A minimised main window comes back by every way that shows it, all one way: the tray
    // icon's click, a later start, and "Übersicht anzeigen..." chosen from another window's
    // menu or by its shortcut. It comes in the state it was minimised from, with the keyboard.
    void minimisedMainWindowComesBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("tray icon clicked") << "tray" << false;
        QTest::newRow("later start") << "start" << false;
        QTest::newRow("Übersicht anzeigen...") << "item" << false;
        QTest::newRow("Übersicht anzeigen... by Ctrl+1") << "shortcut" << false;
        QTest::newRow("later start, minimised from maximised") << "start" << true;
        QTest::newRow("Übersicht anzeigen..., minimised from maximised") << "item" << true;
    }
    void minimisedMainWindowComesBack()
    {
        QFETCH(QString, way);
        QFETCH(bool, maximised);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(false, false)));
        TrayAvailability::setForTest(true);
        App &a = startApp();
        a.Event_Open();
        QPointer<FensterMain> main = FensterMain::ifOpen();
        QVERIFY(main);
        if (maximised) {
            main->windowHandle()->setWindowState(Qt::WindowMaximized);
            QTRY_VERIFY(main->isMaximized());
        }
        main->windowHandle()->setWindowStates(main->windowHandle()->windowStates() | Qt::WindowMinimized);
        QTRY_VERIFY(main->isMinimized());
        // Another window is in front: the settings window, whose menu bar shows the same menus.
        FensterEinstellung *settings = FensterEinstellung::instance();
        QApplication::setActiveWindow(settings);
        QTRY_COMPARE(QApplication::activeWindow(), settings);

        if (way == "tray") {
            auto *tray = a.findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
            QVERIFY(tray);
            Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
        } else if (way == "start") {
            QVERIFY(a.ShowMainWindow());
        } else if (way == "item") {
            Menueleiste1::instance().updateEnabling(settings);
            Menueleiste1::instance()._Lookup(QStringLiteral("AblageUbersichtoffnen"))->trigger();
        } else {
            QTest::keyClick(settings, Qt::Key_1, Qt::ControlModifier);
        }
        QCOMPARE(FensterMain::ifOpen(), main.data());
        QTRY_VERIFY(!main->isMinimized());
        QVERIFY(main->isVisible());
        QCOMPARE(main->isMaximized(), maximised);
        QTRY_COMPARE(QApplication::activeWindow(), main.data());
    }

    // A later start (the tray's click alike) while the information sheet is shown: the pair
    // comes to the front with the sheet holding the keys, also when the sheet has just been
    // handed them (nothing of the main window's own takes them away), and the first key reaches
    // the sheet.
    void laterStartWhileTheSheetIsShown_data()
    {
        QTest::addColumn<bool>("fromElsewhere"); // else the sheet has the keys
        QTest::newRow("another program's window in front") << true;
        QTest::newRow("the sheet in front with the keys") << false;
    }
    void laterStartWhileTheSheetIsShown()
    {
        QFETCH(bool, fromElsewhere);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(false, false)));
        App &a = startApp();
        a.Event_Open();
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(main);
        QPointer<FensterInfoSheet> sheet = FensterInfoSheet::instance(main);
        QWidget elsewhere; // a stand-in for another program's window
        elsewhere.show();
        elsewhere.windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
        if (!fromElsewhere) {
            // The window manager brought the pair back by the main window: the sheet was handed
            // the keys.
            main->windowHandle()->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        }

        QVERIFY(a.ShowMainWindow());
        QTRY_COMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        for (int round = 0; round < 50; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), sheet->windowHandle());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QCOMPARE(FensterMain::ifOpen(), main);
    }

    // Quit: windows store their values, then the close sequence, then the two files.
    void quitOrder()
    {
        App &a = startApp();
        a.Event_Open();
        FensterMain::ifOpen()->setGeometry(60, 70, 450, 240);
        m_trace.clear();
        QVERIFY(a.quit(0, App::QuitKind::User));

        QCOMPARE(m_trace, (QStringList{QStringLiteral("CloseWindows"), QStringLiteral("DockTileRestore"),
                                       QStringLiteral("TimersOff"), QStringLiteral("ShutdownSend"),
                                       QStringLiteral("WriteStatistics"), QStringLiteral("WritePrefs"),
                                       QStringLiteral("Exit")}));
        QVERIFY(app().GlobalTimer->sendShutdownInfo());
        QCOMPARE(a.GlobalTimer->mode(), 0);
        QCOMPARE(a.FoldingClientRunningCheckTimer->mode(), 0);
        QVERIFY(!FensterMain::ifOpen());
        QVERIFY(!FensterEinstellung::ifOpen());
        QVERIFY(!FensterMain::ifOpen());

        // The main window's frame reached the preference file.
        QString text;
        QVERIFY(TestSupport::readTextFile(m_config->file(QStringLiteral("ProteinSentinel.prefs")), &text));
        const QStringList lines = TextIO::splitLines(text);
        QCOMPARE(lines.value(0), QStringLiteral("Version 170"));
        QCOMPARE(lines.mid(22, 4), (QStringList{"70", "60", "450", "240"}));
        QVERIFY(QFile::exists(m_config->file(QStringLiteral("ProteinSentinel.statistics"))));

        // A second quit does nothing more.
        m_trace.clear();
        QVERIFY(a.quit());
        QVERIFY(m_trace.isEmpty());
    }

    // The quit closes the information sheet and its main window alike, whichever kind of quit:
    // the window refuses to close only under its sheet, which the quit closes first. The
    // window's frame reaches the preference file.
    void quitClosesTheSheetAndItsWindow_data()
    {
        QTest::addColumn<bool>("user");
        QTest::newRow("the user's quit") << true;
        QTest::newRow("a stop") << false;
    }
    void quitClosesTheSheetAndItsWindow()
    {
        QFETCH(bool, user);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(false, false)));
        App &a = startApp();
        a.Event_Open();
        FensterMain *main = FensterMain::ifOpen();
        QVERIFY(main);
        main->setGeometry(60, 70, 450, 240);
        QStringList client(FcaColumnCount);
        client[FcaSenderID] = QStringLiteral("S1");
        client[FcaIPAddress] = QStringLiteral("10.0.0.1");
        client[FcaMachineID] = QStringLiteral("1");
        client[FcaClientStatus] = QStringLiteral("2");
        client[FcaProgress] = QStringLiteral("45 %");
        const int row = Eigenschaften.FoldingClientArray.addRow(client);
        main->Update_ListBox();
        QPointer<FensterInfoSheet> sheet = FensterInfoSheet::openFor(main, row);
        QVERIFY(sheet);
        sheet->PushButton2_Action(); // a wait for fresh data is pending
        QVERIFY(!main->close());     // refused under the sheet
        m_trace.clear();

        QVERIFY(a.quit(0, user ? App::QuitKind::User : App::QuitKind::Stop));
        QVERIFY(!FensterInfoSheet::ifOpen());
        QVERIFY(!FensterMain::ifOpen());
        QVERIFY(m_trace.contains(QStringLiteral("WritePrefs")));
        QString text;
        QVERIFY(TestSupport::readTextFile(m_config->file(QStringLiteral("ProteinSentinel.prefs")), &text));
        QCOMPARE(TextIO::splitLines(text).mid(22, 4), (QStringList{"70", "60", "450", "240"}));
    }

    // The boxes of the preference reading, shown by the application while it reads the file
    // (before the statistics file): their texts, icons and titles, one box per dropped path.
    void startupBoxes_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("icon");
        QByteArray layout13 = "Version 130\nID7\n3\n239.1.2.3\n29999\n";
        for (int i = 0; i < 16; ++i)
            layout13 += "4\n";
        layout13 += "2\n/nirgends/a/client.cfg\n/nirgends/b/client.cfg\n";
        const QString missing =
            QStringLiteral(" konnte nicht gefunden werden. Entweder wurde das Verzeichnis gelöscht oder verschoben. "
                           "Der Client kann in "
                           "den Einstellungen entfernt werden. Diese Nachricht wird nur ein Mal angezeigt.");
        QTest::newRow("missing client paths in an old layout")
            << layout13 << QStringList{"/nirgends/a/client.cfg" + missing, "/nirgends/b/client.cfg" + missing}
            << int(MessageBox::Icon::Caution);
        QTest::newRow("preferences of a newer version")
            << QByteArray("Version 999\nID7\nnewer settings\n")
            << QStringList{QStringLiteral("Die Voreinstellungen einer neueren Version von ProteinSentinel wurden "
                                          "gefunden. Diese Einstellungen werden ignoriert.")}
            << int(MessageBox::Icon::None);
    }
    void startupBoxes()
    {
        QFETCH(QByteArray, prefs);
        QFETCH(QStringList, texts);
        QFETCH(int, icon);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")), prefs));
        App &a = startApp();
        QStringList shown;
        MessageBox::setTestMode(false);
        MessageBox::setBackend([&](const MessageBox::Request &r) {
            shown.append(r.text);
            const bool caution = r.icon == MessageBox::Icon::Caution;
            if (int(r.icon) != icon || r.title != (caution ? QStringLiteral("ProteinSentinel") : QString()) ||
                r.buttons != QList<MessageBox::Button>{MessageBox::Button::Ok})
                shown.append(QStringLiteral("unexpected box"));
            if (m_trace != QStringList{QStringLiteral("ReadPrefs")})
                shown.append(QStringLiteral("shown at ") + m_trace.join(','));
            return r.defaultButton;
        });
        a.Event_Open();
        MessageBox::setBackend({});
        MessageBox::setTestMode(true);
        QCOMPARE(shown, texts);
    }

    // The user's quit stops when a window refuses to close (an invalid port: the message
    // shows, nothing is written); a stop by signal does not, and leaves the invalid port
    // unstored.
    void refusedUserQuitAndForcedStop()
    {
        App &a = startApp();
        a.Event_Open();
        FensterEinstellung *settings = FensterEinstellung::ifOpen();
        QVERIFY(settings);
        settings->RadioButtonGruppe[6]->setChecked(true);
        settings->PageConnection->EditFieldUDP->setText(QStringLiteral("80"));
        m_trace.clear();
        MessageBox::clearShown();

        QVERIFY(!a.quit(0, App::QuitKind::User));
        QVERIFY(!a.isClosing());
        QCOMPARE(FensterEinstellung::ifOpen(), settings);
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(!m_trace.contains(QStringLiteral("WritePrefs")));
        QVERIFY(!QFile::exists(m_config->file(QStringLiteral("ProteinSentinel.prefs"))));

        settings->ChasingArrows1->show(); // a volume search runs as well
        QVERIFY(a.quit(0, App::QuitKind::Stop));
        QVERIFY(!FensterEinstellung::ifOpen());
        QVERIFY(settings->LocalClientsPage->CancelSearch);
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 6);
        QCOMPARE(Eigenschaften.PrefUDPPortString, QStringLiteral("29179"));
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(m_trace.contains(QStringLiteral("WritePrefs")));
        QString text;
        QVERIFY(TestSupport::readTextFile(m_config->file(QStringLiteral("ProteinSentinel.prefs")), &text));
        QCOMPARE(TextIO::splitLines(text).value(4), QStringLiteral("29179"));
    }

    // A running volume search does not stop the user's quit: the search is told to end and
    // the window's values are stored.
    void userQuitEndsVolumeSearch()
    {
        App &a = startApp();
        a.Event_Open();
        FensterEinstellung *settings = FensterEinstellung::ifOpen();
        QVERIFY(settings);
        settings->RadioButtonGruppe[3]->setChecked(true);
        settings->PageConnection->Slider1->setValue(6);
        settings->ChasingArrows1->show();
        QVERIFY(!settings->close()); // closing the window alone is refused
        QVERIFY(!settings->LocalClientsPage->CancelSearch);

        QVERIFY(a.quit(0, App::QuitKind::User));
        QVERIFY(!FensterEinstellung::ifOpen());
        QVERIFY(settings->LocalClientsPage->CancelSearch);
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 3);
        QCOMPARE(Eigenschaften.PrefSendDataTimer, 6);
        QVERIFY(m_trace.contains(QStringLiteral("WritePrefs")));
    }

    // The settings window's close through the application: the send timer restarts with the
    // new period, the socket is replaced only when port, group or hop limit changed, and the
    // request for fresh status goes out on the socket in use afterwards, changed or not.
    void settingsCloseSteps_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<int>("hopLimit");
        QTest::newRow("nothing changed") << "29179"
                                         << "224.0.0.0" << 2 << 1 << false << 32;
        QTest::newRow("interval") << "29179"
                                  << "224.0.0.0" << 2 << 10 << false << 32;
        QTest::newRow("port") << "30123"
                              << "224.0.0.0" << 2 << 1 << true << 32;
        QTest::newRow("group") << "29179"
                               << "239.001.2.3" << 2 << 1 << true << 32;
        QTest::newRow("hop limit") << "29179"
                                   << "224.0.0.0" << 0 << 1 << true << 0;
    }
    void settingsCloseSteps()
    {
        QFETCH(QString, port);
        QFETCH(QString, group);
        QFETCH(int, hops);
        QFETCH(int, minutes);
        QFETCH(bool, reopened);
        QFETCH(int, hopLimit);
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(true, false, 3)));
        App &a = startApp();
        a.Event_Open();
        QPointer<SocketKlasse> before = a.UDPCommSocket.get();
        QVERIFY(before && before->IsConnected());
        QCOMPARE(int(before->Port()), 29179);
        const double sentBefore = before->counters().TXPackets;
        QCOMPARE(a.GlobalTimer->period(), qint64(3 * 60000));
        MessageBox::clearShown();

        a._AppleEinstellungen_Action();
        FensterEinstellung *settings = FensterEinstellung::ifOpen();
        QVERIFY(settings);
        SettingsConnectionPage *c = settings->PageConnection;
        c->EditFieldUDP->setText(port);
        c->EditFieldMCGroup->setText(group);
        c->PopupMenuRouterHops->setCurrentIndex(hops);
        c->Slider1->setValue(minutes);
        QVERIFY(settings->close());

        QVERIFY(MessageBox::shown().isEmpty());
        SocketKlasse *after = a.UDPCommSocket.get();
        QVERIFY(after && after->IsConnected());
        QCOMPARE(before.isNull(), reopened);
        QCOMPARE(int(after->Port()), port.toInt());
        QCOMPARE(after->appliedHopLimit(), hopLimit);
        QCOMPARE(Eigenschaften.PrefUDPGroupString,
                 group == QLatin1String("239.001.2.3") ? QStringLiteral("239.1.2.3") : group);
        // One datagram: "UpdateAllClients", on the new socket when there is one.
        QCOMPARE(after->counters().TXPackets, (reopened ? 0 : sentBefore) + 1);
        QCOMPARE(a.GlobalTimer->mode(), 2);
        QCOMPARE(a.GlobalTimer->period(), qint64(minutes) * 60000);
        QVERIFY(a.GlobalTimer->remainingTime() > minutes * 60000 - 5000);
        QCOMPARE(Eigenschaften.PrefSendDataTimer, minutes);
    }

    // A stop before the open sequence ran must not replace the user's files with start values.
    void quitBeforeOpenWritesNothing()
    {
        QVERIFY(TextIO::writeFileAtomically(m_config->file(QStringLiteral("ProteinSentinel.prefs")),
                                            prefsFile(false, false, 7)));
        App &a = startApp();
        QVERIFY(a.quit());
        QVERIFY(!m_trace.contains(QStringLiteral("WritePrefs")));
        QString text;
        QVERIFY(TestSupport::readTextFile(m_config->file(QStringLiteral("ProteinSentinel.prefs")), &text));
        QCOMPARE(TextIO::splitLines(text).value(2), QStringLiteral("7"));
    }

    void clearFoldingClientArray()
    {
        App &a = startApp();
        a.ClearFoldingClientArray(); // only the spare row: unchanged
        QCOMPARE(Eigenschaften.FoldingClientArray.highestIndex(), 0);
        Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID1"), QStringLiteral("10.0.0.1")});
        Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID2"), QStringLiteral("10.0.0.2")});
        a.ClearFoldingClientArray();
        QCOMPARE(Eigenschaften.FoldingClientArray.highestIndex(), 0);
        QCOMPARE(Eigenschaften.FoldingClientArray.columnCount(), int(FcaColumnCount));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaSenderID), QString());
    }

    // The workers' log texts reach the category "proteinsentinel.log" once it is enabled (as
    // QT_LOGGING_RULES does); by default it is quiet.
    void workerLogReachesItsCategory()
    {
        App &a = startApp();
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (QLatin1String(context.category) == QLatin1String("proteinsentinel.log"))
                    logged << text;
            });
        Q_EMIT a.GlobalTimer->logMessage(QStringLiteral("quiet"));
        QLoggingCategory::setFilterRules(QStringLiteral("proteinsentinel.log.debug=true"));
        Q_EMIT a.GlobalTimer->logMessage(QStringLiteral("Keine unitinfo.txt Datei"));
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        QVERIFY(logged.contains(QStringLiteral("Keine unitinfo.txt Datei")));
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QVERIFY(!logged.contains(QStringLiteral("quiet")));
    }

    // Every web item of the program (the application menu, also offered by the tray, the
    // information sheet's "i" buttons, the welcome page's two buttons, the About window's
    // links): where the address cannot be opened (no browser), one caution box names it as
    // plain text to copy; where it can, no box.
    void webItemWithoutBrowserSaysSo_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<QString>("shown"); // the address as the box shows it
        const auto web = [](const QUrl &url) { return url.toString(QUrl::FullyEncoded); };
        const QUrl version = WebAddresses::versionCheckPage(App::LongVersion());
        const QUrl user = WebAddresses::fahUserStatsPage(QStringLiteral("22 35"), QStringLiteral("<b>Jürgen</b> & Co"));
        const QUrl team = WebAddresses::fahTeamStatsPage(QStringLiteral("22 35"));
        QTest::newRow("menu: version check") << "MenuFileNewVersion" << version << web(version);
        QTest::newRow("menu: program site")
            << "MenuFilePTSNWebSite" << WebAddresses::programPage() << web(WebAddresses::programPage());
        QTest::newRow("menu: Folding@home site")
            << "MenuFileFah" << WebAddresses::fahHomePage() << web(WebAddresses::fahHomePage());
        QTest::newRow("sheet: user statistics") << "BevelButtonUser" << user << web(user);
        QTest::newRow("sheet: team statistics") << "BevelButtonTeam" << team << web(team);
        QTest::newRow("sheet: projects") << "BevelButtonProjects" << WebAddresses::fahProjectSummaryPage()
                                         << web(WebAddresses::fahProjectSummaryPage());
        QTest::newRow("welcome page: program site")
            << "PushButton4" << WebAddresses::homePage() << web(WebAddresses::homePage());
        QTest::newRow("welcome page: Folding@home site")
            << "PushButton5" << WebAddresses::fahHomePage() << web(WebAddresses::fahHomePage());
        QTest::newRow("About: home page")
            << "StaticTextHome" << WebAddresses::homePage() << web(WebAddresses::homePage());
        QTest::newRow("About: tool") << "Rectangle1" << WebAddresses::toolVendorPage()
                                     << web(WebAddresses::toolVendorPage());
        QTest::newRow("About: mail") << "StaticTextEmail" << WebAddresses::authorMail()
                                     << WebAddresses::value(WebAddresses::Key::AuthorMailAddress);
    }
    void webItemWithoutBrowserSaysSo()
    {
        QFETCH(QString, item);
        QFETCH(QUrl, address);
        QFETCH(QString, shown);
        startApp();
        QStringList row(FcaColumnCount);
        row[FcaComputerName] = QStringLiteral("Labor");
        row[FcaIPAddress] = QStringLiteral("10.0.0.7");
        row[FcaMachineID] = QStringLiteral("1");
        row[FcaUserName] = QStringLiteral("<b>Jürgen</b> & Co");
        row[FcaTeamNumber] = QStringLiteral("22 35");
        row[FcaProgress] = QStringLiteral("40 %");
        row[FcaClientStatus] = QStringLiteral("1");
        const int arrayRow = Eigenschaften.FoldingClientArray.addRow(row);

        // Finds the item and uses it as a user would.
        const auto use = [&] {
            if (QAction *action = Menueleiste1::instance()._Lookup(item)) {
                Menueleiste1::instance().updateEnabling(nullptr);
                QVERIFY(action->isEnabled());
                action->trigger();
            } else if (item.startsWith(QLatin1String("BevelButton"))) {
                FensterInfoSheet *sheet = FensterInfoSheet::openFor(FensterMain::instance(), arrayRow);
                QVERIFY(sheet);
                auto *button = sheet->findChild<QAbstractButton *>(item);
                QVERIFY(button);
                QVERIFY(button->isEnabled());
                button->click();
            } else if (item.startsWith(QLatin1String("PushButton"))) {
                FensterEinstellung *settings = FensterEinstellung::instance();
                settings->setPage(FensterEinstellung::WelcomePage);
                QTest::mouseClick(item == QLatin1String("PushButton4") ? settings->PushButton4 : settings->PushButton5,
                                  Qt::LeftButton);
            } else {
                WindowUeber *about = WindowUeber::instance();
                QWidget *link = item == QLatin1String("StaticTextHome") ? static_cast<QWidget *>(about->StaticTextHome)
                                : item == QLatin1String("StaticTextEmail") ? about->StaticTextEmail
                                                                           : about->Rectangle1;
                QTest::mouseClick(link, Qt::LeftButton);
            }
        };

        // With a browser: the address goes to it, no box.
        Browser::clearOpened();
        MessageBox::clearShown();
        use();
        QCOMPARE(Browser::opened(), QList<QUrl>{address});
        QCOMPARE(MessageBox::shown().size(), 0);

        // Without one: one caution box that names the address.
        Browser::setTestFailure(true);
        Browser::clearOpened();
        use();
        Browser::setTestFailure(false);
        QCOMPARE(Browser::opened(), QList<QUrl>{address});
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().at(0);
        QCOMPARE(box.text, Browser::unopenedMessage(address));
        QVERIFY2(box.text.split(QLatin1Char('\n')).contains(shown), qPrintable(box.text));
        QCOMPARE(box.icon, MessageBox::Icon::Caution);
        QCOMPARE(box.buttons, QList<MessageBox::Button>{MessageBox::Button::Ok});
    }

    // A date the send pass could not read is shown in a box once its step has returned.
    void workerDateErrorShownAfterItsStep()
    {
        App &a = startApp();
        MessageBox::clearShown();
        Q_EMIT a.GlobalTimer->dateErrorFound(QString::fromUtf8("Error while parsing the date Mär 4 10:15:16"));
        QVERIFY(MessageBox::shown().isEmpty());
        QTRY_COMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, QString::fromUtf8("Error while parsing the date Mär 4 10:15:16"));
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
