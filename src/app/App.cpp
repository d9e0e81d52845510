#include "app/App.h"

#include "monitor/FoldingClientRunningCheckTimerKlasse.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/WakeNotifierClass.h"
#include "net/SocketKlasse.h"
#include "platform/DockTile.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"
#include "platform/TrayAvailability.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "state/Statistics.h"
#include "state/Version.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/Pictures.h"
#include "ui/common/WindowFront.h"
#include "ui/common/WindowLink.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/FensterCPUHistory.h"
#include "ui/overview/FensterMain.h"
#include "ui/settings/FensterEinstellung.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {
App *g_app = nullptr;
Q_LOGGING_CATEGORY(workerLog, "proteinsentinel.log", QtInfoMsg)

} // namespace

App &app()
{
    Q_ASSERT(g_app);
    return *g_app;
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

App::App()
{
    if (!g_app)
        g_app = this;

    GlobalTimer = std::make_unique<GlobalTimerKlasse>(Eigenschaften, Unitinfo, &exchangeLink());
    connect(GlobalTimer.get(), &GlobalTimerKlasse::progressRead, this, &App::DrawDockIcon);
    connect(GlobalTimer.get(), &GlobalTimerKlasse::logMessage, this, &App::AddToLog);
    // Shown once the send pass's step has returned, never inside it.
    connect(
        GlobalTimer.get(), &GlobalTimerKlasse::dateErrorFound, this,
        [](const QString &message) { MessageBox::showText(message); }, Qt::QueuedConnection);

    wireWindowRequests();
    if (haveWidgets())
        installDesktop();
}

App::~App()
{
    MessageBox::setAnswerAllWithDefault(false);
    // Workers go before the rest of the application object, the socket last (the timers and
    // the notifier use it through the exchange link).
    WakeNotifier.reset();
    FoldingClientRunningCheckTimer.reset();
    GlobalTimer.reset();
    WindowLink::instance().setSocket(nullptr);
    UDPCommSocket.reset();
    if (Menueleiste1::exists())
        Menueleiste1::instance().clearApplicationHandlers();
    delete m_tray;
    delete m_trayMenu;
    if (g_app == this)
        g_app = nullptr;
}

QString App::LongVersion()
{
    return Version::text();
}

void App::step(const char *name)
{
    if (stepTrace)
        stepTrace->append(QLatin1String(name));
}

// What the desktop needs before the event loop runs: the one menu bar with the
// application's bindings, the program icon as the tile, the tray icon and the activation
// events.
void App::installDesktop()
{
    Menueleiste1 &bar = Menueleiste1::instance();
    bindApplicationMenuHandlers();
    connect(&bar, &Menueleiste1::quitRequested, this, [this] { quit(0, QuitKind::User); });

    Pictures::installProgramIcon();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activate();
        else
            Event_Deactivate();
    });

    TrayAvailability::setProbe([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    // A tray that comes after the program (started from the autostart folder before the
    // panel) gets the icon then; once made, Qt shows the icon again whenever the tray goes
    // and comes back.
    TrayAvailability::watch(this, [this] {
        makeTrayIcon();
        hideMainWhenTrayCame();
    });
    makeTrayIcon();
}

// A main window to be hidden at start that showed for lack of a tray: the tray has come
// before the user turned to anything else, so the start's rule holds now.
void App::hideMainWhenTrayCame()
{
    if (!m_hideMainWhenTrayComes || !TrayAvailability::isAvailable())
        return;
    m_hideMainWhenTrayComes = false;
    if (FensterMain *main = FensterMain::ifOpen())
        main->close();
}

void App::makeTrayIcon()
{
    if (m_tray || !TrayAvailability::isAvailable())
        return;
    Menueleiste1 &bar = Menueleiste1::instance();
    m_trayMenu = new QMenu;
    for (const char *name : {"AblageUbersichtoffnen", "FensterStatistikanzeigen", "AppleEinstellungen", "",
                             "MenuFileberProteinSentinel", "", "AblageBeenden"}) {
        if (!*name)
            m_trayMenu->addSeparator();
        else if (QAction *item = bar._Lookup(QString::fromUtf8(name)))
            m_trayMenu->addAction(item);
    }
    connect(m_trayMenu, &QMenu::aboutToShow, this, [] { Menueleiste1::instance().updateEnabling(); });
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setContextMenu(m_trayMenu);
    updateTray();
    // A click opens and raises the main window; the context menu comes by itself.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Context)
            ShowMainWindow();
    });
    m_tray->show();
}

void App::setTrayBadge(const TrayIconRenderer::Badge &badge)
{
    if (badge == m_trayBadge)
        return;
    m_trayBadge = badge;
    updateTray();
}

// The tray draws its icon at the size the tray asks for, from the plain program icon.
void App::updateTray()
{
    if (!m_tray)
        return;
    m_tray->setIcon(TrayIconRenderer::icon(DockTile::instance().plainImage(), m_trayBadge.percent));
    m_tray->setToolTip(TrayIconRenderer::toolTip(m_trayBadge.lines));
}

bool App::ShowMainWindow()
{
    if (m_closing || !haveWidgets())
        return false;
    if (!m_opened) {
        m_showMainAfterOpen = true;
        return true;
    }
    MainHiddenOnDeactivate = false;
    m_hideMainWhenTrayComes = false;
    bringToFront(FensterMain::instance());
    return true;
}

// The application's ten bindings, in the order of the menu tables.
void App::bindApplicationMenuHandlers()
{
    Menueleiste1 &bar = Menueleiste1::instance();
    const std::pair<const char *, bool (App::*)()> bindings[] = {
        {"FensterStatistikanzeigen", &App::_FensterStatistikanzeigen_Action},
        {"AppleEinstellungen", &App::_AppleEinstellungen_Action},
        {"AblageUbersichtoffnen", &App::_AblageUbersichtoffnen_Action},
        {"MenuFileberProteinSentinel", &App::_MenuFileberProteinSentinel_Action},
        {"MenuFileNewVersion", &App::_MenuFileNewVersion_Action},
        {"MenuFileFah", &App::_MenuFileFah_Action},
        {"MenuFilePTSNWebSite", &App::_MenuFilePTSNWebSite_Action},
        {"MenuFileCheckpoint", &App::_MenuFileCheckpoint_Action},
        {"MenuFileUpdate", &App::_MenuFileUpdate_Action},
        {"MenuFileCheckpointReset", &App::_MenuFileCheckpointReset_Action},
    };
    for (const auto &[name, handler] : bindings)
        bar.addApplicationHandler(QString::fromUtf8(name), [this, handler = handler] { return (this->*handler)(); });
}

qint32 App::SendDataTimerMinutes(qint32 storedMinutes)
{
    return std::clamp(storedMinutes, 1, MaxSendDataMinutes);
}

qint64 App::SendDataTimerMilliseconds(qint32 minutes)
{
    return qint64(SendDataTimerMinutes(minutes)) * 60000;
}

void App::setSocket(std::unique_ptr<SocketKlasse> socket)
{
    UDPCommSocket = std::move(socket);
    ++m_socketGeneration;
    SocketKlasse *s = UDPCommSocket.get();
    WindowLink::instance().setSocket(s);
    if (!s)
        return;
    connect(s, &SocketKlasse::recordsMerged, this, &App::onRecordsMerged);
    connect(s, &SocketKlasse::readPassFinished, this, &App::onReadPassFinished);
    connect(s, &SocketKlasse::updateRequested, GlobalTimer.get(), &GlobalTimerKlasse::answerUpdateRequest);
}

void App::setCheckTimer(std::unique_ptr<FoldingClientRunningCheckTimerKlasse> timer)
{
    FoldingClientRunningCheckTimer = std::move(timer);
    FoldingClientRunningCheckTimerKlasse *t = FoldingClientRunningCheckTimer.get();
    if (!t)
        return;
    connect(t, &FoldingClientRunningCheckTimerKlasse::coresChanged, this, &App::onCoresChanged);
    connect(t, &FoldingClientRunningCheckTimerKlasse::sendNowRequested, GlobalTimer.get(),
            &GlobalTimerKlasse::TimerActionMethode);
    connect(t, &FoldingClientRunningCheckTimerKlasse::historyPointAdded, this, &App::onHistoryPointAdded);
    connect(t, &FoldingClientRunningCheckTimerKlasse::checkFinished, this, &App::onCheckFinished);
    connect(t, &FoldingClientRunningCheckTimerKlasse::logMessage, this, &App::AddToLog);
}

void App::setWakeNotifier(std::unique_ptr<WakeNotifierClass> notifier)
{
    WakeNotifier = std::move(notifier);
    WakeNotifierClass *n = WakeNotifier.get();
    if (!n)
        return;
    connect(n, &WakeNotifierClass::sleepDemanded, this, &App::onSleepDemanded);
    connect(n, &WakeNotifierClass::wokeUp, this, [this] { GlobalTimer->setSendSleepInfo(false); });
}

bool App::isConnected() const
{
    return UDPCommSocket && UDPCommSocket->IsConnected();
}

bool App::heardLayout10() const
{
    if (!UDPCommSocket)
        return false;
    const SocketCounters counters = UDPCommSocket->counters();
    return counters.RX10Packets > 0 || counters.RXUnknownPackets > 0;
}

QString App::localAddress() const
{
    return UDPCommSocket ? UDPCommSocket->LocalAddress() : QString();
}

void App::sendRecord(const QString &layout, const QString &record)
{
    if (!UDPCommSocket)
        return;
    UDPCommSocket->setMessageProtocolVersion(layout);
    if (UDPCommSocket->IsConnected())
        UDPCommSocket->GroupBroadcast(record);
}

void App::reopen()
{
    StartUDPComm();
}

void App::requestUpdateAll()
{
    if (UDPCommSocket)
        UDPCommSocket->UpdateAll();
}

double App::socketReads() const
{
    return UDPCommSocket ? UDPCommSocket->counters().RXPackets : 0;
}

// The rows a read pass merged: the tile follows (layout "1.1") from the figures kept per row,
// and an open main list updates those rows alone.
void App::onRecordsMerged(const QList<int> &rows, bool layout11)
{
    // The open sheet redraws after the pass only when its client's row is among these (or
    // when it has no row, which a new row may now hold); its own timer does the rest.
    if (const FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
        m_passChangedSheet = m_passChangedSheet || sheet->ArrayLine < 0 || rows.contains(sheet->ArrayLine);
    followChangedRows(rows);
    if (layout11)
        drawDockIcon(QString(), QString(), m_progressTally.progress());
}

void App::followChangedRows(const QList<int> &rows)
{
    m_progressTally.rowsChanged(Eigenschaften.FoldingClientArray, rows);
    if (FensterMain *main = FensterMain::ifOpen())
        main->clientRowsChanged(rows);
}

void App::onReadPassFinished()
{
    // A pass that merged nothing for the open sheet (defective datagrams, commands, other
    // clients) changes nothing it shows (the dates are decided per value, not by the layout
    // this computer speaks).
    if (!std::exchange(m_passChangedSheet, false))
        return;
    if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
        sheet->Update_InfoFields();
}

void App::onCoresChanged(bool started)
{
    if (!started) {
        GlobalTimer->TimerActionMethode();
        return;
    }
    // Cores started: the send timer starts anew (not asleep), sends now and starts the send
    // period afresh from this moment.
    GlobalTimer->startAnew(SendDataTimerMilliseconds(Eigenschaften.PrefSendDataTimer));
}

void App::onHistoryPointAdded()
{
    if (FensterCPUHistory *history = FensterCPUHistory::ifOpen())
        history->refreshGraph();
}

void App::onCheckFinished()
{
    // The list shows what the check leaves behind (time has passed): it follows the rows that
    // changed, and a check that changed nothing in it changes nothing shown.
    if (FensterMain *main = FensterMain::ifOpen())
        main->clientRowsChanged({});
}

void App::onSleepDemanded()
{
    // Every record of this pass carries "S" and is on the wire when this returns.
    GlobalTimer->setSendSleepInfo(true);
    GlobalTimer->sendAllNow();
}

void App::Event_Open()
{
    if (m_opened)
        return;
    m_opened = true;

    // A write killed at an earlier quit left its unfinished new file beside the file it was
    // for (the preference or statistics file, or the copy of either kept aside; beside a
    // linked file's end, in whatever folder that lies).
    if (sweepLeftovers && !configurationFolder().folder.isEmpty())
        TextIO::removeLeftoverTemporaryFiles(
            {fileInFolder(Paths::PrefsFileName), fileInFolder(Paths::StatisticsFileName)});
    step("ReadPrefs");
    ReadPrefs();
    step("ReadStatistics");
    ReadStatistics();
    m_filesRead = true;
    // A quit that came while the reading waited for a message box: nothing was started and
    // nothing is written, so the user's files stay exactly as they were.
    if (m_closing) {
        endEventLoop(m_pendingExitCode);
        return;
    }

    step("WakeNotifier");
    setWakeNotifier(std::make_unique<WakeNotifierClass>(Eigenschaften, &exchangeLink()));
    if (WakeNotifier->Valid())
        WakeNotifier->setCallEvents(true);

    step("StartUDPComm");
    StartUDPComm();
    // The socket's message box (a group that cannot be joined) lets a quit run meanwhile.
    if (m_closing)
        return;

    step("FoldingClientRunningCheckTimer");
    setCheckTimer(std::make_unique<FoldingClientRunningCheckTimerKlasse>(Eigenschaften, Unitinfo));
    FoldingClientRunningCheckTimer->setPeriod(15000);
    FoldingClientRunningCheckTimer->setMode(2);

    if (UDPCommSocket && UDPCommSocket->IsConnected()) {
        step("FoldingClientRunningCheck");
        FoldingClientRunningCheckTimer->FoldingClientRunningCheck();
        step("UpdateAll");
        UDPCommSocket->UpdateAll();
    }

    // A stored period outside 1..35791 minutes is brought into range (0 and negative
    // values give 1); the milliseconds are computed in 64 bits.
    step("GlobalTimer");
    Eigenschaften.PrefSendDataTimer = SendDataTimerMinutes(Eigenschaften.PrefSendDataTimer);
    GlobalTimer->setPeriod(SendDataTimerMilliseconds(Eigenschaften.PrefSendDataTimer));
    GlobalTimer->setMode(2);

    if (FirstRun)
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");

    if (haveWidgets()) {
        // Hidden at start only where a tray icon can bring the window back; without a tray
        // the window shows, and is hidden when a tray comes before the user turned away.
        m_hideMainWhenTrayComes = Eigenschaften.PrefHideMainWindowOnStartup && !TrayAvailability::isAvailable();
        if (!Eigenschaften.PrefHideMainWindowOnStartup || m_hideMainWhenTrayComes) {
            step("FensterMain");
            if (FirstRun) {
                Eigenschaften.PrefDockMode = 0;
                FensterMain *main = FensterMain::instance();
                // Height 250, then top 50, then left 50; the width stays the layout's.
                QRect frame = main->geometry();
                frame.setHeight(250);
                main->setGeometry(frame);
                frame.moveTop(50);
                main->setGeometry(frame);
                frame.moveLeft(50);
                main->setGeometry(frame);
            }
            bringToFront(FensterMain::instance());
        }
        if (FirstRun) {
            step("FensterEinstellung");
            FensterEinstellung *settings = FensterEinstellung::instance();
            bringToFront(settings);
            settings->setPage(FensterEinstellung::WelcomePage);
            settings->RadioButtonGruppe[0]->setChecked(true);
        }
    }

    if (UDPCommSocket && UDPCommSocket->IsConnected() && UDPCommSocket->PacketsAvailable() > 0) {
        step("ReadData");
        UDPCommSocket->ReadData();
    }

    // A later start asked for the main window while this one was starting.
    if (m_showMainAfterOpen) {
        m_showMainAfterOpen = false;
        ShowMainWindow();
    }

    if (!readyFilePath.isEmpty())
        TextIO::writeFileAtomically(readyFilePath, QByteArray());
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;

    step("DockTileRestore");
    DockTile::instance().restore();
    setTrayBadge({});

    step("TimersOff");
    GlobalTimer->setMode(0);
    if (FoldingClientRunningCheckTimer)
        FoldingClientRunningCheckTimer->setMode(0);

    // One last record per local client with the status "X". The pass runs to its end
    // here, so the records are on the wire before the files are written and the process
    // ends (a pass started on the event loop would never run).
    step("ShutdownSend");
    GlobalTimer->setSendShutdownInfo(true);
    GlobalTimer->sendAllNow();

    // A folder that is not there (or no folder at all) is said once for both files.
    if (const QString why = Paths::whyNotWritable(configurationFolder()); !why.isEmpty()) {
        QTextStream(stderr) << "ProteinSentinel: preference and statistics files not written: " << why << Qt::endl;
        m_writeFailed = true;
        return;
    }
    step("WriteStatistics");
    if (!WriteStatistics())
        m_writeFailed = true;
    step("WritePrefs");
    if (!WritePrefs())
        m_writeFailed = true;
}

void App::Event_Activate()
{
    if (!m_opened || m_closing)
        return;
    if (!MainHiddenOnDeactivate)
        return;
    MainHiddenOnDeactivate = false;
    // A new main window with the frame and sort it had when it was hidden.
    FensterMain *main = FensterMain::instance();
    main->show();
    main->raise();
}

void App::Event_Deactivate()
{
    if (!m_opened || m_closing)
        return;
    m_hideMainWhenTrayComes = false;
    // Without a tray (now) the main window would be hidden with no way back to it.
    if (!m_tray || !TrayAvailability::isAvailable())
        return;
    FensterMain *main = FensterMain::ifOpen();
    if (main && Eigenschaften.PrefHideMainOnDeactivate && !FensterInfoSheet::ifOpen()) {
        MainHiddenOnDeactivate = true;
        main->close();
    }
}

// Closes every open window so that each stores its values. The settings window goes
// first (it is the one that may refuse), the main window last: it refuses to close while its
// information sheet is shown, and the sheet closes before it here.
bool App::closeWindows(bool forced)
{
    if (!haveWidgets())
        return true;
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        windows.append(w);
    }
    std::stable_sort(windows.begin(), windows.end(), [](const QPointer<QWidget> &a, const QPointer<QWidget> &b) {
        auto rank = [](QWidget *w) {
            if (qobject_cast<FensterEinstellung *>(w))
                return 0;
            if (qobject_cast<FensterMain *>(w))
                return 2;
            return 1;
        };
        return rank(a) < rank(b);
    });
    for (const QPointer<QWidget> &w : windows) {
        if (!w)
            continue;
        // The settings window closes as part of the quit: a running volume search ends
        // instead of keeping it open; a forced stop does not ask.
        auto *settings = qobject_cast<FensterEinstellung *>(w.data());
        const bool closed = settings ? settings->closeForQuit(forced) : w->close();
        if (!closed && !forced)
            return false;
    }
    return true;
}

bool App::quit(int exitCode, QuitKind kind)
{
    if (m_closing)
        return true;
    if (m_opened && !m_filesRead) {
        // The open sequence is still reading the two files: a message box of the reading is
        // open (its modal loop let this quit in). The reading finishes with every box answered
        // by its default, and the open sequence then ends the program without writing (and
        // without starting anything), so no start value ever replaces what the user had.
        m_closing = true;
        m_forcedQuit = true;
        m_pendingExitCode = exitCode;
        MessageBox::setAnswerAllWithDefault(true);
        return true;
    }
    m_closing = true;
    m_forcedQuit = kind == QuitKind::Stop;

    step("CloseWindows");
    if (!closeWindows(m_forcedQuit)) {
        // A window refused (the user can put it right and quit again).
        m_closing = false;
        m_forcedQuit = false;
        return false;
    }

    // From here on no message box may hold the quit.
    MessageBox::setAnswerAllWithDefault(true);

    // Before the open sequence ran nothing was read: writing now would replace the
    // user's files with start values.
    if (m_opened)
        Event_Close();

    // A file that could not be written was reported on standard error; the exit code says so too.
    endEventLoop(exitCode == 0 && m_writeFailed ? 1 : exitCode);
    return true;
}

void App::endEventLoop(int exitCode)
{
    if (!tableDumpPath.isEmpty()) {
        QStringList lines;
        const TextTable &t = Eigenschaften.FoldingClientArray;
        for (int r = 0; r < t.rowCount(); ++r)
            lines.append(t.row(r).join(QLatin1Char('\t')));
        TextIO::writeFileAtomically(tableDumpPath, TextIO::joinLines(lines));
    }
    step("Exit");
    QCoreApplication::exit(exitCode);
}

namespace {

// A file that is there, or that the system could not look at, but was not read: the program
// runs with start values, and the quit keeps that file beside before it writes (or leaves it as
// it is where it cannot be kept). Where the folder itself is not there, no folder or not used,
// the start has said so once already.
void reportUnread(const char *what, const QString &path, TextIO::RegularFileRead read,
                  const Paths::SettledFolder &settled)
{
    if (read == TextIO::RegularFileRead::Ok || read == TextIO::RegularFileRead::Missing ||
        !settled.unwritable.isEmpty() || !Paths::whyNotAFolder(settled.folder).isEmpty())
        return;
    QTextStream(stderr) << "ProteinSentinel: " << what << ' ' << FileNames::displayName(path) << " not read ("
                        << TextIO::describe(read) << "): start values are used and the file is left as it is"
                        << Qt::endl;
}

// The outcome of a write at quit, on standard error: a copy kept aside, why the file was not
// written, or both (the copy is made first; a write that fails changes nothing under the
// file's name).
bool reportWrite(const char *what, const QString &path, bool written, const QString &error, const QString &keptAs)
{
    if (!keptAs.isEmpty()) {
        QTextStream line(stderr);
        line << "ProteinSentinel: " << what << ' ' << FileNames::displayName(path)
             << " is not the file read at start (it appeared, or was put there or given other bytes since, or could "
                "not be read): its bytes are kept as "
             << FileNames::displayName(keptAs);
        if (!written)
            line << ", but the " << what << " itself was not written and is left as it is: " << error;
        line << Qt::endl;
    } else if (!written) {
        QTextStream(stderr) << "ProteinSentinel: " << what << " not written, nothing there was changed: " << error
                            << Qt::endl;
    }
    return written;
}

} // namespace

const Paths::SettledFolder &App::configurationFolder()
{
    if (!m_folder)
        m_folder = Paths::settleFolder(Paths::preferencesFolder());
    return *m_folder;
}

TextIO::FileAt App::fileInFolder(const char *name)
{
    // In the folder held since the start, with the rights of its work; a folder that was not
    // there at start is looked for by its path. A folder that is not used (another user's link
    // on the way, the owner's rights not to be had) is never reached: the start said why, and
    // nothing there is read or written (a file in a folder not held is no file to work on).
    const Paths::SettledFolder &settled = configurationFolder();
    if (settled.held.descriptor.isOpen() || !settled.unwritable.isEmpty())
        return TextIO::FileAt(settled.held, QLatin1String(name));
    return settled.folder.isEmpty() ? QString() : Paths::inFolder(settled.folder, QLatin1String(name));
}

void App::ReadPrefs()
{
    const TextIO::FileAt path = fileInFolder(Paths::PrefsFileName);
    const Prefs::ReadResult r = Prefs::ReadPrefs(Eigenschaften, path);
    reportUnread("preference file", path.path(), r.fileRead, configurationFolder());
    for (const QString &dropped : r.droppedPaths)
        MessageBox::showCaution(Prefs::droppedPathMessage(dropped));
    if (r.unknownVersion)
        MessageBox::showText(Prefs::newerVersionMessage());
    FirstRun = r.firstRun();
    PrefMainWindowListBoxOldColumnWidths = r.oldColumnWidths;
    m_knownPrefs = r.known;
}

bool App::WritePrefs()
{
    const TextIO::FileAt path = fileInFolder(Paths::PrefsFileName);
    QString error, keptAs;
    const bool written = Prefs::WritePrefs(Eigenschaften, path, &m_knownPrefs, &error, &keptAs);
    return reportWrite("preference file", path.path(), written, error, keptAs);
}

void App::ReadStatistics()
{
    const TextIO::FileAt path = fileInFolder(Paths::StatisticsFileName);
    const Statistics::ReadResult r = Statistics::ReadStatistics(Eigenschaften, path);
    reportUnread("statistics file", path.path(), r.fileRead, configurationFolder());
    m_knownStatistics = r.known;
}

bool App::WriteStatistics()
{
    const TextIO::FileAt path = fileInFolder(Paths::StatisticsFileName);
    QString error, keptAs;
    const bool written = Statistics::WriteStatistics(Eigenschaften, path, &m_knownStatistics, &error, &keptAs);
    return reportWrite("statistics file", path.path(), written, error, keptAs);
}

void App::AddToLog(const QString &text)
{
    qCDebug(workerLog).noquote() << text;
}

void App::ClearFoldingClientArray()
{
    Eigenschaften.FoldingClientArray.clear();
    Q_EMIT WindowLink::instance().foldingClientArrayCleared();
    // The list's rows name table rows: rebuild now, so that no list row points at a row
    // that no longer exists.
    if (FensterMain *main = FensterMain::ifOpen())
        main->Update_ListBox();
}
