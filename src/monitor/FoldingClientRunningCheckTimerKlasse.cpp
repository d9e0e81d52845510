#include "monitor/FoldingClientRunningCheckTimerKlasse.h"

#include "app/App.h"
#include "app/Eigenschaften.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/ProcessRules.h"
#include "monitor/ProgressRate.h"
#include "platform/Clock.h"
#include "platform/ProcessList.h"
#include "ui/overview/FensterCPUHistory.h"
#include "ui/overview/FensterMain.h"

namespace {

void addToLog(const QString &text)
{
    app().AddToLog(text);
}

// Sends every local client's status now and starts the send period again from this moment.
// The timer object is kept (its sleep and shutdown state belongs to the process); only at
// the very first check at start-up, before the application made its timer, one is made here.
void sendAndRestartPeriod()
{
    App &a = app();
    if (!a.GlobalTimer)
        a.GlobalTimer = std::make_unique<GlobalTimerKlasse>();
    a.GlobalTimer->TimerActionMethode();
    a.GlobalTimer->setPeriod(App::SendDataTimerMilliseconds(Eigenschaften.PrefSendDataTimer));
    a.GlobalTimer->setMode(2);
    a.GlobalTimer->restartPeriod();
}

void sendNow()
{
    if (app().GlobalTimer)
        app().GlobalTimer->TimerActionMethode();
    else
        GlobalTimerKlasse::startSendPass();
}

} // namespace

FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheckTimerKlasse(QObject *parent)
    : QObject(parent), m_processes(std::make_unique<ProcessList>())
{
    connect(&m_timer, &QTimer::timeout, this, &FoldingClientRunningCheckTimerKlasse::Event_Action);
}

FoldingClientRunningCheckTimerKlasse::~FoldingClientRunningCheckTimerKlasse() = default;

void FoldingClientRunningCheckTimerKlasse::setMode(int mode)
{
    m_timer.setMode(mode);
}

void FoldingClientRunningCheckTimerKlasse::setProcessList(std::unique_ptr<ProcessList> list)
{
    if (list)
        m_processes = std::move(list);
}

void FoldingClientRunningCheckTimerKlasse::Event_Action()
{
    FoldingClientRunningCheck();
    if (app().FensterMainVisible) {
        if (FensterMain *main = FensterMain::ifOpen())
            main->scheduleUpdate_ListBox();
    }
}

void FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheck()
{
    // One moment for every time stamp written by this check.
    const qint64 now = Clock::nowTotalSeconds();

    QList<double> usages;
    for (const ProcessList::Core &core : m_processes->runningCores())
        usages.append(core.cpuPercent);

    const ProcessRules::Outcome outcome = ProcessRules::Check(
        Eigenschaften, usages,
        [](ProcessRules::Send send) {
            if (send == ProcessRules::Send::CoresStarted)
                sendAndRestartPeriod();
            else
                sendNow();
        },
        addToLog);

    if (!outcome.running)
        return;

    if (outcome.historyPointAdded) {
        FensterCPUHistory *history = app().FensterCPUHistoryVisible ? FensterCPUHistory::ifOpen() : nullptr;
        if (history) {
            addToLog(QStringLiteral("CPUHistory Fenster ist offen"));
            history->refreshGraph();
        } else {
            addToLog(QStringLiteral("CPUHistory Fenster nicht offen"));
        }
    }

    // One more send when an estimate was taken from the cache (once per check).
    if (ProgressRate::UpdateProgressRates(Eigenschaften, now, addToLog))
        sendNow();
}
