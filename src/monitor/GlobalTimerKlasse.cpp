#include "monitor/GlobalTimerKlasse.h"

#include "app/App.h"
#include "app/Eigenschaften.h"
#include "monitor/ReadFoldingStatusFileThread.h"
#include "net/SocketKlasse.h"

#include <limits>

void GlobalTimerKlasse::resetFlags()
{
    SendShutdownInfo = false;
    SendSleepInfo = false;
}

GlobalTimerKlasse::GlobalTimerKlasse(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setInterval(60000); // one minute until a period is set: never a 0 ms timer that fires in a loop
    connect(&m_timer, &QTimer::timeout, this, &GlobalTimerKlasse::Event_Action);
}

void GlobalTimerKlasse::setPeriod(qint64 milliseconds)
{
    m_timer.setInterval(int(std::clamp<qint64>(milliseconds, 1, std::numeric_limits<int>::max())));
}

void GlobalTimerKlasse::setMode(int mode)
{
    m_timer.setMode(mode);
}

void GlobalTimerKlasse::restartPeriod()
{
    m_timer.restart();
}

void GlobalTimerKlasse::Event_Action()
{
    App &a = app();
    if (a.UDPCommSocket && a.UDPCommSocket->IsConnected()) {
        TimerActionMethode();
        return;
    }
    Eigenschaften.LastUDPCommError = 666;
    a.StartUDPComm();
}

void GlobalTimerKlasse::TimerActionMethode()
{
    startSendPass();
}

void GlobalTimerKlasse::startSendPass()
{
    ReadFoldingStatusFileThread::startPass();
}

void GlobalTimerKlasse::sendAllNow()
{
    ReadFoldingStatusFileThread::runPassNow();
}
