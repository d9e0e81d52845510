/*
 * Builds the general settings page at fixed pixel positions inside one group box, using two local
 * helpers for section headings and check boxes. The eight group radio buttons share one exclusive
 * QButtonGroup; each new selection moves the Tab stop to the checked button and emits
 * groupSelected with its index. The transparency slider forwards every value through
 * transparencyChanged, and the dock-mode box writes Eigenschaften.PrefDockMode on each change.
 * loadFromPreferences fills the controls with their signals blocked, and storeOnClose writes the
 * check boxes and the slider back.
 */
#include "ui/settings/SettingsGeneralPage.h"

#include "platform/ToolTipText.h"
#include "state/Eigenschaften.h"
#include "ui/common/Pictures.h"
#include "ui/settings/PlacedControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

namespace {

constexpr int Left = 15;       // left edge of the section headings inside the group box
constexpr int Indent = 30;     // left edge of the controls under a heading
constexpr int RightEdge = 435; // right edge of the controls inside the group box

using PlacedControls::label;

// A section heading with a separator line from its end to the group box's right edge.
QLabel *heading(QWidget *parent, const char *name, const char *separatorName, QFrame **separator, const QString &text,
                int top)
{
    QLabel *l = label(parent, name, text, QRect(Left, top, 10, 18));
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    // The label is first made 10 pixels wide; adjustSize widens it to fit its bold text, and the
    // next line then puts back its left edge, its top and the 18-pixel height.
    l->adjustSize();
    l->setGeometry(Left, top, l->width(), 18);
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromUtf8(separatorName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The separator starts 8 pixels past the heading's text. For example, a text ending at x 60
    // gives a line from 68 that is 435 - 68 = 367 pixels wide, drawn 8 pixels below the heading's
    // top.
    const int x = l->geometry().right() + 8;
    line->setGeometry(x, top + 8, RightEdge - x, 3);
    *separator = line;
    return l;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, const QString &help, int top)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setToolTip(ToolTipText::wrapped(help));
    // The box starts 4 pixels left of the indent, at x 26, and is 409 pixels wide, so it still
    // ends at the right edge of 435.
    c->setGeometry(Indent - 4, top, RightEdge - Indent + 4, 22);
    return c;
}

} // namespace

SettingsGeneralPage::SettingsGeneralPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Page0"));
    GroupBox1 = new QGroupBox(QStringLiteral("Allgemeine Einstellungen"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(10, 10, 450, 345);
    QWidget *box = GroupBox1;

    // Colour group.
    StaticTextGroup = heading(box, "StaticTextGroup", "Separator3", &Separator3, QStringLiteral("Gruppe"), 26);
    StaticTextGroupDescription =
        label(box, "StaticTextGroupDescription",
              QStringLiteral("Gruppieren Sie Ihre Computer indem Sie ihnen eine Farbe zuweisen."),
              QRect(Indent, 46, RightEdge - Indent, 34));
    StaticTextGroupDescription->setWordWrap(true);
    StaticTextGroupDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Two swatches with one 25-pixel row per group; each button sits beside its colour.
    // Buttons 1 to 4 beside the first swatch, 5 to 7 beside the second, "Keine" in the
    // second column's fourth row.
    const QRect swatch1(Indent, 80, Pictures::SwatchWidth, Pictures::SwatchHeight);
    const QRect swatch2(Indent + 130, 80, Pictures::SwatchWidth, Pictures::SwatchHeight);
    CanvasGruppe1 = label(box, "CanvasGruppe1", QString(), swatch1);
    CanvasGruppe1->setPixmap(Pictures::Farbreihe1());
    CanvasGruppe2 = label(box, "CanvasGruppe2", QString(), swatch2);
    CanvasGruppe2->setPixmap(Pictures::Farbreihe2());

    m_groupButtons = new QButtonGroup(this);
    m_groupButtons->setExclusive(true);
    for (int index = 0; index < int(RadioButtonGruppe.size()); ++index) {
        const bool first = index >= 1 && index <= 4;
        // Button 0 takes row 3 of the second swatch, buttons 1 to 4 take rows 0 to 3 of the first,
        // and buttons 5 to 7 take rows 0 to 2 of the second. For example, button 6 sits at y 80 +
        // 1 × SwatchRowHeight.
        const int row = index == 0 ? 3 : (first ? index - 1 : index - 5);
        const QRect &swatch = first ? swatch1 : swatch2;
        auto *radio = new QRadioButton(index == 0 ? QStringLiteral("Keine") : QString(), box);
        radio->setObjectName(QStringLiteral("RadioButtonGruppe_%1").arg(index));
        const int h = Pictures::SwatchRowHeight;
        // Only "Keine" has a text and needs 90 pixels; the colour buttons show no text and are 24
        // pixels wide.
        radio->setGeometry(swatch.right() + 6, swatch.top() + row * h, index == 0 ? 90 : 24, h);
        m_groupButtons->addButton(radio, index);
        RadioButtonGruppe[size_t(index)] = radio;
    }
    // RadioButtonGruppe_Action: a selection by the user or by the program.
    connect(m_groupButtons, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // In an exclusive group, idToggled fires for the button that loses its check as well as
        // for the one that gains it. Returning on the unchecked one means each selection is
        // reported only once.
        if (!checked)
            return;
        tabStopOnCheckedButton();
        Q_EMIT groupSelected(index);
    });

    // Main window.
    StaticMainWindow = heading(box, "StaticMainWindow", "Separator4", &Separator4, QStringLiteral("Hauptfenster"), 190);
    CheckBoxShowMainOnStart = checkBox(
        box, "CheckBoxShowMainOnStart", QStringLiteral("Beim Programmstart das Hauptfenster nicht anzeigen"),
        QStringLiteral("Ist diese Option gewählt, so wird das Hauptfenster mit der Übersicht nach dem Start nicht "
                       "angezeigt. Das ist nützlich wenn ProteinSentinel als Startobjekt eingetragen wird."),
        211);
    CheckBoxHideOnDeact = checkBox(
        box, "CheckBoxHideOnDeact", QStringLiteral("Hauptfenster im Hintergrund verstecken"),
        QStringLiteral("Diese Option versteckt das Hauptfenster während das Programm im Hintergrund läuft."), 233);
    StaticText12 = label(box, "StaticText12", QStringLiteral("Transparenz verwenden"), QRect(Indent, 260, 170, 20));
    SliderTransparency = new QSlider(Qt::Horizontal, box);
    SliderTransparency->setObjectName(QStringLiteral("SliderTransparency"));
    SliderTransparency->setRange(0, MaxTransparency);
    SliderTransparency->setSingleStep(1);
    SliderTransparency->setPageStep(20);
    SliderTransparency->setTracking(true);
    SliderTransparency->setGeometry(205, 260, RightEdge - 205, 20);
    // SliderTransparency_ValueChanged: the open main window shows each value at once.
    connect(SliderTransparency, &QSlider::valueChanged, this, &SettingsGeneralPage::transparencyChanged);

    // Tray icon.
    StaticIcon = heading(box, "StaticIcon", "Separator5", &Separator5, QStringLiteral("Icon im Dock"), 288);
    StaticTextDockIcon =
        label(box, "StaticTextDockIcon", QStringLiteral("Icon im Dock zeigt"), QRect(Indent, 311, 170, 22));
    PopupMenuDockMode = new QComboBox(box);
    PopupMenuDockMode->setObjectName(QStringLiteral("PopupMenuDockMode"));
    PopupMenuDockMode->addItems({QStringLiteral("Nichts"), QStringLiteral("Höchster lokaler Fortschritt"),
                                 QStringLiteral("Höchster Fortschritt aller Clients")});
    PopupMenuDockMode->setGeometry(205, 309, RightEdge - 205, 26);
    // PopupMenuDockMode_Change: stored at once.
    connect(PopupMenuDockMode, &QComboBox::currentIndexChanged, this, [](int index) {
        // currentIndexChanged passes -1 when the box has no current item; that value is never
        // stored.
        if (index >= 0)
            Eigenschaften.PrefDockMode = index;
    });
}

void SettingsGeneralPage::loadFromPreferences()
{
    const int group = Eigenschaften.PrefGroupSettingInteger;
    // A group code outside 0..7 checks no button. The blocker keeps this load from emitting
    // groupSelected.
    if (group >= 0 && group < int(RadioButtonGruppe.size())) {
        const QSignalBlocker blocker(m_groupButtons);
        RadioButtonGruppe[size_t(group)]->setChecked(true);
    }
    // This is called directly because the blocked button group does not run the idToggled handler
    // that would normally move the Tab stop.
    tabStopOnCheckedButton();
    CheckBoxShowMainOnStart->setChecked(Eigenschaften.PrefHideMainWindowOnStartup);
    CheckBoxHideOnDeact->setChecked(Eigenschaften.PrefHideMainOnDeactivate);
    {
        const QSignalBlocker blocker(SliderTransparency);
        // A stored value outside the slider's range is shown at the nearest end. For example, 250
        // is shown as 180 and -5 as 0.
        SliderTransparency->setValue(std::clamp(Eigenschaften.PrefTransparencyValue, 0, MaxTransparency));
    }
    {
        const QSignalBlocker blocker(PopupMenuDockMode);
        // The index is limited to 0..2, matching the three items added in the constructor.
        PopupMenuDockMode->setCurrentIndex(std::clamp(Eigenschaften.PrefDockMode, 0, DockModes - 1));
    }
}

// Tab reaches the colour group at its checked button, so that Space there keeps the group;
// the arrow keys move on to the others (and take the check with them). With no button
// checked, each is reached by Tab.
void SettingsGeneralPage::tabStopOnCheckedButton()
{
    const QAbstractButton *checked = m_groupButtons->checkedButton();
    for (QRadioButton *radio : RadioButtonGruppe)
        radio->setFocusPolicy(!checked || radio == checked ? Qt::StrongFocus : Qt::ClickFocus);
}

void SettingsGeneralPage::storeOnClose()
{
    Eigenschaften.PrefHideMainWindowOnStartup = CheckBoxShowMainOnStart->isChecked();
    Eigenschaften.PrefHideMainOnDeactivate = CheckBoxHideOnDeact->isChecked();
    Eigenschaften.PrefTransparencyValue = SliderTransparency->value();
}
