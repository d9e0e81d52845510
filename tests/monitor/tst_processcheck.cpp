// The client process check as the program runs it: the timer's check over a process list,
// the sends at core start and stop, the extra send for an estimate from the cache, and one
// run against the real /proc with a busy process started the way the client starts a core.
// Records go to the application's socket over a stand-in for the system's socket (no network).

#include "app/App.h"
#include "monitor/FoldingClientRunningCheckTimerKlasse.h"
#include "monitor/GlobalTimerKlasse.h"
#include "net/Framing.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ProcessList.h"
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"
#include "support/FakeDatagramPort.h"
#include "support/FakeProc.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"
#include "ui/overview/FensterMain.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

FakeDatagramPort *g_port = nullptr; // the application's socket's

// The status records sent so far, as their fields.
QList<QStringList> sentRecords()
{
    QList<QStringList> records;
    for (const QByteArray &datagram : g_port->written) {
        const Framing::Received r = Framing::parse(datagram);
        const QString payload = QString::fromUtf8(r.payload);
        if (r.verified && payload.count(u';') >= 14)
            records.append(payload.split(u';'));
    }
    return records;
}

// Lets queued work (send passes run one row per event-loop pass) finish.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

enum RecordField { FieldStatus = 5, FieldCPULast = 11, FieldCPUAverage = 12, FieldTimePerPercent = 14 };

// What a real process has had so far, read from /proc as the kernel counts it: processor time
// (user and system, in seconds) and life (seconds since its start). Both 0 where it cannot be
// read.
struct ProcessTimes
{
    double used = 0;
    double life = 0;
};
ProcessTimes timesOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The fields after the name in parentheses: utime is field 14, stime 15, starttime 22.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 20)
        return {};
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return {(fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks, now - fields.at(19).toDouble() / ticks};
}

} // namespace

class TestProcessCheck : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;
    QTemporaryDir m_dir;
    QString m_root; // fake /proc
    double m_now = 0;
    FoldingClientRunningCheckTimerKlasse *m_timer = nullptr; // the application's

    void writeClient(const QString &unit, int percent)
    {
        TestSupport::writeClientFolder(m_dir.filePath("client"), TestSupport::clientCfg("3", "anna", "42"),
                                       TextIO::encode("Current Work Unit\n-----------------\nName: " + unit +
                                                      "\nDownload time: January 1 00:00:01\nDue time: "
                                                      "December 31 23:59:59\nProgress: " +
                                                      QString::number(percent) + "%  [||____]\n"));
    }

    static void makeSendTimer()
    {
        app().GlobalTimer->setPeriod(5 * 60000);
        app().GlobalTimer->setMode(2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MessageBox::setTestMode(true);
    }

    void init()
    {
        resetEigenschaften();
        Clock::setFixedNow(3000000000);
        m_app = std::make_unique<App>();
        m_app->setSocket(FakeDatagramPort::socket(Eigenschaften, &g_port));
        QVERIFY(m_app->UDPCommSocket->Connect());
        writeClient("P2653 R14 C7 G51", 45);
        Eigenschaften.LocalClientsArray.addRow({"3", "anna", "42", m_dir.filePath("client/client.cfg")});
        Eigenschaften.PrefSendDataTimer = 5;

        m_root = m_dir.filePath("proc");
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root));
        m_app->setCheckTimer(std::make_unique<FoldingClientRunningCheckTimerKlasse>(Eigenschaften, m_app->Unitinfo));
        m_timer = m_app->FoldingClientRunningCheckTimer.get();
        auto list = std::make_unique<ProcessList>(m_root);
        list->setTicksPerSecond(100);
        list->setClock([this] { return m_now; });
        m_timer->setProcessList(std::move(list));
    }

    void cleanup()
    {
        m_timer = nullptr;
        m_app.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void startAndStopSendAtOnce()
    {
        // Idle: nothing goes out.
        m_now = 100;
        m_timer->FoldingClientRunningCheck();
        settle();
        QVERIFY(sentRecords().isEmpty());
        QCOMPARE(app().GlobalTimer->mode(), 0); // the open sequence has not started the timer

        // A core appears (99.5 % over its life): the status goes out at once with count 1,
        // and the send timer runs with the send period from now.
        QVERIFY(FakeProc::writeProcess(m_root, 4242, FakeProc::coreArgv(), 4975, 0, 5000));
        m_timer->FoldingClientRunningCheck();
        QTRY_COMPARE(sentRecords().size(), 1);
        QStringList record = sentRecords().constLast();
        QCOMPARE(record.value(FieldStatus), QStringLiteral("1"));
        QCOMPARE(record.value(FieldCPULast), QStringLiteral("99.5"));
        QCOMPARE(record.value(FieldCPUAverage), QStringLiteral("99.5"));
        QVERIFY(app().GlobalTimer);
        QCOMPARE(app().GlobalTimer->mode(), 2);
        QCOMPARE(app().GlobalTimer->period(), qint64(5 * 60000));

        // Still running: no send.
        m_now = 120;
        QVERIFY(FakeProc::writeProcess(m_root, 4242, FakeProc::coreArgv(), 4975 + 1000, 0, 5000));
        m_timer->FoldingClientRunningCheck();
        settle();
        QCOMPARE(sentRecords().size(), 1);
        QCOMPARE(Eigenschaften.CPUUsageLast, 50.0f);

        // The core ends: one send at once, count 0.
        QVERIFY(FakeProc::removeProcess(m_root, 4242));
        m_now = 135;
        m_timer->FoldingClientRunningCheck();
        QTRY_COMPARE(sentRecords().size(), 2);
        QCOMPARE(sentRecords().constLast().value(FieldStatus), QStringLiteral("0"));
        QVERIFY(Eigenschaften.LocalClientsArray.cell(0, LcaProgressTracker).isEmpty());

        // Next idle check: nothing.
        m_now = 150;
        m_timer->FoldingClientRunningCheck();
        settle();
        QCOMPARE(sentRecords().size(), 2);
    }

    // Cores start and the client's unit is in the cache: one send for the start and one for
    // the estimate; the second carries the estimate.
    void estimateFromCacheSendsOnceMore()
    {
        Eigenschaften.LocalClientsProgPerHCache.addRow({"P2653 R14 C7 G51", "1200", "2"});
        makeSendTimer();
        QVERIFY(FakeProc::writeProcess(m_root, 4242, FakeProc::coreArgv(), 100, 0, 0));
        m_now = 100;
        m_timer->FoldingClientRunningCheck();
        QTRY_COMPARE(sentRecords().size(), 2);
        settle();
        QCOMPARE(sentRecords().size(), 2);
        QCOMPARE(sentRecords().constLast().value(FieldTimePerPercent),
                 QStringLiteral("600:600@%1").arg(Clock::nowTotalSeconds()));
        // The next check takes nothing from the cache: no send.
        m_now = 115;
        m_timer->FoldingClientRunningCheck();
        settle();
        QCOMPARE(sentRecords().size(), 2);
    }

    void coreStartEndsSleep_data()
    {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<bool>("shutdown");
        QTest::newRow("sleep") << true << false;
        QTest::newRow("shutdown") << false << true;
        QTest::newRow("sleep and shutdown") << true << true;
    }

    // A sleep that no wake-up ended (a suspend that failed) is over when cores start, and so is
    // a shutdown mark left set (a real quit stops the process check before it sets the mark):
    // the send timer starts anew, its records say neither "S" nor "X"; its period and mode are
    // the new ones.
    void coreStartEndsSleep()
    {
        QFETCH(bool, sleep);
        QFETCH(bool, shutdown);
        makeSendTimer();
        app().GlobalTimer->setPeriod(60000);
        app().GlobalTimer->setSendSleepInfo(sleep);
        app().GlobalTimer->setSendShutdownInfo(shutdown);
        QVERIFY(FakeProc::writeProcess(m_root, 4242, FakeProc::coreArgv(), 100, 0, 0));
        m_now = 100;
        m_timer->FoldingClientRunningCheck();
        QTRY_COMPARE(sentRecords().size(), 1);
        QCOMPARE(sentRecords().constLast().value(FieldStatus), QStringLiteral("1"));
        QVERIFY(!app().GlobalTimer->sendSleepInfo());
        QVERIFY(!app().GlobalTimer->sendShutdownInfo());
        QCOMPARE(app().GlobalTimer->period(), qint64(5 * 60000));
        QCOMPARE(app().GlobalTimer->mode(), 2);
    }

    void timerActionWithoutWindows()
    {
        for (int i = 0; i < 20; ++i)
            m_timer->Event_Action();
        QCOMPARE(Eigenschaften.CPUUsageHistory, QList<qint32>{0});
        m_timer->setPeriod(15000);
        m_timer->setMode(2);
        QCOMPARE(m_timer->mode(), 2);
        m_timer->setMode(0);
    }

    // With the main window open, each timed check brings its list up to date: a client that has
    // not been heard of for more than 1230 s is marked "I", as a rebuild would mark it. A check
    // after which nothing in the list changed changes nothing shown and builds no rows.
    void checkBringsOpenMainListUpToDate()
    {
        Eigenschaften.PrefMainListBoxEnabledColums = "True,True,False,True,";
        FensterMain *main = FensterMain::instance();
        QVERIFY(FensterMain::ifOpen());
        QApplication::processEvents();
        const int row =
            Eigenschaften.FoldingClientArray.addRow({"IDpeer", "10.0.0.2", "1", "bob", "7", "1", "p1", "", "", "10 %",
                                                     QString::number(Clock::nowTotalSeconds() - 1300)});
        m_timer->Event_Action();
        QTRY_COMPARE(Eigenschaften.FoldingClientArray.cell(row, FcaClientStatus), QStringLiteral("I"));
        ClientListController *list = main->clientList();
        QTRY_VERIFY(!list->rowUpdatePending() && !list->rebuildScheduled());
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->rows()[0][ClientListRules::DcClientStatus], QStringLiteral("I"));

        // The next build of that row shows what the mark leaves ("-" for the time per percent).
        QTest::qWait(ClientListController::RowUpdateIntervalMs);
        m_timer->Event_Action();
        QTRY_COMPARE(list->model()->rows()[0][ClientListRules::DcTimePerPercent], QStringLiteral("-"));

        const int rebuilds = list->rebuildCount();
        QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(list->model(), &QAbstractItemModel::layoutChanged);
        QTest::qWait(ClientListController::RowUpdateIntervalMs);
        m_timer->Event_Action();
        QTRY_VERIFY(!list->rowUpdatePending());
        QTest::qWait(20);
        QCOMPARE(list->rebuildCount(), rebuilds);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(layouts.count(), 0);
        main->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FensterMain::ifOpen());
    }

    // The real /proc: a busy process started as the client starts a core, beside a client
    // folder. The next record carries core count 1 and the processor figures the process had;
    // when it ends, a record with count 0 goes out at once.
    void realCoreBesideClientFolder()
    {
        Clock::setFixedNow(std::nullopt);
        QProcess core;
        // Only the core this test starts counts, whatever else runs on the computer.
        auto list = std::make_unique<ProcessList>();
        list->setProcessFilter([&core](qint64 pid) { return pid == core.processId(); });
        m_timer->setProcessList(std::move(list));
        QVERIFY(QFile::link(QStringLiteral("/bin/sh"), m_dir.filePath("client/FahCore_a4.exe")));
        core.setWorkingDirectory(m_dir.filePath("client"));
        core.setProgram(QStringLiteral("./FahCore_a4.exe"));
        core.setArguments({QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        core.start();
        QVERIFY(core.waitForStarted());
        const auto cleanup = qScopeGuard([&core] {
            core.kill();
            core.waitForFinished();
        });
        // Its first figure is the processor time it has used over its life so far, which means
        // something once it has used half a second (50 clock ticks): on a busy machine that takes
        // longer, so the wait is for the time it has used, not for a span of time.
        QTRY_VERIFY_WITH_TIMEOUT(timesOf(core.processId()).used >= 0.5, 60000);
        // Read just before and just after the check, its times bracket the figure the check
        // reads between them, however busy the machine: at least what it had used before over its
        // life after, at most what it had used after over its life before.
        const ProcessTimes before = timesOf(core.processId());
        m_timer->FoldingClientRunningCheck();
        const ProcessTimes after = timesOf(core.processId());
        const double least = 100 * before.used / after.life;
        const double most = 100 * after.used / before.life;
        QVERIFY2(least > 0, "the stand-in's times could not be read");
        QTRY_COMPARE(sentRecords().size(), 1);
        const QStringList record = sentRecords().constLast();
        QCOMPARE(record.value(FieldStatus), QStringLiteral("1"));
        for (const RecordField field : {FieldCPULast, FieldCPUAverage}) {
            const double figure = record.value(field).toDouble();
            QVERIFY2(figure >= least - 0.01 && figure <= most + 0.01,
                     qPrintable(QStringLiteral("%1 %, the stand-in had between %2 % and %3 %")
                                    .arg(record.value(field))
                                    .arg(least)
                                    .arg(most)));
        }

        core.kill();
        QVERIFY(core.waitForFinished());
        m_timer->FoldingClientRunningCheck();
        QTRY_COMPARE(sentRecords().size(), 2);
        QCOMPARE(sentRecords().constLast().value(FieldStatus), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestProcessCheck)
#include "tst_processcheck.moc"
