#pragma once

#include "app/ProgressTally.h"
#include "app/TrayIconRenderer.h"
#include "monitor/ExchangeLink.h"
#include "monitor/UnitinfoCache.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SocketKlasse;
class GlobalTimerKlasse;
class FoldingClientRunningCheckTimerKlasse;
class WakeNotifierClass;
class QSystemTrayIcon;
class QMenu;

// The application object: owns the long-lived workers (the multicast socket, the two
// timers and the sleep/wake notifier) and is the one place that wires them to each other and
// to the windows: workers get the shared state and the exchange when they are made and report
// by signals; windows reach the application only through WindowLink. It runs the start and
// close sequences and offers small services to the rest of the program.
//
// With a QApplication the constructor also sets up what the desktop needs before the
// event loop runs: the menu bar Menueleiste1 with the application's ten handlers, the
// program icon, the tray icon (where the desktop has a tray) and the activation events.
class App : public QObject, private ExchangeLink
{
    Q_OBJECT
public:
    static constexpr int MajorVersion = PS_VERSION_MAJOR;
    static constexpr int MinorVersion = PS_VERSION_MINOR;
    static constexpr int BugVersion = PS_VERSION_BUG;

    App();
    ~App() override;

    // The local clients' unitinfo.txt, shared by the send pass and the process check.
    UnitinfoCache Unitinfo;

    // Owned workers, read here; replaced only through the setters below, which wire them.
    // The send timer exists from the start (its period is set by the open sequence); the
    // others are made by the open sequence.
    std::unique_ptr<SocketKlasse> UDPCommSocket;
    std::unique_ptr<GlobalTimerKlasse> GlobalTimer;
    std::unique_ptr<FoldingClientRunningCheckTimerKlasse> FoldingClientRunningCheckTimer;
    std::unique_ptr<WakeNotifierClass> WakeNotifier;
    void setSocket(std::unique_ptr<SocketKlasse> socket);
    void setCheckTimer(std::unique_ptr<FoldingClientRunningCheckTimerKlasse> timer);
    void setWakeNotifier(std::unique_ptr<WakeNotifierClass> notifier);
    // The exchange as the workers see it (whichever socket is current).
    ExchangeLink &exchangeLink() { return *this; }

    bool FirstRun = false;
    bool MainHiddenOnDeactivate = false;
    QString PrefMainWindowListBoxOldColumnWidths;

    // "1.7.0".
    static QString LongVersion();

    // Application events. Event_Open runs once when the event loop starts; Event_Close
    // once, from quit(); Event_Activate/Event_Deactivate when the program becomes or stops
    // being the active application. Without a tray Event_Deactivate hides nothing: the main
    // window would be gone with no icon to bring it back. For the same reason the main
    // window is hidden at start (PrefHideMainWindowOnStartup) only where a tray exists then;
    // shown for lack of one, it is hidden when a tray comes (a panel started after the
    // program at login) before the program first went to the background.
    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();

    // The one orderly quit path. A quit that comes while the open sequence is still reading
    // the two files (a message box of the reading is open) answers the boxes with their
    // defaults and ends the program once the reading is done, without writing anything.
    // The menu's and the tray's quit item (and Ctrl+Q) quit as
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

    // Preference and statistics files in the user's preferences folder. A write that fails
    // leaves the old file as it was, is reported on standard error and returns false (the
    // program then ends with exit code 1).
    void ReadPrefs();
    bool WritePrefs();
    void ReadStatistics();
    bool WriteStatistics();
    // The configuration folder both files are read from and written to, as the start settled
    // it (where nothing sets it, the first read settles it from the environment): the quit
    // writes where the start read, and replaces only the files the start read there.
    void setConfigurationFolder(const Paths::SettledFolder &folder) { m_folder = folder; }

    // Opens (or reopens) the multicast socket.
    void StartUDPComm();

    // Services for the rest of the program.
    // The workers' log texts (logMessage) go to the logging category "proteinsentinel.log" at
    // debug level, which is quiet unless enabled, e.g. QT_LOGGING_RULES="proteinsentinel.log.debug=true".
    void AddToLog(const QString &text);
    // Empties FoldingClientArray; an open main window rebuilds its list at once, so that
    // no view keeps a row number that no longer exists (WindowLink::foldingClientArrayCleared).
    void ClearFoldingClientArray();

    // Draws the tray/window icon from the shared state (modes of PrefDockMode). Reads the
    // progress of every row again; a read pass draws from the figures it keeps instead.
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

    // The checkpoint: its on/off state is Eigenschaften.CheckpointOn, which the check mark of
    // the menu item MenuFileCheckpoint shows.
    static bool CheckpointIsSet();
    // Stamps CheckpointSetDate, turns the checkpoint on and restarts every row's mark.
    void CheckpointSet();
    // Rebuilds the open main list and refreshes the open information sheet.
    void CheckpointRefreshViews();

    // Shows the main window (a new one when it is closed, a minimised one restored) in front:
    // the activation by a later start of the program with the same configuration folder, a
    // click on the tray icon and the menu item "Übersicht anzeigen...". Asked before the open
    // sequence has run, it shows the window after it.
    // False when it cannot: the program is quitting (or runs without widgets).
    bool ShowMainWindow();

    // The tray icon, when the desktop has a tray: the program icon with the progress the
    // tile shows, and the tile's lines in its tooltip. DrawDockIcon sets what it shows.
    void setTrayBadge(const TrayIconRenderer::Badge &badge);
    const TrayIconRenderer::Badge &trayBadge() const { return m_trayBadge; }

    // Test hooks (command line options of the program, used by the integration tests):
    // --dump-table FILE writes the all-clients table to FILE at quit (one row a line,
    // cells separated by tabs), after the close sequence; --ready-file FILE creates FILE
    // once the open sequence has run.
    QString tableDumpPath;
    QString readyFilePath;
    // Whether the start may clear what writes killed at an earlier quit left in the
    // configuration folder: only while this program holds the folder's lock (an unguarded
    // program could remove the unfinished file of another one that is writing just then).
    bool sweepLeftovers = true;
    // Tests read the order of the start and close steps here (nullptr: not recorded).
    QStringList *stepTrace = nullptr;

private:
    // ExchangeLink, over the current socket.
    bool isConnected() const override;
    bool heardLayout10() const override;
    QString localAddress() const override;
    void sendRecord(const QString &layout, const QString &record) override;
    void reopen() override;
    void requestUpdateAll() override;
    quint64 socketGeneration() const override { return m_socketGeneration; }
    double socketReads() const override;

    // Reactions to the workers' signals.
    void onRecordsMerged(const QList<int> &rows, bool layout11);
    // Rows of FoldingClientArray changed (merged, or written by a window): the tile's
    // figures and an open main list follow those rows alone.
    void followChangedRows(const QList<int> &rows);
    void onReadPassFinished();
    void onCoresChanged(bool started);
    void onHistoryPointAdded();
    void onCheckFinished();
    void onSleepDemanded();

    void drawDockIcon(const QString &first, const QString &second, const DockIconRenderer::Progress &progress);
    // The computer names of the clients that hold the tile's figures, in the tile's order.
    QStringList trayFigureNames() const;
    void step(const char *name);
    void installDesktop();
    // The tray icon, made once a tray exists.
    void makeTrayIcon();
    void hideMainWhenTrayCame();
    void updateTray();
    void bindApplicationMenuHandlers();
    // Connects the windows' requests on WindowLink, once (AppActions.cpp).
    void wireWindowRequests();
    bool closeWindows(bool forced);
    void endEventLoop(int exitCode);

    bool m_opened = false;
    bool m_closing = false;
    bool m_forcedQuit = false;
    bool m_closed = false;
    bool m_filesRead = false;   // the open sequence has read both files
    int m_pendingExitCode = 0;  // of a quit that came while they were read
    bool m_writeFailed = false; // a file could not be written at quit
    quint64 m_socketGeneration = 0;
    bool m_toldReceiveBuffer = false; // the small receive buffer was reported
    // The progress of every row of FoldingClientArray, for the tile.
    ProgressTally m_progressTally;
    // The read pass under way merged the row of the client the open information sheet shows.
    bool m_passChangedSheet = false;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    TrayIconRenderer::Badge m_trayBadge;
    // The names the tray's tooltip gives in mode 2 (trayFigureNames when it was made).
    QStringList m_trayNames;
    bool m_showMainAfterOpen = false;
    // The main window showed at start only because no tray existed.
    bool m_hideMainWhenTrayComes = false;
    const Paths::SettledFolder &configurationFolder();
    TextIO::FileAt fileInFolder(const char *name);
    std::optional<Paths::SettledFolder> m_folder;
    // The preference and statistics files whose bytes the program holds (read at start, or
    // written since): a write replaces these as they are and keeps anything else found there
    // beside first.
    TextIO::KnownFile m_knownPrefs;
    TextIO::KnownFile m_knownStatistics;
};

// The application object; exists from start-up until the process ends.
App &app();
// True when the program runs with widgets (a QApplication), false in console-only tests.
bool haveWidgets();
