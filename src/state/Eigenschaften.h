#pragma once

#include "state/TextTable.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Columns of the all-clients table FoldingClientArray.
enum FcaColumn : int {
    FcaSenderID = 0,
    FcaIPAddress = 1,
    FcaMachineID = 2,
    FcaUserName = 3,
    FcaTeamNumber = 4,
    FcaClientStatus = 5,
    FcaProteinName = 6,
    FcaDownloadTime = 7,
    FcaDueTime = 8,
    FcaProgress = 9,
    FcaLastUpdateTime = 10,
    FcaComputerName = 11,
    FcaCPUUsageLast = 12,
    FcaCPUUsageAverage = 13,
    FcaGroupCode = 14,
    FcaCheckpointMark = 15,
    FcaTimePerPercent = 16,
    FcaColumnCount = 17
};

// Columns of the local clients table LocalClientsArray.
enum LcaColumn : int {
    LcaMachineID = 0,
    LcaUserName = 1,
    LcaTeamNumber = 2,
    LcaConfigPath = 3,
    LcaProgressTracker = 4,
    LcaTimePerPercent = 5,
    LcaLastProgressPercent = 6,
    LcaUnitinfoModificationTime = 7,
    LcaWorkUnitKey = 8,
    LcaColumnCount = 9
};

// Columns of the progress-rate cache LocalClientsProgPerHCache.
enum PphColumn : int { PphWorkUnitKey = 0, PphSecondsPerPercentSum = 1, PphSampleCount = 2, PphColumnCount = 3 };

inline constexpr int MainListColumnWidthCount = 15;

// The program's shared state: the settings stored in the preference file, the shared
// tables and the run-time values handed between the parts of the program. Lives for the
// whole run and is touched only on the GUI thread.
struct EigenschaftenState
{
    // Settings (stored in the preference file).
    bool PrefHideMainOnDeactivate = false;
    qint32 PrefSendDataTimer = 0;
    QString PrefMainListBoxEnabledColums;
    bool PrefHideMainWindowOnStartup = false;
    qint32 PrefDockMode = 0;
    qint32 PrefRouterHops = 0;
    QString PrefID;
    QString PrefUDPGroupString;
    QString PrefUDPPortString;
    bool PrefRequestNilObjects = false;
    qint32 PrefGroupSettingInteger = 0;
    bool PrefExtendedColors = false;
    std::array<qint32, MainListColumnWidthCount> PrefMainWindowListBoxColumnWidths{};
    qint32 PrefListBoxSortedColumn = 0;
    qint32 PrefListBoxSortDirection = 0;
    qint32 PrefStartTimeFormat = 0;
    qint32 PrefDueTimeFormat = 0;
    qint32 PrefUpdateTimeFormat = 0;
    qint32 PrefMainSortDirection = 0;
    qint32 PrefMainSortedColumn = 0;
    qint32 PrefTransparencyValue = 0;
    qint32 PrefMainTop = 0;
    qint32 PrefMainLeft = 0;
    qint32 PrefMainWidth = 0;
    qint32 PrefMainHeigth = 0;
    SpareList PrefLocalClientsArrayUnavailableClients;

    // Shared tables.
    TextTable FoldingClientArray{FcaColumnCount};
    TextTable LocalClientsArray{LcaColumnCount};
    TextTable LocalClientsProgPerHCache{PphColumnCount};
    QList<qint32> CPUUsageHistory;

    // Run-time values shared between parts of the program.
    // The checkpoint is on (the checkpoint menu item's check mark shows it). Not stored: off at
    // every start.
    bool CheckpointOn = false;
    std::optional<qint64> CheckpointSetDate; // total seconds, unset until the checkpoint is set
    qint32 FoldingAtHomeCoresRunning = 0;
    float CPUUsageLast = 0;
    float CPUUsageAverage = 0;
    qint32 LastUDPCommError = 0;
    qint32 DefectUDPDatagrams = 0;
    double RequestedNilObjects = 0;
    // When the last update request caused by a lost or defective datagram went out (kept
    // here, not in the socket, so that reopening the socket does not lift the limit).
    std::optional<qint64> LastNilRequestTime;

    // Working values kept by one part between its calls.
    bool DockIconClear = false;
    QString DockIconLastString;
    bool FoldingAtHomeClientRunning = false;
    float CPUUsageAverageCycles = 0;
    double CPUUsageAverageSumm = 0;
    qint32 CPUUsageHistoryCount = 0;
    qint32 CPUUsageHistorySumm = 0;
};

// The one shared state object. Code reads it as Eigenschaften.PrefDockMode etc.
extern EigenschaftenState Eigenschaften;

// Puts every property back to its start value (the program does this once before the
// application object exists; tests do it between cases).
void resetEigenschaften();
