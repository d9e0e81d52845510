#include "app/App.h"

#include "app/DateFunctions.h"
#include "app/Eigenschaften.h"
#include "app/Prefs.h"
#include "app/Statistics.h"
#include "monitor/FoldingClientRunningCheckTimerKlasse.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/WakeNotifierClass.h"
#include "net/SocketKlasse.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
App *g_app = nullptr;
}

App &app()
{
    Q_ASSERT(g_app);
    return *g_app;
}

void setAppInstance(App *instance) { g_app = instance; }

App::App()
{
    if (!g_app)
        g_app = this;
}

App::~App()
{
    if (g_app == this)
        g_app = nullptr;
}

void App::Event_Open()
{
    if (m_opened)
        return;
    m_opened = true;

    Eigenschaften.CRLF = QStringLiteral("\r");
    Eigenschaften.EndOfLineLimiter = QStringLiteral("\n");

    ReadPrefs();
    ReadStatistics();

    WakeNotifier = std::make_unique<WakeNotifierClass>();
    if (WakeNotifier->Valid())
        WakeNotifier->setCallEvents(true);

    StartUDPComm();

    FoldingClientRunningCheckTimer = std::make_unique<FoldingClientRunningCheckTimerKlasse>();
    FoldingClientRunningCheckTimer->setPeriod(15000);
    FoldingClientRunningCheckTimer->setMode(2);

    if (UDPCommSocket && UDPCommSocket->IsConnected()) {
        FoldingClientRunningCheckTimer->FoldingClientRunningCheck();
        UDPCommSocket->UpdateAll();
    }

    // The send period in minutes: 1 to 35791 (the largest whole number of minutes whose
    // milliseconds fit a 32-bit timer period).
    Eigenschaften.PrefSendDataTimer = std::clamp(Eigenschaften.PrefSendDataTimer, 1, 35791);
    GlobalTimer = std::make_unique<GlobalTimerKlasse>();
    GlobalTimer->setPeriod(qint64(Eigenschaften.PrefSendDataTimer) * 60000);
    GlobalTimer->setMode(2);

    if (FirstRun)
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");

    if (UDPCommSocket && UDPCommSocket->IsConnected() && UDPCommSocket->PacketsAvailable() > 0)
        UDPCommSocket->ReadData();
}

void App::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;

    if (GlobalTimer)
        GlobalTimer->setMode(0);
    if (FoldingClientRunningCheckTimer)
        FoldingClientRunningCheckTimer->setMode(0);

    WriteStatistics();
    WritePrefs();
}

void App::Event_Activate()
{
}

void App::Event_Deactivate()
{
}

void App::quit(int exitCode)
{
    if (m_closing)
        return;
    m_closing = true;
    Event_Close();
    if (!tableDumpPath.isEmpty()) {
        QStringList lines;
        const TextTable &t = Eigenschaften.FoldingClientArray;
        for (int r = 0; r < t.rowCount(); ++r)
            lines.append(t.row(r).join(QLatin1Char('\t')));
        TextIO::writeFileAtomically(tableDumpPath, TextIO::joinLines(lines));
    }
    QCoreApplication::exit(exitCode);
}

void App::ReadPrefs()
{
    const Prefs::ReadResult r = Prefs::ReadPrefs(Paths::prefsFile());
    FirstRun = r.firstRun;
    PrefMainWindowListBoxOldColumnWidths = r.oldColumnWidths;
}

void App::WritePrefs()
{
    QString error;
    if (!Prefs::WritePrefs(Paths::prefsFile(), &error))
        QTextStream(stderr) << "ProteinSentinel: preference file not written: " << error << Qt::endl;
}

void App::ReadStatistics()
{
    Statistics::ReadStatistics(Paths::statisticsFile());
}

void App::WriteStatistics()
{
    QString error;
    if (!Statistics::WriteStatistics(Paths::statisticsFile(), &error))
        QTextStream(stderr) << "ProteinSentinel: statistics file not written: " << error << Qt::endl;
}

void App::ClearFoldingClientArray()
{
    Eigenschaften.FoldingClientArray.clear();
    Q_EMIT foldingClientArrayCleared();
}

QString App::FormatDateTimeString(double totalSeconds, int style)
{
    return DateFunctions::FormatDateTimeString(totalSeconds, style);
}

QString App::ConvertMonthToString(int month) { return DateFunctions::ConvertMonthToString(month); }

QString App::CleanDateString(const QString &text) { return DateFunctions::CleanDateString(text); }
