#include "monitor/WakeNotifierClass.h"

#include "app/App.h"
#include "app/Eigenschaften.h"
#include "monitor/GlobalTimerKlasse.h"
#include "net/SocketKlasse.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QTimer>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

std::function<void()> g_sendPass;
int g_connectionCounter = 0;

// The system bus: DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket.
QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

void setSleepFlag(bool on)
{
    GlobalTimerKlasse::SendSleepInfo = on;
}

void sendPass()
{
    if (g_sendPass) {
        g_sendPass();
        return;
    }
    GlobalTimerKlasse::sendAllNow();
}

} // namespace

void WakeNotifierClass::setSendPassForTest(std::function<void()> pass)
{
    g_sendPass = std::move(pass);
}

WakeNotifierClass::WakeNotifierClass(QObject *parent) : QObject(parent)
{
    m_connectionName = QStringLiteral("ProteinSentinelSleepWake%1").arg(++g_connectionCounter);
    QDBusConnection bus = QDBusConnection::connectToBus(systemBusAddress(), m_connectionName);
    if (!bus.isConnected() || !bus.interface())
        return;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(Login1Service);
    m_valid = registered.isValid() && registered.value();
}

WakeNotifierClass::~WakeNotifierClass()
{
    setCallEvents(false);
    if (m_pendingInhibit) {
        m_pendingInhibit->disconnect(this);
        delete m_pendingInhibit;
        m_pendingInhibit = nullptr;
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void WakeNotifierClass::setCallEvents(bool on)
{
    if (!m_valid || on == m_callEvents)
        return;
    QDBusConnection bus(m_connectionName);
    m_callEvents = on;
    if (on) {
        bus.connect(Login1Service, Login1Path, Login1Manager, QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
        takeInhibitor();
    } else {
        bus.disconnect(Login1Service, Login1Path, Login1Manager, QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
        releaseInhibitor();
    }
}

void WakeNotifierClass::takeInhibitor()
{
    if (m_inhibitor.isValid() || m_pendingInhibit)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Login1Service, Login1Path, Login1Manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("ProteinSentinel")
         << QStringLiteral("Status der lokalen Clients vor dem Ruhezustand senden") << QStringLiteral("delay");
    m_pendingInhibit = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call), this);
    connect(m_pendingInhibit, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        m_pendingInhibit = nullptr;
        watcher->deleteLater();
        if (reply.isError() || !m_callEvents)
            return; // no inhibitor: sleep still works, only without waiting for the send
        m_inhibitor = reply.value();
        Q_EMIT inhibitorTaken();
    });
}

void WakeNotifierClass::releaseInhibitor()
{
    // The inhibitor ends when the last copy of its descriptor is closed.
    m_inhibitor = QDBusUnixFileDescriptor();
}

void WakeNotifierClass::prepareForSleep(bool start)
{
    if (!m_callEvents)
        return;
    if (start) {
        Event_SleepDemand();
        releaseInhibitor();
    } else {
        takeInhibitor();
        Event_WakeUp();
    }
}

void WakeNotifierClass::Event_SleepDemand()
{
    setSleepFlag(true);
    // Every record of this pass carries "S"; it has gone out when the pass returns.
    sendPass();
    TextTable &local = Eigenschaften.LocalClientsArray;
    for (int row = 0; row < local.rowCount(); ++row) {
        local.setCell(row, LcaProgressTracker, QString());
        local.setCell(row, LcaTimePerPercent, QString());
    }
}

void WakeNotifierClass::Event_WakeUp()
{
    setSleepFlag(false);
    App &a = app();
    // A socket that did not survive the sleep is opened anew before the request.
    if (!a.UDPCommSocket || !a.UDPCommSocket->IsConnected())
        a.StartUDPComm();
    m_wakeSocket = a.UDPCommSocket.get();
    m_wakeReads = m_wakeSocket ? m_wakeSocket->RXPackets : 0;
    if (m_wakeSocket)
        m_wakeSocket->UpdateAll();
    // The network may come back only after the wake-up: ask once more a little later.
    QTimer::singleShot(m_wakeRetryMs, this, &WakeNotifierClass::repeatWakeRequest);
}

void WakeNotifierClass::repeatWakeRequest()
{
    App &a = app();
    // The socket hears its own request when its group membership works; one that is still
    // the same and has heard nothing since (or is not connected) is opened anew.
    SocketKlasse *socket = a.UDPCommSocket.get();
    const bool deaf = socket && socket == m_wakeSocket && !(socket->RXPackets > m_wakeReads);
    if (!socket || !socket->IsConnected() || deaf)
        a.StartUDPComm();
    m_wakeSocket = nullptr;
    if (a.UDPCommSocket)
        a.UDPCommSocket->UpdateAll();
}
