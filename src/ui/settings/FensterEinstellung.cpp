#include "ui/settings/FensterEinstellung.h"

#include "state/Eigenschaften.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/Pictures.h"
#include "state/WebAddresses.h"
#include "platform/Browser.h"
#include "ui/common/WindowLink.h"
#include "ui/settings/SettingsClientsPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVariantAnimation>

namespace {

QPointer<FensterEinstellung> g_instance;
std::function<void(FensterEinstellung *)> g_createdHook;

constexpr int PagePanelHeight = 400; // the pages' own height in the layout
constexpr int ResizeMilliseconds = 180;

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    return l;
}

// A push button at its layout place; a style that needs more height keeps the button's
// vertical centre.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    const int h = std::max(geometry.height(), b->sizeHint().height());
    b->setGeometry(geometry.x(), geometry.y() - (h - geometry.height()) / 2, geometry.width(), h);
    return b;
}

QWidget *newPage(const char *name)
{
    auto *p = new QWidget;
    p->setObjectName(QString::fromUtf8(name));
    p->resize(FensterEinstellung::ContentWidth, PagePanelHeight);
    return p;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &title, const QRect &geometry)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromUtf8(name));
    g->setGeometry(geometry);
    return g;
}

} // namespace

FensterEinstellung *FensterEinstellung::instance()
{
    if (!g_instance) {
        auto *window = new FensterEinstellung;
        window->setAttribute(Qt::WA_DeleteOnClose);
        g_instance = window;
        if (g_createdHook)
            g_createdHook(window);
        window->Event_Open();
        window->show();
    }
    return g_instance;
}

FensterEinstellung *FensterEinstellung::ifOpen()
{
    return g_instance;
}

void FensterEinstellung::setCreatedHook(std::function<void(FensterEinstellung *)> hook)
{
    g_createdHook = std::move(hook);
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
    addToolBar(Qt::TopToolBarArea, Toolbar);
    const QIcon networkIcon =
        QIcon::fromTheme(QStringLiteral("network-wired"), style()->standardIcon(QStyle::SP_DriveNetIcon));
    const QList<std::pair<QString, QIcon>> toolbarItems{
        {QStringLiteral("Einstellungen"), QIcon(Pictures::Optionen())},
        {QStringLiteral("Clients"), QIcon(Pictures::fah())},
        {QStringLiteral("Verbindungseinstellungen"), networkIcon},
    };
    for (int i = 0; i < toolbarItems.size(); ++i) {
        QAction *item = Toolbar->addAction(toolbarItems[i].second, toolbarItems[i].first);
        item->setObjectName(QStringLiteral("ToolbarItem1_%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { ToolbarItem1_Action(i); });
        ToolbarItem1.append(item);
    }

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->addWidget(buildGeneralPage());
    PagePanel1->addWidget(buildClientsPage());
    PagePanel1->addWidget(buildConnectionPage());
    PagePanel1->addWidget(buildWelcomePage());
    PagePanel1->setFixedSize(ContentWidth, pageHeight(GeneralPage));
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
}

FensterEinstellung::~FensterEinstellung()
{
    if (g_instance == this)
        g_instance = nullptr;
}

QWidget *FensterEinstellung::buildGeneralPage()
{
    QWidget *p = newPage("Page0");
    GroupBox1 = groupBox(p, "GroupBox1", QStringLiteral("Allgemeine Einstellungen"), QRect(10, 10, 450, 345));

    label(GroupBox1, "StaticTextGroup", QStringLiteral("Gruppe"), QRect(15, 25, 100, 18));
    auto *description = label(GroupBox1, "StaticTextGroupDescription",
                              QStringLiteral("Gruppieren Sie Ihre Computer indem Sie ihnen eine Farbe zuweisen."),
                              QRect(15, 45, 420, 34));
    description->setWordWrap(true);

    // Two swatches with one 25-pixel row per group; each button sits beside its colour.
    // Buttons 1 to 4 beside the first swatch, 5 to 7 beside the second, "Keine" in the
    // second column's fourth row.
    const QRect swatch1(20, 85, Pictures::SwatchWidth, Pictures::SwatchHeight);
    const QRect swatch2(150, 85, Pictures::SwatchWidth, Pictures::SwatchHeight);
    auto *canvas1 = label(GroupBox1, "CanvasGruppe1", QString(), swatch1);
    canvas1->setPixmap(Pictures::Farbreihe1());
    auto *canvas2 = label(GroupBox1, "CanvasGruppe2", QString(), swatch2);
    canvas2->setPixmap(Pictures::Farbreihe2());

    m_groupButtons = new QButtonGroup(this);
    m_groupButtons->setExclusive(true);
    for (int index = 0; index < 8; ++index) {
        const bool first = index >= 1 && index <= 4;
        const int row = index == 0 ? 3 : (first ? index - 1 : index - 5);
        const QRect &swatch = first ? swatch1 : swatch2;
        auto *radio = new QRadioButton(index == 0 ? QStringLiteral("Keine") : QString(), GroupBox1);
        radio->setObjectName(QStringLiteral("RadioButtonGruppe_%1").arg(index));
        const int h = Pictures::SwatchRowHeight;
        radio->setGeometry(swatch.right() + 6, swatch.top() + row * h, index == 0 ? 90 : 24, h);
        m_groupButtons->addButton(radio, index);
        RadioButtonGruppe[size_t(index)] = radio;
    }
    // A selection by the user or by the program sets the window's group.
    connect(m_groupButtons, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            GroupSettingInteger = index;
    });
    return p;
}

QWidget *FensterEinstellung::buildClientsPage()
{
    LocalClientsPage = new SettingsClientsPage;
    GroupBoxAddClient = LocalClientsPage->GroupBoxAddClient;
    ChasingArrows1 = LocalClientsPage->ChasingArrows1;
    return LocalClientsPage;
}

QWidget *FensterEinstellung::buildConnectionPage()
{
    QWidget *p = newPage("Page2");
    GroupBoxRendezvous = groupBox(p, "GroupBoxRendezvous", QStringLiteral("Netzwerk- und Verbindungseinstellungen"),
                                  QRect(10, 10, 450, 170));
    GroupBox2 = groupBox(p, "GroupBox2", QStringLiteral("Erweiterte Einstellungen"), QRect(10, 191, 450, 120));
    return p;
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
    PushButtonAddNow->setDefault(true);
    PushButton4 = button(p, "PushButton4", QStringLiteral("ProteinSentinel Website"), QRect(25, 340, 180, 20));
    PushButton5 = button(p, "PushButton5", QStringLiteral("Folding@Home Website"), QRect(270, 340, 180, 20));
    connect(PushButtonAddNow, &QPushButton::clicked, this, &FensterEinstellung::PushButtonAddNow_Action);
    connect(PushButton4, &QPushButton::clicked, this, &FensterEinstellung::PushButton4_Action);
    connect(PushButton5, &QPushButton::clicked, this, &FensterEinstellung::PushButton5_Action);

    // The default button: Return (or Enter) on the welcome page.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] { PushButtonAddNow->animateClick(); });
        m_returnKeys.append(shortcut);
    }
    return p;
}

void FensterEinstellung::Event_Open()
{
    // The general page's controls take their values from the preferences.
    GroupSettingInteger = Eigenschaften.PrefGroupSettingInteger;
    if (GroupSettingInteger >= 0 && GroupSettingInteger < int(RadioButtonGruppe.size()))
        RadioButtonGruppe[size_t(GroupSettingInteger)]->setChecked(true);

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
    for (QShortcut *key : std::as_const(m_returnKeys))
        key->setEnabled(value == WelcomePage);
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

bool FensterEinstellung::Event_CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    // Stopping the program (signal, end of session) closes without asking: a running
    // search is told to stop.
    if (WindowLink::instance().quitIsForced()) {
        LocalClientsPage->PushButtonStopSearch_Action();
        return false;
    }
    // A volume search is running: the window stays open, without a message.
    if (ChasingArrows1 && !ChasingArrows1->isHidden())
        return true;
    return false;
}

void FensterEinstellung::Event_Close()
{
    Eigenschaften.PrefGroupSettingInteger = GroupSettingInteger;
    TimerCheckNewVolumes.stop();
}

void FensterEinstellung::closeEvent(QCloseEvent *event)
{
    if (Event_CancelClose(WindowLink::instance().isClosing())) {
        event->ignore();
        return;
    }
    Event_Close();
    m_resize->stop();
    if (g_instance == this)
        g_instance = nullptr;
    QMainWindow::closeEvent(event);
}
