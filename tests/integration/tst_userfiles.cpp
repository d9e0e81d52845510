#include "ProgramRun.h"
#include "platform/FileNames.h"
#include "platform/TextIO.h"
#include "support/HeldProgram.h"
#include "support/LinkChain.h"
#include "support/TestSupport.h"

#include "support/MountNamespace.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <QDirIterator>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// The built program against a full disk and against client folders that could stop it.
//  - With its preferences folder on a full file system (a tiny tmpfs mounted in this test's own
//    mount namespace), a quit leaves both files exactly as they were, says so on standard error
//    and ends with exit code 1.
//  - A client's unitinfo.txt or client.cfg that is a FIFO, a device, a huge file or holds an
//    endless line never holds the program: it starts, reads and sends every other client, and
//    quits in order on SIGTERM.
//  - The preference or statistics file a FIFO or a link to a device: the program starts with
//    start values, says so, leaves both as they are at quit (and says so, exit code 1); what a
//    killed write left in the folder is cleared at start, nothing else.
class TestUserFiles : public QObject
{
    Q_OBJECT
    QString m_namespaceError;

    static constexpr quint16 Port = 29712;
    static inline const QString Group = QStringLiteral("239.255.77.12");

    struct Run
    {
        int exitCode = -1;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        QByteArray errorOutput;
    };

    // Starts the program with the given preferences folder and waits until its open sequence has
    // run; `whileRunning` runs then; SIGTERM ends it.
    static Run runAndStop(const QString &configHome, const std::function<void()> &whileRunning = {})
    {
        Run run;
        QTemporaryDir outside; // runtime folder and ready file, never on the tiny file system
        const QString ready = QDir(outside.path()).filePath(QStringLiteral("ready"));
        QProcess program;
        // The folder's bytes as they are (a name that is not UTF-8 included): set here and
        // taken over with the rest of the environment.
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FileNames::toBytes(configHome));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        qputenv("XDG_CONFIG_HOME", before);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), outside.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PS_BINARY), {QStringLiteral("--ready-file"), ready});
        if (!program.waitForStarted())
            return run;
        const bool started = ProgramRun::waitForFile(ready, 20000);
        if (started && whileRunning)
            whileRunning();
        ProgramRun::signal(program);
        if (!program.waitForFinished(20000)) {
            program.kill(); // held by a client file: the test fails below
            program.waitForFinished();
            return run;
        }
        run.exitStatus = program.exitStatus();
        run.exitCode = started ? program.exitCode() : -1;
        run.errorOutput = program.readAllStandardError();
        return run;
    }

    // A preference file of the current layout with these client paths.
    static QByteArray prefsWith(const QStringList &clientPaths, const QString &id = QStringLiteral("ID4711"))
    {
        QStringList lines{QStringLiteral("Version 170"),
                          id,
                          QStringLiteral("3"),
                          Group,
                          QString::number(Port),
                          QStringLiteral("0"),
                          QStringLiteral("DropNilObjects"),
                          QStringLiteral("HideMainOnStart"),
                          QStringLiteral("ShowMainOnDeactivate"),
                          QStringLiteral("0"),
                          QStringLiteral("2"),
                          QStringLiteral("DontUseAlternateColours"),
                          QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"),
                          QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,"
                                         "False,")};
        for (int line = 15; line <= 26; ++line)
            lines.append(QStringLiteral("0"));
        lines.append(QString::number(clientPaths.size()));
        return TextIO::joinLines(lines + clientPaths);
    }

    // The second line of a preference file: the ID of the program that wrote it.
    static QString idIn(const QString &prefs) { return TextIO::splitLines(TextIO::decode(contentOf(prefs))).value(1); }

    // A program started with the given environment, until its open sequence has run; false
    // when it did not get that far, and a warning says why.
    static bool startProgram(QProcess &program, const QProcessEnvironment &env, const QString &ready,
                             const QString &binary = QStringLiteral(PS_BINARY))
    {
        program.setProcessEnvironment(env);
        program.start(binary, {QStringLiteral("--ready-file"), ready});
        const QString why = ProgramRun::whyNotReady(program, ready, 20000);
        if (!why.isEmpty())
            qWarning("%s", qPrintable(why));
        return why.isEmpty();
    }
    static int stopProgram(QProcess &program)
    {
        ProgramRun::signal(program);
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // The environment of the superuser's start with a user's home (a sudo that keeps HOME), its
    // runtime folder its own.
    static QProcessEnvironment superuserWithHome(const QString &home, const QString &runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    static constexpr uid_t Nobody = 65534;
    // `work` as the user 65534, in `folder` (a child process that enters the folder before it
    // becomes that user, so that the folders above need not be open to the user): names are
    // taken relative to it. Returns 0 where `work` succeeded.
    static int asUserIn(const QString &folder, const std::function<bool()> &work)
    {
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            if (::chdir(QFile::encodeName(folder).constData()) != 0 || ::setgroups(0, nullptr) != 0 ||
                ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(3);
            ::_exit(work() ? 0 : 1);
        }
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A new file (never an existing one, never through a link) with these bytes.
    static bool writeNew(const char *name, const QByteArray &bytes)
    {
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        return ::close(fd) == 0 && written;
    }

    static QByteArray contentOf(const QString &path)
    {
        QByteArray bytes;
        TestSupport::readFile(path, &bytes);
        return bytes;
    }

public:
    explicit TestUserFiles(QString namespaceError) : m_namespaceError(std::move(namespaceError)) {}

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ProgramRun::inPrivateNetworkNamespace(),
                 "this test starts the program, which opens its network socket: run it inside a private network "
                 "namespace (scripts/netns.sh)");
        QVERIFY2(m_namespaceError.isEmpty(), qPrintable(m_namespaceError));
    }

    void diskFullKeepsFiles_data()
    {
        QTest::addColumn<qint64>("leaveFree");
        QTest::newRow("no space at all") << qint64(0);
        QTest::newRow("a few KiB free") << qint64(8192);
    }
    void diskFullKeepsFiles()
    {
        QFETCH(qint64, leaveFree);
        QTemporaryDir home;
        const QString mounted = TestSupport::mountTmpfs(home.path(), "size=96k");
        QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
        const auto unmount = qScopeGuard([&home] { TestSupport::unmount(home.path()); });

        // 301 client paths (their folders are gone: the program keeps them as unavailable) and a
        // statistics file as the program writes it.
        QStringList paths;
        for (int i = 0; i < 301; ++i)
            paths.append(QStringLiteral("/home/anna/Folding/Rechner-%1/client.cfg").arg(i));
        const QByteArray prefs = prefsWith(paths);
        QByteArray statistics = "Version 170\n40\n";
        for (int i = 0; i < 40; ++i)
            statistics += "P" + QByteArray::number(2600 + i) + " R1 C2 G3\n" + QByteArray::number(600 + i) + "\n3\n";
        const QString prefsPath = home.filePath(QStringLiteral("ProteinSentinel.prefs"));
        const QString statisticsPath = home.filePath(QStringLiteral("ProteinSentinel.statistics"));
        QVERIFY(TextIO::writeFileAtomically(prefsPath, prefs));
        QVERIFY(TextIO::writeFileAtomically(statisticsPath, statistics));

        qint64 left = -1;
        const Run run = runAndStop(home.path(), [&] { left = TestSupport::fillUp(home.path(), leaveFree); });
        QVERIFY(left >= 0);
        QVERIFY(left < prefs.size());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(contentOf(prefsPath), prefs);
        QCOMPARE(contentOf(statisticsPath), statistics);
        QVERIFY2(run.errorOutput.contains("preference file not written"), run.errorOutput.constData());
        QCOMPARE(run.exitCode, 1);
        QStringList names = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("filler"));
        names.removeAll(QStringLiteral("ProteinSentinel.lock")); // the one-program guard
        names.sort();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("ProteinSentinel.prefs"), QStringLiteral("ProteinSentinel.statistics")}));
    }

    void oddSettingsFiles_data()
    {
        QTest::addColumn<QString>("fifo");   // the file that is a FIFO
        QTest::addColumn<QString>("device"); // the file that is a link to an endless device
        QTest::newRow("FIFO preferences, statistics a link to a device") << "ProteinSentinel.prefs"
                                                                         << "ProteinSentinel.statistics";
        QTest::newRow("preferences a link to a device, FIFO statistics") << "ProteinSentinel.statistics"
                                                                         << "ProteinSentinel.prefs";
    }
    void oddSettingsFiles()
    {
        QFETCH(QString, fifo);
        QFETCH(QString, device);
        QTemporaryDir home;
        QTemporaryDir nodes; // the device lies outside the folder
        const QByteArray node = QFile::encodeName(nodes.filePath(QStringLiteral("zero")));
        QVERIFY(::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0);
        QVERIFY(QFile::link(nodes.filePath(QStringLiteral("zero")), home.filePath(device)));
        QVERIFY(::mkfifo(QFile::encodeName(home.filePath(fifo)).constData(), 0600) == 0);
        // Left by writes killed at an earlier quit, and names that are not such leftovers.
        const QStringList leftovers{"ProteinSentinel.prefs.tmp-0123456789abcdef",
                                    "ProteinSentinel.statistics.tmp-00000000000000f0",
                                    "ProteinSentinel.prefs.unread.tmp-fedcba9876543210",
                                    "ProteinSentinel.statistics.unread.tmp-1111111111111111"};
        for (const QString &name : leftovers + QStringList{"notes.tmp-abc", "ProteinSentinel.prefs.tmp-old.txt",
                                                           "ProteinSentinel.prefs.tmp-2024"})
            QVERIFY(TextIO::writeFileAtomically(home.filePath(name), "cut short"));
        QVERIFY(
            ::mkfifo(QFile::encodeName(home.filePath("ProteinSentinel.statistics.tmp-ffffffffffffffff")).constData(),
                     0600) == 0);

        QStringList atStart;
        const Run run =
            runAndStop(home.path(), [&] { atStart = QDir(home.path()).entryList(QDir::AllEntries | QDir::System); });
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        for (const char *said : {"preference file", "statistics file", "not read", "not written"})
            QVERIFY2(run.errorOutput.contains(said), run.errorOutput.constData());
        for (const QString &name : leftovers)
            QVERIFY2(!atStart.contains(name), qPrintable(name));

        struct stat st = {};
        QVERIFY(::lstat(QFile::encodeName(home.filePath(fifo)).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QCOMPARE(QFileInfo(home.filePath(device)).symLinkTarget(), nodes.filePath(QStringLiteral("zero")));
        QVERIFY(::lstat(node.constData(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 5));
        QStringList names = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        names.sort();
        QCOMPARE(names, (QStringList{"ProteinSentinel.lock", "ProteinSentinel.prefs", "ProteinSentinel.prefs.tmp-2024",
                                     "ProteinSentinel.prefs.tmp-old.txt", "ProteinSentinel.statistics",
                                     "ProteinSentinel.statistics.tmp-ffffffffffffffff", "notes.tmp-abc"}));
    }

    // Preference folders as dotfile managers and old systems lay them out: a linked folder with
    // a file linked through "..", links into folders whose names are not UTF-8, such a folder
    // itself. The start reads the file the system finds and the quit replaces that very file
    // (a new one where a link leads to nothing yet); nothing else changes, no folder is made.
    void linkedAndByteNamedFolders_data()
    {
        QTest::addColumn<QList<QByteArray>>("made"); // below the test's folder: "a/" folder, "a=b" link, "a:" prefs
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("replaced"); // the file the quit must write
        QTest::addColumn<bool>("read");           // whether the start finds a preference file there
        QTest::newRow("linked folder, preference file linked through ..")
            << QList<QByteArray>{"real/",
                                 "real/cfg/",
                                 "home/",
                                 "home/cfg=../real/cfg",
                                 "real/cfg/ProteinSentinel.prefs=../shared.prefs",
                                 "real/shared.prefs:",
                                 "home/shared.prefs:"}
            << QByteArray("home/cfg") << QByteArray("real/shared.prefs") << true;
        QTest::newRow("linked to a folder that is not UTF-8")
            << QList<QByteArray>{"cfg/", "store\xff/",
                                 "store\xff/my.prefs:", "cfg/ProteinSentinel.prefs=../store\xff/my.prefs"}
            << QByteArray("cfg") << QByteArray("store\xff/my.prefs") << true;
        QTest::newRow("configuration folder that is not UTF-8")
            << QList<QByteArray>{"cfg\xff/", "cfg\xff/ProteinSentinel.prefs:"} << QByteArray("cfg\xff")
            << QByteArray("cfg\xff/ProteinSentinel.prefs") << true;
        QTest::newRow("linked through .. to nothing yet")
            << QList<QByteArray>{"real/", "real/cfg/", "home/", "home/cfg=../real/cfg",
                                 "real/cfg/ProteinSentinel.prefs=../new.prefs"}
            << QByteArray("home/cfg") << QByteArray("real/new.prefs") << false;
    }
    void linkedAndByteNamedFolders()
    {
        QFETCH(QList<QByteArray>, made);
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, replaced);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path()) + '/';
        const QByteArray prefs = prefsWith({});
        for (const QByteArray &entry : made) {
            const qsizetype link = entry.indexOf('=');
            if (entry.endsWith('/'))
                QVERIFY(::mkdir(QByteArray(base + entry).constData(), 0755) == 0);
            else if (link >= 0)
                QVERIFY(::symlink(entry.mid(link + 1).constData(), QByteArray(base + entry.left(link)).constData()) ==
                        0);
            else
                QVERIFY(TextIO::writeFileAtomically(FileNames::fromBytes(base + entry.chopped(1)), prefs));
        }
        const auto state = [&](const QByteArray &path) {
            struct stat st = {};
            return ::lstat(QByteArray(base + path).constData(), &st) == 0
                       ? QStringLiteral("%1 %2").arg(st.st_ino).arg(st.st_mode, 0, 8)
                       : QString();
        };
        QStringList before;
        for (const QByteArray &entry : made)
            before.append(state(entry.left(entry.indexOf('=') >= 0 ? entry.indexOf('=') : entry.size() - 1)));
        const QString replacedBefore = state(replaced);
        QCOMPARE(replacedBefore.isEmpty(), !read);

        const Run run = runAndStop(FileNames::fromBytes(base + configHome));
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QVERIFY2(run.exitCode == 0, run.errorOutput.constData());

        // The file the system finds was replaced (a new inode) and holds what was read.
        QByteArray written;
        QCOMPARE(TextIO::readRegularFile(FileNames::fromBytes(base + replaced), 1 << 20, &written),
                 TextIO::RegularFileRead::Ok);
        QVERIFY(state(replaced) != replacedBefore);
        const QStringList lines = TextIO::splitLines(TextIO::decode(written));
        QCOMPARE(lines.value(0), QStringLiteral("Version 170"));
        if (read)
            QCOMPARE(lines.value(1), QStringLiteral("ID4711"));
        // Everything else as it was: links still links, other files untouched, no new folder.
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QByteArray name = made[i].left(made[i].indexOf('=') >= 0 ? made[i].indexOf('=') : made[i].size() - 1);
            if (name != replaced)
                QCOMPARE(state(name), before[i]);
        }
        QStringList top;
        for (const auto &entry : std::filesystem::directory_iterator(base.toStdString()))
            top.append(
                FileNames::displayName(FileNames::fromBytes(QByteArray::fromStdString(entry.path().filename()))));
        top.sort();
        QStringList expected;
        for (const QByteArray &entry : made)
            if (entry.endsWith('/') && entry.count('/') == 1)
                expected.append(FileNames::displayName(FileNames::fromBytes(entry.chopped(1))));
        expected.sort();
        QCOMPARE(top, expected);
        std::error_code ignored; // names that are not UTF-8, which QTemporaryDir cannot remove
        std::filesystem::remove_all(base.toStdString(), ignored);
    }

    // A preference or statistics file the system could not look at is not a missing one: at the
    // end of links it refuses as a loop (20 hops through a linked folder; links at the last
    // part alone would reach the file), the start says it was not read, and the quit, which
    // cannot keep it beside first, leaves the file at the chain's end exactly as it was, says
    // so and ends with exit code 1.
    void linksTheSystemRefusesAreNotMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("preference file") << "ProteinSentinel.prefs" << QByteArray("preference file");
        QTest::newRow("statistics file") << "ProteinSentinel.statistics" << QByteArray("statistics file");
    }
    void linksTheSystemRefusesAreNotMissing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, said);
        QTemporaryDir home;
        const bool prefs = name == QStringLiteral("ProteinSentinel.prefs");
        const QByteArray old = prefs ? prefsWith({}) : QByteArray("Version 170\n1\nP2653 R1 C2 G3\n600\n3\n");
        const QString real = home.filePath(QStringLiteral("real"));
        QVERIFY(TextIO::writeFileAtomically(real, old));
        QVERIFY(TestSupport::makeLinkChain(home.path(), name, 20, QStringLiteral("real")));
        if (!prefs)
            QVERIFY(TextIO::writeFileAtomically(home.filePath(QStringLiteral("ProteinSentinel.prefs")), prefsWith({})));
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(real).constData(), &before) == 0);

        const Run run = runAndStop(home.path());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QVERIFY2(run.errorOutput.contains(said + ' ' + QFile::encodeName(home.filePath(name)) + " not read"),
                 run.errorOutput.constData());
        QVERIFY2(run.errorOutput.contains(said + " not written"), run.errorOutput.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(contentOf(real), old);
        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(real).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(QFileInfo(home.filePath(name)).isSymLink());
        QVERIFY(!QFileInfo::exists(home.filePath(name + QStringLiteral(".unread"))));
    }

    // A link that another user planted in a shared folder (everybody may write to it, its
    // sticky bit is set) where the preference file leads does not get the quit's write to a
    // file of the user's, whatever fs.protected_symlinks says: the quit reports the file not
    // written (exit code 1), and that file keeps its bytes.
    void linkPlantedInSharedFolder()
    {
        QTemporaryDir base;
        const QString home = base.filePath(QStringLiteral("home"));
        const QString shared = base.filePath(QStringLiteral("shared"));
        const QString important = base.filePath(QStringLiteral("important.txt"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray sharedNative = QFile::encodeName(shared);
        QVERIFY(::mkdir(sharedNative.constData(), 0700) == 0);
        QVERIFY(::chown(sharedNative.constData(), 0, 0) == 0);
        QVERIFY(::chmod(sharedNative.constData(), 01777) == 0);
        const QByteArray mine = prefsWith({}); // a file of the user's (here: settings of another copy)
        QVERIFY(TextIO::writeFileAtomically(important, mine));
        const QByteArray planted = sharedNative + "/ps.prefs";
        QVERIFY(::symlink(QFile::encodeName(important).constData(), planted.constData()) == 0);
        QVERIFY(::lchown(planted.constData(), 65534, 65534) == 0);
        QVERIFY(QFile::link(QFile::decodeName(planted), home + QStringLiteral("/ProteinSentinel.prefs")));
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(important).constData(), &before) == 0);

        const Run run = runAndStop(home);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QVERIFY2(run.errorOutput.contains("preference file not written") && run.errorOutput.contains(planted) &&
                     run.errorOutput.contains("not followed"),
                 run.errorOutput.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(contentOf(important), mine);
        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(important).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("ps.prefs")});
        QVERIFY(QFileInfo::exists(home + QStringLiteral("/ProteinSentinel.statistics"))); // the other file is written
    }

    // The quit writes only over the files the start read. A file that appears while the program
    // runs (the configuration folder is a link into a volume mounted after the start, or only
    // the file was missing), is put in place of the one read or is rewritten in place (a
    // settings backup restored, by a rename or as cp copies) was never read: its bytes are kept
    // beside it, byte for byte, before the program's own settings take its name, and the quit
    // says so.
    void filesThatAppearAreKept_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the configuration folder is a volume mounted meanwhile") << "mounted";
        QTest::newRow("the files appear in the folder") << "appear";
        QTest::newRow("other files put in place of the ones read") << "replaced";
        QTest::newRow("a backup copied over the ones read, in place") << "in place";
    }
    void filesThatAppearAreKept()
    {
        QFETCH(QString, how);
        QTemporaryDir base;
        const QString volume = base.filePath(QStringLiteral("volume"));
        const QString config = how == "mounted" ? volume + QStringLiteral("/config") : base.filePath("config");
        const QString named = how == "mounted" ? base.filePath(QStringLiteral("cfg")) : config;
        QVERIFY(QDir().mkpath(how == "mounted" ? volume : config));
        if (how == "mounted")
            QVERIFY(QFile::link(config, named));
        const QByteArray prefs = prefsWith({}, QStringLiteral("IDmine12345"));
        const QByteArray statistics = "Version 170\n1\nP2653 R1 C2 G3\n600\n3\n";
        const QString prefsPath = config + QStringLiteral("/ProteinSentinel.prefs");
        const QString statisticsPath = config + QStringLiteral("/ProteinSentinel.statistics");
        if (how == "replaced" || how == "in place") {
            QVERIFY(TextIO::writeFileAtomically(prefsPath, prefsWith({}, QStringLiteral("IDread"))));
            QVERIFY(TextIO::writeFileAtomically(statisticsPath, "Version 170\n0\n"));
        }
        const auto unmount = qScopeGuard([&] {
            if (how == "mounted")
                TestSupport::unmount(volume);
        });

        const Run run = runAndStop(named, [&] {
            if (how == "mounted") {
                QVERIFY(TestSupport::mountTmpfs(volume, "size=1m").isEmpty());
                QVERIFY(QDir().mkpath(config));
            }
            if (how == "in place") { // as cp does: the same file, its bytes rewritten
                QVERIFY(TestSupport::rewriteInPlace(prefsPath, prefs));
                QVERIFY(TestSupport::rewriteInPlace(statisticsPath, statistics));
                return;
            }
            QVERIFY(TextIO::writeFileAtomically(prefsPath, prefs));
            QVERIFY(TextIO::writeFileAtomically(statisticsPath, statistics));
        });
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QVERIFY2(run.exitCode == 0, run.errorOutput.constData());
        QCOMPARE(contentOf(prefsPath + QStringLiteral(".unread")), prefs);
        QCOMPARE(contentOf(statisticsPath + QStringLiteral(".unread")), statistics);
        for (const char *said : {"preference file", "statistics file"})
            QVERIFY2(run.errorOutput.contains(QByteArray(said) + ' ' + QFile::encodeName(named)) ||
                         run.errorOutput.contains(QByteArray(said) + ' ' + QFile::encodeName(config)),
                     run.errorOutput.constData());
        QVERIFY2(run.errorOutput.count("kept as") == 2, run.errorOutput.constData());
        // What the program ran with is written in its place: the settings read at start (or
        // start values, with an ID of its own, where it read none).
        QCOMPARE(idIn(prefsPath) == QStringLiteral("IDread"), how == "replaced" || how == "in place");
        QVERIFY(idIn(prefsPath) != QStringLiteral("IDmine12345"));
    }

    // A file with the bytes the start read is the file the start read, whatever touched it while
    // the program ran (a touch, its own mode set again, a backup tool's hard link, an extended
    // attribute, the same bytes written in place or put in its place): the quit replaces it with
    // the program's own without a copy and without a line, exit code 0, and quit after quit
    // leaves nothing more beside it. Other bytes, also of the same size written in place (one
    // digit changed), are kept beside and said.
    void sameBytesAreTheFileRead_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("kept");
        QTest::newRow("touched") << "touch" << false;
        QTest::newRow("its own mode set again") << "chmod" << false;
        QTest::newRow("a hard link made by a backup tool") << "ln" << false;
        QTest::newRow("an extended attribute set") << "xattr" << false;
        QTest::newRow("the same bytes written in place") << "same in place" << false;
        QTest::newRow("the same bytes put in its place") << "same put in place" << false;
        QTest::newRow("one digit changed in place") << "digit in place" << true;
    }
    void sameBytesAreTheFileRead()
    {
        QFETCH(QString, act);
        QFETCH(bool, kept);
        QTemporaryDir home;
        const QByteArray prefs = prefsWith({}, QStringLiteral("ID4711"));
        const QByteArray statistics = "Version 170\n1\nP2653 R1 C2 G3\n600\n3\n";
        const QString prefsPath = home.filePath(QStringLiteral("ProteinSentinel.prefs"));
        const QString statisticsPath = home.filePath(QStringLiteral("ProteinSentinel.statistics"));
        QVERIFY(TextIO::writeFileAtomically(prefsPath, prefs));
        QVERIFY(TextIO::writeFileAtomically(statisticsPath, statistics));
        if (act == "xattr") {
            const QByteArray probe = QFile::encodeName(home.filePath(QStringLiteral("probe")));
            QVERIFY(writeNew(probe.constData(), "probe"));
            const int set = ::setxattr(probe.constData(), "user.x", "1", 1, 0);
            const int reason = errno;
            QVERIFY(::unlink(probe.constData()) == 0);
            if (set != 0)
                QSKIP(qPrintable(QStringLiteral("the file system of %1 takes no extended attribute user.x: %2")
                                     .arg(home.path(), QString::fromLocal8Bit(::strerror(reason)))));
        }
        // What the user (or a tool) does to a file while the program runs.
        const auto actOn = [&](const QString &path, const QByteArray &bytes) {
            const QByteArray native = QFile::encodeName(path);
            struct stat st = {};
            if (act == "touch")
                return ::utimensat(AT_FDCWD, native.constData(), nullptr, 0) == 0;
            if (act == "chmod")
                return ::stat(native.constData(), &st) == 0 && ::chmod(native.constData(), st.st_mode & 07777) == 0;
            if (act == "ln")
                return ::link(native.constData(), QByteArray(native + ".bak").constData()) == 0;
            if (act == "xattr")
                return ::setxattr(native.constData(), "user.x", "1", 1, 0) == 0;
            if (act == "same in place") // as cat saved > file does
                return TestSupport::rewriteInPlace(path, bytes);
            if (act == "same put in place") // as a backup restored by mv
                return TextIO::writeFileAtomically(path + QStringLiteral(".restored"), bytes) &&
                       ::rename(QByteArray(native + ".restored").constData(), native.constData()) == 0;
            QByteArray edited = bytes;
            edited.replace(bytes.contains("ID4711") ? "ID4711" : "600", bytes.contains("ID4711") ? "ID4712" : "601");
            return edited.size() == bytes.size() && edited != bytes && TestSupport::rewriteInPlace(path, edited);
        };
        struct stat prefsAtQuit = {}, statisticsAtQuit = {};
        QByteArray editedPrefs, editedStatistics;
        for (int quit = 1; quit <= 2; ++quit) {
            const Run run = runAndStop(home.path(), [&] {
                QVERIFY(actOn(prefsPath, contentOf(prefsPath)));
                QVERIFY(actOn(statisticsPath, contentOf(statisticsPath)));
                editedPrefs = contentOf(prefsPath);
                editedStatistics = contentOf(statisticsPath);
                QVERIFY(::stat(QFile::encodeName(prefsPath).constData(), &prefsAtQuit) == 0);
                QVERIFY(::stat(QFile::encodeName(statisticsPath).constData(), &statisticsAtQuit) == 0);
            });
            QCOMPARE(run.exitStatus, QProcess::NormalExit);
            QVERIFY2(run.exitCode == 0, run.errorOutput.constData());
            // The program's own files took the names, with what it read at start.
            struct stat st = {};
            QVERIFY(::stat(QFile::encodeName(prefsPath).constData(), &st) == 0);
            QVERIFY(st.st_ino != prefsAtQuit.st_ino);
            QVERIFY(::stat(QFile::encodeName(statisticsPath).constData(), &st) == 0);
            QVERIFY(st.st_ino != statisticsAtQuit.st_ino);
            QCOMPARE(idIn(prefsPath), QStringLiteral("ID4711"));
            QVERIFY(contentOf(statisticsPath).contains("\n600\n"));
            QStringList names = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            QStringList expected{QStringLiteral("ProteinSentinel.lock"), QStringLiteral("ProteinSentinel.prefs"),
                                 QStringLiteral("ProteinSentinel.statistics")};
            if (act == "ln") {
                expected << QStringLiteral("ProteinSentinel.prefs.bak")
                         << QStringLiteral("ProteinSentinel.statistics.bak");
                QVERIFY(::unlink(QFile::encodeName(prefsPath + QStringLiteral(".bak")).constData()) == 0);
                QVERIFY(::unlink(QFile::encodeName(statisticsPath + QStringLiteral(".bak")).constData()) == 0);
            }
            if (kept) {
                const QString latest = quit == 1 ? QString() : QStringLiteral("-2");
                for (int earlier = 1; earlier <= quit; ++earlier) {
                    const QString suffix = earlier == 1 ? QString() : QStringLiteral("-%1").arg(earlier);
                    expected << QStringLiteral("ProteinSentinel.prefs.unread") + suffix
                             << QStringLiteral("ProteinSentinel.statistics.unread") + suffix;
                }
                QCOMPARE(contentOf(prefsPath + QStringLiteral(".unread") + latest), editedPrefs);
                QCOMPARE(contentOf(statisticsPath + QStringLiteral(".unread") + latest), editedStatistics);
                QVERIFY2(run.errorOutput.count("kept as") == 2, run.errorOutput.constData());
            } else {
                QVERIFY2(!run.errorOutput.contains("ProteinSentinel: preference file") &&
                             !run.errorOutput.contains("ProteinSentinel: statistics file"),
                         run.errorOutput.constData());
            }
            names.sort();
            expected.sort();
            QCOMPARE(names, expected);
        }
    }

    // With room on the disk for the copy of a file that holds other bytes, but not for the new
    // file, the copy is kept and the file under the name is left as it is: the quit's one line
    // for that file says both (what was kept, and that the file itself was not written and why),
    // never that nothing there was changed; exit code 1.
    void keptButNotWritten()
    {
        QTemporaryDir home;
        QVERIFY(TestSupport::mountTmpfs(home.path(), "size=96k").isEmpty());
        const auto unmount = qScopeGuard([&home] { TestSupport::unmount(home.path()); });
        // Read at start: 301 client paths (the new file takes four pages); put in its place
        // while the program runs: a small file with other bytes (one page).
        QStringList paths;
        for (int i = 0; i < 301; ++i)
            paths.append(QStringLiteral("/home/anna/Folding/Rechner-%1/client.cfg").arg(i));
        const QByteArray prefs = prefsWith(paths);
        const QByteArray restored = prefsWith({}, QStringLiteral("IDrestored"));
        const QString prefsPath = home.filePath(QStringLiteral("ProteinSentinel.prefs"));
        QVERIFY(TextIO::writeFileAtomically(prefsPath, prefs));
        QVERIFY(TextIO::writeFileAtomically(home.filePath(QStringLiteral("ProteinSentinel.statistics")),
                                            "Version 170\n0\n"));

        qint64 left = -1;
        const Run run = runAndStop(home.path(), [&] {
            const QString other = home.filePath(QStringLiteral("restored"));
            QVERIFY(TextIO::writeFileAtomically(other, restored));
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(prefsPath).constData()) == 0);
            // Two pages: one for the statistics file's new one (its old one's page comes back),
            // one for the copy; none for the preference file's new one.
            left = TestSupport::fillUp(home.path(), 8192);
        });
        QCOMPARE(left, qint64(8192));
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(contentOf(prefsPath), restored);
        QCOMPARE(contentOf(prefsPath + QStringLiteral(".unread")), restored);
        QList<QByteArray> said;
        for (const QByteArray &line : run.errorOutput.split('\n'))
            if (line.startsWith("ProteinSentinel: preference file"))
                said.append(line);
        QVERIFY2(said.size() == 1, run.errorOutput.constData());
        const QByteArray &line = said.first();
        QVERIFY2(line.contains("kept as " + QFile::encodeName(prefsPath) + ".unread"), line.constData());
        QVERIFY2(line.contains("not written"), line.constData());
        QVERIFY2(line.contains(::strerror(ENOSPC)), line.constData());
        QVERIFY2(!line.contains("nothing there was changed"), line.constData());
        QVERIFY2(!run.errorOutput.contains("statistics file"), run.errorOutput.constData());
        QStringList names = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("ProteinSentinel.lock"), QStringLiteral("ProteinSentinel.prefs"),
                                     QStringLiteral("ProteinSentinel.prefs.unread"),
                                     QStringLiteral("ProteinSentinel.statistics"), QStringLiteral("filler")}));
    }

    // The configuration folder a link that is switched to another profile while the program
    // runs (a profile switcher, a dotfile manager): the program goes on with the folder it
    // started with, a second program starts on the other one, and at quit each writes into its
    // own folder.
    void switchedLinkKeepsEachProgramInItsFolder()
    {
        QTemporaryDir base, outside;
        const QString a = base.filePath(QStringLiteral("A"));
        const QString b = base.filePath(QStringLiteral("B"));
        const QString current = base.filePath(QStringLiteral("cur"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        QVERIFY(TextIO::writeFileAtomically(a + "/ProteinSentinel.prefs", prefsWith({}, QStringLiteral("IDa"))));
        QVERIFY(TextIO::writeFileAtomically(b + "/ProteinSentinel.prefs", prefsWith({}, QStringLiteral("IDb"))));
        QVERIFY(QFile::link(a, current));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), current);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), outside.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess onA, onB;
        QVERIFY(startProgram(onA, env, outside.filePath(QStringLiteral("ready-a"))));
        // Switched the way such tools switch: a new link renamed over the old one.
        QVERIFY(QFile::link(b, base.filePath(QStringLiteral("cur.new"))));
        QVERIFY(::rename(QFile::encodeName(base.filePath(QStringLiteral("cur.new"))).constData(),
                         QFile::encodeName(current).constData()) == 0);
        QVERIFY2(startProgram(onB, env, outside.filePath(QStringLiteral("ready-b"))),
                 "no program started on the other folder");
        // The program on the other folder quits first: the first one's quit comes last.
        QCOMPARE(stopProgram(onB), 0);
        QCOMPARE(stopProgram(onA), 0);
        QCOMPARE(idIn(a + "/ProteinSentinel.prefs"), QStringLiteral("IDa"));
        QCOMPARE(idIn(b + "/ProteinSentinel.prefs"), QStringLiteral("IDb"));
        QVERIFY(!QFile::exists(a + "/ProteinSentinel.prefs.unread"));
        QVERIFY(!QFile::exists(b + "/ProteinSentinel.prefs.unread"));
    }

    // No runtime folder passes the checks (XDG_RUNTIME_DIR unset, runtime-<user> in /tmp made by
    // another user, which any local user can) and TMPDIR is relative: nothing is made below the
    // working folder, by the program or by Qt, and a later start that finds the folder's lock
    // held ends with a line that says why instead of running beside the first. /tmp here is a
    // file system of the test's own, which covers the program where the project was built below
    // /tmp: it is started through a descriptor taken before.
    void withoutRuntimeFolder()
    {
        QVERIFY2(::geteuid() == 0, "this test makes a folder of another user: it needs root");
        const TestSupport::HeldProgram held(QStringLiteral(PS_BINARY));
        const QString mounted = TestSupport::mountTmpfs(QStringLiteral("/tmp"), "mode=1777,size=16m");
        QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
        const auto unmount = qScopeGuard([] { TestSupport::unmount(QStringLiteral("/tmp")); });
        const passwd *entry = ::getpwuid(::geteuid());
        QVERIFY(entry && entry->pw_name);
        const QByteArray others = QByteArray("/tmp/runtime-") + entry->pw_name;
        QVERIFY(::mkdir(others.constData(), 0700) == 0 && ::chown(others.constData(), 65534, 65534) == 0);
        {
            QTemporaryDir base(QStringLiteral("/tmp/test_userfiles-XXXXXX")); // whatever TMPDIR names
            QVERIFY2(base.isValid(), qPrintable(base.errorString()));
            const QString working = base.filePath(QStringLiteral("working"));
            const QString config = base.filePath(QStringLiteral("config"));
            QVERIFY(QDir().mkpath(working + QStringLiteral("/reltmp")) && QDir().mkpath(config));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.insert(QStringLiteral("TMPDIR"), QStringLiteral("reltmp"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            QString why;
            const QString program = held.path(&why);
            QVERIFY2(!program.isEmpty(), qPrintable(why));
            held.adjust(&env);
            const auto below = [&] {
                QStringList found;
                for (const auto &entry : std::filesystem::recursive_directory_iterator(working.toStdString()))
                    found.append(QString::fromStdString(entry.path().string()).mid(working.size() + 1));
                return found;
            };

            QProcess first, later;
            first.setWorkingDirectory(working);
            later.setWorkingDirectory(working);
            QVERIFY(startProgram(first, env, base.filePath(QStringLiteral("ready")), program));
            QCOMPARE(below(), QStringList{QStringLiteral("reltmp")});
            later.setProcessEnvironment(env);
            later.start(program, {QStringLiteral("--ready-file"), base.filePath("ready-later")});
            QVERIFY2(later.waitForStarted(), qPrintable(program + QStringLiteral(": ") + later.errorString()));
            if (!later.waitForFinished(20000)) {
                later.kill();
                later.waitForFinished();
                QFAIL("the later start ran beside the first");
            }
            QVERIFY(!QFile::exists(base.filePath(QStringLiteral("ready-later"))));
            QCOMPARE(later.exitCode(), 2);
            const QByteArray said = later.readAllStandardError();
            QVERIFY2(said.contains("no runtime folder"), said.constData());
            QCOMPARE(stopProgram(first), 0);
            QCOMPARE(below(), QStringList{QStringLiteral("reltmp")});
            QVERIFY(QFile::exists(config + QStringLiteral("/ProteinSentinel.prefs")));
        }
        QCOMPARE(QDir(QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QFile::decodeName(others.mid(5))});
    }

    // The quit works in the folder the start settled and locked, held open since: a folder moved
    // away is written where it now is, a link put in its place (to another running program's
    // folder) is not followed, and a folder removed meanwhile gets nothing, said in one line
    // (exit code 1) and nothing made in its place.
    void quitWritesInTheFolderItHolds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("moved away") << "moved";
        QTest::newRow("moved away, a link to another running program's folder in its place") << "linked";
        QTest::newRow("removed") << "removed";
    }
    void quitWritesInTheFolderItHolds()
    {
        QFETCH(QString, how);
        QTemporaryDir base, outside;
        const QString mine = base.filePath(QStringLiteral("cfg"));
        const QString moved = base.filePath(QStringLiteral("cfg-moved"));
        const QString other = base.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(mine) && QDir().mkpath(other));
        QVERIFY(TextIO::writeFileAtomically(mine + "/ProteinSentinel.prefs", prefsWith({}, QStringLiteral("IDa"))));
        QVERIFY(TextIO::writeFileAtomically(other + "/ProteinSentinel.prefs", prefsWith({}, QStringLiteral("IDb"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), outside.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess onMine, onOther;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mine);
        QVERIFY(startProgram(onMine, env, outside.filePath(QStringLiteral("ready-mine"))));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), other);
        QVERIFY(startProgram(onOther, env, outside.filePath(QStringLiteral("ready-other"))));

        if (how == "removed") {
            QVERIFY(QDir(mine).removeRecursively());
        } else {
            QVERIFY(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(moved).constData()) == 0);
            if (how == "linked")
                QVERIFY(QFile::link(other, mine));
        }
        onMine.setProcessChannelMode(QProcess::SeparateChannels);
        const int exitCode = stopProgram(onMine);
        const QByteArray said = onMine.readAllStandardError();
        // The other program's folder is as it was while it runs; its own quit writes it.
        QStringList names = QDir(other).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(names, (QStringList{QStringLiteral("ProteinSentinel.lock"), QStringLiteral("ProteinSentinel.prefs")}));
        QCOMPARE(idIn(other + "/ProteinSentinel.prefs"), QStringLiteral("IDb"));
        QCOMPARE(stopProgram(onOther), 0);
        QCOMPARE(idIn(other + "/ProteinSentinel.prefs"), QStringLiteral("IDb"));
        QVERIFY(!QFile::exists(other + "/ProteinSentinel.prefs.unread"));
        if (how == "removed") {
            QCOMPARE(exitCode, 1);
            QCOMPARE(said.count("ProteinSentinel: "), 1);
            QVERIFY2(said.contains("was removed while the program ran"), said.constData());
            QVERIFY(!QFileInfo::exists(mine));
            return;
        }
        QVERIFY2(exitCode == 0, said.constData());
        QCOMPARE(idIn(moved + "/ProteinSentinel.prefs"), QStringLiteral("IDa"));
        QVERIFY(QFile::exists(moved + "/ProteinSentinel.statistics"));
        QVERIFY(!QFile::exists(moved + "/ProteinSentinel.prefs.unread"));
        QCOMPARE(QFileInfo(mine).isSymLink(), how == "linked");
    }

    // The superuser started with a user's home folder (a sudo that keeps HOME) does the folder's
    // file work with that user's rights: whatever the user does to the folder before the start
    // or while the program runs, it reaches no file the user could not, creates none where the
    // user could not, and discloses none; what it makes there is the user's. The user's acts are
    // done as that user.
    void superuserReachesOnlyWhatTheUserCould_data()
    {
        QTest::addColumn<QString>("before"); // the user's act before the start
        QTest::addColumn<QString>("during"); // the user's act while the superuser's program runs
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("keptAs"); // where the user's new preference file is kept ("": none)
        QTest::newRow("kept copy's name a link to a root-only file") << ""
                                                                     << "unread to secret" << 0 << ".unread-2";
        QTest::newRow("kept copy's name a link to a new name in a root-only folder")
            << ""
            << "unread to new name" << 0 << ".unread-2";
        QTest::newRow("preference file swapped for a link to a root-only file") << ""
                                                                                << "prefs to secret" << 1 << "";
        QTest::newRow("preference file a link to a root-only file from the start") << "prefs to secret"
                                                                                   << "" << 1 << "";
        QTest::newRow("configuration folder moved away, a link to a root-only folder in its place")
            << ""
            << "folder to root-only" << 0 << "";
    }
    void superuserReachesOnlyWhatTheUserCould()
    {
        QFETCH(QString, before);
        QFETCH(QString, during);
        QFETCH(int, exitCode);
        QFETCH(QString, keptAs);
        QVERIFY2(::geteuid() == 0, "this test runs the program as root in another user's folder: it needs root");
        // A file system of the test's own: what the program may reach is all below it.
        QTemporaryDir base;
        QVERIFY(TestSupport::mountTmpfs(base.path(), "mode=0755,size=4m").isEmpty());
        const auto unmount = qScopeGuard([&] { TestSupport::unmount(base.path()); });
        const QString rootOnly = base.filePath(QStringLiteral("rootonly"));
        const QString secret = rootOnly + QStringLiteral("/secret");
        const QString home = base.filePath(QStringLiteral("home"));
        const QString config = home + QStringLiteral("/.config");
        const QString prefs = config + QStringLiteral("/ProteinSentinel.prefs");
        const QString runtime = base.filePath(QStringLiteral("runtime"));
        QVERIFY(::mkdir(QFile::encodeName(rootOnly).constData(), 0700) == 0);
        QVERIFY(::mkdir(QFile::encodeName(runtime).constData(), 0700) == 0);
        QVERIFY(TextIO::writeFileAtomically(secret, "geheim\n"));
        QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
        struct stat secretBefore = {};
        QVERIFY(::stat(QFile::encodeName(secret).constData(), &secretBefore) == 0);
        for (const QString &folder : {home, config})
            QVERIFY(::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 &&
                    ::chown(QFile::encodeName(folder).constData(), Nobody, Nobody) == 0);
        const QByteArray userPrefs = prefsWith({}, QStringLiteral("IDuser"));
        const QByteArray newPrefs = prefsWith({}, QStringLiteral("IDnew"));
        QCOMPARE(asUserIn(config, [&] { return writeNew("ProteinSentinel.prefs", userPrefs); }), 0);
        // Each act of the user's makes a link (relative, so that only the file system's own folders
        // lie on its way), then puts something in place.
        const auto linkThen = [](const char *target, const char *name, const std::function<bool()> &then) {
            return std::function<bool()>([=] { return ::symlink(target, name) == 0 && then(); });
        };
        const std::function<bool()> prefsToSecret =
            linkThen("../../rootonly/secret", "link", [] { return ::rename("link", "ProteinSentinel.prefs") == 0; });
        if (before == "prefs to secret")
            QCOMPARE(asUserIn(config, prefsToSecret), 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(startProgram(program, env, runtime + QStringLiteral("/ready")));
        const auto newFileInPlace = [&] {
            return writeNew("new.prefs", newPrefs) && ::rename("new.prefs", "ProteinSentinel.prefs") == 0;
        };
        std::function<bool()> act;
        QString actIn = config;
        if (during == "unread to secret")
            act = linkThen("../../rootonly/secret", "ProteinSentinel.prefs.unread", newFileInPlace);
        else if (during == "unread to new name")
            act = linkThen("../../rootonly/cron-entry", "ProteinSentinel.prefs.unread", newFileInPlace);
        else if (during == "prefs to secret")
            act = prefsToSecret;
        if (during == "folder to root-only") {
            actIn = home;
            act = linkThen("../rootonly", ".config-new", [] {
                return ::rename(".config", ".config-old") == 0 && ::rename(".config-new", ".config") == 0;
            });
        }
        if (act)
            QCOMPARE(asUserIn(actIn, act), 0);
        const int ended = stopProgram(program);
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(ended == exitCode, said.constData());
        if (exitCode != 0)
            QVERIFY2(said.contains("preference file not written"), said.constData());

        // The root-only file and folder are exactly as they were.
        QCOMPARE(contentOf(secret), QByteArray("geheim\n"));
        struct stat secretAfter = {};
        QVERIFY(::stat(QFile::encodeName(secret).constData(), &secretAfter) == 0);
        QCOMPARE(secretAfter.st_ino, secretBefore.st_ino);
        QCOMPARE(secretAfter.st_uid, uid_t(0));
        QCOMPARE(int(secretAfter.st_mode & 07777), 0600);
        QCOMPARE(QDir(rootOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("secret")});
        // Below the user's home everything is the user's, and nothing holds the secret.
        QDirIterator below(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (below.hasNext()) {
            const QString path = below.next();
            struct stat st = {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0);
            QVERIFY2(st.st_uid == Nobody, qPrintable(path));
            if (S_ISREG(st.st_mode))
                QVERIFY2(!contentOf(path).contains("geheim"), qPrintable(path));
        }
        if (!keptAs.isEmpty()) {
            QCOMPARE(idIn(prefs + keptAs), QStringLiteral("IDnew"));
            QVERIFY(QFileInfo(prefs + QStringLiteral(".unread")).isSymLink());
            QCOMPARE(idIn(prefs), QStringLiteral("IDuser")); // what the program ran with
        }
        if (during == "folder to root-only") {
            QCOMPARE(idIn(home + QStringLiteral("/.config-old/ProteinSentinel.prefs")), QStringLiteral("IDuser"));
            QVERIFY(QFileInfo(config).isSymLink());
        }
    }

    // The superuser's configuration folder in a folder that others than root may write to (a
    // team's folder, one open to everybody without the sticky bit), or a user's home in such a
    // folder: a link another user put there is not followed, before the start or during the run.
    // The root-only file keeps its bytes, nothing is made in the root-only folder, and the quit
    // says the files were not written (exit code 1). The other user's acts are done as that user.
    void superuserInFoldersOthersMayWrite_data()
    {
        QTest::addColumn<int>("mode"); // of the folder others may write to
        QTest::addColumn<QString>("act");
        QTest::newRow("a team's folder, a member's link to a root-only file from the start") << 02770 << "at start";
        QTest::newRow("a team's folder, a member's link to a new name in a root-only folder during the run")
            << 02770 << "during";
        QTest::newRow("a folder open to everybody, a link to a root-only file from the start") << 0777 << "at start";
        QTest::newRow("a folder open to everybody, a link to a new name in a root-only folder during the run")
            << 0777 << "during";
        QTest::newRow("a user's home in a folder open to everybody, replaced by another user's link") << 0777 << "home";
    }
    void superuserInFoldersOthersMayWrite()
    {
        QFETCH(int, mode);
        QFETCH(QString, act);
        QVERIFY2(::geteuid() == 0, "this test runs the program as root: it needs root");
        QTemporaryDir base, outside;
        QVERIFY(TestSupport::mountTmpfs(base.path(), "mode=0755,size=4m").isEmpty());
        const auto unmount = qScopeGuard([&] { TestSupport::unmount(base.path()); });
        const QString rootOnly = base.filePath(QStringLiteral("rootonly"));
        const QString secret = rootOnly + QStringLiteral("/secret");
        const QString shared = base.filePath(QStringLiteral("shared"));
        QVERIFY(::mkdir(QFile::encodeName(rootOnly).constData(), 0700) == 0);
        QVERIFY(TextIO::writeFileAtomically(secret, "geheim\n"));
        QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
        // Its group is the other user's (nobody's own group, here a team of one).
        QVERIFY(::mkdir(QFile::encodeName(shared).constData(), 0700) == 0 &&
                ::chown(QFile::encodeName(shared).constData(), 0, mode == 02770 ? Nobody : 0) == 0 &&
                ::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);
        QString config = shared;
        if (act == "home") {
            QCOMPARE(asUserIn(shared, [] { return ::symlink("../rootonly", "ann") == 0; }), 0);
            config = shared + QStringLiteral("/ann/.config");
        } else {
            QVERIFY(TextIO::writeFileAtomically(shared + "/ProteinSentinel.prefs", prefsWith({}, "IDroot")));
        }
        const auto linkPrefsTo = [&](const char *target) {
            return asUserIn(shared, [target] {
                return ::symlink(target, "link") == 0 && ::rename("link", "ProteinSentinel.prefs") == 0;
            });
        };
        if (act == "at start")
            QCOMPARE(linkPrefsTo("../rootonly/secret"), 0);

        QProcessEnvironment env = superuserWithHome(shared + QStringLiteral("/ann"), outside.path());
        if (act != "home")
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(startProgram(program, env, outside.filePath(QStringLiteral("ready"))));
        if (act == "during")
            QCOMPARE(linkPrefsTo("../rootonly/profile.sh"), 0);
        const int ended = stopProgram(program);
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(ended == 1 && said.contains("not followed"), said.constData());

        QCOMPARE(contentOf(secret), QByteArray("geheim\n"));
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(secret).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(QDir(rootOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("secret")});
    }

    // Run by the superuser with a user's home, the client folders listed there are read with the
    // user's rights: a client.cfg the user linked to a root-only file sends nothing of that file
    // to the network, while the user's own client goes out as usual.
    void superuserReadsClientFoldersAsTheUser()
    {
        QVERIFY2(::geteuid() == 0, "this test runs the program as root in another user's folder: it needs root");
        QTemporaryDir base, outside;
        QVERIFY(TestSupport::mountTmpfs(base.path(), "mode=0755,size=4m").isEmpty());
        const auto unmount = qScopeGuard([&] { TestSupport::unmount(base.path()); });
        const QString rootOnly = base.filePath(QStringLiteral("rootonly"));
        const QString home = base.filePath(QStringLiteral("home"));
        QVERIFY(::mkdir(QFile::encodeName(rootOnly).constData(), 0700) == 0);
        QVERIFY(TextIO::writeFileAtomically(rootOnly + "/client.cfg",
                                            "[settings]\nusername=geheimname\nteam=77\nmachineid=99\n"));
        QVERIFY(::mkdir(QFile::encodeName(home).constData(), 0700) == 0 &&
                ::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0);
        const QString mine = home + QStringLiteral("/fah/client.cfg");
        const QString linked = home + QStringLiteral("/fah2/client.cfg");
        QCOMPARE(asUserIn(home,
                          [&] {
                              return ::mkdir(".config", 0700) == 0 && ::mkdir("fah", 0700) == 0 &&
                                     ::mkdir("fah2", 0700) == 0 &&
                                     writeNew("fah/client.cfg", "[settings]\nusername=anna\nteam=7\nmachineid=71\n") &&
                                     ::symlink("../../rootonly/client.cfg", "fah2/client.cfg") == 0 &&
                                     writeNew("fah/unitinfo.txt", "Name: p2653_IBX\nProgress: 42%\n") &&
                                     writeNew("fah2/unitinfo.txt", "Name: p2653_IBX\nProgress: 42%\n") &&
                                     writeNew(".config/ProteinSentinel.prefs", prefsWith({mine, linked}));
                          }),
                 0);

        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QVERIFY(listener.joinMulticastGroup(QHostAddress(Group)));
        QByteArray heard;
        const QProcessEnvironment env = superuserWithHome(home, outside.path());
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(startProgram(program, env, outside.filePath(QStringLiteral("ready"))));
        const auto listen = [&] {
            while (listener.hasPendingDatagrams())
                heard += listener.receiveDatagram().data() + '\n';
            return heard.contains(";71;");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(listen(), heard.constData(), 20000);
        QCOMPARE(stopProgram(program), 0);
        QTest::qWait(200);
        listen();
        QVERIFY2(!heard.contains("geheimname") && !heard.contains(";99;"), heard.constData());
    }

    // The configuration folder on a file system that is lazily unmounted while the program runs:
    // the folder is held, but nobody can reach it any more, and whatever was written there would
    // be gone with the program. The quit says so in one line and ends with exit code 1.
    void folderOnAnUnmountedFileSystem()
    {
        QTemporaryDir base;
        const QString volume = base.filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(volume));
        QVERIFY(TestSupport::mountTmpfs(volume, "size=1m").isEmpty());
        const auto unmount = qScopeGuard([&] { TestSupport::unmount(volume); });
        const QString config = volume + QStringLiteral("/cfg");
        QVERIFY(QDir().mkpath(config));
        const Run run =
            runAndStop(config, [&] { QCOMPARE(::umount2(QFile::encodeName(volume).constData(), MNT_DETACH), 0); });
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errorOutput.count("ProteinSentinel: "), 1);
        QVERIFY2(run.errorOutput.contains("can no longer be reached"), run.errorOutput.constData());
    }

    // The superuser without the power to change identities (a container, a hardened service)
    // cannot take the user's rights in the user's folder: the start says so in one line, the
    // program runs with start values and reads nothing there, and the quit writes nothing there
    // (exit code 1); the user's files and folders are as they were.
    void superuserWithoutThePowerToChangeIdentities()
    {
        QVERIFY2(::geteuid() == 0, "this test runs the program as root in another user's folder: it needs root");
        QTemporaryDir base, outside;
        QVERIFY(TestSupport::mountTmpfs(base.path(), "mode=0755,size=4m").isEmpty());
        const auto unmount = qScopeGuard([&] { TestSupport::unmount(base.path()); });
        const QString home = base.filePath(QStringLiteral("home"));
        const QString prefs = home + QStringLiteral("/.config/ProteinSentinel.prefs");
        QVERIFY(::mkdir(QFile::encodeName(home).constData(), 0700) == 0 &&
                ::chown(QFile::encodeName(home).constData(), Nobody, Nobody) == 0);
        const QByteArray userPrefs = prefsWith({}, QStringLiteral("IDuser"));
        QCOMPARE(asUserIn(home,
                          [&] {
                              return ::mkdir(".config", 0700) == 0 &&
                                     writeNew(".config/ProteinSentinel.prefs", userPrefs);
                          }),
                 0);
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(prefs).constData(), &before) == 0);

        const QProcessEnvironment env = superuserWithHome(home, outside.path());
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.setProcessEnvironment(env);
        const QString ready = outside.filePath(QStringLiteral("ready"));
        program.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--bounding-set=-setuid,-setgid"), QStringLiteral("--"),
                       QStringLiteral(PS_BINARY), QStringLiteral("--ready-file"), ready});
        const QString why = ProgramRun::whyNotReady(program, ready, 20000);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTest::qWait(100);
        const QByteArray atStart = program.readAllStandardError();
        QCOMPARE(atStart.count("ProteinSentinel: "), 1);
        QVERIFY2(atStart.contains("cannot take the rights of the owner (uid 65534)"), atStart.constData());
        QCOMPARE(stopProgram(program), 1);

        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(prefs).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(contentOf(prefs), userPrefs);
        QCOMPARE(QDir(home + "/.config").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("ProteinSentinel.prefs")});
    }

    void unreadableClientFilesHoldNothing()
    {
        QTemporaryDir home;
        QTemporaryDir clients;
        const QByteArray unitinfo = "Name: p2653_IBX\nDownload time: January 2 10:00:00\nDue time: January 9 "
                                    "10:00:00\nProgress: 42%  [||||______]\n";
        // A client folder: its client.cfg names machine ID `id`; `unitinfoBytes` (unless null) is its
        // unitinfo.txt.
        auto folder = [&](const QString &name, const QByteArray &id, const QByteArray &unitinfoBytes) {
            const QString dir = clients.filePath(name);
            QDir().mkpath(dir);
            TextIO::writeFileAtomically(dir + QStringLiteral("/client.cfg"),
                                        "[settings]\nusername=anna\nteam=7\nmachineid=" + id + "\n");
            if (!unitinfoBytes.isNull())
                TextIO::writeFileAtomically(dir + QStringLiteral("/unitinfo.txt"), unitinfoBytes);
            return dir;
        };
        const QString ok = folder(QStringLiteral("ok"), "71", unitinfo);
        const QString fifo = folder(QStringLiteral("fifo"), "72", QByteArray());
        QVERIFY(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/unitinfo.txt")).constData(), 0644) == 0);
        const QString zero = folder(QStringLiteral("zero"), "73", QByteArray());
        QTemporaryDir nodes; // an endless device of the test's own, outside the client folders
        const QByteArray node = QFile::encodeName(nodes.filePath(QStringLiteral("zero")));
        QVERIFY(::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0);
        QVERIFY(QFile::link(nodes.filePath(QStringLiteral("zero")), zero + QStringLiteral("/unitinfo.txt")));
        const QString longLine =
            folder(QStringLiteral("long"), "74", "Name: " + QByteArray(100000, 'n') + "\nProgress: 9%\n");
        const QString huge = folder(QStringLiteral("huge"), "75", QByteArray());
        {
            QFile file(huge + QStringLiteral("/unitinfo.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(4) << 30)); // sparse: costs no space
        }
        const QString cfgFifo = clients.filePath(QStringLiteral("cfgfifo"));
        QVERIFY(QDir().mkpath(cfgFifo));
        QVERIFY(::mkfifo(QFile::encodeName(cfgFifo + QStringLiteral("/client.cfg")).constData(), 0644) == 0);

        const QStringList paths{ok + "/client.cfg",       fifo + "/client.cfg", zero + "/client.cfg",
                                longLine + "/client.cfg", huge + "/client.cfg", cfgFifo + "/client.cfg"};
        QVERIFY(TextIO::writeFileAtomically(home.filePath(QStringLiteral("ProteinSentinel.prefs")), prefsWith(paths)));

        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QVERIFY(listener.joinMulticastGroup(QHostAddress(Group)));
        QMap<QString, QStringList> records; // machine ID -> fields of its last status record
        auto listen = [&] {
            while (listener.hasPendingDatagrams()) {
                const QByteArray data = listener.receiveDatagram().data();
                const qsizetype separator = data.indexOf("///");
                const QStringList fields = QString::fromUtf8(data.left(separator)).split(QLatin1Char(';'));
                if (fields.size() >= 15)
                    records.insert(fields.at(2), fields);
            }
        };

        const Run run = runAndStop(home.path(), [&] {
            // Every readable client goes out (the program asks for everybody's status at start).
            QTRY_VERIFY_WITH_TIMEOUT((listen(), records.contains("71") && records.contains("74")), 20000);
        });
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QTest::qWait(200);
        listen();
        QCOMPARE(records.value("71").value(6), QStringLiteral("p2653_IBX"));
        QCOMPARE(records.value("71").value(9), QStringLiteral("42 %"));
        QCOMPARE(records.value("74").value(6).size(), 506); // its overlong line cut
        QCOMPARE(records.value("74").value(9), QStringLiteral("9 %"));
        for (const char *unread : {"72", "73", "75"})
            QVERIFY2(!records.contains(unread), unread);

        // Every client path is still in the preference file.
        QString text;
        QVERIFY(TestSupport::readTextFile(home.filePath(QStringLiteral("ProteinSentinel.prefs")), &text));
        QStringList written = TextIO::splitLines(text).mid(27);
        written.sort();
        QStringList expected = paths;
        expected.sort();
        QCOMPARE(written, expected);
    }
};

int main(int argc, char *argv[])
{
    // Before Qt starts a thread: a new mount namespace needs a process of one thread.
    const QString namespaceError = TestSupport::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestUserFiles test(namespaceError);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_userfiles.moc"
