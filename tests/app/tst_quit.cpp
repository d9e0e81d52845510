#include "platform/TextIO.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// The built program, stopped by a signal, goes the one orderly quit path: its windows
// close and store their values, then the close sequence writes both files.
class TestQuit : public QObject
{
    Q_OBJECT

    // Starts the program on a private preferences folder, waits until its open sequence
    // has run, sends the signal and waits for a clean end.
    void runAndStop(const QString &configHome, int signal)
    {
        QTemporaryDir runtime;
        const QString ready = QDir(configHome).filePath(QStringLiteral("ready"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PS_PROGRAM), {QStringLiteral("--ready-file"), ready});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), 20000);
        QVERIFY(::kill(pid_t(program.processId()), signal) == 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QFile::remove(ready);
    }

    static QStringList prefsLines(const QString &configHome)
    {
        QString text;
        if (!TestSupport::readTextFile(QDir(configHome).filePath(QStringLiteral("ProteinSentinel.prefs")), &text))
            return {};
        return TextIO::splitLines(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSupport::insidePrivateNetns(),
                 "this test starts the program, which opens its multicast socket: run it inside a private network "
                 "namespace (scripts/netns.sh)");
    }

    // First run: the main window and the settings window (welcome page) are open when
    // SIGTERM arrives; both store their values before the files are written.
    void firstRunStoppedWithOpenSettingsWindow()
    {
        QTemporaryDir home;
        runAndStop(home.path(), SIGTERM);
        const QStringList lines = prefsLines(home.path());
        QCOMPARE(lines.value(0), QStringLiteral("Version 170"));
        QCOMPARE(lines.value(9), QStringLiteral("0"));  // dock mode of a first run
        QCOMPARE(lines.value(10), QStringLiteral("0")); // "Keine", stored by the settings window's close
        QCOMPARE(lines.value(13),
                 QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,"));
        // The main window's frame: top 50, left 50, the layout's width, height 250.
        QCOMPARE(lines.mid(22, 4), (QStringList{"50", "50", "440", "250"}));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("ProteinSentinel.statistics"))));
    }

    // A stored frame and sort come back into the file as they were (SIGINT, the same path).
    void storedFrameAndSortSurvive()
    {
        QTemporaryDir home;
        QStringList lines{"Version 170",
                          "ID42",
                          "3",
                          "224.0.0.0",
                          "29179",
                          "2",
                          "DropNilObjects",
                          "ShowMainOnStart",
                          "ShowMainOnDeactivate",
                          "1",
                          "4",
                          "DontUseAlternateColours",
                          "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,",
                          "False,True,False,True,False,False,True,False,False,True,False,False,False,False,",
                          "0",
                          "0",
                          "0",
                          "0",
                          "0",
                          "1",
                          "2",
                          "0",
                          "120",
                          "130",
                          "480",
                          "220",
                          "0"};
        QVERIFY(TextIO::writeFileAtomically(home.filePath(QStringLiteral("ProteinSentinel.prefs")),
                                            TextIO::joinLines(lines)));
        runAndStop(home.path(), SIGINT);
        const QStringList written = prefsLines(home.path());
        QCOMPARE(written.value(1), QStringLiteral("ID42"));
        QCOMPARE(written.value(9), QStringLiteral("1"));
        QCOMPARE(written.value(10), QStringLiteral("4"));
        QCOMPARE(written.value(19), QStringLiteral("1")); // sort direction
        QCOMPARE(written.value(20), QStringLiteral("2")); // sorted column
        QCOMPARE(written.mid(22, 4), (QStringList{"120", "130", "480", "220"}));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"
