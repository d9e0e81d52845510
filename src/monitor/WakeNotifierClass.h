#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
struct EigenschaftenState;
class ExchangeLink;

// Sleep and wake of the computer, from logind's PrepareForSleep signal on the system D-Bus.
// While event delivery is on, the notifier holds a "delay" sleep inhibitor, so that the
// computer waits until the sleeping state of every local client has gone out; the inhibitor
// is released right after, and taken again at wake-up. Waking asks every instance for fresh
// data, and once more a few seconds later for a network that comes back late; a socket that
// is not connected, or that has not heard its own request by then, is opened anew first.
// Without a system bus or without logind the notifier is not valid and the program runs
// without sleep handling, silently.
class WakeNotifierClass : public QObject
{
    Q_OBJECT
public:
    // Works on the shared state and the exchange handed in.
    WakeNotifierClass(EigenschaftenState &state, ExchangeLink *link, QObject *parent = nullptr);
    ~WakeNotifierClass() override;

    // A system bus with logind was found.
    bool Valid() const { return m_valid; }
    // Switches the delivery of sleep and wake events on or off.
    void setCallEvents(bool on);
    bool callEvents() const { return m_callEvents; }

    // The handlers.
    bool Event_SleepRequest() { return true; }
    void Event_SleepDemand();
    void Event_WakeUp();

    // Whether the delay inhibitor is held now.
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }

    // Seams for tests.
    // The pause before the one retry of the wake request (default 5000 ms).
    void setWakeRetryDelay(int milliseconds) { m_wakeRetryMs = milliseconds; }

Q_SIGNALS:
    // The computer is going to sleep: every local client's sleeping state must be on the wire
    // when the connected slots return (the inhibitor is released right after).
    void sleepDemanded();
    // The computer woke up: records no longer carry the sleeping state.
    void wokeUp();
    // The inhibitor was taken (after setCallEvents(true) and after every wake-up).
    void inhibitorTaken();

private Q_SLOTS:
    void prepareForSleep(bool start);

private:
    void repeatWakeRequest();
    void takeInhibitor();
    void releaseInhibitor();

    QString m_connectionName;
    bool m_valid = false;
    bool m_callEvents = false;
    int m_wakeRetryMs = 5000;
    QDBusUnixFileDescriptor m_inhibitor;
    QDBusPendingCallWatcher *m_pendingInhibit = nullptr;
    EigenschaftenState &m_state;
    ExchangeLink *m_link = nullptr;
    bool m_wakeAsked = false; // a wake request waits for its retry
    quint64 m_wakeSocket = 0; // the socket asked at the wake-up
    double m_wakeReads = 0;   // its reads at that moment
};
