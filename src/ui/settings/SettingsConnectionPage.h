#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Page 2 of the settings window, "Netzwerk- und Verbindungseinstellungen" and "Erweiterte
// Einstellungen": how often this computer sends its status, how far its datagrams travel,
// whether lost or defective datagrams are asked for again, and the port and multicast
// group that all instances share. The controls take their values when the window opens
// (loadFromPreferences); the "Standard" buttons and the key filters change only the
// controls. The window's close check and close steps read the values back.
class SettingsConnectionPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsConnectionPage(QWidget *parent = nullptr);

    QGroupBox *GroupBoxRendezvous = nullptr;
    QLabel *StaticText5 = nullptr;
    QLineEdit *EditFieldTime = nullptr; // read-only: the slider's minutes
    QLabel *StaticTextMinute = nullptr;
    QPushButton *PushButton3 = nullptr; // "Standard": one minute
    QSlider *Slider1 = nullptr;
    QLabel *StaticText6 = nullptr;
    QLabel *StaticText8 = nullptr;
    QLabel *StaticText7 = nullptr;
    QLabel *StaticTextRouterHops = nullptr;
    QComboBox *PopupMenuRouterHops = nullptr;
    QPushButton *PushButton6 = nullptr; // "Standard": "Selbe Site"
    QCheckBox *CheckBoxNilData = nullptr;

    QGroupBox *GroupBox2 = nullptr;
    QLabel *StaticTextRendezvous = nullptr;
    QLabel *StaticText2 = nullptr;
    QLineEdit *EditFieldUDP = nullptr;
    QPushButton *PushButton1 = nullptr; // "Standard": port 29179
    QLabel *StaticText3 = nullptr;
    QLineEdit *EditFieldMCGroup = nullptr;
    QPushButton *PushButton2 = nullptr; // "Standard": group 224.0.0.0

    // The controls' open steps. A stored interval or hop index outside its control's range
    // is shown at the nearest end.
    void loadFromPreferences();
    // The controls' close steps: the port field shows its number in decimal, the send
    // interval (the slider's minutes) and the request flag are stored.
    void storeOnClose();

    // The values the window's close steps use.
    int sendMinutes() const;
    int routerHops() const;
    QString portField() const;
    QString groupField() const;

    // Gives the field the keyboard focus with its whole text selected.
    static void selectField(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Slider1_ValueChanged(int value);
};
