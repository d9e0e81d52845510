#include "app/App.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/WindowUeber.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

QSet<QString> enabledItems()
{
    QSet<QString> names;
    for (QAction *item : Menueleiste1::instance().items()) {
        if (!item->isSeparator() && item->isEnabled())
            names.insert(item->objectName());
    }
    return names;
}

QAction *item(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

// The items the application's handlers (and the quit item) enable in front of any window.
const QSet<QString> &applicationItems()
{
    static const QSet<QString> names{
        QStringLiteral("AblageUbersichtoffnen"), QStringLiteral("AppleEinstellungen"),
        QStringLiteral("AblageBeenden"),         QStringLiteral("FensterStatistikanzeigen"),
        QStringLiteral("MenuFileNewVersion"),    QStringLiteral("MenuFilePTSNWebSite"),
        QStringLiteral("MenuFileFah"),           QStringLiteral("MenuFileberProteinSentinel"),
    };
    return names;
}

// The text as a menu shows it: '&' marks the access key, "&&" shows one '&'.
QString shownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// The main window, shown and active (it has the keys).
FensterMain *activeMain()
{
    FensterMain *main = FensterMain::instance();
    QApplication::setActiveWindow(main);
    if (!QTest::qWaitForWindowActive(main))
        qWarning("the main window did not become active");
    return main;
}

// A shown window of that name.
bool shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == name)
            return true;
    }
    return false;
}

// Whether the bar draws that title marked: its place shows the highlight colour, as the
// title of an open menu does.
bool marked(QMenuBar *bar, QAction *title)
{
    const QRect place = bar->actionGeometry(title);
    const QImage image = bar->grab(place).toImage();
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == highlight)
                return true;
        }
    }
    return false;
}

QAction *findIn(QMenuBar *bar, const QString &name)
{
    for (QAction *title : bar->actions()) {
        if (!title->menu())
            continue;
        for (QAction *a : title->menu()->actions()) {
            if (a->objectName() == name)
                return a;
        }
    }
    return nullptr;
}

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT
    TestSupport::TempConfig m_config;
    std::unique_ptr<App> m_app;

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setTestMode(true);
        Browser::setTestMode(true);
        resetEigenschaften();
        // The connection as the open sequence leaves it (the settings window checks it at close).
        Eigenschaften.PrefUDPPortString = QStringLiteral("29179");
        Eigenschaften.PrefUDPGroupString = QStringLiteral("224.0.0.0");
        m_app = std::make_unique<App>();
    }

    void cleanup()
    {
        while (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        // The sheet first: its main window does not close under it.
        if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
            sheet->close();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMenu *>(w))
                w->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Eigenschaften.CheckpointOn = false;
        Eigenschaften.FoldingClientArray.clear();
        Browser::clearOpened();
    }

    void cleanupTestCase() { m_app.reset(); }

    // Every item with its name, kind, German text, access key, shortcut and AutoEnable, in order.
    // The text shown is the German text as it always was; the access key only underlines one
    // of its letters.
    void structure_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessKey");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("autoEnable");
        QTest::addColumn<int>("kind");
        using K = Menueleiste1::Kind;
        struct Row
        {
            const char *menu, *name, *text, *accessKey, *key;
            bool autoEnable;
            K kind;
        };
        const Row rows[] = {
            {"AblageMenu", "AblageUbersichtoffnen", "Übersicht anzeigen...", "A", "Ctrl+1", true, K::Item},
            {"AblageMenu", "MenuFileUpdate", "Übersicht aktualisieren", "K", "", false, K::Item},
            {"AblageMenu", "MenuFileMenuClearFoldingArray", "Übersicht erneuern", "N", "", true, K::Item},
            {"AblageMenu", "MenuFileDetails", "Details einblenden...", "D", "Ctrl+I", false, K::Item},
            {"AblageMenu", "MenuFileCheckpoint", "Checkpunkt setzen", "C", "Ctrl+S", false, K::Item},
            {"AblageMenu", "MenuFileCheckpointReset", "Checkpoint zurücksetzen", "Z", "Ctrl+R", false, K::Item},
            {"AblageMenu", "UntitledMenu3", "", "", "", true, K::Separator},
            {"AblageMenu", "DateiSchließen", "Schließen", "S", "Ctrl+W", true, K::Item},
            {"AblageMenu", "AppleEinstellungen", "Einstellungen...", "E", "Ctrl+,", true, K::Prefs},
            {"AblageMenu", "AblageBeenden", "ProteinSentinel beenden", "B", "Ctrl+Q", true, K::Quit},
            {"BearbeitenMenu", "BearbeitenWiderrufen", "Rückgängig", "R", "Ctrl+Z", true, K::Item},
            {"BearbeitenMenu", "UntitledMenu2", "", "", "", true, K::Separator},
            {"BearbeitenMenu", "BearbeitenAusschneiden", "Ausschneiden", "A", "Ctrl+X", true, K::Item},
            {"BearbeitenMenu", "BearbeitenKopieren", "Kopieren", "K", "Ctrl+C", true, K::Item},
            {"BearbeitenMenu", "BearbeitenEinsetzen", "Einfügen", "E", "Ctrl+V", true, K::Item},
            {"BearbeitenMenu", "BearbeitenLöschen", "Löschen", "L", "", true, K::Item},
            {"BearbeitenMenu", "UntitledMenu1", "", "", "", true, K::Separator},
            {"BearbeitenMenu", "BearbeitenAnsicht", "Darstellungsoptionen einblenden...", "D", "Ctrl+J", false,
             K::Item},
            {"FensterMenu", "FensterStatistikanzeigen", "Statistik anzeigen...", "S", "Ctrl+2", true, K::Item},
            {"FensterMenu", "UntitledMenu0", "", "", "", true, K::Separator},
            {"FensterMenu", "MenuFileNewVersion", "Auf neue Version prüfen", "V", "", true, K::Item},
            {"FensterMenu", "MenuFilePTSNWebSite", "ProteinSentinel Website besuchen", "W", "", true, K::Item},
            {"FensterMenu", "MenuFileFah", "Folding@Home Website besuchen", "F", "", true, K::Item},
            {"FensterMenu", "MenuFileberProteinSentinel", "Über ProteinSentinel...", "P", "", true, K::AppleMenu},
        };
        QHash<QString, int> positions;
        for (const Row &r : rows) {
            const QString menu = QString::fromUtf8(r.menu);
            const int position = positions[menu]++;
            QTest::addRow("%s %d", r.menu, position)
                << menu << position << QString::fromUtf8(r.name) << QString::fromUtf8(r.text)
                << QString::fromLatin1(r.accessKey)
                << QKeySequence(QString::fromLatin1(r.key), QKeySequence::PortableText) << r.autoEnable << int(r.kind);
        }
    }
    void structure()
    {
        QFETCH(QString, menu);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, accessKey);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, autoEnable);
        QFETCH(int, kind);
        Menueleiste1 &bar = Menueleiste1::instance();
        QMenu *m = bar.Child(menu);
        QVERIFY(m);
        QVERIFY(position < m->actions().size());
        QAction *a = m->actions().at(position);
        QCOMPARE(a->objectName(), name);
        QCOMPARE(bar._Lookup(name), a);
        QCOMPARE(int(bar.kind(a)), kind);
        QCOMPARE(bar.autoEnable(a), autoEnable);
        if (Menueleiste1::Kind(kind) == Menueleiste1::Kind::Separator) {
            QVERIFY(a->isSeparator());
        } else {
            QCOMPARE(shownText(a->text()), text);
            QCOMPARE(QKeySequence::mnemonic(a->text()), QKeySequence(QStringLiteral("Alt+") + accessKey));
            QCOMPARE(a->shortcut(), shortcut);
            // The tooltip Qt makes from the text shows no '&' either (nor the dots).
            QVERIFY(!a->toolTip().contains(QLatin1Char('&')));
            QVERIFY(text.startsWith(a->toolTip()));
        }
    }

    // No two items of one menu, and no two menu titles, share an access key: one key press
    // chooses one item.
    void accessKeysDifferWithinAMenu()
    {
        Menueleiste1 &bar = Menueleiste1::instance();
        QList<QList<QAction *>> groups;
        QList<QAction *> titles;
        for (QMenu *menu : bar.menus()) {
            titles.append(menu->menuAction());
            groups.append(menu->actions());
        }
        groups.append(titles);
        for (const QList<QAction *> &group : groups) {
            QHash<QKeySequence, QString> seen;
            for (const QAction *a : group) {
                if (a->isSeparator())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                QVERIFY2(!key.isEmpty(), qPrintable(a->text() + QStringLiteral(" has no access key")));
                QVERIFY2(!seen.contains(key),
                         qPrintable(a->text() + QStringLiteral(" shares its key with ") + seen.value(key)));
                seen.insert(key, a->text());
            }
        }
    }

    // Alt and a title's letter open that menu in the window's bar.
    void menusOpenByTheirAltKey_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::newRow("Alt+A") << Qt::Key_A << "AblageMenu"
                               << "Ablage";
        QTest::newRow("Alt+B") << Qt::Key_B << "BearbeitenMenu"
                               << "Bearbeiten";
        QTest::newRow("Alt+F") << Qt::Key_F << "FensterMenu"
                               << "Fenster";
    }
    void menusOpenByTheirAltKey()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QMenu *m = Menueleiste1::instance().Child(menu);
        QCOMPARE(shownText(m->title()), title);
        FensterMain *main = activeMain();
        QTest::keyClick(main, key, Qt::AltModifier);
        QTRY_VERIFY(m->isVisible());
        QCOMPARE(main->menuBar()->activeAction(), m->menuAction());
        QTest::keyClick(m, Qt::Key_Escape);
        QTRY_VERIFY(!m->isVisible());
    }

    // An open menu's item is chosen by its letter, as the mouse would choose it.
    void itemsChosenByTheirKey_data()
    {
        QTest::addColumn<Qt::Key>("menuKey");
        QTest::addColumn<Qt::Key>("itemKey");
        QTest::addColumn<QString>("window");
        QTest::newRow("Alt+F, P: Über ProteinSentinel...") << Qt::Key_F << Qt::Key_P << "WindowUeber";
        QTest::newRow("Alt+F, S: Statistik anzeigen...") << Qt::Key_F << Qt::Key_S << "FensterStatistik";
        QTest::newRow("Alt+A, E: Einstellungen...") << Qt::Key_A << Qt::Key_E << "FensterEinstellung";
    }
    void itemsChosenByTheirKey()
    {
        QFETCH(Qt::Key, menuKey);
        QFETCH(Qt::Key, itemKey);
        QFETCH(QString, window);
        FensterMain *main = activeMain();
        QTest::keyClick(main, menuKey, Qt::AltModifier);
        QMenu *open = nullptr;
        QTRY_VERIFY((open = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QTest::keyClick(open, itemKey);
        QTRY_VERIFY(shownWindow(window));
        QVERIFY(!open->isVisible());
    }

    // Alt pressed and released alone enters the bar with its first menu marked, as the
    // arrow keys then move the mark and Down opens the marked menu.
    void altAloneMarksTheFirstMenu()
    {
        FensterMain *main = activeMain();
        QMenuBar *bar = main->menuBar();
        const QList<QMenu *> menus = Menueleiste1::instance().menus();
        QVERIFY(!marked(bar, menus.at(0)->menuAction()));
        QTest::keyClick(main, Qt::Key_Alt);
        QTRY_COMPARE(bar->activeAction(), menus.at(0)->menuAction());
        QVERIFY(marked(bar, menus.at(0)->menuAction()));
        QVERIFY(!marked(bar, menus.at(1)->menuAction()));
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->activeAction(), menus.at(1)->menuAction());
        QVERIFY(marked(bar, menus.at(1)->menuAction()));
        QVERIFY(!marked(bar, menus.at(0)->menuAction()));
        QTest::keyClick(bar, Qt::Key_Down);
        QTRY_VERIFY(menus.at(1)->isVisible());
        QTest::keyClick(menus.at(1), Qt::Key_Escape);
        QTRY_VERIFY(!menus.at(1)->isVisible());
        // Escape again leaves the bar: nothing marked, the keys back where they were.
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!bar->activeAction());
        QVERIFY(!marked(bar, menus.at(0)->menuAction()));
        QVERIFY(!marked(bar, menus.at(1)->menuAction()));
    }

    void threeMenusBuiltOnce()
    {
        Menueleiste1 &first = Menueleiste1::instance();
        QCOMPARE(&Menueleiste1::instance(), &first);
        QCOMPARE(first.menus().size(), 3);
        QCOMPARE(first.menus().at(0)->title(), QStringLiteral("&Ablage"));
        QCOMPARE(first.menus().at(1)->title(), QStringLiteral("&Bearbeiten"));
        QCOMPARE(first.menus().at(2)->title(), QStringLiteral("&Fenster"));
        QCOMPARE(first.menus().at(0)->actions().size(), 10);
        QCOMPARE(first.menus().at(1)->actions().size(), 8);
        QCOMPARE(first.menus().at(2)->actions().size(), 6);
        QCOMPARE(Menueleiste1::DateiSchliessen(), first._Lookup(QStringLiteral("DateiSchließen")));
        QCOMPARE(Menueleiste1::MenuFileUpdate(), first._Lookup(QStringLiteral("MenuFileUpdate")));
    }

    // The main window's bar and the settings window's bar show the very same items; the
    // checkpoint item's check mark shows the program's checkpoint state.
    void oneItemThroughEveryBar()
    {
        FensterMain *main = FensterMain::instance();
        FensterEinstellung *settings = FensterEinstellung::instance();
        QAction *viaMain = findIn(main->menuBar(), QStringLiteral("MenuFileCheckpoint"));
        QAction *viaSettings = findIn(settings->menuBar(), QStringLiteral("MenuFileCheckpoint"));
        QVERIFY(viaMain);
        QCOMPARE(viaMain, Menueleiste1::MenuFileCheckpoint());
        QCOMPARE(viaSettings, viaMain);
        QVERIFY(!App::CheckpointIsSet()); // off at every start
        Menueleiste1::instance().updateEnabling(main);
        QVERIFY(!viaMain->isChecked());
        Eigenschaften.CheckpointOn = true;
        Menueleiste1::instance().updateEnabling(settings);
        QVERIFY(Menueleiste1::MenuFileCheckpoint()->isChecked());
        QVERIFY(viaSettings->isChecked());
        QVERIFY(App::CheckpointIsSet());
    }

    // Which items are enabled with which window in front.
    void enabling_data()
    {
        QTest::addColumn<QString>("front");
        QTest::addColumn<bool>("checkpoint");
        QTest::addColumn<QStringList>("extra"); // enabled beyond the application's items

        const QStringList mainItems{QStringLiteral("DateiSchließen"), QStringLiteral("MenuFileMenuClearFoldingArray"),
                                    QStringLiteral("MenuFileUpdate"), QStringLiteral("MenuFileCheckpoint"),
                                    QStringLiteral("BearbeitenAnsicht")};
        QTest::newRow("no window") << "none" << false << QStringList{};
        QTest::newRow("no window, checkpoint set") << "none" << true << QStringList{};
        QTest::newRow("main window") << "main" << false << mainItems;
        QTest::newRow("main window, checkpoint set")
            << "main" << true << (mainItems + QStringList{QStringLiteral("MenuFileCheckpointReset")});
        QTest::newRow("settings window") << "settings" << false << QStringList{QStringLiteral("DateiSchließen")};
        QTest::newRow("settings window, checkpoint set")
            << "settings" << true << QStringList{QStringLiteral("DateiSchließen")};
        QTest::newRow("about window") << "about" << true << QStringList{QStringLiteral("DateiSchließen")};
    }
    void enabling()
    {
        QFETCH(QString, front);
        QFETCH(bool, checkpoint);
        QFETCH(QStringList, extra);
        Eigenschaften.CheckpointOn = checkpoint;
        QWidget *window = nullptr;
        if (front == QLatin1String("main"))
            window = FensterMain::instance();
        else if (front == QLatin1String("settings"))
            window = FensterEinstellung::instance();
        else if (front == QLatin1String("about"))
            window = WindowUeber::instance();
        Menueleiste1::instance().updateEnabling(window);

        QSet<QString> expected = applicationItems();
        for (const QString &name : extra)
            expected.insert(name);
        QCOMPARE(enabledItems(), expected);
    }

    // "Details einblenden..." follows the list's selection and its focus.
    void detailsFollowsSelectionAndFocus()
    {
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID1"), QStringLiteral("10.0.0.1"), QStringLiteral("1"),
                                                 QStringLiteral("anna"), QStringLiteral("1"), QStringLiteral("1"),
                                                 QStringLiteral("p1"), QString(), QString(), QStringLiteral("45 %")});
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        Menueleiste1 &bar = Menueleiste1::instance();
        bar.updateEnabling(main);
        QVERIFY(!item("MenuFileDetails")->isEnabled());

        QVERIFY(main->ListBox1->model());
        QCOMPARE(main->ListBox1->model()->rowCount(), 1);
        main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(0, 0));
        bar.updateEnabling(main);
        QVERIFY(item("MenuFileDetails")->isEnabled());

        // The list's focus: gaining it enables the item, losing it disables it.
        main->ListBox1->clearSelection();
        bar.updateEnabling(main);
        QVERIFY(!item("MenuFileDetails")->isEnabled());
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->ListBox1->setFocus();
        QTRY_VERIFY(item("MenuFileDetails")->isEnabled());
        main->centralWidget()->setFocus();
        QTRY_VERIFY(!item("MenuFileDetails")->isEnabled());
    }

    // The keys go back where they were: once a menu closed without a choice, or a window opened
    // from a menu closed again, the list has the keys as before (its frame shows, and the arrow
    // keys move in it), also where the menus were reached from a marked menu title (Alt+A,
    // Escape, then another title's access key).
    void keysGoBackWhereTheyWere_data()
    {
        QTest::addColumn<QString>("keys");   // as the user types them, one after the other
        QTest::addColumn<QString>("window"); // the window the next to last key opens ("": none)
        QTest::newRow("Alt+A, Escape, Alt+B, D, Escape: Darstellungsoptionen") << "Alt+A Esc Alt+B D Esc"
                                                                               << "FensterAnsicht";
        QTest::newRow("Alt+A, Escape, Alt+F, S, Escape: Statistik") << "Alt+A Esc Alt+F S Esc"
                                                                    << "FensterStatistik";
        QTest::newRow("Alt+F, P, Escape: Über ProteinSentinel") << "Alt+F P Esc"
                                                                << "WindowUeber";
        QTest::newRow("Alt+A, E, Escape: Einstellungen") << "Alt+A E Esc"
                                                         << "FensterEinstellung";
        QTest::newRow("Ctrl+2, Escape: Statistik") << "Ctrl+2 Esc"
                                                   << "FensterStatistik";
        QTest::newRow("Alt+A, Escape, Escape: no choice") << "Alt+A Esc Esc"
                                                          << "";
        QTest::newRow("Alt+A, Escape, Alt+B, Escape, Escape: no choice") << "Alt+A Esc Alt+B Esc Esc"
                                                                         << "";
    }
    void keysGoBackWhereTheyWere()
    {
        QFETCH(QString, keys);
        QFETCH(QString, window);
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        for (const char *id : {"1", "2"}) {
            QStringList row(FcaColumnCount);
            row[FcaSenderID] = QStringLiteral("S") + QLatin1String(id);
            row[FcaIPAddress] = QStringLiteral("10.0.0.") + QLatin1String(id);
            row[FcaMachineID] = QLatin1String(id);
            row[FcaClientStatus] = QStringLiteral("1");
            row[FcaProgress] = QStringLiteral("45 %");
            row[FcaComputerName] = QStringLiteral("PC") + QLatin1String(id);
            Eigenschaften.FoldingClientArray.addRow(row);
        }
        FensterMain *main = activeMain();
        main->Update_ListBox();
        QTreeView *list = main->ListBox1;
        QCOMPARE(list->model()->rowCount(), 2);
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), list);
        auto *frame = main->findChild<QWidget *>(QStringLiteral("ListBox1FocusFrame"));
        QVERIFY(frame);
        QTRY_VERIFY(frame->isVisible());

        const QStringList typed = keys.split(QLatin1Char(' '));
        for (int i = 0; i < typed.size(); ++i) {
            const QKeyCombination key = QKeySequence::fromString(typed.at(i), QKeySequence::PortableText)[0];
            // At the open menu, else at the control that has the keys, else at the active window.
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QVERIFY2(target, qPrintable(typed.at(i)));
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            if (i == typed.size() - 2 && !window.isEmpty()) {
                QTRY_VERIFY2(QApplication::activeWindow() && QApplication::activeWindow()->objectName() == window,
                             qPrintable(window));
            }
        }
        if (!window.isEmpty())
            QTRY_VERIFY(!shownWindow(window));
        QVERIFY(!QApplication::activePopupWidget());

        QTRY_COMPARE(QApplication::activeWindow(), main);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QTRY_VERIFY(frame->isVisible());
        QVERIFY(!main->menuBar()->activeAction());
        QVERIFY(!list->selectionModel()->hasSelection());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(list->selectionModel()->hasSelection());
    }

    // With one client in the list and none selected, the keys alone open its details: the first
    // arrow key selects the row, and "Details einblenden..." (Ctrl+I) opens the sheet on it.
    void detailsByKeysAlone_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Home") << int(Qt::Key_Home);
        QTest::newRow("End") << int(Qt::Key_End);
    }
    void detailsByKeysAlone()
    {
        QFETCH(int, key);
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID1"), QStringLiteral("10.0.0.1"), QStringLiteral("1"),
                                                 QStringLiteral("anna"), QStringLiteral("1"), QStringLiteral("1"),
                                                 QStringLiteral("p1"), QString(), QString(), QStringLiteral("45 %")});
        FensterMain *main = activeMain();
        main->Update_ListBox();
        QTreeView *list = main->ListBox1;
        QCOMPARE(list->model()->rowCount(), 1);
        // The keys come to the list (the row has them, none is selected).
        list->clearFocus();
        list->setFocus(Qt::TabFocusReason);
        QVERIFY(!list->selectionModel()->hasSelection());

        QTest::keyClick(list, Qt::Key(key));
        QVERIFY(list->selectionModel()->isRowSelected(0, QModelIndex()));
        QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(shownWindow(QStringLiteral("FensterInfoSheet")));
    }

    // A choice runs the frontmost window's handler, or else the application's.
    void dispatchToTheFrontmostWindow()
    {
        Menueleiste1 &bar = Menueleiste1::instance();
        FensterMain *main = FensterMain::instance();
        FensterEinstellung *settings = FensterEinstellung::instance();
        QPointer<FensterMain> mainGuard(main);

        bar.updateEnabling(settings);
        QVERIFY(bar.dispatch(QStringLiteral("DateiSchließen")));
        QVERIFY(!FensterEinstellung::ifOpen()); // only the settings window closed
        QVERIFY(FensterMain::ifOpen());

        bar.updateEnabling(main);
        item("DateiSchließen")->trigger();
        QVERIFY(!FensterMain::ifOpen());

        // With no window in front, nothing is bound to "Schließen"; the application's
        // handlers still serve their items. ("Übersicht anzeigen..." takes the way of a later
        // start, which waits for the open sequence: the application's tests run it.)
        bar.updateEnabling(nullptr);
        QVERIFY(!bar.dispatch(QStringLiteral("DateiSchließen")));
        item("FensterStatistikanzeigen")->trigger();
        QVERIFY(FensterStatistik::ifOpen());
        item("MenuFileberProteinSentinel")->trigger();
        QVERIFY(WindowUeber::ifOpen());
        item("AppleEinstellungen")->trigger();
        QVERIFY(FensterEinstellung::ifOpen());
    }

    // A shortcut brings the items up to date for the window in front before it matches.
    void shortcutUsesTheWindowInFront()
    {
        FensterMain *main = FensterMain::instance();
        Menueleiste1::instance().updateEnabling(nullptr); // "Schließen" disabled now
        QVERIFY(!item("DateiSchließen")->isEnabled());
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!FensterMain::ifOpen());
    }

    void webPagesGoThroughTheBrowser()
    {
        Menueleiste1 &bar = Menueleiste1::instance();
        bar.updateEnabling(nullptr);
        item("MenuFileNewVersion")->trigger();
        item("MenuFilePTSNWebSite")->trigger();
        item("MenuFileFah")->trigger();
        const QList<QUrl> opened = Browser::opened();
        QCOMPARE(opened.size(), 3);
        QVERIFY(opened[0].toString().endsWith(QLatin1String("/software/ptsn/version/version.phtml?VersionVar=1.7.0")));
        QVERIFY(opened[1].toString().endsWith(QLatin1String("/software/ptsn/ptsn.html")));
        QCOMPARE(opened[2], WebAddresses::fahHomePage());
    }

    // Setting the checkpoint: "0:" and the progress percent in every real row.
    void checkpointMarks_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("mark");
        QTest::newRow("45 %") << "45 %"
                              << "0:45";
        QTest::newRow("100 %") << "100 %"
                               << "0:100";
        QTest::newRow("unknown") << "?"
                                 << "0:";
        QTest::newRow("empty") << ""
                               << "0:";
        QTest::newRow("0 %") << "0 %"
                             << "0:0";
    }
    void checkpointMarks()
    {
        QFETCH(QString, progress);
        QFETCH(QString, mark);
        TextTable &t = Eigenschaften.FoldingClientArray;
        QStringList row(FcaColumnCount);
        row[FcaSenderID] = QStringLiteral("ID1");
        row[FcaProgress] = progress;
        row[FcaClientStatus] = QStringLiteral("1");
        row[FcaLastUpdateTime] = QString::number(Clock::nowTotalSeconds()); // fresh: the list leaves it
        row[FcaCheckpointMark] = QStringLiteral("3:12");
        t.addRow(row);
        const QStringList before = t.row(0);
        // Chosen with the main window in front (only a window enables the item).
        Menueleiste1::instance().updateEnabling(FensterMain::instance());
        item("MenuFileCheckpoint")->trigger();
        QVERIFY(App::CheckpointIsSet());
        QCOMPARE(t.cell(0, FcaCheckpointMark), mark);
        QStringList after = t.row(0);
        after[FcaCheckpointMark] = before[FcaCheckpointMark];
        QCOMPARE(after, before);                                          // every other column unchanged
        QCOMPARE(t.cell(t.highestIndex(), FcaCheckpointMark), QString()); // the spare row is never marked
        // The check mark shows the state; choosing the item again turns both off, the mark stays.
        QVERIFY(item("MenuFileCheckpoint")->isChecked());
        item("MenuFileCheckpoint")->trigger();
        QVERIFY(!App::CheckpointIsSet());
        QVERIFY(!item("MenuFileCheckpoint")->isChecked());
        QCOMPARE(t.cell(0, FcaCheckpointMark), mark);
    }

    // Toggle on, toggle off (date and marks stay), reset (everything restamped).
    void checkpointToggleAndReset()
    {
        TextTable &t = Eigenschaften.FoldingClientArray;
        Eigenschaften.CheckpointSetDate.reset();
        QStringList row(FcaColumnCount);
        row[FcaProgress] = QStringLiteral("20 %");
        t.addRow(row);
        row[FcaProgress] = QStringLiteral("70 %");
        t.addRow(row);

        Clock::setFixedNow(1000);
        QVERIFY(!m_app->_MenuFileCheckpoint_Action());
        QVERIFY(App::CheckpointIsSet());
        QCOMPARE(Eigenschaften.CheckpointSetDate, std::optional<qint64>(1000));
        QCOMPARE(t.cell(0, FcaCheckpointMark), QStringLiteral("0:20"));
        QCOMPARE(t.cell(1, FcaCheckpointMark), QStringLiteral("0:70"));

        t.setCell(0, FcaProgress, QStringLiteral("30 %"));
        Clock::setFixedNow(2000);
        QVERIFY(!m_app->_MenuFileCheckpoint_Action());
        QVERIFY(!App::CheckpointIsSet());
        QCOMPARE(Eigenschaften.CheckpointSetDate, std::optional<qint64>(1000));
        QCOMPARE(t.cell(0, FcaCheckpointMark), QStringLiteral("0:20"));

        Clock::setFixedNow(3000);
        QVERIFY(!m_app->_MenuFileCheckpointReset_Action());
        QVERIFY(App::CheckpointIsSet());
        QCOMPARE(Eigenschaften.CheckpointSetDate, std::optional<qint64>(3000));
        QCOMPARE(t.cell(0, FcaCheckpointMark), QStringLiteral("0:30"));
        QCOMPARE(t.cell(1, FcaCheckpointMark), QStringLiteral("0:70"));
        // Reset while set restamps again.
        t.setCell(1, FcaProgress, QStringLiteral("75 %"));
        Clock::setFixedNow(4000);
        m_app->_MenuFileCheckpointReset_Action();
        QCOMPARE(Eigenschaften.CheckpointSetDate, std::optional<qint64>(4000));
        QCOMPARE(t.cell(1, FcaCheckpointMark), QStringLiteral("0:75"));
        Clock::setFixedNow(std::nullopt);
    }

    // With no client the checkpoint only stamps the date and the check mark; an open main
    // window rebuilds its list, a closed one is not opened.
    void checkpointRefreshesOpenViewsOnly()
    {
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        m_app->_MenuFileCheckpoint_Action();
        QVERIFY(App::CheckpointIsSet());
        QCOMPARE(Eigenschaften.FoldingClientArray.highestIndex(), 0);
        QVERIFY(!FensterMain::ifOpen());

        FensterMain *main = FensterMain::instance();
        QVERIFY(main->clientList());
        const int before = main->clientList()->rebuildCount();
        m_app->_MenuFileCheckpointReset_Action();
        QCOMPARE(main->clientList()->rebuildCount(), before + 1);
    }

    void updateRequestWithoutSocket()
    {
        QVERIFY(!m_app->UDPCommSocket);
        QVERIFY(!m_app->_MenuFileUpdate_Action()); // nothing to ask, nothing fails
    }

    // Last: the application takes the quit path.
    void quitItemAsksTheApplication()
    {
        QSignalSpy spy(&Menueleiste1::instance(), &Menueleiste1::quitRequested);
        Menueleiste1::instance().updateEnabling(nullptr);
        QVERIFY(item("AblageBeenden")->isEnabled());
        item("AblageBeenden")->trigger();
        QCOMPARE(spy.count(), 1);
        QVERIFY(m_app->isClosing());
        QVERIFY(!m_app->quitIsForced());
    }
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
