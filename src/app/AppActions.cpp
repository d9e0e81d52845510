#include "app/App.h"
#include "monitor/GlobalTimerKlasse.h"
#include "net/RecordMerge.h"
#include "net/SocketKlasse.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/DockTile.h"
#include "state/Eigenschaften.h"
#include "state/MainWindowFrame.h"
#include "state/WebAddresses.h"
#include "ui/common/Menueleiste1.h"
#include "ui/common/WindowFront.h"
#include "ui/common/WindowLink.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/WindowUeber.h"

#include <QAction>

bool App::_FensterStatistikanzeigen_Action()
{
    bringToFront(FensterStatistik::instance());
    return false;
}

bool App::_AppleEinstellungen_Action()
{
    bringToFront(FensterEinstellung::instance());
    return false;
}

bool App::_AblageUbersichtoffnen_Action()
{
    // The way of the tray icon's click and of a later start.
    ShowMainWindow();
    return false;
}

bool App::_MenuFileberProteinSentinel_Action()
{
    bringToFront(WindowUeber::instance());
    return false;
}

bool App::_MenuFileNewVersion_Action()
{
    Browser::open(WebAddresses::versionCheckPage(LongVersion()));
    return false;
}

bool App::_MenuFileFah_Action()
{
    Browser::open(WebAddresses::fahHomePage());
    return false;
}

bool App::_MenuFilePTSNWebSite_Action()
{
    Browser::open(WebAddresses::programPage());
    return false;
}

bool App::_MenuFileCheckpoint_Action()
{
    if (CheckpointIsSet())
        Eigenschaften.CheckpointOn = false; // date and marks stay
    else
        CheckpointSet();
    CheckpointRefreshViews();
    return false;
}

bool App::_MenuFileUpdate_Action()
{
    requestUpdateAll();
    return false;
}

bool App::_MenuFileCheckpointReset_Action()
{
    CheckpointSet();
    CheckpointRefreshViews();
    return false;
}

bool App::CheckpointIsSet()
{
    return Eigenschaften.CheckpointOn;
}

void App::CheckpointSet()
{
    Eigenschaften.CheckpointSetDate = Clock::nowTotalSeconds();
    Eigenschaften.CheckpointOn = true;
    // Every real row starts its mark afresh, as a newly merged row does.
    TextTable &table = Eigenschaften.FoldingClientArray;
    for (int row = 0; row < table.rowCount(); ++row)
        table.setCell(row, FcaCheckpointMark, RecordMerge::firstCheckpointMark(table.cell(row, FcaProgress)));
}

void App::CheckpointRefreshViews()
{
    if (FensterMain *main = FensterMain::ifOpen())
        main->Update_ListBox();
    if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
        sheet->Update_InfoFields();
}

// ---- Windows -> application ----------------------------------------------------------
// What the windows ask for through WindowLink and only the application can do, connected once
// when the application is made. Before the open sequence ran and while the program quits
// there is nothing to restart or ask.
void App::wireWindowRequests()
{
    WindowLink &link = WindowLink::instance();
    connect(&link, &WindowLink::clearFoldingClientArrayRequested, this, &App::ClearFoldingClientArray);
    connect(&link, &WindowLink::foldingClientRowsChanged, this, &App::followChangedRows);
    connect(&link, &WindowLink::updateAllRequested, this, [this] {
        if (!m_closing)
            requestUpdateAll();
    });
    connect(&link, &WindowLink::resetProtocolRequested, this, [this] {
        if (UDPCommSocket)
            UDPCommSocket->GroupBroadcast(SocketKlasse::CommandResetProtocol);
    });
    // The transparency slider: the open main window shows each value at once.
    connect(&link, &WindowLink::transparencyChanged, this, [](int value) {
        if (FensterMain *main = FensterMain::ifOpen())
            main->setWindowOpacity(MainWindowFrame::opacity(value));
    });
    // The close steps: the send timer restarts with the new period (the next send one full
    // period from now), the socket is reopened when port, group or hop limit changed, and
    // every instance is asked for its status.
    connect(&link, &WindowLink::sendTimerRestartRequested, this, [this](int minutes) {
        if (!m_opened || m_closing || !GlobalTimer)
            return;
        GlobalTimer->setMode(0);
        GlobalTimer->setPeriod(SendDataTimerMilliseconds(minutes));
        GlobalTimer->setMode(2);
    });
    connect(&link, &WindowLink::socketReopenRequested, this, [this] {
        if (!m_opened || m_closing)
            return;
        StartUDPComm();
    });

    // The local clients page. A client was added, or a volume search ended: every local
    // client's status goes out now, the next periodic send one full period later.
    connect(&link, &WindowLink::sendNowRequested, GlobalTimer.get(), &GlobalTimerKlasse::sendNowAndRestartPeriod);
    // A client was removed: it must leave every list, here and at the peers.
    connect(&link, &WindowLink::localClientRemoved, this, [this] {
        ClearFoldingClientArray(); // also rebuilds the open main list
        requestUpdateAll();
        GlobalTimer->sendNowAndRestartPeriod();
        if (Eigenschaften.PrefDockMode > 0)
            DockTile::instance().restore();
    });
}
