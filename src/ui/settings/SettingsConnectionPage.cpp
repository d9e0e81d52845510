/*
 * Builds the network settings page from two group boxes of fixed-position controls and moves
 * values between those controls and Eigenschaften. loadFromPreferences fills every control from
 * the preferences. storeOnClose stores only the send interval and the lost-packet checkbox and
 * normalises the port field's text; the hop choice, port and group are read through routerHops,
 * portField and groupField. Key presses in the port and group fields pass through eventFilter,
 * which drops every key that ConnectionRules::keyAccepted refuses. Each "Standard" button resets
 * only the control in its own row.
 */
#include "ui/settings/SettingsConnectionPage.h"

#include "net/MulticastGroup.h"
#include "platform/ToolTipText.h"
#include "state/Eigenschaften.h"
#include "ui/settings/ConnectionRules.h"
#include "ui/settings/PlacedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// The left edge of the labels inside each group box.
constexpr int Left = 15;
constexpr int ButtonLeft = 345; // the "Standard" buttons
constexpr int ButtonWidth = 90;
constexpr int FieldLeft = 215; // the port and group fields
constexpr int FieldWidth = 120;

using PlacedControls::label;

// A control at its row: vertically centred on the row's middle, at least its own height.
template <typename Control> Control *place(Control *c, const char *name, int left, int rowTop, int width)
{
    c->setObjectName(QString::fromUtf8(name));
    // The height is at least 24, and the control is centred on rowTop + 11. For example, at rowTop
    // 26 a height of 24 gives a top of 26 + 11 − 12 = 25, and a height of 30 gives 22.
    const int h = std::max(24, c->sizeHint().height());
    c->setGeometry(left, rowTop + 11 - h / 2, width, h);
    return c;
}

QPushButton *standardButton(QWidget *parent, const char *name, int rowTop)
{
    // Every "Standard" button sits at x 345 with width 90, centred on its row like the other
    // controls.
    auto *b = place(new QPushButton(QStringLiteral("Standard"), parent), name, ButtonLeft, rowTop, ButtonWidth);
    // Return and Enter press it while it has the keys, as Space does.
    b->setAutoDefault(true);
    return b;
}

} // namespace

SettingsConnectionPage::SettingsConnectionPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Page2"));

    GroupBoxRendezvous = new QGroupBox(QStringLiteral("Netzwerk- und Verbindungseinstellungen"), this);
    GroupBoxRendezvous->setObjectName(QStringLiteral("GroupBoxRendezvous"));
    GroupBoxRendezvous->setGeometry(10, 10, 450, 170);
    QWidget *upper = GroupBoxRendezvous;

    StaticText5 =
        label(upper, "StaticText5", QStringLiteral("Sende aktualisierte Daten jede"), QRect(Left, 26, 190, 22));
    EditFieldTime = place(new QLineEdit(QStringLiteral("1"), upper), "EditFieldTime", 210, 26, 36);
    // The field only echoes the slider value: it is read-only and takes no focus, and the slider
    // is the input.
    EditFieldTime->setReadOnly(true);
    EditFieldTime->setAlignment(Qt::AlignRight);
    EditFieldTime->setFocusPolicy(Qt::NoFocus);
    StaticTextMinute = label(upper, "StaticTextMinute", QStringLiteral("Minute."), QRect(252, 26, 80, 22));
    PushButton3 = standardButton(upper, "PushButton3", 26);

    Slider1 = new QSlider(Qt::Horizontal, upper);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setRange(ConnectionRules::MinSendMinutes, ConnectionRules::MaxSendMinutes);
    Slider1->setValue(ConnectionRules::DefaultSendMinutes);
    // Single and page steps of 1, so each key press or click on the track moves the slider by one
    // minute.
    Slider1->setSingleStep(1);
    Slider1->setPageStep(1);
    // With tracking on, valueChanged fires during a drag, so the texts update as the slider moves.
    Slider1->setTracking(true);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(1);
    Slider1->setGeometry(Left, 54, 320, 24);
    StaticText6 = label(upper, "StaticText6", QStringLiteral("1"), QRect(Left, 78, 40, 16));
    // The scale labels sit at the slider's left end, its middle (Left + 140 of a 320-pixel slider,
    // 40 wide) and its right end.
    StaticText8 = label(upper, "StaticText8", QStringLiteral("..."), QRect(Left + 140, 78, 40, 16), Qt::AlignCenter);
    StaticText7 = label(upper, "StaticText7", QStringLiteral("max"), QRect(Left + 280, 78, 40, 16),
                        Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel *scale : {StaticText6, StaticText8, StaticText7}) {
        QFont small = scale->font();
        // The scale labels get 85% of their font size; for example, 13 pt becomes 11.05 pt.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        scale->setFont(small);
    }
    connect(Slider1, &QSlider::valueChanged, this, &SettingsConnectionPage::Slider1_ValueChanged);

    StaticTextRouterHops =
        label(upper, "StaticTextRouterHops", QStringLiteral("UDP Router Hops:"), QRect(Left, 104, 130, 22));
    PopupMenuRouterHops = place(new QComboBox(upper), "PopupMenuRouterHops", 150, 104, 185);
    // The menu items come from hopChoiceNames; routerHops returns the chosen index, not a hop
    // count.
    PopupMenuRouterHops->addItems(MulticastGroup::hopChoiceNames());
    PopupMenuRouterHops->setToolTip(
        ToolTipText::wrapped(QStringLiteral("Spezifiziert wieviele Router die gesendeten Daten durchlaufen können. "
                                            "Auch als Time To Live (TTL) bezeichnet.")));
    PushButton6 = standardButton(upper, "PushButton6", 104);

    CheckBoxNilData = new QCheckBox(QStringLiteral("Verlorene/Defekte Pakete erneut anfragen"), upper);
    CheckBoxNilData->setObjectName(QStringLiteral("CheckBoxNilData"));
    CheckBoxNilData->setGeometry(Left - 4, 136, 420, 22);
    CheckBoxNilData->setToolTip(ToolTipText::wrapped(
        QStringLiteral("Ist diese Option ausgewählt werden verlorene/defekte Pakete erneut angefragt. Bitte "
                       "beachten Sie das diese Option bei vielen Clients den Netzwerk- Verkehr deutlich erhöhen "
                       "kann.")));

    GroupBox2 = new QGroupBox(QStringLiteral("Erweiterte Einstellungen"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(10, 191, 450, 120);
    QWidget *lower = GroupBox2;

    StaticTextRendezvous = label(lower, "StaticTextRendezvous", QStringLiteral("Mit anderen Clients verbinden über:"),
                                 QRect(Left, 24, 420, 20));
    const QString portHelp = ToolTipText::wrapped(
        QStringLiteral("Geben Sie hier den Port ein, über den die Verbindung zu anderen ProteinSentinel "
                       "Anwendungen aufgebaut werden soll. Erlaubt sind die Ports 1025 bis 64512."));
    StaticText2 =
        label(lower, "StaticText2", QStringLiteral("UDP- Verbindung über Port:"), QRect(Left + 15, 50, 185, 22));
    StaticText2->setToolTip(portHelp);
    EditFieldUDP = place(new QLineEdit(lower), "EditFieldUDP", FieldLeft, 50, FieldWidth);
    EditFieldUDP->setMaxLength(ConnectionRules::PortFieldLength);
    EditFieldUDP->setToolTip(portHelp);
    // Key presses in the port field go to eventFilter before they reach the field.
    EditFieldUDP->installEventFilter(this);
    PushButton1 = standardButton(lower, "PushButton1", 50);

    const QString groupHelp = ToolTipText::wrapped(QStringLiteral(
        "Geben Sie hier die Multicast- Gruppe für die UDP- Verbindung ein. Alle ProteinSentinel Anwendungen in der "
        "selben Gruppe können Daten miteinander austauschen. Dies ist eine Klasse-D-IP-Adresse im Bereich von "
        "224.0.0.0 bis 239.255.255.255."));
    StaticText3 =
        label(lower, "StaticText3", QStringLiteral("Gruppe für UDP- Multicast:"), QRect(Left + 15, 82, 185, 22));
    StaticText3->setToolTip(groupHelp);
    EditFieldMCGroup = place(new QLineEdit(lower), "EditFieldMCGroup", FieldLeft, 82, FieldWidth);
    EditFieldMCGroup->setMaxLength(ConnectionRules::GroupFieldLength);
    EditFieldMCGroup->setToolTip(groupHelp);
    EditFieldMCGroup->installEventFilter(this);
    PushButton2 = standardButton(lower, "PushButton2", 82);

    // The "Standard" buttons change only their controls; nothing is stored before the close.
    connect(PushButton3, &QPushButton::clicked, this, [this] {
        // Slider1_ValueChanged runs only when the value actually changes, so the field is also set
        // directly for the case where the slider already held the default.
        Slider1->setValue(ConnectionRules::DefaultSendMinutes);
        EditFieldTime->setText(QString::number(ConnectionRules::DefaultSendMinutes));
    });
    connect(PushButton6, &QPushButton::clicked, this,
            [this] { PopupMenuRouterHops->setCurrentIndex(MulticastGroup::DefaultHopChoice); });
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { EditFieldUDP->setText(QString::number(MulticastGroup::DefaultPort)); });
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { EditFieldMCGroup->setText(MulticastGroup::DefaultGroup); });
}

void SettingsConnectionPage::Slider1_ValueChanged(int value)
{
    // The minute label and the read-only field follow every slider change, including changes
    // during a drag.
    StaticTextMinute->setText(ConnectionRules::minuteText(value));
    EditFieldTime->setText(QString::number(value));
}

void SettingsConnectionPage::loadFromPreferences()
{
    // The stored timer value passes through ConnectionRules::shownSendMinutes before it reaches
    // the slider.
    const int minutes = ConnectionRules::shownSendMinutes(Eigenschaften.PrefSendDataTimer);
    Slider1->setValue(minutes);
    Slider1_ValueChanged(minutes); // also when the value was already the slider's
    // The right end of the scale shows the slider's actual maximum in place of the "max"
    // placeholder.
    StaticText7->setText(QString::number(Slider1->maximum()));
    PopupMenuRouterHops->setCurrentIndex(ConnectionRules::shownRouterHops(Eigenschaften.PrefRouterHops));
    CheckBoxNilData->setChecked(Eigenschaften.PrefRequestNilObjects);
    EditFieldUDP->setText(Eigenschaften.PrefUDPPortString);
    EditFieldMCGroup->setText(Eigenschaften.PrefUDPGroupString);
}

void SettingsConnectionPage::storeOnClose()
{
    // Only the port field's text is rewritten by portText; the result stays in the field, where
    // portField reads it.
    EditFieldUDP->setText(ConnectionRules::portText(EditFieldUDP->text()));
    Eigenschaften.PrefSendDataTimer = Slider1->value();
    Eigenschaften.PrefRequestNilObjects = CheckBoxNilData->isChecked();
}

int SettingsConnectionPage::sendMinutes() const
{
    return Slider1->value();
}

int SettingsConnectionPage::routerHops() const
{
    // The menu index, not a hop count.
    return PopupMenuRouterHops->currentIndex();
}

QString SettingsConnectionPage::portField() const
{
    return EditFieldUDP->text();
}

QString SettingsConnectionPage::groupField() const
{
    return EditFieldMCGroup->text();
}

void SettingsConnectionPage::selectField(QLineEdit *field)
{
    field->setFocus(Qt::OtherFocusReason);
    // Focuses the field and selects its whole text.
    field->setSelection(0, int(field->text().size()));
}

// EditFieldUDP_KeyDown, EditFieldMCGroup_KeyDown: a swallowed key does not reach the field.
bool SettingsConnectionPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the two fields are checked; every other event goes on to QWidget's
    // filter.
    if (event->type() == QEvent::KeyPress && (watched == EditFieldUDP || watched == EditFieldMCGroup)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const ConnectionRules::Field field =
            watched == EditFieldUDP ? ConnectionRules::Field::Port : ConnectionRules::Field::Group;
        // Returning true consumes the key so the field never sees it; accepted keys continue to
        // the normal handling.
        if (!ConnectionRules::keyAccepted(field, key->key(), key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
