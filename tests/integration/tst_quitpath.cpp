/*
 * Starts the built program as a child process with its configuration home set to a temporary
 * folder, waits for the ready file it is told to write, stops it with a signal, and then checks
 * the preference and statistics files it left there. Both tests share runAndStop, which requires
 * the program to exit normally with code 0. layoutsMigrate is data-driven: each row gives an old
 * preference file, the lines expected after the version line, and the signal to send.
 * firstRunWritesBothFiles starts from an empty folder, and initTestCase refuses to run outside a
 * private network namespace.
 */
#include "ProgramRun.h"
#include "platform/TextIO.h"
#include "support/TestSupport.h"

#include <QProcessEnvironment>

#include <QTemporaryDir>
#include <csignal>

// The program started with a preference file of any layout and stopped by a signal
// leaves a file in the current layout holding the same values and client paths.
class TestQuitPath : public QObject
{
    Q_OBJECT
    QString m_client;

    // Fails the current test if the program does not start, does not write its ready file within
    // 30 s, or does not exit within 20 s of the signal.
    void runAndStop(const QString &configHome, int signal)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test later reads ProteinSentinel.prefs and ProteinSentinel.statistics directly from
        // configHome, so the program's configuration must land in this folder.
        env.insert("XDG_CONFIG_HOME", configHome);
        // The offscreen platform lets the program's windows exist without a display, as on a
        // headless test machine.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        // The program's standard error shows up in the test log; standard output is captured but
        // never read.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The ready file lies inside the test's own folder, so an earlier run cannot leave one
        // behind that ends the wait early.
        const QString ready = QDir(configHome).filePath("ready");
        program.start(PS_BINARY, {"--ready-file", ready});
        QVERIFY(program.waitForStarted());
        QVERIFY2(ProgramRun::waitForFile(ready, 30000), "the program did not finish starting");
        // The signal is sent only after the ready file appears, so it reaches a fully started
        // program rather than one still loading its files.
        ProgramRun::signal(program, signal);
        QVERIFY(program.waitForFinished(20000));
        // A process killed by the signal would report CrashExit, so NormalExit with code 0 means
        // the program caught the signal and quit through its own path.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ProgramRun::inPrivateNetworkNamespace(),
                 "this test starts the program, which opens its network socket: run it inside a private network "
                 "namespace (scripts/netns.sh)");
    }

    void layoutsMigrate_data()
    {
        // Each entry is one line of the preference file, and "@C" stands for the client
        // configuration path made in layoutsMigrate.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected"); // lines 2-27 of the written file, "*" for any ID
        // "HideMainOnStart", but offscreen there is no tray to bring the main window back: it
        // shows, and at the quit stores its columns' widths (the group column's fixed 25, 97
        // where none was stored) and its sort, brought onto its visible columns.
        QTest::addColumn<int>("signal");
        // These six values follow the ID and "4" lines in both rows' expected output.
        const QStringList values{"239.7.7.7",         "29999",           "3",
                                 "RequestNilObjects", "HideMainOnStart", "ShowMainOnDeactivate"};
        // This input has no Version or ID line, so the expected ID is "*". Its 13 column widths
        // come back as 15 widths and 15 visibility flags, each list ending with a comma.
        QTest::newRow("layout 1.0, SIGTERM")
            << QStringList{"4",
                           "239.7.7.7",
                           "29999",
                           "3",
                           "RequestNilObjects",
                           "HideMainOnStart",
                           "2",
                           "DontUseAlternateColours",
                           "30,100,0,60,80,0,50,120,90,0,0,40,40",
                           "1",
                           "2",
                           "120",
                           "130",
                           "640",
                           "480",
                           "1",
                           "@C"}
            << QStringList{"*", "4"} + values +
                   QStringList{"0",
                               "2",
                               "DontUseAlternateColours",
                               "25,97,0,97,97,0,97,0,0,97,97,0,0,97,97,",
                               "True,True,False,True,True,False,True,False,False,True,True,False,False,True,True,",
                               "3",
                               "1",
                               "0",
                               "0",
                               "0",
                               "1",
                               "2",
                               "0",
                               "120",
                               "130",
                               "640",
                               "480",
                               "1",
                               "@C"}
            << int(SIGTERM);
        // The ID77 line and the non-ASCII client path at the end must both come back unchanged.
        QTest::newRow("layout 1.6.1, SIGINT") << QStringList{"Version 161",
                                                             "ID77",
                                                             "4",
                                                             "239.7.7.7",
                                                             "29999",
                                                             "3",
                                                             "RequestNilObjects",
                                                             "HideMainOnStart",
                                                             "ShowMainOnDeactivate",
                                                             "2",
                                                             "x",
                                                             "5",
                                                             "UseAlternateColours",
                                                             "10,20,30,",
                                                             "True,False,",
                                                             "3",
                                                             "1",
                                                             "1",
                                                             "2",
                                                             "3",
                                                             "1",
                                                             "4",
                                                             "90",
                                                             "120",
                                                             "130",
                                                             "640",
                                                             "480",
                                                             "2",
                                                             "@C",
                                                             "/nirgends/ü/client.cfg"}
                                              << QStringList{"ID77", "4"} + values +
                                                     QStringList{"2",
                                                                 "5",
                                                                 "UseAlternateColours",
                                                                 "25,20,30,0,0,0,0,0,0,0,0,0,0,0,0,",
                                                                 "True,False,",
                                                                 "0",
                                                                 "1",
                                                                 "1",
                                                                 "2",
                                                                 "3",
                                                                 "1",
                                                                 "0",
                                                                 "90",
                                                                 "120",
                                                                 "130",
                                                                 "640",
                                                                 "480",
                                                                 "2",
                                                                 "@C",
                                                                 "/nirgends/ü/client.cfg"}
                                              << int(SIGINT);
    }
    // The row's "@C" is replaced by a real path in both lists before the input file is written, so
    // the final comparison can match that path exactly.
    void layoutsMigrate()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QFETCH(int, signal);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("fah")));
        const QString client = home.filePath("fah/client.cfg");
        // Writes a client configuration file with CRLF line endings at the path that "@C" stands
        // for.
        QVERIFY(TextIO::writeFileAtomically(client, "[settings]\r\nusername=anon\r\nteam=0\r\nmachineid=1\r\n"));
        lines.replaceInStrings("@C", client);
        expected.replaceInStrings("@C", client);
        // The preference file goes straight into the configuration home, next to the fah folder
        // and not inside it.
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), TextIO::joinLines(lines)));

        runAndStop(home.path(), signal);

        QString text;
        QVERIFY(TestSupport::readTextFile(home.filePath("ProteinSentinel.prefs"), &text));
        const QStringList written = TextIO::splitLines(text);
        // Whatever layout the input had, the first line written must be the current version.
        QCOMPARE(written.value(0), QStringLiteral("Version 170"));
        // For a row without an ID, any generated ID is accepted. It is copied into expected so the
        // whole-list comparison below checks only the remaining lines.
        if (expected.first() == "*") {
            QVERIFY(written.value(1).startsWith("ID"));
            expected[0] = written.value(1);
        }
        // This compares the full list, so an extra or missing line fails as well as a changed one.
        QCOMPARE(written.mid(1), expected);
        // No statistics file is written by the test, so the program must create one at quit.
        QVERIFY(QFile::exists(home.filePath("ProteinSentinel.statistics")));
    }

    // With no preference file present, the program must write both files with default contents.
    void firstRunWritesBothFiles()
    {
        QTemporaryDir home;
        runAndStop(home.path(), SIGTERM);
        QString prefs, statistics;
        QVERIFY(TestSupport::readTextFile(home.filePath("ProteinSentinel.prefs"), &prefs));
        QVERIFY(TestSupport::readTextFile(home.filePath("ProteinSentinel.statistics"), &statistics));
        const QStringList lines = TextIO::splitLines(prefs);
        // 27 lines: the version line plus the 26 lines that layoutsMigrate's expected lists cover.
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines.at(5), QStringLiteral("2")); // hop choice of a first run
        // The statistics file is exact: the version line followed by a single 0.
        QCOMPARE(statistics, QStringLiteral("Version 170\n0\n"));
    }
};

// The test process itself needs no GUI, because the program under test runs in its own process
// with the offscreen platform.
QTEST_GUILESS_MAIN(TestQuitPath)
#include "tst_quitpath.moc"
