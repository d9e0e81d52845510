#include "monitor/GlobalTimerKlasse.h"

#include <limits>

GlobalTimerKlasse::GlobalTimerKlasse(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &GlobalTimerKlasse::TimerActionMethode);
}

void GlobalTimerKlasse::setPeriod(qint64 milliseconds)
{
    m_timer.setInterval(int(std::clamp<qint64>(milliseconds, 1, std::numeric_limits<int>::max())));
}

void GlobalTimerKlasse::setMode(int mode)
{
    m_mode = mode;
    m_timer.setSingleShot(mode == 1);
    if (mode == 0)
        m_timer.stop();
    else
        m_timer.start();
}

void GlobalTimerKlasse::TimerActionMethode() {}
