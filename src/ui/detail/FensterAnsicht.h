#pragma once

#include "ui/common/SingleWindow.h"
#include "ui/detail/DisplayOptionsRules.h"

#include <QDialog>
#include <QTimer>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The display options: which of the main list's columns are shown, the style of its three
// date columns (each pop-up with a sample of the current time in the chosen style) and
// whether rows are coloured by progress and overdue state. A modal sheet of the main
// window; "Übernehmen" stores the choice into the preferences (in memory; the file is
// written at quit) and reports it with applied(), "Abbrechen" changes nothing.
class FensterAnsicht : public QDialog, public SingleWindow<FensterAnsicht>
{
    Q_OBJECT
public:
    // Opens the sheet on `mainWindow` (or returns the open one), loaded from the preferences.
    static FensterAnsicht *openFor(QWidget *mainWindow);
    ~FensterAnsicht() override;

    QGroupBox *GroupBox1 = nullptr;
    std::array<QCheckBox *, DisplayOptionsRules::ColumnCount> CheckBox1{};
    QComboBox *PopupMenuStart = nullptr;
    QComboBox *PopupMenuDue = nullptr;
    QComboBox *PopupMenuUpdate = nullptr;
    // The current time in each pop-up's style (empty while nothing is selected).
    QLabel *SampleStart = nullptr;
    QLabel *SampleDue = nullptr;
    QLabel *SampleUpdate = nullptr;
    QPushButton *PushButtonNone = nullptr;
    QPushButton *PushButtonSandard = nullptr;
    QPushButton *PushButtonAlle = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *PushButtonAbort = nullptr;
    QPushButton *PushButtonOK = nullptr;

    void PushButtonOK_Action();
    void PushButtonAbort_Action();
    void PushButtonNone_Action();
    void PushButtonSandard_Action();
    void PushButtonAlle_Action();
    // Brings the three samples up to the current time.
    void updateSamples();

Q_SIGNALS:
    // The preferences were changed: the main list rebuilds its header and rows.
    void applied();

public Q_SLOTS:
    void reject() override;

protected:
    explicit FensterAnsicht(QWidget *mainWindow);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Event_Open();
    void setColumns(const DisplayOptionsRules::ColumnFlags &flags);

    QTimer m_sampleTimer;
};
