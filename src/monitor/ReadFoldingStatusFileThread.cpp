#include "monitor/ReadFoldingStatusFileThread.h"

#include "monitor/ExchangeLink.h"
#include "monitor/StatusRecord.h"
#include "monitor/UnitinfoCache.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "state/Eigenschaften.h"

#include <QSysInfo>

void ReadFoldingStatusFileThread::Event_Run()
{
    // The start time of the read (the due date is compared with it).
    const QDateTime start = Clock::nowLocal();
    UnitinfoFileModificationDate = 0;
    Record.clear();

    // The row's values.
    EigenschaftenState &state = m_context.state;
    TextTable &local = state.LocalClientsArray;
    const int r = LocalClientID;
    if (!local.isRealRow(r))
        return;
    const QString configPath = local.cell(r, LcaConfigPath);
    const QString machineID = local.cell(r, LcaMachineID);
    const QString userName = local.cell(r, LcaUserName);
    const QString teamNumber = local.cell(r, LcaTeamNumber);
    const QString timePerPercent = local.cell(r, LcaTimePerPercent);

    // The unitinfo.txt beside the client.cfg; a missing, empty or unreadable file skips the row.
    if (UnitinfoCache::pathFor(configPath).isEmpty())
        return;
    const UnitinfoCache::Entry file = m_context.unitinfo.lookup(configPath);
    if (!file.exists) {
        if (m_context.log)
            m_context.log(QStringLiteral("Keine unitinfo.txt Datei"));
        return;
    }
    if (!file.read)
        return;

    // The file's modification time.
    UnitinfoFileModificationDate = file.modified;
    local.setCell(r, LcaUnitinfoModificationTime,
                  Numbers::Format(double(UnitinfoFileModificationDate), u"#", Numbers::Marks::Record));

    // The values, the due-date rule and the progress.
    const StatusRecord::UnitInfo &info = file.info;
    StatusRecord::keepWorkUnitKey(local, r, info);
    const StatusRecord::Times times = StatusRecord::times(info, start);
    if (!times.unparsedDates.isEmpty()) {
        // Reported once per client and file modification (the application shows it after the
        // row is done), so that a damaged file neither opens a box at every pass nor holds the
        // pass in a modal loop.
        auto &reported = m_context.reportedDateErrors;
        const auto it = reported.constFind(configPath);
        if (it == reported.cend() || *it != UnitinfoFileModificationDate) {
            reported.insert(configPath, UnitinfoFileModificationDate);
            if (m_context.dateError)
                m_context.dateError(QStringLiteral("Error while parsing the date ") + times.unparsedDates.first());
        }
    }
    const QString progress = StatusRecord::progressText(info);

    // The tile.
    if (state.PrefDockMode > 0 && m_context.progressRead)
        m_context.progressRead(machineID, progress);

    // The layout, then the record.
    ExchangeLink *link = m_context.link;
    const bool layout10 = link && link->heardLayout10();
    const QString layout = layout10 ? StatusRecord::Layout10 : StatusRecord::Layout11;

    StatusRecord::StatusInputs status;
    status.shutdown = m_context.sendShutdownInfo;
    status.sleep = m_context.sendSleepInfo;
    status.layout11 = !layout10;
    status.due = times.due;
    status.overdue = times.overdue;
    status.coresRunning = state.FoldingAtHomeCoresRunning;
    status.cpuLast = state.CPUUsageLast;
    status.cpuAverage = state.CPUUsageAverage;

    StatusRecord::Inputs in;
    in.layout = layout;
    in.senderID = state.PrefID;
    in.localAddress = link ? link->localAddress() : QString();
    in.machineID = machineID;
    in.userName = userName;
    in.teamNumber = teamNumber;
    in.status = StatusRecord::statusFields(status);
    in.nameFound = info.nameFound;
    in.workUnitName = info.name;
    in.download = times.download;
    in.due = times.due;
    in.progress = progress;
    in.computerName = QSysInfo::machineHostName();
    in.groupCode = state.PrefGroupSettingInteger;
    in.timePerPercent = timePerPercent;
    Record = StatusRecord::build(in);

    // Sent only while the socket is connected; otherwise the record is dropped.
    if (link)
        link->sendRecord(layout, Record);
}
