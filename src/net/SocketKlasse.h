#pragma once

#include "net/DatagramPort.h"
#include "net/RecordMerge.h"
#include "net/SocketCounters.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>

class QTimer;
struct EigenschaftenState;

// The multicast exchange socket. Frames and sends payloads (status records and the two
// commands), reads and verifies received datagrams, carries out the commands, merges verified
// status records into the FoldingClientArray of the state it was made with and keeps the
// traffic counters that the statistics window shows. What it merged, and a peer's request for
// everybody's status, it reports by signals. The application replaces the socket whenever it
// reopens it, so its counters start from zero with every opening.
class SocketKlasse : public QObject
{
    Q_OBJECT
public:
    // Works on the system's UDP socket unless it is given another port. Its receive queue
    // holds at most maxQueuedBytes.
    explicit SocketKlasse(EigenschaftenState &state, std::unique_ptr<DatagramPort> port = makeUdpPort(),
                          qsizetype maxQueuedBytes = MaxQueuedBytes);
    ~SocketKlasse() override;

    // Commands, the payloads compared without regard to letter case.
    static inline const QString CommandUpdateAllClients = QStringLiteral("UpdateAllClients");
    static inline const QString CommandResetProtocol = QStringLiteral("ResetProtocol");

    // The counters of this socket and its sending layout, as they stand now.
    SocketCounters counters() const { return m_counters; }
    // Layout used for sending: empty in a new socket, then "1.0" or "1.1" (the status-file
    // reader sets it before each record).
    const QString &MessageProtocolVersion() const { return m_counters.MessageProtocolVersion; }
    void setMessageProtocolVersion(const QString &layout) { m_counters.MessageProtocolVersion = layout; }

    // Set-up, in the order App::StartUDPComm uses them.
    void setRouterHops(int hops) { m_routerHops = hops; }
    int RouterHops() const { return m_routerHops; }
    // The hop limit the bound socket really uses (-1 while not bound).
    int appliedHopLimit() const;
    void setPort(quint16 port) { m_portNumber = port; }
    // The bound port while connected, else the configured one.
    quint16 Port() const;
    void setSendToSelf(bool on) { m_sendToSelf = on; }
    bool SendToSelf() const { return m_sendToSelf; }
    // Binds the port (address shared with other instances on this computer). True when bound.
    bool Connect();
    // True when the group was joined.
    bool JoinMulticastGroup(const QString &group);

    bool IsConnected() const;
    // Datagrams received and not yet read.
    int PacketsAvailable() const;
    // The receive buffer the system granted (bytes; 0 while not bound).
    int ReceiveBufferSize() const;
    // The address peers know this computer by (the interface with the multicast route).
    QString LocalAddress() const;
    // The last error of the socket (QAbstractSocket::SocketError), 0 before any.
    int LastErrorCode() const;
    void Close();

    // Frames one payload and sends it to the group, if connected.
    void GroupBroadcast(const QString &payload);
    // One read pass over the waiting datagrams.
    void ReadData();
    // Asks every instance (this one included) to send its status at once.
    void UpdateAll();
    // The two command actions: ResetProtocol goes back to layout "1.1"; SendDataUpdate asks
    // for this computer's status now (updateRequested).
    void ResetProtocol();
    void SendDataUpdate();

    void Event_Error(QAbstractSocket::SocketError error);
    void Event_DataAvailable();

    // The receive queue holds datagrams read from the system and not yet merged, at most this
    // many bytes (each datagram counted with QueueEntryOverhead for its bookkeeping): room for
    // the records of a full table at once (an "UpdateAllClients" on a big LAN), while a flood
    // cannot use up memory. More are dropped, lost like a datagram that never came.
    static constexpr qsizetype MaxQueuedBytes = 8 * 1024 * 1024;
    static constexpr qsizetype QueueEntryOverhead = 64;
    // What the socket asks the system to hold for it between two reads: a burst of a
    // thousand records and more. The system grants at most net.core.rmem_max (twice that,
    // for its own bookkeeping); ReceiveBufferSize() tells what it granted.
    static constexpr int WantedReceiveBufferBytes = 4 * 1024 * 1024;
    // Every read wakes the program up, which costs more than the datagram itself: datagrams
    // that arrive close together are read together, at most one read of the socket per this
    // many milliseconds while the system keeps what arrives meanwhile. A datagram after a
    // quiet spell is read at once; the interval shrinks with a receive buffer smaller than the
    // one asked for, and after a read that took a large part of the buffer (a burst) the next
    // one comes at once, so that nothing is lost for it.
    static constexpr int ReadIntervalMs = 250;
    // The interval for a receive buffer of `grantedBytes` as the system reports it: in
    // proportion to the buffer asked for, never above ReadIntervalMs.
    static int readIntervalMs(int grantedBytes);
    // A read pass reads at most this many datagrams before it ends, so that the windows still
    // refresh during a flood; the rest is read by the next pass.
    static constexpr int DatagramsPerPass = 1024;
    // The largest UDP payload over IPv4.
    static constexpr int MaxDatagramSize = 65507;
    // A status record is a few hundred bytes; a longer datagram is taken as defective, so that
    // 10,000 rows of forged records cannot hold more than a few tens of megabytes.
    static constexpr int MaxAcceptedDatagramSize = 4096;
    // A read pass reads this many datagrams per event-loop pass before it lets other events run.
    static constexpr int DatagramsPerTurn = 64;
    // Update requests caused by lost or defective datagrams: at most one per this many seconds
    // (the time of the last one is kept in the state, so that reopening does not lift it).
    static constexpr qint64 NilRequestIntervalSeconds = 10;

Q_SIGNALS:
    // Status records were merged in this read pass, into these rows of FoldingClientArray
    // (each row once, in the order first merged); `layout11` when one was in layout "1.1".
    // Emitted when the pass ends, before readPassFinished.
    void recordsMerged(const QList<int> &rows, bool layout11);
    // A read pass ended (also when a command ended it); open windows refresh.
    void readPassFinished();
    // A peer asked every instance for its status ("UpdateAllClients"): this computer's status
    // goes out now and the send period starts afresh.
    void updateRequested();

private:
    struct Pending
    {
        QByteArray data;
        QHostAddress sender;
    };

    // Moves what the system holds into the queue; returns the bytes read.
    qint64 drain();
    void drainAndRead();
    // The read pass follows in a later event-loop pass.
    void scheduleRead();
    void enqueue(QByteArray data, const QHostAddress &sender);
    // One read of the pass; true when a command ends the pass.
    bool readOne();
    void continuePass();
    void finishPass();
    void requestAfterLoss();
    void Read10Data(const QString &payload);
    void Read11Data(const QString &payload);
    void noteMerged(const RecordMerge::Result &result);

    EigenschaftenState &m_state;
    RecordMerge::RowIndex m_index;
    QList<int> m_mergedRows; // rows merged in this pass, in order
    QSet<int> m_mergedSeen;
    SocketCounters m_counters;
    DatagramPort *m_port; // a child
    std::deque<Pending> m_queue;
    qsizetype m_queuedBytes = 0;
    const qsizetype m_maxQueuedBytes;
    QTimer *m_drainTimer = nullptr;
    QElapsedTimer m_sinceDrain;
    int m_grantedBuffer = 0;               // the receive buffer's size as the system reports it
    int m_readIntervalMs = ReadIntervalMs; // for the receive buffer granted
    qint64 m_lastDrainBytes = 0;
    qint64 m_turnNow = 0; // the receive time of the records of this turn of the pass
    bool m_passActive = false;
    int m_passRead = 0;
    bool m_readScheduled = false;
    bool m_layout11Merged = false; // a layout-"1.1" record was merged in this pass
    int m_routerHops = 0;
    quint16 m_portNumber = 0;
    bool m_sendToSelf = false;
};
