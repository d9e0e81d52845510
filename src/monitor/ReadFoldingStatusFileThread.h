#pragma once

#include <QHash>
#include <QString>
#include <functional>

struct EigenschaftenState;
class ExchangeLink;
class UnitinfoCache;

// Reads one local client's unitinfo.txt, keeps two columns of its LocalClientsArray row,
// reports the progress for the tile, builds the client's status record and hands it to the
// exchange.
class ReadFoldingStatusFileThread
{
public:
    // What the reader works on; the send timer owns one and hands it to every reader.
    struct Context
    {
        EigenschaftenState &state;
        UnitinfoCache &unitinfo;
        ExchangeLink *link = nullptr; // nullptr: records are built, not sent
        // The program is quitting: every record built from now on carries the status "X".
        bool sendShutdownInfo = false;
        // The computer is going to sleep: records carry the status "S" (until the wake-up).
        bool sendSleepInfo = false;
        // For each client (its client.cfg path): the modification time of the unitinfo.txt
        // whose date error was reported last, so that it is reported once per change.
        QHash<QString, qint64> reportedDateErrors;
        // Called with the machine ID and progress text of every client read while a dock mode
        // is set (the tile shows them).
        std::function<void(const QString &machineID, const QString &progress)> progressRead;
        std::function<void(const QString &)> log;
        // Called with the message of a unitinfo.txt date that could not be read.
        std::function<void(const QString &message)> dateError;
    };

    explicit ReadFoldingStatusFileThread(Context &context) : m_context(context) {}

    // The LocalClientsArray row the next run reports on.
    int LocalClientID = 0;
    // Modification time of the unitinfo.txt of the last run (total seconds), 0 before one.
    qint64 UnitinfoFileModificationDate = 0;
    // The record of the last run; empty when the run skipped its row.
    QString Record;

    // Reads the client of row LocalClientID and sends its record (when the socket is connected).
    void Event_Run();

private:
    Context &m_context;
};
