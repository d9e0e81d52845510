/*
 * Builds the statistics window: a fixed-size window with three tabs, each holding a caption label
 * and a value label, with a reset button on the details tab. Opening through instance() centres
 * the window, clears two value labels, fills the visible tab and starts a 500 ms timer. Each
 * timeout or tab change calls PrintInfos, which takes a snapshot of the counters and writes the
 * StatisticsTexts values for the current tab into that tab's value label. Closing stops the timer.
 * A test can replace where the snapshot comes from.
 */
#include "ui/overview/FensterStatistik.h"
#include "ui/common/PlainLabel.h"

#include "net/SocketKlasse.h"
#include "platform/ToolTipText.h"
#include "state/Eigenschaften.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/WindowEscape.h"
#include "ui/common/WindowKeys.h"
#include "ui/common/WindowLink.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTabWidget>
#include <QTimer>

namespace {

// When set, takeSnapshot returns what this function returns instead of reading the socket and
// Eigenschaften; an empty function means the live values are read.
std::function<StatisticsTexts::Snapshot()> g_snapshotSource;

// Places of the controls in window coordinates.
const QRect TabPanelPlace(10, 10, 340, 200);
const QRect DescriptionsPlace(20, 45, 150, 160);
const QRect SocketStatusPlace(190, 45, 150, 160);
// Shares its place with SocketStatusPlace but sits on the connection tab, while that one sits on
// the communication tab.
const QRect ConnectionStatusPlace(190, 45, 150, 140);
const QRect ConnectionPlace(20, 45, 150, 140);
const QRect DescriptionProtoDetailsPlace(20, 45, 150, 100);
const QRect ProtoDetailsPlace(190, 45, 150, 100);
const QRect PushButton1Place(105, 183, 150, 21);

// Every label gets a 12-pixel font and top-left alignment, so that the lines of a caption label
// and its value label start at the same height and line up row by row.
QLabel *makeLabel(QWidget *page, const QString &name, const QString &text)
{
    QFont font = page->font();
    font.setPixelSize(12);
    return makePlainLabel(page, name, text, Qt::AlignLeft | Qt::AlignTop, font); // values from the network
}

} // namespace

FensterStatistik *FensterStatistik::instance()
{
    // The second lambda runs Event_Open before show(), so the window is moved and filled before it
    // appears.
    return openOne([] { return new FensterStatistik; },
                   [](FensterStatistik *window) {
                       window->Event_Open();
                       window->show();
                   });
}

void FensterStatistik::setSnapshotSourceForTest(std::function<StatisticsTexts::Snapshot()> source)
{
    g_snapshotSource = std::move(source);
}

FensterStatistik::FensterStatistik(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FensterStatistik"));
    setWindowTitle(QStringLiteral("Statistik"));
    // An ordinary window with a close button, not resizable, no minimise or zoom button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Leaves a 10-pixel margin around the tab panel: 10 + 340 = 350 of 360 wide, and 10 + 200 =
    // 210 of 220 high.
    setFixedSize(360, 220);
    CreateControls();
    AddMenuHandlers();
    // Escape closes the window as its close box does.
    closeOnEscape(this);
    showFocusFromTheStart(this);
}

FensterStatistik::~FensterStatistik()
{
    // The enable handler is cleared by passing an empty function, and only while the menu bar
    // still exists.
    if (Menueleiste1::exists())
        Menueleiste1::instance().setEnableMenuItems(this, {});
}

void FensterStatistik::CreateControls()
{
    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(TabPanelPlace);
    TabPanel1->setUsesScrollButtons(false);
    QFont tabFont = TabPanel1->font();
    tabFont.setPixelSize(12);
    TabPanel1->setFont(tabFont);
    auto *connectionPage = new QWidget;
    auto *communicationPage = new QWidget;
    auto *detailsPage = new QWidget;
    TabPanel1->addTab(connectionPage, QStringLiteral("Verbindung"));
    TabPanel1->addTab(communicationPage, QStringLiteral("Kommunikation"));
    TabPanel1->addTab(detailsPage, QStringLiteral("Protokoll- Details"));
    TabPanel1->setCurrentIndex(0);

    using namespace StatisticsTexts;
    // Captions are joined with line breaks into one label per column; Values returns its entries
    // in the same order, so line i of the value label stands beside line i of the caption label.
    const auto captions = [](int tab) { return Captions(tab).join(u'\n'); };
    StaticTextDescriptions =
        makeLabel(communicationPage, QStringLiteral("StaticTextDescriptions"), captions(Kommunikation));
    // A placeholder: Event_Open clears the two status labels, and PrintInfos overwrites whichever
    // value label belongs to the visible tab.
    StaticTextSocketStatus = makeLabel(communicationPage, QStringLiteral("StaticTextSocketStatus"), "Text:");
    StaticTextConnectionStatus = makeLabel(connectionPage, QStringLiteral("StaticTextConnectionStatus"), "Text:");
    StaticTextConnection = makeLabel(connectionPage, QStringLiteral("StaticTextConnection"), captions(Verbindung));
    StaticTextDescriptionProtoDetails =
        makeLabel(detailsPage, QStringLiteral("StaticTextDescriptionProtoDetails"), captions(ProtokollDetails));
    StaticTextProtoDetails = makeLabel(detailsPage, QStringLiteral("StaticTextProtoDetails"), "Label:");

    TimerReadStatus = new QTimer(this);
    TimerReadStatus->setObjectName(QStringLiteral("TimerReadStatus"));
    // 500 ms gives two refreshes a second; the timer is started in Event_Open and stopped in
    // Event_Close.
    TimerReadStatus->setInterval(500);

    PushButton1 = new QPushButton(QStringLiteral("Alle Clients rücksetzen"), detailsPage);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    // Return and Enter press it while it has the keys, as Space does (the window has no default).
    PushButton1->setAutoDefault(true);
    QFont buttonFont = PushButton1->font();
    buttonFont.setPixelSize(11);
    PushButton1->setFont(buttonFont);
    PushButton1->setToolTip(ToolTipText::wrapped(
        QStringLiteral("Setzt die Protokoll- Version aller Clients in Ihrem Netzwerk auf die Aktuellste. "
                       "Anmerkung: Sendet ein Client Daten in einer älteren (oder neueren) Protokoll- Version, "
                       "fallen alle Clients automatisch auf Version 1.0 zurück.")));

    // A tab change refreshes at once, so the newly shown tab does not wait up to 500 ms for its
    // values.
    connect(TabPanel1, &QTabWidget::currentChanged, this, [this] { TabPanel1_Change(); });
    connect(TimerReadStatus, &QTimer::timeout, this, [this] { TimerReadStatus_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // The pages get their size from the tab panel; the controls are placed in window
    // coordinates once it is known.
    connectionPage->installEventFilter(this);
    // A first placement with the geometry known now; the event filter places the controls again on
    // every resize or move of the first page.
    placeControls();
}

// The place rectangles are in window coordinates, but each control is a child of its page, so each
// rectangle is shifted by the first page's origin in the window. For example, if that page sits at
// (12, 35), DescriptionsPlace (20, 45) becomes (8, 10) on its page. The first page's origin is
// used for all three pages.
void FensterStatistik::placeControls()
{
    const QWidget *page = TabPanel1->widget(0);
    const QPoint origin = page->mapTo(this, QPoint(0, 0));
    const auto place = [&origin](QWidget *w, const QRect &r) { w->setGeometry(r.translated(-origin)); };
    place(StaticTextDescriptions, DescriptionsPlace);
    place(StaticTextSocketStatus, SocketStatusPlace);
    place(StaticTextConnectionStatus, ConnectionStatusPlace);
    place(StaticTextConnection, ConnectionPlace);
    place(StaticTextDescriptionProtoDetails, DescriptionProtoDetailsPlace);
    place(StaticTextProtoDetails, ProtoDetailsPlace);
    place(PushButton1, PushButton1Place);
}

bool FensterStatistik::eventFilter(QObject *watched, QEvent *event)
{
    // Only the connection page is watched; the event still goes on to the base handler, so nothing
    // is filtered out.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        placeControls();
    return QWidget::eventFilter(watched, event);
}

void FensterStatistik::AddMenuHandlers()
{
    Menueleiste1 &bar = Menueleiste1::instance();
    // The handler's result is that of _DateiSchliessen_Action, which closes the window and returns
    // false.
    bar.addWindowHandler(this, QStringLiteral("DateiSchließen"), [this] { return _DateiSchliessen_Action(); });
    bar.setEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    // The shared items' shortcuts work while this window is in front.
    for (QAction *item : bar.items()) {
        // Separators and items without a shortcut are skipped; the others are added to this
        // window, so their shortcuts fire while it is active.
        if (!item->isSeparator() && !item->shortcut().isEmpty())
            addAction(item);
    }
}

void FensterStatistik::Event_EnableMenuItems()
{
    // MenuFileUpdate may return null, and then nothing is enabled.
    if (QAction *update = Menueleiste1::MenuFileUpdate())
        update->setEnabled(true);
}

bool FensterStatistik::_DateiSchliessen_Action()
{
    close();
    return false;
}

void FensterStatistik::Event_Open()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Centres the window on the primary screen. On a 1920×1080 screen at (0, 0), the 360×220
        // window moves to (round(960 − 180), round(540 − 110)) = (780, 430).
        move(s.left() + qRound(s.width() / 2.0 - width() / 2.0), s.top() + qRound(s.height() / 2.0 - height() / 2.0));
    }
    // Both status labels start empty; PrintInfos then fills only the one on the visible tab.
    StaticTextConnectionStatus->setText(QString());
    StaticTextSocketStatus->setText(QString());
    PrintInfos();
    TimerReadStatus->start();
}

void FensterStatistik::Event_Close()
{
    // Stopping the timer ends the refreshes once the window closes.
    TimerReadStatus->stop();
    forget(this);
}

void FensterStatistik::closeEvent(QCloseEvent *event)
{
    // The close is never refused here: Event_Close always runs before the base handler accepts the
    // event.
    Event_Close();
    QWidget::closeEvent(event);
}

StatisticsTexts::Snapshot FensterStatistik::takeSnapshot()
{
    // A source set by a test takes precedence over the live values.
    if (g_snapshotSource)
        return g_snapshotSource();
    // Without a socket, the socket fields keep their defaults, so the connection tab shows "Nein"
    // and "-" for the port.
    StatisticsTexts::Snapshot s;
    s.LastUDPCommError = Eigenschaften.LastUDPCommError;
    s.DefectUDPDatagrams = Eigenschaften.DefectUDPDatagrams;
    s.RequestedNilObjects = Eigenschaften.RequestedNilObjects;
    s.ComputerName = QSysInfo::machineHostName();
    if (const SocketKlasse *socket = WindowLink::instance().socket()) {
        // Assigns only the SocketCounters base part of the snapshot, leaving the fields Snapshot
        // adds untouched.
        static_cast<SocketCounters &>(s) = socket->counters();
        s.IsConnected = socket->IsConnected();
        s.LocalAddress = socket->LocalAddress();
        s.Port = socket->Port();
        s.PacketsAvailable = socket->PacketsAvailable();
    }
    return s;
}

void FensterStatistik::PrintInfos()
{
    // The tab index doubles as a StatisticsTexts::Tab, because the tabs were added in the enum's
    // order 0, 1, 2.
    const int tab = TabPanel1->currentIndex();
    const QString text = StatisticsTexts::Values(tab, takeSnapshot()).join(u'\n');
    switch (tab) {
    case StatisticsTexts::Verbindung:
        StaticTextConnectionStatus->setText(text);
        break;
    case StatisticsTexts::Kommunikation:
        StaticTextSocketStatus->setText(text);
        break;
    case StatisticsTexts::ProtokollDetails:
        StaticTextProtoDetails->setText(text);
        break;
    // No tab is selected (index -1), so no label is changed.
    default:
        break;
    }
    update();
}

void FensterStatistik::PushButton1_Action()
{
    WindowLink &link = WindowLink::instance();
    // Emits the two requests in this order, first clearing the all-clients table and then
    // resetting the protocol; their effect depends on whatever is connected to WindowLink.
    Q_EMIT link.clearFoldingClientArrayRequested();
    Q_EMIT link.resetProtocolRequested();
}
