#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class SocketKlasse;
class GlobalTimerKlasse;
class FoldingClientRunningCheckTimerKlasse;
class WakeNotifierClass;
class QSystemTrayIcon;
class QMenu;

// The application object: owns the long-lived workers (the multicast socket, the two
// timers and the sleep/wake notifier), keeps the window flags, runs the start and close
// sequences and offers small services to the rest of the program.
//
// With a QApplication the constructor also sets up what the desktop needs before the
// event loop runs: the menu bar Menueleiste1 with the application's ten handlers, the
// program icon, the tray icon (where the desktop has a tray) and the activation events.
class App : public QObject
{
    Q_OBJECT
public:
    static constexpr int MajorVersion = PS_VERSION_MAJOR;
    static constexpr int MinorVersion = PS_VERSION_MINOR;
    static constexpr int BugVersion = PS_VERSION_BUG;

    App();
    ~App() override;

    // Owned workers. Replaced objects are released.
    std::unique_ptr<SocketKlasse> UDPCommSocket;
    std::unique_ptr<GlobalTimerKlasse> GlobalTimer;
    std::unique_ptr<FoldingClientRunningCheckTimerKlasse> FoldingClientRunningCheckTimer;
    std::unique_ptr<WakeNotifierClass> WakeNotifier;

    // Window flags: set by the windows' own open and close steps.
    bool FensterMainVisible = false;
    bool FensterInfoSheetVisible = false;
    bool FensterCPUHistoryVisible = false;
    bool FirstRun = false;
    bool MainHiddenOnDeactivate = false;
    QString PrefMainWindowListBoxOldColumnWidths;

    // "1.7.0".
    static QString LongVersion();

    // Application events. Event_Open runs once when the event loop starts; Event_Close
    // once, from quit(); Event_Activate/Event_Deactivate when the program becomes or stops
    // being the active application (a click on the tray icon counts as activation).
    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();

    // The one orderly quit path. The menu's and the tray's quit item (and Ctrl+Q) quit as
    // the user (a window that refuses to close, such as the settings window during a volume
    // search, stops the quit); SIGTERM, SIGINT and the end of the desktop session stop the
    // program (windows store what they can and close without asking). Then: every window
    // closes and stores its values, Event_Close runs (timers off, shutdown records sent,
    // statistics file, then preference file) and the event loop ends with exitCode.
    // Returns false when the quit was refused.
    enum class QuitKind { User, Stop };
    bool quit(int exitCode = 0, QuitKind kind = QuitKind::Stop);
    bool isClosing() const { return m_closing; }
    // True while a stop (signal, session end) closes the windows: close checks must not
    // refuse or ask then.
    bool quitIsForced() const { return m_closing && m_forcedQuit; }

    // Preference and statistics files in the user's preferences folder.
    void ReadPrefs();
    void WritePrefs();
    void ReadStatistics();
    void WriteStatistics();

    // Opens (or reopens) the multicast socket.
    void StartUDPComm();

    // Services for the rest of the program.
    void AddToLog(const QString &text) { Q_UNUSED(text) }
    // Empties FoldingClientArray; an open main window rebuilds its list at once, so that
    // no view keeps a row number that no longer exists.
    void ClearFoldingClientArray();
    static QString FormatDateTimeString(double totalSeconds, int style);
    static QString ConvertMonthToString(int month);
    static QString CleanDateString(const QString &text);

    // Draws the tray/window icon from the shared state (modes of PrefDockMode).
    void DrawDockIcon(const QString &first, const QString &second);

    // The send period: a stored number of minutes brought into 1..35791 (the largest whole
    // number of minutes whose milliseconds fit a 32-bit timer period), and its milliseconds.
    static constexpr qint32 MaxSendDataMinutes = 35791;
    static qint32 SendDataTimerMinutes(qint32 storedMinutes);
    static qint64 SendDataTimerMilliseconds(qint32 minutes);

    // Menu handlers of the application (each returns false).
    bool _FensterStatistikanzeigen_Action();
    bool _AppleEinstellungen_Action();
    bool _AblageUbersichtoffnen_Action();
    bool _MenuFileberProteinSentinel_Action();
    bool _MenuFileNewVersion_Action();
    bool _MenuFileFah_Action();
    bool _MenuFilePTSNWebSite_Action();
    bool _MenuFileCheckpoint_Action();
    bool _MenuFileUpdate_Action();
    bool _MenuFileCheckpointReset_Action();

    // The checkpoint: its on/off state is the check mark of the menu item
    // MenuFileCheckpoint (false when there is no menu bar).
    static bool CheckpointIsSet();
    // Stamps CheckpointSetDate, sets the check mark and restarts every row's mark.
    void CheckpointSet();
    // Rebuilds the open main list and refreshes the open information sheet.
    void CheckpointRefreshViews();

    // Wiring of the information sheet (AppActions.cpp): every sheet made reports into
    // FensterInfoSheetVisible and has its update requests sent; every socket's read pass
    // refreshes an open sheet.
    void wireDetailWindows();
    void unwireDetailWindows();
    void wireSocketToWindows(SocketKlasse &socket);

    // The tray icon, when the desktop has a tray.

    // Test hooks (command line options of the program, used by the integration tests):
    // --dump-table FILE writes the all-clients table to FILE at quit (one row a line,
    // cells separated by tabs), after the close sequence; --ready-file FILE creates FILE
    // once the open sequence has run.
    QString tableDumpPath;
    QString readyFilePath;
    // Tests read the order of the start and close steps here (nullptr: not recorded).
    QStringList *stepTrace = nullptr;

Q_SIGNALS:
    // Emitted after the all-clients table was cleared.
    void foldingClientArrayCleared();

private:
    void step(const char *name);
    void installDesktop();
    void bindApplicationMenuHandlers();
    bool closeWindows(bool forced);

    bool m_opened = false;
    bool m_closing = false;
    bool m_forcedQuit = false;
    bool m_closed = false;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
};

// The application object; exists from start-up until the process ends.
App &app();
// True when the program runs with widgets (a QApplication), false in console-only tests.
bool haveWidgets();
