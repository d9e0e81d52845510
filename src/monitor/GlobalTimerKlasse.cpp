#include "monitor/GlobalTimerKlasse.h"

#include "monitor/ExchangeLink.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"

#include <QTimer>
#include <algorithm>
#include <limits>

// One send pass that goes on in the next event-loop pass after every row.
class GlobalTimerKlasse::SendPass : public QObject
{
public:
    // Counted from here to its last step; one still queued goes with its owner, uncounted.
    explicit SendPass(GlobalTimerKlasse &owner) : QObject(&owner), m_owner(owner) { ++m_owner.m_pendingPasses; }

    void step()
    {
        // The number of rows is read afresh at every step; rows added meanwhile are visited.
        if (m_next >= m_owner.m_context.state.LocalClientsArray.rowCount()) {
            --m_owner.m_pendingPasses;
            deleteLater();
            m_owner.answerWaitingUpdate();
            return;
        }
        m_owner.readRow(m_next++);
        QTimer::singleShot(0, this, [this] { step(); });
    }

private:
    GlobalTimerKlasse &m_owner;
    int m_next = 0;
};

GlobalTimerKlasse::GlobalTimerKlasse(EigenschaftenState &state, UnitinfoCache &unitinfo, ExchangeLink *link,
                                     QObject *parent)
    : QObject(parent), m_context{state, unitinfo, link, false, false, {}, {}, {}, {}}
{
    m_context.progressRead = [this](const QString &machineID, const QString &progress) {
        Q_EMIT progressRead(machineID, progress);
    };
    m_context.log = [this](const QString &text) { Q_EMIT logMessage(text); };
    m_context.dateError = [this](const QString &message) { Q_EMIT dateErrorFound(message); };
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(60000); // one minute until a period is set: never a 0 ms timer that fires in a loop
    connect(&m_timer, &QTimer::timeout, this, &GlobalTimerKlasse::Event_Action);
    m_updateFoldTimer.setParent(this);
    m_updateFoldTimer.setObjectName(QStringLiteral("updateFoldTimer"));
    m_updateFoldTimer.setSingleShot(true);
    connect(&m_updateFoldTimer, &QTimer::timeout, this, &GlobalTimerKlasse::answerWaitingUpdate);
}

GlobalTimerKlasse::~GlobalTimerKlasse() = default;

void GlobalTimerKlasse::setPeriod(qint64 milliseconds)
{
    m_timer.setInterval(int(std::clamp<qint64>(milliseconds, 1, std::numeric_limits<int>::max())));
}

void GlobalTimerKlasse::setMode(int mode)
{
    m_timer.setMode(mode);
}

void GlobalTimerKlasse::restartPeriod()
{
    m_timer.restart();
}

void GlobalTimerKlasse::Event_Action()
{
    if (m_context.link && m_context.link->isConnected()) {
        TimerActionMethode();
        return;
    }
    m_context.state.LastUDPCommError = NotConnectedError;
    if (m_context.link)
        m_context.link->reopen();
}

void GlobalTimerKlasse::TimerActionMethode()
{
    if (m_context.state.LocalClientsArray.rowCount() <= 0)
        return;
    auto *pass = new SendPass(*this);
    QTimer::singleShot(0, pass, [pass] { pass->step(); });
}

void GlobalTimerKlasse::sendNowAndRestartPeriod()
{
    TimerActionMethode();
    setMode(2);
    restartPeriod();
}

void GlobalTimerKlasse::startAnew(qint64 milliseconds)
{
    m_context.sendShutdownInfo = false;
    m_context.sendSleepInfo = false;
    setPeriod(milliseconds);
    sendNowAndRestartPeriod();
}

void GlobalTimerKlasse::answerUpdateRequest()
{
    m_updateWaiting = true;
    answerWaitingUpdate();
}

void GlobalTimerKlasse::answerWaitingUpdate()
{
    if (!m_updateWaiting || m_pendingPasses > 0)
        return; // the end of the pass under way asks again
    const qint64 now = Clock::steadyMilliseconds();
    if (m_lastUpdateAnswer) {
        // A clock that went back counts the interval from now.
        m_lastUpdateAnswer = std::min(*m_lastUpdateAnswer, now);
        const qint64 wait = *m_lastUpdateAnswer + UpdateAnswerIntervalMs - now;
        if (wait > 0) {
            m_updateFoldTimer.start(int(wait));
            return;
        }
    }
    m_updateWaiting = false;
    m_updateFoldTimer.stop();
    m_lastUpdateAnswer = now;
    sendNowAndRestartPeriod();
}

void GlobalTimerKlasse::sendAllNow()
{
    for (int row = 0; row < m_context.state.LocalClientsArray.rowCount(); ++row)
        readRow(row);
}

void GlobalTimerKlasse::readRow(int row)
{
    ReadFoldingStatusFileThread reader(m_context);
    reader.LocalClientID = row;
    reader.Event_Run();
}
