#include "NetnsGuard.h"

#include "app/App.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/ReadFoldingStatusFileThread.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>
#include <algorithm>
#include <functional>

#include <sys/socket.h>

// The exchange socket on a real (namespaced) network: opening, options, the wire format read
// back by a plain socket with its own hand-written decoding, commands from the wire, errors.
class TestSocket : public QObject
{
    Q_OBJECT

    // Port and group of this test, apart from other tests that run in the same namespace.
    static constexpr quint16 TestPort = 29431;
    const QString TestGroup = QStringLiteral("239.255.43.1");

    std::unique_ptr<App> m_app;
    std::unique_ptr<QTemporaryDir> m_dir;

    SocketKlasse &socket() { return *app().UDPCommSocket; }

    // A plain receiver on the test port and group: what it captures is decoded below without
    // the program's framing code.
    std::unique_ptr<QUdpSocket> capture()
    {
        auto s = std::make_unique<QUdpSocket>();
        if (!s->bind(QHostAddress::AnyIPv4, TestPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return nullptr;
        if (!s->joinMulticastGroup(QHostAddress(TestGroup)))
            return nullptr;
        return s;
    }

    struct Decoded
    {
        bool ok = false;
        QString layout;
        QByteArray payload;
    };
    // payload "///" md5 [ "\\\" version ]
    static Decoded decode(const QByteArray &d)
    {
        Decoded r;
        QByteArray body = d;
        r.layout = "1.0";
        if (d.size() >= 6 && d.mid(d.size() - 6, 3) == "\\\\\\") {
            r.layout = QString::fromLatin1(d.right(3));
            body = d.left(d.size() - 6);
        }
        const int sep = body.indexOf("///");
        if (sep < 0)
            return r;
        r.payload = body.left(sep);
        r.ok = body.mid(sep + 3) == QCryptographicHash::hash(r.payload, QCryptographicHash::Md5);
        return r;
    }
    static QByteArray handFrame(const QByteArray &payload, bool layout11)
    {
        return payload + "///" + QCryptographicHash::hash(payload, QCryptographicHash::Md5) +
               (layout11 ? QByteArray("\\\\\\1.1") : QByteArray());
    }
    // The next datagram the capture socket receives whose payload does not start with `skip`
    // (the event loop runs meanwhile, so the program's socket works as usual).
    static QNetworkDatagram next(QUdpSocket &s, const QByteArray &skip = QByteArray())
    {
        QNetworkDatagram found;
        (void)QTest::qWaitFor(
            [&] {
                while (s.hasPendingDatagrams()) {
                    const QNetworkDatagram d = s.receiveDatagram();
                    if (skip.isEmpty() || !d.data().startsWith(skip)) {
                        found = d;
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }

    void addLocalClient(const QString &machine)
    {
        const QString cfg = TestSupport::writeClientFolder(
            m_dir->path() + "/client" + machine, TestSupport::clientCfg(machine),
            "Name: p9\r\nDownload time: June 1 10:00:00\r\nDue time: June 30 10:00:00\r\nProgress: 12%  [_]\r\n");
        QVERIFY(!cfg.isEmpty());
        Eigenschaften.LocalClientsArray.addRow({machine, "anon", "42", cfg});
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString why = NetnsGuard::whyNotPrivate();
        if (!why.isEmpty())
            QFAIL(qPrintable(why));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        resetEigenschaften();
        Clock::setFixedNow(Clock::totalSecondsFromFields(QDate(2024, 6, 15), QTime(12, 0, 0)));
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
        Eigenschaften.PrefID = "IDwire";
        Eigenschaften.PrefUDPPortString = QString::number(TestPort);
        Eigenschaften.PrefUDPGroupString = TestGroup;
        Eigenschaften.PrefRouterHops = 0;
        m_app = std::make_unique<App>();
    }
    void cleanup()
    {
        m_app.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void defaults()
    {
        Eigenschaften.PrefUDPPortString.clear();
        Eigenschaften.PrefUDPGroupString.clear();
        app().StartUDPComm();
        QCOMPARE(Eigenschaften.PrefUDPPortString, QString("29179"));
        QCOMPARE(Eigenschaften.PrefUDPGroupString, QString("224.0.0.0"));
        QVERIFY(socket().IsConnected());
        QCOMPARE(socket().Port(), quint16(29179));
        QCOMPARE(socket().LocalAddress(), QString("127.0.0.1"));
        QCOMPARE(socket().MessageProtocolVersion(), QString());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void hopLimit_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("hops");
        QTest::newRow("Selber Host") << 0 << 0;
        QTest::newRow("Selbes Subnetz") << 1 << 1;
        QTest::newRow("Selbe Site") << 2 << 32;
        QTest::newRow("Selbe Region") << 3 << 64;
        QTest::newRow("Selber Continent") << 4 << 128;
        QTest::newRow("Unbeschränkt") << 5 << 255;
        QTest::newRow("out of range") << 9 << 255;
        QTest::newRow("negative") << -1 << 255;
    }
    void hopLimit()
    {
        QFETCH(int, choice);
        QFETCH(int, hops);
        Eigenschaften.PrefRouterHops = choice;
        app().StartUDPComm();
        QVERIFY(socket().IsConnected());
        QCOMPARE(socket().appliedHopLimit(), hops);
    }

    // The records on the wire, decoded by hand; the sender merges its own record from the wire.
    void recordsOnTheWire()
    {
        auto cap = capture();
        QVERIFY(cap);
        addLocalClient("3");
        app().StartUDPComm();
        QVERIFY(socket().IsConnected());

        app().GlobalTimer->sendAllNow();
        QNetworkDatagram d = next(*cap);
        QVERIFY(d.isValid());
        QCOMPARE(d.senderAddress().toString(), QString("127.0.0.1"));
        QVERIFY(d.data().endsWith("\\\\\\1.1"));
        Decoded got = decode(d.data());
        QVERIFY(got.ok);
        QCOMPARE(got.layout, QString("1.1"));
        QStringList f = QString::fromUtf8(got.payload).split(';');
        QCOMPARE(f.size(), 15);
        QCOMPARE(f.mid(0, 7), QStringList({"IDwire", "127.0.0.1", "3", "anon", "42", "0", "p9"}));
        QCOMPARE(f.at(9), QString("12 %"));
        QCOMPARE(d.data().size(), got.payload.size() + 25);
        QCOMPARE(socket().counters().TXDataSize, double(d.data().size()));

        QTRY_COMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaSenderID), QString("IDwire"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaIPAddress), QString("127.0.0.1"));
        QCOMPARE(socket().counters().RX11Packets, 1);

        // A hand-made layout-"1.0" record from a peer: the next record goes out as "1.0" ...
        const QByteArray old = "10.9.9.9;5;peer;7;1;p5;March 4 07:05:09;March 9 07:05:09;5 %;-;old;1;1;0;";
        QVERIFY(cap->writeDatagram(handFrame(old, false), QHostAddress(TestGroup), TestPort) > 0);
        QTRY_COMPARE(socket().counters().RX10Packets, 1);
        QCOMPARE(socket().MessageProtocolVersion(), QString("1.0"));
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 2);
        // ... sent in answer to a hand-made "UpdateAllClients".
        QVERIFY(cap->writeDatagram(handFrame("UpdateAllClients", true), QHostAddress(TestGroup), TestPort) > 0);
        d = next(*cap, QByteArray("10.9.9.9;"));
        QVERIFY(d.data().startsWith("UpdateAllClients")); // our own request first
        d = next(*cap);
        got = decode(d.data());
        QVERIFY(got.ok);
        QCOMPARE(got.layout, QString("1.0"));
        QVERIFY(!d.data().contains("\\\\\\"));
        f = QString::fromUtf8(got.payload).split(';');
        QCOMPARE(f.mid(0, 6), QStringList({"127.0.0.1", "3", "anon", "42", "0", "p9"}));
        QCOMPARE(f.at(6), QString("Juni 1 10:00:00"));
        QCOMPARE(f.at(9), QString("-"));
        QCOMPARE(d.data().size(), got.payload.size() + 19);

        // "ResetProtocol" brings the layout back to "1.1".
        QVERIFY(cap->writeDatagram(handFrame("ResetProtocol", true), QHostAddress(TestGroup), TestPort) > 0);
        QTRY_COMPARE(socket().MessageProtocolVersion(), QString("1.1"));
        QCOMPARE(socket().counters().RX10Packets, 0);
        QCOMPARE(socket().counters().RX11Packets, 0);
        next(*cap); // the command itself
        app().GlobalTimer->sendAllNow();
        d = next(*cap);
        got = decode(d.data());
        QVERIFY(got.ok);
        QCOMPARE(got.layout, QString("1.1"));
        QVERIFY(got.payload.startsWith("IDwire;127.0.0.1;3;"));
    }

    void defectiveFromTheWire()
    {
        auto cap = capture();
        QVERIFY(cap);
        Eigenschaften.PrefRequestNilObjects = true;
        app().StartUDPComm();
        QByteArray bad = handFrame("IDx;10.1.1.1;1;u;1;1;p;0;0;1 %;h;1;1;0;", true);
        bad[0] = 'J';
        QVERIFY(cap->writeDatagram(bad, QHostAddress(TestGroup), TestPort) > 0);
        QTRY_COMPARE(Eigenschaften.DefectUDPDatagrams, 1);
        QCOMPARE(Eigenschaften.RequestedNilObjects, 1.0);
        QNetworkDatagram d = next(*cap, QByteArray("JDx"));
        QCOMPARE(decode(d.data()).payload, QByteArray("UpdateAllClients"));
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
    }

    void twoInstancesShareThePort()
    {
        app().StartUDPComm();
        SocketKlasse second(Eigenschaften);
        second.setPort(TestPort);
        second.setSendToSelf(true);
        QVERIFY(second.Connect());
        QVERIFY(second.JoinMulticastGroup(TestGroup));
        socket().GroupBroadcast("IDtwo;10.0.0.2;1;u;1;1;p;0;0;1 %;h;1;1;0;");
        QTRY_COMPARE(second.counters().RX11Packets, 1);
        QTRY_COMPARE(socket().counters().RX11Packets, 1);
    }

    // Bursts from the wire with commands among them (each ends a read pass): every record is
    // read, none waits forever.
    void burstsWithCommands()
    {
        auto cap = capture();
        QVERIFY(cap);
        app().StartUDPComm();
        int records = 0;
        for (int burst = 0; burst < 20; ++burst) {
            for (int i = 0; i < 15; ++i, ++records)
                cap->writeDatagram(
                    handFrame(QStringLiteral("ID%1;10.0.0.1;1;u;1;1;p;0;0;1 %;h;1;1;0;").arg(records % 40).toUtf8(),
                              true),
                    QHostAddress(TestGroup), TestPort);
            cap->writeDatagram(handFrame(burst % 2 ? "ResetProtocol" : "resetprotocol", true), QHostAddress(TestGroup),
                               TestPort);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(socket().counters().RXPackets, double(records + 20));
        QCOMPARE(socket().counters().RX11Packets, 0); // the last datagram was "ResetProtocol"
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 40);
        QCOMPARE(socket().counters().LostPackets, 0.0);
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 0);
    }

    // The socket asks the system for a receive buffer that holds a burst of records (the
    // system grants at most twice net.core.rmem_max). A burst sent back to back while the
    // program reads nothing is kept whole and read in a few reads, none lost.
    void burstIsKept()
    {
        auto cap = capture();
        QVERIFY(cap);
        app().StartUDPComm();
        QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
        QVERIFY(limit.open(QIODevice::ReadOnly));
        const qint64 rmemMax = limit.readAll().trimmed().toLongLong();
        QVERIFY(rmemMax > 0);
        const qint64 granted = socket().ReceiveBufferSize();
        QVERIFY2(granted >= std::min<qint64>(SocketKlasse::WantedReceiveBufferBytes, rmemMax),
                 qPrintable(QStringLiteral("granted %1, rmem_max %2").arg(granted).arg(rmemMax)));

        // A thousand records where the system grants the buffer asked for; on a machine that
        // caps it lower, as many as that buffer surely holds (a few kilobytes each at most).
        const int records = int(std::min<qint64>(1000, granted / 4096));
        QVERIFY(records >= 50);
        QSignalSpy passes(&socket(), &SocketKlasse::readPassFinished);
        for (int i = 0; i < records; ++i)
            QVERIFY(
                cap->writeDatagram(
                    handFrame(QStringLiteral("IDburst%1;10.0.0.1;1;u;1;1;p;0;0;1 %;h;1;1;0;").arg(i).toUtf8(), true),
                    QHostAddress(TestGroup), TestPort) > 0);
        QTRY_COMPARE(socket().counters().RX11Packets, records);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), records);
        QCOMPARE(socket().counters().LostPackets, 0.0);
        QVERIFY2(passes.count() <= 3, qPrintable(QString::number(passes.count())));
    }

    // The socket announces a datagram once and stays silent until it is read. When what it
    // announced is gone by the time of the delayed read (taken off the socket by anything
    // else), that read finds nothing, and still re-arms the announcement: the next datagram
    // is read.
    void emptyDelayedReadRearms()
    {
        auto cap = capture();
        QVERIFY(cap);
        app().StartUDPComm();
        QUdpSocket *udp = socket().findChild<QUdpSocket *>();
        QVERIFY(udp);
        const QTimer *delayed = socket().findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(delayed);
        const auto send = [&cap, this](const QString &id) {
            return cap->writeDatagram(handFrame((id + ";10.0.0.1;1;u;1;1;p;0;0;1 %;h;1;1;0;").toUtf8(), true),
                                      QHostAddress(TestGroup), TestPort) > 0;
        };
        // Events at once, no sleeping: the read interval may be short.
        const auto spinUntil = [](const std::function<bool()> &done) {
            QElapsedTimer t;
            t.start();
            while (!done() && t.elapsed() < 5000)
                QCoreApplication::processEvents();
            return done();
        };
        const TextTable &table = Eigenschaften.FoldingClientArray;
        QVERIFY(send("IDa"));
        QVERIFY(spinUntil([&table] { return table.rowCount() == 1; }));
        // The next datagram within the read interval: its read waits (on a slow machine one may
        // come too late and be read at once; then the next one comes soon enough).
        bool waiting = false;
        for (int i = 0; i < 20 && !waiting; ++i) {
            const int rows = table.rowCount();
            QVERIFY(send(QStringLiteral("IDb%1").arg(i)));
            QVERIFY(spinUntil([&] { return delayed->isActive() || table.rowCount() > rows; }));
            waiting = delayed->isActive();
        }
        QVERIFY(waiting);
        char buffer[2048];
        QVERIFY(::recv(int(udp->socketDescriptor()), buffer, sizeof buffer, MSG_DONTWAIT) > 0);
        const int rows = table.rowCount();
        QTRY_VERIFY(!delayed->isActive());
        QCOMPARE(table.rowCount(), rows);
        QVERIFY(send("IDc"));
        QTRY_COMPARE(table.rowCount(), rows + 1);
        QCOMPARE(table.cell(rows, FcaSenderID), QString("IDc"));
    }

    void groupNotJoined()
    {
        Eigenschaften.PrefUDPGroupString = "10.1.2.3";
        app().StartUDPComm();
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().at(0);
        QCOMPARE(box.text, QString::fromUtf8("Kann der angegebenen Multicast- Gruppe nicht beitreten. Bitte wählen Sie "
                                             "eine andere Gruppe in den Einstellungen aus."));
        QCOMPARE(box.title, QString("ProteinSentinel"));
        QCOMPARE(box.icon, MessageBox::Icon::Caution);
        QVERIFY(socket().IsConnected()); // the socket stays in use
    }

    // A port that cannot be bound: no group message, the error noted; the send timer's tick
    // notes 666 and reopens the socket once the port is free again.
    void portTakenAndReopened()
    {
        QUdpSocket blocker;
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, TestPort + 1, QUdpSocket::DontShareAddress));
        Eigenschaften.PrefUDPPortString = QString::number(TestPort + 1);
        app().StartUDPComm();
        QVERIFY(!socket().IsConnected());
        QCOMPARE(Eigenschaften.LastUDPCommError, int(QAbstractSocket::AddressInUseError));
        QVERIFY(MessageBox::shown().isEmpty());

        addLocalClient("1");
        GlobalTimerKlasse timer(Eigenschaften, app().Unitinfo, &app().exchangeLink());
        timer.Event_Action();
        QVERIFY(!socket().IsConnected());

        blocker.close();
        timer.Event_Action();
        QCOMPARE(Eigenschaften.LastUDPCommError, 666);
        QVERIFY(socket().IsConnected());
        QCOMPARE(socket().counters().TXPackets, 0.0); // nothing is sent on the reopening tick
        timer.Event_Action();
        QTRY_COMPARE(socket().counters().TXPackets, 1.0);
    }

    void reopeningStartsAfresh()
    {
        app().StartUDPComm();
        socket().GroupBroadcast("IDa;10.0.0.1;1;u;1;1;p;0;0;1 %;h;1;1;0;");
        QTRY_COMPARE(socket().counters().RX11Packets, 1);
        Eigenschaften.DefectUDPDatagrams = 3;
        Eigenschaften.RequestedNilObjects = 2;
        app().StartUDPComm();
        QCOMPARE(socket().counters().TXPackets, 0.0);
        QCOMPARE(socket().counters().RXPackets, 0.0);
        QCOMPARE(socket().counters().RX11Packets, 0);
        QCOMPARE(socket().MessageProtocolVersion(), QString());
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 3);
        QCOMPARE(Eigenschaften.RequestedNilObjects, 2.0);
    }

    // A write the network refuses reports its error and is not counted as sent.
    void writeErrorIsNoted()
    {
        app().StartUDPComm();
        socket().GroupBroadcast(QString(70000, 'x'));
        QCOMPARE(socket().counters().TXPackets, 0.0);
        QCOMPARE(Eigenschaften.LastUDPCommError, int(QAbstractSocket::DatagramTooLargeError));
    }
};

QTEST_GUILESS_MAIN(TestSocket)
#include "tst_socket.moc"
