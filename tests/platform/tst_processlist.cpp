/*
 * Tests ProcessList, which scans a proc-style folder tree for processes whose command line marks
 * them as cores and reports each one's CPU use in percent. Most cases run on a temporary root that
 * FakeProc fills with process folders, with 100 ticks per second and an injected clock. Each
 * scripted reading rewrites the tree, sets the clock and then compares runningCores() in order
 * against the expected pids and percents. A process seen for the first time is measured over its
 * whole life since its start tick; after that, it is measured over the change since the previous
 * reading. The last test runs a real busy shell in /proc.
 */
#include "platform/ProcessList.h"
#include "support/FakeProc.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// One fake process entry. The tick counts are clock ticks, so with 100 per second 4975 ticks is
// 49.75 s, and startTicks counts from boot. comm is the name FakeProc writes into the stat line.
struct Proc
{
    qint64 pid;
    QByteArray argv;
    quint64 ticks; // user + system
    quint64 startTicks;
    QByteArray comm = "FahCore_a4.exe";
};
// One moment of a script: the tree as it then is, and the cores expected from runningCores() in
// the order they are returned.
struct Reading
{
    double at; // the clock, seconds after boot
    QList<Proc> procs;
    QList<QPair<qint64, double>> expected; // pid, percent
};
using Script = QList<Reading>;

// Bash and GrepLine are never cores; Core is the command line as the client starts a core.
const QByteArray Bash = FakeProc::argvOf({"-bash"});
const QByteArray GrepLine = FakeProc::argvOf({"grep", "FahCore"});
const QByteArray Core = FakeProc::coreArgv();

} // namespace

// Needed so that a Script can be a QTest data column.
Q_DECLARE_METATYPE(Script)

class TestProcessList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // By these rows, a core is a first argument that names a FahCore file through "./" or a path
    // ending in "/./". An absolute path without it does not count, and neither does a core name
    // that only appears as a later argument or in a grep.
    void coreCommandLine_data()
    {
        QTest::addColumn<QByteArray>("cmdline");
        QTest::addColumn<bool>("core");
        QTest::newRow("as the client starts it") << FakeProc::coreArgv() << true;
        QTest::newRow("other core name") << FakeProc::coreArgv("./FahCore_78.exe") << true;
        QTest::newRow("from a folder path") << FakeProc::argvOf({"/opt/fah/./FahCore_a4.exe"}) << true;
        QTest::newRow("arguments rewritten into one text") << QByteArray("./FahCore_a4.exe -dir work") << true;
        QTest::newRow("absolute path without ./") << FakeProc::argvOf({"/opt/fah/FahCore_a4.exe"}) << false;
        QTest::newRow("grep for the cores") << GrepLine << false;
        QTest::newRow("core only as an argument") << FakeProc::argvOf({"bash", "-c", "./FahCore_a4.exe"}) << false;
        QTest::newRow("kernel thread (empty)") << QByteArray() << false;
    }
    void coreCommandLine()
    {
        QFETCH(QByteArray, cmdline);
        QFETCH(bool, core);
        QCOMPARE(ProcessList::isCoreCommandLine(cmdline), core);
    }

    void readings_data()
    {
        QTest::addColumn<Script>("script");
        // The third process is named like a core but has no "./", so no reading has any core.
        QTest::newRow("no cores") << Script{
            {100,
             {{10, Bash, 5, 100}, {11, GrepLine, 1, 200}, {12, FakeProc::argvOf({"/usr/bin/FahCore_a4.exe"}), 50, 300}},
             {}},
            {115, {{10, Bash, 5, 100}}, {}}};
        // First sighting: the mean over the process's life (49.75 s in 50 s); then the change
        // between readings (19.9 s in 20 s).
        QTest::newRow("one core at 99.5 %")
            << Script{{100, {{4242, Core, 4975, 5000}, {10, Bash, 5, 100}}, {{4242, 99.5}}},
                      {120, {{4242, Core, 4975 + 1990, 5000}, {10, Bash, 5, 100}}, {{4242, 99.5}}}};
        // A core whose threads keep three processors busy.
        QTest::newRow("one core with three threads, 298 %") << Script{
            {100, {{500, Core, 2980, 9000}}, {{500, 298}}}, {120, {{500, Core, 2980 + 5960, 9000}}, {{500, 298}}}};
        // The first reading falls on the processes' own start (10000 ticks, so 100 s), so no time
        // has passed and each reads 0. After that, 1990 ticks in 20 s is 99.5 %, and 1980 ticks is
        // 99.0 %.
        QTest::newRow("three cores") << Script{
            {100,
             {{601, Core, 0, 10000}, {602, Core, 0, 10000}, {603, Core, 0, 10000}},
             {{601, 0}, {602, 0}, {603, 0}}},
            {120,
             {{601, Core, 1990, 10000}, {602, Core, 1990, 10000}, {603, Core, 1980, 10000}},
             {{601, 99.5}, {602, 99.5}, {603, 99.0}}}};
        // Appears, disappears, and a new process under the same number is not measured
        // against the old one's times.
        QTest::newRow("core appears and disappears")
            << Script{{100, {{10, Bash, 5, 100}}, {}},
                      {115, {{10, Bash, 5, 100}, {700, Core, 500, 11000}}, {{700, 100}}},
                      {130, {{10, Bash, 5, 100}}, {}},
                      {145, {{700, Core, 250, 14000}}, {{700, 50}}},
                      {160, {{700, Core, 250 + 750, 14000}}, {{700, 50}}}};
        // The name holds ") (" and blanks, so the times must still be found after it. Started at
        // 0, 1000 ticks in 100 s is 10 %; then 500 more ticks in 10 s is 50 %.
        QTest::newRow("name with blanks and parentheses")
            << Script{{100, {{800, Core, 1000, 0, "Fah) (Core x"}}, {{800, 10}}},
                      {110, {{800, Core, 1500, 0, "Fah) (Core x"}}, {{800, 50}}}};
        // At 100 s, 5000 ticks is 50 %. The second reading has the same clock, and the expected
        // value is still 50 % rather than a division by zero.
        QTest::newRow("clock did not move")
            << Script{{100, {{900, Core, 5000, 0}}, {{900, 50}}}, {100, {{900, Core, 5000, 0}}, {{900, 50}}}};
    }
    void readings()
    {
        QFETCH(Script, script);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        double now = 0;
        ProcessList list(root.path());
        // At 100 ticks per second, the tick counts in the scripts read directly as hundredths of a
        // second.
        list.setTicksPerSecond(100);
        // The clock captures now by reference, so the value set just before runningCores() is the
        // time that reading sees.
        list.setClock([&now] { return now; });
        for (int i = 0; i < script.size(); ++i) {
            const Reading &r = script.at(i);
            // The previous reading's process folders are removed, so a process absent from this
            // reading is gone from the tree.
            for (const QString &entry : QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QVERIFY(QDir(root.filePath(entry)).removeRecursively());
            for (const Proc &p : r.procs)
                QVERIFY(FakeProc::writeProcess(root.path(), p.pid, p.argv, p.ticks, 0, p.startTicks, p.comm));
            now = r.at;
            const QList<ProcessList::Core> cores = list.runningCores();
            QCOMPARE(cores.size(), r.expected.size());
            for (int k = 0; k < cores.size(); ++k) {
                QCOMPARE(cores.at(k).pid, r.expected.at(k).first);
                // The tolerance of 0.01 points absorbs floating-point rounding in the percent.
                if (qAbs(cores.at(k).cpuPercent - r.expected.at(k).second) > 0.01)
                    QFAIL(qPrintable(QStringLiteral("reading %1, pid %2: %3 %, expected %4 %")
                                         .arg(i)
                                         .arg(cores.at(k).pid)
                                         .arg(cores.at(k).cpuPercent)
                                         .arg(r.expected.at(k).second)));
            }
        }
    }

    void userAndSystemTimeBothCount()
    {
        QTemporaryDir root;
        double now = 100;
        ProcessList list(root.path());
        list.setTicksPerSecond(100);
        list.setClock([&now] { return now; });
        QVERIFY(FakeProc::writeProcess(root.path(), 42, Core, 0, 0, 0));
        list.runningCores();
        // 600 user ticks plus 400 system ticks is 10 s in 10 s, so 100 %. Counting only the user
        // time would give 60 %.
        QVERIFY(FakeProc::writeProcess(root.path(), 42, Core, 600, 400, 0));
        now = 110;
        QCOMPARE(list.runningCores().value(0).cpuPercent, 100.0);
    }

    // No clock is set here, so the time comes from the uptime file that FakeProc writes under the
    // root.
    void defaultClockIsTheTreesUptime()
    {
        QTemporaryDir root;
        ProcessList list(root.path());
        list.setTicksPerSecond(100);
        QVERIFY(FakeProc::writeUptime(root.path(), 200));
        QVERIFY(FakeProc::writeProcess(root.path(), 42, Core, 5000, 0, 10000)); // 50 s of 100 s
        QCOMPARE(list.runningCores().value(0).cpuPercent, 50.0);
        // 250 more ticks is 2.5 s over 10 s of uptime, so 25 %.
        QVERIFY(FakeProc::writeUptime(root.path(), 210));
        QVERIFY(FakeProc::writeProcess(root.path(), 42, Core, 5000 + 250, 0, 10000));
        QCOMPARE(list.runningCores().value(0).cpuPercent, 25.0);
    }

    void otherUsersAndBrokenEntriesAreSkipped()
    {
        QTemporaryDir root;
        double now = 100;
        ProcessList list(root.path());
        list.setTicksPerSecond(100);
        list.setClock([&now] { return now; });
        QVERIFY(FakeProc::writeProcess(root.path(), 42, Core, 10, 0, 0));
        // A process that ended between reading its command line and its times.
        QVERIFY(FakeProc::writeProcess(root.path(), 43, Core, 10, 0, 0));
        // Both entries are skipped without failing the scan: 43 has no stat file, and 44 has a
        // stat line cut short. Only 42 is counted.
        QVERIFY(QFile::remove(root.filePath("43/stat")));
        // A damaged stat line.
        QVERIFY(FakeProc::writeProcess(root.path(), 44, Core, 10, 0, 0));
        {
            QFile f(root.filePath("44/stat"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("44 (FahCore_a4.exe) R 1");
        }
        QCOMPARE(list.runningCores().size(), 1);
        // With a user id other than this process's, none of the entries written here are reported.
        list.setUserId(::geteuid() + 1);
        QVERIFY(list.runningCores().isEmpty());
    }

    void missingRootGivesNoCores()
    {
        // A root that does not exist gives an empty list.
        ProcessList list(QStringLiteral("/nonexistent/proc"));
        QVERIFY(list.runningCores().isEmpty());
    }

    // The real /proc: a busy shell started as the client starts its cores is found, with
    // a plausible usage once some time has passed.
    void realProcess()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The link makes the shell's first argument "./FahCore_a4.exe", which meets the rule for a
        // core command line.
        QVERIFY(QFile::link(QStringLiteral("/bin/sh"), dir.filePath("FahCore_a4.exe")));
        QProcess core;
        core.setWorkingDirectory(dir.path());
        core.setProgram(QStringLiteral("./FahCore_a4.exe"));
        core.setArguments({QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        core.start();
        QVERIFY(core.waitForStarted());
        const qint64 pid = core.processId();
        // The guard kills the shell even when a check ends the test early.
        const auto cleanup = qScopeGuard([&core] {
            core.kill();
            core.waitForFinished();
        });

        // Constructed without a root, the list reads the real /proc, as the later checks on the
        // real shell's pid rely on.
        ProcessList list;
        const auto find = [&list, pid]() -> std::optional<ProcessList::Core> {
            for (const ProcessList::Core &c : list.runningCores())
                if (c.pid == pid)
                    return c;
            return std::nullopt;
        };
        QVERIFY(find().has_value());
        QCOMPARE(find()->firstWord, QStringLiteral("./FahCore_a4.exe"));

        // Measure over at least half a second of the kernel's clock.
        const auto uptime = [] {
            QFile f(QStringLiteral("/proc/uptime"));
            return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
        };
        const double from = uptime();
        QVERIFY(find().has_value());
        // The wait is measured on the kernel's uptime, so that at least half a second has passed
        // on the clock the measurement uses.
        QTRY_VERIFY_WITH_TIMEOUT(uptime() >= from + 0.5, 5000);
        const std::optional<ProcessList::Core> measured = find();
        QVERIFY(measured.has_value());
        qInfo("busy core measured at %.1f %%", measured->cpuPercent);
        // A one-thread busy loop runs near 100 %. The bounds reject both an idle reading and one
        // far above a single processor.
        QVERIFY2(measured->cpuPercent > 10 && measured->cpuPercent < 105,
                 qPrintable(QString::number(measured->cpuPercent)));

        core.kill();
        QVERIFY(core.waitForFinished());
        // Once the shell is killed and reaped, its pid is no longer listed.
        QVERIFY(!find().has_value());
    }
};

QTEST_GUILESS_MAIN(TestProcessList)
#include "tst_processlist.moc"
