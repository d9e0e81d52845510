#pragma once

#include "ui/common/SingleWindow.h"
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <array>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class QVariantAnimation;
class SettingsClientsPage;
class SettingsConnectionPage;
class SettingsGeneralPage;

// The settings window: a toolbar of three items switches the page panel between the
// general page (0), the local clients page (1) and the connection page (2); the welcome
// page (3) is shown only at the first run. The window's content height follows the page
// shown (the bottom of the page's main group box plus 10 pixels; 380 for the welcome
// page), reached with an animated resize; the toolbar marks the item of the page shown.
// The keyboard reaches the toolbar items by Tab (Space, Return or Enter chooses one), and the
// keys of a tab widget choose the item beside the page shown (Ctrl+Tab, Ctrl+PgDn;
// Ctrl+Shift+Tab, Ctrl+PgUp), each as a click on the item. Return presses the button that has
// the keys; elsewhere on the welcome page it presses that page's default button.
//
// Closing the window stores and applies the settings. The close is refused while a volume
// search runs (unless the program is quitting: then the search is told to stop) and while
// the multicast group or the port is not valid (the message is shown and the field
// selected). Escape closes it as the close box does, but presses the search's stop button
// while a volume search runs. What the application has to do after a close (restart the
// send timer, reopen the socket, ask every instance for fresh status) and what its pages
// need (the main window's transparency, a send after a client was added or removed) the
// window asks for through WindowLink.
class FensterEinstellung : public QMainWindow, public SingleWindow<FensterEinstellung>
{
    Q_OBJECT
public:
    // The open settings window, or a new one (opened visible on page 0, centred).
    static FensterEinstellung *instance();

    enum Page { GeneralPage = 0, ClientsPage = 1, ConnectionPage = 2, WelcomePage = 3 };
    static constexpr int ContentWidth = 470;
    static constexpr int WelcomePageHeight = 380;
    static constexpr int PageMargin = 10;

    // PagePanel1's value. Setting it shows the page and fits the height (animated).
    int page() const;
    void setPage(int page);
    // The content height of a page (read from its group box at each call); -1 for others.
    int pageHeight(int page) const;
    // The height the page panel is being fitted to, and its height now.
    int targetHeight() const { return m_targetHeight; }
    int contentHeight() const;

    // Page panel and toolbar.
    QStackedWidget *PagePanel1 = nullptr;
    QToolBar *Toolbar = nullptr;
    QList<QAction *> ToolbarItem1; // 0 "Einstellungen", 1 "Clients", 2 "Verbindungseinstellungen"

    // Group boxes that give the pages their heights, and the pages' other frames.
    QGroupBox *GroupBox1 = nullptr;          // page 0 "Allgemeine Einstellungen"
    QGroupBox *GroupBoxAddClient = nullptr;  // page 1 "Einen neuen Client hinzufügen:"
    QGroupBox *GroupBoxRendezvous = nullptr; // page 2 "Netzwerk- und Verbindungseinstellungen"
    QGroupBox *GroupBox2 = nullptr;          // page 2 "Erweiterte Einstellungen"

    // The general page (0) and the connection page (2) with their controls.
    SettingsGeneralPage *PageGeneral = nullptr;
    SettingsConnectionPage *PageConnection = nullptr;

    // General page: the colour group (index = group code, 0 "Keine"; the page's buttons).
    std::array<QRadioButton *, 8> RadioButtonGruppe{};
    int GroupSettingInteger = 0;

    // True when the text is an acceptable multicast group (four decimal fields of one to
    // three digits, the first 224 to 239, each at most 255).
    static bool ValidateIP(const QString &text);

    // Closes the window as part of quitting the program. A running volume search is told
    // to stop instead of keeping the window open. With `forced` (a stop by signal or the
    // end of the session) nothing is asked: the window closes, stores what it may and
    // leaves an invalid port or group unstored. Returns false when the window stayed open.
    bool closeForQuit(bool forced);

    // Local clients page: its lists, adding and removing, the volume menu and search.
    SettingsClientsPage *LocalClientsPage = nullptr;
    // The volume search's busy indicator (the clients page's; visible while it runs).
    QWidget *ChasingArrows1 = nullptr;
    // The volume watch of the clients page, every second while the window is open.
    QTimer TimerCheckNewVolumes;
    // A volume search is under way (the window must not close then).
    bool searchRunning() const;

    // Welcome page.
    QLabel *StaticText9 = nullptr;
    QLabel *StaticTextWelcomeHeader = nullptr;
    QLabel *Canvas1 = nullptr;
    QLabel *StaticText10 = nullptr;
    QLabel *StaticTextIntro = nullptr;
    QPushButton *PushButtonAddNow = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton5 = nullptr;

    void ToolbarItem1_Action(int index);
    // Chooses the toolbar item `step` places beside the page shown (1 the next, -1 the one
    // before), wrapping around, as a click on it (Ctrl+Tab, Ctrl+PgDn; Ctrl+Shift+Tab, Ctrl+PgUp).
    void showNeighbourPage(int step);
    void PushButtonAddNow_Action();
    void PushButton4_Action();
    void PushButton5_Action();

    ~FensterEinstellung() override;

protected:
    explicit FensterEinstellung(QWidget *parent = nullptr);
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Event_Open();
    // The close check: true keeps the window open.
    bool Event_CancelClose(bool appQuitting);
    // The close steps, once the check let the window close.
    void Event_Close();
    void PagePanel1_Change(int page);
    // Checks the toolbar item of the page shown (none for the welcome page).
    void markToolbarItem();
    void TimerCheckNewVolumes_Action();

    QWidget *buildGeneralPage();
    QWidget *buildClientsPage();
    QWidget *buildConnectionPage();
    QWidget *buildWelcomePage();

    bool m_quitting = false;
    bool m_forcedQuit = false;
    QVariantAnimation *m_resize = nullptr;
    int m_targetHeight = 0;
};
