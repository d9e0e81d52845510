/*
 * Builds the display options sheet: fifteen column check boxes, three date-style pop-ups each with
 * a live sample, quick-set buttons, an extended-colour box, and Abbrechen and Übernehmen. The
 * constructor loads the controls from Eigenschaften through Event_Open. The samples refresh once a
 * second while the sheet is shown and whenever a pop-up changes. Only PushButtonOK_Action writes
 * the preferences back and emits applied(). Every way out ends in close(): the buttons, Escape
 * through reject(), and the close box. closeEvent then calls forget.
 */
#include "ui/detail/FensterAnsicht.h"
#include "ui/common/PlainLabel.h"
#include "ui/common/WindowFront.h"
#include "ui/common/WindowKeys.h"

#include "platform/Clock.h"
#include "state/DateFunctions.h"
#include "state/Eigenschaften.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace DisplayOptionsRules;

namespace {

// These are the sheet's smallest size; the constructor widens it where the layout's size hint
// needs more room.
constexpr int SheetWidth = 300;
constexpr int SheetHeight = 455;

// Data columns whose check box has a date-style pop-up beside it.
constexpr int StartColumn = 10;
constexpr int DueColumn = 11;
constexpr int UpdateColumn = 12;

QComboBox *datePopup(QWidget *parent, const char *name)
{
    auto *popup = new QComboBox(parent);
    popup->setObjectName(QString::fromLatin1(name));
    // The items come from dateStyleItems, so a pop-up's row is the style number that gets stored.
    popup->addItems(dateStyleItems());
    QFont f = popup->font();
    // The font is one point below the widget's own but never below 6 points; the sample labels and
    // small buttons use the same rule.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    popup->setFont(f);
    popup->setToolTip(QStringLiteral("Wählen Sie das Anzeige- Format für Daten und Uhrzeiten in der Übersicht."));
    return popup;
}

QLabel *sampleLabel(QWidget *parent, const char *name)
{
    QFont f = parent->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    QLabel *l = makePlainLabel(parent, QString::fromLatin1(name), QString(), Qt::AlignLeft | Qt::AlignVCenter, f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(110, 110, 110));
    l->setPalette(p);
    return l;
}

QPushButton *smallButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    QFont f = b->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
    b->setFont(f);
    // Each quick-set button is at least 80 pixels wide, whatever its text.
    b->setMinimumWidth(80);
    return b;
}

} // namespace

FensterAnsicht *FensterAnsicht::openFor(QWidget *mainWindow)
{
    FensterAnsicht *sheet = openOne([mainWindow] { return new FensterAnsicht(mainWindow); },
                                    [](FensterAnsicht *opened) { giveKeysBackOnClose(opened); });
    // With a parent, QDialog::open() shows the sheet window-modal to the main window; without one,
    // show() makes it a free window. Either way, a new or already open sheet is then raised and
    // activated.
    if (sheet->parentWidget())
        sheet->open();
    else
        sheet->show();
    sheet->raise();
    sheet->activateWindow();
    return sheet;
}

FensterAnsicht::FensterAnsicht(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FensterAnsicht"));
    setWindowTitle(QStringLiteral("Darstellungsoptionen"));
    // The sheet is window-modal only when it has a main window: it blocks that window, not the
    // rest of the application.
    if (mainWindow)
        setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    GroupBox1 = new QGroupBox(QStringLiteral("Spalten einblenden:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(0, 1);

    const QStringList captions = columnCaptions();
    // The grid row advances apart from d because each date column takes two rows. Columns 0 to 9
    // fill rows 0 to 9, column 10 rows 10 and 11, column 11 rows 12 and 13, and column 12 rows 14
    // and 15, so column 13 lands on row 16.
    int row = 0;
    for (int d = 0; d < ColumnCount; ++d) {
        auto *box = new QCheckBox(captions.at(d), GroupBox1);
        box->setObjectName(QStringLiteral("CheckBox1_%1").arg(d));
        CheckBox1[size_t(d)] = box;
        if (d == StartColumn || d == DueColumn || d == UpdateColumn) {
            // A date column: the box, its style pop-up beside it and a sample under the pop-up.
            QComboBox *popup = nullptr;
            QLabel *sample = nullptr;
            if (d == StartColumn) {
                popup = PopupMenuStart = datePopup(GroupBox1, "PopupMenuStart");
                sample = SampleStart = sampleLabel(GroupBox1, "SampleStart");
            } else if (d == DueColumn) {
                popup = PopupMenuDue = datePopup(GroupBox1, "PopupMenuDue");
                sample = SampleDue = sampleLabel(GroupBox1, "SampleDue");
            } else {
                popup = PopupMenuUpdate = datePopup(GroupBox1, "PopupMenuUpdate");
                sample = SampleUpdate = sampleLabel(GroupBox1, "SampleUpdate");
            }
            grid->addWidget(box, row, 0);
            // The pop-up sits in column 1 of the box's row, and its sample sits on the row below
            // in the same column.
            grid->addWidget(popup, row++, 1);
            grid->addWidget(sample, row++, 1);
            // A new choice in a pop-up redraws the samples at once instead of waiting for the next
            // tick.
            connect(popup, &QComboBox::currentIndexChanged, this, &FensterAnsicht::updateSamples);
        } else {
            // Check boxes for other columns span both grid columns, so their captions may use the
            // pop-up column's width.
            grid->addWidget(box, row++, 0, 1, 2);
        }
    }
    auto *quick = new QHBoxLayout;
    quick->setSpacing(6);
    quick->addStretch(1);
    PushButtonNone = smallButton(GroupBox1, "PushButtonNone", QStringLiteral("Keine"));
    PushButtonSandard = smallButton(GroupBox1, "PushButtonSandard", QStringLiteral("Standard"));
    PushButtonAlle = smallButton(GroupBox1, "PushButtonAlle", QStringLiteral("Alles"));
    quick->addWidget(PushButtonNone);
    quick->addWidget(PushButtonSandard);
    quick->addWidget(PushButtonAlle);
    // An empty 6-pixel row separates the last check box from the quick-set buttons.
    grid->addItem(new QSpacerItem(0, 6), row++, 0);
    grid->addLayout(quick, row++, 0, 1, 2);
    layout->addWidget(GroupBox1);

    CheckBox2 = new QCheckBox(QStringLiteral("Erweiterte Farbdarstellung verwenden"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    layout->addWidget(CheckBox2);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    PushButtonAbort = new QPushButton(QStringLiteral("Abbrechen"), this);
    PushButtonAbort->setObjectName(QStringLiteral("PushButtonAbort"));
    PushButtonOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    PushButtonOK->setObjectName(QStringLiteral("PushButtonOK"));
    // Return presses Übernehmen wherever the keys are in the sheet, unless a control uses Return
    // itself.
    PushButtonOK->setDefault(true);
    buttons->addWidget(PushButtonAbort);
    buttons->addWidget(PushButtonOK);
    layout->addLayout(buttons);

    connect(PushButtonOK, &QPushButton::clicked, this, &FensterAnsicht::PushButtonOK_Action);
    connect(PushButtonAbort, &QPushButton::clicked, this, &FensterAnsicht::PushButtonAbort_Action);
    connect(PushButtonNone, &QPushButton::clicked, this, &FensterAnsicht::PushButtonNone_Action);
    connect(PushButtonSandard, &QPushButton::clicked, this, &FensterAnsicht::PushButtonSandard_Action);
    connect(PushButtonAlle, &QPushButton::clicked, this, &FensterAnsicht::PushButtonAlle_Action);

    // The samples follow the clock while the sheet is shown.
    m_sampleTimer.setInterval(1000);
    connect(&m_sampleTimer, &QTimer::timeout, this, &FensterAnsicht::updateSamples);

    // Event_Open needs every control built, so it runs after construction; the sheet shows the
    // stored preferences from its first show.
    Event_Open();
    // The size is fixed: at least 300 by 455, or more where the size hint asks for it, and the
    // user cannot resize the sheet.
    setFixedSize(QSize(SheetWidth, SheetHeight).expandedTo(sizeHint()));
    showFocusFromTheStart(this);
}

FensterAnsicht::~FensterAnsicht()
{
    // forget also runs on destruction, which covers a sheet destroyed without passing through
    // closeEvent.
    forget(this);
}

// Loads the controls from the preferences.
void FensterAnsicht::Event_Open()
{
    // popupRow turns a stored style the pop-up lacks into -1, which leaves the pop-up blank and
    // its sample empty.
    PopupMenuStart->setCurrentIndex(popupRow(Eigenschaften.PrefStartTimeFormat));
    PopupMenuDue->setCurrentIndex(popupRow(Eigenschaften.PrefDueTimeFormat));
    PopupMenuUpdate->setCurrentIndex(popupRow(Eigenschaften.PrefUpdateTimeFormat));
    setColumns(flagsFromText(Eigenschaften.PrefMainListBoxEnabledColums));
    CheckBox2->setChecked(Eigenschaften.PrefExtendedColors);
    // setCurrentIndex signals only when the index actually changes, and a new pop-up already sits
    // at row 0, so a stored style 0 would leave its sample unfilled without this call.
    updateSamples();
}

void FensterAnsicht::setColumns(const ColumnFlags &flags)
{
    for (int d = 0; d < ColumnCount; ++d)
        CheckBox1[size_t(d)]->setChecked(flags[size_t(d)]);
}

void FensterAnsicht::updateSamples()
{
    // One clock reading serves all three samples, so they show the same instant.
    const double now = double(Clock::nowTotalSeconds());
    const std::pair<QComboBox *, QLabel *> pairs[] = {
        {PopupMenuStart, SampleStart}, {PopupMenuDue, SampleDue}, {PopupMenuUpdate, SampleUpdate}};
    for (const auto &[popup, sample] : pairs) {
        const int style = popup->currentIndex();
        // A pop-up with no selection (-1) gets an empty sample rather than a date formatted with
        // an invalid style.
        const QString text = style < 0 ? QString() : DateFunctions::FormatDateTimeString(now, style);
        // Text is set only on change, so the ticks of a date-only style do not reset the label
        // every second.
        if (sample->text() != text)
            sample->setText(text);
    }
}

void FensterAnsicht::showEvent(QShowEvent *event)
{
    // A sheet hangs from the top of its main window's content, centred on it.
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
        // The top is the main window's content top, moved down by the menu bar's height while that
        // bar is visible.
        int top = main->geometry().top();
        if (auto *mw = qobject_cast<QMainWindow *>(main); mw && mw->menuBar() && mw->menuBar()->isVisible())
            top += mw->menuBar()->height();
        // The sheet is centred horizontally on the main window. Example: a main window at left 100
        // and width 800 and a 300-wide sheet give x = 100 + 250 = 350. Both coordinates are
        // clamped at 0.
        move(std::max(0, main->geometry().left() + (main->geometry().width() - width()) / 2), std::max(0, top));
    }
    // The samples are filled at once, since the timer's first tick is a full second away.
    updateSamples();
    m_sampleTimer.start();
    QDialog::showEvent(event);
}

void FensterAnsicht::hideEvent(QHideEvent *event)
{
    // The timer stops while the sheet is hidden, so no sample updates run for an invisible sheet.
    m_sampleTimer.stop();
    QDialog::hideEvent(event);
}

void FensterAnsicht::closeEvent(QCloseEvent *event)
{
    // Not QDialog's: that one closes through reject(), which closes the sheet here.
    event->accept();
    forget(this);
}

void FensterAnsicht::reject()
{
    // Escape and every other reject count as Abbrechen: only OK writes the preferences, so they
    // stay as they were.
    PushButtonAbort_Action();
}

void FensterAnsicht::PushButtonNone_Action()
{
    // A value-initialised array is all false, which switches every column off.
    setColumns(ColumnFlags{});
}

void FensterAnsicht::PushButtonAlle_Action()
{
    // A std::array<bool> without an initialiser holds indeterminate values, so fill() must come
    // before the array is used.
    ColumnFlags all;
    all.fill(true);
    setColumns(all);
}

void FensterAnsicht::PushButtonSandard_Action()
{
    // DefaultColumns goes through the same parser as stored text, so any field it lacks counts as
    // off.
    setColumns(flagsFromText(DefaultColumns));
}

void FensterAnsicht::PushButtonOK_Action()
{
    ColumnFlags flags{};
    for (int d = 0; d < ColumnCount; ++d)
        flags[size_t(d)] = CheckBox1[size_t(d)]->isChecked();
    // With no selection in a pop-up, its stored style is kept, even one the pop-up cannot show.
    Eigenschaften.PrefStartTimeFormat = styleToStore(PopupMenuStart->currentIndex(), Eigenschaften.PrefStartTimeFormat);
    Eigenschaften.PrefDueTimeFormat = styleToStore(PopupMenuDue->currentIndex(), Eigenschaften.PrefDueTimeFormat);
    Eigenschaften.PrefUpdateTimeFormat =
        styleToStore(PopupMenuUpdate->currentIndex(), Eigenschaften.PrefUpdateTimeFormat);
    Eigenschaften.PrefMainListBoxEnabledColums = flagsText(flags);
    Eigenschaften.PrefExtendedColors = CheckBox2->isChecked();
    // applied() is emitted after every preference is written, so a listener that rebuilds the list
    // reads the new values.
    Q_EMIT applied();
    close();
}

void FensterAnsicht::PushButtonAbort_Action()
{
    // Closes without touching Eigenschaften; changes made on the controls are not stored.
    close();
}
