#include "ui/settings/FensterEinstellung.h"

#include "platform/Browser.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/Pictures.h"
#include "ui/common/WindowEscape.h"
#include "ui/common/WindowKeys.h"
#include "ui/common/WindowLink.h"
#include "ui/settings/ConnectionRules.h"
#include "ui/settings/PlacedControls.h"
#include "ui/settings/SettingsClientsPage.h"
#include "ui/settings/SettingsConnectionPage.h"
#include "ui/settings/SettingsGeneralPage.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

constexpr int PagePanelHeight = 400; // the pages' own height in the layout
constexpr int ResizeMilliseconds = 180;
constexpr int ToolbarPicture = Pictures::ToolbarPictureSize; // every toolbar item's picture

// The icon as one picture of the toolbar's picture size, so that every item's picture has
// the one size whatever sizes the icon comes in.
QIcon toolbarIcon(const QIcon &icon)
{
    return QIcon(icon.pixmap(ToolbarPicture, ToolbarPicture)
                     .scaled(ToolbarPicture, ToolbarPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The connection page's picture: the desktop's network icon where its theme has one,
// else two computers joined by a cable.
QIcon networkIcon()
{
    const QString name = QStringLiteral("network-wired");
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    QPixmap picture(ToolbarPicture, ToolbarPicture);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x5b, 0x64), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF cable[] = {{8, 21}, {8, 27}, {24, 27}, {24, 21}};
    p.drawPolyline(cable, 4);
    p.drawLine(QPointF(16, 27), QPointF(16, 31));
    for (const double left : {1.5, 17.5}) {
        QLinearGradient screen(0, 5, 0, 17);
        screen.setColorAt(0, QColor(0x8c, 0xc4, 0xf0));
        screen.setColorAt(1, QColor(0x2f, 0x6c, 0xb0));
        p.setPen(QPen(QColor(0x3c, 0x41, 0x48), 1));
        p.setBrush(screen);
        p.drawRoundedRect(QRectF(left, 5.5, 13, 11), 1.5, 1.5);
        p.setBrush(QColor(0x78, 0x7e, 0x88));
        p.drawRect(QRectF(left + 4.5, 16.5, 4, 4));
    }
    p.end();
    return QIcon(picture);
}

using PlacedControls::button;
using PlacedControls::label;

QWidget *newPage(const char *name)
{
    auto *p = new QWidget;
    p->setObjectName(QString::fromUtf8(name));
    p->resize(FensterEinstellung::ContentWidth, PagePanelHeight);
    return p;
}

} // namespace

FensterEinstellung *FensterEinstellung::instance()
{
    return openOne([] { return new FensterEinstellung; },
                   [](FensterEinstellung *window) {
                       window->Event_Open();
                       window->show();
                   });
}

bool FensterEinstellung::ValidateIP(const QString &text)
{
    return ConnectionRules::ValidateIP(text);
}

FensterEinstellung::FensterEinstellung(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FensterEinstellung"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // A document window with a close box; no minimise or zoom box, not resizable.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Menueleiste1::instance().installOn(this);

    Toolbar = new QToolBar(QStringLiteral("Einstellungen"), this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar->toggleViewAction()->setEnabled(false);
    // One picture size for the three items, so that their labels share one baseline.
    Toolbar->setIconSize(QSize(ToolbarPicture, ToolbarPicture));
    addToolBar(Qt::TopToolBarArea, Toolbar);
    const QList<std::pair<QString, QIcon>> toolbarItems{
        {QStringLiteral("Einstellungen"), QIcon(Pictures::Optionen())},
        {QStringLiteral("Clients"), QIcon(Pictures::fah())},
        {QStringLiteral("Verbindungseinstellungen"), networkIcon()},
    };
    for (int i = 0; i < toolbarItems.size(); ++i) {
        QAction *item = Toolbar->addAction(toolbarIcon(toolbarItems[i].second), toolbarItems[i].first);
        item->setObjectName(QStringLiteral("ToolbarItem1_%1").arg(i));
        // The item of the page shown is marked (markToolbarItem keeps exactly that one checked).
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { ToolbarItem1_Action(i); });
        ToolbarItem1.append(item);
        // The keyboard reaches the item by Tab; Space, Return or Enter chooses it, as a click does.
        auto *button = qobject_cast<QToolButton *>(Toolbar->widgetForAction(item));
        button->setFocusPolicy(Qt::TabFocus);
        pressOnReturn(button);
    }
    // The pages' keys, as a tab widget has them: Ctrl+Tab and Ctrl+PgDn show the next page,
    // Ctrl+Shift+Tab and Ctrl+PgUp the one before.
    addPageKeys(this, [this](int step) { showNeighbourPage(step); });

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->addWidget(buildGeneralPage());
    PagePanel1->addWidget(buildClientsPage());
    PagePanel1->addWidget(buildConnectionPage());
    PagePanel1->addWidget(buildWelcomePage());
    PagePanel1->setFixedSize(ContentWidth, pageHeight(GeneralPage));
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this] { markToolbarItem(); });
    markToolbarItem();
    setCentralWidget(PagePanel1);
    // The window always has the size of its bars and the page panel.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_resize = new QVariantAnimation(this);
    m_resize->setDuration(ResizeMilliseconds);
    m_resize->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { PagePanel1->setFixedHeight(value.toInt()); });
    connect(m_resize, &QVariantAnimation::finished, this, [this] { PagePanel1->setFixedHeight(m_targetHeight); });

    TimerCheckNewVolumes.setInterval(1000);
    connect(&TimerCheckNewVolumes, &QTimer::timeout, this, &FensterEinstellung::TimerCheckNewVolumes_Action);

    // AddMenuHandlers: "Schließen" closes the window by the same path as the close box.
    Menueleiste1::instance().addWindowHandler(this, QStringLiteral("DateiSchließen"), [this] {
        close();
        return false;
    });
    // Escape too, unless a volume search runs: then it presses the search's stop button.
    closeOnEscape(this, [this] { return LocalClientsPage->pressStopButton(); });
    showFocusFromTheStart(this);
}

FensterEinstellung::~FensterEinstellung()
{
    forget(this);
}

QWidget *FensterEinstellung::buildGeneralPage()
{
    PageGeneral = new SettingsGeneralPage;
    PageGeneral->resize(ContentWidth, PagePanelHeight);
    GroupBox1 = PageGeneral->GroupBox1;
    RadioButtonGruppe = PageGeneral->RadioButtonGruppe;
    // RadioButtonGruppe_Action: a selection by the user or by the program sets the window's group.
    connect(PageGeneral, &SettingsGeneralPage::groupSelected, this, [this](int index) { GroupSettingInteger = index; });
    connect(PageGeneral, &SettingsGeneralPage::transparencyChanged, &WindowLink::instance(),
            &WindowLink::transparencyChanged);
    return PageGeneral;
}

QWidget *FensterEinstellung::buildClientsPage()
{
    LocalClientsPage = new SettingsClientsPage;
    // A client was added or a volume search ended: every local client's status goes out now;
    // a client was removed: it leaves every list.
    WindowLink &link = WindowLink::instance();
    connect(LocalClientsPage, &SettingsClientsPage::sendNowRequested, &link, &WindowLink::sendNowRequested);
    connect(LocalClientsPage, &SettingsClientsPage::localClientRemoved, &link, &WindowLink::localClientRemoved);
    GroupBoxAddClient = LocalClientsPage->GroupBoxAddClient;
    ChasingArrows1 = LocalClientsPage->ChasingArrows1;
    return LocalClientsPage;
}

QWidget *FensterEinstellung::buildConnectionPage()
{
    PageConnection = new SettingsConnectionPage;
    PageConnection->resize(ContentWidth, PagePanelHeight);
    GroupBoxRendezvous = PageConnection->GroupBoxRendezvous;
    GroupBox2 = PageConnection->GroupBox2;
    return PageConnection;
}

QWidget *FensterEinstellung::buildWelcomePage()
{
    QWidget *p = newPage("Page3");

    StaticText9 = label(p, "StaticText9", QStringLiteral("ProteinSentinel"), QRect(145, 14, 170, 22));
    QFont titleFont = StaticText9->font();
    titleFont.setPointSize(18);
    titleFont.setUnderline(true);
    StaticText9->setFont(titleFont);
    StaticText9->setAlignment(Qt::AlignCenter);
    StaticText9->setGeometry(100, 8, 270, 30);

    StaticTextWelcomeHeader = label(p, "StaticTextWelcomeHeader",
                                    QStringLiteral("Herzlich Willkommen zu ProteinSentinel!"), QRect(18, 38, 430, 20));
    StaticTextWelcomeHeader->setAlignment(Qt::AlignCenter);

    Canvas1 = label(p, "Canvas1", QString(), QRect(20, 63, Pictures::IconSize, Pictures::IconSize));
    Canvas1->setPixmap(Pictures::Icon());

    StaticText10 = label(p, "StaticText10",
                         QStringLiteral("Mit diesem Programm können Sie sehr einfach den Status all Ihrer "
                                        "Folding@Home Clients im Netzwerk überwachen. Sie können sich viele "
                                        "Angaben, wie z.B. den Fortschritt, jedes einzelnen Clients in einer "
                                        "Liste anzeigen lassen.") +
                             QStringLiteral("\n\n"),
                         QRect(160, 63, 290, 135));
    StaticText10->setWordWrap(true);
    StaticText10->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StaticTextIntro = label(p, "StaticTextIntro",
                            QStringLiteral("Kopieren Sie ProteinSentinel auf jeden Rechner in Ihrem Netzwerk, auf "
                                           "dem Folding@Home ausgeführt wird. Wählen Sie \"Clients\" in den "
                                           "Einstellungen und fügen Sie Ihre Folding@Home Clients manuell hinzu, "
                                           "oder lassen Sie die Festplatte automatisch durchsuchen.\n"
                                           "Im Hauptfenster können Sie dann den Status Ihrer Folding@Home Clients "
                                           "beobachten."),
                            QRect(18, 203, 430, 100));
    StaticTextIntro->setWordWrap(true);
    StaticTextIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PushButtonAddNow =
        button(p, "PushButtonAddNow", QStringLiteral("Clients jetzt hinzufügen"), QRect(138, 305, 180, 20));
    // The page's default button: drawn so, and pressed by Return wherever no button of the page
    // has the keys (keyPressEvent). Its own auto-default would give up the mark when the keys
    // leave it, as the other buttons' does (each takes Return while it has the keys).
    PushButtonAddNow->setAutoDefault(false);
    PushButtonAddNow->setDefault(true);
    PushButton4 = button(p, "PushButton4", QStringLiteral("ProteinSentinel Website"), QRect(25, 340, 180, 20));
    PushButton5 = button(p, "PushButton5", QStringLiteral("Folding@Home Website"), QRect(270, 340, 180, 20));
    connect(PushButtonAddNow, &QPushButton::clicked, this, &FensterEinstellung::PushButtonAddNow_Action);
    connect(PushButton4, &QPushButton::clicked, this, &FensterEinstellung::PushButton4_Action);
    connect(PushButton5, &QPushButton::clicked, this, &FensterEinstellung::PushButton5_Action);
    return p;
}

void FensterEinstellung::Event_Open()
{
    // The controls of the general and connection pages take their values from the
    // preferences; the group starts as the stored one, whether a button shows it or not.
    GroupSettingInteger = Eigenschaften.PrefGroupSettingInteger;
    PageGeneral->loadFromPreferences();
    PageConnection->loadFromPreferences();

    // A new window starts on page 0 at that page's height, centred on the main screen.
    PagePanel1->setCurrentIndex(GeneralPage);
    m_targetHeight = pageHeight(GeneralPage);
    PagePanel1->setFixedHeight(m_targetHeight);
    layout()->activate();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        const QSize size = this->size();
        setGeometry(QRect(QPoint(s.x() + int(s.width() / 2.0 - size.width() / 2.0),
                                 s.y() + int(s.height() / 2.0 - size.height() / 2.0)),
                          size));
    }

    // Both client lists, the volume menu and the number of volumes.
    LocalClientsPage->Event_Open();
    TimerCheckNewVolumes.start();
}

int FensterEinstellung::page() const
{
    return PagePanel1->currentIndex();
}

void FensterEinstellung::setPage(int value)
{
    if (value < GeneralPage || value > WelcomePage)
        return;
    PagePanel1->setCurrentIndex(value);
    PagePanel1_Change(value);
}

int FensterEinstellung::pageHeight(int value) const
{
    auto bottom = [](const QWidget *box) { return box->y() + box->height() + PageMargin; };
    switch (value) {
    case GeneralPage:
        return bottom(GroupBox1);
    case ClientsPage:
        return bottom(GroupBoxAddClient);
    case ConnectionPage:
        return bottom(GroupBox2);
    case WelcomePage:
        return WelcomePageHeight;
    default:
        return -1;
    }
}

int FensterEinstellung::contentHeight() const
{
    return PagePanel1->height();
}

// Fits the window's height to the page: animated, and exactly the page's height at the end.
void FensterEinstellung::PagePanel1_Change(int value)
{
    const int h = pageHeight(value);
    if (h < 0)
        return;
    markToolbarItem();
    m_targetHeight = h;
    m_resize->stop();
    if (!isVisible() || PagePanel1->height() == h) {
        PagePanel1->setFixedHeight(h);
        return;
    }
    m_resize->setStartValue(PagePanel1->height());
    m_resize->setEndValue(h);
    m_resize->start();
}

void FensterEinstellung::ToolbarItem1_Action(int index)
{
    setPage(index);
}

// The toolbar item beside the page shown, wrapping around at either end; from the welcome
// page (no item marked) the first or the last item. Chosen as a click chooses it.
void FensterEinstellung::showNeighbourPage(int step)
{
    const int items = int(ToolbarItem1.size());
    const int shown = page() < items ? page() : -1;
    const int next = shown < 0 ? (step > 0 ? 0 : items - 1) : (shown + step + items) % items;
    ToolbarItem1[next]->trigger();
}

void FensterEinstellung::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter that no control took (a button takes it while it has the keys): the
    // welcome page's default button, as in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && page() == WelcomePage) {
        if (!event->isAutoRepeat())
            PushButtonAddNow->animateClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FensterEinstellung::PushButtonAddNow_Action()
{
    setPage(ClientsPage);
}

void FensterEinstellung::PushButton4_Action()
{
    Browser::open(WebAddresses::homePage());
}

void FensterEinstellung::PushButton5_Action()
{
    Browser::open(WebAddresses::fahHomePage());
}

void FensterEinstellung::TimerCheckNewVolumes_Action()
{
    LocalClientsPage->TimerCheckNewVolumes_Action();
}

bool FensterEinstellung::searchRunning() const
{
    return LocalClientsPage && LocalClientsPage->searchRunning();
}

void FensterEinstellung::markToolbarItem()
{
    const int shown = PagePanel1 ? PagePanel1->currentIndex() : -1;
    for (int i = 0; i < ToolbarItem1.size(); ++i)
        ToolbarItem1[i]->setChecked(i == shown);
}

bool FensterEinstellung::closeForQuit(bool forced)
{
    m_quitting = true;
    m_forcedQuit = forced;
    const bool closed = close();
    if (!closed) {
        m_quitting = false;
        m_forcedQuit = false;
    }
    return closed;
}

// The close check; true keeps the window open. Only one message per attempt: the group is
// checked before the port.
bool FensterEinstellung::Event_CancelClose(bool appQuitting)
{
    // Closing the window during a volume search is refused without a message, the search
    // shown on its page; quitting the program is not refused for it (the search is told to
    // end once the window may close).
    const bool search = searchRunning();
    if (search && !appQuitting) {
        if (page() != ClientsPage)
            setPage(ClientsPage);
        return true;
    }
    // A stop by signal or the end of the session cannot ask.
    if (!m_forcedQuit) {
        const ConnectionRules::Problem problem =
            ConnectionRules::closeCheck(PageConnection->groupField(), PageConnection->portField());
        if (problem != ConnectionRules::Problem::None) {
            MessageBox::showText(ConnectionRules::message(problem));
            // The field is selected where the user sees it: on the connection page.
            if (page() != ConnectionPage)
                setPage(ConnectionPage);
            SettingsConnectionPage::selectField(problem == ConnectionRules::Problem::Group
                                                    ? PageConnection->EditFieldMCGroup
                                                    : PageConnection->EditFieldUDP);
            return true;
        }
    }
    if (search)
        LocalClientsPage->PushButtonStopSearch_Action();
    return false;
}

// The close steps, once the check let the window close.
void FensterEinstellung::Event_Close()
{
    // The controls' own close steps.
    PageGeneral->storeOnClose();
    PageConnection->storeOnClose();

    Eigenschaften.PrefGroupSettingInteger = GroupSettingInteger;
    TimerCheckNewVolumes.stop();

    // Port, group and hop limit are stored only when one of them differs from what the
    // socket was set up with (its port is the stored port's number), and only when they
    // passed the check (a forced quit does not check).
    const bool valid = ConnectionRules::closeCheck(PageConnection->groupField(), PageConnection->portField()) ==
                       ConnectionRules::Problem::None;
    const ConnectionRules::ClosePlan plan = ConnectionRules::closePlan(
        {ConnectionRules::portNumber(Eigenschaften.PrefUDPPortString), Eigenschaften.PrefUDPGroupString,
         Eigenschaften.PrefRouterHops},
        PageConnection->portField(), PageConnection->groupField(), PageConnection->routerHops());
    const bool reopen = valid && plan.reopenSocket;
    if (reopen) {
        Eigenschaften.PrefUDPGroupString = plan.groupText;
        Eigenschaften.PrefUDPPortString = plan.portText;
        Eigenschaften.PrefRouterHops = plan.routerHops;
    }

    // At quit the application stops its timers and sends its shutdown records itself.
    if (m_quitting)
        return;
    WindowLink &link = WindowLink::instance();
    Q_EMIT link.sendTimerRestartRequested(PageConnection->sendMinutes());
    if (reopen)
        Q_EMIT link.socketReopenRequested();
    Q_EMIT link.updateAllRequested();
}

void FensterEinstellung::closeEvent(QCloseEvent *event)
{
    if (Event_CancelClose(m_quitting)) {
        event->ignore();
        return;
    }
    Event_Close();
    m_resize->stop();
    forget(this);
    QMainWindow::closeEvent(event);
}
