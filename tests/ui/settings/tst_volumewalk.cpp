#include "platform/FileNames.h"
#include "ui/settings/CatSearchKlasse.h"
#include "ui/settings/VolumeWalk.h"

#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

using SettingsTest::writeFile;

namespace {

// Set in main(), before any thread exists: why this process has no mount namespace of its
// own (empty when it has one).
QString g_mountNamespaceError;

QSet<QString> walkAll(const QString &root, VolumeWalk::Result *result = nullptr)
{
    QSet<QString> found;
    std::atomic<bool> stop{false};
    const VolumeWalk::Result r = VolumeWalk::walk(root, stop, [&found](const QString &path) {
        if (found.contains(path))
            qWarning("reported twice: %s", qPrintable(path));
        found.insert(path);
    });
    if (result)
        *result = r;
    return found;
}

bool bindMount(const QString &source, const QString &target)
{
    return ::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND,
                   nullptr) == 0;
}

} // namespace

// The walk of one file system for client.cfg files, and the search object that runs it off
// the GUI thread.
class TestVolumeWalk : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_outside;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString cfg(const QString &folder) const { return path(folder + QStringLiteral("/client.cfg")); }
    QByteArray latinFolder() const { return QFile::encodeName(path("tree")) + "/J\xfcrgen"; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_outside.isValid());
        if (::geteuid() == 0)
            QVERIFY(SettingsTest::dropFileAccessOverride());
        QVERIFY2(SettingsTest::modeIsEnforced(m_dir.path()), "a folder of mode 000 stays readable");

        // Matches near the top and deep down.
        QVERIFY(writeFile(cfg("tree/a"), "machineid=1\n"));
        QVERIFY(writeFile(cfg("tree/a/b/c/d/e"), "machineid=2\n"));
        QString deep = QStringLiteral("tree/deep");
        for (int i = 0; i < 40; ++i)
            deep += QStringLiteral("/level%1").arg(i);
        QVERIFY(writeFile(cfg(deep), "machineid=3\n"));
        // Names that are not exactly client.cfg, and a client.cfg that is not a regular file.
        QVERIFY(writeFile(path("tree/names/Client.cfg"), "x"));
        QVERIFY(writeFile(path("tree/names/client.cfg.bak"), "x"));
        QVERIFY(writeFile(path("tree/names/myclient.cfg"), "x"));
        QVERIFY(SettingsTest::makeFifo(cfg("tree/fifo")));
        // A client.cfg that is a link: found when it leads to a regular file, and only then.
        QVERIFY(QDir().mkpath(path("tree/filelink")));
        QVERIFY(QFile::link(cfg("tree/a"), cfg("tree/filelink")));
        QVERIFY(QDir().mkpath(path("tree/fifolink")));
        QVERIFY(QFile::link(cfg("tree/fifo"), cfg("tree/fifolink")));
        QVERIFY(QDir().mkpath(path("tree/folderlink")));
        QVERIFY(QFile::link(path("tree/a"), cfg("tree/folderlink")));
        QVERIFY(QDir().mkpath(path("tree/nowherelink")));
        QVERIFY(QFile::link(path("nowhere"), cfg("tree/nowherelink")));
        // A folder whose name is not UTF-8 (Latin-1).
        QVERIFY(SettingsTest::makeClientAt(latinFolder(), "4"));
        // Links to folders: a loop and a way out of the tree, neither followed.
        QVERIFY(QDir().mkpath(path("tree/loop")));
        QVERIFY(QFile::link(path("tree"), path("tree/loop/up")));
        QVERIFY(writeFile(m_outside.filePath("elsewhere/client.cfg"), "machineid=9\n"));
        QVERIFY(QFile::link(m_outside.filePath("elsewhere"), path("tree/outside")));
        // A folder the user may not read.
        QVERIFY(writeFile(cfg("tree/locked/inner"), "machineid=8\n"));
        QVERIFY(SettingsTest::setMode(path("tree/locked"), 0));
    }

    void cleanupTestCase()
    {
        SettingsTest::setMode(path("tree/locked"), 0700);
        SettingsTest::removeClientAt(latinFolder());
    }

    void findsRegularClientCfgsOnly()
    {
        VolumeWalk::Result r;
        const QSet<QString> found = walkAll(path("tree"), &r);
        QString deep = path("tree/deep");
        for (int i = 0; i < 40; ++i)
            deep += QStringLiteral("/level%1").arg(i);
        const QString latin = FileNames::fromBytes(latinFolder() + "/client.cfg");
        QCOMPARE(found, (QSet<QString>{cfg("tree/a"), cfg("tree/a/b/c/d/e"), deep + "/client.cfg", cfg("tree/filelink"),
                                       latin}));
        QCOMPARE(FileNames::encodeName(latin), latinFolder() + "/client.cfg");
        QVERIFY(r.started);
        QVERIFY(!r.stopped);
        QCOMPARE(r.matches, 5);
    }

    void rootThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("missing") << path("nowhere");
        QTest::newRow("a file") << path("tree/names/Client.cfg");
        QTest::newRow("unreadable") << path("tree/locked");
    }
    void rootThatCannotBeOpened()
    {
        QFETCH(QString, root);
        VolumeWalk::Result r;
        QVERIFY(walkAll(root, &r).isEmpty());
        QVERIFY(!r.started);
    }

    // The stop request is honoured before the next folder and the next match.
    void stopsMidWalk()
    {
        for (int i = 0; i < 30; ++i)
            QVERIFY(writeFile(cfg(QStringLiteral("many/f%1").arg(i)), "machineid=1\n"));
        std::atomic<bool> stop{false};
        int calls = 0;
        VolumeWalk::Result r = VolumeWalk::walk(path("many"), stop, [&](const QString &) {
            ++calls;
            stop = true;
        });
        QVERIFY(r.stopped);
        QCOMPARE(calls, 1);
        QVERIFY(r.folders < 31);

        // Asked to stop before it began: not one folder read.
        r = VolumeWalk::walk(path("many"), stop, [&](const QString &) { ++calls; });
        QVERIFY(r.started);
        QVERIFY(r.stopped);
        QCOMPARE(r.folders, 0);
        QCOMPARE(calls, 1);
    }

    // Bind mounts, in this process's own mount namespace: a folder mounted into its own tree
    // is walked once, a folder mounted twice gives its client once, and a file system mounted
    // into the tree is not searched.
    void bindMountsDoNotLoopOrLeaveTheFileSystem()
    {
        if (!g_mountNamespaceError.isEmpty())
            QFAIL(qPrintable("no mount namespace of its own: " + g_mountNamespaceError +
                             " (run as root or through scripts/netns.sh)"));
        QVERIFY(writeFile(cfg("bind/x"), "machineid=1\n"));
        QVERIFY(QDir().mkpath(path("bind/x/loop")));
        QVERIFY2(bindMount(path("bind"), path("bind/x/loop")), strerror(errno));
        QVERIFY(writeFile(cfg("bind/src"), "machineid=2\n"));
        QVERIFY(QDir().mkpath(path("bind/dup")));
        QVERIFY2(bindMount(path("bind/src"), path("bind/dup")), strerror(errno));
        QVERIFY(QDir().mkpath(path("bind/other")));
        QVERIFY2(::mount("tmpfs", QFile::encodeName(path("bind/other")).constData(), "tmpfs", 0, "size=1m") == 0,
                 strerror(errno));
        QVERIFY(writeFile(cfg("bind/other"), "machineid=3\n"));

        const QSet<QString> found = walkAll(path("bind"));
        for (const char *target : {"bind/other", "bind/dup", "bind/x/loop"})
            ::umount2(QFile::encodeName(path(target)).constData(), MNT_DETACH);

        QCOMPARE(found.size(), 2);
        QVERIFY(found.contains(cfg("bind/x")));
        QVERIFY(found.contains(cfg("bind/src")) != found.contains(cfg("bind/dup")));
    }

    // ---- the search object ----

    void searchDeliversEveryMatchThenFinishes()
    {
        CatSearchKlasse search(path("tree"));
        QStringList order;
        connect(&search, &CatSearchKlasse::found, this, [&](const QString &p) { order << p; });
        connect(&search, &CatSearchKlasse::finished, this, [&] { order << QStringLiteral("finished"); });
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        QVERIFY(!search.isRunning());
        search.start();
        QVERIFY(search.isRunning());
        QVERIFY(finished.wait(10000));
        QVERIFY(!search.isRunning());
        QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::Complete);
        QCOMPARE(order.size(), 6);
        QCOMPARE(order.last(), QStringLiteral("finished"));
        // A finished search is not started again.
        search.start();
        QVERIFY(!search.isRunning());
    }

    void searchOfAMissingVolume()
    {
        CatSearchKlasse search(path("nowhere"));
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        search.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::NotSearchable);
    }

    // After the stop request not one more match is delivered, though the worker may have
    // found more meanwhile.
    void stoppedSearchDeliversNothingMore()
    {
        for (int i = 0; i < 30; ++i)
            QVERIFY(writeFile(cfg(QStringLiteral("many/f%1").arg(i)), "machineid=1\n"));
        CatSearchKlasse search(path("many"));
        int delivered = 0;
        connect(&search, &CatSearchKlasse::found, this, [&] {
            ++delivered;
            search.requestStop();
        });
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        search.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(delivered, 1);
        QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::Stopped);
    }

    // However many matches wait, they are handed on in short turns: what else waits for the
    // event loop (a click, a datagram, a timer) comes between two turns, not after them all.
    void matchesHandedOnInTurns()
    {
        for (int i = 0; i < 60; ++i)
            QVERIFY(writeFile(cfg(QStringLiteral("turns/f%1").arg(i)), "machineid=1\n"));
        CatSearchKlasse search(path("turns"));
        int delivered = 0;
        int deliveredWhenOtherEventRan = -1;
        connect(&search, &CatSearchKlasse::found, this, [&] {
            ++delivered;
            if (delivered > 1) {
                QThread::msleep(1); // a match that takes its time to add
                return;
            }
            QThread::msleep(50); // the worker has found everything meanwhile
            QMetaObject::invokeMethod(
                this, [&] { deliveredWhenOtherEventRan = delivered; }, Qt::QueuedConnection);
        });
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        search.start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(delivered, 60);
        QVERIFY2(deliveredWhenOtherEventRan > 0 && deliveredWhenOtherEventRan < 30,
                 qPrintable(QString::number(deliveredWhenOtherEventRan)));
    }

    // A stop requested after the walk itself ended, while its matches are still handed on in
    // turns: not one more match is handed on, and the search ends as stopped, not as complete
    // (it did not hand on everything it found).
    void stopAfterTheWalkEndedIsStopped()
    {
        for (int i = 0; i < 60; ++i)
            QVERIFY(writeFile(cfg(QStringLiteral("late/f%1").arg(i)), "machineid=1\n"));
        CatSearchKlasse search(path("late"));
        int delivered = 0;
        int deliveredAtStop = -1;
        connect(&search, &CatSearchKlasse::found, this, [&] {
            ++delivered;
            if (delivered > 1) {
                QThread::msleep(1); // the matches take several turns
                return;
            }
            // The worker has walked the whole tree meanwhile; its end waits in the queue, and
            // the stop comes after it.
            QThread::msleep(100);
            QMetaObject::invokeMethod(
                this,
                [&] {
                    deliveredAtStop = delivered;
                    search.requestStop();
                },
                Qt::QueuedConnection);
        });
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        search.start();
        QVERIFY(finished.wait(10000));
        QVERIFY2(deliveredAtStop > 0 && deliveredAtStop < 60, qPrintable(QString::number(deliveredAtStop)));
        QCOMPARE(delivered, deliveredAtStop);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::Stopped);
    }

    // A match's handler may run the event loop, as a message box does with a loop of its own;
    // the worker's end and more of its matches can come in meanwhile. The search waits for the
    // handler: the end comes after the last match was handled, and every match is handled
    // once, never while another one's handler still runs, and none after the end.
    void handlerRunsTheEventLoop_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("looping"); // the match whose handler runs a loop (0: every one)
        QTest::addColumn<int>("stopAt");  // the match whose handler asks to stop first (0: none)

        QTest::newRow("the only match") << 1 << 1 << 0;
        QTest::newRow("the last of several") << 12 << 12 << 0;
        QTest::newRow("the first of several") << 12 << 1 << 0;
        QTest::newRow("every one of several") << 6 << 0 << 0;
        QTest::newRow("the first asks to stop") << 12 << 1 << 1;
    }
    void handlerRunsTheEventLoop()
    {
        QFETCH(int, clients);
        QFETCH(int, looping);
        QFETCH(int, stopAt);
        // Long enough for the worker to walk the tree to its end meanwhile.
        constexpr int LoopMs = 100;

        // The first client in the root itself, found at once; the others among many folders,
        // found while the first one's handler may still run.
        const QString root = path(QStringLiteral("looping%1-%2-%3").arg(clients).arg(looping).arg(stopAt));
        QSet<QString> all;
        for (int i = 0; i < clients; ++i) {
            const QString file = root + (i == 0 ? QString() : QStringLiteral("/f%1").arg(i)) + "/client.cfg";
            QVERIFY(writeFile(file, "machineid=1\n"));
            all << file;
        }
        for (int i = 0; i < 1000; ++i)
            QVERIFY(QDir().mkpath(root + QStringLiteral("/e%1").arg(i)));

        CatSearchKlasse search(root);
        // "+F" when the match in folder F is handed on, "-F" when its handler returns, "end".
        QStringList log;
        QSet<QString> delivered;
        connect(&search, &CatSearchKlasse::found, this, [&](const QString &p) {
            const QString folder = QFileInfo(p).dir().dirName();
            log << '+' + folder;
            QVERIFY2(!delivered.contains(p), qPrintable(p));
            delivered << p;
            if (int(delivered.size()) == stopAt)
                search.requestStop();
            if (looping == 0 || int(delivered.size()) == looping) {
                // As a message box's: it posts events of its own when it opens, so the loop
                // sends on every event that waits, then runs until it is closed.
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [] {});
                QTimer::singleShot(LoopMs, &loop, &QEventLoop::quit);
                loop.exec();
            }
            log << '-' + folder;
        });
        connect(&search, &CatSearchKlasse::finished, this, [&] { log << QStringLiteral("end"); });
        QSignalSpy finished(&search, &CatSearchKlasse::finished);
        search.start();
        QVERIFY(finished.wait(10000));
        QTest::qWait(LoopMs); // a match handed on after the end would show now

        // One match at a time, each handled to its end before the next, then the end.
        QStringList expected;
        for (const QString &entry : log)
            if (entry.startsWith('+'))
                expected << entry << '-' + entry.mid(1);
        expected << QStringLiteral("end");
        QCOMPARE(log.join(' '), expected.join(' '));
        if (stopAt > 0) {
            QCOMPARE(int(delivered.size()), stopAt);
            QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::Stopped);
        } else {
            QCOMPARE(delivered, all);
            QCOMPARE(finished.at(0).at(0).value<CatSearchKlasse::End>(), CatSearchKlasse::End::Complete);
        }
    }

    // A search that is dropped while it runs stops its worker and waits for it.
    void droppedWhileRunning()
    {
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir().mkpath(path(QStringLiteral("wide/d%1/e/f").arg(i))));
        auto *search = new CatSearchKlasse(path("wide"));
        search->start();
        delete search;
        QCoreApplication::processEvents(); // matches posted by the worker are dropped with it
    }
};

int main(int argc, char *argv[])
{
    // A mount namespace of this process's own, made while it has one thread only, so that the
    // bind mounts of the test never reach the machine's.
    if (::unshare(CLONE_NEWNS) != 0)
        g_mountNamespaceError = QStringLiteral("unshare: ") + QString::fromLocal8Bit(strerror(errno));
    else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_mountNamespaceError = QStringLiteral("making / private: ") + QString::fromLocal8Bit(strerror(errno));
    QCoreApplication app(argc, argv);
    TestVolumeWalk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_volumewalk.moc"
