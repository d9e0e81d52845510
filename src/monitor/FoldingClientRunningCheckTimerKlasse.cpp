/*
 * Each tick reads the running cores from the process list and lets ProcessRules update the shared
 * state with their usage. Only while cores run does it then let ProgressRate step every local
 * client's estimate, all at one shared moment. Results reach the rest of the program only through
 * signals: coresChanged fires from inside the rules at the moment they send, historyPointAdded and
 * sendNowRequested fire after the rules return, and checkFinished fires after the whole check.
 */
#include "monitor/FoldingClientRunningCheckTimerKlasse.h"

#include "monitor/ProcessRules.h"
#include "monitor/ProgressRate.h"
#include "platform/Clock.h"
#include "platform/ProcessList.h"
#include "state/Eigenschaften.h"

FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheckTimerKlasse(EigenschaftenState &state,
                                                                           UnitinfoCache &unitinfo, QObject *parent)
    : QObject(parent), m_state(state), m_unitinfo(unitinfo), m_processes(std::make_unique<ProcessList>())
{
    connect(&m_timer, &QTimer::timeout, this, &FoldingClientRunningCheckTimerKlasse::Event_Action);
}

FoldingClientRunningCheckTimerKlasse::~FoldingClientRunningCheckTimerKlasse() = default;

void FoldingClientRunningCheckTimerKlasse::setMode(int mode)
{
    m_timer.setMode(mode);
}

// A null list is ignored, so m_processes keeps the reader made in the constructor and the check
// can use it without a null test.
void FoldingClientRunningCheckTimerKlasse::setProcessList(std::unique_ptr<ProcessList> list)
{
    if (list)
        m_processes = std::move(list);
}

void FoldingClientRunningCheckTimerKlasse::Event_Action()
{
    // The check runs first, so listeners of checkFinished see the values this check wrote.
    FoldingClientRunningCheck();
    Q_EMIT checkFinished();
}

void FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheck()
{
    // One moment for every time stamp written by this check.
    const qint64 now = Clock::nowTotalSeconds();
    const auto log = [this](const QString &text) { Q_EMIT logMessage(text); };

    QList<double> usages;
    for (const ProcessList::Core &core : m_processes->runningCores())
        usages.append(core.cpuPercent);

    const ProcessRules::Outcome outcome = ProcessRules::Check(
        m_state, usages,
        [this](ProcessRules::Send send) { Q_EMIT coresChanged(send == ProcessRules::Send::CoresStarted); }, log);

    // With no cores the rules have already emptied every progress tracker, so the progress rates
    // are not stepped.
    if (!outcome.running)
        return;

    if (outcome.historyPointAdded)
        Q_EMIT historyPointAdded();

    // One more send when an estimate was taken from the cache (once per check).
    if (ProgressRate::UpdateProgressRates(m_state, m_unitinfo, now, log))
        Q_EMIT sendNowRequested();
}
