#include "platform/SingleInstance.h"

#include "platform/FileNames.h"
#include "platform/TextIO.h"

#include "support/MountNamespace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Claim = SingleInstance::Claim;
Q_DECLARE_METATYPE(SingleInstance::Claim)

namespace {

// Claims in a thread of its own, as a second start would in a process of its own, while
// this thread's event loop answers as the running program.
Claim claimElsewhere(const QString &config, const QString &runtime, int timeoutMs, qint64 *elapsedMs = nullptr)
{
    std::atomic<int> result{-1};
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance other(Paths::settleFolder(config), runtime);
        result = int(other.claim(timeoutMs));
    }));
    thread->start();
    while (!thread->isFinished())
        QTest::qWait(10);
    thread->wait();
    if (elapsedMs)
        *elapsedMs = clock.elapsed();
    return Claim(result.load());
}

} // namespace

// One program per configuration folder: the lock, the hand-over to the running program
// and what is left behind by a program that ended without cleaning up.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    QString m_namespaceError;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    QString m_runtime;
    int m_requests = 0;

    std::unique_ptr<SingleInstance> makePrimary(const QString &config, bool answers = true)
    {
        auto instance = std::make_unique<SingleInstance>(Paths::settleFolder(config), m_runtime);
        instance->setActivationHandler([this, answers] {
            ++m_requests;
            return answers;
        });
        return instance;
    }

public:
    explicit TestSingleInstance(QString namespaceError) : m_namespaceError(std::move(namespaceError)) {}

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSupport::insidePrivateNetns(),
                 "this test opens local sockets: run it inside a private network namespace (scripts/netns.sh)");
        QVERIFY2(m_namespaceError.isEmpty(), qPrintable(m_namespaceError));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = m_dir->filePath(QStringLiteral("config"));
        m_runtime = m_dir->filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(m_config));
        QVERIFY(QDir().mkpath(m_runtime));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_requests = 0;
    }
    void cleanup()
    {
        TestSupport::unmount(m_config);
        std::error_code ignored; // names that are not UTF-8, which QTemporaryDir cannot remove
        std::filesystem::remove_all(QFile::encodeName(m_dir->path()).toStdString(), ignored);
        m_dir.reset();
    }

    // The first start holds the folder and listens where only its user may connect; a
    // second start with the same folder (also spelled through a link) hands over and
    // ends; the running program is asked once per start.
    void secondStartHandsOver()
    {
        auto first = makePrimary(m_config);
        QCOMPARE(first->claim(), Claim::Primary);
        QVERIFY(first->isListening());
        QVERIFY(QFile::exists(first->lockFilePath()));
        QCOMPARE(QFileInfo(first->lockFilePath()).path(), QFileInfo(m_config).canonicalFilePath());
        const QFileInfo socket(first->serverPath());
        QVERIFY(socket.exists());
        QCOMPARE(socket.path(), QFileInfo(m_runtime).absoluteFilePath());
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 1);
        QCOMPARE(claimElsewhere(m_config + QStringLiteral("/"), m_runtime, 5000), Claim::HandedOver);
        QVERIFY(QFile::link(m_config, m_dir->filePath(QStringLiteral("link"))));
        QCOMPARE(claimElsewhere(m_dir->filePath(QStringLiteral("link")), m_runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 3);
    }

    // Other configuration folders never meet, even in one runtime folder.
    void otherFoldersAreIndependent()
    {
        auto first = makePrimary(m_config);
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("other"))));
        auto second = makePrimary(m_dir->filePath(QStringLiteral("other")));
        QCOMPARE(first->claim(), Claim::Primary);
        QCOMPARE(second->claim(), Claim::Primary);
        QVERIFY(first->serverPath() != second->serverPath());
        QVERIFY(first->isListening() && second->isListening());
        QCOMPARE(m_requests, 0);
    }

    // A program that is quitting refuses; the later start waits, and takes over once the
    // lock is free.
    void refusedRequestWaitsForTheLock()
    {
        auto quitting = makePrimary(m_config, false);
        QCOMPARE(quitting->claim(), Claim::Primary);
        qint64 elapsed = 0;
        QCOMPARE(claimElsewhere(m_config, m_runtime, 400, &elapsed), Claim::NoAnswer);
        QVERIFY(m_requests >= 1);
        QVERIFY2(elapsed < 3000, "the wait is bounded by the time-out");

        // The program ends while the later start is still trying.
        QTimer::singleShot(300, this, [&quitting] { quitting.reset(); });
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::Primary);
    }

    // Someone holds the lock and never listens (a program of this folder that hangs while
    // starting): the later start gives up after its time-out instead of running beside it.
    void silentHolderGivesNoAnswer()
    {
        QVERIFY(QDir().mkpath(m_config));
        const QByteArray path = QFile::encodeName(QDir(m_config).filePath(QStringLiteral("ProteinSentinel.lock")));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        SingleInstance later(Paths::settleFolder(m_config), m_runtime);
        QCOMPARE(later.claim(300), Claim::NoAnswer);
        QVERIFY(!later.errorString().isEmpty());
        ::close(fd);
        QCOMPARE(later.claim(300), Claim::Primary);
    }

    // A program killed without cleaning up leaves its socket file behind; the lock went with
    // the process. The next start runs and listens in its place.
    void leftoversOfAKilledProgram()
    {
        QString socketPath;
        {
            auto killed = makePrimary(m_config);
            QCOMPARE(killed->claim(), Claim::Primary);
            socketPath = killed->serverPath();
        }
        // What a killed program leaves: the lock file and a socket file nobody listens on.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray native = FileNames::encodeName(socketPath);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        ::close(fd);

        auto next = makePrimary(m_config);
        QCOMPARE(next->claim(), Claim::Primary);
        QVERIFY(next->isListening());
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
    }

    // A program started from this one (the browser) must not inherit the lock: once this
    // one has ended, the next start runs even while that program still runs.
    void startedProgramsDoNotKeepTheLock()
    {
        auto first = makePrimary(m_config);
        QCOMPARE(first->claim(), Claim::Primary);
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        first.reset();
        auto next = makePrimary(m_config);
        QCOMPARE(next->claim(300), Claim::Primary);
        child.kill();
        child.waitForFinished();
    }

    // Only the one request is understood; anything else closes the connection unanswered.
    void strangeRequestsAreDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another word") << QByteArray("quit\n");
        QTest::newRow("no line end, too long") << QByteArray(200, 'x');
        QTest::newRow("the request with more after it") << QByteArray("show me\n");
    }
    void strangeRequestsAreDropped()
    {
        QFETCH(QByteArray, request);
        auto first = makePrimary(m_config);
        QCOMPARE(first->claim(), Claim::Primary);
        QLocalSocket client;
        client.connectToServer(first->serverPath());
        QVERIFY(client.waitForConnected(2000));
        client.write(request);
        client.flush();
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(m_requests, 0);
    }

    // Where the lock file cannot be opened for writing, it is locked through a descriptor open
    // for reading (the same exclusive lock); where no lock can be had at all, the socket
    // decides: the first start runs unguarded and listens, a later one hands over to it.
    void lockWithoutWriteAccess_data()
    {
        QTest::addColumn<QString>("lock");  // what the lock's name holds
        QTest::addColumn<bool>("readOnly"); // the folder on a read-only file system
        QTest::addColumn<Claim>("first");
        QTest::newRow("read-only folder with the lock file") << "file" << true << Claim::Primary;
        QTest::newRow("read-only folder without a lock file") << "nothing" << true << Claim::Unguarded;
        QTest::newRow("lock file readable to its owner only") << "private file" << false << Claim::Primary;
        QTest::newRow("the lock's name is a folder") << "folder" << false << Claim::Unguarded;
        QTest::newRow("the lock's name is a link to a file") << "link" << false << Claim::Unguarded;
        QTest::newRow("the lock's name is a FIFO") << "fifo" << false << Claim::Unguarded;
    }
    void lockWithoutWriteAccess()
    {
        QFETCH(QString, lock);
        QFETCH(bool, readOnly);
        QFETCH(Claim, first);
        QVERIFY(QDir().mkpath(m_config));
        const QString mounted = TestSupport::mountTmpfs(m_config, "size=64k");
        QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
        const QString lockPath = QDir(m_config).filePath(QStringLiteral("ProteinSentinel.lock"));
        const QByteArray native = QFile::encodeName(lockPath);
        if (lock.endsWith("file")) {
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0 && ::fchmod(fd, 0600) == 0);
            ::close(fd);
        } else if (lock == "folder") {
            QVERIFY(QDir().mkpath(lockPath));
        } else if (lock == "link") {
            const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.lock"));
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(QFile::link(elsewhere, lockPath));
        } else if (lock == "fifo") {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        }
        if (readOnly) {
            const QString ro = TestSupport::remountReadOnly(m_config);
            QVERIFY2(ro.isEmpty(), qPrintable(ro));
        }

        auto running = makePrimary(m_config);
        QCOMPARE(running->claim(300), first);
        QVERIFY(running->isListening());
        QCOMPARE(running->errorString().isEmpty(), first == Claim::Primary);
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 1);
    }

    // A new lock file is its owner's alone (nobody else can open it and hold the lock); an
    // existing one is locked as it is, its mode, content and time never changed, also where
    // it is a second name of another file.
    void lockFileIsLeftAsItIs_data()
    {
        QTest::addColumn<int>("mode"); // of the file found under the lock's name; 0: none
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("new lock file") << 0 << false;
        QTest::newRow("private file of another name") << 0600 << true;
        QTest::newRow("file readable to the group") << 0640 << false;
        QTest::newRow("file readable to all") << 0644 << true;
    }
    void lockFileIsLeftAsItIs()
    {
        QFETCH(int, mode);
        QFETCH(bool, hardLink);
        const QByteArray lock = FileNames::encodeName(m_config + QStringLiteral("/ProteinSentinel.lock"));
        const QByteArray other = FileNames::encodeName(m_dir->filePath(QStringLiteral("private")));
        struct stat before = {};
        if (mode) {
            const QByteArray made = hardLink ? other : lock;
            const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0 && ::write(fd, "secret\n", 7) == 7 && ::fchmod(fd, mode_t(mode)) == 0);
            ::close(fd);
            QVERIFY(!hardLink || ::link(other.constData(), lock.constData()) == 0);
            const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
            QVERIFY(::utimensat(AT_FDCWD, lock.constData(), past, 0) == 0);
            QVERIFY(::stat(lock.constData(), &before) == 0);
        }
        auto running = makePrimary(m_config);
        QCOMPARE(running->claim(), Claim::Primary);
        QVERIFY(running->holdsLock());
        struct stat after = {};
        QVERIFY(::stat(lock.constData(), &after) == 0);
        QCOMPARE(int(after.st_mode & 07777), mode ? mode : 0600);
        if (mode) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
            QByteArray content;
            QCOMPARE(TextIO::readRegularFile(FileNames::fromBytes(lock), 100, &content), TextIO::RegularFileRead::Ok);
            QCOMPARE(content, QByteArray("secret\n"));
        }
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
    }

    // Folders whose names are not UTF-8: the lock lies in the very folder named and the socket
    // in the very runtime folder named (no folder of replacement characters is made), and a
    // later start with the same names hands over.
    void namesKeepTheirBytes()
    {
        const QByteArray base = QFile::encodeName(m_dir->path());
        const QString config = FileNames::fromBytes(base + "/cfg\xff");
        const QString runtime = FileNames::fromBytes(base + "/run\xfe");
        QVERIFY(::mkdir(FileNames::encodeName(config).constData(), 0755) == 0);
        QVERIFY(::mkdir(FileNames::encodeName(runtime).constData(), 0700) == 0);
        m_runtime = runtime;
        auto running = makePrimary(config);
        QCOMPARE(running->claim(), Claim::Primary);
        QVERIFY2(running->isListening(), qPrintable(running->errorString()));
        struct stat st = {};
        QVERIFY(::lstat(QByteArray(base + "/cfg\xff/ProteinSentinel.lock").constData(), &st) == 0 &&
                S_ISREG(st.st_mode));
        QVERIFY(FileNames::encodeName(running->serverPath()).startsWith(base + "/run\xfe/"));
        QVERIFY(::lstat(FileNames::encodeName(running->serverPath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0600);
        int made = 0; // config, runtime and the two above: no other folder was made
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(base.toStdString()))
            ++made;
        QCOMPARE(made, 4);
        QCOMPARE(claimElsewhere(config, runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 1);
        const QString socket = running->serverPath();
        running.reset(); // its socket goes with it
        QVERIFY(::lstat(FileNames::encodeName(socket).constData(), &st) != 0);
    }

    // A connection that says nothing is closed after a few seconds, not at once.
    void silentConnectionIsClosed()
    {
        auto first = makePrimary(m_config);
        QCOMPARE(first->claim(), Claim::Primary);
        QLocalSocket client;
        QElapsedTimer clock;
        clock.start();
        client.connectToServer(first->serverPath());
        QVERIFY(client.waitForConnected(2000));
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 6000);
        QVERIFY2(clock.elapsed() >= SingleInstance::SilentConnectionMs / 2, "closed before it could say anything");
        QCOMPARE(m_requests, 0);
    }

    // A flood of connections holds at most a few descriptors: the ones beyond the bound are
    // closed at once, and a later start still gets its answer once the silent ones are gone.
    void connectionsAreBounded()
    {
        auto first = makePrimary(m_config);
        QCOMPARE(first->claim(), Claim::Primary);
        constexpr int Extra = 16;
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        for (int i = 0; i < SingleInstance::MaxConnections + Extra; ++i) {
            flood.push_back(std::make_unique<QLocalSocket>());
            flood.back()->connectToServer(first->serverPath());
            QVERIFY(flood.back()->waitForConnected(2000));
        }
        const auto closed = [&flood] {
            return int(std::count_if(flood.begin(), flood.end(), [](const auto &socket) {
                return socket->state() == QLocalSocket::UnconnectedState;
            }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(closed() >= Extra, SingleInstance::SilentConnectionMs * 3 / 4);
        QCOMPARE(closed(), Extra);
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 1);
    }

    // A program that runs unguarded (no lock could be had when it started) stays the program
    // of the folder once the folder is mended: a start that now takes the lock hands over to
    // it and leaves its socket alone. One that is ending is waited for until the time-out, and
    // taken over once it has ended.
    void unguardedProgramGetsTheHandOver_data()
    {
        QTest::addColumn<QString>("broken"); // what kept the first start from the lock
        QTest::addColumn<bool>("answers");
        QTest::newRow("the lock's name was a folder") << "lock folder" << true;
        QTest::newRow("the folder was a link to a missing folder") << "dangling link" << true;
        QTest::newRow("the lock's name was a folder, the program is ending") << "lock folder" << false;
        QTest::newRow("the folder was a link to a missing folder, the program is ending") << "dangling link" << false;
        QTest::newRow("the folder was a link into a folder below a missing one") << "below missing" << true;
    }
    void unguardedProgramGetsTheHandOver()
    {
        QFETCH(QString, broken);
        QFETCH(bool, answers);
        QString config = m_config;
        const QString lockFolder = QDir(m_config).filePath(QStringLiteral("ProteinSentinel.lock"));
        // The configuration kept with the user's other settings, in a folder not cloned yet.
        const QString target =
            m_dir->filePath(broken == "below missing" ? QStringLiteral("dotfiles/config") : QStringLiteral("target"));
        if (broken == "lock folder") {
            QVERIFY(QDir().mkpath(lockFolder));
        } else {
            config = m_dir->filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(target, config));
        }
        auto first = makePrimary(config, answers);
        QCOMPARE(first->claim(300), Claim::Unguarded);
        QVERIFY(first->isListening());
        const QByteArray socket = FileNames::encodeName(first->serverPath());
        struct stat before = {};
        QVERIFY(::lstat(socket.constData(), &before) == 0 && S_ISSOCK(before.st_mode));

        // Mended: the lock can be had now.
        QVERIFY(broken == "lock folder" ? QDir().rmdir(lockFolder) : QDir().mkpath(target));
        if (answers) {
            QCOMPARE(claimElsewhere(config, m_runtime, 5000), Claim::HandedOver);
            QCOMPARE(m_requests, 1);
            QCOMPARE(claimElsewhere(config, m_runtime, 5000), Claim::HandedOver);
            QCOMPARE(m_requests, 2);
        } else {
            qint64 elapsed = 0;
            QCOMPARE(claimElsewhere(config, m_runtime, 400, &elapsed), Claim::NoAnswer);
            QVERIFY(m_requests >= 1);
            QVERIFY2(elapsed < 3000, "the wait is bounded by the time-out");
        }
        struct stat after = {};
        QVERIFY2(::lstat(socket.constData(), &after) == 0 && after.st_ino == before.st_ino,
                 "the running program's socket was removed");
        QVERIFY(first->isListening());

        first.reset(); // it ends; the next start is the program of the folder
        auto next = makePrimary(config);
        QCOMPARE(next->claim(300), Claim::Primary);
        QVERIFY(next->holdsLock() && next->isListening());
    }

    // While a start holds the lock beside the socket (it is deciding, or runs unguarded) and
    // nobody answers there, a start without a lock of its own only asks and never listens, and
    // neither does a start that took the folder's lock: it gives up at its time-out. Once that
    // lock is free, the start listens.
    void runtimeLockKeepsOtherStartsFromListening_data()
    {
        QTest::addColumn<bool>("folderLock"); // whether the folder's lock can be had
        QTest::newRow("no lock in the folder") << false;
        QTest::newRow("the folder's lock taken") << true;
    }
    void runtimeLockKeepsOtherStartsFromListening()
    {
        QFETCH(bool, folderLock);
        if (!folderLock)
            QVERIFY(QDir().mkpath(QDir(m_config).filePath(QStringLiteral("ProteinSentinel.lock"))));
        auto start = makePrimary(m_config);
        const QByteArray socket = FileNames::encodeName(start->serverPath());
        const QByteArray runtimeLock = socket + ".lock";
        const int holder = ::open(runtimeLock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

        QCOMPARE(start->claim(300), Claim::NoAnswer);
        QVERIFY(!start->isListening() && !start->holdsLock());
        QVERIFY(!start->errorString().isEmpty());
        struct stat st = {};
        QVERIFY2(::lstat(socket.constData(), &st) != 0, "a socket was made");

        ::close(holder);
        QCOMPARE(start->claim(300), folderLock ? Claim::Primary : Claim::Unguarded);
        QVERIFY(start->isListening());
    }

    // The superuser may use any user's folder and lock file (an administrator starting the
    // program with another user's settings on purpose).
    void superuserMayUseAnotherUsersFolder()
    {
        QVERIFY2(::geteuid() == 0, "this test needs root");
        constexpr uid_t Nobody = 65534;
        const QByteArray folder = FileNames::encodeName(m_config);
        const QByteArray lock = folder + "/ProteinSentinel.lock";
        const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(::chown(lock.constData(), Nobody, Nobody) == 0 && ::chown(folder.constData(), Nobody, Nobody) == 0);

        auto running = makePrimary(m_config);
        QCOMPARE(running->claim(300), Claim::Primary);
        QVERIFY2(running->holdsLock(), qPrintable(running->errorString()));
        struct stat st = {};
        QVERIFY(::stat(lock.constData(), &st) == 0);
        QCOMPARE(st.st_uid, Nobody);
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
    }

    // Only a socket is removed from the socket's name before listening: anything else there is
    // left exactly as it is, and the program runs without listening and says why.
    void onlyASocketIsRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("regular file") << "file";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a socket") << "link";
    }
    void onlyASocketIsRemoved()
    {
        QFETCH(QString, kind);
        auto running = makePrimary(m_config);
        const QByteArray name = FileNames::encodeName(running->serverPath());
        if (kind == "file") {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0 && ::write(fd, "kept\n", 5) == 5);
            ::close(fd);
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == "folder") {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
        } else {
            // A socket nobody listens on, under another name, and a link to it under this one.
            const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.socket"));
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const QByteArray native = FileNames::encodeName(elsewhere);
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
            ::close(fd);
            QVERIFY(::symlink(native.constData(), name.constData()) == 0);
        }
        struct stat before = {};
        QVERIFY(::lstat(name.constData(), &before) == 0);

        QCOMPARE(running->claim(300), Claim::Primary);
        QVERIFY(!running->isListening());
        QVERIFY2(running->errorString().startsWith(QStringLiteral("cannot listen on ")),
                 qPrintable(running->errorString()));
        struct stat after = {};
        QVERIFY(::lstat(name.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        running.reset(); // and not at the end either
        QVERIFY(::lstat(name.constData(), &after) == 0 && after.st_ino == before.st_ino);
    }

    // The lock file and the lock beside the socket are made readable and writable by their
    // owner whatever the umask: a lock file made 000 would keep the owner's later starts from
    // opening it. The superuser's new lock file in another user's folder is that user's, so
    // that the user's own start can take it later; the one beside the socket stays the
    // superuser's, in the superuser's own runtime folder.
    void lockFilesUnderAnyUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<uint>("folderOwner");
        QTest::newRow("umask 0777") << 0777 << 0u;
        QTest::newRow("umask 0477") << 0477 << 0u;
        QTest::newRow("umask 0777, another user's folder") << 0777 << 65534u;
    }
    void lockFilesUnderAnyUmask()
    {
        QFETCH(int, umask);
        QFETCH(uint, folderOwner);
        QVERIFY2(::geteuid() == 0, "the case of another user's folder needs root");
        QVERIFY(::chown(QFile::encodeName(m_config).constData(), folderOwner, folderOwner) == 0);
        // A folder that keeps no lock out: the lock beside the socket is made too.
        const QString other = m_dir->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other + QStringLiteral("/ProteinSentinel.lock")));
        const mode_t saved = ::umask(mode_t(umask));
        auto first = makePrimary(m_config);
        const Claim claimed = first->claim(300);
        auto unguarded = makePrimary(other);
        const Claim claimedUnguarded = unguarded->claim(300);
        ::umask(saved);
        QCOMPARE(claimed, Claim::Primary);
        QCOMPARE(claimedUnguarded, Claim::Unguarded);
        const auto owned = [](const QString &path) {
            struct stat st = {};
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0
                       ? QStringLiteral("%1 %2").arg(st.st_uid).arg(st.st_mode & 07777, 0, 8)
                       : QStringLiteral("missing");
        };
        QCOMPARE(owned(first->lockFilePath()), QStringLiteral("%1 600").arg(folderOwner));
        QCOMPARE(owned(unguarded->serverPath() + QStringLiteral(".lock")), QStringLiteral("0 600"));
    }

    // "cfg" a link to "gone/../real" while "gone" is missing is not the folder "real" (the
    // system refuses the path): a start with it does not take real's lock or socket, and a start
    // with "real" itself is the program of that folder.
    void upFromAMissingFolderIsNotTheFolder()
    {
        const QString real = m_dir->filePath(QStringLiteral("real"));
        const QString cfg = m_dir->filePath(QStringLiteral("cfg"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(::symlink("gone/../real", QFile::encodeName(cfg).constData()) == 0);
        auto first = makePrimary(cfg);
        QCOMPARE(first->claim(300), Claim::Unguarded);
        QVERIFY(!first->holdsLock());
        QCOMPARE(claimElsewhere(real, m_runtime, 300), Claim::Primary);
        QCOMPARE(m_requests, 0);
    }

    // Without a runtime folder no later start can reach the program: a start that finds the
    // folder's lock held says so and ends, it never runs beside the program.
    void withoutRuntimeFolderTheLockKeepsOut()
    {
        SingleInstance first(Paths::settleFolder(m_config), QString());
        QCOMPARE(first.claim(300), Claim::Primary);
        QVERIFY(first.holdsLock() && !first.isListening());
        SingleInstance later(Paths::settleFolder(m_config), QString());
        QCOMPARE(later.claim(300), Claim::NoAnswer);
        QVERIFY2(later.errorString().contains(QStringLiteral("no runtime folder")), qPrintable(later.errorString()));
        QVERIFY(!later.holdsLock());
    }

    // The lock beside the socket only keeps two starts from deciding at the same moment: where
    // it cannot be had at all (something else under its name), it decides nothing. The start
    // listens all the same, and a later start hands over to it.
    void runtimeLockThatCannotBeHadDecidesNothing_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<bool>("folderLock");
        QTest::newRow("a folder, with the folder's lock") << "folder" << true;
        QTest::newRow("a link to nothing, with the folder's lock") << "dangling link" << true;
        QTest::newRow("a folder, without the folder's lock") << "folder" << false;
    }
    void runtimeLockThatCannotBeHadDecidesNothing()
    {
        QFETCH(QString, inTheWay);
        QFETCH(bool, folderLock);
        if (!folderLock)
            QVERIFY(QDir().mkpath(QDir(m_config).filePath(QStringLiteral("ProteinSentinel.lock"))));
        auto first = makePrimary(m_config);
        const QByteArray runtimeLock = FileNames::encodeName(first->serverPath()) + ".lock";
        if (inTheWay == "folder")
            QVERIFY(::mkdir(runtimeLock.constData(), 0700) == 0);
        else
            QVERIFY(::symlink("nowhere", runtimeLock.constData()) == 0);
        QCOMPARE(first->claim(300), folderLock ? Claim::Primary : Claim::Unguarded);
        QVERIFY2(first->isListening(), qPrintable(first->errorString()));
        QCOMPARE(claimElsewhere(m_config, m_runtime, 5000), Claim::HandedOver);
        QCOMPARE(m_requests, 1);
    }

    // Nowhere to put the lock: the program runs unguarded rather than not at all.
    void noLockPossible()
    {
        const QString file = m_dir->filePath(QStringLiteral("a-file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SingleInstance instance(Paths::settleFolder(file), m_runtime);
        QCOMPARE(instance.claim(300), Claim::Unguarded);
        QVERIFY(!instance.errorString().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // Before Qt starts a thread: a new mount namespace needs a process of one thread.
    const QString namespaceError = TestSupport::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestSingleInstance test(namespaceError);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
