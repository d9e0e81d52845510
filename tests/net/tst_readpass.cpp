#include "app/App.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/ReadFoldingStatusFileThread.h"
#include "net/Framing.h"
#include "net/RecordMerge.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "platform/DockTile.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"
#include "support/FakeDatagramPort.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/FensterMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The read pass, the commands, the counters and the layout fallback of the exchange socket,
// on a socket over a stand-in for the system's socket (the wire itself is tested in test_socket).
// The cases about what the application does after a pass (tile, list, send timer) run with the
// application, which then owns the socket.
class TestReadPass : public QObject
{
    Q_OBJECT

    std::unique_ptr<App> m_app;             // only in the cases that need it
    std::unique_ptr<SocketKlasse> m_socket; // the socket while no application owns it
    QTemporaryDir m_dir;
    FakeDatagramPort *m_port = nullptr; // the current socket's

    SocketKlasse &socket() { return m_app ? *m_app->UDPCommSocket : *m_socket; }

    // A new connected socket in place of the current one.
    void newSocket(qsizetype maxQueuedBytes = SocketKlasse::MaxQueuedBytes, bool sendToSelf = false)
    {
        auto s = FakeDatagramPort::socket(Eigenschaften, &m_port, maxQueuedBytes);
        s->setSendToSelf(sendToSelf);
        QVERIFY(s->Connect());
        if (m_app)
            m_app->setSocket(std::move(s));
        else
            m_socket = std::move(s);
    }
    void withApp()
    {
        m_app = std::make_unique<App>();
        m_app->setSocket(std::move(m_socket));
    }
    SocketCounters counters() { return socket().counters(); }

    static QString record11(const QString &sender, const QString &machine, const QString &progress = "45 %")
    {
        return QStringList{sender,       "10.0.0.1", machine, "anon", "42",    "1", "p1", "3800000000",
                           "3800000100", progress,   "host",  "99.5", "97.25", "3", ""}
            .join(';');
    }
    static QString record10(const QString &address, const QString &machine)
    {
        return QStringList{address, machine, "anon", "42",    "1", "p1", "March 4 07:05:09", "March 9 07:05:09", "45 %",
                           "-",     "host",  "99.5", "97.25", "3", ""}
            .join(';');
    }
    static QByteArray frame(const QString &payload, const QString &layout = "1.1")
    {
        return Framing::frame(payload.toUtf8(), layout);
    }
    static int countPayload(const QList<QByteArray> &datagrams, const QString &payload)
    {
        int n = 0;
        for (const QByteArray &d : datagrams)
            if (Framing::parse(d).payload == payload.toUtf8())
                ++n;
        return n;
    }

    // One local client whose unitinfo.txt exists.
    void addLocalClient(const QString &machine)
    {
        const QString cfg = TestSupport::writeClientFolder(
            m_dir.path() + "/client" + machine, TestSupport::clientCfg(machine),
            "Name: p1\nDownload time: June 1 10:00:00\nDue time: June 9 10:00:00\nProgress: 45%  [____]\n");
        QVERIFY(!cfg.isEmpty());
        Eigenschaften.LocalClientsArray.addRow({machine, "anon", "42", cfg});
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        resetEigenschaften();
        Clock::setFixedNow(3800000000);
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
        Eigenschaften.PrefID = "IDself";
        Eigenschaften.PrefUDPGroupString = "224.0.0.0";
        newSocket();
    }
    void cleanup()
    {
        // A pass still under way would read the next case's rows.
        if (m_app)
            QTRY_COMPARE(m_app->GlobalTimer->pendingPasses(), 0);
        m_app.reset();
        m_socket.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void sentSizes_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("size");
        QTest::newRow("1.1") << "1.1" << 65;
        QTest::newRow("1.0") << "1.0" << 59;
    }
    void sentSizes()
    {
        QFETCH(QString, layout);
        QFETCH(int, size);
        const QString payload = "ID3600000000123;10.0.0.1;1;anon;0;1;p1;3";
        QCOMPARE(payload.size(), 40);
        socket().setMessageProtocolVersion(layout);
        socket().GroupBroadcast(payload);
        QCOMPARE(m_port->written, QList<QByteArray>{Framing::frame(payload.toUtf8(), layout)});
        QCOMPARE(counters().TXPackets, 1.0);
        QCOMPARE(counters().TXDataSize, double(size));
        QCOMPARE(counters().TXOverheadSize, double(size - 40));
    }

    void broadcastWhileNotConnected()
    {
        FakeDatagramPort *port = nullptr;
        auto s = FakeDatagramPort::socket(Eigenschaften, &port);
        QCOMPARE(s->MessageProtocolVersion(), QString());
        s->GroupBroadcast("UpdateAllClients");
        QCOMPARE(s->MessageProtocolVersion(), QString("1.1"));
        QCOMPARE(s->counters().TXPackets, 0.0);
        QCOMPARE(s->counters().TXDataSize, 0.0);
        QVERIFY(port->written.isEmpty());
    }

    void recordIsMerged()
    {
        const QString payload = record11("IDpeer", "1");
        const QByteArray d = frame(payload);
        QSignalSpy finished(&socket(), &SocketKlasse::readPassFinished);
        m_port->receive(d, "10.0.0.1");
        QCOMPARE(socket().PacketsAvailable(), 1);
        socket().ReadData();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(counters().RXPackets, 1.0);
        QCOMPARE(counters().LostPackets, 0.0);
        QCOMPARE(counters().RXDataSize, double(d.size()));
        QCOMPARE(counters().RXOverheadSize, double(d.size() - payload.size()));
        QCOMPARE(counters().RX11Packets, 1);
        QCOMPARE(counters().RX10Packets, 0);
        QCOMPARE(counters().LastRXMessage, "10.0.0.1:" + payload);
        QCOMPARE(socket().MessageProtocolVersion(), QString());
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaSenderID), QString("IDpeer"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaLastUpdateTime), QString("3800000000"));
    }

    // A layout-"1.1" merge redraws the dock icon (which takes the highest progress of the
    // table); a layout-"1.0" merge does not.
    void dockIconAfter11Merge()
    {
        withApp();
        Eigenschaften.PrefDockMode = 2; // the tray shows the highest progress
        m_port->receive(frame(record10("10.0.0.2", "1"), "1.0"));
        socket().ReadData();
        QCOMPARE(m_app->trayBadge().percent, std::nullopt);
        m_port->receive(frame(record11("IDpeer", "1", "45 %")));
        socket().ReadData();
        QCOMPARE(m_app->trayBadge().percent, std::optional<int>(45));

        // Many records in one pass: the tile follows the table once, at the end of the pass.
        QSignalSpy tileChanges(&DockTile::instance(), &DockTile::changed);
        for (int p : {50, 60, 70})
            m_port->receive(frame(record11("IDpeer" + QString::number(p), "1", QString::number(p) + " %")));
        socket().ReadData();
        QCOMPARE(m_app->trayBadge().percent, std::optional<int>(70));
        QVERIFY(m_app->trayBadge().lines.value(2).startsWith(QStringLiteral("3. 50 %")));
        QCOMPARE(tileChanges.size(), 1);
    }

    // An open main list follows the rows a pass merged, without rebuilding the whole list.
    void mergedRowsReachTheOpenList()
    {
        withApp();
        Eigenschaften.PrefMainListBoxEnabledColums = "False,True,False,True,False,False,True,";
        FensterMain *main = FensterMain::instance();
        QTRY_VERIFY(!main->clientList()->rebuildScheduled());
        const int rebuilds = main->clientList()->rebuildCount();
        for (const char *id : {"IDa", "IDb", "IDc"})
            m_port->receive(frame(record11(id, "1")));
        socket().ReadData();
        QTRY_COMPARE(main->clientList()->model()->rowCount(), 3);
        QCOMPARE(main->clientList()->rebuildCount(), rebuilds);
        QVERIFY(main->clientList()->rowUpdateCount() > 0);
        main->close();
    }

    // A pass that merged nothing (defective datagrams, a command that changes nothing shown)
    // changes nothing downstream: no list update, no tile.
    void passWithoutRecordsChangesNothing()
    {
        withApp();
        Eigenschaften.PrefDockMode = 2;
        Eigenschaften.PrefMainListBoxEnabledColums = "False,True,False,True,False,False,True,";
        m_port->receive(frame(record11("IDa", "1", "60 %")));
        socket().ReadData();
        FensterMain *main = FensterMain::instance();
        QTRY_VERIFY(!main->clientList()->rebuildScheduled() && !main->clientList()->rowUpdatePending());
        QSignalSpy tile(&DockTile::instance(), &DockTile::changed);
        const int rebuilds = main->clientList()->rebuildCount();
        const int updates = main->clientList()->rowUpdateCount();

        QByteArray bad = frame(record11("IDb", "1"));
        bad[bad.size() - 7] = char(bad.at(bad.size() - 7) ^ 0x55);
        m_port->receive(bad);
        m_port->receive("garbage");
        socket().ReadData();
        m_port->receive(frame("ResetProtocol")); // already "1.1": nothing shown changes
        socket().ReadData();
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 2);
        QVERIFY(!main->clientList()->rebuildScheduled());
        QVERIFY(!main->clientList()->rowUpdatePending());
        QCOMPARE(main->clientList()->rebuildCount(), rebuilds);
        QCOMPARE(main->clientList()->rowUpdateCount(), updates);
        QCOMPARE(tile.count(), 0);

        // A record that merges is followed: the list updates its row (dates are decided per
        // value, so a layout-"1.0" record changes no other row).
        m_port->receive(frame(record10("10.0.0.2", "1"), "1.0"));
        socket().ReadData();
        QTRY_VERIFY(main->clientList()->rowUpdateCount() > updates);
        main->close();
    }

    void layoutFallback_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        const QString r = record10("10.0.0.2", "7");
        QTest::newRow("1.0 record") << frame(r, "1.0");
        QTest::newRow("unknown trailer version") << QByteArray(frame(r, "1.0") + "\\\\\\2.0");
    }
    void layoutFallback()
    {
        QFETCH(QByteArray, datagram);
        withApp();
        m_port->receive(datagram);
        socket().ReadData();
        QCOMPARE(counters().RX10Packets, 1);
        QCOMPARE(counters().RX11Packets, 0);
        QCOMPARE(counters().RXUnknownPackets, 0);
        QCOMPARE(socket().MessageProtocolVersion(), QString("1.0"));
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaIPAddress), QString("10.0.0.2"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaDownloadTime), QString::fromUtf8("März 4 07:05:09"));

        // The next record this instance builds goes out in layout "1.0" ...
        addLocalClient("5");
        m_app->GlobalTimer->sendAllNow();
        QCOMPARE(m_port->written.size(), 1);
        Framing::Received sent = Framing::parse(m_port->written.constLast());
        QVERIFY(sent.verified);
        QVERIFY(!sent.hadTrailer);
        QCOMPARE(QString::fromUtf8(sent.payload).section(';', 0, 1), QString("127.0.0.1;5"));

        // ... until "ResetProtocol", which touches nothing but the layout and the read counters.
        const double defects = Eigenschaften.DefectUDPDatagrams;
        const QString last = counters().LastRXMessage;
        const QByteArray reset = frame("ResetProtocol", "1.0");
        m_port->receive(reset);
        socket().ReadData();
        QCOMPARE(counters().RX10Packets, 0);
        QCOMPARE(counters().RX11Packets, 0);
        QCOMPARE(socket().MessageProtocolVersion(), QString("1.1"));
        QCOMPARE(counters().RXPackets, 2.0);
        QCOMPARE(counters().RXDataSize, double(datagram.size() + reset.size()));
        QCOMPARE(counters().LastRXMessage, last);
        QCOMPARE(double(Eigenschaften.DefectUDPDatagrams), defects);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);

        m_app->GlobalTimer->sendAllNow();
        sent = Framing::parse(m_port->written.constLast());
        QVERIFY(sent.verified);
        QCOMPARE(sent.layout, QString("1.1"));
        QCOMPARE(QString::fromUtf8(sent.payload).section(';', 0, 2), QString("IDself;127.0.0.1;5"));
    }

    void commandsIgnoreLetterCase()
    {
        for (int i = 0; i < 3; ++i)
            m_port->receive(frame(record10("10.0.0.2", "1"), "1.0"));
        socket().ReadData();
        QCOMPARE(counters().RX10Packets, 3);
        Eigenschaften.FoldingClientArray.clear();
        m_port->receive(frame("resetprotocol"));
        socket().ReadData();
        QCOMPARE(counters().RX10Packets, 0);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
    }

    void defective_data()
    {
        QTest::addColumn<bool>("requestNil");
        QTest::newRow("without requests") << false;
        QTest::newRow("with requests") << true;
    }
    void defective()
    {
        QFETCH(bool, requestNil);
        Eigenschaften.PrefRequestNilObjects = requestNil;
        QByteArray bad = frame(record11("IDpeer", "1"));
        bad[bad.size() - 7] = char(bad.at(bad.size() - 7) ^ 0x55); // a digest byte
        m_port->receive(bad);
        socket().ReadData();
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        QCOMPARE(counters().RX11Packets, 0);
        QCOMPARE(Eigenschaften.RequestedNilObjects, requestNil ? 1.0 : 0.0);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), requestNil ? 1 : 0);
    }

    // A correctly framed record far larger than any status record is not stored.
    void oversizedRecordIsDefective()
    {
        QStringList fields = record11("IDbig", "1").split(';');
        fields[6] = QString(SocketKlasse::MaxAcceptedDatagramSize, QLatin1Char('p'));
        m_port->receive(frame(fields.join(';')));
        m_port->receive(frame(record11("IDsmall", "1")));
        socket().ReadData();
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaSenderID), QStringLiteral("IDsmall"));
    }

    // One bad datagram, or many, cause at most one request per ten seconds, also across a
    // reopened socket; every request that was due is counted, also those held back and those
    // that could not be sent.
    void requestsAreLimited()
    {
        Eigenschaften.PrefRequestNilObjects = true;
        for (int i = 0; i < 5; ++i)
            m_port->receive(QByteArray("garbage") + QByteArray::number(i));
        socket().ReadData();
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 5);
        QCOMPARE(Eigenschaften.RequestedNilObjects, 5.0);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), 1);

        Clock::advance(9);
        newSocket();
        socket().ReadData(); // finds nothing: a lost read
        QCOMPARE(counters().LostPackets, 1.0);
        QCOMPARE(Eigenschaften.RequestedNilObjects, 6.0);
        QVERIFY(m_port->written.isEmpty());

        Clock::advance(1);
        m_port->receive("garbage");
        socket().ReadData();
        QCOMPARE(Eigenschaften.RequestedNilObjects, 7.0);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), 1);
        QCOMPARE(Eigenschaften.DefectUDPDatagrams, 6);

        // Due but not sendable (the socket is closed): counted all the same.
        Clock::advance(10);
        m_port->receive("garbage");
        socket().Close();
        socket().ReadData();
        QCOMPARE(Eigenschaften.RequestedNilObjects, 8.0);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), 1);
    }

    void lostRead()
    {
        socket().ReadData();
        QCOMPARE(counters().RXPackets, 1.0);
        QCOMPARE(counters().LostPackets, 1.0);
        QCOMPARE(Eigenschaften.RequestedNilObjects, 0.0);
    }

    // "UpdateAllClients" sends every local record at once, restarts the send period and ends the
    // pass; the datagrams behind it wait for the next pass. The main list is rebuilt once per pass.
    void updateAllClientsEndsThePass()
    {
        withApp();
        addLocalClient("1");
        m_app->GlobalTimer->setPeriod(600000);
        QCOMPARE(m_app->GlobalTimer->mode(), 0);

        m_port->receive(frame("UpdateAllClients"));
        m_port->receive(frame(record11("IDa", "1")));
        m_port->receive(frame(record11("IDb", "1")));
        m_port->receive(frame(record11("IDc", "1")));
        QSignalSpy finished(&socket(), &SocketKlasse::readPassFinished);
        socket().ReadData();
        QCOMPARE(counters().RXPackets, 1.0);
        QCOMPARE(socket().PacketsAvailable(), 3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        QCOMPARE(m_app->GlobalTimer->mode(), 2);
        QVERIFY(m_app->GlobalTimer->remainingTime() > 590000);

        QTRY_COMPARE(counters().RX11Packets, 3);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(socket().PacketsAvailable(), 0);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 3);
        QTRY_COMPARE(m_port->written.size(), 1);
        QCOMPARE(QString::fromUtf8(Framing::parse(m_port->written.at(0)).payload).section(';', 0, 2),
                 QString("IDself;127.0.0.1;1"));
    }

    // A flood of "UpdateAllClients" (forged or not) is no amplifier: the first is answered at
    // once; those that come while its pass runs or within a second of it fold into one pass
    // after it, and every request is answered.
    void updateRequestsFold()
    {
        withApp();
        addLocalClient("1");
        addLocalClient("2");
        QTimer *fold = m_app->GlobalTimer->findChild<QTimer *>(QStringLiteral("updateFoldTimer"));
        QVERIFY(fold);
        const auto records = [this] { return m_port->written.size(); };
        // The fold timer's wait is real time; here it ends at once and the moved clock decides.
        const auto endWait = [fold] {
            if (fold->isActive())
                fold->start(0);
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
        };

        for (int i = 0; i < 50; ++i)
            m_port->receive(frame("UpdateAllClients"));
        socket().ReadData();
        QTRY_COMPARE(socket().PacketsAvailable(), 0);
        QTRY_COMPARE(m_app->GlobalTimer->pendingPasses(), 0);
        QCOMPARE(records(), 2); // one pass, at once
        QVERIFY(m_app->GlobalTimer->updateRequestWaiting());
        endWait();
        QCOMPARE(records(), 2); // no second has passed

        Clock::advance(1);
        endWait();
        QTRY_COMPARE(records(), 4); // the 49 others: one pass
        QTRY_COMPARE(m_app->GlobalTimer->pendingPasses(), 0);
        QVERIFY(!m_app->GlobalTimer->updateRequestWaiting());
        endWait();
        QCOMPARE(records(), 4);

        // A request a second after the last answer is answered at once, the period restarted.
        Clock::advance(1);
        m_app->GlobalTimer->setPeriod(600000);
        m_port->receive(frame("UpdateAllClients"));
        socket().ReadData();
        QCOMPARE(m_app->GlobalTimer->mode(), 2);
        QVERIFY(m_app->GlobalTimer->remainingTime() > 590000);
        QTRY_COMPARE(records(), 6);
        QVERIFY(!fold->isActive());
    }

    // A request while another pass (the timer's) runs is answered after that pass.
    void updateRequestAfterRunningPass()
    {
        withApp();
        addLocalClient("1");
        addLocalClient("2");
        m_app->GlobalTimer->TimerActionMethode();
        m_port->receive(frame("UpdateAllClients"));
        socket().ReadData();
        QCOMPARE(m_app->GlobalTimer->pendingPasses(), 1);
        QVERIFY(m_app->GlobalTimer->updateRequestWaiting());
        QTRY_COMPARE(m_port->written.size(), 4);
        QTRY_COMPARE(m_app->GlobalTimer->pendingPasses(), 0);
        QVERIFY(!m_app->GlobalTimer->updateRequestWaiting());
    }

    // Own records come back through the socket like everybody else's.
    void ownRecordsComeBack()
    {
        withApp();
        addLocalClient("1");
        addLocalClient("2");
        newSocket(SocketKlasse::MaxQueuedBytes, true);
        socket().UpdateAll();
        QTRY_COMPARE(Eigenschaften.FoldingClientArray.rowCount(), 2);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaSenderID), QString("IDself"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(1, FcaMachineID), QString("2"));
    }

    void emptyKeyIgnored_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::newRow("1.1 without sender ID") << frame(record11("", "1"));
        QTest::newRow("1.0 without address") << frame(record10("", "1"), "1.0");
        QTest::newRow("empty payload") << frame("");
    }
    void emptyKeyIgnored()
    {
        QFETCH(QByteArray, datagram);
        m_port->receive(datagram);
        socket().ReadData();
        QCOMPARE(counters().RXEmptyKeyRecords, 1.0);
        QCOMPARE(counters().RX10Packets + counters().RX11Packets, 0);
        QCOMPARE(socket().MessageProtocolVersion(), QString());
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
    }

    void tableFullIsCounted()
    {
        for (int i = 0; i < RecordMerge::MaxFoldingClientRows; ++i)
            Eigenschaften.FoldingClientArray.addRow({QStringLiteral("ID%1").arg(i), "10.0.0.1", "1"});
        m_port->receive(frame(record11("IDnew", "1")));
        m_port->receive(frame(record11("ID5", "1")));
        socket().ReadData();
        QCOMPARE(counters().RXTableFullRecords, 1.0);
        QCOMPARE(counters().RX11Packets, 2);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), RecordMerge::MaxFoldingClientRows);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(5, FcaUserName), QString("anon"));
    }

    // A flood fills the receive queue only up to its byte limit; the rest is counted as lost.
    // The queue is read in slices with the event loop running in between, and a pass ends
    // after DatagramsPerPass reads (the rest is read by the next pass).
    void floodIsBounded()
    {
        auto datagram = [](int i) {
            return frame(record11(QStringLiteral("ID%1").arg(i % 50, 2, 10, QLatin1Char('0')), "1"));
        };
        const int fit = SocketKlasse::DatagramsPerPass + 76;
        const int extra = 33;
        newSocket(fit * (datagram(0).size() + SocketKlasse::QueueEntryOverhead));
        QSignalSpy finished(&socket(), &SocketKlasse::readPassFinished);
        for (int i = 0; i < fit + extra; ++i)
            m_port->receive(datagram(i));
        QCOMPARE(socket().PacketsAvailable(), fit);
        QCOMPARE(counters().LostPackets, double(extra));
        socket().ReadData();
        QCOMPARE(counters().RX11Packets, SocketKlasse::DatagramsPerTurn);
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE(counters().RX11Packets, fit);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 50);
        QCOMPARE(counters().RXPackets, double(fit + extra));
        // What was read makes room again, for as many as the queue held.
        m_port->receive(datagram(0));
        QCOMPARE(socket().PacketsAvailable(), 1);
        for (int i = 1; i < fit; ++i)
            m_port->receive(datagram(i));
        QCOMPARE(socket().PacketsAvailable(), fit);
        QCOMPARE(counters().LostPackets, double(extra));
    }

    // A datagram dropped because the queue is full is lost like one that never came: its
    // bytes and overhead count, and with requests on it asks for fresh data (at most once per
    // ten seconds).
    void droppedDatagramsAreLost_data() { defective_data(); }
    void droppedDatagramsAreLost()
    {
        QFETCH(bool, requestNil);
        Eigenschaften.PrefRequestNilObjects = requestNil;
        const QString payload = record11("IDa", "1");
        const QByteArray d = frame(payload);
        newSocket(2 * (d.size() + SocketKlasse::QueueEntryOverhead));
        for (int i = 0; i < 5; ++i)
            m_port->receive(d);
        QCOMPARE(socket().PacketsAvailable(), 2);
        QCOMPARE(counters().LostPackets, 3.0);
        QCOMPARE(counters().RXDataSize, 3.0 * d.size());
        QCOMPARE(counters().RXOverheadSize, 3.0 * (d.size() - payload.size()));
        QCOMPARE(Eigenschaften.RequestedNilObjects, requestNil ? 3.0 : 0.0);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), requestNil ? 1 : 0);
        Clock::advance(10);
        m_port->receive(d);
        QCOMPARE(countPayload(m_port->written, "UpdateAllClients"), requestNil ? 2 : 0);
    }

    // However many records of a row a pass merges, the row is reported once, in the order
    // first merged.
    void oneReportPerRow()
    {
        QSignalSpy merged(&socket(), &SocketKlasse::recordsMerged);
        m_port->receive(frame(record11("IDa", "1", "10 %")));
        m_port->receive(frame(record11("IDb", "1")));
        m_port->receive(frame(record11("IDa", "1", "11 %")));
        socket().ReadData();
        QCOMPARE(merged.count(), 1);
        QCOMPARE(merged.at(0).at(0).value<QList<int>>(), (QList<int>{0, 1}));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaProgress), QString("11 %"));
    }

    // Reads are gathered only for as long as the receive buffer the system granted holds what
    // arrives meanwhile.
    void readInterval_data()
    {
        QTest::addColumn<int>("granted");
        QTest::addColumn<int>("interval");
        const int wanted = SocketKlasse::WantedReceiveBufferBytes;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("a quarter") << wanted / 4 << 62;
        QTest::newRow("the whole") << wanted << 250;
        QTest::newRow("twice") << 2 * wanted << 250;
    }
    void readInterval()
    {
        QFETCH(int, granted);
        QFETCH(int, interval);
        QCOMPARE(SocketKlasse::readIntervalMs(granted), interval);
    }

    // The records of a full table at once (what "UpdateAllClients" brings on a big LAN) all
    // wait in the queue; none is lost.
    void fullTableBurstIsKept()
    {
        const int clients = RecordMerge::MaxFoldingClientRows;
        for (int i = 0; i < clients; ++i)
            m_port->receive(frame(record11(QStringLiteral("IDpeer%1").arg(i), "1")));
        QCOMPARE(socket().PacketsAvailable(), clients);
        QCOMPARE(counters().LostPackets, 0.0);
        socket().ReadData();
        QTRY_COMPARE_WITH_TIMEOUT(counters().RX11Packets, clients, 60000);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), clients);
    }

    void sendDataUpdateBeforeTheTimerRuns()
    {
        withApp();
        addLocalClient("1");
        QCOMPARE(m_app->GlobalTimer->mode(), 0);
        m_port->receive(frame("UpdateAllClients"));
        socket().ReadData();
        QTRY_COMPARE(m_port->written.size(), 1);
    }
};

QTEST_MAIN(TestReadPass)
#include "tst_readpass.moc"
