#include "net/SocketKlasse.h"

#include "net/Framing.h"
#include "net/RecordMerge.h"
#include "platform/Clock.h"
#include "platform/LocalAddress.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

SocketKlasse::SocketKlasse(EigenschaftenState &state, QObject *parent) : QObject(parent), m_state(state)
{
    m_udp = new QUdpSocket(this);
    connect(m_udp, &QUdpSocket::readyRead, this, &SocketKlasse::Event_DataAvailable);
    m_drainTimer = new QTimer(this);
    m_drainTimer->setSingleShot(true);
    connect(m_drainTimer, &QTimer::timeout, this, &SocketKlasse::drainAndRead);
    connect(m_udp, &QUdpSocket::errorOccurred, this, &SocketKlasse::Event_Error);
}

SocketKlasse::~SocketKlasse() = default;

std::unique_ptr<SocketKlasse> SocketKlasse::createDetached(EigenschaftenState &state)
{
    auto socket = std::make_unique<SocketKlasse>(state);
    delete socket->m_udp;
    socket->m_udp = nullptr;
    socket->m_detached = true;
    return socket;
}

quint16 SocketKlasse::Port() const
{
    if (m_udp && m_udp->state() == QAbstractSocket::BoundState)
        return m_udp->localPort();
    return m_port;
}

int SocketKlasse::appliedHopLimit() const
{
    if (m_detached)
        return m_detachedBound ? m_routerHops : -1;
    if (m_udp->state() != QAbstractSocket::BoundState)
        return -1;
    return m_udp->socketOption(QAbstractSocket::MulticastTtlOption).toInt();
}

bool SocketKlasse::Connect()
{
    if (m_detached) {
        m_detachedBound = true;
        return true;
    }
    if (!m_udp->bind(QHostAddress::AnyIPv4, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_state.LastUDPCommError = int(m_udp->error());
        return false;
    }
    m_udp->setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(m_routerHops));
    // A burst of records arrives faster than any program reads; the system keeps what waits.
    m_udp->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(WantedReceiveBufferBytes));
    // Linux reports twice what it grants; it grants at most net.core.rmem_max. Reads are
    // gathered only for as long as the buffer granted can hold what arrives meanwhile.
    const int granted = ReceiveBufferSize();
    m_grantedBuffer = granted;
    m_readIntervalMs =
        int(qint64(ReadIntervalMs) * std::clamp(granted, 0, WantedReceiveBufferBytes) / WantedReceiveBufferBytes);
    static bool told = false; // said once
    if (granted > 0 && granted < WantedReceiveBufferBytes && !told) {
        told = true;
        QTextStream(stderr) << "ProteinSentinel: the system grants a receive buffer of " << granted / 2
                            << " bytes (net.core.rmem_max); a burst of records on a big LAN may be lost." << Qt::endl;
    }
    m_udp->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(m_sendToSelf ? 1 : 0));
    return true;
}

bool SocketKlasse::JoinMulticastGroup(const QString &group)
{
    const QHostAddress address(group);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isMulticast())
        return false;
    if (m_detached)
        return m_detachedBound;
    if (m_udp->state() != QAbstractSocket::BoundState)
        return false;
    return m_udp->joinMulticastGroup(address);
}

bool SocketKlasse::IsConnected() const
{
    if (m_detached)
        return m_detachedBound;
    return m_udp->state() == QAbstractSocket::BoundState;
}

int SocketKlasse::ReceiveBufferSize() const
{
    if (!m_udp || m_udp->state() != QAbstractSocket::BoundState)
        return 0;
    return m_udp->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

int SocketKlasse::PacketsAvailable() const
{
    int count = int(m_queue.size());
    if (m_udp && m_udp->state() == QAbstractSocket::BoundState && m_udp->hasPendingDatagrams())
        ++count;
    return count;
}

QString SocketKlasse::LocalAddress() const
{
    if (m_detached)
        return QStringLiteral("127.0.0.1");
    return LocalAddress::forGroup(m_state.PrefUDPGroupString);
}

int SocketKlasse::LastErrorCode() const
{
    if (m_detached || m_udp->error() == QAbstractSocket::UnknownSocketError)
        return 0;
    return int(m_udp->error());
}

void SocketKlasse::Close()
{
    if (m_detached)
        m_detachedBound = false;
    else
        m_udp->close();
}

void SocketKlasse::Event_Error(QAbstractSocket::SocketError error)
{
    m_state.LastUDPCommError = int(error);
}

bool SocketKlasse::write(const QByteArray &datagram)
{
    if (m_detached) {
        m_sent.append(datagram);
        if (m_sendToSelf)
            receiveForTests(datagram, QStringLiteral("127.0.0.1"));
        return true;
    }
    const QHostAddress group(m_state.PrefUDPGroupString);
    return m_udp->writeDatagram(datagram, group, Port()) == datagram.size();
}

void SocketKlasse::GroupBroadcast(const QString &payload)
{
    if (MessageProtocolVersion.isEmpty())
        MessageProtocolVersion = Framing::Layout11;
    const QByteArray bytes = TextIO::encode(payload);
    const QByteArray datagram = Framing::frame(bytes, MessageProtocolVersion);
    if (!IsConnected())
        return;
    // Only a datagram that actually left counts as sent; a failed write reports its error
    // through Event_Error.
    if (!write(datagram))
        return;
    TXPackets += 1;
    TXDataSize += double(datagram.size());
    TXOverheadSize += double(datagram.size() - bytes.size());
}

void SocketKlasse::receiveForTests(const QByteArray &datagram, const QString &sender)
{
    enqueue(datagram, QHostAddress(sender));
    if (!m_deliveryScheduled) {
        m_deliveryScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_deliveryScheduled = false;
            drainAndRead();
        });
    }
}

qint64 SocketKlasse::drain()
{
    if (!m_udp || m_udp->state() != QAbstractSocket::BoundState)
        return 0;
    // Datagrams are taken from the system only here, after the socket's data event (at once or
    // when the read interval is over): QUdpSocket announces a datagram once and stays silent
    // until one is read, so a datagram read anywhere else could leave an announcement with
    // nothing to read, after which it would never announce again. For the same reason an
    // announcement that finds nothing still reads (an empty read that only re-arms the socket;
    // its "try again" error is not an error).
    if (!m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram late = m_udp->receiveDatagram(MaxDatagramSize);
        if (!late.isValid())
            return 0;
        enqueue(late.data(), late.senderAddress());
        return late.data().size();
    }
    // Everything the system holds goes into the queue at once, before any of it is merged, so
    // that reading keeps up with arrival. Bounded, so that a socket that keeps reporting data
    // cannot hold the event loop.
    qint64 bytes = 0;
    for (int n = 0; n < 8 * DatagramsPerPass && m_udp->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram d = m_udp->receiveDatagram();
        if (!d.isValid())
            break;
        bytes += d.data().size();
        enqueue(d.data(), d.senderAddress());
    }
    return bytes;
}

void SocketKlasse::enqueue(QByteArray data, const QHostAddress &sender)
{
    const qsizetype cost = data.size() + QueueEntryOverhead;
    if (m_queuedBytes + cost > m_maxQueuedBytes) {
        RXPackets += 1;
        LostPackets += 1;
        RXDataSize += double(data.size());
        return;
    }
    data.squeeze(); // a read into a buffer of the largest size keeps only what arrived
    m_queuedBytes += cost;
    m_queue.push_back({std::move(data), sender});
}

void SocketKlasse::Event_DataAvailable()
{
    if (m_udp && m_udp->state() == QAbstractSocket::BoundState) {
        // Read soon after the last read: later, together with what else arrives by then. The
        // socket does not announce again until it is read, so this costs no further wake-ups.
        // After a burst (a read that took a sixteenth of the buffer's reported size, some
        // eighth of what it holds once the system's own share is counted) no waiting.
        const bool burst = m_lastDrainBytes * 16 >= m_grantedBuffer;
        const qint64 since = m_sinceDrain.isValid() ? m_sinceDrain.elapsed() : qint64(m_readIntervalMs);
        if (!burst && since < m_readIntervalMs) {
            if (!m_drainTimer->isActive())
                m_drainTimer->start(int(m_readIntervalMs - since));
            return;
        }
    }
    drainAndRead();
}

void SocketKlasse::drainAndRead()
{
    if (m_drainTimer)
        m_drainTimer->stop();
    m_sinceDrain.start();
    m_lastDrainBytes = drain();
    if (!m_passActive && !m_queue.empty())
        ReadData();
}

void SocketKlasse::ReadData()
{
    if (m_passActive)
        return; // the pass under way reads what waits
    // Datagrams the system holds and has not handed over yet come with the socket's data event,
    // in this same event-loop pass; they are not a lost read.
    if (m_queue.empty() && m_udp && m_udp->state() == QAbstractSocket::BoundState && m_udp->hasPendingDatagrams())
        return;
    m_passActive = true;
    m_passRead = 0;
    continuePass();
}

void SocketKlasse::continuePass()
{
    // The records of one turn arrived within moments of each other: one reading of the clock.
    m_turnNow = Clock::nowTotalSeconds();
    for (int n = 0; n < DatagramsPerTurn; ++n) {
        if (readOne()) {
            finishPass();
            return;
        }
        ++m_passRead;
        // The pass ends when nothing waits; a pass that keeps finding datagrams ends after
        // DatagramsPerPass so that the windows still refresh during a flood.
        if (m_queue.empty() || m_passRead >= DatagramsPerPass) {
            finishPass();
            return;
        }
    }
    // Let other events run, then go on with the same pass.
    QTimer::singleShot(0, this, &SocketKlasse::continuePass);
}

void SocketKlasse::finishPass()
{
    m_passActive = false;
    if (!m_mergedRows.isEmpty()) {
        const QList<int> rows = std::exchange(m_mergedRows, {});
        m_mergedSeen.clear();
        const bool layout11 = std::exchange(m_layout11Merged, false);
        Q_EMIT recordsMerged(rows, layout11);
    }
    Q_EMIT readPassFinished();
    // Datagrams that waited behind a command are read by the next pass.
    if (!m_queue.empty() && !m_deliveryScheduled) {
        m_deliveryScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_deliveryScheduled = false;
            drainAndRead();
        });
    }
}

void SocketKlasse::requestAfterLoss()
{
    if (!m_state.PrefRequestNilObjects)
        return;
    // Every request that was due counts, also one held back below or one that could not be
    // sent (the statistics window shows how often the exchange asked for fresh data).
    m_state.RequestedNilObjects += 1;
    // One bad datagram must not start a storm of requests across the network: at most one
    // request per interval from this instance (a clock set back lifts the wait).
    const qint64 now = Clock::nowTotalSeconds();
    const std::optional<qint64> last = m_state.LastNilRequestTime;
    if (last && now >= *last && now - *last < NilRequestIntervalSeconds)
        return;
    m_state.LastNilRequestTime = now;
    UpdateAll();
}

bool SocketKlasse::readOne()
{
    RXPackets += 1;
    if (m_queue.empty()) {
        requestAfterLoss();
        LostPackets += 1;
        return false;
    }
    const Pending d = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= d.data.size() + QueueEntryOverhead;
    RXDataSize += double(d.data.size());
    const Framing::Received r = Framing::parse(d.data);
    RXOverheadSize += double(d.data.size() - r.payload.size());
    if (!r.verified || d.data.size() > MaxAcceptedDatagramSize) {
        requestAfterLoss();
        m_state.DefectUDPDatagrams += 1;
        return false;
    }

    const QString payload = TextIO::decode(r.payload);
    if (payload.compare(CommandUpdateAllClients, Qt::CaseInsensitive) == 0) {
        SendDataUpdate();
        return true;
    }
    if (payload.compare(CommandResetProtocol, Qt::CaseInsensitive) == 0) {
        ResetProtocol();
        return true;
    }

    // A record without its key (sender ID in "1.1", address in "1.0"; field 1 in both) could
    // only land on another row whose key is empty: it is ignored and changes nothing.
    if (payload.isEmpty() || payload.startsWith(QLatin1Char(';'))) {
        RXEmptyKeyRecords += 1;
        return false;
    }
    LastRXMessage = d.sender.toString() + QLatin1Char(':') + payload;
    if (r.layout == Framing::Layout11) {
        RX11Packets += 1;
        Read11Data(payload);
    } else {
        RX10Packets += 1;
        MessageProtocolVersion = Framing::Layout10;
        Read10Data(payload);
    }
    return false;
}

void SocketKlasse::Read10Data(const QString &payload)
{
    noteMerged(RecordMerge::Read10Data(m_state.FoldingClientArray, m_index, payload, m_turnNow));
}

void SocketKlasse::Read11Data(const QString &payload)
{
    const RecordMerge::Result r = RecordMerge::Read11Data(m_state.FoldingClientArray, m_index, payload, m_turnNow);
    noteMerged(r);
    // The tile shows the state of the whole table: drawn once when the pass ends, not once
    // for every record.
    if (r.row >= 0)
        m_layout11Merged = true;
}

void SocketKlasse::noteMerged(const RecordMerge::Result &r)
{
    if (r.outcome == RecordMerge::Outcome::TableFull)
        RXTableFullRecords += 1;
    if (r.row >= 0 && !m_mergedSeen.contains(r.row)) {
        m_mergedSeen.insert(r.row);
        m_mergedRows.append(r.row);
    }
}

void SocketKlasse::UpdateAll()
{
    if (IsConnected())
        GroupBroadcast(CommandUpdateAllClients);
}

void SocketKlasse::ResetProtocol()
{
    RX10Packets = 0;
    RX11Packets = 0;
    MessageProtocolVersion = Framing::Layout11;
}

void SocketKlasse::SendDataUpdate()
{
    Q_EMIT updateRequested();
}
