#include "ProgramRun.h"
#include "platform/TextIO.h"
#include "support/PrefsFile.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {

// A preference file of the current layout: main window hidden at start, no frame stored.
QByteArray hiddenMainPrefs()
{
    return TestSupport::hiddenMainPrefs(QStringLiteral("ID42"), 3, QStringLiteral("224.0.0.0"),
                                        QStringLiteral("29179"));
}

} // namespace

// The built program on the desktop: one program per configuration folder (a later start
// brings the running one's main window and ends), independent programs for different
// folders, and a start without a display that says so instead of aborting.
class TestDesktopStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

    QProcessEnvironment environment(const QString &configHome) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", configHome);
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Starts the program and waits until its open sequence has run.
    void start(QProcess &program, const QString &configHome, const QString &ready)
    {
        program.setProcessEnvironment(environment(configHome));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(PS_BINARY, {"--ready-file", ready});
        QVERIFY(program.waitForStarted());
        QVERIFY2(ProgramRun::waitForFile(ready, 30000), "the program did not finish starting");
    }

    static void stop(QProcess &program)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    static QStringList prefsLines(const QString &configHome)
    {
        QString text;
        if (!TextIO::readTextFile(QDir(configHome).filePath("ProteinSentinel.prefs"), &text))
            return {};
        return TextIO::splitLines(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ProgramRun::inPrivateNetworkNamespace(),
                 "this test starts the program, which opens its network socket: run it inside a private network "
                 "namespace (scripts/netns.sh)");
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Started again with its configuration folder, the program hands over and ends with 0;
    // the running one shows its main window: the window's frame reaches the preference file
    // when it quits. The preference file asks to hide it at start, but where the test runs
    // (offscreen) there is no tray to bring it back, so it shows at start all the same.
    void laterStartShowsTheRunningOne_data()
    {
        QTest::addColumn<bool>("startAgain");
        QTest::newRow("started again") << true;
        QTest::newRow("not started again") << false;
    }
    void laterStartShowsTheRunningOne()
    {
        QFETCH(bool, startAgain);
        QTemporaryDir home;
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        QProcess first;
        start(first, home.path(), home.filePath("ready"));

        if (startAgain) {
            QProcess later;
            later.setProcessEnvironment(environment(home.path()));
            later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            later.start(PS_BINARY, {"--ready-file", home.filePath("ready-later")});
            QVERIFY(later.waitForFinished(15000));
            QCOMPARE(later.exitStatus(), QProcess::NormalExit);
            QCOMPARE(later.exitCode(), 0);
            QVERIFY2(!QFile::exists(home.filePath("ready-later")), "the later start ran a program of its own");
            QCOMPARE(first.state(), QProcess::Running);
        }
        stop(first);

        const QStringList lines = prefsLines(home.path());
        QCOMPARE(lines.value(1), QStringLiteral("ID42"));
        const QStringList frame = lines.mid(22, 4);
        QVERIFY2(frame.value(2).toInt() > 0 && frame.value(3).toInt() > 0, qPrintable(frame.join(' ')));
    }

    // Two configuration folders: two programs, side by side.
    void otherFolderRunsBeside()
    {
        QTemporaryDir one, two;
        QProcess first, second;
        start(first, one.path(), one.filePath("ready"));
        start(second, two.path(), two.filePath("ready"));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(second.state(), QProcess::Running);
        stop(first);
        stop(second);
        QVERIFY(QFile::exists(one.filePath("ProteinSentinel.prefs")));
        QVERIFY(QFile::exists(two.filePath("ProteinSentinel.prefs")));
    }

    // Another user who points the program at this user's folder (readable, not writable to
    // them) meets the lock: that start does not run beside the owner's program with its ID.
    void otherUserMeetsTheLock()
    {
        QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
        constexpr uid_t Nobody = 65534;
        QTemporaryDir home;
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                       QFile::ExeOther));
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        QProcess owner;
        start(owner, home.path(), home.filePath("ready"));

        QTemporaryDir otherRuntime;
        QVERIFY(::chown(QFile::encodeName(otherRuntime.path()).constData(), Nobody, Nobody) == 0);
        QProcessEnvironment env = environment(home.path());
        env.insert("XDG_RUNTIME_DIR", otherRuntime.path());
        env.insert("HOME", otherRuntime.path());
        QProcess other;
        other.setProcessEnvironment(env);
        other.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(127);
        });
        other.start(PS_BINARY, {"--ready-file", otherRuntime.filePath("ready")});
        QVERIFY(other.waitForStarted());
        if (!other.waitForFinished(15000)) {
            other.kill();
            other.waitForFinished();
            QFAIL("the other user's start ran beside the owner's program");
        }
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 2);
        QVERIFY(!QFile::exists(otherRuntime.filePath("ready")));
        QVERIFY2(other.readAllStandardError().contains("already running"), "the other user is told why");
        stop(owner);
    }

    // No lock can be had (its name is taken by a folder): the first start runs and says the
    // folder is unguarded; a later one still hands over to it through the socket.
    void withoutLockTheSocketDecides()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("ProteinSentinel.lock")));
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        QProcess first;
        first.setProcessEnvironment(environment(home.path()));
        first.start(PS_BINARY, {"--ready-file", home.filePath("ready")});
        QVERIFY(first.waitForStarted());
        QVERIFY2(ProgramRun::waitForFile(home.filePath("ready"), 30000), "the program did not finish starting");
        QByteArray said;
        QTRY_VERIFY((said += first.readAllStandardError()).contains("is unguarded"));

        QProcess later;
        later.setProcessEnvironment(environment(home.path()));
        later.start(PS_BINARY, {"--ready-file", home.filePath("ready-later")});
        QVERIFY(later.waitForFinished(15000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath("ready-later")));
        stop(first);
    }

    // A program that was killed leaves its lock file and its socket behind: the next start
    // runs all the same.
    void startAfterAKill()
    {
        QTemporaryDir home;
        QProcess killed;
        start(killed, home.path(), home.filePath("ready"));
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QProcess next;
        start(next, home.path(), home.filePath("ready-next"));
        stop(next);
    }

    // No display: one line that says a graphical session is needed, a non-zero exit code,
    // no abort. Both when nothing names a display and when the named X server is not there.
    void withoutDisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << QString();
        int n = 4711;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        QTest::newRow("no X server there") << QStringLiteral(":%1").arg(n);
    }
    void withoutDisplay()
    {
        QFETCH(QString, display);
        QTemporaryDir home;
        QProcessEnvironment env = environment(home.path());
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("DISPLAY");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(PS_BINARY, {});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.contains("graphical session"), qPrintable(err));
        QVERIFY(program.readAllStandardOutput().isEmpty());
        QVERIFY(!QFile::exists(home.filePath("ProteinSentinel.prefs")));
    }
};

QTEST_GUILESS_MAIN(TestDesktopStart)
#include "tst_desktopstart.moc"
