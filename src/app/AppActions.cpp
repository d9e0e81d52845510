#include "app/App.h"
#include "state/Eigenschaften.h"
#include "ui/common/Menueleiste1.h"
#include "state/WebAddresses.h"
#include "net/RecordMerge.h"
#include "net/SocketKlasse.h"
#include "ui/common/WindowLink.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "ui/detail/FensterInfoSheet.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"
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
    return Menueleiste1::checkpointIsSet();
}

void App::CheckpointSet()
{
    Eigenschaften.CheckpointSetDate = Clock::nowTotalSeconds();
    if (haveWidgets())
        Menueleiste1::MenuFileCheckpoint()->setChecked(true);
    // Every real row starts its mark afresh, as a newly merged row does.
    TextTable &table = Eigenschaften.FoldingClientArray;
    for (int row = 0; row < table.rowCount(); ++row)
        table.setCell(row, FcaCheckpointMark, RecordMerge::firstCheckpointMark(table.cell(row, FcaProgress)));
}

void App::CheckpointRefreshViews()
{
    const WindowLink &windows = WindowLink::instance();
    if (windows.FensterMainVisible) {
        if (FensterMain *main = FensterMain::ifOpen())
            main->Update_ListBox();
    }
    if (windows.FensterInfoSheetVisible) {
        if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
            sheet->Update_InfoFields();
    }
}
