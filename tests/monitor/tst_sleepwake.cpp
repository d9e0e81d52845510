// Sleep and wake against a stand-in logind on a private bus (dbus-run-session), with the
// program's real multicast socket inside a private network namespace: the sleeping state of
// every local client goes out before the sleep inhibitor is released, and waking asks every
// instance for fresh data.

#include "app/App.h"
#include "integration/ProgramRun.h"
#include "monitor/GlobalTimerKlasse.h"
#include "monitor/WakeNotifierClass.h"
#include "net/Framing.h"
#include "net/SocketKlasse.h"
#include "platform/MessageBox.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"
#include "support/FakeDatagramPort.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

const QString Port = QStringLiteral("29391");
const QString Group = QStringLiteral("239.255.42.42");

// One private bus with the stand-in logind on it.
class FakeBus
{
public:
    bool start(bool withLogin1)
    {
        m_process.setProgram(QStringLiteral("dbus-run-session"));
        QStringList args{QStringLiteral("--"), QStringLiteral(FAKE_LOGIND)};
        if (!withLogin1)
            args.append(QStringLiteral("--no-login1"));
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted())
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                qWarning("%s", m_process.readAllStandardError().constData());
                return false;
            }
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("READY ")))
            return false;
        address = line.mid(6);
        return !address.isEmpty();
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel(); // the stand-in ends, and the bus with it
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    ~FakeBus() { stop(); }

    QVariant control(const QString &method, const QVariantList &args = {})
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("test-control"));
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/control"),
                                           QStringLiteral("org.proteinsentinel.test.FakeLogin1"), method);
        call.setArguments(args);
        const QDBusMessage reply = bus.call(call);
        return reply.arguments().value(0);
    }
    bool held() { return control(QStringLiteral("InhibitorHeld")).toBool(); }
    void emitPrepareForSleep(bool start) { control(QStringLiteral("EmitPrepareForSleep"), {start}); }

    QString address;

private:
    QProcess m_process;
};

struct Payload
{
    QString text;
    QStringList fields() const { return text.split(u';'); }
};

} // namespace

class TestSleepWake : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeBus m_bus;
    std::unique_ptr<App> m_app;
    QUdpSocket m_listener;
    QList<Payload> m_heard;

    QString client(const QString &name, const QString &machine)
    {
        return TestSupport::writeClientFolder(m_dir.filePath(name), TestSupport::clientCfg(machine, "anna", "42"),
                                              "Name: P2653 R14 C7 G51\nDownload time: January 1 00:00:01\nDue time: "
                                              "December 31 23:59:59\nProgress: 45%\n");
    }

    QList<QStringList> heardRecords() const
    {
        QList<QStringList> out;
        for (const Payload &p : m_heard)
            if (p.text.count(u';') >= 14)
                out.append(p.fields());
        return out;
    }
    int heardCommands(const QString &command) const
    {
        int n = 0;
        for (const Payload &p : m_heard)
            n += p.text == command ? 1 : 0;
        return n;
    }

    // A notifier as the application makes it: wired to the send timer.
    static WakeNotifierClass &makeNotifier()
    {
        app().setWakeNotifier(std::make_unique<WakeNotifierClass>(Eigenschaften, &app().exchangeLink()));
        return *app().WakeNotifier;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // This test opens the program's multicast socket: only in a private namespace.
        QVERIFY2(ProgramRun::inPrivateNetworkNamespace(),
                 "run inside a private network namespace (scripts/netns.sh), not on the host's network");
        QVERIFY(m_dir.isValid());
        MessageBox::setTestMode(true);
        QVERIFY2(m_bus.start(true), "dbus-run-session with the stand-in logind did not start");

        QVERIFY(m_listener.bind(QHostAddress::AnyIPv4, Port.toUShort(),
                                QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QVERIFY(m_listener.joinMulticastGroup(QHostAddress(Group)));
        connect(&m_listener, &QUdpSocket::readyRead, this, [this] {
            while (m_listener.hasPendingDatagrams()) {
                const Framing::Received r = Framing::parse(m_listener.receiveDatagram().data());
                if (r.verified)
                    m_heard.append({QString::fromUtf8(r.payload)});
            }
        });
    }

    void cleanupTestCase() { m_bus.stop(); }

    void init()
    {
        resetEigenschaften();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address.toUtf8());
        Eigenschaften.PrefUDPPortString = Port;
        Eigenschaften.PrefUDPGroupString = Group;
        Eigenschaften.PrefRouterHops = 0;
        Eigenschaften.PrefSendDataTimer = 5;
        m_app = std::make_unique<App>();
        m_app->StartUDPComm();
        QVERIFY(m_app->UDPCommSocket->IsConnected());
        m_app->GlobalTimer->setPeriod(5 * 60000);
        m_app->GlobalTimer->setMode(2);
        TextTable &local = Eigenschaften.LocalClientsArray;
        local.addRow({"1", "anna", "42", client("a", "1"), "45@1000:0:0", "600:600@1600", "45"});
        local.addRow({"2", "anna", "42", client("b", "2"), "12@1000:600:1", "600:600@1600", "12"});
        m_heard.clear();
    }

    void cleanup() { m_app.reset(); }

    void withoutBusOrLogindNothingHappens_data()
    {
        QTest::addColumn<bool>("busWithoutLogind");
        QTest::newRow("no system bus") << false;
        QTest::newRow("bus without logind") << true;
    }
    void withoutBusOrLogindNothingHappens()
    {
        QFETCH(bool, busWithoutLogind);
        FakeBus empty;
        if (busWithoutLogind) {
            QVERIFY(empty.start(false));
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", empty.address.toUtf8());
        } else {
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath("no-bus")));
        }
        WakeNotifierClass notifier(Eigenschaften, &app().exchangeLink());
        QVERIFY(!notifier.Valid());
        notifier.setCallEvents(true);
        QVERIFY(!notifier.callEvents());
        QVERIFY(!notifier.holdsInhibitor());
    }

    void sleepRequestIsAnswered()
    {
        WakeNotifierClass &notifier = makeNotifier();
        QVERIFY(notifier.Event_SleepRequest());
        QVERIFY(!app().GlobalTimer->sendSleepInfo());
    }

    void sleepSendsBeforeInhibitorIsReleased()
    {
        WakeNotifierClass &notifier = makeNotifier();
        QVERIFY(notifier.Valid());
        notifier.setCallEvents(true);
        QTRY_VERIFY(notifier.holdsInhibitor());
        QVERIFY(m_bus.held());
        QVERIFY(m_bus.control("LastInhibit").toString().endsWith(QLatin1String("|delay")));
        QVERIFY(m_bus.control("LastInhibit").toString().startsWith(QLatin1String("sleep|ProteinSentinel|")));

        // Around the real send pass: what the inhibitor and the socket say at its moment.
        // The application's send pass runs in the first slot of the signal; this one comes
        // right after it, before the notifier goes on.
        int passes = 0;
        bool heldBefore = m_bus.held(), heldAfter = false, flagDuringPass = false;
        const double before = app().UDPCommSocket->counters().TXPackets;
        double sentInPass = 0;
        connect(&notifier, &WakeNotifierClass::sleepDemanded, this, [&] {
            ++passes;
            flagDuringPass = app().GlobalTimer->sendSleepInfo();
            sentInPass = app().UDPCommSocket->counters().TXPackets - before;
            heldAfter = m_bus.held();
        });
        m_bus.emitPrepareForSleep(true);
        QTRY_COMPARE(passes, 1);
        QVERIFY(flagDuringPass);
        QVERIFY(heldBefore);
        QVERIFY(heldAfter);        // the records were written while the computer waited
        QCOMPARE(sentInPass, 2.0); // one per local client
        QVERIFY(!notifier.holdsInhibitor());
        QTRY_VERIFY(!m_bus.held()); // then the computer may sleep

        QTRY_COMPARE(heardRecords().size(), 2);
        QStringList machines;
        for (const QStringList &r : heardRecords()) {
            QCOMPARE(r.value(5), QStringLiteral("S"));
            QCOMPARE(r.value(11), QStringLiteral("-"));
            QCOMPARE(r.value(12), QStringLiteral("-"));
            machines.append(r.value(2));
        }
        QCOMPARE(machines, (QStringList{"1", "2"}));
        const TextTable &local = Eigenschaften.LocalClientsArray;
        for (int row = 0; row < 2; ++row) {
            QVERIFY(local.cell(row, LcaProgressTracker).isEmpty());
            QVERIFY(local.cell(row, LcaTimePerPercent).isEmpty());
            QCOMPARE(local.cell(row, LcaLastProgressPercent), row == 0 ? QStringLiteral("45") : QStringLiteral("12"));
        }
        QVERIFY(local.row(2).isEmpty());
        QVERIFY(app().GlobalTimer->sendSleepInfo());
    }

    // Waking asks every instance for fresh data at once and once more a little later. The
    // socket is opened anew when it did not survive the sleep, or when it has not heard its
    // own request by the time of the second one (its group membership is gone).
    void wakeAsksEveryInstanceForFreshData_data()
    {
        QTest::addColumn<QString>("socket");
        QTest::addColumn<bool>("reopenedAtOnce");
        QTest::addColumn<bool>("reopenedLater");
        QTest::addColumn<int>("requestsHeard");
        QTest::newRow("socket survived the sleep") << "working" << false << false << 2;
        QTest::newRow("socket closed during the sleep") << "closed" << true << false << 2;
        // The first request goes into a socket that hears nothing; the second, on a new
        // socket, reaches the network.
        QTest::newRow("socket deaf after the sleep") << "deaf" << false << true << 1;
    }
    void wakeAsksEveryInstanceForFreshData()
    {
        QFETCH(QString, socket);
        QFETCH(bool, reopenedAtOnce);
        QFETCH(bool, reopenedLater);
        QFETCH(int, requestsHeard);

        WakeNotifierClass &notifier = makeNotifier();
        notifier.setWakeRetryDelay(300);
        notifier.setCallEvents(true);
        QTRY_VERIFY(notifier.holdsInhibitor());
        const int inhibitorsTaken = m_bus.control("InhibitCount").toInt();
        m_bus.emitPrepareForSleep(true);
        QTRY_VERIFY(!m_bus.held());
        QTRY_COMPARE(heardRecords().size(), 2);

        FakeDatagramPort *deaf = nullptr;
        if (socket == QLatin1String("closed")) {
            app().UDPCommSocket->Close();
        } else if (socket == QLatin1String("deaf")) {
            app().setSocket(FakeDatagramPort::socket(Eigenschaften, &deaf)); // connected, hears nothing
            QVERIFY(app().UDPCommSocket->Connect());
        }
        app().UDPCommSocket->setObjectName(QStringLiteral("before the sleep"));
        const auto reopened = [] { return app().UDPCommSocket->objectName().isEmpty(); };

        m_heard.clear();
        m_bus.emitPrepareForSleep(false);
        QTRY_VERIFY(!app().GlobalTimer->sendSleepInfo());
        QCOMPARE(reopened(), reopenedAtOnce);
        QVERIFY(app().UDPCommSocket->IsConnected());
        if (socket != QLatin1String("deaf")) {
            QTRY_COMPARE(heardCommands(SocketKlasse::CommandUpdateAllClients), 1);
            // This instance answers its own request: its clients are no longer asleep.
            QTRY_VERIFY(heardRecords().size() >= 2);
            for (const QStringList &r : heardRecords())
                QCOMPARE(r.value(5), QStringLiteral("0"));
        } else {
            QCOMPARE(deaf->written.size(), 1);
            QCOMPARE(Framing::parse(deaf->written.first()).payload, SocketKlasse::CommandUpdateAllClients.toUtf8());
        }
        // The repeated request, a little later.
        QTRY_COMPARE(heardCommands(SocketKlasse::CommandUpdateAllClients), requestsHeard);
        QCOMPARE(reopened(), reopenedAtOnce || reopenedLater);
        QVERIFY(app().UDPCommSocket->IsConnected());
        // The inhibitor is held again for the next sleep.
        QTRY_VERIFY(notifier.holdsInhibitor());
        QVERIFY(m_bus.held());
        QCOMPARE(m_bus.control("InhibitCount").toInt(), inhibitorsTaken + 1);
    }

    void eventsOffReleaseTheInhibitorAndIgnoreSignals()
    {
        WakeNotifierClass &notifier = makeNotifier();
        notifier.setCallEvents(true);
        QTRY_VERIFY(notifier.holdsInhibitor());
        notifier.setCallEvents(false);
        QTRY_VERIFY(!m_bus.held());
        int passes = 0;
        connect(&notifier, &WakeNotifierClass::sleepDemanded, this, [&passes] { ++passes; });
        m_bus.emitPrepareForSleep(true);
        // A later signal reaches the next notifier, not this one.
        WakeNotifierClass other(Eigenschaften, &app().exchangeLink());
        connect(&other, &WakeNotifierClass::sleepDemanded, this, [&passes] { ++passes; });
        other.setCallEvents(true);
        QTRY_VERIFY(other.holdsInhibitor());
        m_bus.emitPrepareForSleep(true);
        QTRY_COMPARE(passes, 1);
        QVERIFY(!other.holdsInhibitor());
    }
};

QTEST_GUILESS_MAIN(TestSleepWake)
#include "tst_sleepwake.moc"
