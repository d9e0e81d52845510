#include "ui/detail/FensterInfoSheet.h"
#include "ui/common/PlainLabel.h"

#include "platform/Browser.h"
#include "platform/Clock.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"
#include "state/WebAddresses.h"
#include "ui/common/ClientListRules.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/Pictures.h"
#include "ui/common/WindowFront.h"
#include "ui/common/WindowKeys.h"
#include "ui/common/WindowLink.h"
#include "ui/detail/ChasingArrows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

using namespace InfoSheetTexts;

namespace {

constexpr int SheetWidth = 340;
constexpr int SheetHeight = 350;
constexpr int CaptionWidth = 118;
constexpr int BarWidth = 180;
constexpr int BarHeight = 12;
constexpr int ArrowWidth = 7;
constexpr int ArrowHeight = 5;
constexpr QRgb OverdueDateColour = 0xBE0000;

const QString Placeholder = QStringLiteral("Text:");
const QString Calculating = QStringLiteral("Berechne ...");
const QString Dash = QStringLiteral("-");

QString dateOf(double seconds, int style)
{
    return DateFunctions::FormatDateTimeString(seconds, style);
}

// A tooltip that shows a text from the network as it is, never as markup.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QAction *menuItem(const char *name)
{
    return Menueleiste1::instance()._Lookup(QString::fromUtf8(name));
}

// The caption of a row (our own text), right-aligned beside its value.
QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = makePlainLabel(parent, QString::fromLatin1(name), text, Qt::AlignRight | Qt::AlignTop, parent->font());
    l->setFixedWidth(CaptionWidth);
    return l;
}

// A value label: a text of the client, plain. A line too long for the label (a long
// computer or user name) ends in "…" instead of widening the sheet, and the whole value is
// then in the tooltip; otherwise the tooltip is the label's help tag, if any.
class ValueLabel : public QLabel
{
public:
    ValueLabel(QWidget *parent, const QString &name, const QString &text, int lines) : QLabel(parent)
    {
        setUpPlainLabel(this, name, Qt::AlignLeft | Qt::AlignTop, parent->font());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A label of two lines keeps their room when it shows one, so nothing below it moves.
        const QString room = QStringList(lines, QStringLiteral("X")).join(QLatin1Char('\n'));
        setMinimumHeight(
            fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, room).height());
        setValue(text);
    }

    const QString &value() const { return m_value; }
    void setValue(const QString &text)
    {
        if (text == m_value && !text.isNull())
            return;
        m_value = text;
        fit();
    }
    void setHelpTag(const QString &toolTip)
    {
        m_helpTag = toolTip;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        const QFontMetrics metrics = fontMetrics();
        const int room = contentsRect().width();
        QStringList lines = m_value.split(QLatin1Char('\n'));
        bool cut = false;
        for (QString &line : lines) {
            if (metrics.horizontalAdvance(line) <= room)
                continue;
            line = metrics.elidedText(line, Qt::ElideRight, room);
            cut = true;
        }
        const QString shown = lines.join(QLatin1Char('\n'));
        if (text() != shown)
            setText(shown);
        const QString tip = cut ? plainToolTip(m_value) : m_helpTag;
        if (toolTip() != tip)
            setToolTip(tip);
    }

    QString m_value;
    QString m_helpTag;
};

QLabel *value(QWidget *parent, const char *name, const QString &text = Placeholder, int lines = 1)
{
    return new ValueLabel(parent, QString::fromLatin1(name), text, lines);
}

// The whole value a label shows (also where it ends in "…").
QString valueOf(const QLabel *label)
{
    const auto *v = dynamic_cast<const ValueLabel *>(label);
    return v ? v->value() : label->text();
}

void setHelpTag(QLabel *label, const QString &toolTip)
{
    if (auto *v = dynamic_cast<ValueLabel *>(label))
        v->setHelpTag(toolTip);
    else
        label->setToolTip(toolTip);
}

// A caption and its value label on the next row of a tab's grid, the value over the
// remaining two columns; returns the value label.
QLabel *field(QGridLayout *grid, int &row, const char *captionName, const QString &captionText, const char *valueName,
              const QString &text = Placeholder, int lines = 1)
{
    QWidget *page = grid->parentWidget();
    grid->addWidget(caption(page, captionName, captionText), row, 0);
    QLabel *label = value(page, valueName, text, lines);
    grid->addWidget(label, row++, 1, 1, 2);
    return label;
}

QFrame *separator(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QToolButton *infoButton(QWidget *parent, const char *name, const QString &toolTip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("i"));
    b->setFixedSize(18, 18);
    // Tab reaches it; Space, Return and Enter press it.
    b->setFocusPolicy(Qt::TabFocus);
    pressOnReturn(b);
    b->setToolTip(toolTip);
    return b;
}

// The longest texts the sheet writes itself, each of which must fit its label whole: the
// status sentences, the processor usage, the dates of every month, the time per percent,
// the remaining time and the checkpoint texts at their widest.
QStringList ownTexts()
{
    QStringList texts;
    const QString full = QStringLiteral("100 %");
    for (const char *status : {"0", "X", "S", "I", "O", "2"}) {
        const StatusTexts t = statusTexts(QString::fromLatin1(status), full, QStringLiteral("100"), full);
        texts << t.status << t.cpu;
    }
    texts << statusTexts(QStringLiteral("0"), QStringLiteral("50 %"), {}, {}).status;
    for (int month = 1; month <= 12; ++month)
        texts << dateOf(double(Clock::totalSecondsFromFields(QDate(2026, month, 28), QTime(23, 59, 59))),
                        SheetDateStyle);
    texts << DisplayTimePerPercent(QStringLiteral("359999:359999@0")).split(QLatin1Char('\n'));
    texts << remainingText(QStringLiteral("0 %"), QStringLiteral("1:35999@0"), false, 0, {}).split(QLatin1Char('\n'));
    texts << checkpointTexts(true, QStringLiteral("99:0"), full, {}, {}).sinceText << Calculating;
    return texts;
}

void setTextColour(QLabel *label, QRgb rgb)
{
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == QColor::fromRgb(rgb))
        return;
    p.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    label->setPalette(p);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (auto *v = dynamic_cast<ValueLabel *>(label))
        v->setValue(text);
    else if (label->text() != text)
        label->setText(text);
}

// The checkpoint mark on the bar's upper edge: a small triangle pointing down.
class CheckpointArrowMark : public QWidget
{
public:
    explicit CheckpointArrowMark(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("CheckpointArrow"));
        setFixedSize(ArrowWidth, ArrowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        const QPointF tri[3] = {{0, 0}, {double(width()), 0}, {width() / 2.0, double(height())}};
        p.drawPolygon(tri, 3);
    }
};

} // namespace

// ---- Single instance and opening -----------------------------------------------------

FensterInfoSheet *FensterInfoSheet::openOn(QWidget *mainWindow)
{
    return openOne([mainWindow] { return new FensterInfoSheet(mainWindow); },
                   [](FensterInfoSheet *sheet) {
                       giveKeysBackOnClose(sheet);
                       sheet->Event_Open();
                   });
}

FensterInfoSheet *FensterInfoSheet::instance(QWidget *mainWindow)
{
    if (!ifOpen())
        openOn(mainWindow)->show();
    return ifOpen();
}

FensterInfoSheet *FensterInfoSheet::openFor(QWidget *mainWindow, int arrayRow)
{
    if (!Eigenschaften.FoldingClientArray.isRealRow(arrayRow))
        return nullptr;
    FensterInfoSheet *sheet = openOn(mainWindow);
    sheet->showClient(arrayRow);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    return sheet;
}

FensterInfoSheet::FensterInfoSheet(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // A cleared table: the sheet lets go of the row at once.
    connect(&WindowLink::instance(), &WindowLink::foldingClientArrayCleared, this,
            &FensterInfoSheet::Update_InfoFields);
    setObjectName(QStringLiteral("FensterInfoSheet"));
    setWindowTitle(QStringLiteral("Informationen"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(8);

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setDocumentMode(false);
    TabPanel1->addTab(buildGeneralTab(), QStringLiteral("Allgemein"));
    TabPanel1->addTab(buildProteinTab(), QStringLiteral("Aktuelles Protein"));
    TabPanel1->setCurrentIndex(0);
    layout->addWidget(TabPanel1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    ChasingArrows1 = new ChasingArrows(this);
    ChasingArrows1->setObjectName(QStringLiteral("ChasingArrows1"));
    ChasingArrows1->setToolTip(QStringLiteral("Warte auf aktualisierte Daten vom Client ..."));
    ChasingArrows1->hide();
    // The indicator keeps its room while hidden, so the buttons do not move.
    QSizePolicy keep = ChasingArrows1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ChasingArrows1->setSizePolicy(keep);
    buttons->addWidget(ChasingArrows1, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    PushButton2 = new QPushButton(QStringLiteral("Aktualisieren"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    buttons->addWidget(PushButton2);
    PushButton1 = new QPushButton(QStringLiteral("Schließen"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setDefault(true);
    buttons->addWidget(PushButton1);
    layout->addLayout(buttons);

    TimerRemainingUpdate.setObjectName(QStringLiteral("TimerRemainingUpdate"));
    TimerRemainingUpdate.setInterval(RemainingUpdateMilliseconds);
    TimerUpdateTimeout.setObjectName(QStringLiteral("TimerUpdateTimeout"));
    TimerUpdateTimeout.setInterval(UpdateTimeoutMilliseconds);
    TimerUpdateTimeout.setSingleShot(true);

    connect(TabPanel1, &QTabWidget::currentChanged, this, &FensterInfoSheet::TabPanel1_Change);
    connect(PushButton1, &QPushButton::clicked, this, &FensterInfoSheet::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &FensterInfoSheet::PushButton2_Action);
    connect(&TimerRemainingUpdate, &QTimer::timeout, this, &FensterInfoSheet::TimerRemainingUpdate_Action);
    connect(&TimerUpdateTimeout, &QTimer::timeout, this, &FensterInfoSheet::TimerUpdateTimeout_Action);
    connect(BevelButtonUser, &QToolButton::clicked, this, &FensterInfoSheet::BevelButtonUser_Action);
    connect(BevelButtonTeam, &QToolButton::clicked, this, &FensterInfoSheet::BevelButtonTeam_Action);
    connect(BevelButtonProjects, &QToolButton::clicked, this, &FensterInfoSheet::BevelButtonProjects_Action);

    // The value column is wide enough for every text of the sheet's own (the sheet grows
    // beyond its 340 pixels where the font needs it); only values from the clients are cut.
    int widest = 0;
    for (const QString &text : ownTexts())
        widest = std::max(widest, StaticTextStatus->fontMetrics().horizontalAdvance(text));
    for (QLabel *label : {StaticTextStatus, StaticTextRemaining})
        label->setMinimumWidth(widest);
    setFixedSize(QSize(SheetWidth, SheetHeight).expandedTo(sizeHint()).expandedTo(minimumSizeHint()));
    AddMenuHandlers();
    // The tabs' keys, also where a button below the tabs has the keys.
    addPageKeys(this, [this](int step) {
        const int count = TabPanel1->count();
        TabPanel1->setCurrentIndex((TabPanel1->currentIndex() + step + count) % count);
    });
    showFocusFromTheStart(this);
}

FensterInfoSheet::~FensterInfoSheet()
{
    // Released without a close (its main window went away first): the close steps still run.
    Event_Close();
}

QWidget *FensterInfoSheet::buildGeneralTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabGeneral"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 10, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    int row = 0;

    StaticTextComputer = field(grid, row, "StaticText1", QStringLiteral("Computer:"), "StaticTextComputer",
                               Placeholder + QLatin1Char('\n'), 2);

    // The group's picture and its word lie at one place, where the other values begin: one of
    // them shows (the word is emptied under a picture, the picture cleared beside a word).
    grid->addWidget(caption(page, "StaticText12", QStringLiteral("Gruppe:")), row, 0);
    Canvas1 = new QLabel(page);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setFixedSize(Pictures::GroupPictureSize, Pictures::GroupPictureSize);
    grid->addWidget(Canvas1, row, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    StaticTextGroup = value(page, "StaticTextGroup", QStringLiteral("Label:"));
    grid->addWidget(StaticTextGroup, row++, 1, 1, 2);

    grid->addWidget(separator(page, "Separator1"), row++, 0, 1, 3);

    StaticTextStatus = field(grid, row, "StaticText17", QStringLiteral("Status:"), "StaticTextStatus");
    StaticTextCores = field(grid, row, "StaticText5", QStringLiteral("Aktive Kerne:"), "StaticTextCores");
    StaticTextCPU = field(grid, row, "StaticText11", QStringLiteral("CPU- Nutzung:"), "StaticTextCPU");

    grid->addWidget(separator(page, "Separator6"), row++, 0, 1, 3);

    const QString statsTip = QStringLiteral("Statistik- Details im Browser anzeigen");
    StaticTextID = field(grid, row, "StaticText2", QStringLiteral("Maschinen- ID:"), "StaticTextID");
    grid->addWidget(caption(page, "StaticText3", QStringLiteral("Benutzer:")), row, 0);
    StaticTextUser = value(page, "StaticTextUser");
    grid->addWidget(StaticTextUser, row, 1);
    BevelButtonUser = infoButton(page, "BevelButtonUser", statsTip);
    grid->addWidget(BevelButtonUser, row++, 2);
    grid->addWidget(caption(page, "StaticText4", QStringLiteral("Gruppe:")), row, 0);
    StaticTextTeam = value(page, "StaticTextTeam");
    grid->addWidget(StaticTextTeam, row, 1);
    BevelButtonTeam = infoButton(page, "BevelButtonTeam", statsTip);
    grid->addWidget(BevelButtonTeam, row++, 2);

    grid->addWidget(separator(page, "Separator2"), row++, 0, 1, 3);

    StaticTextLastUpdate =
        field(grid, row, "StaticText10", QStringLiteral("Letzte\nAktualisierung:"), "StaticTextLastUpdate");

    grid->setRowStretch(row, 1);
    return page;
}

QWidget *FensterInfoSheet::buildProteinTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabProtein"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 10, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    int row = 0;

    grid->addWidget(caption(page, "StaticText7", QStringLiteral("Protein:")), row, 0);
    StaticTextProtein = value(page, "StaticTextProtein");
    grid->addWidget(StaticTextProtein, row, 1);
    BevelButtonProjects = infoButton(page, "BevelButtonProjects", QString());
    grid->addWidget(BevelButtonProjects, row++, 2);

    grid->addWidget(separator(page, "Separator3"), row++, 0, 1, 3);

    StaticTextDownload = field(grid, row, "StaticText8", QStringLiteral("Gestartet am:"), "StaticTextDownload");
    StaticTextDue = field(grid, row, "StaticText9", QStringLiteral("Fällig am:"), "StaticTextDue");

    grid->addWidget(separator(page, "Separator4"), row++, 0, 1, 3);

    const QString rateTip = QStringLiteral("Zeigt den Fortschritt der Berechnungen pro Zeiteinheit. Für eine erste "
                                           "Anzeige muß mindestens ein Prozent berechnet worden sein.");
    QLabel *rateCaption = caption(page, "StaticText15", QStringLiteral("Benötigte Zeit\npro Prozent:"));
    rateCaption->setToolTip(rateTip);
    grid->addWidget(rateCaption, row, 0);
    StaticTextProgPerH = value(page, "StaticTextProgPerH", Calculating, 2);
    setHelpTag(StaticTextProgPerH, rateTip);
    grid->addWidget(StaticTextProgPerH, row++, 1, 1, 2);
    StaticTextRemaining =
        field(grid, row, "StaticText16", QStringLiteral("Restzeit:"), "StaticTextRemaining", Calculating, 2);

    grid->addWidget(separator(page, "Separator5"), row++, 0, 1, 3);

    grid->addWidget(caption(page, "StaticText6", QStringLiteral("Fortschritt:")), row, 0);
    // The bar with the checkpoint mark on its upper edge and the progress text under it.
    auto *area = new QWidget(page);
    area->setObjectName(QStringLiteral("ProgressArea"));
    QFont small = page->font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    const int textHeight = QFontMetrics(small).height();
    area->setFixedSize(BarWidth, ArrowHeight + BarHeight + 2 + textHeight);
    ProgressBarProgress = new QProgressBar(area);
    ProgressBarProgress->setObjectName(QStringLiteral("ProgressBarProgress"));
    ProgressBarProgress->setRange(0, 100);
    ProgressBarProgress->setValue(0);
    ProgressBarProgress->setTextVisible(false);
    ProgressBarProgress->setGeometry(0, ArrowHeight, BarWidth, BarHeight);
    CheckpointArrow = new CheckpointArrowMark(area);
    CheckpointArrow->setToolTip(QStringLiteral("Checkpunkt"));
    CheckpointArrow->move(0, 0);
    CheckpointArrow->hide();
    StaticTextProgress =
        makePlainLabel(area, QStringLiteral("StaticTextProgress"), Placeholder, Qt::AlignCenter, small);
    StaticTextProgress->setGeometry(0, ArrowHeight + BarHeight + 2, BarWidth, textHeight);
    grid->addWidget(area, row++, 1, 1, 2, Qt::AlignLeft);

    StaticTextSinceCheck = field(grid, row, "StaticText14", QStringLiteral("Seit Checkpunkt:"), "StaticTextSinceCheck");
    StaticTextCheck =
        field(grid, row, "StaticText13", QStringLiteral("Checkpunkt am:"), "StaticTextCheck", Placeholder, 2);

    grid->setRowStretch(row, 1);
    return page;
}

// ---- Events --------------------------------------------------------------------------

void FensterInfoSheet::Event_Open()
{
    if (m_opened)
        return;
    m_opened = true;
    const int row = findClientRow(Eigenschaften.FoldingClientArray, m_client, ArrayLine);
    if (row >= 0) {
        UpdateInfoTab2(row);
        UpdateInfoTab1(row);
    } else {
        showNoClient();
    }
    TimerRemainingUpdate.start();
}

void FensterInfoSheet::Event_Close()
{
    if (!m_opened || m_closed)
        return;
    m_closed = true;
    TimerRemainingUpdate.stop();
    // A wait still pending ends with the sheet: the client is not marked.
    TimerUpdateTimeout.stop();
    RequestedUpdateSecond.reset();
    attachToMainWindow(false);
    forget(this);
}

void FensterInfoSheet::setVisible(bool visible)
{
    // Placed before it shows. The first time that is before its window exists, so the window
    // system puts the sheet's frame where it belongs; a place given once the window exists but
    // before the window manager has framed it would be taken for the content's, and the frame
    // would cover the menu bar by the height of its title bar.
    if (visible && !isVisible())
        placeOnMainWindow();
    QDialog::setVisible(visible);
}

void FensterInfoSheet::showEvent(QShowEvent *event)
{
    attachToMainWindow(true);
    QDialog::showEvent(event);
}

void FensterInfoSheet::hideEvent(QHideEvent *event)
{
    // Minimised (by the window manager, through a task entry, or with its window) the sheet
    // is still its window's: the display sends that hide. Hidden by the program without a
    // close, it lets go of the window, which could not be used or closed otherwise.
    if (!event->spontaneous())
        attachToMainWindow(false);
    QDialog::hideEvent(event);
}

QWidget *FensterInfoSheet::mainWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

// From its first show until it closes the sheet is part of its main window (minimised with
// it too): the window's menus serve the sheet, the window takes input only through its menu
// bar and does not close.
void FensterInfoSheet::attachToMainWindow(bool attach)
{
    QWidget *main = mainWindow();
    if (!main || attach == m_attached)
        return;
    m_attached = attach;
    if (Menueleiste1::exists())
        Menueleiste1::instance().setSheet(main, attach ? this : nullptr);
    if (attach) {
        m_sheetActive = isActiveWindow();
        m_userActed = true;
        m_answerTakeBack = false;
        forgetSwitch();
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

void FensterInfoSheet::followWindowState(QWidget *changed)
{
    QWidget *main = mainWindow();
    if (!m_attached || !main || m_followingState)
        return;
    QWidget *other = changed == main ? static_cast<QWidget *>(this) : main;
    const bool minimised = changed->isMinimized();
    if (other->isMinimized() == minimised)
        return;
    const QScopedValueRollback<bool> following(m_followingState, true);
    if (minimised) {
        other->setWindowState(other->windowState() | Qt::WindowMinimized);
        return;
    }
    other->setWindowState(other->windowState() & ~Qt::WindowMinimized);
    // The pair comes back as it was: the window under its sheet, the sheet with the keys.
    // A restore is the user's doing, so the window manager activating the window right after
    // is no ping-pong.
    m_userActed = true;
    main->raise();
    raise();
    activateWindow();
}

namespace {
// A key is held now (as the display reports it, also while another program has the keyboard).
bool keyHeld()
{
    return QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier;
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}
} // namespace

// A window manager's switcher (Alt+Tab and the like) starts with a key that goes down on one of
// the pair; the window manager then takes the keyboard, and the key comes up there. How it moves
// the activation differs: icewm activates every window it passes while the key is held and the
// chosen one again when it comes up; openbox takes the activation away while the key is held (Qt
// then sees none of the program's windows active), gives it back to the window it started on when
// the key comes up, and then activates the chosen one; others activate the chosen one only.

void FensterInfoSheet::sheetActivated()
{
    m_sheetActive = true;
    if (!m_switchFrom || keyHeld())
        return; // no switch, or one passing the sheet on its way
    // The switch has ended with the sheet active. Openbox gives the sheet back the activation it
    // started on, and may then activate the window it chose.
    const bool givenBack = m_switchFrom == this && m_switchTookFrom == this;
    forgetSwitch();
    m_switchGaveSheetBack = givenBack;
}

void FensterInfoSheet::pairDeactivated(QWidget *deactivated)
{
    QWidget *active = QApplication::activeWindow();
    if (active == this || active == mainWindow())
        return;
    // Another program's window, or none, has the activation. While the switch's key is held that
    // is the switcher at work (its own keyboard, or a window it passes). Once the key is up, the
    // switch is over.
    if (m_switchFrom && keyHeld()) {
        m_switchTookFrom = deactivated;
        return;
    }
    forgetSwitch();
}

void FensterInfoSheet::forgetSwitch()
{
    m_switchFrom = nullptr;
    m_switchTookFrom = nullptr;
    m_switchGaveSheetBack = false;
}

void FensterInfoSheet::windowActivated()
{
    // Qt activates the new window before it deactivates the old one: the sheet still counts as
    // active when the activation comes from it.
    const bool fromSheet = m_sheetActive;
    const bool held = keyHeld();
    QWidget *main = mainWindow();
    bool bySwitch = false;
    if (held) {
        // A switch started on the pair passes the window (icewm) without having left the pair.
        // (Once it has left, the key may have come up at the window manager and gone down again
        // unseen: this may be another switch, started elsewhere.)
        bySwitch = m_switchFrom && !m_switchTookFrom;
    } else {
        // A switch has ended on the window: started on the sheet and chosen from it (the
        // activation not taken away on the way), chosen after the sheet was given back its
        // activation, or the window given back its own (openbox, before it activates the chosen
        // window).
        bySwitch = (fromSheet && m_switchFrom == this && !m_switchTookFrom) || (fromSheet && m_switchGaveSheetBack) ||
                   (m_switchFrom == main && m_switchTookFrom == main);
        forgetSwitch();
    }
    if (bySwitch) {
        // The user's choice: handing the keys back would make the switcher seem dead, or turn
        // its next step back to the sheet. Keys typed on the window reach the sheet all the same.
        return;
    }
    if (fromSheet && !m_userActed) {
        // The window took the activation straight back from the sheet that was just handed the
        // keys, while the user did nothing: the window manager's doing. Answered once where the
        // hand-over came while its switcher was still running (icewm activates the chosen
        // window again as the key goes up); otherwise left be, or the two would ping-pong.
        if (!std::exchange(m_answerTakeBack, false))
            return;
        handKeysToSheet();
        return;
    }
    // The window manager brought the pair back (the switcher from another program's window, a
    // task entry, a click on the window's frame, a later start): the sheet takes the keys. A key
    // still held means its switcher is still running and may activate the window once more
    // when the key comes up.
    handKeysToSheet();
    m_answerTakeBack = held;
}

void FensterInfoSheet::handKeysToSheet()
{
    m_answerTakeBack = false;
    // Later, once the activation that asked for it is through (and only once for several).
    if (m_handOverQueued)
        return;
    m_handOverQueued = true;
    QTimer::singleShot(0, this, &FensterInfoSheet::giveSheetTheKeys);
}

void FensterInfoSheet::giveSheetTheKeys()
{
    m_handOverQueued = false;
    QWidget *main = mainWindow();
    // Nothing while the pair is minimised, or once the window is no longer the active one.
    if (!m_attached || !main || !isVisible() || isMinimized() || QApplication::activeWindow() != main)
        return;
    // A menu the click opened has the keys until it closes; the sheet takes them then.
    if (QApplication::activePopupWidget()) {
        m_keysAfterMenu = true;
        return;
    }
    m_userActed = false;
    raise();
    activateWindow();
}

bool FensterInfoSheet::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *main = mainWindow();
    if (m_attached && event->type() == QEvent::Expose && watched == windowHandle())
        followFrame();
    if (!m_attached || !main || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Move:
            followFrame();
            break;
        case QEvent::WindowStateChange:
            followWindowState(this);
            break;
        case QEvent::WindowActivate:
            sheetActivated();
            break;
        case QEvent::WindowDeactivate:
            m_sheetActive = false;
            pairDeactivated(this);
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == main) {
        // The window does not close under its sheet: its close box (the window manager's
        // close request) and any other close of it are refused while the sheet is open (shown
        // or minimised with it), as its mouse and keys are. The sheet is closed first (the
        // quit closes it first too).
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // The sheet moves with its window.
            placeOnMainWindow();
            break;
        case QEvent::WindowStateChange:
            followWindowState(main);
            break;
        case QEvent::WindowActivate:
            // A click on the window, or the window manager bringing it back, activates the
            // window: its keys go to the sheet, as a sheet's window's do.
            windowActivated();
            break;
        case QEvent::WindowDeactivate:
            pairDeactivated(main);
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Escape on a menu of the window's bar opened while the sheet has the keys (its access
    // keys): the menu closes without a choice, and the keys stay where they were, with the
    // sheet (the bar of the window behind it would take them for itself).
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel) &&
        QApplication::activeWindow() == this && Menueleiste1::exists()) {
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && Menueleiste1::instance().menus().contains(menu)) {
            menu->hide();
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::DragEnter: {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != main && widget->window() != this)
            break;
        const auto *window = qobject_cast<QMainWindow *>(main);
        const QWidget *bar = window ? window->menuWidget() : nullptr;
        const bool onMain = widget->window() == main;
        const bool onBar = onMain && bar && (widget == bar || bar->isAncestorOf(widget));
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (!m_forwardingKey && (event->type() == QEvent::MouseButtonPress ||
                                 (isKey && !static_cast<QKeyEvent *>(event)->isAutoRepeat()))) {
            // The user acts: a key going down may start a switch, nothing else is one.
            forgetSwitch();
            if (event->type() == QEvent::KeyPress)
                m_switchFrom = widget->window();
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
            m_userActed = true;
            // A click on the window (on its menu bar too: after the menu it opens) gives the
            // sheet the keyboard.
            if (onMain && event->type() == QEvent::MouseButtonPress)
                handKeysToSheet();
        }
        if (!onMain || onBar)
            break;
        // Keys for the window behind the sheet are the sheet's: they reach it where the window
        // has the keyboard (the user chose it with the switcher), without moving the activation
        // (a key, even a lone Alt, may start the switcher's next step). A lone modifier key has
        // nothing to do there. Keys that move through the menu bar stay there. Other input for
        // the window is dropped.
        if (isKey && !isModifierKey(static_cast<QKeyEvent *>(event)->key()) && isVisible() && !isMinimized()) {
            // Through the sheet's window, which hands it to the sheet's focus widget as the
            // display's own key events are handed on.
            const QScopedValueRollback<bool> forwarding(m_forwardingKey, true);
            QCoreApplication::sendEvent(windowHandle(), event);
            event->accept();
        }
        return true;
    }
    case QEvent::Hide:
        // The window's menu closed while the window had the keys: now the sheet takes them.
        if (m_keysAfterMenu && static_cast<QWidget *>(watched)->windowType() == Qt::Popup) {
            m_keysAfterMenu = false;
            handKeysToSheet();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FensterInfoSheet::closeEvent(QCloseEvent *event)
{
    // Not QDialog's: that one closes through reject(), which closes the sheet here.
    event->accept();
    Event_Close();
}

void FensterInfoSheet::reject()
{
    // Escape closes the sheet like its "Schließen" button.
    close();
}

// A sheet hangs from the top of its main window's content, centred on it.
void FensterInfoSheet::placeOnMainWindow()
{
    QWidget *main = mainWindow();
    if (!main)
        return;
    int top = main->geometry().top();
    if (auto *mw = qobject_cast<QMainWindow *>(main)) {
        if (mw->menuBar() && mw->menuBar()->isVisible())
            top += mw->menuBar()->height();
    }
    const int left = main->geometry().left() + (main->geometry().width() - frameGeometry().width()) / 2;
    m_placedWithFrame = frameMargins();
    move(std::max(0, left), std::max(0, top));
}

// The window manager tells the frame's size once it has framed the sheet (the position asked
// for before that puts the frame's top at its place, but not the frame's side borders into the
// centring); moves of the sheet itself (the user's) are left as they are.
void FensterInfoSheet::followFrame()
{
    if (frameMargins() != m_placedWithFrame)
        placeOnMainWindow();
}

QMargins FensterInfoSheet::frameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect content = geometry();
    return {content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
            frame.bottom() - content.bottom()};
}

// ---- Menus ---------------------------------------------------------------------------

void FensterInfoSheet::AddMenuHandlers()
{
    Menueleiste1 &bar = Menueleiste1::instance();
    bar.addWindowHandler(this, QStringLiteral("MenuFileUpdate"), [this] { return _MenuFileUpdate_Action(); });
    bar.addWindowHandler(this, QStringLiteral("DateiSchließen"), [this] { return _DateiSchliessen_Action(); });
    bar.setEnableMenuItems(this, [this] { Event_EnableMenuItems(); });
    // While the sheet has the focus it answers the menu items' shortcuts itself (each item
    // still follows the enabling).
    for (QAction *item : bar.items()) {
        if (!item->isSeparator() && !item->shortcut().isEmpty())
            addAction(item);
    }
    // And the menus' access keys: Alt+A, Alt+B and Alt+F open the menus of its window's bar.
    for (QMenu *menu : bar.menus()) {
        auto *accessKey = new QShortcut(QKeySequence::mnemonic(menu->title()), this);
        connect(accessKey, &QShortcut::activated, this, [this, menu] { openWindowMenu(menu); });
    }
}

void FensterInfoSheet::openWindowMenu(QMenu *menu)
{
    auto *window = qobject_cast<QMainWindow *>(mainWindow());
    QMenuBar *menuBar = window ? window->menuBar() : nullptr;
    if (!m_attached || !menuBar || !menuBar->isVisible() || !menuBar->actions().contains(menu->menuAction()))
        return;
    // As a click on its title opens it (the items serve the sheet, which keeps the keys once the
    // menu is closed), with its first usable item marked, as the access key marks it.
    menuBar->setActiveAction(menu->menuAction());
    if (!menu->isVisible())
        return;
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            menu->setActiveAction(item);
            break;
        }
    }
}

void FensterInfoSheet::Event_EnableMenuItems()
{
    menuItem("MenuFileUpdate")->setEnabled(true);
    menuItem("MenuFileCheckpoint")->setEnabled(true);
    menuItem("DateiSchließen")->setEnabled(true);
}

bool FensterInfoSheet::_MenuFileUpdate_Action()
{
    // Asks every instance for fresh data, without a wait or a time-out.
    requestUpdate();
    update();
    return false;
}

bool FensterInfoSheet::_DateiSchliessen_Action()
{
    close();
    return false;
}

// ---- Filling -------------------------------------------------------------------------

void FensterInfoSheet::showClient(int arrayRow)
{
    const TextTable &table = Eigenschaften.FoldingClientArray;
    m_client = keyOfRow(table, arrayRow);
    ArrayLine = table.isRealRow(arrayRow) ? arrayRow : -1;
    // A wait for another client does not carry over.
    if (isWaitingForUpdate())
        endWait();
    Update_InfoFields();
}

bool FensterInfoSheet::isWaitingForUpdate() const
{
    return RequestedUpdateSecond.has_value();
}

void FensterInfoSheet::endWait()
{
    ChasingArrows1->hide();
    TimerUpdateTimeout.stop();
    RequestedUpdateSecond.reset();
}

void FensterInfoSheet::Update_InfoFields()
{
    const TextTable &table = Eigenschaften.FoldingClientArray;
    const int row = findClientRow(table, m_client, ArrayLine);
    ArrayLine = row;
    if (isWaitingForUpdate() && row >= 0 && updateArrived(table.cell(row, FcaLastUpdateTime), *RequestedUpdateSecond))
        endWait();
    if (row < 0) {
        showNoClient();
        return;
    }
    if (TabPanel1->currentIndex() == 0)
        UpdateInfoTab1(row);
    else
        UpdateInfoTab2(row);
}

void FensterInfoSheet::UpdateInfoTab1(int row)
{
    const TextTable &table = Eigenschaften.FoldingClientArray;
    if (!table.isRealRow(row))
        return;
    auto cell = [&](int column) { return table.cell(row, column); };

    setTextIfChanged(StaticTextComputer,
                     computerText(cell(FcaComputerName), cell(FcaIPAddress), QSysInfo::machineHostName()));

    const GroupDisplay group = groupDisplay(cell(FcaGroupCode));
    switch (group.kind) {
    case GroupDisplay::Kind::NoGroup:
        setTextIfChanged(StaticTextGroup, QStringLiteral("Keine"));
        Canvas1->clear();
        break;
    case GroupDisplay::Kind::Picture:
        setTextIfChanged(StaticTextGroup, QString());
        Canvas1->setPixmap(Pictures::groupPicture(group.code));
        break;
    case GroupDisplay::Kind::Unchanged:
        break;
    }

    const StatusTexts status =
        statusTexts(cell(FcaClientStatus), cell(FcaProgress), cell(FcaCPUUsageLast), cell(FcaCPUUsageAverage));
    setTextIfChanged(StaticTextStatus, status.status);
    setTextIfChanged(StaticTextCores, status.cores);
    setTextIfChanged(StaticTextCPU, status.cpu);

    setTextIfChanged(StaticTextID, cell(FcaMachineID));
    setTextIfChanged(StaticTextUser, cell(FcaUserName));
    setTextIfChanged(StaticTextTeam, cell(FcaTeamNumber));
    BevelButtonUser->setEnabled(true);
    BevelButtonTeam->setEnabled(true);
    setTextIfChanged(StaticTextLastUpdate, lastUpdateText(cell(FcaLastUpdateTime), dateOf));
}

void FensterInfoSheet::UpdateInfoTab2(int row)
{
    const TextTable &table = Eigenschaften.FoldingClientArray;
    if (!table.isRealRow(row))
        return;
    auto cell = [&](int column) { return table.cell(row, column); };
    const qint64 now = Clock::nowTotalSeconds();

    const QString protein = cell(FcaProteinName);
    setTextIfChanged(StaticTextProtein, protein);
    setHelpTag(StaticTextProtein, plainToolTip(protein));

    const QString status = cell(FcaClientStatus);
    setTextIfChanged(StaticTextDownload, dateText(cell(FcaDownloadTime), dateOf));
    setTextColour(StaticTextDue,
                  status.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0 ? OverdueDateColour : QRgb(0x000000));
    setTextIfChanged(StaticTextDue, dateText(cell(FcaDueTime), dateOf));

    const bool inactive = ClientListRules::isInactiveStatus(status);
    const QString timePerPercent = cell(FcaTimePerPercent);
    setTextIfChanged(StaticTextProgPerH, timePerPercentText(timePerPercent, inactive));
    setTextIfChanged(StaticTextRemaining, remainingText(cell(FcaProgress), timePerPercent, inactive, now, dateOf));

    const QString progress = cell(FcaProgress);
    const ProgressDisplay shown = progressDisplay(progress);
    ProgressBarProgress->setValue(shown.barValue);
    setTextIfChanged(StaticTextProgress, shown.text);

    const CheckpointTexts checkpoint = checkpointTexts(Eigenschaften.CheckpointOn, cell(FcaCheckpointMark), progress,
                                                       Eigenschaften.CheckpointSetDate, dateOf);
    if (checkpoint.arrowVisible) {
        CheckpointArrow->setToolTip(plainToolTip(checkpoint.arrowToolTip));
        const QRect bar = ProgressBarProgress->geometry();
        CheckpointArrow->move(arrowLeft(bar.left(), bar.width(), CheckpointArrow->width(), checkpoint.arrowPercent),
                              bar.top() - CheckpointArrow->height());
        CheckpointArrow->show();
        CheckpointArrow->update();
    } else {
        CheckpointArrow->hide();
    }
    setTextIfChanged(StaticTextCheck, checkpoint.dateText);
    setTextIfChanged(StaticTextSinceCheck, checkpoint.sinceText);
}

void FensterInfoSheet::showNoClient()
{
    for (QLabel *label : {StaticTextComputer, StaticTextStatus, StaticTextCores, StaticTextCPU, StaticTextID,
                          StaticTextUser, StaticTextTeam, StaticTextLastUpdate, StaticTextProtein, StaticTextDownload,
                          StaticTextDue, StaticTextProgPerH, StaticTextRemaining, StaticTextProgress,
                          StaticTextSinceCheck, StaticTextCheck, StaticTextGroup})
        setTextIfChanged(label, Dash);
    Canvas1->clear();
    setHelpTag(StaticTextProtein, QString());
    setTextColour(StaticTextDue, 0x000000);
    ProgressBarProgress->setValue(0);
    CheckpointArrow->hide();
    // No user or team to look up.
    BevelButtonUser->setEnabled(false);
    BevelButtonTeam->setEnabled(false);
}

// ---- Actions -------------------------------------------------------------------------

void FensterInfoSheet::TabPanel1_Change(int)
{
    Update_InfoFields();
}

void FensterInfoSheet::PushButton1_Action()
{
    close();
}

void FensterInfoSheet::PushButton2_Action()
{
    // A second request during a wait counts the 30 seconds from this request.
    RequestedUpdateSecond = Clock::nowTotalSeconds();
    ChasingArrows1->show();
    TimerUpdateTimeout.start();
    requestUpdate();
    update();
}

void FensterInfoSheet::TimerRemainingUpdate_Action()
{
    Update_InfoFields();
}

void FensterInfoSheet::TimerUpdateTimeout_Action()
{
    if (!isWaitingForUpdate())
        return;
    const qint64 requested = *RequestedUpdateSecond;
    endWait();
    // Only the shown client is marked, and only when nothing of it arrived since the
    // request (an answer the refresh has not seen yet still counts).
    TextTable &table = Eigenschaften.FoldingClientArray;
    const int row = findClientRow(table, m_client, ArrayLine);
    if (row >= 0 && !updateArrived(table.cell(row, FcaLastUpdateTime), requested)) {
        table.setCell(row, FcaClientStatus, QStringLiteral("I"));
        // The list shows the mark now, as it shows a merged record.
        Q_EMIT WindowLink::instance().foldingClientRowsChanged({row});
    }
    Update_InfoFields();
}

void FensterInfoSheet::BevelButtonUser_Action()
{
    Browser::open(WebAddresses::fahUserStatsPage(valueOf(StaticTextTeam), valueOf(StaticTextUser)));
}

void FensterInfoSheet::BevelButtonTeam_Action()
{
    Browser::open(WebAddresses::fahTeamStatsPage(valueOf(StaticTextTeam)));
}

void FensterInfoSheet::BevelButtonProjects_Action()
{
    Browser::open(WebAddresses::fahProjectSummaryPage());
}

void FensterInfoSheet::requestUpdate()
{
    Q_EMIT WindowLink::instance().updateAllRequested();
}
