#include "platform/SingleInstance.h"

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
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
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
        SingleInstance other(config, runtime);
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
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_config;
    QString m_runtime;
    int m_requests = 0;

    std::unique_ptr<SingleInstance> makePrimary(const QString &config, bool answers = true)
    {
        auto instance = std::make_unique<SingleInstance>(config, m_runtime);
        instance->setActivationHandler([this, answers] {
            ++m_requests;
            return answers;
        });
        return instance;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSupport::insidePrivateNetns(),
                 "this test opens local sockets: run it inside a private network namespace (scripts/netns.sh)");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_config = m_dir->filePath(QStringLiteral("config"));
        m_runtime = m_dir->filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(m_runtime));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_requests = 0;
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
        SingleInstance later(m_config, m_runtime);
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
        QFile leftover(socketPath);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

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

    // Nowhere to put the lock: the program runs unguarded rather than not at all.
    void noLockPossible()
    {
        const QString file = m_dir->filePath(QStringLiteral("a-file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SingleInstance instance(file, m_runtime);
        QCOMPARE(instance.claim(300), Claim::Unguarded);
        QVERIFY(!instance.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
