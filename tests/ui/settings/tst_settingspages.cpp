/*
 * Widget tests of the settings window: the controls and layout of its general and connection
 * pages, how they load preferences when the window opens and store them when it closes, and the
 * refused closes. Also covered are the requests a successful close sends through WindowLink,
 * closing for quit, the toolbar, the tooltips and the About window. State is shared across tests
 * through the global Eigenschaften and the singleton windows. init resets that state and clears
 * the recorded message boxes, and cleanup closes every top-level window so each test opens a fresh
 * settings window. Requests, connected only for a test's lifetime, turns the WindowLink signals
 * into an ordered log that tests compare against expected lists.
 */
#include "app/App.h"
#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "state/MainWindowFrame.h"
#include "state/Version.h"
#include "support/WindowTestApp.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/WindowLink.h"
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
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <memory>

namespace {

// Tooltips are rich text; this reduces one to its plain text so the wording can be compared.
QString plain(const QString &toolTip)
{
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText();
}

// Menus are left alone; after closing, deferred deletions are processed so windows deleted later
// are really gone before ifOpen is checked.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            w->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Records what the settings window asks the application for through WindowLink, in order
// (for as long as the recorder lives).
struct Requests
{
    // Entries are "timer N", "reopen" and "status", in the order the signals arrive.
    QStringList log;
    // Owns the connections: when the Requests object is destroyed, context goes with it and the
    // connections end, so no lambda runs with a dangling this.
    QObject context;
    // The window argument is not used; the signals are taken from the WindowLink singleton.
    void watch(FensterEinstellung *)
    {
        WindowLink *link = &WindowLink::instance();
        QObject::connect(link, &WindowLink::sendTimerRestartRequested, &context,
                         [this](int minutes) { log << QStringLiteral("timer %1").arg(minutes); });
        QObject::connect(link, &WindowLink::socketReopenRequested, &context, [this] { log << "reopen"; });
        QObject::connect(link, &WindowLink::updateAllRequested, &context, [this] { log << "status"; });
    }
};

} // namespace

// The settings window's general and connection pages, its close check and close steps,
// its toolbar, and the About window. No socket: the application object is made but never
// opened, so it restarts and reopens nothing.
class TestSettingsPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;

    // Gets the window from FensterEinstellung::instance() and switches it to the given page.
    static FensterEinstellung *open(int page = FensterEinstellung::GeneralPage)
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        w->setPage(page);
        return w;
    }

private Q_SLOTS:
    // One application object for the whole class, released in cleanupTestCase.
    void initTestCase() { m_app = TestSupport::makeWindowTestApp(); }

    void init()
    {
        TestSupport::resetAsOpened();
        MessageBox::clearShown();
    }

    void cleanup()
    {
        // A window a test left refusing to close is put right first.
        TestSupport::putSettingsWindowRight();
        closeAll();
        // Every test must end with the settings window closed, so the next one loads its
        // preferences anew.
        QVERIFY(!FensterEinstellung::ifOpen());
    }

    void cleanupTestCase() { m_app.reset(); }

    // ---- general page ----

    void generalPageControls()
    {
        FensterEinstellung *w = open();
        SettingsGeneralPage *g = w->PageGeneral;
        // The window's GroupBox1 is the page's own box, not a second one.
        QCOMPARE(w->GroupBox1, g->GroupBox1);
        QCOMPARE(g->GroupBox1->title(), QStringLiteral("Allgemeine Einstellungen"));
        QCOMPARE(g->StaticTextGroup->text(), QStringLiteral("Gruppe"));
        QCOMPARE(g->StaticTextGroupDescription->text(),
                 QStringLiteral("Gruppieren Sie Ihre Computer indem Sie ihnen eine Farbe zuweisen."));
        QCOMPARE(g->StaticMainWindow->text(), QStringLiteral("Hauptfenster"));
        QCOMPARE(g->CheckBoxShowMainOnStart->text(),
                 QStringLiteral("Beim Programmstart das Hauptfenster nicht anzeigen"));
        QCOMPARE(plain(g->CheckBoxShowMainOnStart->toolTip()),
                 QStringLiteral("Ist diese Option gewählt, so wird das Hauptfenster mit der Übersicht nach dem Start "
                                "nicht angezeigt. Das ist nützlich wenn ProteinSentinel als Startobjekt eingetragen "
                                "wird."));
        QCOMPARE(g->CheckBoxHideOnDeact->text(), QStringLiteral("Hauptfenster im Hintergrund verstecken"));
        QCOMPARE(plain(g->CheckBoxHideOnDeact->toolTip()),
                 QStringLiteral("Diese Option versteckt das Hauptfenster während das Programm im Hintergrund läuft."));
        QCOMPARE(g->StaticText12->text(), QStringLiteral("Transparenz verwenden"));
        QCOMPARE(g->SliderTransparency->minimum(), 0);
        QCOMPARE(g->SliderTransparency->maximum(), 180);
        QCOMPARE(g->SliderTransparency->pageStep(), 20);
        QVERIFY(g->SliderTransparency->hasTracking());
        QCOMPARE(g->StaticIcon->text(), QStringLiteral("Icon im Dock"));
        QCOMPARE(g->StaticTextDockIcon->text(), QStringLiteral("Icon im Dock zeigt"));
        QCOMPARE(g->PopupMenuDockMode->count(), 3);
        QCOMPARE(g->PopupMenuDockMode->itemText(0), QStringLiteral("Nichts"));
        QCOMPARE(g->PopupMenuDockMode->itemText(1), QStringLiteral("Höchster lokaler Fortschritt"));
        QCOMPARE(g->PopupMenuDockMode->itemText(2), QStringLiteral("Höchster Fortschritt aller Clients"));

        // Top to bottom in the order of the page, each inside the group box.
        const QList<QWidget *> order{
            g->StaticTextGroup,         g->StaticTextGroupDescription, g->CanvasGruppe1,      g->StaticMainWindow,
            g->CheckBoxShowMainOnStart, g->CheckBoxHideOnDeact,        g->SliderTransparency, g->StaticIcon,
            g->PopupMenuDockMode};
        // Each control lies inside the group box and strictly below the previous one.
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY2(g->GroupBox1->rect().contains(order[i]->geometry()), qPrintable(order[i]->objectName()));
            if (i > 0)
                QVERIFY2(order[i]->y() > order[i - 1]->y(), qPrintable(order[i]->objectName()));
        }
        // Each group button beside its colour: buttons 1..4 by the first swatch, 5..7 and "Keine" by the second.
        for (int code = 1; code <= 7; ++code) {
            // For example code 3: first swatch, row 2, top = swatch top + 50; code 6: second
            // swatch, row 1, top + 25.
            const QLabel *swatch = code <= 4 ? g->CanvasGruppe1 : g->CanvasGruppe2;
            const int row = code <= 4 ? code - 1 : code - 5;
            const QRect button = g->RadioButtonGruppe[size_t(code)]->geometry();
            QVERIFY(button.left() > swatch->geometry().right());
            QCOMPARE(button.top(), swatch->y() + 25 * row);
        }
        // Button 0 ("Keine") is the fourth row under the second swatch, 3 × 25 = 75 below it.
        QCOMPARE(g->RadioButtonGruppe[0]->y(), g->CanvasGruppe2->y() + 75);
    }

    // The check boxes and the transparency take their preferences at opening and are stored
    // when the window closes, not before; a value outside the slider's range shows at its end.
    void generalPageLoadsAndStores_data()
    {
        QTest::addColumn<bool>("hideStart");
        QTest::addColumn<bool>("hideDeact");
        QTest::addColumn<int>("transparency");
        QTest::addColumn<int>("shownTransparency");
        QTest::newRow("all off") << false << false << 0 << 0;
        QTest::newRow("all on") << true << true << 120 << 120;
        // The slider clamps: 250 shows as 180 and -4 as 0; the close then stores the slider's
        // value.
        QTest::newRow("transparency above the range") << false << true << 250 << 180;
        QTest::newRow("transparency below the range") << true << false << -4 << 0;
    }
    void generalPageLoadsAndStores()
    {
        QFETCH(bool, hideStart);
        QFETCH(bool, hideDeact);
        QFETCH(int, transparency);
        QFETCH(int, shownTransparency);
        Eigenschaften.PrefHideMainWindowOnStartup = hideStart;
        Eigenschaften.PrefHideMainOnDeactivate = hideDeact;
        Eigenschaften.PrefTransparencyValue = transparency;
        FensterEinstellung *w = open();
        SettingsGeneralPage *g = w->PageGeneral;
        QCOMPARE(g->CheckBoxShowMainOnStart->isChecked(), hideStart);
        QCOMPARE(g->CheckBoxHideOnDeact->isChecked(), hideDeact);
        QCOMPARE(g->SliderTransparency->value(), shownTransparency);

        // Clicks at (8, 10), a point inside the check box, toggle it.
        QTest::mouseClick(g->CheckBoxShowMainOnStart, Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseClick(g->CheckBoxHideOnDeact, Qt::LeftButton, {}, QPoint(8, 10));
        g->SliderTransparency->setValue(77);
        // Nothing reaches the preferences before the close.
        QCOMPARE(Eigenschaften.PrefHideMainWindowOnStartup, hideStart); // only the close stores
        QCOMPARE(Eigenschaften.PrefTransparencyValue, transparency);
        QVERIFY(w->close());
        QCOMPARE(Eigenschaften.PrefHideMainWindowOnStartup, !hideStart);
        QCOMPARE(Eigenschaften.PrefHideMainOnDeactivate, !hideDeact);
        QCOMPARE(Eigenschaften.PrefTransparencyValue, 77);
    }

    // The dock mode is stored the moment it changes; a refused close stores nothing else.
    void dockModeStoredAtOnce()
    {
        // An index outside the three items shows as the last one while the preference keeps 7.
        Eigenschaften.PrefDockMode = 7; // from a hand-edited file: shown at the end, kept until changed
        Eigenschaften.PrefGroupSettingInteger = 3;
        FensterEinstellung *w = open();
        SettingsGeneralPage *g = w->PageGeneral;
        QCOMPARE(g->PopupMenuDockMode->currentIndex(), 2);
        QCOMPARE(Eigenschaften.PrefDockMode, 7);
        g->PopupMenuDockMode->setCurrentIndex(1);
        // A change of the combo box writes the preference at once.
        QCOMPARE(Eigenschaften.PrefDockMode, 1);

        g->RadioButtonGruppe[6]->setChecked(true);
        g->CheckBoxHideOnDeact->setChecked(true);
        g->SliderTransparency->setValue(50);
        // Port 80 makes the close check fail, so none of the changes above may be stored.
        w->PageConnection->EditFieldUDP->setText(QStringLiteral("80"));
        QVERIFY(!w->close());
        QCOMPARE(Eigenschaften.PrefDockMode, 1);
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 3);
        QVERIFY(!Eigenschaften.PrefHideMainOnDeactivate);
        // The 50 set on the slider does not reach the preference.
        QCOMPARE(Eigenschaften.PrefTransparencyValue, 0);
    }

    // The transparency shows on the open main window while the slider moves; it never opens
    // a closed one, and reaches the preference only when the settings window closes.
    void transparencyAppliedLive()
    {
        Eigenschaften.PrefTransparencyValue = 40;
        FensterMain *main = FensterMain::instance();
        QCOMPARE(main->windowOpacity(), MainWindowFrame::opacity(40));
        FensterEinstellung *w = open();
        QSlider *slider = w->PageGeneral->SliderTransparency;

        // Dragging reports every position.
        slider->setSliderDown(true);
        slider->setSliderPosition(150);
        QCOMPARE(main->windowOpacity(), MainWindowFrame::opacity(150));
        slider->setSliderPosition(0);
        // A transparency of 0 means fully opaque.
        QCOMPARE(main->windowOpacity(), 1.0);
        slider->setSliderDown(false);
        // One page step from 0 is 20.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(slider->value(), 20);
        QCOMPARE(main->windowOpacity(), MainWindowFrame::opacity(20));
        QCOMPARE(Eigenschaften.PrefTransparencyValue, 40);

        // The main window closed: moving the slider opens none.
        QVERIFY(main->close());
        // Processes the deferred deletion so the main window really is gone before the slider
        // moves.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        slider->setValue(100);
        QVERIFY(!FensterMain::ifOpen());
        QVERIFY(!FensterMain::ifOpen());

        QVERIFY(w->close());
        QCOMPARE(Eigenschaften.PrefTransparencyValue, 100);
        // A main window made now takes its opacity from the stored 100.
        QCOMPARE(FensterMain::instance()->windowOpacity(), MainWindowFrame::opacity(100));
    }

    // ---- connection page ----

    void connectionPageControls()
    {
        // Loaded when the window opens: hops 4 selects item 4, and the nil-objects flag checks the
        // box.
        Eigenschaften.PrefUDPPortString = QStringLiteral("30123");
        Eigenschaften.PrefUDPGroupString = QStringLiteral("239.1.2.3");
        Eigenschaften.PrefRouterHops = 4;
        Eigenschaften.PrefRequestNilObjects = true;
        FensterEinstellung *w = open(FensterEinstellung::ConnectionPage);
        SettingsConnectionPage *c = w->PageConnection;
        QCOMPARE(w->GroupBoxRendezvous, c->GroupBoxRendezvous);
        QCOMPARE(w->GroupBox2, c->GroupBox2);
        QCOMPARE(c->GroupBoxRendezvous->title(), QStringLiteral("Netzwerk- und Verbindungseinstellungen"));
        QCOMPARE(c->GroupBox2->title(), QStringLiteral("Erweiterte Einstellungen"));
        QCOMPARE(c->StaticText5->text(), QStringLiteral("Sende aktualisierte Daten jede"));
        QVERIFY(c->EditFieldTime->isReadOnly());
        QCOMPARE(c->StaticText6->text(), QStringLiteral("1"));
        QCOMPARE(c->StaticText8->text(), QStringLiteral("..."));
        QCOMPARE(c->StaticText7->text(), QStringLiteral("10"));
        QCOMPARE(c->Slider1->minimum(), 1); // the labels at its ends say what it offers
        QCOMPARE(c->Slider1->maximum(), 10);
        QCOMPARE(c->StaticTextRouterHops->text(), QStringLiteral("UDP Router Hops:"));
        QCOMPARE(c->PopupMenuRouterHops->count(), 6);
        QCOMPARE(c->PopupMenuRouterHops->currentIndex(), 4);
        QCOMPARE(c->PopupMenuRouterHops->currentText(), QStringLiteral("Selber Continent"));
        QCOMPARE(plain(c->PopupMenuRouterHops->toolTip()),
                 QStringLiteral("Spezifiziert wieviele Router die gesendeten Daten durchlaufen können. Auch als "
                                "Time To Live (TTL) bezeichnet."));
        QCOMPARE(c->CheckBoxNilData->text(), QStringLiteral("Verlorene/Defekte Pakete erneut anfragen"));
        QVERIFY(c->CheckBoxNilData->isChecked());
        QVERIFY(plain(c->CheckBoxNilData->toolTip()).startsWith(QStringLiteral("Ist diese Option ausgewählt")));
        QCOMPARE(c->StaticTextRendezvous->text(), QStringLiteral("Mit anderen Clients verbinden über:"));
        QCOMPARE(c->StaticText2->text(), QStringLiteral("UDP- Verbindung über Port:"));
        QCOMPARE(c->StaticText3->text(), QStringLiteral("Gruppe für UDP- Multicast:"));
        QCOMPARE(c->EditFieldUDP->text(), QStringLiteral("30123"));
        QCOMPARE(c->EditFieldMCGroup->text(), QStringLiteral("239.1.2.3"));
        // Five digits for a port, fifteen for a dotted address such as 255.255.255.255.
        QCOMPARE(c->EditFieldUDP->maxLength(), 5);
        QCOMPARE(c->EditFieldMCGroup->maxLength(), 15);
        // The labels carry their fields' help tags. The port's says what is true here.
        QCOMPARE(c->StaticText2->toolTip(), c->EditFieldUDP->toolTip());
        QCOMPARE(c->StaticText3->toolTip(), c->EditFieldMCGroup->toolTip());
        QCOMPARE(plain(c->EditFieldUDP->toolTip()),
                 QStringLiteral("Geben Sie hier den Port ein, über den die Verbindung zu anderen ProteinSentinel "
                                "Anwendungen aufgebaut werden soll. Erlaubt sind die Ports 1025 bis 64512."));
        QVERIFY(plain(c->EditFieldMCGroup->toolTip()).endsWith(QStringLiteral("224.0.0.0 bis 239.255.255.255.")));
        for (QPushButton *b : {c->PushButton1, c->PushButton2, c->PushButton3, c->PushButton6})
            QCOMPARE(b->text(), QStringLiteral("Standard"));
        // Every direct child of either group box lies within it.
        for (QWidget *box : {static_cast<QWidget *>(c->GroupBoxRendezvous), static_cast<QWidget *>(c->GroupBox2)})
            for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(box->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    // The minutes: the slider's value, shown in the field with "Minute." or "Minuten."; a
    // stored value outside 1..10 shows at the nearest end and is stored so.
    void sendInterval_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("5") << 5 << 5;
        // 0 shows as 1 and 42 as 10; the close stores the shown value.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("above the slider") << 42 << 10;
    }
    void sendInterval()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        Eigenschaften.PrefSendDataTimer = stored;
        FensterEinstellung *w = open(FensterEinstellung::ConnectionPage);
        SettingsConnectionPage *c = w->PageConnection;
        QCOMPARE(c->Slider1->value(), shown);
        QCOMPARE(c->EditFieldTime->text(), QString::number(shown));
        QCOMPARE(c->StaticTextMinute->text(), ConnectionRules::minuteText(shown));

        c->Slider1->setValue(2);
        QCOMPARE(c->EditFieldTime->text(), QStringLiteral("2"));
        // Plural for 2, singular for 1, as ConnectionRules::minuteText gives.
        QCOMPARE(c->StaticTextMinute->text(), QStringLiteral("Minuten."));
        // PushButton3 sets the interval back to 1 and updates both texts.
        QTest::mouseClick(c->PushButton3, Qt::LeftButton);
        QCOMPARE(c->Slider1->value(), 1);
        QCOMPARE(c->EditFieldTime->text(), QStringLiteral("1"));
        QCOMPARE(c->StaticTextMinute->text(), QStringLiteral("Minute."));
        // Back to the shown value so the close stores the clamped value and the first request
        // names it.
        c->Slider1->setValue(shown);

        Requests requests;
        requests.watch(w);
        QVERIFY(w->close());
        QCOMPARE(Eigenschaften.PrefSendDataTimer, shown);
        QCOMPARE(requests.log.value(0), QStringLiteral("timer %1").arg(shown));
    }

    // The "Standard" buttons change their controls only; nothing is stored before the close.
    void standardButtons()
    {
        Eigenschaften.PrefUDPPortString = QStringLiteral("30123");
        Eigenschaften.PrefUDPGroupString = QStringLiteral("239.1.2.3");
        Eigenschaften.PrefRouterHops = 5;
        FensterEinstellung *w = open(FensterEinstellung::ConnectionPage);
        SettingsConnectionPage *c = w->PageConnection;
        // Together the three buttons put hops on index 2, the port on 29179 and the group on
        // 224.0.0.0.
        QTest::mouseClick(c->PushButton6, Qt::LeftButton);
        QTest::mouseClick(c->PushButton1, Qt::LeftButton);
        QTest::mouseClick(c->PushButton2, Qt::LeftButton);
        QCOMPARE(c->PopupMenuRouterHops->currentIndex(), 2);
        QCOMPARE(c->PopupMenuRouterHops->currentText(), QStringLiteral("Selbe Site"));
        QCOMPARE(c->EditFieldUDP->text(), QStringLiteral("29179"));
        QCOMPARE(c->EditFieldMCGroup->text(), QStringLiteral("224.0.0.0"));
        // The preferences still hold the values from before opening until the close.
        QCOMPARE(Eigenschaften.PrefUDPPortString, QStringLiteral("30123"));
        QCOMPARE(Eigenschaften.PrefRouterHops, 5);
        QVERIFY(w->close());
        QCOMPARE(Eigenschaften.PrefUDPPortString, QStringLiteral("29179"));
        QCOMPARE(Eigenschaften.PrefUDPGroupString, QStringLiteral("224.0.0.0"));
        QCOMPARE(Eigenschaften.PrefRouterHops, 2);
    }

    // Typed keys: the filters swallow what does not belong in the field.
    void keyFilters()
    {
        FensterEinstellung *w = open(FensterEinstellung::ConnectionPage);
        QLineEdit *port = w->PageConnection->EditFieldUDP;
        QLineEdit *group = w->PageConnection->EditFieldMCGroup;
        port->clear();
        // Only digits pass: "a1-2.3 4x5" leaves "12345".
        QTest::keyClicks(port, QStringLiteral("a1-2.3 4x5"));
        QCOMPARE(port->text(), QStringLiteral("12345"));
        QTest::keyClicks(port, QStringLiteral("6")); // at most 5 characters
        QCOMPARE(port->text(), QStringLiteral("12345"));
        // Delete, End and Up are swallowed: neither the text nor the cursor at 0 changes.
        port->setCursorPosition(0);
        QTest::keyClick(port, Qt::Key_Delete);
        QTest::keyClick(port, Qt::Key_End);
        QTest::keyClick(port, Qt::Key_Up);
        QCOMPARE(port->text(), QStringLiteral("12345"));
        QCOMPARE(port->cursorPosition(), 0);
        // Cursor 0→2, Backspace removes "2"; then Left, Right returns to 1 and Backspace removes
        // "1", giving "345".
        QTest::keyClick(port, Qt::Key_Right);
        QTest::keyClick(port, Qt::Key_Right);
        QTest::keyClick(port, Qt::Key_Backspace);
        QCOMPARE(port->text(), QStringLiteral("1345"));
        QTest::keyClick(port, Qt::Key_Left);
        QTest::keyClick(port, Qt::Key_Right);
        QTest::keyClick(port, Qt::Key_Backspace);
        QCOMPARE(port->text(), QStringLiteral("345"));

        group->clear();
        QTest::keyClicks(group, QStringLiteral("2x24.0,0. 0.1-"));
        QCOMPARE(group->text(), QStringLiteral("224.00.0.1"));
        // Ten characters plus eight digits stop at the fifteen-character limit.
        QTest::keyClicks(group, QStringLiteral("23456789"));
        QCOMPARE(group->text().size(), 15);
    }

    // The close check: the group before the port, one message per attempt, the field selected
    // on the connection page; the values stay as typed.
    void invalidInputKeepsTheWindowOpen_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("from the connection page") << int(FensterEinstellung::ConnectionPage);
        QTest::newRow("from the general page") << int(FensterEinstellung::GeneralPage);
    }
    void invalidInputKeepsTheWindowOpen()
    {
        QFETCH(int, page);
        FensterEinstellung *w = open(page);
        SettingsConnectionPage *c = w->PageConnection;
        Requests requests;
        requests.watch(w);
        // Both fields are invalid (1024 is below the allowed 1025); the group is checked first, so
        // the first message is about it.
        c->EditFieldMCGroup->setText(QStringLiteral("224..1.1"));
        c->EditFieldUDP->setText(QStringLiteral("1024"));

        QVERIFY(!w->close());
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, ConnectionRules::message(ConnectionRules::Problem::Group));
        QCOMPARE(MessageBox::shown().at(0).buttons, QList<MessageBox::Button>{MessageBox::Button::Ok});
        // Switches to the connection page even when the close started on the general page.
        QCOMPARE(w->page(), int(FensterEinstellung::ConnectionPage));
        QCOMPARE(w->focusWidget(), c->EditFieldMCGroup);
        // The offending field gets the focus with all its text selected.
        QCOMPARE(c->EditFieldMCGroup->selectedText(), QStringLiteral("224..1.1"));
        QCOMPARE(c->EditFieldUDP->text(), QStringLiteral("1024"));

        c->EditFieldMCGroup->setText(QStringLiteral("239.0.0.9"));
        // The menu's enabling is updated for this window so that its close item can be triggered.
        Menueleiste1::instance().updateEnabling(w);
        Menueleiste1::DateiSchliessen()->trigger(); // "Schließen" takes the same path
        QCOMPARE(FensterEinstellung::ifOpen(), w);
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown().at(1).text, ConnectionRules::message(ConnectionRules::Problem::Port));
        QCOMPARE(w->focusWidget(), c->EditFieldUDP);
        QCOMPARE(c->EditFieldUDP->selectedText(), QStringLiteral("1024"));
        // A refused close sends no requests and stores nothing, even the group that is now valid.
        QVERIFY(requests.log.isEmpty());
        QCOMPARE(Eigenschaften.PrefUDPGroupString, QStringLiteral("224.0.0.0"));

        // The leading zero is accepted and dropped when stored: "01025" becomes "1025".
        c->EditFieldUDP->setText(QStringLiteral("01025"));
        QVERIFY(w->close());
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(Eigenschaften.PrefUDPPortString, QStringLiteral("1025"));
        QCOMPARE(Eigenschaften.PrefUDPGroupString, QStringLiteral("239.0.0.9"));
    }

    // The close steps: what changed decides whether the socket is reopened; the send timer
    // restarts and every instance is asked for its status after every close.
    void closeSteps_data()
    {
        QTest::addColumn<QString>("socketPort"); // the port the socket was set up with
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("stored"); // port, group, hops afterwards
        // The port, group and hops expected after a close that changes none of the three.
        const QStringList unchanged{"29179", "224.0.0.0", "2"};
        QTest::newRow("nothing changed") << "29179"
                                         << "29179"
                                         << "224.0.0.0" << 2 << 1 << QStringList{"timer 1", "status"} << unchanged;
        QTest::newRow("interval only") << "29179"
                                       << "29179"
                                       << "224.0.0.0" << 2 << 7 << QStringList{"timer 7", "status"} << unchanged;
        // "05000" is the same port as the socket's 5000, so no reopen.
        QTest::newRow("same port with a leading zero")
            << "5000"
            << "05000"
            << "224.0.0.0" << 2 << 1 << QStringList{"timer 1", "status"} << QStringList{"5000", "224.0.0.0", "2"};
        QTest::newRow("port") << "29179"
                              << "30123"
                              << "224.0.0.0" << 2 << 1 << QStringList{"timer 1", "reopen", "status"}
                              << QStringList{"30123", "224.0.0.0", "2"};
        QTest::newRow("group with leading zeros")
            << "29179"
            << "29179"
            << "239.001.002.003" << 2 << 3 << QStringList{"timer 3", "reopen", "status"}
            << QStringList{"29179", "239.1.2.3", "2"};
        // Only the hops differ from what the socket has; they alone cause the reopen.
        QTest::newRow("hop limit: port and group stored as they stand")
            << "5000"
            << "05000"
            << "224.0.0.0" << 0 << 1 << QStringList{"timer 1", "reopen", "status"}
            << QStringList{"5000", "224.0.0.0", "0"};
    }
    void closeSteps()
    {
        QFETCH(QString, socketPort);
        QFETCH(QString, port);
        QFETCH(QString, group);
        QFETCH(int, hops);
        QFETCH(int, minutes);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, stored);
        Eigenschaften.PrefUDPPortString = socketPort;
        // No group button is touched, so 4 must survive the close.
        Eigenschaften.PrefGroupSettingInteger = 4;
        FensterEinstellung *w = open(FensterEinstellung::ConnectionPage);
        SettingsConnectionPage *c = w->PageConnection;
        Requests log;
        log.watch(w);
        c->EditFieldUDP->setText(port);
        // setText bypasses the key filter, so the leading zeros arrive in the field.
        QCOMPARE(c->EditFieldUDP->text(), port);
        c->EditFieldMCGroup->setText(group);
        c->PopupMenuRouterHops->setCurrentIndex(hops);
        c->Slider1->setValue(minutes);
        c->CheckBoxNilData->setChecked(true);
        QVERIFY(w->close());
        QCOMPARE(log.log, requests);
        QCOMPARE((QStringList{Eigenschaften.PrefUDPPortString, Eigenschaften.PrefUDPGroupString,
                              QString::number(Eigenschaften.PrefRouterHops)}),
                 stored);
        QCOMPARE(Eigenschaften.PrefSendDataTimer, minutes);
        QVERIFY(Eigenschaften.PrefRequestNilObjects);
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 4);
        // The field itself shows the normalised port after the close.
        QCOMPARE(c->EditFieldUDP->text(), stored.at(0)); // the port field's own close step
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A running volume search keeps the window open, silently, whichever page is shown, and
    // shows the search on the clients page.
    void closeRefusedWhileSearchRuns_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("general") << int(FensterEinstellung::GeneralPage);
        QTest::newRow("clients") << int(FensterEinstellung::ClientsPage);
        QTest::newRow("connection") << int(FensterEinstellung::ConnectionPage);
        QTest::newRow("welcome") << int(FensterEinstellung::WelcomePage);
    }
    void closeRefusedWhileSearchRuns()
    {
        QFETCH(int, page);
        Eigenschaften.PrefGroupSettingInteger = 2;
        FensterEinstellung *w = open(page);
        Requests requests;
        requests.watch(w);
        // The shown chasing arrows stand for a running search.
        w->ChasingArrows1->show();
        w->RadioButtonGruppe[5]->setChecked(true);
        w->PageConnection->Slider1->setValue(9);
        w->PageConnection->EditFieldUDP->setText(QStringLiteral("80")); // invalid too: no message
        QVERIFY(!w->close());
        QCOMPARE(w->page(), int(FensterEinstellung::ClientsPage));
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(requests.log.isEmpty());
        // The refusal does not cancel the search.
        QVERIFY(!w->LocalClientsPage->CancelSearch);
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 2);
        // The 9 on the slider is not stored.
        QCOMPARE(Eigenschaften.PrefSendDataTimer, 1);
    }

    // Quitting ends a running search and stores the values; the application stops its own
    // timers then, so nothing is asked of it. A forced stop does not ask the user either and
    // leaves an invalid port unstored.
    void closingForQuit_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("storedPort");
        QTest::newRow("search running") << true << "30123" << false << true << "30123";
        QTest::newRow("invalid port: the user is asked") << false << "80" << false << false << "29179";
        QTest::newRow("search and invalid port: asked, search goes on") << true << "80" << false << false << "29179";
        QTest::newRow("forced stop with an invalid port") << true << "80" << true << true << "29179";
        QTest::newRow("forced stop with a valid port") << false << "30123" << true << true << "30123";
    }
    void closingForQuit()
    {
        QFETCH(bool, search);
        QFETCH(QString, port);
        QFETCH(bool, forced);
        QFETCH(bool, closes);
        QFETCH(QString, storedPort);
        FensterEinstellung *w = open(FensterEinstellung::ClientsPage);
        Requests requests;
        requests.watch(w);
        if (search)
            w->ChasingArrows1->show();
        w->RadioButtonGruppe[7]->setChecked(true);
        w->PageConnection->Slider1->setValue(4);
        w->PageConnection->EditFieldUDP->setText(port);

        // closeForQuit returns whether the window closed.
        QCOMPARE(w->closeForQuit(forced), closes);
        // Quitting never asks the application for the close steps.
        QVERIFY(requests.log.isEmpty());
        QCOMPARE(Eigenschaften.PrefUDPPortString, storedPort);
        if (closes) {
            QVERIFY(!FensterEinstellung::ifOpen());
            QVERIFY(MessageBox::shown().isEmpty());
            QCOMPARE(w->LocalClientsPage->CancelSearch, search);
            QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 7);
            QCOMPARE(Eigenschaften.PrefSendDataTimer, 4);
            return;
        }
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().at(0).text, ConnectionRules::message(ConnectionRules::Problem::Port));
        // The chosen group 7 is not stored when the quit is refused.
        QCOMPARE(Eigenschaften.PrefGroupSettingInteger, 0);
        QVERIFY(!w->LocalClientsPage->CancelSearch); // a refused quit leaves the search running
        // An ordinary close afterwards is a close again: refused during a search, and once
        // put right it asks the application for its steps.
        w->PageConnection->EditFieldUDP->setText(QStringLiteral("29179"));
        // With the search still shown the close is refused; once the arrows are hidden it succeeds
        // and sends the ordinary requests, with no reopen since the port matches.
        QCOMPARE(w->close(), !search);
        w->ChasingArrows1->hide();
        if (search)
            QVERIFY(w->close());
        QCOMPARE(requests.log, (QStringList{"timer 4", "status"}));
    }

    // ---- the window ----

    // The toolbar marks the item of the page shown from the moment the window opens; the
    // three pictures have one size, so the labels stand on one line.
    void toolbarMarksThePageShown()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        auto marked = [w] {
            QList<bool> checked;
            for (QAction *item : std::as_const(w->ToolbarItem1))
                checked << item->isChecked();
            return checked;
        };
        // A newly opened window shows the first page, so only the first item is marked.
        QCOMPARE(marked(), (QList<bool>{true, false, false}));
        w->ToolbarItem1[2]->trigger();
        QCOMPARE(marked(), (QList<bool>{false, false, true}));
        w->ToolbarItem1[2]->trigger(); // the shown page's item stays marked
        QCOMPARE(marked(), (QList<bool>{false, false, true}));
        // The welcome page has no item, so none stays marked.
        w->setPage(FensterEinstellung::WelcomePage);
        QCOMPARE(marked(), (QList<bool>{false, false, false}));
        // The button switches to the page of the second item, which becomes marked.
        QTest::mouseClick(w->PushButtonAddNow, Qt::LeftButton);
        QCOMPARE(marked(), (QList<bool>{false, true, false}));

        QCOMPARE(w->Toolbar->iconSize(), QSize(32, 32));
        QList<QRect> buttons;
        for (QAction *item : std::as_const(w->ToolbarItem1)) {
            // Each icon offers exactly the one 32×32 size.
            QCOMPARE(item->icon().availableSizes(), QList<QSize>{QSize(32, 32)});
            buttons << w->Toolbar->widgetForAction(item)->geometry();
        }
        // Equal tops and heights mean every label sits on the same line.
        QCOMPARE(buttons[1].top(), buttons[0].top());
        QCOMPARE(buttons[2].top(), buttons[0].top());
        QCOMPARE(buttons[1].height(), buttons[0].height());
        QCOMPARE(buttons[2].height(), buttons[0].height());
    }

    // Long explanatory tooltips wrap; none names a system other than this one.
    void toolTipsWrap()
    {
        FensterEinstellung *w = FensterEinstellung::instance();
        int tips = 0;
        QList<QWidget *> controls = w->PageGeneral->findChildren<QWidget *>();
        controls += w->PageConnection->findChildren<QWidget *>();
        for (QWidget *c : std::as_const(controls)) {
            if (c->toolTip().isEmpty())
                continue;
            ++tips;
            // Qt word-wraps rich-text tooltips but not plain ones, so each must be rich text.
            QVERIFY2(Qt::mightBeRichText(c->toolTip()), qPrintable(c->objectName()));
            QVERIFY2(!plain(c->toolTip()).contains(QStringLiteral("Mac")), qPrintable(c->objectName()));
        }
        // Exactly eight controls on the two pages carry a tooltip.
        QCOMPARE(tips, 8);
        // The statistics window's reset button follows the same rule.
        const QString reset = FensterStatistik::instance()->PushButton1->toolTip();
        QVERIFY(Qt::mightBeRichText(reset));
        QVERIFY(plain(reset).startsWith(QStringLiteral("Setzt die Protokoll- Version aller Clients")));
    }

    // ---- About window ----

    void aboutTexts()
    {
        WindowUeber *w = WindowUeber::instance();
        const QStringList version = w->StaticTextVersion->text().split(QLatin1Char('\n'));
        QCOMPARE(version.size(), 3);
        QCOMPARE(version[0], QStringLiteral("Version ") + Version::text());
        QVERIFY(version[1].startsWith(QStringLiteral(" Compiler: ")));
        // " Compiler: " is eleven characters, so at least two more must follow it.
        QVERIFY(version[1].size() > 12);
        QCOMPARE(version[2], QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
        // The credits: an empty line, the request, an empty line, the thanks and whom they go
        // to, an empty line and the closing line.
        QCOMPARE(w->EditField1->toPlainText(), WindowUeber::creditsText());
        // Seven lines, in the order of the comment above.
        const QStringList credits = WindowUeber::creditsText().split(QLatin1Char('\n'));
        QCOMPARE(credits.size(), 7);
        QCOMPARE(credits[0], QString());
        QCOMPARE(credits[1],
                 QStringLiteral("Bugs und Vorschläge für zukünftige Versionen bitte an o.g. Email- Adresse."));
        QCOMPARE(credits[2], QString());
        QCOMPARE(credits[3], QStringLiteral("Ich danke folgenden Personen für Ihre Unterstützung:"));
        QVERIFY(!credits[4].isEmpty());
        QCOMPARE(credits[5], QString());
        QVERIFY(!credits[6].isEmpty());
        QCOMPARE(w->EditField1->size(), QSize(300, 90));
        QCOMPARE(w->Rectangle1->size(), QSize(220, 36));
        QVERIFY(w->EditField1->geometry().bottom() < w->Rectangle1->y());
        QVERIFY(w->StaticTextVersion->geometry().bottom() < w->StaticTextEmail->y());
        QVERIFY(w->StaticTextEmail->geometry().bottom() < w->StaticTextHome->geometry().bottom());
        QVERIFY(w->StaticTextHome->geometry().bottom() < w->EditField1->y());
        auto *author = w->findChild<QLabel *>(QStringLiteral("StaticTextCopyRight"));
        QVERIFY(author);
        // right() + 1 is the first pixel after the author label; the e-mail label starts 5 pixels
        // further.
        QCOMPARE(author->geometry().right() + 1 + 5, w->StaticTextEmail->x());
        QCOMPARE(author->y(), w->StaticTextEmail->y());
        QVERIFY(w->StaticTextEmail->font().underline());
        QVERIFY(w->StaticTextHome->font().underline());
        // Every label lies inside the window and starts out black.
        for (QLabel *l : w->findChildren<QLabel *>()) {
            QVERIFY2(w->rect().contains(l->geometry()), qPrintable(l->objectName()));
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
        // Leaving a link after a click shows it black again.
        QTest::mouseClick(w->StaticTextHome, Qt::LeftButton);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w->StaticTextHome, &enter);
        QCOMPARE(w->StaticTextHome->palette().color(QPalette::WindowText), QColor(0, 0, 200));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w->StaticTextHome, &leave);
        QCOMPARE(w->StaticTextHome->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
};

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
