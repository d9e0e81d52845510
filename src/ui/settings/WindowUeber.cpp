#include "ui/settings/WindowUeber.h"

#include "platform/Browser.h"
#include "state/Version.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/Pictures.h"
#include "ui/common/WindowEscape.h"
#include "ui/common/WindowKeys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int WindowWidth = 320;
constexpr int WindowHeight = 360;
constexpr int CreditsWidth = 300;
constexpr int CreditsHeight = 90;
constexpr int LogoFrameWidth = 220;
constexpr int LogoFrameHeight = 36;
// Between the links and the credits, and between the credits and the logo.
constexpr int Gap = 3;
// Under the logo, so that its frame stands clear of the window's edge.
constexpr int BottomMargin = 8;

const char *const AuthorName = "Das Team";
#if defined(__clang__)
const char *const BuildToolName = "Clang";
const char *const BuildToolVersion = __clang_version__;
#elif defined(__GNUC__)
const char *const BuildToolName = "GCC";
const char *const BuildToolVersion = __VERSION__;
#else
const char *const BuildToolName = "C++";
const char *const BuildToolVersion = "";
#endif
const char *const AcknowledgementsLine = "Allen, die ProteinSentinel getestet und verbessert haben.";
const char *const CreditsClosingLine = "Viel Spaß beim Falten!";

const QColor LinkHover(0, 0, 200);
const QColor LinkNormal(0, 0, 0);
const QColor FrameTopLeft(102, 102, 102);
const QColor FrameBottomRight(204, 204, 204);

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// The style's focus frame inside `area` of the widget, while it has the keys.
void drawFocus(QWidget *widget, QPainter &painter, const QRect &area)
{
    if (!widget->hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.rect = area;
    option.backgroundColor = widget->palette().color(QPalette::Window);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, widget);
}

// A link: the text, and the focus frame around it while it has the keys (Tab reaches it).
class LinkLabel : public QLabel
{
public:
    LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter p(this);
        const QRect text =
            QStyle::alignedRect(layoutDirection(), alignment(), sizeHint().boundedTo(size()), contentsRect());
        drawFocus(this, p, text.adjusted(-1, 0, 1, 0).intersected(rect()));
    }
};

// The frame around the logo: two-pixel border in two colours, white inside. A link too: Tab
// reaches it, and it shows the focus frame inside its border then.
class LogoFrame : public QWidget
{
public:
    explicit LogoFrame(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }
    QColor topLeft = FrameTopLeft;
    QColor bottomRight = FrameBottomRight;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, Qt::white);
        p.fillRect(QRect(0, 0, r.width(), 2), topLeft);
        p.fillRect(QRect(0, 0, 2, r.height()), topLeft);
        p.fillRect(QRect(0, r.height() - 2, r.width(), 2), bottomRight);
        p.fillRect(QRect(r.width() - 2, 0, 2, r.height()), bottomRight);
        const QPixmap logo = Pictures::MadeWithLogo();
        if (!logo.isNull())
            p.drawPixmap((r.width() - logo.width()) / 2, (r.height() - logo.height()) / 2, logo);
        drawFocus(this, p, r.adjusted(3, 3, -3, -3));
    }
};

// Return, Enter or Space alone: a link's keys.
bool opensLink(const QKeyEvent *key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

} // namespace

WindowUeber *WindowUeber::instance()
{
    return openOne([] { return new WindowUeber; }, [](WindowUeber *window) { window->show(); });
}

QString WindowUeber::versionText()
{
    // Three lines; the third names the version of the Qt library the program runs with.
    return QStringLiteral("Version ") + Version::text() + QLatin1Char('\n') + QStringLiteral(" Compiler: ") +
           QLatin1String(BuildToolName) + QLatin1Char(' ') + QLatin1String(BuildToolVersion) + QLatin1Char('\n') +
           QStringLiteral("Qt ") + QLatin1String(qVersion());
}

QString WindowUeber::creditsText()
{
    const QString separator = QStringLiteral("\n");
    return QString() + separator +
           QStringLiteral("Bugs und Vorschläge für zukünftige Versionen bitte an o.g. Email- Adresse.") + separator +
           separator + QStringLiteral("Ich danke folgenden Personen für Ihre Unterstützung:") + separator +
           QString::fromUtf8(AcknowledgementsLine) + separator + separator + QString::fromUtf8(CreditsClosingLine);
}

WindowUeber::WindowUeber(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowUeber"));
    setWindowTitle(QStringLiteral("Über ProteinSentinel"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(false);

    // Top to bottom: icon, name, version, author and mail, home page, credits, logo. The rows
    // of text are as high as their font needs, the credits field takes 90 pixels, and the
    // window is as large as all of it needs (320 x 360 at least), so nothing is cut off or
    // laid over another control, whatever size the desktop's fonts take.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, BottomMargin);
    layout->setSpacing(0);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Canvas1"));
    icon->setFixedSize(Pictures::IconSize, Pictures::IconSize);
    icon->setPixmap(Pictures::Icon());
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *name = new QLabel(QStringLiteral("ProteinSentinel"), this);
    name->setObjectName(QStringLiteral("StaticTextProgName"));
    QFont nameFont = name->font();
    nameFont.setPointSize(14);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    QFont small = font();
    small.setPointSize(9);

    StaticTextVersion = new QLabel(versionText(), this);
    StaticTextVersion->setObjectName(QStringLiteral("StaticTextVersion"));
    StaticTextVersion->setTextFormat(Qt::PlainText);
    StaticTextVersion->setFont(small);
    StaticTextVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Three lines, and no less than 40 pixels.
    StaticTextVersion->setMinimumHeight(std::max(40, StaticTextVersion->sizeHint().height()));
    layout->addWidget(StaticTextVersion);

    // The author's name ends 5 pixels left of the mail link; the two are centred together.
    auto *author = new QLabel(QString::fromUtf8(AuthorName), this);
    author->setObjectName(QStringLiteral("StaticTextCopyRight"));
    author->setTextFormat(Qt::PlainText);
    author->setFont(small);
    author->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont link = small;
    link.setUnderline(true);
    StaticTextEmail = new LinkLabel(
        QStringLiteral("(") + WebAddresses::value(WebAddresses::Key::AuthorMailAddress) + QStringLiteral(")"), this);
    StaticTextEmail->setObjectName(QStringLiteral("StaticTextEmail"));
    StaticTextEmail->setTextFormat(Qt::PlainText);
    StaticTextEmail->setFont(link);
    auto *authorLine = new QHBoxLayout;
    authorLine->setSpacing(5);
    authorLine->addStretch(1);
    authorLine->addWidget(author);
    authorLine->addWidget(StaticTextEmail);
    authorLine->addStretch(1);
    layout->addLayout(authorLine);

    StaticTextHome = new LinkLabel(WebAddresses::value(WebAddresses::Key::HomePageAddress), this);
    StaticTextHome->setObjectName(QStringLiteral("StaticTextHome"));
    StaticTextHome->setTextFormat(Qt::PlainText);
    StaticTextHome->setFont(link);
    StaticTextHome->setAlignment(Qt::AlignCenter);
    layout->addWidget(StaticTextHome, 0, Qt::AlignHCenter);

    // All labels in black, whatever the desktop's colours (the backdrop is a fixed picture).
    for (QLabel *l : findChildren<QLabel *>())
        setTextColour(l, LinkNormal);

    // Room the window has beyond what its controls need goes here, between the links and the
    // credits.
    layout->addStretch(1);
    layout->addSpacing(Gap);

    EditField1 = new QPlainTextEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setReadOnly(true);
    EditField1->setFont(small);
    EditField1->setPlainText(creditsText());
    EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab reaches the credits (a click too), and the arrow and page keys scroll them; the frame
    // of the lists shows that they have the keys.
    EditField1->setFocusPolicy(Qt::StrongFocus);
    frameWhileFocused(EditField1, QStringLiteral("EditField1FocusFrame"));
    QPalette white = EditField1->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    EditField1->setPalette(white);
    EditField1->setMinimumWidth(CreditsWidth);
    EditField1->setFixedHeight(CreditsHeight);
    layout->addWidget(EditField1);
    layout->addSpacing(Gap);

    auto *frame = new LogoFrame(this);
    frame->setObjectName(QStringLiteral("Rectangle1"));
    frame->setFixedSize(LogoFrameWidth, LogoFrameHeight);
    frame->setCursor(Qt::PointingHandCursor);
    Rectangle1 = frame;
    layout->addWidget(frame, 0, Qt::AlignHCenter);

    for (QWidget *w : {static_cast<QWidget *>(StaticTextEmail), static_cast<QWidget *>(StaticTextHome), Rectangle1}) {
        w->setCursor(Qt::PointingHandCursor);
        w->setAttribute(Qt::WA_Hover);
        w->installEventFilter(this);
    }

    // Not resizable: as large as the controls need, and no smaller than its usual size.
    setFixedSize(QSize(WindowWidth, WindowHeight).expandedTo(layout->totalMinimumSize()));

    // Centred on the main screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + s.width() / 2 - width() / 2, s.y() + s.height() / 2 - height() / 2);
    }

    // Menus: "Schließen" closes the window and is enabled while it is in front. The
    // window shows no menu bar; the items' shortcuts work in it.
    Menueleiste1 &bar = Menueleiste1::instance();
    addActions(bar.items());
    bar.addWindowHandler(this, QStringLiteral("DateiSchließen"), [this] {
        close();
        return false;
    });
    bar.setEnableMenuItems(this, [] { Menueleiste1::DateiSchliessen()->setEnabled(true); });
    // Escape closes the window as its close box does.
    closeOnEscape(this);
    showFocusFromTheStart(this);
}

WindowUeber::~WindowUeber()
{
    forget(this);
}

void WindowUeber::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap backdrop = Pictures::Hintergrund();
    if (backdrop.isNull())
        p.fillRect(rect(), palette().window());
    else
        p.drawPixmap(rect(), backdrop);
}

void WindowUeber::closeEvent(QCloseEvent *event)
{
    forget(this);
    QWidget::closeEvent(event);
}

// The links: blue while the pointer is over them or they have the keys, black otherwise; a
// press takes the click and the release opens the address, wherever the pointer then is.
// Return, Enter and Space open the address of the link that has the keys.
bool WindowUeber::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    auto open = [&] {
        if (w == StaticTextEmail)
            Browser::open(WebAddresses::authorMail());
        else if (w == StaticTextHome)
            Browser::open(WebAddresses::homePage());
        else if (w == Rectangle1)
            Browser::open(WebAddresses::toolVendorPage());
    };
    auto hover = [&](bool on) {
        on = on || w->hasFocus();
        if (w == Rectangle1) {
            auto *frame = static_cast<LogoFrame *>(Rectangle1);
            frame->topLeft = on ? LinkHover : FrameTopLeft;
            frame->bottomRight = on ? LinkHover : FrameBottomRight;
            frame->update();
        } else {
            setTextColour(w, on ? LinkHover : LinkNormal);
        }
    };
    switch (event->type()) {
    case QEvent::Enter:
        hover(true);
        break;
    case QEvent::Leave:
        hover(false);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        hover(w->underMouse());
        break;
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonRelease:
        open();
        return true;
    case QEvent::KeyPress:
        if (opensLink(static_cast<QKeyEvent *>(event))) {
            open();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
