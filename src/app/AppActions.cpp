#include "app/App.h"
#include "app/Eigenschaften.h"
#include "app/Menueleiste1.h"
#include "app/WebAddresses.h"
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

// ---- Wiring of the information sheet ------------------------------------------------
// The one place where the information sheet meets the application (the sheet itself
// knows neither the application nor the socket):
//  - every sheet, when it is made, sets FensterInfoSheetVisible while it is open;
//  - its update request ("Aktualisieren", "Übersicht aktualisieren" while it is in front)
//    asks every instance for fresh status through the socket;
//  - clearing the all-clients table refreshes it;
//  - every socket's read pass refreshes an open sheet (StartUDPComm wires each new socket).

void App::wireDetailWindows()
{
    FensterInfoSheet::setWiring([this](FensterInfoSheet *sheet) {
        connect(sheet, &FensterInfoSheet::openChanged, this, [this](bool open) { FensterInfoSheetVisible = open; });
        connect(sheet, &FensterInfoSheet::updateRequested, this, [this] {
            // The exchange knows one request, to every instance for all its clients.
            if (UDPCommSocket)
                UDPCommSocket->UpdateAll();
        });
        // A cleared table: the sheet lets go of the row at once.
        connect(this, &App::foldingClientArrayCleared, sheet, &FensterInfoSheet::Update_InfoFields);
    });
}

void App::unwireDetailWindows()
{
    FensterInfoSheet::setWiring({});
}

void App::wireSocketToWindows(SocketKlasse &socket)
{
    connect(&socket, &SocketKlasse::readPassFinished, this, [this] {
        if (FensterInfoSheetVisible) {
            if (FensterInfoSheet *sheet = FensterInfoSheet::ifOpen())
                sheet->Update_InfoFields();
        }
    });
}
