/*
 * Tests the settings window (FensterEinstellung), the main window (FensterMain), the About window
 * (WindowUeber) and the menu items that reach them, without the application's open sequence. One
 * App is made in initTestCase and lives for every test. Before each test, init resets the state to
 * as-opened, sets a fixed column preference and clears Browser's record of opened addresses. After
 * each test, cleanup closes every visible window, so the next test's instance() call works on a
 * freshly opened window. Menu items are fetched by internal name, and Menueleiste1::updateEnabling
 * is called with the window in front before an item's enabling is checked or the item is
 * triggered.
 */
#include "app/App.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "state/MainWindowFrame.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/WindowUeber.h"

#include "support/TestSupport.h"
#include "support/WindowTestApp.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <memory>

namespace {
// Looks up a menu bar action by its internal name, such as "DateiSchließen". The name is converted
// from UTF-8 so that names with umlauts match.
QAction *item(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

// Fourteen comma-separated True/False flags with a trailing comma, four of them True. init writes
// this into the column preference before every test, so each main window starts with the same
// visible columns whatever an earlier test stored.
const QString FirstRunColumns =
    QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
} // namespace

// The main window's shell and the settings window's frame, without the open sequence.
class TestWindows : public QObject
{
    Q_OBJECT
    TestSupport::TempConfig m_config;
    // Kept for the whole test case and released in cleanupTestCase; tests reach application
    // actions such as _AppleEinstellungen_Action through it.
    std::unique_ptr<App> m_app;

    // Popup menus are left alone. After the close calls, pending deferred deletions are delivered,
    // so any window scheduled for deletion is gone before the next test asks for one.
    static void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMenu *>(w))
                w->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    // Built once; every later slot relies on it, including the action handler called in
    // showingAgainKeepsPageAndPlace.
    void initTestCase() { m_app = TestSupport::makeWindowTestApp(); }

    void init()
    {
        // Each test starts from the as-opened state. The column flags and the opened-address
        // record are then set explicitly, so tests that change them cannot leak into the next.
        TestSupport::resetAsOpened();
        Eigenschaften.PrefMainListBoxEnabledColums = FirstRunColumns;
        Browser::clearOpened();
    }

    // Without this, a window left open would be handed back by instance() in the next test,
    // keeping its page, position and group setting.
    void cleanup() { closeAll(); }

    void cleanupTestCase() { m_app.reset(); }

    // ---- settings window ----

    void settingsOpensOnGeneralPageCentred()
    {
        // instance() opens the window; a second call and ifOpen() must return the same pointer
        // while it is open.
        FensterEinstellung *w = FensterEinstellung::instance();
        QCOMPARE(FensterEinstellung::instance(), w);
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(w->page(), int(FensterEinstellung::GeneralPage));
        QCOMPARE(w->contentHeight(), 365);
        QCOMPARE(w->PagePanel1->width(), 470);
        QCOMPARE(w->PagePanel1->count(), 4);
        // Centring is computed in floating point and truncated by int(). For example, on a
        // 1920-pixel-wide screen a 500-pixel-wide window gets left = 960 - 250 = 710.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window's content area is centred (left = screen width / 2 - width / 2).
        QCOMPARE(w->geometry().left(), int(screen.width() / 2.0 - w->width() / 2.0));
        QCOMPARE(w->geometry().top(), int(screen.height() / 2.0 - w->height() / 2.0));
        // PagePanel1 holds four pages but the toolbar has three entries; the tests reach the
        // welcome page through setPage.
        QCOMPARE(w->ToolbarItem1.size(), 3);
        QCOMPARE(w->ToolbarItem1[0]->text(), QStringLiteral("Einstellungen"));
        QCOMPARE(w->ToolbarItem1[1]->text(), QStringLiteral("Clients"));
        QCOMPARE(w->ToolbarItem1[2]->text(), QStringLiteral("Verbindungseinstellungen"));
    }

    void toolbarShowsPages_data()
    {
        // The toolbar index doubles as the page number, because the test compares page() with it
        // after triggering.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("height");
        QTest::newRow("Einstellungen") << 0 << 365;
        QTest::newRow("Clients") << 1 << 335;
        QTest::newRow("Verbindungseinstellungen") << 2 << 321;
    }
    void toolbarShowsPages()
    {
        QFETCH(int, index);
        QFETCH(int, height);
        FensterEinstellung *w = FensterEinstellung::instance();
        // Starting on the welcome page (380 high) makes every row a real change of height. QTRY is
        // needed because contentHeight only reaches the target over time, while targetHeight is
        // set at once.
        w->setPage(FensterEinstellung::WelcomePage);
        QTRY_COMPARE(w->contentHeight(), 380);
        w->ToolbarItem1[index]->trigger();
        QCOMPARE(w->page(), index);
        QCOMPARE(w->targetHeight(), height);
        QTRY_COMPARE(w->contentHeight(), height);
        QCOMPARE(w->PagePanel1->width(), 470);
        // The window follows its content: not resizable, as high as bars and page.
        QCOMPARE(w->minimumSize(), w->maximumSize());
    }

    void pageHeightFollowsItsGroupBox()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        // Moves GroupBox2 so its bottom lies at 200 + 150 = 350. The connection page then grows to
        // 360 instead of its usual 321, showing that a page's height is measured from its group
        // box.
        w->GroupBox2->setGeometry(w->GroupBox2->x(), 200, w->GroupBox2->width(), 150);
        w->setPage(FensterEinstellung::ConnectionPage);
        QTRY_COMPARE(w->contentHeight(), 360);
        QCOMPARE(w->pageHeight(FensterEinstellung::WelcomePage), 380);
        // Page 7 does not exist: pageHeight reports -1 and setPage leaves the current page
        // unchanged.
        QCOMPARE(w->pageHeight(7), -1);
        w->setPage(7); // nothing happens
        QCOMPARE(w->page(), int(FensterEinstellung::ConnectionPage));
    }

    void welcomePageTexts()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::WelcomePage);
        QCOMPARE(w->StaticText9->text(), QStringLiteral("ProteinSentinel"));
        QVERIFY(w->StaticText9->font().underline());
        QCOMPARE(w->StaticTextWelcomeHeader->text(), QStringLiteral("Herzlich Willkommen zu ProteinSentinel!"));
        QVERIFY(w->StaticText10->text().startsWith(
            QStringLiteral("Mit diesem Programm können Sie sehr einfach den Status all Ihrer Folding@Home Clients")));
        QVERIFY(w->StaticTextIntro->text().contains(QStringLiteral("Wählen Sie \"Clients\" in den Einstellungen")));
        QVERIFY(w->StaticTextIntro->text().endsWith(
            QStringLiteral("\nIm Hauptfenster können Sie dann den Status Ihrer Folding@Home Clients beobachten.")));
        QCOMPARE(w->PushButtonAddNow->text(), QStringLiteral("Clients jetzt hinzufügen"));
        QCOMPARE(w->PushButton4->text(), QStringLiteral("ProteinSentinel Website"));
        QCOMPARE(w->PushButton5->text(), QStringLiteral("Folding@Home Website"));
        // A zero-width pixmap would mean the welcome image was not loaded.
        QVERIFY(w->Canvas1->pixmap().width() > 0);
        // Every control ends inside the page's 380 pixels.
        for (QWidget *c : {static_cast<QWidget *>(w->PushButtonAddNow), static_cast<QWidget *>(w->PushButton4),
                           static_cast<QWidget *>(w->PushButton5), static_cast<QWidget *>(w->StaticTextIntro)})
            QVERIFY(c->geometry().bottom() < 380);
    }

    void welcomePageButtons()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::WelcomePage);
        QTest::mouseClick(w->PushButton4, Qt::LeftButton);
        QTest::mouseClick(w->PushButton5, Qt::LeftButton);
        // The recorded addresses keep the click order: project home page first, then the
        // Folding@Home page.
        QCOMPARE(Browser::opened(), (QList<QUrl>{WebAddresses::homePage(), WebAddresses::fahHomePage()}));
        // The add-now button switches to the clients page, whose height (335) the window then
        // animates to.
        QTest::mouseClick(w->PushButtonAddNow, Qt::LeftButton);
        QCOMPARE(w->page(), int(FensterEinstellung::ClientsPage));
        QTRY_COMPARE(w->contentHeight(), 335);
    }

    void returnIsTheWelcomePagesDefault()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::WelcomePage);
        // The window must be active for the key click to reach it. Return then leads to the same
        // page as clicking PushButtonAddNow in welcomePageButtons.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(w->page(), int(FensterEinstellung::ClientsPage));
    }

    void reopenStartsOnPageZero()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::ConnectionPage);
        QTRY_COMPARE(w->contentHeight(), 321);
        // After close, ifOpen reports nothing and instance() builds a new window. That window
        // starts on the general page at 365, not on the connection page left behind.
        w->close();
        QVERIFY(!FensterEinstellung::ifOpen());
        FensterEinstellung *again = FensterEinstellung::instance();
        QCOMPARE(again->page(), int(FensterEinstellung::GeneralPage));
        QCOMPARE(again->contentHeight(), 365);
    }

    void showingAgainKeepsPageAndPlace()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(FensterEinstellung::ClientsPage);
        QTRY_COMPARE(w->contentHeight(), 335);
        // Moving by (13, 7) takes the window off its centred place, so a re-centring on the second
        // show would be caught.
        w->move(w->pos() + QPoint(13, 7));
        const QPoint place = w->pos();
        // Choosing the settings item while the window is open hands back the same window, keeping
        // its page, height and position.
        m_app->_AppleEinstellungen_Action();
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QCOMPARE(w->page(), int(FensterEinstellung::ClientsPage));
        QCOMPARE(w->contentHeight(), 335);
        QCOMPARE(w->pos(), place);
    }

    // The colour group: taken from the preference at opening, stored at closing.
    void groupStoredAtClose_data()
    {
        // stored: preference before opening; click: index of the radio button to click; expected:
        // preference after closing.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("click"); // -1: no click
        QTest::addColumn<int>("expected");
        QTest::newRow("no click keeps the group") << 5 << -1 << 5;
        QTest::newRow("third button beside the first swatch") << 0 << 3 << 3;
        QTest::newRow("Keine") << 6 << 0 << 0;
        // With 42 no radio button is checked, since the loop below expects button i checked only
        // when i equals stored. The code is still kept through close, because no button was
        // clicked.
        QTest::newRow("a stored code outside 0..7 opens and is kept") << 42 << -1 << 42;
    }
    void groupStoredAtClose()
    {
        QFETCH(int, stored);
        QFETCH(int, click);
        QFETCH(int, expected);
        Eigenschaften.PrefGroupSettingInteger = stored;
        FensterEinstellung *w = FensterEinstellung::instance();
        QCOMPARE(w->GroupSettingInteger, stored);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(w->RadioButtonGruppe[size_t(i)]->isChecked(), i == stored);
        QCOMPARE(w->RadioButtonGruppe[0]->text(), QStringLiteral("Keine"));
        if (click >= 0)
            QTest::mouseClick(w->RadioButtonGruppe[size_t(click)], Qt::LeftButton, {}, QPoint(6, 6));
        // A click changes only the window's own GroupSettingInteger; the preference is written
        // when the window closes.
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, stored); // only the close stores
        // Enabling is recalculated for the window in front before the item is checked or
        // triggered.
        Menueleiste1::instance().updateEnabling(w);
        QVERIFY(item("DateiSchließen")->isEnabled());
        item("DateiSchließen")->trigger();
        QVERIFY(!FensterEinstellung::ifOpen());
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, expected);
    }

    // While a volume search runs the window stays open, whether closed by its box or "Schließen".
    void closeRefusedWhileSearchRuns()
    {
        // The preference starts at 2 while the window's choice becomes 4, so the stored value
        // shows whether a close got through.
        Eigenschaften.PrefGroupSettingInteger = 2;
        FensterEinstellung *w = FensterEinstellung::instance();
        w->RadioButtonGruppe[4]->setChecked(true);
        // A visible ChasingArrows1 counts as a search in progress, and both ways of closing are
        // refused while it shows.
        w->ChasingArrows1->show();
        QVERIFY(!w->close());
        Menueleiste1::instance().updateEnabling(w);
        item("DateiSchließen")->trigger();
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 2); // nothing stored
        w->ChasingArrows1->hide();
        QVERIFY(w->close());
        // Once the arrows are hidden, close succeeds and stores the choice made while the window
        // was open.
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 4);
    }

    // ---- main window shell ----

    void mainWindowOpensWithStoredFrame()
    {
        // The stored frame is top 100, left 200, so the expected QRect(200, 100, 500, 300) lists
        // left before top.
        Eigenschaften.PrefMainTop = 100;
        Eigenschaften.PrefMainLeft = 200;
        Eigenschaften.PrefMainWidth = 500;
        Eigenschaften.PrefMainHeigth = 300;
        Eigenschaften.PrefTransparencyValue = 100;
        FensterMain *w = FensterMain::instance();
        QCOMPARE(FensterMain::instance(), w);
        QVERIFY(w->isVisible());
        QVERIFY(FensterMain::ifOpen());
        QCOMPARE(w->windowTitle(), QStringLiteral("Übersicht"));
        QCOMPARE(w->geometry(), QRect(200, 100, 500, 300));
        // Opacity is compared with MainWindowFrame::opacity applied to the same transparency
        // value, not with a literal.
        QCOMPARE(w->windowOpacity(), MainWindowFrame::opacity(100));
        QVERIFY(w->menuBar());
        // The menu bar holds exactly three top-level entries.
        QCOMPARE(w->menuBar()->actions().size(), 3);
    }

    void mainWindowWithNothingStored()
    {
        FensterMain *w = FensterMain::instance();
        // With no frame stored, the window opens at top 44 and writes 44 back to the preference,
        // with left 0.
        QCOMPARE(w->geometry().top(), 44);
        QCOMPARE(Eigenschaften.PrefMainTop, 44); // written back
        QCOMPARE(Eigenschaften.PrefMainLeft, 0);
        QVERIFY(w->width() >= 440);
        QVERIFY(w->geometry().left() >= 0);
    }

    void closeAndReopenKeepsFrameAndSort()
    {
        FensterMain *w = FensterMain::instance();
        // The sort is read back through sortedColumn and sortDirection. The stored preferences are
        // then compared with those values, not with the arguments passed to setSort.
        w->setGeometry(120, 90, 520, 260);
        w->setSort(2, 1);
        const int column = w->sortedColumn();
        const int direction = w->sortDirection();
        QVERIFY(w->close());
        QVERIFY(!FensterMain::ifOpen());
        QCOMPARE(Eigenschaften.PrefMainTop, 90);
        QCOMPARE(Eigenschaften.PrefMainLeft, 120);
        QCOMPARE(Eigenschaften.PrefMainWidth, 520);
        QCOMPARE(Eigenschaften.PrefMainHeigth, 260);
        QCOMPARE(Eigenschaften.PrefMainSortedColumn, column);
        QCOMPARE(Eigenschaften.PrefMainSortDirection, direction);

        // Delivers deferred deletions so the closed window is gone before instance() opens one
        // from the stored preferences.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FensterMain *again = FensterMain::instance();
        QCOMPARE(again->geometry(), QRect(120, 90, 520, 260));
        QCOMPARE(again->sortedColumn(), column);
        QCOMPARE(again->sortDirection(), direction);
    }

    // An open processor-history drawer makes the window taller for a while; the stored
    // height is the window's own, so the next start does not open it taller.
    void drawerOpenAtCloseStoresOwnHeight()
    {
        FensterMain *w = FensterMain::instance();
        w->setGeometry(120, 90, 520, 260);
        // The drawer's toggle is found by its object name; renaming it would fail this test at the
        // QVERIFY.
        auto *triangle = w->findChild<QToolButton *>(QStringLiteral("DisclosureTriangle_CPUHistory"));
        QVERIFY(triangle);
        triangle->click();
        // The drawer makes the window taller than 260, yet the height stored at close is still
        // 260.
        QTRY_VERIFY(w->height() > 260);
        QVERIFY(w->close());
        QCOMPARE(Eigenschaften.PrefMainHeigth, 260);
    }

    // A stored sort column beyond the visible columns becomes the last one.
    void storedSortColumnBeyondTheColumns()
    {
        // Only the first three flags are True, so the list has fewer than 5 columns.
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("True,True,True,False,False,False,False,False,False,False,False,False,False,False,");
        // A stored column of 5 is clamped to the last visible column and written back. With three
        // columns, for example, it becomes 2.
        Eigenschaften.PrefMainSortedColumn = 5;
        FensterMain *w = FensterMain::instance();
        const int columns = w->ListBox1->header()->count();
        QVERIFY(columns > 0);
        QVERIFY(columns < 5);
        QCOMPARE(Eigenschaften.PrefMainSortedColumn, columns - 1);
        QCOMPARE(w->sortedColumn(), columns - 1);
    }

    // "Übersicht erneuern" empties the table, and the list shows it at once: no list row
    // keeps naming a table row that is gone.
    void clearCommandEmptiesTableAndList()
    {
        // Three table rows of ten fields each, two of them left empty; the IDs and addresses
        // differ only by the loop index.
        for (int i = 0; i < 3; ++i)
            Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID%1").arg(i),
                                                     QStringLiteral("10.0.0.%1").arg(i),
                                                     QStringLiteral("1"),
                                                     QStringLiteral("u"),
                                                     QStringLiteral("1"),
                                                     QStringLiteral("1"),
                                                     QStringLiteral("p"),
                                                     {},
                                                     {},
                                                     QStringLiteral("50 %")});
        FensterMain *w = FensterMain::instance();
        // Update_ListBox fills the list from the table, so the model then shows all three rows.
        w->Update_ListBox();
        QCOMPARE(w->ListBox1->model()->rowCount(), 3);
        // Row 1 is selected, so a selection that names a table row exists when the table is
        // cleared.
        w->ListBox1->setCurrentIndex(w->ListBox1->model()->index(1, 0));
        Menueleiste1::instance().updateEnabling(w);
        QVERIFY(item("MenuFileMenuClearFoldingArray")->isEnabled());
        item("MenuFileMenuClearFoldingArray")->trigger();
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        // Clearing empties the table and resets highestIndex to 0. The list follows at once, and
        // Details is disabled because no row is selected any more.
        QCOMPARE(Eigenschaften.FoldingClientArray.highestIndex(), 0);
        QCOMPARE(w->ListBox1->model()->rowCount(), 0);
        Menueleiste1::instance().updateEnabling(w);
        QVERIFY(!item("MenuFileDetails")->isEnabled());
    }

    // A click beside the controls takes the keyboard focus away from the list.
    void clickBesideTheListTakesTheFocus()
    {
        FensterMain *w = FensterMain::instance();
        // Focus only moves within the active window, so the test first waits for activation.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->ListBox1->setFocus();
        QTRY_VERIFY(w->ListBox1->hasFocus());
        // The click at (2, 2) hits the central widget itself, beside the controls.
        QTest::mouseClick(w->centralWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!w->ListBox1->hasFocus());
    }

    // ---- showing a window ----

    // Every item that shows a window (in every window's menu and in the tray menu) brings it
    // back when it was minimised, in the state it was minimised from, and gives it the
    // keyboard; the same window, not a new one. (The main window's item: the application's
    // tests, with the open sequence.)
    void itemsBringBackAMinimisedWindow_data()
    {
        // name: the action's internal name; maximised: whether the window is maximised before it
        // is minimised.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("Statistik anzeigen...") << "FensterStatistikanzeigen" << false;
        QTest::newRow("Statistik anzeigen..., minimised from maximised") << "FensterStatistikanzeigen" << true;
        QTest::newRow("Einstellungen...") << "AppleEinstellungen" << false;
        QTest::newRow("Über ProteinSentinel") << "MenuFileberProteinSentinel" << false;
    }
    void itemsBringBackAMinimisedWindow()
    {
        QFETCH(QString, name);
        QFETCH(bool, maximised);
        // Maps the item's name to the window it shows; any name not matched earlier is taken as
        // the About window.
        const auto shown = [&]() -> QWidget * {
            if (name == "FensterStatistikanzeigen")
                return FensterStatistik::ifOpen();
            if (name == "AppleEinstellungen")
                return FensterEinstellung::ifOpen();
            return WindowUeber::ifOpen();
        };
        // The main window stays in front while the item is chosen, so enabling is always computed
        // for it.
        FensterMain *main = FensterMain::instance(); // its menu offers the item
        const auto choose = [&] {
            Menueleiste1::instance().updateEnabling(main);
            QVERIFY(item(name.toUtf8().constData())->isEnabled());
            item(name.toUtf8().constData())->trigger();
        };
        choose();
        // QPointer turns null if the window is deleted, so the later comparisons would catch a
        // window replaced by a new one.
        QPointer<QWidget> window = shown();
        QVERIFY(window);
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
        if (maximised) {
            // For the maximised row, the window is maximised first so the restore can be checked
            // against that state.
            window->windowHandle()->setWindowState(Qt::WindowMaximized);
            QTRY_VERIFY(window->isMaximized());
        }
        // Minimised as the window manager does it (its button, its task entry); the main window
        // is in front then.
        window->windowHandle()->setWindowStates(window->windowHandle()->windowStates() | Qt::WindowMinimized);
        QTRY_VERIFY(window->isMinimized());
        // The main window is made active again, as it would be in front after the minimise.
        QApplication::setActiveWindow(main);
        QTRY_COMPARE(QApplication::activeWindow(), main);

        choose();
        // The second choice returns the same window object, no longer minimised, maximised as
        // before and active.
        QCOMPARE(shown(), window.data());
        QTRY_VERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QCOMPARE(window->isMaximized(), maximised);
        QTRY_COMPARE(QApplication::activeWindow(), window.data());
    }

    // ---- About window ----

    void aboutWindow()
    {
        WindowUeber *w = WindowUeber::instance();
        QCOMPARE(WindowUeber::instance(), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Über ProteinSentinel"));
        // Its usual 320 x 360, larger where its controls need more; not resizable.
        QVERIFY(w->width() >= 320 && w->height() >= 360);
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // The version text has three lines; the second starts with the compiler name.
        const QStringList version = w->StaticTextVersion->text().split(QLatin1Char('\n'));
        QCOMPARE(version.size(), 3);
        QCOMPARE(version[0], QStringLiteral("Version 1.7.0"));
        QVERIFY(version[1].startsWith(QStringLiteral(" Compiler: ")));
        QVERIFY(w->EditField1->toPlainText().contains(QStringLiteral("Bugs und Vorschläge für zukünftige Versionen")));
        QVERIFY(w->EditField1->isReadOnly());
        // Every label of the window fits inside it.
        for (QLabel *l : w->findChildren<QLabel *>())
            QVERIFY2(w->rect().contains(l->geometry()), qPrintable(l->objectName()));

        // A press on a link and a release anywhere opens it.
        QTest::mousePress(w->StaticTextHome, Qt::LeftButton);
        // The release at (-40, -40) lies outside the label, yet the home page is still opened.
        QTest::mouseRelease(w->StaticTextHome, Qt::LeftButton, {}, QPoint(-40, -40));
        QTest::mouseClick(w->StaticTextEmail, Qt::LeftButton);
        QTest::mouseClick(w->Rectangle1, Qt::LeftButton);
        // Addresses are recorded in click order: home page, author mail, then the tool vendor page
        // opened by Rectangle1.
        QCOMPARE(Browser::opened(),
                 (QList<QUrl>{WebAddresses::homePage(), WebAddresses::authorMail(), WebAddresses::toolVendorPage()}));
        QCOMPARE(WebAddresses::authorMail().scheme(), QStringLiteral("mailto"));

        // "Schließen" closes the About window only.
        FensterMain::instance();
        // With the About window in front, Schließen is enabled and the checkpoint item is not.
        Menueleiste1::instance().updateEnabling(w);
        QVERIFY(item("DateiSchließen")->isEnabled());
        QVERIFY(!item("MenuFileCheckpoint")->isEnabled());
        item("DateiSchließen")->trigger();
        QVERIFY(!WindowUeber::ifOpen());
        // Schließen closed only the About window; the main window opened just before remains.
        QVERIFY(FensterMain::ifOpen());
    }
};

// Creates the QApplication and runs the private slots in declaration order, with init and cleanup
// around each test.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
