#include "monitor/ReadFoldingStatusFileThread.h"

#include "app/App.h"
#include "app/Eigenschaften.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/StatusRecord.h"
#include "net/Framing.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/TextIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>

namespace {

// For each client (its client.cfg path): the modification time of the unitinfo.txt whose date
// error was reported last.
QHash<QString, qint64> g_reportedDateErrors;
int g_pendingPasses = 0;

// One send pass that goes on in the next event-loop pass after every row.
class SendPass : public QObject
{
public:
    explicit SendPass(QObject *parent) : QObject(parent) { ++g_pendingPasses; }
    ~SendPass() override { --g_pendingPasses; }

    void step()
    {
        // The number of rows is read afresh at every step; rows added meanwhile are visited.
        if (m_next >= Eigenschaften.LocalClientsArray.rowCount()) {
            deleteLater();
            return;
        }
        ReadFoldingStatusFileThread reader;
        reader.LocalClientID = m_next++;
        reader.Event_Run();
        QTimer::singleShot(0, this, [this] { step(); });
    }

private:
    int m_next = 0;
};

} // namespace

int ReadFoldingStatusFileThread::pendingPasses()
{
    return g_pendingPasses;
}

void ReadFoldingStatusFileThread::resetDateErrorMemory()
{
    g_reportedDateErrors.clear();
}

double ReadFoldingStatusFileThread::GetTotalsecondsForDate(const QString &text)
{
    return StatusRecord::GetTotalsecondsForDate(text, Clock::nowLocal());
}

void ReadFoldingStatusFileThread::startPass()
{
    if (Eigenschaften.LocalClientsArray.rowCount() <= 0)
        return;
    // Parented to the application so that a pass still queued when the program ends is freed.
    auto *pass = new SendPass(QCoreApplication::instance());
    QTimer::singleShot(0, pass, [pass] { pass->step(); });
}

void ReadFoldingStatusFileThread::runPassNow()
{
    for (int row = 0; row < Eigenschaften.LocalClientsArray.rowCount(); ++row) {
        ReadFoldingStatusFileThread reader;
        reader.LocalClientID = row;
        reader.Event_Run();
    }
}

void ReadFoldingStatusFileThread::Event_Run()
{
    // The start time of the read (the due date is compared with it).
    const QDateTime start = Clock::nowLocal();
    UnitinfoFileModificationDate = 0;
    Record.clear();

    // The row's values.
    TextTable &local = Eigenschaften.LocalClientsArray;
    const int r = LocalClientID;
    if (!local.isRealRow(r))
        return;
    const QString configPath = local.cell(r, LcaConfigPath);
    const QString machineID = local.cell(r, LcaMachineID);
    const QString userName = local.cell(r, LcaUserName);
    const QString teamNumber = local.cell(r, LcaTeamNumber);
    const QString timePerPercent = local.cell(r, LcaTimePerPercent);

    // The unitinfo.txt beside the client.cfg.
    if (configPath.isEmpty() || !QDir::isAbsolutePath(configPath))
        return;
    const QFileInfo unitinfo(QFileInfo(configPath).absolutePath() + QStringLiteral("/unitinfo.txt"));
    if (!unitinfo.exists()) {
        app().AddToLog(QStringLiteral("Keine unitinfo.txt Datei"));
        return;
    }
    // The whole text; an empty (or unreadable) file skips the row.
    QString text;
    if (!TextIO::readTextFile(unitinfo.absoluteFilePath(), &text) || text.isEmpty())
        return;

    // The file's modification time.
    UnitinfoFileModificationDate = Clock::totalSecondsFromLocal(unitinfo.lastModified());
    local.setCell(r, LcaUnitinfoModificationTime,
                  Numbers::Format(double(UnitinfoFileModificationDate), u"#", Numbers::Marks::Record));

    // The values, the due-date rule and the progress.
    const StatusRecord::UnitInfo info = StatusRecord::parseUnitInfo(text);
    if (info.nameFound)
        local.setCell(r, LcaWorkUnitKey, info.name.toUpper());
    const StatusRecord::Times times = StatusRecord::times(info, start);
    if (!times.unparsedDates.isEmpty()) {
        // Reported once per client and file modification, after the row is done, so that a
        // damaged file neither opens a box at every pass nor holds the pass in a modal loop.
        const auto reported = g_reportedDateErrors.constFind(configPath);
        if (reported == g_reportedDateErrors.cend() || *reported != UnitinfoFileModificationDate) {
            g_reportedDateErrors.insert(configPath, UnitinfoFileModificationDate);
            const QString message = QStringLiteral("Error while parsing the date ") + times.unparsedDates.first();
            QTimer::singleShot(0, QCoreApplication::instance(), [message] { MessageBox::showText(message); });
        }
    }
    const QString progress = StatusRecord::progressText(info);

    // The dock icon.
    if (Eigenschaften.PrefDockMode > 0)
        app().DrawDockIcon(machineID, progress);

    // The layout, then the record.
    SocketKlasse *socket = app().UDPCommSocket.get();
    const bool layout10 = socket && (socket->RX10Packets > 0 || socket->RXUnknownPackets > 0);
    const QString layout = layout10 ? Framing::Layout10 : Framing::Layout11;
    if (socket)
        socket->MessageProtocolVersion = layout;

    StatusRecord::StatusInputs status;
    status.shutdown = GlobalTimerKlasse::SendShutdownInfo;
    status.sleep = GlobalTimerKlasse::SendSleepInfo;
    status.layout11 = !layout10;
    status.due = times.due;
    status.overdue = times.overdue;
    status.coresRunning = Eigenschaften.FoldingAtHomeCoresRunning;
    status.cpuLast = Eigenschaften.CPUUsageLast;
    status.cpuAverage = Eigenschaften.CPUUsageAverage;

    StatusRecord::Inputs in;
    in.layout = layout;
    in.senderID = Eigenschaften.PrefID;
    in.localAddress = socket ? socket->LocalAddress() : QString();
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
    in.groupCode = Eigenschaften.PrefGroupSettingInteger;
    in.timePerPercent = timePerPercent;
    Record = StatusRecord::build(in);

    // Sent only while the socket is connected; otherwise the record is dropped.
    if (socket && socket->IsConnected())
        socket->GroupBroadcast(Record);
}
