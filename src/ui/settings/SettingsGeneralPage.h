#pragma once

#include <QWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

// Page 0 of the settings window, "Allgemeine Einstellungen": this computer's colour group,
// the main window's behaviour at start-up and in the background, its transparency and what
// the tray icon shows. The controls take their values from the preferences when the window
// opens (loadFromPreferences). The dock mode is stored the moment it changes; the check
// boxes and the transparency are stored by storeOnClose() when the window closes; the
// group is reported by groupSelected() and stored by the window's close steps.
class SettingsGeneralPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsGeneralPage(QWidget *parent = nullptr);

    // Transparency slider: 0 (opaque) to 180.
    static constexpr int MaxTransparency = 180;
    static constexpr int DockModes = 3;

    QGroupBox *GroupBox1 = nullptr;

    QLabel *StaticTextGroup = nullptr;
    QFrame *Separator3 = nullptr;
    QLabel *StaticTextGroupDescription = nullptr;
    QLabel *CanvasGruppe1 = nullptr;
    QLabel *CanvasGruppe2 = nullptr;
    // Index = group code; 0 "Keine". One exclusive group.
    std::array<QRadioButton *, 8> RadioButtonGruppe{};

    QLabel *StaticMainWindow = nullptr;
    QFrame *Separator4 = nullptr;
    QCheckBox *CheckBoxShowMainOnStart = nullptr; // checked: the main window is NOT shown at start
    QCheckBox *CheckBoxHideOnDeact = nullptr;
    QLabel *StaticText12 = nullptr;
    QSlider *SliderTransparency = nullptr;

    QLabel *StaticIcon = nullptr;
    QFrame *Separator5 = nullptr;
    QLabel *StaticTextDockIcon = nullptr;
    QComboBox *PopupMenuDockMode = nullptr;

    // The controls' open steps: each takes its preference. A stored value outside a
    // control's range is shown at the nearest end (a group code outside 0..7 selects no
    // button); loading stores nothing and reports nothing.
    void loadFromPreferences();
    // The controls' close steps: the two check boxes and the transparency.
    void storeOnClose();

Q_SIGNALS:
    // A group button became selected, by the user or by the program.
    void groupSelected(int groupCode);
    // The transparency slider moved (also while dragging): the main window shows it at once.
    void transparencyChanged(int value);

private:
    void tabStopOnCheckedButton();

    QButtonGroup *m_groupButtons = nullptr;
};
