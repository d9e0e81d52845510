#pragma once

#include "platform/ModeTimer.h"

#include <QObject>
#include <memory>

struct EigenschaftenState;
class ProcessList;
class UnitinfoCache;

// The client process check, every 15 s: finds the running FahCore processes with their
// processor usage, keeps the usage history and the progress-rate estimates, and asks for every
// local client's status to be sent at once when cores start or stop. The rules live in
// ProcessRules and ProgressRate; this class is the timer that runs them on the state handed
// in and reports what happened by signals.
class FoldingClientRunningCheckTimerKlasse : public QObject
{
    Q_OBJECT
public:
    FoldingClientRunningCheckTimerKlasse(EigenschaftenState &state, UnitinfoCache &unitinfo, QObject *parent = nullptr);
    ~FoldingClientRunningCheckTimerKlasse() override;

    void setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }
    int period() const { return m_timer.interval(); }
    void setMode(int mode); // 0 off, 1 once, 2 repeating
    int mode() const { return m_timer.mode(); }

    // The timer's action: one check, then checkFinished.
    void Event_Action();
    // One check.
    void FoldingClientRunningCheck();

    // Seam: where the cores are read from (tests hand in a reader of a fake /proc tree).
    void setProcessList(std::unique_ptr<ProcessList> list);

Q_SIGNALS:
    // The first check with cores after none ran (started) or without cores after some ran:
    // every local client's status must go out now; when cores started, the send period
    // starts afresh. Emitted at the moment the rules send.
    void coresChanged(bool started);
    // An estimate was taken from the cache: the status must go out once more.
    void sendNowRequested();
    // The processor-usage history has a new point.
    void historyPointAdded();
    // A timed check ended (the main list shows its values).
    void checkFinished();
    void logMessage(const QString &text);

private:
    EigenschaftenState &m_state;
    UnitinfoCache &m_unitinfo;
    ModeTimer m_timer;
    std::unique_ptr<ProcessList> m_processes;
};
