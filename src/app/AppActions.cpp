#include "app/App.h"
#include "app/Eigenschaften.h"
#include "app/MainWindowFrame.h"
#include "app/Menueleiste1.h"
#include "app/WebAddresses.h"
#include "monitor/GlobalTimerKlasse.h"
#include "net/FensterStatistik.h"
#include "net/SocketKlasse.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/FensterMain.h"
#include "ui/settings/FensterEinstellung.h"
#include "ui/settings/WindowUeber.h"

#include <QAction>

namespace {

// Shows a window and brings it to the front.
template <typename Window> void showWindow(Window *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

bool App::_FensterStatistikanzeigen_Action()
{
    showWindow(FensterStatistik::instance());
    return false;
}

bool App::_AppleEinstellungen_Action()
{
    showWindow(FensterEinstellung::instance());
    return false;
}

bool App::_AblageUbersichtoffnen_Action()
{
    showWindow(FensterMain::instance());
    return false;
}

bool App::_MenuFileberProteinSentinel_Action()
{
    showWindow(WindowUeber::instance());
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
        Menueleiste1::MenuFileCheckpoint()->setChecked(false); // date and marks stay
    else
        CheckpointSet();
    CheckpointRefreshViews();
    return false;
}

bool App::_MenuFileUpdate_Action()
{
    if (UDPCommSocket)
        UDPCommSocket->UpdateAll();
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
    if (!Menueleiste1::exists())
        return false;
    const QAction *item = Menueleiste1::MenuFileCheckpoint();
    return item && item->isChecked();
}

void App::CheckpointSet()
{
    Eigenschaften.CheckpointSetDate = Clock::nowTotalSeconds();
    if (haveWidgets())
        Menueleiste1::MenuFileCheckpoint()->setChecked(true);
    // Every real row: "0:" and the progress percent (the progress text less its " %").
    TextTable &table = Eigenschaften.FoldingClientArray;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString progress = table.cell(row, FcaProgress);
        table.setCell(row, FcaCheckpointMark,
                      QStringLiteral("0:") + progress.left(std::max<qsizetype>(0, progress.size() - 2)));
    }
}

void App::CheckpointRefreshViews()
{
    if (FensterMainVisible) {
        if (FensterMain *main = FensterMain::ifOpen())
            main->Update_ListBox();
    }
    if (FensterInfoSheetVisible) {
        if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
            sheet->Update_InfoFields();
    }
}

// ---- Settings window -> application -------------------------------------------------
// What the settings window asks for and only the application can do. Connected for every
// new settings window (FensterEinstellung::setCreatedHook in App::App). Before the open
// sequence ran and while the program quits there is nothing to restart or ask.
void App::wireSettingsWindow(FensterEinstellung *window)
{
    // The transparency slider: the open main window shows each value at once.
    connect(window, &FensterEinstellung::transparencyChanged, this, [this](int value) {
        if (!FensterMainVisible)
            return;
        if (FensterMain *main = FensterMain::ifOpen())
            main->setWindowOpacity(MainWindowFrame::opacity(value));
    });
    // The close steps: the send timer restarts with the new period (the next send one full
    // period from now), the socket is reopened when port, group or hop limit changed, and
    // every instance is asked for its status.
    connect(window, &FensterEinstellung::sendTimerRestartRequested, this, [this](int minutes) {
        if (!m_opened || m_closing || !GlobalTimer)
            return;
        GlobalTimer->setMode(0);
        GlobalTimer->setPeriod(SendDataTimerMilliseconds(minutes));
        GlobalTimer->setMode(2);
    });
    connect(window, &FensterEinstellung::socketReopenRequested, this, [this] {
        if (!m_opened || m_closing)
            return;
        StartUDPComm();
    });
    connect(window, &FensterEinstellung::statusOfAllRequested, this, [this] {
        if (!m_opened || m_closing || !UDPCommSocket)
            return;
        UDPCommSocket->UpdateAll();
    });
}
