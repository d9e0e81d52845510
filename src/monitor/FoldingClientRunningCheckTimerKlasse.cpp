#include "monitor/FoldingClientRunningCheckTimerKlasse.h"

FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheckTimerKlasse(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheck);
}

void FoldingClientRunningCheckTimerKlasse::setMode(int mode)
{
    m_timer.setSingleShot(mode == 1);
    if (mode == 0)
        m_timer.stop();
    else
        m_timer.start();
}

void FoldingClientRunningCheckTimerKlasse::FoldingClientRunningCheck() {}
