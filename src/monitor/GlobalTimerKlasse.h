#pragma once

#include "monitor/ReadFoldingStatusFileThread.h"
#include "platform/ModeTimer.h"

#include <QObject>

struct EigenschaftenState;
class ExchangeLink;
class UnitinfoCache;

// The status-send timer: every PrefSendDataTimer minutes it sends the status record of every
// local client (a send pass). Others ask for a pass at once with TimerActionMethode(), or for
// a pass with the period started afresh with sendNowAndRestartPeriod().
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
    // timer repeating (cores started, or a peer asked for everybody's status).
    void sendNowAndRestartPeriod();
    // A send pass that has read and sent every row when it returns: the records are on the
    // wire before the caller goes on (the shutdown records at quit, the sleep records).
    void sendAllNow();
    // Passes started and not yet at their end.
    int pendingPasses() const { return m_pendingPasses; }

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

    ReadFoldingStatusFileThread::Context m_context;
    ModeTimer m_timer;
    int m_pendingPasses = 0;
};
