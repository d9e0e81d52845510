#pragma once

#include <QTimer>

// A timer driven by a mode, as the program's timers are: 0 off, 1 once, 2 repeating.
// Setting a running timer to a running mode keeps its period going; a single shot that
// fired is back in mode 0.
class ModeTimer : public QTimer
{
public:
    explicit ModeTimer(QObject *parent = nullptr) : QTimer(parent)
    {
        connect(this, &QTimer::timeout, this, [this] {
            if (m_mode == 1)
                m_mode = 0;
        });
    }

    int mode() const { return m_mode; }
    void setMode(int mode)
    {
        m_mode = mode;
        setSingleShot(mode == 1);
        if (mode == 0)
            stop();
        else if (!isActive())
            start();
    }
    // Starts the period afresh (nothing while off).
    void restart()
    {
        if (m_mode != 0)
            start();
    }

private:
    int m_mode = 0;
};
