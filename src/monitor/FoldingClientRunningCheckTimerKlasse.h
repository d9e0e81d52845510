#pragma once

#include <QObject>
#include <QTimer>

// The client process check, every 15 s. (Filled in by client monitoring.)
class FoldingClientRunningCheckTimerKlasse : public QObject
{
    Q_OBJECT
public:
    explicit FoldingClientRunningCheckTimerKlasse(QObject *parent = nullptr);

    void setPeriod(int milliseconds) { m_timer.setInterval(milliseconds); }
    void setMode(int mode);
    void FoldingClientRunningCheck();

private:
    QTimer m_timer;
};
