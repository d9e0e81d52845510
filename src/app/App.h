#pragma once

#include <QObject>
#include <QString>
#include <memory>

class SocketKlasse;
class GlobalTimerKlasse;
class FoldingClientRunningCheckTimerKlasse;
class WakeNotifierClass;

// The application object: owns the long-lived workers (the multicast socket, the two
// timers and the sleep/wake notifier), keeps the window flags, runs the start and close
// sequences and offers small services to the rest of the program.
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

    bool FensterMainVisible = false;
    bool FensterInfoSheetVisible = false;
    bool FensterCPUHistoryVisible = false;
    bool FirstRun = false;
    bool MainHiddenOnDeactivate = false;
    QString PrefMainWindowListBoxOldColumnWidths;

    // Application events.
    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();

    // The one orderly quit path (menu, Ctrl+Q, tray, SIGTERM, SIGINT, session end):
    // windows close and store their values, then Event_Close, then the event loop ends.
    void quit(int exitCode = 0);
    bool isClosing() const { return m_closing; }

    // Preference and statistics files in the user's preferences folder.
    void ReadPrefs();
    void WritePrefs();
    void ReadStatistics();
    void WriteStatistics();

    // Opens (or reopens) the multicast socket.
    void StartUDPComm();

    // Services for the rest of the program.
    void AddToLog(const QString &text) { Q_UNUSED(text) }
    void ClearFoldingClientArray();
    static QString FormatDateTimeString(double totalSeconds, int style);
    static QString ConvertMonthToString(int month);
    static QString CleanDateString(const QString &text);

    // Draws the tray/window icon from the shared state (modes of PrefDockMode).
    void DrawDockIcon(const QString &first, const QString &second);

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

    // Test hook: when set, the all-clients table is written to this file at quit
    // (one row a line, cells separated by tabs), after the close sequence.
    QString tableDumpPath;

Q_SIGNALS:
    // Emitted after the all-clients table was cleared (open windows rebuild at once).
    void foldingClientArrayCleared();

private:
    bool m_opened = false;
    bool m_closing = false;
    bool m_closed = false;
};

// The application object; exists from start-up until the process ends.
App &app();
// Tests and main() register the instance.
void setAppInstance(App *instance);
