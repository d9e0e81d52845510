#pragma once

#include <QObject>
#include <QTimer>

// The status-send timer. (Filled in by client monitoring.)
class GlobalTimerKlasse : public QObject
{
    Q_OBJECT
public:
    explicit GlobalTimerKlasse(QObject *parent = nullptr);

    void setPeriod(qint64 milliseconds);
    void setMode(int mode); // 0 off, 1 once, 2 repeating
    int mode() const { return m_mode; }

    // Sends the status of every local client at once.
    void TimerActionMethode();

private:
    QTimer m_timer;
    int m_mode = 0;
};
