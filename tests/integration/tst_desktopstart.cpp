#include "ProgramRun.h"
#include "platform/TextIO.h"
#include "support/PrefsFile.h"
#include "support/ReachableFolder.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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
        startWith(program, environment(configHome), ready, QProcess::ForwardedErrorChannel);
    }
    void startWith(QProcess &program, const QProcessEnvironment &env, const QString &ready,
                   QProcess::ProcessChannelMode channels)
    {
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(channels);
        program.start(PS_BINARY, {"--ready-file", ready});
        QVERIFY(program.waitForStarted());
        QVERIFY2(ProgramRun::waitForFile(ready, 30000), "the program did not finish starting");
    }
    // A later start with the same environment hands over to the running program and ends at
    // once with 0, without running a program of its own.
    void startHandsOver(const QProcessEnvironment &env, const QString &ready)
    {
        QProcess later;
        later.setProcessEnvironment(env);
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.start(PS_BINARY, {"--ready-file", ready});
        QVERIFY2(later.waitForFinished(15000), "the later start ran a program of its own");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(!QFile::exists(ready), "the later start ran a program of its own");
    }
    // What a folder holds, by name (nothing for a folder that is not there).
    static QStringList names(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }
    static int modeOf(const QString &path)
    {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    static void stop(QProcess &program)
    {
        terminate(program);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    static QStringList prefsLines(const QString &configHome)
    {
        QString text;
        if (!TestSupport::readTextFile(QDir(configHome).filePath("ProteinSentinel.prefs"), &text))
            return {};
        return TextIO::splitLines(text);
    }

    // Starts the program as another user (nobody, unless told), from a copy of its own in a
    // folder this test makes for it where that user can reach it: the build folder may lie where
    // other users cannot enter (a home folder of mode 0700), and so may the temporary folder.
    // Its runtime folder is its own; `configHome` is the folder it is pointed at.
    static constexpr uid_t Nobody = 65534;
    struct OtherUser
    {
        uid_t uid = Nobody;
        TestSupport::ReachableTemporaryDir folder;
        QString binary;
        QString runtime;
    };
    static bool prepareOtherUser(OtherUser &other)
    {
        other.binary = other.folder.filePath(QStringLiteral("proteinsentinel"));
        other.runtime = other.folder.filePath(QStringLiteral("runtime"));
        return QFile::copy(QStringLiteral(PS_BINARY), other.binary) &&
               QFile::setPermissions(other.folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                              QFile::ReadOther | QFile::ExeOther) &&
               QFile::setPermissions(other.binary,
                                     QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther) &&
               QDir().mkpath(other.runtime) &&
               ::chown(QFile::encodeName(other.runtime).constData(), other.uid, other.uid) == 0 &&
               ::chmod(QFile::encodeName(other.runtime).constData(), 0700) == 0;
    }
    // `command` empty: the program's copy, with a ready file in the other user's runtime folder.
    void startAsOtherUser(QProcess &process, OtherUser &other, const QString &configHome, const QStringList &command)
    {
        QProcessEnvironment env = environment(configHome);
        env.insert("XDG_RUNTIME_DIR", other.runtime);
        env.insert("HOME", other.runtime);
        runAsOtherUser(process, other, env,
                       command.isEmpty() ? QStringList{other.binary, "--ready-file", other.runtime + "/ready"}
                                         : command);
    }
    // Runs `command` as the other user with `env`; a `umask` that is not negative is set before
    // the command starts.
    static void runAsOtherUser(QProcess &process, const OtherUser &other, const QProcessEnvironment &env,
                               const QStringList &command, int umask = -1)
    {
        process.setProcessEnvironment(env);
        const uid_t uid = other.uid;
        process.setChildProcessModifier([uid, umask] {
            if (umask >= 0)
                ::umask(mode_t(umask));
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(127);
        });
        process.start(command.first(), command.mid(1));
    }
    // Waits until a started program has finished its start (true), or has ended instead: then
    // `said` tells how.
    static bool reachesReady(QProcess &program, const QString &ready, QByteArray *said)
    {
        (void)QTest::qWaitFor([&] { return QFile::exists(ready) || program.state() == QProcess::NotRunning; }, 30000);
        if (QFile::exists(ready))
            return true;
        if (program.error() == QProcess::FailedToStart)
            *said = "the program could not be started: " + program.program().toLocal8Bit() + ": " +
                    program.errorString().toLocal8Bit();
        else
            *said = "the start ended with " + QByteArray::number(program.exitCode()) +
                    " instead of running: " + program.readAllStandardError();
        return false;
    }
    static void terminate(QProcess &program) { ProgramRun::signal(program); }
    static ino_t inodeOf(const QString &path)
    {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // Owner and group of a file or folder (not followed when it is a link), as "uid:gid".
    static QString ownerOf(const QString &path)
    {
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QStringLiteral("missing");
        return QStringLiteral("%1:%2").arg(st.st_uid).arg(st.st_gid);
    }
    // Every name in a folder with its kind, size, mode, owner and times: what a change would touch.
    static QStringList listing(const QString &folder)
    {
        QStringList names;
        for (const QString &name :
             QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
            struct stat st = {};
            ::lstat(QFile::encodeName(folder + '/' + name).constData(), &st);
            names.append(QStringLiteral("%1 %2 %3 %4 %5 %6.%7")
                             .arg(name)
                             .arg(st.st_size)
                             .arg(st.st_mode, 0, 8)
                             .arg(st.st_uid)
                             .arg(st.st_mtim.tv_sec)
                             .arg(st.st_ctim.tv_sec)
                             .arg(st.st_ctim.tv_nsec));
        }
        return names;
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

    // Another user who points the program at this user's folder, or at a folder whose lock
    // file is another user's, is refused with a line that says why and exit code 2; nothing
    // in that folder is made or changed, whether its owner's program runs or not.
    void anotherUsersFolderIsRefused_data()
    {
        QTest::addColumn<QString>("whose"); // the folder's owner: "owner" or "other"
        QTest::addColumn<bool>("ownerRuns");
        QTest::newRow("the owner's folder, the owner's program running") << "owner" << true;
        QTest::newRow("the owner's folder, nothing running") << "owner" << false;
        QTest::newRow("own folder holding the owner's lock file") << "other" << false;
    }
    void anotherUsersFolderIsRefused()
    {
        QFETCH(QString, whose);
        QFETCH(bool, ownerRuns);
        QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        TestSupport::ReachableTemporaryDir home; // the other user reaches it
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        QProcess owner;
        if (ownerRuns)
            start(owner, home.path(), home.filePath("ready"));
        if (whose == "other") {
            QFile lock(home.filePath("ProteinSentinel.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.close();
            QVERIFY(::chmod(QFile::encodeName(home.filePath("ProteinSentinel.lock")).constData(), 0644) == 0);
            QVERIFY(::chown(QFile::encodeName(home.path()).constData(), Nobody, Nobody) == 0);
        }
        const QStringList before = listing(home.path());

        QProcess process;
        startAsOtherUser(process, other, home.path(), {});
        QVERIFY2(process.waitForStarted(), qPrintable("the other user's copy of the program did not start: " +
                                                      other.binary + ": " + process.errorString()));
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("the other user's start ran beside the owner's program");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!QFile::exists(other.runtime + "/ready"));
        const QByteArray said = process.readAllStandardError();
        QVERIFY2(said.contains("not yours") && said.contains("another user"), said.constData());
        QCOMPARE(listing(home.path()), before);
        if (ownerRuns)
            stop(owner);
    }

    // Nobody else can open the owner's lock file, so nobody else can hold its lock and keep the
    // owner's next start from running.
    void otherUserCannotBlockTheOwner()
    {
        QVERIFY2(::geteuid() == 0, "this test starts a program as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        TestSupport::ReachableTemporaryDir home; // the other user reaches it
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        QProcess first;
        start(first, home.path(), home.filePath("ready"));
        stop(first);
        const QString lock = home.filePath("ProteinSentinel.lock");
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(lock).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);

        // The other user tries to hold the lock for a while (flock from util-linux).
        QProcess holder;
        startAsOtherUser(holder, other, home.path(), {"flock", "--nonblock", lock, "sleep", "30"});
        QVERIFY(holder.waitForStarted());
        holder.waitForFinished(500);
        QProcess next;
        start(next, home.path(), home.filePath("ready-next"));
        stop(next);
        holder.kill();
        holder.waitForFinished();
    }

    // No lock can be had (its name is taken by a folder): the first start runs and says the
    // folder is unguarded; a later one still hands over to it through the socket. Unguarded, the
    // start leaves what looks like an unfinished write alone: it may be another program's, which
    // is writing just then.
    void withoutLockTheSocketDecides()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("ProteinSentinel.lock")));
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        QVERIFY(
            TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs.tmp-0123456789abcdef"), "being written"));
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
        QVERIFY(QFile::exists(home.filePath("ProteinSentinel.prefs.tmp-0123456789abcdef")));
        stop(first);
    }

    // Without a lock, two starts at the same moment with one runtime folder: exactly one runs,
    // the other hands over to it (or says why it stops). Tried a few times, as the moment of
    // each start varies.
    void startsAtTheSameMomentWithoutLock()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("ProteinSentinel.lock")));
        QVERIFY(TextIO::writeFileAtomically(home.filePath("ProteinSentinel.prefs"), hiddenMainPrefs()));
        for (int attempt = 0; attempt < 8; ++attempt) {
            QProcess programs[2];
            const QString ready[2] = {home.filePath(QStringLiteral("ready-a%1").arg(attempt)),
                                      home.filePath(QStringLiteral("ready-b%1").arg(attempt))};
            for (int i = 0; i < 2; ++i)
                programs[i].setProcessEnvironment(environment(home.path()));
            for (int i = 0; i < 2; ++i)
                programs[i].start(PS_BINARY, {"--ready-file", ready[i]});
            QVERIFY(programs[0].waitForStarted() && programs[1].waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready[0]) || QFile::exists(ready[1]), 30000);
            const int runner = QFile::exists(ready[0]) ? 0 : 1;
            QProcess &other = programs[1 - runner];
            if (other.state() != QProcess::NotRunning && !other.waitForFinished(15000)) {
                for (QProcess &program : programs)
                    program.kill();
                QFAIL(qPrintable(QStringLiteral("attempt %1: both programs ran").arg(attempt + 1)));
            }
            QVERIFY2(!QFile::exists(ready[1 - runner]), "the second program ran for a while");
            QCOMPARE(other.exitStatus(), QProcess::NormalExit);
            QVERIFY2(other.exitCode() == 0 || (other.exitCode() == 2 && !other.readAllStandardError().isEmpty()),
                     qPrintable(QString::number(other.exitCode())));
            stop(programs[runner]);
        }
    }

    // A new account has no configuration folder yet: the program makes it (the user's alone,
    // with any missing folders above it), takes its lock there and writes both files at quit.
    // An existing folder keeps its mode.
    void missingConfigurationFolderIsMade_data()
    {
        QTest::addColumn<QString>("configHome"); // below the home folder; empty: XDG_CONFIG_HOME unset
        QTest::addColumn<int>("existingMode");   // of the folder before the start; 0: missing
        QTest::addColumn<QStringList>("made");   // folders the start makes, below the home folder
        QTest::newRow("no .config in the home folder") << QString() << 0 << QStringList{".config"};
        QTest::newRow("an existing .config open to others") << QString() << 0755 << QStringList();
        QTest::newRow("XDG_CONFIG_HOME with missing folders above it")
            << "settings/of/mine" << 0 << QStringList{"settings", "settings/of", "settings/of/mine"};
    }
    void missingConfigurationFolderIsMade()
    {
        QFETCH(QString, configHome);
        QFETCH(int, existingMode);
        QFETCH(QStringList, made);
        QTemporaryDir home, outside;
        const QString folder = home.filePath(configHome.isEmpty() ? QStringLiteral(".config") : configHome);
        if (existingMode) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(existingMode)) == 0);
        }
        QProcessEnvironment env = environment(folder);
        if (configHome.isEmpty())
            env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", home.path());
        QProcess program;
        startWith(program, env, outside.filePath("ready"), QProcess::SeparateChannels);
        stop(program);

        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(!said.contains("unguarded") && !said.contains("not kept"), qPrintable(said));
        for (const char *name : {"ProteinSentinel.prefs", "ProteinSentinel.statistics", "ProteinSentinel.lock"})
            QVERIFY2(QFile::exists(QDir(folder).filePath(QLatin1String(name))), name);
        if (existingMode)
            QCOMPARE(modeOf(folder), existingMode);
        for (const QString &name : made)
            QCOMPARE(modeOf(home.filePath(name)), 0700);
    }

    // A program runs unguarded (no lock could be had at its start); the folder is mended and
    // the program started again: the new start takes the lock, finds the running program on
    // the socket and hands over to it, and so does every later start. One program runs.
    void unguardedProgramGetsTheHandOver_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("the lock's name was a folder") << "lock folder";
        QTest::newRow("the configuration folder was a link to a missing folder") << "dangling link";
        QTest::newRow("the configuration folder was a link into a folder not made yet") << "link below missing";
    }
    void unguardedProgramGetsTheHandOver()
    {
        QFETCH(QString, broken);
        QTemporaryDir base;
        QString config = base.filePath("config");
        // The link's target, made once the program runs: below a folder that is missing as well
        // ("dotfiles"), the way a checkout of one's settings is linked before it is cloned.
        const QString target = base.filePath(broken == "link below missing" ? "dotfiles/config" : "target");
        if (broken == "lock folder") {
            QVERIFY(QDir().mkpath(config + "/ProteinSentinel.lock"));
            QVERIFY(TextIO::writeFileAtomically(config + "/ProteinSentinel.prefs", hiddenMainPrefs()));
        } else {
            QVERIFY(QFile::link(target, config));
        }
        QProcess first;
        startWith(first, environment(config), base.filePath("ready"), QProcess::SeparateChannels);
        QByteArray said;
        QTRY_VERIFY((said += first.readAllStandardError()).contains("is unguarded"));
        if (broken != "lock folder")
            QVERIFY2(said.contains("is a link to a missing folder, which is not made"), said.constData());

        QVERIFY(broken == "lock folder" ? QDir().rmdir(config + "/ProteinSentinel.lock") : QDir().mkpath(target));
        startHandsOver(environment(config), base.filePath("ready-later"));
        startHandsOver(environment(config), base.filePath("ready-again"));
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
        QVERIFY(QFile::exists(config + "/ProteinSentinel.prefs"));
    }

    // The lock beside the socket decides only between starts that can take it. Where none can
    // be had there (its name is taken by a folder, or by a link, which is never followed), the
    // start with the folder's lock still listens, and a later start hands over to it; what is
    // under the lock's name stays as it is.
    void runtimeLockThatCannotBeHadDecidesNothing_data()
    {
        QTest::addColumn<QString>("taken"); // what holds the lock's name
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to nothing") << "link";
    }
    void runtimeLockThatCannotBeHadDecidesNothing()
    {
        QFETCH(QString, taken);
        QTemporaryDir base;
        const QString config = base.filePath("config");
        const QString runtime = base.filePath("runtime");
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        // The socket is named after the configuration folder as the system resolves it.
        const QByteArray resolved = QFile::encodeName(QFileInfo(config).canonicalFilePath());
        const QString socket =
            runtime + "/ProteinSentinel-" +
            QString::fromLatin1(QCryptographicHash::hash(resolved, QCryptographicHash::Sha256).toHex().left(16));
        const QByteArray lock = QFile::encodeName(socket + ".lock");
        const QByteArray nothing = QFile::encodeName(base.filePath("nothing"));
        if (taken == "folder")
            QVERIFY(::mkdir(lock.constData(), 0700) == 0);
        else
            QVERIFY(::symlink(nothing.constData(), lock.constData()) == 0);

        QProcessEnvironment env = environment(config);
        env.insert("XDG_RUNTIME_DIR", runtime);
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(PS_BINARY, {"--ready-file", base.filePath("ready")});
        QByteArray said;
        QVERIFY2(reachesReady(first, base.filePath("ready"), &said), said.constData());
        struct stat st = {};
        QVERIFY2(::lstat(QFile::encodeName(socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode),
                 qPrintable(names(runtime).join(' ')));
        startHandsOver(env, base.filePath("ready-later"));
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
        QVERIFY(::lstat(lock.constData(), &st) == 0);
        QVERIFY(taken == "folder" ? S_ISDIR(st.st_mode) : S_ISLNK(st.st_mode));
        QVERIFY(!QFileInfo::exists(base.filePath("nothing")));
    }

    // A link whose target goes up from a folder not made yet ("gone/../real") leads nowhere
    // while "gone" is missing, whatever "real" is: a start through it is no program of "real".
    // A start with "real" itself runs a program of its own, whose quit writes real's settings;
    // the quit of the start through the link writes nothing there.
    void linkUpFromAMissingFolderIsNotItsTarget()
    {
        QTemporaryDir base;
        const QString real = base.filePath("real");
        const QString link = base.filePath("cfg");
        const QString prefs = real + "/ProteinSentinel.prefs";
        QVERIFY(QDir().mkpath(real));
        QVERIFY(TextIO::writeFileAtomically(prefs, hiddenMainPrefs()));
        QVERIFY(QFile::link("gone/../real", link));
        QProcess throughLink;
        startWith(throughLink, environment(link), base.filePath("ready-link"), QProcess::SeparateChannels);

        QProcess own;
        own.setProcessEnvironment(environment(real));
        own.start(PS_BINARY, {"--ready-file", base.filePath("ready-real")});
        QByteArray said;
        QVERIFY2(reachesReady(own, base.filePath("ready-real"), &said), said.constData());
        const ino_t read = inodeOf(prefs);
        stop(own);
        const ino_t written = inodeOf(prefs);
        QVERIFY2(written != read, "the program of the folder did not write its preference file");
        QCOMPARE(prefsLines(real).value(1), QStringLiteral("ID42"));

        terminate(throughLink);
        QVERIFY(throughLink.waitForFinished(20000));
        QCOMPARE(throughLink.exitStatus(), QProcess::NormalExit);
        said = throughLink.readAllStandardError();
        QVERIFY2(throughLink.exitCode() == 1 && said.contains("files not written"), said.constData());
        QCOMPARE(inodeOf(prefs), written);
        QVERIFY(!QFileInfo::exists(base.filePath("gone")));
    }

    // XDG_RUNTIME_DIR that is not the user's own folder closed to others is passed over (and
    // never made): the program listens in "runtime-<user>" of the temporary folder instead,
    // where a later start finds it, and says why on standard error. Nothing is put in the
    // folder that was named, nor below the working folder.
    void runtimeFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("named"); // XDG_RUNTIME_DIR, in the test's folder unless relative
        QTest::newRow("relative") << "relrt";
        QTest::newRow("a folder shared by all users, as /tmp is") << "@shared";
        QTest::newRow("another user's folder") << "@others";
        QTest::newRow("a missing folder") << "@missing";
    }
    void runtimeFolderIsTheUsersOwn()
    {
        QFETCH(QString, named);
        QVERIFY2(::geteuid() == 0, "this test makes a folder of another user: it needs root");
        QTemporaryDir base;
        const QString working = base.filePath("working");
        const QString temporary = base.filePath("tmp");
        const QString config = base.filePath("config");
        QVERIFY(QDir().mkpath(working) && QDir().mkpath(temporary) && QDir().mkpath(config));
        QVERIFY(QDir().mkpath(base.filePath("shared")) && QDir().mkpath(base.filePath("others")));
        QVERIFY(::chmod(QFile::encodeName(base.filePath("shared")).constData(), 01777) == 0);
        QVERIFY(::chown(QFile::encodeName(base.filePath("others")).constData(), Nobody, Nobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(base.filePath("others")).constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(temporary).constData(), 01777) == 0);
        const QString folder = named.startsWith('@') ? base.filePath(named.mid(1)) : named;

        QProcessEnvironment env = environment(config);
        env.insert("XDG_RUNTIME_DIR", folder);
        env.insert("TMPDIR", temporary);
        QProcess first;
        first.setWorkingDirectory(working);
        startWith(first, env, base.filePath("ready"), QProcess::SeparateChannels);

        QCOMPARE(names(working), QStringList());
        QCOMPARE(names(base.filePath(named.mid(1))), QStringList());
        QVERIFY(!QFileInfo::exists(base.filePath("missing")));
        const QString own = temporary + "/runtime-root";
        QCOMPARE(modeOf(own), 0700);
        QVERIFY2(names(own).filter(QRegularExpression("^ProteinSentinel-[0-9a-f]{16}$")).size() == 1,
                 qPrintable(names(own).join(' ')));
        QByteArray said;
        QTRY_VERIFY((said += first.readAllStandardError()).contains("XDG_RUNTIME_DIR"));
        QVERIFY2(said.contains("is passed over"), said.constData());
        startHandsOver(env, base.filePath("ready-later"));
        stop(first);
        QCOMPARE(names(working), QStringList());
    }

    // A link under the lock's name is judged by its own owner, not by its target's: another
    // user's link is refused even where it leads to a file of the starting user, and the
    // starting user's own link is not refused for the file it leads to (it is no lock file to
    // take: the program runs unguarded).
    void lockLinkIsJudgedByItsOwnOwner_data()
    {
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("targetOwner");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another user's link to the starting user's file") << 0u << uint(Nobody) << true;
        QTest::newRow("the starting user's link to another user's file") << uint(Nobody) << 0u << false;
    }
    void lockLinkIsJudgedByItsOwnOwner()
    {
        QFETCH(uint, linkOwner);
        QFETCH(uint, targetOwner);
        QFETCH(bool, refused);
        QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        // The starting user's own folder, with the link, and the file it leads to beside it.
        TestSupport::ReachableTemporaryDir base;
        QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        const QString home = base.filePath("home");
        const QByteArray target = QFile::encodeName(base.filePath("lock-target"));
        const QByteArray link = QFile::encodeName(home + "/ProteinSentinel.lock");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(TextIO::writeFileAtomically(home + "/ProteinSentinel.prefs", hiddenMainPrefs()));
        QVERIFY(::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0);
        QVERIFY(::chown(QFile::encodeName(home + "/ProteinSentinel.prefs").constData(), Nobody, Nobody) == 0);
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(::chown(target.constData(), targetOwner, targetOwner) == 0);
        QVERIFY(::symlink(target.constData(), link.constData()) == 0);
        QVERIFY(::lchown(link.constData(), linkOwner, linkOwner) == 0);
        const QStringList before = listing(home);

        QProcess process;
        startAsOtherUser(process, other, home, {});
        QVERIFY2(process.waitForStarted(), qPrintable("the other user's copy of the program did not start: " +
                                                      other.binary + ": " + process.errorString()));
        if (refused) {
            if (!process.waitForFinished(15000))
                QFAIL("the start ran although the link under the lock's name is another user's");
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 2);
            const QByteArray said = process.readAllStandardError();
            QVERIFY2(said.contains("not yours") && said.contains("lock file"), said.constData());
            QCOMPARE(listing(home), before);
        } else {
            const QString ready = other.runtime + "/ready";
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready) || process.state() == QProcess::NotRunning, 30000);
            QByteArray said = process.readAllStandardError();
            QVERIFY2(QFile::exists(ready), said.constData());
            QTRY_VERIFY((said += process.readAllStandardError()).contains("is unguarded"));
            stop(process);
        }
        struct stat st = {};
        QVERIFY(::lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == linkOwner);
    }

    // The superuser starts the program with a user's home folder (through a sudo that keeps
    // HOME): what the start makes there and what the quit writes there is the user's, and a file
    // of the user's stays the user's with its mode. The user's own start runs afterwards, with
    // the settings it finds.
    void superuserStartInAUsersFolder_data()
    {
        QTest::addColumn<bool>("configExists");
        QTest::newRow("no .config yet") << false;
        QTest::newRow("the user's .config with the user's preference file") << true;
    }
    void superuserStartInAUsersFolder()
    {
        QFETCH(bool, configExists);
        QVERIFY2(::geteuid() == 0, "this test starts the program as root and as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        const QString home = other.folder.filePath("home");
        const QString config = home + "/.config";
        const QString prefs = config + "/ProteinSentinel.prefs";
        const QString user = QStringLiteral("%1:%1").arg(Nobody);
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
        if (configExists) {
            QVERIFY(QDir().mkpath(config));
            QVERIFY(::chown(QFile::encodeName(config).constData(), Nobody, Nobody) == 0);
            QVERIFY(TextIO::writeFileAtomically(prefs, hiddenMainPrefs())); // in the user's folder: the user's
            QVERIFY(::chmod(QFile::encodeName(config).constData(), 0700) == 0);
            QVERIFY(::chmod(QFile::encodeName(prefs).constData(), 0600) == 0);
        }
        QProcessEnvironment env = environment(QString());
        env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", home);
        QProcess asRoot;
        startWith(asRoot, env, other.folder.filePath("ready-root"), QProcess::ForwardedErrorChannel);
        stop(asRoot);

        QCOMPARE(ownerOf(config), user);
        QCOMPARE(modeOf(config), 0700);
        QCOMPARE(ownerOf(config + "/ProteinSentinel.lock"), user);
        QCOMPARE(modeOf(config + "/ProteinSentinel.lock"), 0600);
        QCOMPARE(ownerOf(prefs), user);
        QCOMPARE(ownerOf(config + "/ProteinSentinel.statistics"), user);
        if (configExists)
            QCOMPARE(modeOf(prefs), 0600);
        QDirIterator below(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (below.hasNext()) {
            const QString path = below.next();
            QVERIFY2(ownerOf(path) == user, qPrintable(path + " is " + ownerOf(path)));
        }
        const QString id = prefsLines(config).value(1);
        QVERIFY(!id.isEmpty());
        if (configExists)
            QCOMPARE(id, QStringLiteral("ID42"));

        env.insert("XDG_RUNTIME_DIR", other.runtime);
        QProcess asUser;
        QByteArray said;
        runAsOtherUser(asUser, other, env, {other.binary, "--ready-file", other.runtime + "/ready"});
        QVERIFY2(reachesReady(asUser, other.runtime + "/ready", &said), said.constData());
        stop(asUser);
        QCOMPARE(prefsLines(config).value(1), id);
    }

    // An ordinary user's start as root of a user namespace of its own (`unshare -r`, as the demo
    // runs for an ordinary user, or a rootless container): the root folder and /tmp belong to a
    // user that namespace does not map, whose rights are none to take. The start settles and
    // locks the folder, says nothing about it, and the quit writes both files (exit code 0).
    void ordinaryUserInAUserNamespace()
    {
        QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        const QString home = other.folder.filePath("home");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0);
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
        QProcessEnvironment env = environment(QString());
        env.remove("XDG_CONFIG_HOME");
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", other.runtime);
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QByteArray said;
        runAsOtherUser(program, other, env, {"unshare", "-r", other.binary, "--ready-file", other.runtime + "/ready"});
        QVERIFY2(reachesReady(program, other.runtime + "/ready", &said), said.constData());
        terminate(program);
        QVERIFY(program.waitForFinished(20000));
        said = program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, said.constData());
        QVERIFY2(!said.contains("ProteinSentinel: "), said.constData());
        const QString config = home + "/.config";
        QCOMPARE(names(config),
                 (QStringList{"ProteinSentinel.lock", "ProteinSentinel.prefs", "ProteinSentinel.statistics"}));
        QCOMPARE(ownerOf(config + "/ProteinSentinel.prefs"), QStringLiteral("%1:%1").arg(Nobody));
    }

    // A umask that takes the owner's own bits (the program is started from a shell or service
    // that set one) does not make folders and files their owner cannot use: the configuration
    // folder, the lock file and the runtime folder the start makes are its owner's to use, the
    // preference file can be read back, and later starts with a usual umask run and hand over.
    // As another user: the superuser would use them all the same.
    void umaskThatTakesTheOwnersBits_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("0477: no read bit for the owner") << 0477;
        QTest::newRow("0777: no bit at all") << 0777;
    }
    void umaskThatTakesTheOwnersBits()
    {
        QFETCH(int, umask);
        QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
        OtherUser other;
        QVERIFY(prepareOtherUser(other));
        const passwd *entry = ::getpwuid(other.uid);
        QVERIFY(entry && entry->pw_name);
        const QString home = other.folder.filePath("home");
        const QString temporary = other.folder.filePath("tmp");
        const QString config = home + "/.config";
        const QString runtime = temporary + "/runtime-" + QString::fromLocal8Bit(entry->pw_name);
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(temporary));
        QVERIFY(::chown(QFile::encodeName(home).constData(), other.uid, other.uid) == 0);
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(temporary).constData(), 01777) == 0);
        QProcessEnvironment env = environment(QString());
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_RUNTIME_DIR");
        env.insert("HOME", home);
        env.insert("TMPDIR", temporary);

        QProcess first;
        QByteArray said;
        runAsOtherUser(first, other, env, {other.binary, "--ready-file", other.runtime + "/ready"}, umask);
        QVERIFY2(reachesReady(first, other.runtime + "/ready", &said), said.constData());
        stop(first);
        QCOMPARE(modeOf(config), 0700);
        QCOMPARE(modeOf(config + "/ProteinSentinel.lock"), 0600);
        QCOMPARE(modeOf(runtime), 0700);
        QCOMPARE(modeOf(config + "/ProteinSentinel.prefs") & 0600, 0600);

        QProcess next;
        runAsOtherUser(next, other, env, {other.binary, "--ready-file", other.runtime + "/ready-next"}, 022);
        QVERIFY2(reachesReady(next, other.runtime + "/ready-next", &said), said.constData());
        QProcess later;
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runAsOtherUser(later, other, env, {other.binary, "--ready-file", other.runtime + "/ready-later"}, 022);
        QVERIFY2(later.waitForFinished(15000), "the later start ran a program of its own");
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(!QFile::exists(other.runtime + "/ready-later"), "the later start ran a program of its own");
        stop(next);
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

    // Where the files cannot be kept, the user reads it once at start and once at the quit, in
    // plain lines that name what is wrong (never an empty name), and nothing about reading or
    // keeping files that were never there. The program's own lines, in order, begin as listed
    // ("@" stands for the folder named).
    void linesWhereSettingsAreNotKept_data()
    {
        QTest::addColumn<QString>("folder"); // "none": no home folder at all; else what XDG_CONFIG_HOME is
        QTest::addColumn<QStringList>("lines");
        const QString prefix = QStringLiteral("ProteinSentinel: ");
        const QString notWritten = prefix + "preference and statistics files not written: ";
        QTest::newRow("no home folder, no entry in the password database")
            << "none"
            << QStringList{prefix + "no configuration folder (neither XDG_CONFIG_HOME nor HOME nor the user's entry in "
                                    "the password database names an absolute path), so settings are not kept",
                           notWritten + "there is no configuration folder"};
        QTest::newRow("a regular file")
            << "file"
            << QStringList{prefix + "the configuration folder @ cannot be made (@ is not a folder), so it is "
                                    "unguarded (a second program with it is not kept out); the program starts with "
                                    "start values",
                           notWritten + "the configuration folder @ is not a folder"};
        QTest::newRow("a link to itself")
            << "loop"
            << QStringList{prefix + "the configuration folder @ cannot be made (cannot look at @: ",
                           notWritten + "cannot resolve @: "};
    }
    void linesWhereSettingsAreNotKept()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, lines);
        QTemporaryDir base;
        const QString named = base.filePath(folder);
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QString ready;
        QByteArray said;
        if (folder == "none") {
            // A user known by number only: no HOME, and no entry that names a home folder.
            QVERIFY2(::geteuid() == 0, "this test starts the program as another user: it needs root");
            OtherUser other;
            other.uid = 4242;
            while (::getpwuid(other.uid))
                ++other.uid;
            QVERIFY(prepareOtherUser(other));
            QProcessEnvironment env = environment(QString());
            env.remove("XDG_CONFIG_HOME");
            env.remove("HOME");
            env.insert("XDG_RUNTIME_DIR", other.runtime);
            ready = other.runtime + "/ready";
            runAsOtherUser(program, other, env, {other.binary, "--ready-file", ready});
            QVERIFY2(reachesReady(program, ready, &said), said.constData());
            terminate(program);
            QVERIFY(program.waitForFinished(20000));
        } else {
            if (folder == "file")
                QVERIFY(TextIO::writeFileAtomically(named, "not a folder"));
            else
                QVERIFY(QFile::link(named, named));
            program.setProcessEnvironment(environment(named));
            ready = base.filePath("ready");
            program.start(PS_BINARY, {"--ready-file", ready});
            QVERIFY2(reachesReady(program, ready, &said), said.constData());
            terminate(program);
            QVERIFY(program.waitForFinished(20000));
            QCOMPARE(QFileInfo(named).isSymLink(), folder == "loop");
            QCOMPARE(QFileInfo(named).isFile(), folder == "file");
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1); // the files were not written

        const QString text = QString::fromLocal8Bit(program.readAllStandardError());
        const QStringList own = text.split('\n').filter(QRegularExpression("^ProteinSentinel"));
        QVERIFY2(own.size() == lines.size(), qPrintable(text));
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(own.at(i).startsWith(QString(lines.at(i)).replace('@', named)), qPrintable(text));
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
