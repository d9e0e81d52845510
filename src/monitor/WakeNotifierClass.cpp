#include "monitor/WakeNotifierClass.h"

#include "monitor/ExchangeLink.h"
#include "state/Eigenschaften.h"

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

// Every notifier has its own bus connection, named uniquely in the process.
int g_connectionCounter = 0;

// The system bus: DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket.
QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

} // namespace

WakeNotifierClass::WakeNotifierClass(EigenschaftenState &state, ExchangeLink *link, QObject *parent)
    : QObject(parent), m_state(state), m_link(link)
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
    // Every record of this pass carries "S"; it has gone out when the signal returns.
    Q_EMIT sleepDemanded();
    TextTable &local = m_state.LocalClientsArray;
    for (int row = 0; row < local.rowCount(); ++row) {
        local.setCell(row, LcaProgressTracker, QString());
        local.setCell(row, LcaTimePerPercent, QString());
    }
}

void WakeNotifierClass::Event_WakeUp()
{
    Q_EMIT wokeUp();
    if (!m_link)
        return;
    // A socket that did not survive the sleep is opened anew before the request.
    if (!m_link->isConnected())
        m_link->reopen();
    m_wakeAsked = true;
    m_wakeSocket = m_link->socketGeneration();
    m_wakeReads = m_link->socketReads();
    m_link->requestUpdateAll();
    // The network may come back only after the wake-up: ask once more a little later.
    QTimer::singleShot(m_wakeRetryMs, this, &WakeNotifierClass::repeatWakeRequest);
}

void WakeNotifierClass::repeatWakeRequest()
{
    if (!m_link)
        return;
    // The socket hears its own request when its group membership works; one that is still
    // the same and has heard nothing since (or is not connected) is opened anew.
    const bool deaf =
        m_wakeAsked && m_link->socketGeneration() == m_wakeSocket && !(m_link->socketReads() > m_wakeReads);
    if (!m_link->isConnected() || deaf)
        m_link->reopen();
    m_wakeAsked = false;
    m_link->requestUpdateAll();
}
