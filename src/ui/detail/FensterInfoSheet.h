#pragma once

#include "ui/common/SingleWindow.h"
#include "ui/detail/InfoSheetTexts.h"

#include <QDialog>
#include <QMargins>
#include <QTimer>
#include <functional>
#include <optional>

class ChasingArrows;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

// The information sheet: one client of FoldingClientArray in full, on two tabs
// ("Allgemein" and "Aktuelles Protein"), with a remaining-time estimate refreshed every
// 2 seconds and an update request that waits up to 30 seconds for fresh data.
//
// On Linux the sheet is a dialog attached to the main window: it hangs from the top of the
// window's content and moves with it, and while it is shown the window takes input only
// through its menu bar, whose items then serve the sheet ("Übersicht aktualisieren",
// "Checkpunkt setzen", "Schließen"), as a sheet's window's menus do; nor does the window
// close (its close box included) before the sheet is closed. The sheet and its window are
// one until the sheet closes: minimising either (a window manager may give each its own task
// entry) minimises both, restoring either restores both, and the window, when it is
// activated (a click, its task entry, a later start, the window manager's switcher coming
// from another window), hands the keyboard to its sheet, once; the switcher going from the
// sheet to the window leaves it there, and keys typed on the window reach the sheet. The
// menus' access keys typed on the sheet open the window's menus, as a click on its bar does;
// Ctrl+Tab, Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp) switch the tabs whichever control has the
// keys, and Tab reaches the "i" buttons, which Space, Return and Enter press. It
// remembers which client it shows (sender ID or address, and machine ID), not only the row:
// when the table was cleared it shows no values until the client reports again (in whatever
// row), it never reads or writes a row that does not hold its client.
//
// The sheet does not reach for the application: it asks for fresh data through WindowLink
// and follows a cleared table by WindowLink's signal.
class FensterInfoSheet : public QDialog, public SingleWindow<FensterInfoSheet>
{
    Q_OBJECT
public:
    // The open sheet, or a new one (shown; a sheet of `mainWindow` when one is given).
    static FensterInfoSheet *instance(QWidget *mainWindow = nullptr);
    // The opening steps of the main list (double click, "Details einblenden..."): the
    // sheet shows the client of table row `arrayRow` and opens as a sheet of `mainWindow`.
    // Nothing happens for a row that does not exist.
    static FensterInfoSheet *openFor(QWidget *mainWindow, int arrayRow);

    ~FensterInfoSheet() override;

    // The row shown (-1: none) and the client it holds.
    int ArrayLine = -1;
    const InfoSheetTexts::ClientKey &client() const { return m_client; }
    // Shows the client of that row from now on and refills the visible tab.
    void showClient(int arrayRow);

    // The second at which fresh data was requested; set while a request waits.
    std::optional<qint64> RequestedUpdateSecond;
    bool isWaitingForUpdate() const;

    // Ends a wait when fresh data has arrived and refills the visible tab.
    void Update_InfoFields();
    void UpdateInfoTab1(int row);
    void UpdateInfoTab2(int row);

    // Control and timer actions (public so that tests can run them without waiting).
    void TabPanel1_Change(int tab);
    void PushButton1_Action();
    void PushButton2_Action();
    void TimerRemainingUpdate_Action();
    void TimerUpdateTimeout_Action();
    void BevelButtonUser_Action();
    void BevelButtonTeam_Action();
    void BevelButtonProjects_Action();
    // Menu handlers (each returns false).
    bool _MenuFileUpdate_Action();
    bool _DateiSchliessen_Action();

    // Controls outside the tabs.
    QTabWidget *TabPanel1 = nullptr;
    ChasingArrows *ChasingArrows1 = nullptr;
    QPushButton *PushButton2 = nullptr; // "Aktualisieren"
    QPushButton *PushButton1 = nullptr; // "Schließen"
    QTimer TimerRemainingUpdate;        // 2000 ms, repeating while open
    QTimer TimerUpdateTimeout;          // 30000 ms, once per request

    // First tab.
    QLabel *StaticTextComputer = nullptr;
    QLabel *Canvas1 = nullptr; // the group picture
    QLabel *StaticTextGroup = nullptr;
    QLabel *StaticTextStatus = nullptr;
    QLabel *StaticTextCores = nullptr;
    QLabel *StaticTextCPU = nullptr;
    QLabel *StaticTextID = nullptr;
    QLabel *StaticTextUser = nullptr;
    QToolButton *BevelButtonUser = nullptr;
    QLabel *StaticTextTeam = nullptr;
    QToolButton *BevelButtonTeam = nullptr;
    QLabel *StaticTextLastUpdate = nullptr;

    // Second tab.
    QLabel *StaticTextProtein = nullptr;
    QToolButton *BevelButtonProjects = nullptr;
    QLabel *StaticTextDownload = nullptr;
    QLabel *StaticTextDue = nullptr;
    QLabel *StaticTextProgPerH = nullptr;
    QLabel *StaticTextRemaining = nullptr;
    QProgressBar *ProgressBarProgress = nullptr;
    QWidget *CheckpointArrow = nullptr;
    QLabel *StaticTextProgress = nullptr;
    QLabel *StaticTextSinceCheck = nullptr;
    QLabel *StaticTextCheck = nullptr;

    static constexpr int RemainingUpdateMilliseconds = 2000;
    static constexpr int UpdateTimeoutMilliseconds = 30000;

    // Placed on its main window before it is shown.
    void setVisible(bool visible) override;

public Q_SLOTS:
    void reject() override;

protected:
    explicit FensterInfoSheet(QWidget *mainWindow);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks every instance for fresh data (the exchange has no request for one client).
    void requestUpdate();
    // The open sheet, or a new one on `mainWindow` (not shown yet).
    static FensterInfoSheet *openOn(QWidget *mainWindow);
    void Event_Open();
    void Event_Close();
    void AddMenuHandlers();
    void Event_EnableMenuItems();
    QWidget *buildGeneralTab();
    QWidget *buildProteinTab();
    // Values of a client that is not in the table (any more).
    void showNoClient();
    void endWait();
    void placeOnMainWindow();
    // The sheet's frame is known now, and not as it was when the sheet was placed (the window
    // manager has framed it): placed again.
    void followFrame();
    QMargins frameMargins() const;
    QWidget *mainWindow() const;
    void attachToMainWindow(bool attach);
    // `changed` (the sheet or its window) was minimised or restored: the other follows.
    void followWindowState(QWidget *changed);
    // Activations while the sheet is shown: of the sheet, of its window, and either losing it.
    void sheetActivated();
    void windowActivated();
    void pairDeactivated(QWidget *deactivated);
    void forgetSwitch();
    // An access key typed on the sheet: the menu of its window's bar opens as a click opens it.
    void openWindowMenu(QMenu *menu);
    // The window was activated or clicked, or its menu closed: the sheet takes the keyboard.
    void handKeysToSheet();
    void giveSheetTheKeys();

    InfoSheetTexts::ClientKey m_client;
    bool m_opened = false;
    bool m_closed = false;
    bool m_attached = false;
    QMargins m_placedWithFrame;    // the sheet's frame as known when it was last placed
    bool m_followingState = false; // minimising or restoring the other of the pair
    bool m_handOverQueued = false;
    bool m_keysAfterMenu = false; // the sheet takes the keys when the open menu closes
    bool m_sheetActive = false;   // the sheet is the active window
    // The user clicked, typed or restored the pair since the sheet was last handed the keys:
    // without that, the window taking the activation straight back from the sheet is the
    // window manager's doing, and handing it over again would start a ping-pong.
    bool m_userActed = true;
    // A window manager's switch (Alt+Tab and the like) started on the pair: the window of the
    // pair where its key went down (nullptr: none, or the key came up there); the window of the
    // pair it took the activation from while its key was held; and, after it ended with the key
    // up, that it gave the sheet back the activation it had taken from it.
    QWidget *m_switchFrom = nullptr;
    QWidget *m_switchTookFrom = nullptr;
    bool m_switchGaveSheetBack = false;
    bool m_forwardingKey = false; // a key for the window is on its way to the sheet
    // The last hand-over came while the window manager's switcher was still running: the
    // window taking the activation back when the switcher ends is answered once.
    bool m_answerTakeBack = false;
};
