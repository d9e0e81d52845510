#pragma once

#include <QObject>
#include "platform/ModeTimer.h"

// The status-send timer: every PrefSendDataTimer minutes it sends the status record of every
// local client (a send pass). Others ask for a pass at once with TimerActionMethode().
//
// The shutdown and sleep flags belong to the process, not to one timer object: the client
// process check replaces App::GlobalTimer when cores start, and a sleep or quit that is under
// way must survive that.
class GlobalTimerKlasse : public QObject
{
    Q_OBJECT
public:
    // The program is quitting: every record built from now on carries the status "X".
    static inline bool SendShutdownInfo = false;
    // The computer is going to sleep: records carry the status "S" (until the wake-up).
    static inline bool SendSleepInfo = false;
    // Test seam: both flags back to false.
    static void resetFlags();

    explicit GlobalTimerKlasse(QObject *parent = nullptr);

    void setPeriod(qint64 milliseconds);
    qint64 period() const { return m_timer.interval(); }
    void setMode(int mode); // 0 off, 1 once, 2 repeating
    int mode() const { return m_timer.mode(); }
    // Milliseconds to the next tick; -1 while the timer is off.
    int remainingTime() const { return m_timer.remainingTime(); }
    // Starts the period again from now (when the timer runs); the next tick comes one full
    // period later.
    void restartPeriod();

    // The timer's tick: a send pass when the socket is connected; otherwise the error 666 is
    // noted and the socket is opened anew, and nothing is sent on this tick.
    void Event_Action();

    // Starts a send pass: every local client row is read and its record sent, one row per
    // event-loop pass. Callable from anywhere.
    void TimerActionMethode();

    // The same without a timer object.
    static void startSendPass();
    // A send pass that has read and sent every row when it returns: the records are on the
    // wire before the caller goes on (the shutdown records at quit, the sleep records).
    static void sendAllNow();

private:
    ModeTimer m_timer;
};
