#pragma once

#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QShortcut;
class QStackedWidget;
class QToolBar;
class QVariantAnimation;
class SettingsClientsPage;

// The settings window: a toolbar of three items switches the page panel between the
// general page (0), the local clients page (1) and the connection page (2); the welcome
// page (3) is shown only at the first run. The window's content height follows the page
// shown (the bottom of the page's main group box plus 10 pixels; 380 for the welcome
// page), reached with an animated resize. Closing the window stores and applies the
// settings; it is refused while a volume search runs.
class FensterEinstellung : public QMainWindow
{
    Q_OBJECT
public:
    // The open settings window, or a new one (opened visible on page 0, centred).
    static FensterEinstellung *instance();
    // The open settings window, or nullptr; never creates one.
    static FensterEinstellung *ifOpen();
    // Called with every new window before its open steps run: the application connects
    // the window's requests there.
    static void setCreatedHook(std::function<void(FensterEinstellung *)> hook);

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

    // General page: the colour group (index = group code, 0 "Keine").
    std::array<QRadioButton *, 8> RadioButtonGruppe{};
    int GroupSettingInteger = 0;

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
    void PushButtonAddNow_Action();
    void PushButton4_Action();
    void PushButton5_Action();

    ~FensterEinstellung() override;

protected:
    explicit FensterEinstellung(QWidget *parent = nullptr);
    void closeEvent(QCloseEvent *event) override;

private:
    void Event_Open();
    // The close check: true keeps the window open.
    bool Event_CancelClose(bool appQuitting);
    // The close steps, once the check let the window close.
    void Event_Close();
    void PagePanel1_Change(int page);
    void TimerCheckNewVolumes_Action();

    QWidget *buildGeneralPage();
    QWidget *buildClientsPage();
    QWidget *buildConnectionPage();
    QWidget *buildWelcomePage();

    QButtonGroup *m_groupButtons = nullptr;
    QList<QShortcut *> m_returnKeys; // the welcome page's default button, only on that page
    QVariantAnimation *m_resize = nullptr;
    int m_targetHeight = 0;
};
