#include "app/App.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "platform/Volumes.h"
#include "state/Eigenschaften.h"
#include "support/WindowTestApp.h"
#include "ui/common/FolderDialog.h"
#include "ui/detail/FensterAnsicht.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"
#include "ui/settings/ConnectionRules.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/SettingsClientsPage.h"
#include "ui/settings/SettingsConnectionPage.h"
#include "ui/settings/SettingsGeneralPage.h"
#include "ui/settings/WindowUeber.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>

namespace {

void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window in front with the keyboard, as the user has it after opening it.
bool activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// A key as the user presses it: at the control that has the keyboard focus, else at the
// active window.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

QWidget *itemButton(FensterEinstellung *w, int item)
{
    return w->Toolbar->widgetForAction(w->ToolbarItem1[item]);
}

QList<bool> markedItems(FensterEinstellung *w)
{
    QList<bool> checked;
    for (QAction *item : std::as_const(w->ToolbarItem1))
        checked << item->isChecked();
    return checked;
}

// The pixels one pixel outside the widget, in the middle of each of its sides, as its parent
// shows them.
QList<QRgb> around(const QWidget *widget)
{
    const QImage image = widget->parentWidget()->grab().toImage();
    const QRect r = widget->geometry();
    const QPoint c = r.center();
    return {image.pixel(r.left() - 1, c.y()), image.pixel(r.right() + 1, c.y()), image.pixel(c.x(), r.top() - 1),
            image.pixel(c.x(), r.bottom() + 1)};
}

} // namespace

// The windows from the keyboard: the settings window's pages and toolbar items, its colour
// group, and Escape in the settings, network statistics and About windows. No socket: the
// application object is made but never opened.
class TestWindowKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;
    QTemporaryDir m_volume;

    static FensterEinstellung *openSettings(int page)
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(page);
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_app = TestSupport::makeWindowTestApp();
        FolderDialog::setTestMode(true);
        QVERIFY(m_volume.isValid());
    }

    void init()
    {
        TestSupport::resetAsOpened();
        MessageBox::clearShown();
        FolderDialog::clearShown();
        Browser::clearOpened();
        // One empty volume to search: a search ends at once.
        Volumes::setTestVolumes({{m_volume.path(), QStringLiteral("Test"), "ext4"}});
    }

    void cleanup()
    {
        // A window a test left refusing to close is put right first.
        TestSupport::putSettingsWindowRight();
        closeAll();
        QVERIFY(!FensterEinstellung::ifOpen());
        QVERIFY(!FensterStatistik::ifOpen());
        QVERIFY(!WindowUeber::ifOpen());
    }

    void cleanupTestCase()
    {
        Volumes::clearTestVolumes();
        m_app.reset();
    }

    // ---- the settings window's pages ----

    // Ctrl+Tab and Ctrl+PgDn choose the next toolbar item, Ctrl+Shift+Tab and Ctrl+PgUp the one
    // before, wrapping around as in a tab widget; from the welcome page the first or the last.
    // The control with the focus keeps its value (a pop-up menu or a slider would take
    // Ctrl+PgDn for itself), and the item is chosen as a click chooses it.
    void pageKeys_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus"); // the control with the keyboard focus
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        // Shift+Tab arrives as Backtab from the X server.
        QTest::newRow("Ctrl+Tab, general page") << 0 << "CheckBoxHideOnDeact" << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+Tab, last page: the first") << 2 << "EditFieldUDP" << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+PgDn, clients page") << 1 << "ListBox1" << int(Qt::Key_PageDown) << ctrl << 2;
        QTest::newRow("Ctrl+PgDn from a pop-up menu") << 0 << "PopupMenuDockMode" << int(Qt::Key_PageDown) << ctrl << 1;
        QTest::newRow("Ctrl+PgDn from a slider, last page: the first")
            << 2 << "Slider1" << int(Qt::Key_PageDown) << ctrl << 0;
        QTest::newRow("Ctrl+Shift+Tab, first page: the last")
            << 0 << "SliderTransparency" << int(Qt::Key_Backtab) << ctrlShift << 2;
        QTest::newRow("Ctrl+Shift+Tab, clients page") << 1 << "ListBox1" << int(Qt::Key_Backtab) << ctrlShift << 0;
        QTest::newRow("Ctrl+PgUp from a pop-up menu, first page: the last")
            << 0 << "PopupMenuDockMode" << int(Qt::Key_PageUp) << ctrl << 2;
        QTest::newRow("Ctrl+PgUp from a line edit") << 2 << "EditFieldMCGroup" << int(Qt::Key_PageUp) << ctrl << 1;
        QTest::newRow("Ctrl+Tab, welcome page: the first") << 3 << "PushButton4" << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+PgUp, welcome page: the last")
            << 3 << "PushButtonAddNow" << int(Qt::Key_PageUp) << ctrl << 2;
    }
    void pageKeys()
    {
        QFETCH(int, page);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        FensterEinstellung *w = openSettings(page);
        QVERIFY(activate(w));
        auto *control = w->PagePanel1->widget(page)->findChild<QWidget *>(focus);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        const int dockMode = w->PageGeneral->PopupMenuDockMode->currentIndex();
        const int transparency = w->PageGeneral->SliderTransparency->value();
        const int minutes = w->PageConnection->Slider1->value();
        QSignalSpy clicked(w->ToolbarItem1[expected], &QAction::triggered);

        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->page(), expected);
        QCOMPARE(clicked.size(), 1);
        QList<bool> marked{false, false, false};
        marked[expected] = true;
        QCOMPARE(markedItems(w), marked);
        QCOMPARE(w->targetHeight(), w->pageHeight(expected));
        QCOMPARE(w->PageGeneral->PopupMenuDockMode->currentIndex(), dockMode);
        QCOMPARE(w->PageGeneral->SliderTransparency->value(), transparency);
        QCOMPARE(w->PageConnection->Slider1->value(), minutes);
        // The keyboard moved to the page shown.
        QVERIFY(QApplication::focusWidget());
        QVERIFY(w->PagePanel1->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    }

    // A page left by the keyboard is left as by a click on an item: with a port that is not
    // valid the page changes (the check is the close's), and the close is still refused.
    void pageKeysLeaveAPageAsAClickDoes_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Ctrl+Tab") << true;
    }
    void pageKeysLeaveAPageAsAClickDoes()
    {
        QFETCH(bool, byKey);
        FensterEinstellung *w = openSettings(FensterEinstellung::ConnectionPage);
        QVERIFY(activate(w));
        QLineEdit *port = w->PageConnection->EditFieldUDP;
        port->setFocus(Qt::TabFocusReason);
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("80"));
        if (byKey)
            press(Qt::Key_Tab, Qt::ControlModifier);
        else
            QTest::mouseClick(itemButton(w, 0), Qt::LeftButton);
        QCOMPARE(w->page(), int(FensterEinstellung::GeneralPage));
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(port->text(), QStringLiteral("80"));
        QVERIFY(!w->close());
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(w->page(), int(FensterEinstellung::ConnectionPage));
    }

    // Tab reaches the three toolbar items, and besides them only the controls of the page shown.
    void tabReachesTheToolbarItems_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("general") << int(FensterEinstellung::GeneralPage);
        QTest::newRow("clients") << int(FensterEinstellung::ClientsPage);
        QTest::newRow("connection") << int(FensterEinstellung::ConnectionPage);
        QTest::newRow("welcome") << int(FensterEinstellung::WelcomePage);
    }
    void tabReachesTheToolbarItems()
    {
        QFETCH(int, page);
        FensterEinstellung *w = openSettings(page);
        QVERIFY(activate(w));
        QWidget *shown = w->PagePanel1->currentWidget();
        QList<QWidget *> reached;
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (!reached.contains(focus))
                reached << focus;
        }
        for (int item = 0; item < 3; ++item)
            QVERIFY2(reached.contains(itemButton(w, item)), qPrintable(QString::number(item)));
        for (QWidget *focus : std::as_const(reached)) {
            const bool onItem = focus->parentWidget() == w->Toolbar;
            QVERIFY2(onItem || shown->isAncestorOf(focus), qPrintable(focus->objectName()));
        }
        QCOMPARE(w->page(), page); // Tab chose nothing
    }

    // Space, Return and Enter on a toolbar item choose it, as a click does; on the welcome page
    // Return on an item is the item's, not the default button's.
    void itemsChosenByKey_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Space") << 0 << 1 << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Return") << 0 << 2 << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << 2 << 1 << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Return on the shown page's item") << 1 << 1 << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Return, welcome page") << 3 << 2 << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Space, welcome page") << 3 << 0 << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void itemsChosenByKey()
    {
        QFETCH(int, page);
        QFETCH(int, item);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FensterEinstellung *w = openSettings(page);
        QVERIFY(activate(w));
        // The item as Tab reaches it.
        QWidget *button = itemButton(w, item);
        for (int i = 0; i < 40 && QApplication::focusWidget() != button; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QSignalSpy clicked(w->ToolbarItem1[item], &QAction::triggered);

        press(key, Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(w->page(), item);
        QList<bool> marked{false, false, false};
        marked[item] = true;
        QCOMPARE(markedItems(w), marked);
        QCOMPARE(QApplication::focusWidget(), button); // the keyboard stays on the toolbar
    }

    // Return and Enter press the button that has the keys, as Space does and as in every dialog:
    // on the settings pages, on the welcome page beside its default button, and in the network
    // statistics.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("window"); // "Einstellungen" or "Statistik"
        QTest::addColumn<int>("page");       // the settings page, or the statistics tab
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int none = int(Qt::NoModifier);
        const int keypad = int(Qt::KeypadModifier);
        const int returnKey = int(Qt::Key_Return);
        const int enter = int(Qt::Key_Enter);
        QTest::newRow("Manuell Auswählen..., Return") << "Einstellungen" << 1 << "PushButtonAdd" << returnKey << none;
        QTest::newRow("Manuell Auswählen..., Enter") << "Einstellungen" << 1 << "PushButtonAdd" << enter << keypad;
        QTest::newRow("Entfernen, Return") << "Einstellungen" << 1 << "PushButtonRemove" << returnKey << none;
        QTest::newRow("Durchsuchen, Return") << "Einstellungen" << 1 << "PushButtonSearch" << returnKey << none;
        QTest::newRow("Standard of the send period, Return")
            << "Einstellungen" << 2 << "PushButton3" << returnKey << none;
        QTest::newRow("Standard of the port, Enter") << "Einstellungen" << 2 << "PushButton1" << enter << keypad;
        QTest::newRow("welcome page, ProteinSentinel Website, Return")
            << "Einstellungen" << 3 << "PushButton4" << returnKey << none;
        QTest::newRow("welcome page, Folding@Home Website, Enter")
            << "Einstellungen" << 3 << "PushButton5" << enter << keypad;
        QTest::newRow("welcome page, Clients jetzt hinzufügen, Return")
            << "Einstellungen" << 3 << "PushButtonAddNow" << returnKey << none;
        QTest::newRow("Statistik, Alle Clients rücksetzen, Return")
            << "Statistik" << 2 << "PushButton1" << returnKey << none;
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Eigenschaften.PrefLocalClientsArrayUnavailableClients.add(QStringLiteral("/weg/client.cfg"));
        QWidget *w = nullptr;
        FensterEinstellung *settings = nullptr;
        if (window == QLatin1String("Statistik")) {
            FensterStatistik *s = FensterStatistik::instance();
            s->TabPanel1->setCurrentIndex(page);
            w = s;
        } else {
            settings = openSettings(page);
            w = settings;
            SettingsClientsPage *clients = settings->LocalClientsPage;
            // What makes the button usable: a row chosen for "Entfernen", a volume for "Durchsuchen".
            if (button == QLatin1String("PushButtonRemove"))
                clients->ListBoxNAClients->setCurrentItem(clients->ListBoxNAClients->topLevelItem(0));
            if (button == QLatin1String("PushButtonSearch"))
                clients->VolumePopupMenu->setCurrentIndex(0);
        }
        auto *b = w->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        QVERIFY(activate(w));
        QVERIFY(b->isEnabled());
        b->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), b);
        QSignalSpy clicked(b, &QAbstractButton::clicked);

        press(key, Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(clicked.size(), 1);
        if (button == QLatin1String("PushButtonAdd"))
            QCOMPARE(FolderDialog::shown().size(), 1);
        if (button == QLatin1String("PushButtonRemove"))
            QTRY_COMPARE(settings->LocalClientsPage->ListBoxNAClients->topLevelItemCount(), 0);
        if (button == QLatin1String("PushButton4") || button == QLatin1String("PushButton5")) {
            QCOMPARE(Browser::opened().size(), 1);
            QCOMPARE(settings->page(), int(FensterEinstellung::WelcomePage)); // not the default button's
        }
        if (button == QLatin1String("PushButtonAddNow"))
            QCOMPARE(settings->page(), int(FensterEinstellung::ClientsPage));
        if (settings)
            QTRY_VERIFY(!settings->searchRunning());
    }

    // ---- the keys are seen ----

    // The control that has the keys when a window opens shows it, as it does once Tab has moved
    // the keys: the style is asked to draw its keyboard focus.
    void firstControlShowsTheFocus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Statistik") << "Statistik";
        QTest::newRow("Darstellungsoptionen") << "Darstellungsoptionen";
        QTest::newRow("Einstellungen") << "Einstellungen";
        QTest::newRow("Über ProteinSentinel") << "About";
    }
    void firstControlShowsTheFocus()
    {
        QFETCH(QString, window);
        QWidget *w = nullptr;
        if (window == QLatin1String("Statistik"))
            w = FensterStatistik::instance();
        else if (window == QLatin1String("About"))
            w = WindowUeber::instance();
        else if (window == QLatin1String("Einstellungen"))
            w = openSettings(FensterEinstellung::GeneralPage);
        else
            w = FensterAnsicht::openFor(FensterMain::instance());
        QVERIFY(activate(w));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->window(), w);
        QStyleOption shown;
        shown.initFrom(focus);
        QVERIFY(shown.state.testFlag(QStyle::State_HasFocus));
        QVERIFY2(shown.state.testFlag(QStyle::State_KeyboardFocusChange), qPrintable(focus->objectName()));
    }

    // The list of missing clients shows that it has the keys also while it is empty: the frame
    // in the highlight colour surrounds it, as it surrounds the main list.
    void emptyListShowsTheFocus()
    {
        FensterEinstellung *w = openSettings(FensterEinstellung::ClientsPage);
        QVERIFY(activate(w));
        QTreeWidget *missing = w->LocalClientsPage->ListBoxNAClients;
        QCOMPARE(missing->topLevelItemCount(), 0);
        const QRgb highlight = missing->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        w->LocalClientsPage->ListBox1->setFocus(Qt::TabFocusReason);
        for (const QRgb pixel : around(missing))
            QVERIFY(pixel != highlight);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), missing);
        QTRY_COMPARE(around(missing), QList<QRgb>(4, highlight));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(!around(missing).contains(highlight));
    }

    // With no row selected, the first arrow key selects the row that has the keys (Home the first,
    // End the last), so that "Entfernen" can be reached from the keyboard alone.
    void firstKeySelectsARow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Home") << int(Qt::Key_Home);
        QTest::newRow("End") << int(Qt::Key_End);
        QTest::newRow("Right") << int(Qt::Key_Right);
    }
    void firstKeySelectsARow()
    {
        QFETCH(int, key);
        Eigenschaften.PrefLocalClientsArrayUnavailableClients.add(QStringLiteral("/weg/client.cfg"));
        FensterEinstellung *w = openSettings(FensterEinstellung::ClientsPage);
        QVERIFY(activate(w));
        SettingsClientsPage *clients = w->LocalClientsPage;
        QTreeWidget *missing = clients->ListBoxNAClients;
        QCOMPARE(missing->topLevelItemCount(), 1);
        clients->ListBox1->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), missing);
        QVERIFY(missing->selectedItems().isEmpty());
        QVERIFY(!clients->PushButtonRemove->isEnabled());

        press(key);
        QCOMPARE(missing->selectedItems().size(), 1);
        QVERIFY(clients->PushButtonRemove->isEnabled());
        // On to "Entfernen" and press it.
        for (int i = 0; i < 10 && QApplication::focusWidget() != clients->PushButtonRemove; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), clients->PushButtonRemove);
        press(Qt::Key_Space);
        QTRY_COMPARE(missing->topLevelItemCount(), 0);
    }

    // ---- the colour group ----

    // Tab (either way) reaches the colour group at its checked button, so that Space keeps
    // the group; the arrow keys move the check, and Tab then comes back to the new one.
    void tabReachesTheCheckedGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("Keine") << 0;
        QTest::newRow("group 3") << 3;
        QTest::newRow("group 7") << 7;
    }
    void tabReachesTheCheckedGroup()
    {
        QFETCH(int, group);
        Eigenschaften.PrefGroupSettingInteger = group;
        FensterEinstellung *w = openSettings(FensterEinstellung::GeneralPage);
        QVERIFY(activate(w));
        SettingsGeneralPage *g = w->PageGeneral;
        QRadioButton *checked = g->RadioButtonGruppe[size_t(group)];
        QVERIFY(checked->isChecked());

        // Backwards from the check box below the group.
        g->CheckBoxShowMainOnStart->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), checked);
        press(Qt::Key_Space);
        QVERIFY(checked->isChecked());
        QCOMPARE(w->GroupSettingInteger, group);
        // Forwards from the last toolbar item above it, and on to the check box.
        itemButton(w, 2)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), checked);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), g->CheckBoxShowMainOnStart);

        // An arrow key moves the check; Tab comes back to the button now checked.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Up);
        const int moved = w->GroupSettingInteger;
        QVERIFY(moved != group);
        QVERIFY(g->RadioButtonGruppe[size_t(moved)]->isChecked());
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), g->CheckBoxShowMainOnStart);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), g->RadioButtonGruppe[size_t(moved)]);
        press(Qt::Key_Space);
        QCOMPARE(w->GroupSettingInteger, moved);
    }

    // ---- Escape ----

    // Escape closes the window by the path of its close box, wherever the focus is: the window
    // is gone and its close steps ran.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus"); // empty: the window itself
        QTest::newRow("Statistik") << "Statistik" << 0 << "";
        QTest::newRow("Statistik, on its tabs") << "Statistik" << 0 << "tabs";
        QTest::newRow("Einstellungen, general page") << "Einstellungen" << 0 << "SliderTransparency";
        QTest::newRow("Einstellungen, clients page") << "Einstellungen" << 1 << "ListBox1";
        QTest::newRow("Einstellungen, port field") << "Einstellungen" << 2 << "EditFieldUDP";
        QTest::newRow("Einstellungen, group field") << "Einstellungen" << 2 << "EditFieldMCGroup";
        QTest::newRow("Einstellungen, toolbar") << "Einstellungen" << 2 << "item";
        QTest::newRow("Einstellungen, welcome page") << "Einstellungen" << 3 << "PushButton4";
        QTest::newRow("Über ProteinSentinel") << "About" << 0 << "";
    }
    void escapeCloses()
    {
        QFETCH(QString, window);
        QFETCH(int, page);
        QFETCH(QString, focus);
        QWidget *w = nullptr;
        QWidget *control = nullptr;
        if (window == QLatin1String("Statistik")) {
            auto *s = FensterStatistik::instance();
            w = s;
            if (!focus.isEmpty())
                control = s->TabPanel1->tabBar();
        } else if (window == QLatin1String("About")) {
            w = WindowUeber::instance();
        } else {
            FensterEinstellung *e = openSettings(page);
            w = e;
            e->PageConnection->Slider1->setValue(6);
            control = focus == QLatin1String("item") ? itemButton(e, 0)
                                                     : e->PagePanel1->widget(page)->findChild<QWidget *>(focus);
            QVERIFY(control);
        }
        QVERIFY(activate(w));
        if (control) {
            control->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), control);
        }
        QPointer<QWidget> open(w);

        press(Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!FensterStatistik::ifOpen());
        QVERIFY(!FensterEinstellung::ifOpen());
        QVERIFY(!WindowUeber::ifOpen());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!open); // released, as after its close box
        if (window == QLatin1String("Einstellungen"))
            QCOMPARE(Eigenschaften.PrefSendDataTimer, 6); // the close steps stored the values
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A value that is not valid keeps the settings window open on Escape as on its close box:
    // the message, the field selected on the connection page; Escape again once it is put
    // right closes it.
    void escapeKeepsAnInvalidSettingsWindowOpen_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("group");
        QTest::newRow("port typed, Escape in its field") << 2 << "80"
                                                         << "224.0.0.0";
        QTest::newRow("group, Escape on the general page") << 0 << "29179"
                                                           << "240.0.0.1";
    }
    void escapeKeepsAnInvalidSettingsWindowOpen()
    {
        QFETCH(int, page);
        QFETCH(QString, port);
        QFETCH(QString, group);
        FensterEinstellung *w = openSettings(FensterEinstellung::ConnectionPage);
        QVERIFY(activate(w));
        SettingsConnectionPage *c = w->PageConnection;
        c->EditFieldMCGroup->setText(group);
        c->EditFieldUDP->setFocus(Qt::TabFocusReason);
        c->EditFieldUDP->selectAll();
        QTest::keyClicks(c->EditFieldUDP, port);
        QCOMPARE(c->EditFieldUDP->text(), port);
        if (page != FensterEinstellung::ConnectionPage) {
            w->setPage(page);
            w->PageGeneral->CheckBoxHideOnDeact->setFocus(Qt::TabFocusReason);
        }
        const bool portWrong = port == QLatin1String("80");
        QLineEdit *wrong = portWrong ? c->EditFieldUDP : c->EditFieldMCGroup;

        press(Qt::Key_Escape);
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, ConnectionRules::message(portWrong ? ConnectionRules::Problem::Port
                                                                                    : ConnectionRules::Problem::Group));
        QCOMPARE(w->page(), int(FensterEinstellung::ConnectionPage));
        QCOMPARE(QApplication::focusWidget(), wrong);
        QCOMPARE(wrong->selectedText(), wrong->text());

        wrong->setText(portWrong ? QStringLiteral("30123") : QStringLiteral("239.1.2.3"));
        press(Qt::Key_Escape);
        QVERIFY(!FensterEinstellung::ifOpen());
        QCOMPARE(MessageBox::shown().size(), 1);
    }

    // While a volume search runs, Escape presses its stop button (the window's cancel button)
    // whichever page is shown, and the window stays open; afterwards Escape closes it.
    void escapeStopsARunningSearch_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("clients page") << int(FensterEinstellung::ClientsPage);
        QTest::newRow("general page") << int(FensterEinstellung::GeneralPage);
        QTest::newRow("connection page, port field") << int(FensterEinstellung::ConnectionPage);
    }
    void escapeStopsARunningSearch()
    {
        QFETCH(int, page);
        FensterEinstellung *w = openSettings(page);
        QVERIFY(activate(w));
        if (page == FensterEinstellung::ConnectionPage)
            w->PageConnection->EditFieldUDP->setFocus(Qt::TabFocusReason);
        SettingsClientsPage *clients = w->LocalClientsPage;
        // The page as a running search shows it.
        w->ChasingArrows1->show();
        clients->PushButtonStopSearch->show();
        QSignalSpy stopped(clients->PushButtonStopSearch, &QPushButton::clicked);

        press(Qt::Key_Escape);
        QCOMPARE(stopped.size(), 1);
        QVERIFY(clients->CancelSearch);
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QCOMPARE(w->page(), page);
        QVERIFY(MessageBox::shown().isEmpty());

        // The search ended.
        w->ChasingArrows1->hide();
        clients->PushButtonStopSearch->hide();
        press(Qt::Key_Escape);
        QVERIFY(!FensterEinstellung::ifOpen());
        QCOMPARE(stopped.size(), 1);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
