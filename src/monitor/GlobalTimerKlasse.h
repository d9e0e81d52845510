#pragma once

#include "monitor/ReadFoldingStatusFileThread.h"
#include "platform/ModeTimer.h"

#include <QObject>
#include <QTimer>
#include <optional>

struct EigenschaftenState;
class ExchangeLink;
class UnitinfoCache;

// The status-send timer: every PrefSendDataTimer minutes it sends the status record of every
// local client (a send pass). Others ask for a pass at once with TimerActionMethode(), or for
// a pass with the period started afresh with sendNowAndRestartPeriod(); a peer's request for
// everybody's status goes through answerUpdateRequest(), which folds a flood of them.
//
// It works on the shared state, the unitinfo cache and the exchange handed in when it is
// made; the application keeps one for the whole run.
class GlobalTimerKlasse : public QObject
{
    Q_OBJECT
public:
    GlobalTimerKlasse(EigenschaftenState &state, UnitinfoCache &unitinfo, ExchangeLink *link,
                      QObject *parent = nullptr);
    ~GlobalTimerKlasse() override;

    // The program is quitting: every record built from now on carries the status "X".
    bool sendShutdownInfo() const { return m_context.sendShutdownInfo; }
    void setSendShutdownInfo(bool on) { m_context.sendShutdownInfo = on; }
    // The computer is going to sleep: records carry the status "S" (until the wake-up).
    bool sendSleepInfo() const { return m_context.sendSleepInfo; }
    void setSendSleepInfo(bool on) { m_context.sendSleepInfo = on; }

    void setPeriod(qint64 milliseconds);
    qint64 period() const { return m_timer.interval(); }
    void setMode(int mode); // 0 off, 1 once, 2 repeating
    int mode() const { return m_timer.mode(); }
    // Milliseconds to the next tick; -1 while the timer is off.
    int remainingTime() const { return m_timer.remainingTime(); }
    // Starts the period again from now (when the timer runs); the next tick comes one full
    // period later.
    void restartPeriod();

    // The error value the tick notes in LastUDPCommError when it finds the socket not connected.
    static constexpr qint32 NotConnectedError = 666;
    // The timer's tick: a send pass when the socket is connected; otherwise NotConnectedError
    // is noted and the socket is opened anew, and nothing is sent on this tick.
    void Event_Action();

    // Starts a send pass: every real row of LocalClientsArray is read and its record sent, one
    // row per event-loop pass, the number of rows read afresh before every step.
    void TimerActionMethode();
    // Sends every local client's status now and starts the period again from this moment, the
    // timer repeating (a local client added or removed; a peer's request is answered by
    // answerUpdateRequest()).
    void sendNowAndRestartPeriod();
    // Cores started: the timer goes on as a new one would, neither quitting nor asleep (a sleep
    // that no wake-up ended is over once work starts), sends now and repeats with `milliseconds`
    // from this moment.
    void startAnew(qint64 milliseconds);
    // A send pass that has read and sent every row when it returns: the records are on the
    // wire before the caller goes on (the shutdown records at quit, the sleep records).
    void sendAllNow();
    // Passes started and not yet at their end.
    int pendingPasses() const { return m_pendingPasses; }

    // A peer asked every instance for its status ("UpdateAllClients"): answered with
    // sendNowAndRestartPeriod(). The first request is answered at once; requests that come
    // while a pass runs or within UpdateAnswerIntervalMs of the last answer fold into one
    // answer after it. Every request is answered, but a flood of them (forged or not) never
    // makes this computer send all its records more than about once a second.
    void answerUpdateRequest();
    static constexpr qint64 UpdateAnswerIntervalMs = 1000;
    // A request waits for its folded answer.
    bool updateRequestWaiting() const { return m_updateWaiting; }

    // The reader context every row's reader works with (tests run single rows with it).
    ReadFoldingStatusFileThread::Context &readerContext() { return m_context; }

Q_SIGNALS:
    // A client was read while a dock mode is set: the tile shows its progress.
    void progressRead(const QString &machineID, const QString &progress);
    void logMessage(const QString &text);
    // A local client's unitinfo.txt holds a date that could not be read (once per client and
    // modification of the file): the message for the user.
    void dateErrorFound(const QString &message);

private:
    class SendPass;
    void readRow(int row);
    // Answers a waiting request once no pass runs and the interval since the last answer is over.
    void answerWaitingUpdate();

    ReadFoldingStatusFileThread::Context m_context;
    ModeTimer m_timer;
    int m_pendingPasses = 0;
    bool m_updateWaiting = false;
    std::optional<qint64> m_lastUpdateAnswer; // Clock::steadyMilliseconds()
    QTimer m_updateFoldTimer;                 // the end of the interval
};
