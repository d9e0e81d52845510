#include "monitor/UnitinfoCache.h"
#include "platform/FileNames.h"
#include "support/ClientFolder.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// unitinfo.txt is read and parsed once per change of the file, and never served stale.
class TestUnitinfoCache : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A client folder whose unitinfo.txt holds `progress` and was last modified `ageSeconds` ago.
    QString client(const QString &name, const QByteArray &progress, qint64 ageSeconds)
    {
        const QString cfg = TestSupport::writeClientFolder(m_dir.filePath(name), TestSupport::clientCfg("1"),
                                                           "Name: p1\nProgress: " + progress + "%\n");
        setAge(name, ageSeconds);
        return cfg;
    }
    void setAge(const QString &name, qint64 ageSeconds)
    {
        QFile f(m_dir.filePath(name + "/unitinfo.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }
    void rewrite(const QString &name, const QByteArray &progress, qint64 ageSeconds)
    {
        QFile f(m_dir.filePath(name + "/unitinfo.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Name: p1\nProgress: " + progress + "%\n");
        f.close();
        setAge(name, ageSeconds);
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        std::error_code ignored; // names that are not UTF-8, which QTemporaryDir cannot remove
        std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
    }

    void missingEmptyAndRelative()
    {
        UnitinfoCache cache;
        QVERIFY(!cache.lookup(QString()).exists);
        QVERIFY(!cache.lookup(QStringLiteral("relative/client.cfg")).exists);
        const QString none = TestSupport::writeClientFolder(m_dir.filePath("none"), TestSupport::clientCfg("1"));
        QVERIFY(!cache.lookup(none).exists);
        const QString empty =
            TestSupport::writeClientFolder(m_dir.filePath("empty"), TestSupport::clientCfg("1"), QByteArray("", 0));
        const UnitinfoCache::Entry e = cache.lookup(empty);
        QVERIFY(e.exists);
        QVERIFY(!e.read);
    }

    // A client folder whose name is not UTF-8 (an old Latin-1 folder) is read like any other:
    // its path keeps the folder's bytes.
    void folderNamedInLatin1()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + "/R\xe4"
                                                                    "chner";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        const int fd = ::open((folder + "/unitinfo.txt").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray text = "Name: p9\nProgress: 12%\n";
        QCOMPARE(::write(fd, text.constData(), text.size()), ssize_t(text.size()));
        ::close(fd);
        UnitinfoCache cache;
        const UnitinfoCache::Entry e = cache.lookup(FileNames::fromBytes(folder + "/client.cfg"));
        QVERIFY(e.read);
        QCOMPARE(e.info.progress, QStringLiteral("12"));
    }

    // A settled file is parsed once, however often it is looked up; a change is seen at once.
    void parsedOncePerChange()
    {
        UnitinfoCache cache;
        const QString cfg = client("settled", "45", 3600);
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("45"));
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("45"));
        QCOMPARE(cache.reads(), 1);

        rewrite("settled", "46", 1800); // same size, another time
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("46"));
        QCOMPARE(cache.reads(), 2);

        // Same size and the old modification time put back: the change time tells.
        const QDateTime stamp = QFileInfo(m_dir.filePath("settled/unitinfo.txt")).lastModified();
        rewrite("settled", "47", 1800);
        QFile f(m_dir.filePath("settled/unitinfo.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        f.close();
        QCOMPARE(QFileInfo(m_dir.filePath("settled/unitinfo.txt")).lastModified(), stamp);
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("47"));
        QCOMPARE(cache.reads(), 3);

        QFile::remove(m_dir.filePath("settled/unitinfo.txt"));
        QVERIFY(!cache.lookup(cfg).exists);
    }

    // A file written within the last seconds is read at every lookup: a second write within the
    // same tick of the file system's clock keeps size and time, and must still be seen.
    void recentlyWrittenIsNeverServedStale()
    {
        UnitinfoCache cache;
        const QString cfg = client("fresh", "10", 0);
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("10"));
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("10")); // unchanged, still read
        QCOMPARE(cache.reads(), 2);
        const QDateTime stamp = QFileInfo(m_dir.filePath("fresh/unitinfo.txt")).lastModified();
        rewrite("fresh", "11", 0);
        QFile f(m_dir.filePath("fresh/unitinfo.txt"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime)); // same size, same time
        f.close();
        QCOMPARE(cache.lookup(cfg).info.progress, QStringLiteral("11"));
        QCOMPARE(cache.reads(), 3);
    }
};

QTEST_GUILESS_MAIN(TestUnitinfoCache)
#include "tst_unitinfocache.moc"
