#pragma once

#include <QString>

// Reads one local client's unitinfo.txt, keeps two columns of its LocalClientsArray row,
// redraws the dock icon when a dock mode is set, builds the client's status record and hands it
// to the socket's GroupBroadcast.
class ReadFoldingStatusFileThread
{
public:
    // The LocalClientsArray row the next run reports on.
    int LocalClientID = 0;
    // Modification time of the unitinfo.txt of the last run (total seconds), 0 before one.
    qint64 UnitinfoFileModificationDate = 0;
    // The record of the last run; empty when the run skipped its row.
    QString Record;

    // Reads the client of row LocalClientID and sends its record (when the socket is connected).
    void Event_Run();

    // A unitinfo.txt date as total seconds, in the current year (see StatusRecord).
    static double GetTotalsecondsForDate(const QString &text);

    // A send pass: every real row of LocalClientsArray once, one row per event-loop pass, the
    // number of rows read afresh before every step.
    static void startPass();
    // A send pass run to its end before it returns.
    static void runPassNow();
    // Passes started and not yet at their end.
    static int pendingPasses();

    // A date whose month cannot be read is reported once per client and file modification.
    // Test seam: forget what was reported.
    static void resetDateErrorMemory();
};
