#include "net/SocketKlasse.h"

#include "net/Framing.h"
#include "net/RecordMerge.h"
#include "platform/Clock.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

SocketKlasse::SocketKlasse(EigenschaftenState &state, std::unique_ptr<DatagramPort> port, qsizetype maxQueuedBytes)
    : m_state(state), m_port(port.release()), m_maxQueuedBytes(maxQueuedBytes)
{
    m_port->setParent(this);
    connect(m_port, &DatagramPort::readyRead, this, &SocketKlasse::Event_DataAvailable);
    connect(m_port, &DatagramPort::errorOccurred, this, &SocketKlasse::Event_Error);
    m_drainTimer = new QTimer(this);
    m_drainTimer->setSingleShot(true);
    connect(m_drainTimer, &QTimer::timeout, this, &SocketKlasse::drainAndRead);
}

SocketKlasse::~SocketKlasse() = default;

int SocketKlasse::readIntervalMs(int grantedBytes)
{
    return int(qint64(ReadIntervalMs) * std::clamp(grantedBytes, 0, WantedReceiveBufferBytes) /
               WantedReceiveBufferBytes);
}

quint16 SocketKlasse::Port() const
{
    if (m_port->isBound())
        return m_port->localPort();
    return m_portNumber;
}

int SocketKlasse::appliedHopLimit() const
{
    if (!m_port->isBound())
        return -1;
    return m_port->option(QAbstractSocket::MulticastTtlOption);
}

bool SocketKlasse::Connect()
{
    if (!m_port->bind(m_portNumber)) {
        m_state.LastUDPCommError = int(m_port->error());
        return false;
    }
    m_port->setOption(QAbstractSocket::MulticastTtlOption, m_routerHops);
    // A burst of records arrives faster than any program reads; the system keeps what waits.
    m_port->setOption(QAbstractSocket::ReceiveBufferSizeSocketOption, WantedReceiveBufferBytes);
    // Linux reports twice what it grants; it grants at most net.core.rmem_max. Reads are
    // gathered only for as long as the buffer granted can hold what arrives meanwhile.
    m_grantedBuffer = ReceiveBufferSize();
    m_readIntervalMs = readIntervalMs(m_grantedBuffer);
    m_port->setOption(QAbstractSocket::MulticastLoopbackOption, m_sendToSelf ? 1 : 0);
    return true;
}

bool SocketKlasse::JoinMulticastGroup(const QString &group)
{
    const QHostAddress address(group);
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isMulticast())
        return false;
    return m_port->isBound() && m_port->joinGroup(address);
}

bool SocketKlasse::IsConnected() const
{
    return m_port->isBound();
}

int SocketKlasse::ReceiveBufferSize() const
{
    if (!m_port->isBound())
        return 0;
    return m_port->option(QAbstractSocket::ReceiveBufferSizeSocketOption);
}

int SocketKlasse::PacketsAvailable() const
{
    int count = int(m_queue.size());
    if (m_port->hasPendingDatagrams())
        ++count;
    return count;
}

QString SocketKlasse::LocalAddress() const
{
    return m_port->localAddress(m_state.PrefUDPGroupString);
}

int SocketKlasse::LastErrorCode() const
{
    const QAbstractSocket::SocketError error = m_port->error();
    return error == QAbstractSocket::UnknownSocketError ? 0 : int(error);
}

void SocketKlasse::Close()
{
    m_port->close();
}

void SocketKlasse::Event_Error(QAbstractSocket::SocketError error)
{
    m_state.LastUDPCommError = int(error);
}

void SocketKlasse::GroupBroadcast(const QString &payload)
{
    QString &layout = m_counters.MessageProtocolVersion;
    if (layout.isEmpty())
        layout = Framing::Layout11;
    const QByteArray bytes = TextIO::encode(payload);
    const QByteArray datagram = Framing::frame(bytes, layout);
    if (!IsConnected())
        return;
    // Only a datagram that actually left counts as sent; a failed write reports its error
    // through Event_Error.
    if (!m_port->writeDatagram(datagram, QHostAddress(m_state.PrefUDPGroupString), Port()))
        return;
    m_counters.TXPackets += 1;
    m_counters.TXDataSize += double(datagram.size());
    m_counters.TXOverheadSize += double(datagram.size() - bytes.size());
}

qint64 SocketKlasse::drain()
{
    if (!m_port->isBound())
        return 0;
    // Datagrams are taken from the system only here, after the socket's data event (at once or
    // when the read interval is over): the system's socket announces a datagram once and stays
    // silent until one is read, so a datagram read anywhere else could leave an announcement
    // with nothing to read, after which it would never announce again. For the same reason an
    // announcement that finds nothing still reads (an empty read that only re-arms the socket;
    // its "try again" error is not an error).
    if (!m_port->hasPendingDatagrams()) {
        const QNetworkDatagram late = m_port->receiveDatagram(MaxDatagramSize);
        if (!late.isValid())
            return 0;
        enqueue(late.data(), late.senderAddress());
        return late.data().size();
    }
    // Everything the system holds goes into the queue at once, before any of it is merged, so
    // that reading keeps up with arrival. Bounded, so that a socket that keeps reporting data
    // cannot hold the event loop.
    qint64 bytes = 0;
    for (int n = 0; n < 8 * DatagramsPerPass && m_port->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram d = m_port->receiveDatagram();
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
        // Lost here like any datagram that never arrived: counted as a read that found
        // nothing, with its bytes and overhead, and followed by the request for fresh data.
        m_counters.RXPackets += 1;
        m_counters.RXDataSize += double(data.size());
        m_counters.RXOverheadSize += double(data.size() - Framing::parse(data).payload.size());
        requestAfterLoss();
        m_counters.LostPackets += 1;
        return;
    }
    data.squeeze(); // a read into a buffer of the largest size keeps only what arrived
    m_queuedBytes += cost;
    m_queue.push_back({std::move(data), sender});
}

void SocketKlasse::Event_DataAvailable()
{
    if (m_port->isBound()) {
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
    m_drainTimer->stop();
    m_sinceDrain.start();
    m_lastDrainBytes = drain();
    scheduleRead();
}

void SocketKlasse::scheduleRead()
{
    // The data event only empties the system's buffer into the queue; the pass that merges
    // what it took runs in the next event-loop pass (a pass under way reads it itself).
    if (m_passActive || m_queue.empty() || m_readScheduled)
        return;
    m_readScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_readScheduled = false;
        if (!m_queue.empty())
            ReadData();
    });
}

void SocketKlasse::ReadData()
{
    if (m_passActive)
        return; // the pass under way reads what waits
    // Datagrams the system holds and has not handed over yet come with the socket's data event;
    // they are not a lost read.
    if (m_queue.empty() && m_port->hasPendingDatagrams())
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
    scheduleRead();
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
    m_counters.RXPackets += 1;
    if (m_queue.empty()) {
        requestAfterLoss();
        m_counters.LostPackets += 1;
        return false;
    }
    const Pending d = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= d.data.size() + QueueEntryOverhead;
    m_counters.RXDataSize += double(d.data.size());
    const Framing::Received r = Framing::parse(d.data);
    m_counters.RXOverheadSize += double(d.data.size() - r.payload.size());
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
        m_counters.RXEmptyKeyRecords += 1;
        return false;
    }
    m_counters.LastRXMessage = d.sender.toString() + QLatin1Char(':') + payload;
    if (r.layout == Framing::Layout11) {
        m_counters.RX11Packets += 1;
        Read11Data(payload);
    } else {
        m_counters.RX10Packets += 1;
        m_counters.MessageProtocolVersion = Framing::Layout10;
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
        m_counters.RXTableFullRecords += 1;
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
    m_counters.RX10Packets = 0;
    m_counters.RX11Packets = 0;
    m_counters.MessageProtocolVersion = Framing::Layout11;
}

void SocketKlasse::SendDataUpdate()
{
    Q_EMIT updateRequested();
}
