#include "platform/TextIO.h"

#include "support/MountNamespace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// A file written atomically on a tiny file system of this test's own (tmpfs in a private mount
// namespace): a write that fails at any point leaves the old file exactly as it was, byte for
// byte, removes its unfinished new file and says why.
class TestAtomicWrite : public QObject
{
    Q_OBJECT
    QString m_namespaceError;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path(); }
    QString target() const { return m_dir->filePath(QStringLiteral("ProteinSentinel.prefs")); }

    static QByteArray contentOf(const QString &path)
    {
        QByteArray bytes;
        TextIO::readFile(path, &bytes);
        return bytes;
    }
    // Everything in the folder but the filler.
    QStringList entries() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

public:
    explicit TestAtomicWrite(QString namespaceError) : m_namespaceError(std::move(namespaceError)) {}

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_namespaceError.isEmpty(), qPrintable(m_namespaceError)); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        TestSupport::unmount(folder());
        m_dir.reset();
    }

    void failureKeepsOldFile_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("how"); // "full", "few KiB", "no inode", "read-only"
        QTest::addColumn<int>("newSize");
        QTest::newRow("no room at all") << QByteArray("size=64k") << "full" << 3000;
        QTest::newRow("a few KiB free") << QByteArray("size=64k") << "few KiB" << 40000;
        QTest::newRow("no room for the new file's name") << QByteArray("size=64k,nr_inodes=2") << "no inode" << 100;
        QTest::newRow("read-only") << QByteArray("size=64k") << "read-only" << 100;
    }
    void failureKeepsOldFile()
    {
        QFETCH(QByteArray, options);
        QFETCH(QString, how);
        QFETCH(int, newSize);
        const QString mounted = TestSupport::mountTmpfs(folder(), options);
        QVERIFY2(mounted.isEmpty(), qPrintable(mounted));

        QByteArray old;
        for (int i = 0; i < 300; ++i)
            old += "/home/anna/fah" + QByteArray::number(i) + "/client.cfg\n";
        QVERIFY(TextIO::writeFileAtomically(target(), old));
        if (how == "full") {
            QCOMPARE(TestSupport::fillUp(folder()), qint64(0));
        } else if (how == "few KiB") {
            const qint64 left = TestSupport::fillUp(folder(), 8192);
            QVERIFY(left > 0);
            QVERIFY(left < newSize);
        } else if (how == "read-only") {
            const QString ro = TestSupport::remountReadOnly(folder());
            QVERIFY2(ro.isEmpty(), qPrintable(ro));
        }

        QString error;
        QVERIFY(!TextIO::writeFileAtomically(target(), QByteArray(newSize, 'n'), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(target()), old);
        QCOMPARE(entries(), QStringList{QStringLiteral("ProteinSentinel.prefs")});

        // A copy kept aside fails the same way and keeps an earlier copy as it was.
        if (how != "read-only" && how != "no inode") {
            QVERIFY(!TextIO::copyFileAtomically(target(), target() + QStringLiteral(".unread"), &error));
            QCOMPARE(entries(), QStringList{QStringLiteral("ProteinSentinel.prefs")});
        }
    }

    // Where there is room, the new file replaces the old one with the old one's permissions,
    // and a link stays a link to the replaced file.
    void successKeepsPermissionsAndLinks()
    {
        const QString mounted = TestSupport::mountTmpfs(folder(), "size=64k");
        QVERIFY2(mounted.isEmpty(), qPrintable(mounted));
        QVERIFY(TextIO::writeFileAtomically(target(), "old\n"));
        QVERIFY(::chmod(QFile::encodeName(target()).constData(), 0640) == 0);
        QVERIFY(TextIO::writeFileAtomically(target(), "new\n"));
        QCOMPARE(contentOf(target()), QByteArray("new\n"));
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(target()).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);

        const QString real = m_dir->filePath(QStringLiteral("real.statistics"));
        const QString link = m_dir->filePath(QStringLiteral("ProteinSentinel.statistics"));
        QVERIFY(TextIO::writeFileAtomically(real, "old\n"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(TextIO::writeFileAtomically(link, "through the link\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(real), QByteArray("through the link\n"));
        QCOMPARE(entries().size(), 3);
    }
};

int main(int argc, char *argv[])
{
    // Before Qt starts a thread: a new mount namespace needs a process of one thread.
    const QString namespaceError = TestSupport::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestAtomicWrite test(namespaceError);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomicwrite.moc"
