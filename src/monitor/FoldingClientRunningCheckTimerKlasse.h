#pragma once

#include <QObject>
#include "platform/ModeTimer.h"
#include <memory>

class ProcessList;

// The client process check, every 15 s: finds the running FahCore processes with their
// processor usage, keeps the usage history and the progress-rate estimates, and sends every
// local client's status at once when cores start or stop. The rules live in ProcessRules
// and ProgressRate; this class is the timer and the glue to the rest of the program.
class FoldingClientRunningCheckTimerKlasse : public QObject
{
    Q_OBJECT
public:
    explicit FoldingClientRunningCheckTimerKlasse(QObject *parent = nullptr);
    ~FoldingClientRunningCheckTimerKlasse() override;

    void setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }
    int period() const { return m_timer.interval(); }
    void setMode(int mode); // 0 off, 1 once, 2 repeating
    int mode() const { return m_timer.mode(); }

    // The timer's action: one check, then the main list is rebuilt when it is open.
    void Event_Action();
    // One check.
    void FoldingClientRunningCheck();

    // Seam: where the cores are read from (tests hand in a reader of a fake /proc tree).
    void setProcessList(std::unique_ptr<ProcessList> list);

private:
    ModeTimer m_timer;
    std::unique_ptr<ProcessList> m_processes;
};
