#include "platform/FileNames.h"
#include "platform/TextIO.h"
#include "support/LinkChain.h"
#include "support/TestSupport.h"

#include "support/MountNamespace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

// A trace of what reaches the disk: this program's fsync and renameat stand in front of the C
// library's (the library's own calls go through them too) and note, while the trace is on,
// which file was synced and which name was moved where.
namespace {
bool g_tracing = false;
QStringList g_trace;
// Runs once, at the next fsync: what another program does while a write is under way.
std::function<void()> g_duringSync;

QString fdPath(int fd)
{
    char buffer[4096];
    const ssize_t n =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), buffer, sizeof buffer);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, n)) : QString();
}
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (g_tracing)
        g_trace.append(QStringLiteral("fsync ") + fdPath(fd));
    if (g_duringSync)
        std::exchange(g_duringSync, nullptr)();
    return real(fd);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    static const auto real =
        reinterpret_cast<int (*)(int, const char *, int, const char *)>(::dlsym(RTLD_NEXT, "renameat"));
    if (g_tracing)
        g_trace.append(QStringLiteral("rename %1/%2 %3/%4")
                           .arg(fdPath(fromFolder), QFile::decodeName(from), fdPath(toFolder), QFile::decodeName(to)));
    return real(fromFolder, from, toFolder, to);
}

// A file system without the exclusive rename (RENAME_NOREPLACE), or one without room for a new
// name: while g_renameat2Fails holds an error number, renameat2 fails with it (the program's calls
// reach this definition: the platform library is linked into this executable). The calls are
// counted, so that a test sees that it stood in front of the program's.
namespace {
int g_renameat2Fails = 0;
int g_renameat2Calls = 0;
} // namespace

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    ++g_renameat2Calls;
    if (g_renameat2Fails != 0) {
        errno = g_renameat2Fails;
        return -1;
    }
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

// A file written atomically on a tiny file system of this test's own (tmpfs in a private mount
// namespace): a write that fails at any point leaves the old file exactly as it was, byte for
// byte, removes its unfinished new file and says why. The new file's bytes reach the disk
// before it takes the old one's name; only a regular file is replaced, also through a link;
// what a killed write left behind is cleared, and nothing else.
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
        TestSupport::readFile(path, &bytes);
        return bytes;
    }
    // Everything in the folder but the filler.
    QStringList entries() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

    // Bytes in the test's folder: `name` is the path below it, as the system spells it.
    QByteArray raw(const QByteArray &name) const { return QFile::encodeName(folder()) + '/' + name; }
    static QByteArray rawContent(const QByteArray &path)
    {
        QByteArray bytes;
        TextIO::readRegularFile(FileNames::fromBytes(path), 1 << 20, &bytes, TextIO::LinkPolicy::Follow);
        return bytes;
    }
    // The names in a folder, as bytes.
    static QList<QByteArray> rawEntries(const QByteArray &path)
    {
        QList<QByteArray> names;
        if (DIR *dir = ::opendir(path.constData())) {
            while (const dirent *entry = ::readdir(dir))
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    names.append(QByteArray(entry->d_name));
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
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
        std::error_code ignored; // names that are not UTF-8, which QTemporaryDir cannot remove
        std::filesystem::remove_all(QFile::encodeName(folder()).toStdString(), ignored);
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
            QString keptAs;
            QVERIFY(!TextIO::keepBeside(target(), 1 << 20, &keptAs, &error));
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

    // The order that makes the write safe against a crash: the new file's data synced, then
    // renamed over the old name, then the folder synced (so the new name is on the disk too).
    // Through a link into another folder, the folder synced is the one of the file replaced,
    // where the new name was made, not the link's.
    void syncedBeforeRenamed_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file itself") << false;
        QTest::newRow("a link into another folder") << true;
    }
    void syncedBeforeRenamed()
    {
        QFETCH(bool, throughLink);
        const QString store = m_dir->filePath(QStringLiteral("store"));
        QVERIFY(QDir().mkpath(store));
        const QString replaced = throughLink ? store + QStringLiteral("/shared.prefs") : target();
        QVERIFY(TextIO::writeFileAtomically(replaced, "old\n"));
        if (throughLink)
            QVERIFY(::symlink("store/shared.prefs", QFile::encodeName(target()).constData()) == 0);
        g_trace.clear();
        g_tracing = true;
        const bool written = TextIO::writeFileAtomically(target(), "new\n");
        g_tracing = false;
        QVERIFY(written);
        QCOMPARE(g_trace.size(), 3);
        const QString temporary = g_trace.at(0).mid(QStringLiteral("fsync ").size());
        QVERIFY2(temporary.startsWith(replaced + QStringLiteral(".tmp-")), qPrintable(g_trace.join('\n')));
        QCOMPARE(g_trace.at(1), QStringLiteral("rename %1 %2").arg(temporary, replaced));
        QCOMPARE(g_trace.at(2), QStringLiteral("fsync ") + QFileInfo(replaced).path());
        QCOMPARE(contentOf(replaced), QByteArray("new\n"));
        QCOMPARE(QFileInfo(target()).isSymLink(), throughLink);

        // What a write killed between its sync and its rename leaves is cleared at the next
        // start (removeLeftoverTemporaryFiles), by exactly the writer's name, where the writer
        // wrote it: beside the link's end.
        QVERIFY(TextIO::writeFileAtomically(temporary, "cut short"));
        QCOMPARE(TextIO::removeLeftoverTemporaryFiles({target()}), QStringList{temporary});
        QCOMPARE(QDir(QFileInfo(replaced).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(replaced).fileName()});
    }

    // Through a link the write replaces a regular file or makes a missing one; anything else at
    // the link's end, or at the name itself, stays exactly as it was and the write fails.
    void onlyRegularFilesReplaced_data()
    {
        QTest::addColumn<QString>("found"); // what is at the end of the path
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("said"); // in the reason of a write that failed
        const QString notRegular = QStringLiteral("not a regular file");
        QTest::newRow("link to a regular file") << "file" << true << true << QString();
        QTest::newRow("link to nothing") << "nothing" << true << true << QString();
        QTest::newRow("link to a device") << "device" << true << false << notRegular;
        QTest::newRow("link to a FIFO") << "fifo" << true << false << notRegular;
        QTest::newRow("link to a socket") << "socket" << true << false << notRegular;
        QTest::newRow("link to a folder") << "folder" << true << false << notRegular;
        QTest::newRow("link in a loop") << "loop" << true << false << QString::fromLocal8Bit(::strerror(ELOOP));
        QTest::newRow("a device") << "device" << false << false << notRegular;
        QTest::newRow("a FIFO") << "fifo" << false << false << notRegular;
        QTest::newRow("a socket") << "socket" << false << false << notRegular;
    }
    void onlyRegularFilesReplaced()
    {
        QFETCH(QString, found);
        QFETCH(bool, throughLink);
        QFETCH(bool, written);
        QFETCH(QString, said);
        const QString end =
            m_dir->filePath(throughLink ? QStringLiteral("elsewhere") : QStringLiteral("ProteinSentinel.prefs"));
        const QByteArray native = QFile::encodeName(end);
        int listening = -1;
        if (found == "file") {
            QVERIFY(TextIO::writeFileAtomically(end, "old\n"));
        } else if (found == "device") {
            QVERIFY(::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0);
        } else if (found == "fifo") {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else if (found == "socket") {
            listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(native.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            QVERIFY(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        } else if (found == "folder") {
            QVERIFY(QDir().mkpath(end));
        } else if (found == "loop") {
            QVERIFY(QFile::link(target(), end));
        }
        if (throughLink)
            QVERIFY(QFile::link(end, target()));
        struct stat before = {};
        ::lstat(native.constData(), &before);

        QString error;
        QCOMPARE(TextIO::writeFileAtomically(target(), "new\n", &error), written);
        if (listening >= 0)
            ::close(listening);
        QCOMPARE(QFileInfo(target()).isSymLink(), throughLink);
        if (written) {
            QCOMPARE(contentOf(end), QByteArray("new\n"));
            return;
        }
        QVERIFY2(error.contains(said), qPrintable(error));
        struct stat after = {};
        QVERIFY(::lstat(native.constData(), &after) == 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QStringList left = entries();
        left.removeAll(QStringLiteral("ProteinSentinel.prefs"));
        left.removeAll(QStringLiteral("elsewhere"));
        QCOMPARE(left, QStringList{}); // no unfinished new file
    }

    // The file replaced is the file a read of the same path reads: links are followed as the
    // system follows them (a relative target from where the link's folder really is, not by
    // cleaning ".." as text), names keep their bytes, and no folder is made. Each row: the
    // folders, links and files it makes below the test's folder ("a=b" a link a to b, "a:c" a
    // file a holding c), the path written, the file that must hold the new bytes, and the files
    // that must keep theirs.
    void writesTheFileThatIsRead_data()
    {
        QTest::addColumn<QList<QByteArray>>("made");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("replaced"); // empty: the write fails
        QTest::addColumn<QList<QByteArray>>("kept");
        const QList<QByteArray> dotfiles{"real/cfg/", "home/", "home/cfg=../real/cfg",
                                         "real/cfg/ProteinSentinel.prefs=../shared.prefs", "home/shared.prefs:decoy"};
        QTest::newRow("linked folder, file linked through ..")
            << dotfiles + QList<QByteArray>{"real/shared.prefs:old"} << QByteArray("home/cfg/ProteinSentinel.prefs")
            << QByteArray("real/shared.prefs") << QList<QByteArray>{"home/shared.prefs:decoy"};
        QTest::newRow("linked folder, link through .. to nothing yet")
            << dotfiles << QByteArray("home/cfg/ProteinSentinel.prefs") << QByteArray("real/shared.prefs")
            << QList<QByteArray>{"home/shared.prefs:decoy"};
        QTest::newRow("chain of relative links")
            << QList<QByteArray>{"a/", "b/c/", "a/p=../b/c/q", "b/c/q=../r", "b/r:old", "b/c/r:decoy"}
            << QByteArray("a/p") << QByteArray("b/r") << QList<QByteArray>{"b/c/r:decoy"};
        QTest::newRow("link target in a folder that is not UTF-8")
            << QList<QByteArray>{"store\xff/", "cfg/", "cfg/my.prefs=../store\xff/my.prefs", "store\xff/my.prefs:old"}
            << QByteArray("cfg/my.prefs") << QByteArray("store\xff/my.prefs") << QList<QByteArray>{};
        QTest::newRow("file in a folder that is not UTF-8")
            << QList<QByteArray>{"cfg\xff/", "cfg\xff/p:old"} << QByteArray("cfg\xff/p") << QByteArray("cfg\xff/p")
            << QList<QByteArray>{};
        QTest::newRow("missing folder is not made")
            << QList<QByteArray>{"cfg/"} << QByteArray("gone/p") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("link into a missing folder") << QList<QByteArray>{"cfg/", "cfg/p=../gone/p"}
                                                    << QByteArray("cfg/p") << QByteArray() << QList<QByteArray>{};
    }
    void writesTheFileThatIsRead()
    {
        QFETCH(QList<QByteArray>, made);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, replaced);
        QFETCH(QList<QByteArray>, kept);
        QList<QByteArray> topLevel;
        for (const QByteArray &entry : made) {
            const qsizetype link = entry.indexOf('='), file = entry.indexOf(':');
            const QByteArray name = entry.left(link >= 0 ? link : file >= 0 ? file : entry.size() - 1);
            if (!topLevel.contains(name.left(name.indexOf('/') < 0 ? name.size() : name.indexOf('/'))))
                topLevel.append(name.left(name.indexOf('/') < 0 ? name.size() : name.indexOf('/')));
            if (link >= 0)
                QVERIFY(::symlink(entry.mid(link + 1).constData(), raw(name).constData()) == 0);
            else if (file >= 0)
                QVERIFY(TextIO::writeFileAtomically(FileNames::fromBytes(raw(name)), entry.mid(file + 1)));
            else
                for (qsizetype end = 1; end <= name.size(); ++end)
                    if (end == name.size() || name.at(end) == '/')
                        QVERIFY(::mkdir(raw(name.left(end)).constData(), 0755) == 0 || errno == EEXIST);
        }
        std::sort(topLevel.begin(), topLevel.end());

        const QString path = FileNames::fromBytes(raw(written));
        QString error;
        const bool ok = TextIO::writeFileAtomically(path, "new\n", &error);
        QCOMPARE(ok, !replaced.isEmpty());
        if (ok) {
            QCOMPARE(rawContent(raw(replaced)), QByteArray("new\n"));
            QCOMPARE(rawContent(raw(written)), QByteArray("new\n")); // what a read of the path reads
        } else {
            QVERIFY(!error.isEmpty());
        }
        for (const QByteArray &file : kept)
            QCOMPARE(rawContent(raw(file.left(file.indexOf(':')))), file.mid(file.indexOf(':') + 1));
        // Links stay links, and no folder was made (a name of replacement characters, a parent).
        for (const QByteArray &entry : made) {
            struct stat st = {};
            if (entry.contains('='))
                QVERIFY(::lstat(raw(entry.left(entry.indexOf('='))).constData(), &st) == 0 && S_ISLNK(st.st_mode));
        }
        QCOMPARE(rawEntries(QFile::encodeName(folder())), topLevel);
    }

    // A chain of links is written where the system itself finds its end, and only there: 19
    // hops through a linked folder (40 links, the most the system follows) reach the file; 20
    // hops are a loop to the system, though the links at the last part alone are only 21, and
    // the file at the end keeps its bytes.
    void linksCountedAsTheSystemCounts_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("written");
        QTest::newRow("19 hops, 40 links") << 19 << true;
        QTest::newRow("20 hops, 42 links: a loop to the system") << 20 << false;
    }
    void linksCountedAsTheSystemCounts()
    {
        QFETCH(int, hops);
        QFETCH(bool, written);
        const QString real = m_dir->filePath(QStringLiteral("real.prefs"));
        QVERIFY(TextIO::writeFileAtomically(real, "old\n"));
        QVERIFY(TestSupport::makeLinkChain(folder(), QStringLiteral("ProteinSentinel.prefs"), hops,
                                           QStringLiteral("real.prefs")));
        QCOMPARE(TextIO::readRegularFile(target(), 100, static_cast<QByteArray *>(nullptr), TextIO::LinkPolicy::Follow),
                 written ? TextIO::RegularFileRead::Ok : TextIO::RegularFileRead::Unreadable);
        const QStringList before = entries();

        QString error;
        QCOMPARE(TextIO::writeFileAtomically(target(), "new\n", &error), written);
        QCOMPARE(contentOf(real), written ? QByteArray("new\n") : QByteArray("old\n"));
        if (!written)
            QVERIFY2(error.contains(QString::fromLocal8Bit(::strerror(ELOOP))), qPrintable(error));
        QVERIFY(QFileInfo(target()).isSymLink());
        QCOMPARE(entries(), before);
    }

    // A link in a shared folder (others than its owner may write to it: everybody, as /tmp, or a
    // group, as a team's folder; sticky or not) is followed only when it belongs to the writer or
    // to the folder's owner: the system's rule against links that another user plants in sticky
    // folders, applied to every shared folder, whether or not the system applies it
    // (fs.protected_symlinks). Another user's link where the preference file leads, to a file
    // of the writer's or to a folder of the writer's, gets no write: the file keeps its bytes,
    // nothing is made, and the reason names the link. Each row: the shared folder's mode and
    // owner, the owner of the link in it, and whether it links the file or the file's folder.
    void linksInSharedFolders_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("folderOwner");
        QTest::addColumn<int>("linkOwner");
        QTest::addColumn<bool>("linkedFolder");
        QTest::addColumn<bool>("followed");
        const int me = int(::geteuid());
        const int other = 65534, third = 65533;
        QTest::newRow("another user's link") << 01777 << me << other << false << false;
        QTest::newRow("another user's linked folder") << 01777 << me << other << true << false;
        QTest::newRow("another user's link, folder of a third") << 01777 << third << other << false << false;
        // The superuser's work in a user's folder is that user's: its own link there is not the
        // user's, so the user would not follow it.
        QTest::newRow("the superuser's own link in a user's folder") << 01777 << other << me << false << false;
        QTest::newRow("the folder owner's link") << 01777 << other << other << false << true;
        QTest::newRow("the folder owner's linked folder") << 01777 << other << other << true << true;
        QTest::newRow("writable by all, not sticky") << 0777 << me << other << false << false;
        QTest::newRow("writable by its group, sticky") << 01770 << me << other << false << false;
        QTest::newRow("writable by its group, set-group-ID, not sticky") << 02770 << me << other << false << false;
        QTest::newRow("another user's link in a folder only its owner may write to")
            << 01755 << me << other << false << true;
    }
    void linksInSharedFolders()
    {
        QFETCH(int, mode);
        QFETCH(int, folderOwner);
        QFETCH(int, linkOwner);
        QFETCH(bool, linkedFolder);
        QFETCH(bool, followed);
        const QString mine = m_dir->filePath(QStringLiteral("mine"));
        const QString important = mine + QStringLiteral("/important.txt");
        const QString shared = m_dir->filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(mine));
        QVERIFY(TextIO::writeFileAtomically(important, "wichtig\n"));
        // Where the shared folder is a user's, the superuser follows links there as that user: the
        // file at the end is the user's own, as are the files its links may lead to.
        for (const QString &path : {mine, important})
            QVERIFY(::chown(QFile::encodeName(path).constData(), uid_t(folderOwner), gid_t(folderOwner)) == 0);
        const QByteArray sharedNative = QFile::encodeName(shared);
        QVERIFY(::mkdir(sharedNative.constData(), 0700) == 0);
        QVERIFY(::chown(sharedNative.constData(), uid_t(folderOwner), gid_t(folderOwner)) == 0);
        QVERIFY(::chmod(sharedNative.constData(), mode_t(mode)) == 0);
        // The link in the shared folder, and the preference file that leads through it.
        const QByteArray planted = sharedNative + (linkedFolder ? "/cfg" : "/ps.prefs");
        QVERIFY(::symlink(linkedFolder ? "../mine" : "../mine/important.txt", planted.constData()) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 0711) == 0);
        QVERIFY(::lchown(planted.constData(), uid_t(linkOwner), gid_t(linkOwner)) == 0);
        QVERIFY(::symlink(linkedFolder ? "shared/cfg/important.txt" : "shared/ps.prefs",
                          QFile::encodeName(target()).constData()) == 0);
        struct stat before = {};
        QVERIFY(::stat(QFile::encodeName(important).constData(), &before) == 0);

        QString error;
        QCOMPARE(TextIO::writeFileAtomically(target(), "new\n", &error), followed);
        QVERIFY(QFileInfo(target()).isSymLink());
        QVERIFY(QFileInfo(QFile::decodeName(planted)).isSymLink());
        if (followed) {
            QCOMPARE(contentOf(important), QByteArray("new\n"));
            return;
        }
        QVERIFY2(error.contains(QStringLiteral("not followed")) && error.contains(QFile::decodeName(planted)),
                 qPrintable(error));
        QCOMPARE(contentOf(important), QByteArray("wichtig\n"));
        struct stat after = {};
        QVERIFY(::stat(QFile::encodeName(important).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("important.txt")});
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(QFile::decodeName(planted)).fileName()});
        QCOMPARE(entries(), QStringList{QStringLiteral("ProteinSentinel.prefs")});
    }

    // Only regular files of the writer's own temporary name are removed: the file's name,
    // ".tmp-" and 16 lower-case hexadecimal digits, beside the file the writer writes (for a
    // linked file, beside the link's end, named after the end), and the copies kept beside the
    // name. A user's own names that look alike stay. Each folder is swept only of the names that
    // belong there: a preference file linked into a folder that a second program uses as its own
    // configuration folder (a dotfiles folder) leaves that program's writes in progress alone,
    // and beside the link only the link's names go.
    void leftoverTemporaryFiles_data()
    {
        QTest::addColumn<bool>("linked"); // the preference file is a link into another folder
        QTest::newRow("the file itself") << false;
        QTest::newRow("a link into another folder") << true;
    }
    void leftoverTemporaryFiles()
    {
        QFETCH(bool, linked);
        const QString store = m_dir->filePath(QStringLiteral("store"));
        if (linked) {
            QVERIFY(QDir().mkpath(store));
            QVERIFY(::symlink("store/shared.prefs", QFile::encodeName(target()).constData()) == 0);
        }
        const QString where = linked ? store : folder();
        const QString name = linked ? QStringLiteral("shared.prefs") : QStringLiteral("ProteinSentinel.prefs");
        const QString digits = QStringLiteral("0123456789abcdef");
        const QString ownStatistics = "ProteinSentinel.statistics.tmp-" + digits;
        QStringList removed{name + ".tmp-" + digits, name + ".tmp-00000000000000ff"};
        QStringList kept{name,
                         name + ".tmp-",
                         name + ".tmp-2024",
                         name + ".tmp-old",
                         name + ".tmp-1z141z3", // the shape of an older writer's names
                         name + ".tmp-0123456789ABCDEF",
                         name + ".tmp-0123456789abcde",
                         name + ".tmp-0123456789abcdef0",
                         name + ".tmp-0123456789abcdeg",
                         name + ".tmp-" + digits + ".bak",
                         "x" + name + ".tmp-" + digits,
                         "notes.txt"};
        // Beside the link's own name: what was written there before it became a link, and the
        // copies kept beside it; the end's name does not belong there.
        QStringList removedBesideLink, keptBesideLink;
        if (linked) {
            // The copies are kept beside the name, never beside a link's end; the second
            // program's own writes in progress there stay.
            kept += QStringList{name + ".unread.tmp-" + digits, "ProteinSentinel.prefs.tmp-" + digits, ownStatistics};
            removedBesideLink = QStringList{"ProteinSentinel.prefs.tmp-" + digits,
                                            "ProteinSentinel.prefs.unread.tmp-" + digits, ownStatistics};
            keptBesideLink = QStringList{name + ".tmp-" + digits};
        } else {
            removed += QStringList{name + ".unread.tmp-" + digits, ownStatistics};
        }
        for (const QString &file : removed + kept)
            QVERIFY(TextIO::writeFileAtomically(where + '/' + file, "x"));
        for (const QString &file : removedBesideLink + keptBesideLink)
            QVERIFY(TextIO::writeFileAtomically(m_dir->filePath(file), "x"));
        // The name, but not a regular file: a FIFO, a folder, a link (to a file of the user's).
        const QString other = where + '/' + name + ".tmp-";
        QVERIFY(::mkfifo(QFile::encodeName(other + "fffffffffffffff1").constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(other + "fffffffffffffff2"));
        QVERIFY(QFile::link(where + "/notes.txt", other + "fffffffffffffff3"));
        // The name in another folder.
        QVERIFY(QDir().mkpath(where + "/sub"));
        QVERIFY(TextIO::writeFileAtomically(where + "/sub/" + removed.first(), "x"));

        QStringList gone = TextIO::removeLeftoverTemporaryFiles(
            {target(), m_dir->filePath(QStringLiteral("ProteinSentinel.statistics"))});
        gone.sort();
        QStringList expectedGone;
        for (const QString &file : removed)
            expectedGone.append(where + '/' + file);
        for (const QString &file : removedBesideLink)
            expectedGone.append(m_dir->filePath(file));
        expectedGone.sort();
        QCOMPARE(gone, expectedGone);
        QStringList left = QDir(where).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        left.sort();
        QStringList expected = kept + QStringList{name + ".tmp-fffffffffffffff1", name + ".tmp-fffffffffffffff2",
                                                  name + ".tmp-fffffffffffffff3", "sub"};
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(where + "/sub/" + removed.first()));
        QCOMPARE(contentOf(where + "/notes.txt"), QByteArray("x"));
        if (linked) {
            QStringList besideLink = entries();
            besideLink.sort();
            QCOMPARE(besideLink, (QStringList{QStringLiteral("ProteinSentinel.prefs")} + keptBesideLink));
        }
    }

    // At quit only the file whose bytes the program holds (read at start, or written since) is
    // replaced as it is, or a new one made where there is none. A file with those bytes is that
    // file, whatever touched it (its times, its mode, another link to it, an extended attribute,
    // the same bytes written again or put in its place): replaced without a copy. A file that
    // appeared or was put in its place or changed in place with other bytes (also bytes of the
    // same size) was never read: its bytes are kept beside it first, and where they cannot be (a
    // FIFO), it is left as it is and the write fails. What is put in place while the new file is
    // written is not replaced either.
    void replacesOnlyTheKnownFile_data()
    {
        QTest::addColumn<bool>("readAtStart");    // the start read a file "A"; else there was none
        QTest::addColumn<QString>("atQuit");      // what is there when the write starts
        QTest::addColumn<bool>("written");        // the new file took the name
        QTest::addColumn<QByteArray>("kept");     // the ".unread" copy's bytes (none: no copy)
        QTest::addColumn<QByteArray>("leftHere"); // the bytes under the name afterwards
        QTest::newRow("no file, none at quit") << false << "none" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the file read, still there") << true << "A" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the file read went away") << true << "none" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("a file appeared") << false << "B" << true << QByteArray("B\n") << QByteArray("new\n");
        QTest::newRow("another file put in place") << true << "B" << true << QByteArray("B\n") << QByteArray("new\n");
        QTest::newRow("changed in place")
            << true << "A edited" << true << QByteArray("A\nedited in place\n") << QByteArray("new\n");
        QTest::newRow("changed in place, the same size")
            << true << "A edited, same size" << true << QByteArray("B\n") << QByteArray("new\n");
        QTest::newRow("the file read, touched") << true << "A touched" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the file read, its own mode set again")
            << true << "A chmod" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the file read, linked by another name")
            << true << "A linked" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the file read, an extended attribute set")
            << true << "A xattr" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the same bytes written in place")
            << true << "A rewritten" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("the same bytes put in place")
            << true << "A again" << true << QByteArray() << QByteArray("new\n");
        QTest::newRow("a FIFO put in place") << true << "fifo" << false << QByteArray() << QByteArray();
        QTest::newRow("another file put in place while written")
            << true << "A, then B while written" << false << QByteArray() << QByteArray("B\n");
        QTest::newRow("the file read touched, then another put in place while written")
            << true << "A touched, then B while written" << false << QByteArray() << QByteArray("B\n");
        QTest::newRow("a file appeared while written")
            << false << "none, then B while written" << false << QByteArray() << QByteArray("B\n");
    }
    void replacesOnlyTheKnownFile()
    {
        QFETCH(bool, readAtStart);
        QFETCH(QString, atQuit);
        QFETCH(bool, written);
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, leftHere);
        const QString aside = target() + QStringLiteral(".unread");
        // Another program's file under the name: written beside, moved in by rename.
        const auto putInPlace = [this](const QByteArray &bytes) {
            const QString other = m_dir->filePath(QStringLiteral("other"));
            return TextIO::writeFileAtomically(other, bytes) &&
                   ::rename(QFile::encodeName(other).constData(), QFile::encodeName(target()).constData()) == 0;
        };
        TextIO::KnownFile known;
        if (readAtStart) {
            QVERIFY(TextIO::writeFileAtomically(target(), "A\n"));
            QCOMPARE(TextIO::readRegularFile(target(), 1 << 20, static_cast<QByteArray *>(nullptr),
                                             TextIO::LinkPolicy::Follow, &known),
                     TextIO::RegularFileRead::Ok);
            QVERIFY(known);
        }
        if (atQuit == "none" || atQuit.startsWith("none,"))
            QFile::remove(target());
        else if (atQuit == "B")
            QVERIFY(putInPlace("B\n"));
        else if (atQuit == "A edited") {
            QFile file(target());
            QVERIFY(file.open(QIODevice::Append) && file.write("edited in place\n") > 0);
        } else if (atQuit == "A edited, same size")
            QVERIFY(TestSupport::rewriteInPlace(target(), "B\n"));
        else if (atQuit.startsWith("A touched"))
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(target()).constData(), nullptr, 0) == 0);
        else if (atQuit == "A chmod") {
            struct stat st = {};
            const QByteArray native = QFile::encodeName(target());
            QVERIFY(::stat(native.constData(), &st) == 0 && ::chmod(native.constData(), st.st_mode & 07777) == 0);
        } else if (atQuit == "A linked") {
            QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("links"))));
            QVERIFY(::link(QFile::encodeName(target()).constData(),
                           QFile::encodeName(m_dir->filePath(QStringLiteral("links/backup"))).constData()) == 0);
        } else if (atQuit == "A xattr") {
            if (::setxattr(QFile::encodeName(target()).constData(), "user.x", "1", 1, 0) != 0)
                QSKIP(qPrintable(QStringLiteral("the file system here takes no extended attribute user.x: %1")
                                     .arg(QString::fromLocal8Bit(::strerror(errno)))));
        } else if (atQuit == "A rewritten")
            QVERIFY(TestSupport::rewriteInPlace(target(), "A\n"));
        else if (atQuit == "A again")
            QVERIFY(putInPlace("A\n"));
        else if (atQuit == "fifo")
            QVERIFY(QFile::remove(target()) && ::mkfifo(QFile::encodeName(target()).constData(), 0600) == 0);
        if (atQuit.endsWith("B while written"))
            g_duringSync = [&] { QVERIFY(putInPlace("B\n")); };
        struct stat before = {};
        ::lstat(QFile::encodeName(target()).constData(), &before);

        QString error, keptAs;
        const TextIO::KnownFile startedWith = known;
        QCOMPARE(TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs), written);
        g_duringSync = nullptr;
        QCOMPARE(error.isEmpty(), written);
        QCOMPARE(keptAs, kept.isEmpty() ? QString() : aside);
        QCOMPARE(contentOf(aside), kept);
        QCOMPARE(QFileInfo::exists(aside), !kept.isEmpty());
        if (atQuit == "fifo") {
            struct stat after = {};
            QVERIFY(::lstat(QFile::encodeName(target()).constData(), &after) == 0 && S_ISFIFO(after.st_mode));
            QCOMPARE(after.st_ino, before.st_ino);
        } else {
            QCOMPARE(contentOf(target()), leftHere);
        }
        QVERIFY2(written || known == startedWith, "a failed write changed what the program holds");
        // Nothing unfinished is left behind, whatever happened.
        QStringList names = entries();
        names.removeAll(QStringLiteral("ProteinSentinel.prefs"));
        names.removeAll(QStringLiteral("ProteinSentinel.prefs.unread"));
        QCOMPARE(names, QStringList());
        if (!written)
            return;
        // The new file is the one the program holds now: a later write replaces it as it is
        // and leaves the copy kept beside alone.
        struct stat now = {};
        QVERIFY(::stat(QFile::encodeName(target()).constData(), &now) == 0);
        QCOMPARE(known->id, TextIO::FileId::of(now));
        QCOMPARE(known->bytes, QByteArray("new\n"));
        QVERIFY(TextIO::replaceKnownFile(target(), "newer\n", &known, 1 << 20, &error, &keptAs));
        QCOMPARE(keptAs, QString());
        QCOMPARE(contentOf(target()), QByteArray("newer\n"));
        QCOMPARE(contentOf(aside), kept);
        // The bytes it wrote are the ones it holds: touched since, the file is still its own.
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(target()).constData(), nullptr, 0) == 0);
        QVERIFY(TextIO::replaceKnownFile(target(), "newest\n", &known, 1 << 20, &error, &keptAs));
        QCOMPARE(keptAs, QString());
        QCOMPARE(contentOf(target()), QByteArray("newest\n"));
    }

    // What the superuser writes stays its users': a replaced file keeps its owner and group
    // (and its mode), and in a user's folder, where it writes with that user's rights, a new file
    // is that user's, the copy kept beside too.
    // A new file is readable and writable by its owner whatever the umask, so that the program
    // can read it back.
    void ownersAndModes_data()
    {
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<int>("umask");
        QTest::addColumn<QString>("found");  // "none", or "uid:gid mode" of a file there
        QTest::addColumn<QString>("result"); // "uid:gid mode" of the written file
        const uint nobody = 65534;
        QTest::newRow("new file in the superuser's folder") << 0u << 022 << "none"
                                                            << "0:0 644";
        QTest::newRow("new file in a user's folder") << nobody << 022 << "none"
                                                     << "65534:65534 644";
        QTest::newRow("new file under umask 0777") << nobody << 0777 << "none"
                                                   << "65534:65534 600";
        QTest::newRow("new file under umask 0477") << 0u << 0477 << "none"
                                                   << "0:0 600";
        QTest::newRow("new file under umask 0077") << 0u << 077 << "none"
                                                   << "0:0 600";
        QTest::newRow("replaced file keeps owner, group and mode") << 0u << 0777 << "65534:100 640"
                                                                   << "65534:100 640";
        QTest::newRow("replaced file in a user's folder") << nobody << 022 << "65534:65534 600"
                                                          << "65534:65534 600";
        // The superuser's write in a user's folder is the user's: a third user's file there
        // becomes the user's, as the user's own write would make it.
        QTest::newRow("replaced file of another user in a user's folder") << nobody << 022 << "100:100 604"
                                                                          << "65534:65534 604";
    }
    void ownersAndModes()
    {
        QFETCH(uint, folderOwner);
        QFETCH(int, umask);
        QFETCH(QString, found);
        QFETCH(QString, result);
        QVERIFY2(::geteuid() == 0, "the cases of other users' files need root");
        const QByteArray folderBytes = QFile::encodeName(folder());
        QVERIFY(::chown(folderBytes.constData(), folderOwner, folderOwner) == 0);
        const auto describeFile = [](const QString &path) {
            struct stat st = {};
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                return QStringLiteral("missing");
            return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
        };
        TextIO::KnownFile known;
        if (found != "none") {
            QVERIFY(TextIO::writeFileAtomically(target(), "old\n"));
            const QStringList parts = found.split(QRegularExpression("[: ]"));
            const QByteArray native = QFile::encodeName(target());
            QVERIFY(::chown(native.constData(), parts[0].toUInt(), parts[1].toUInt()) == 0);
            QVERIFY(::chmod(native.constData(), parts[2].toUInt(nullptr, 8)) == 0);
            QVERIFY(TextIO::readRegularFile(target(), 64, static_cast<QByteArray *>(nullptr),
                                            TextIO::LinkPolicy::Follow, &known) == TextIO::RegularFileRead::Ok);
        }
        const mode_t saved = ::umask(mode_t(umask));
        QString error;
        const bool written = TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error);
        ::umask(saved);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(describeFile(target()), result);

        // A file that appeared is kept beside as a new file: its folder's.
        QVERIFY(TextIO::writeFileAtomically(m_dir->filePath("other"), "appeared\n"));
        QVERIFY(::rename(QFile::encodeName(m_dir->filePath("other")).constData(),
                         QFile::encodeName(target()).constData()) == 0);
        QVERIFY(TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error));
        QCOMPARE(contentOf(target() + ".unread"), QByteArray("appeared\n"));
        QCOMPARE(describeFile(target() + ".unread").section(' ', 0, 0), QStringLiteral("%1:%1").arg(folderOwner));
    }

    // Each copy kept beside gets a name of its own: a second quit that keeps a file keeps the
    // first copy too, and a name that is taken (a file, a link to a file of the user's, a link
    // to a name in another folder) is passed over, never written through or replaced. A copy
    // has the permission bits of the file it keeps (a file only its owner may read stays so).
    void keptCopiesHaveNamesOfTheirOwn_data()
    {
        QTest::addColumn<QString>("taken"); // what lies under ".unread" before the first copy
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a link to a file of the user's") << "link to thesis";
        QTest::newRow("a link to a name not made yet in another folder") << "link to nothing";
        QTest::newRow("a file of the user's") << "file";
    }
    void keptCopiesHaveNamesOfTheirOwn()
    {
        QFETCH(QString, taken);
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        const QString thesis = elsewhere + QStringLiteral("/thesis.txt");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(TextIO::writeFileAtomically(thesis, "Kapitel 1\n"));
        const QString aside = target() + QStringLiteral(".unread");
        if (taken == "link to thesis")
            QVERIFY(::symlink("elsewhere/thesis.txt", QFile::encodeName(aside).constData()) == 0);
        else if (taken == "link to nothing")
            QVERIFY(::symlink("elsewhere/cron-entry", QFile::encodeName(aside).constData()) == 0);
        else if (taken == "file")
            QVERIFY(TextIO::writeFileAtomically(aside, "mine\n"));
        const QString first = taken == "nothing" ? aside : aside + QStringLiteral("-2");
        const QString second = taken == "nothing" ? aside + QStringLiteral("-2") : aside + QStringLiteral("-3");

        TextIO::KnownFile known;
        QString error, keptAs;
        QVERIFY(TextIO::writeFileAtomically(target(), "first\n"));
        QVERIFY(::chmod(QFile::encodeName(target()).constData(), 0600) == 0);
        QVERIFY2(TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs), qPrintable(error));
        QCOMPARE(keptAs, first);
        QVERIFY(TextIO::writeFileAtomically(m_dir->filePath(QStringLiteral("other")), "second\n"));
        QVERIFY(::rename(QFile::encodeName(m_dir->filePath(QStringLiteral("other"))).constData(),
                         QFile::encodeName(target()).constData()) == 0);
        QVERIFY2(TextIO::replaceKnownFile(target(), "newer\n", &known, 1 << 20, &error, &keptAs), qPrintable(error));
        QCOMPARE(keptAs, second);

        QCOMPARE(contentOf(first), QByteArray("first\n"));
        QCOMPARE(contentOf(second), QByteArray("second\n"));
        QCOMPARE(contentOf(target()), QByteArray("newer\n"));
        struct stat st = {};
        QVERIFY(::lstat(QFile::encodeName(first).constData(), &st) == 0 && S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // What was under the taken name is as it was.
        QCOMPARE(contentOf(thesis), QByteArray("Kapitel 1\n"));
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("thesis.txt")});
        if (taken.startsWith("link"))
            QVERIFY(QFileInfo(aside).isSymLink());
        if (taken == "file")
            QCOMPARE(contentOf(aside), QByteArray("mine\n"));
    }

    // Whether the file under the name is the file the program holds is decided by its identity
    // (device, inode, change time, size), and where that differs, by its bytes. Each part of the
    // identity makes another file: with the bytes the program holds it is replaced without a
    // copy, with other bytes it is kept beside first. Only where every part is the same are the
    // bytes not looked at (nothing there changed since).
    void identityPartsMakeAnotherFile_data()
    {
        QTest::addColumn<QString>("part"); // the part of the identity held that differs
        QTest::addColumn<bool>("sameBytes");
        for (const char *part :
             {"none", "device", "inode", "change time (seconds)", "change time (nanoseconds)", "size"})
            for (const bool same : {true, false})
                QTest::addRow("%s differs, %s bytes", part, same ? "the same" : "other") << QString(part) << same;
    }
    void identityPartsMakeAnotherFile()
    {
        QFETCH(QString, part);
        QFETCH(bool, sameBytes);
        QVERIFY(TextIO::writeFileAtomically(target(), "read\n"));
        TextIO::KnownFile known;
        QCOMPARE(TextIO::readRegularFile(target(), 64, static_cast<QByteArray *>(nullptr), TextIO::LinkPolicy::Follow,
                                         &known),
                 TextIO::RegularFileRead::Ok);
        QCOMPARE(known->bytes, QByteArray("read\n"));
        TextIO::FileId &held = known->id;
        if (part == "device")
            held.device ^= 1;
        else if (part == "inode")
            held.inode ^= 1;
        else if (part == "change time (seconds)")
            held.changedSeconds -= 1;
        else if (part == "change time (nanoseconds)")
            held.changedNanoseconds ^= 1;
        else if (part == "size")
            held.size += 1;
        if (!sameBytes)
            known->bytes = "held\n"; // what the program read there had other bytes

        QString error, keptAs;
        QVERIFY2(TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs), qPrintable(error));
        QCOMPARE(contentOf(target()), QByteArray("new\n"));
        const bool copied = part != "none" && !sameBytes;
        QCOMPARE(keptAs, copied ? target() + QStringLiteral(".unread") : QString());
        QCOMPARE(contentOf(target() + QStringLiteral(".unread")), copied ? QByteArray("read\n") : QByteArray());
        QCOMPARE(entries().size(), copied ? 2 : 1);
    }

    // Where the file system has no exclusive rename (EINVAL, or ENOSYS from an old kernel), the
    // copy takes its name by a hard link, which is exclusive too: a file of the user's under
    // ".unread" stays as it is, the copy goes to ".unread-2", and the new file it was written as
    // is gone. Where the name cannot be given for another reason (no room for it), the write fails
    // with that reason, and neither a copy nor its unfinished file is left.
    void keptWithoutExclusiveRename_data()
    {
        QTest::addColumn<int>("renameError");
        QTest::addColumn<bool>("written");
        QTest::newRow("no exclusive rename (EINVAL)") << int(EINVAL) << true;
        QTest::newRow("no exclusive rename (ENOSYS)") << int(ENOSYS) << true;
        QTest::newRow("no room for the name (ENOSPC)") << int(ENOSPC) << false;
    }
    void keptWithoutExclusiveRename()
    {
        QFETCH(int, renameError);
        QFETCH(bool, written);
        const QString aside = target() + QStringLiteral(".unread");
        QVERIFY(TextIO::writeFileAtomically(aside, "mine\n"));
        struct stat mine = {};
        QVERIFY(::stat(QFile::encodeName(aside).constData(), &mine) == 0);
        QVERIFY(TextIO::writeFileAtomically(target(), "read\n"));
        TextIO::KnownFile known;
        QCOMPARE(TextIO::readRegularFile(target(), 64, static_cast<QByteArray *>(nullptr), TextIO::LinkPolicy::Follow,
                                         &known),
                 TextIO::RegularFileRead::Ok);
        QVERIFY(TestSupport::rewriteInPlace(target(), "other bytes\n"));
        const TextIO::KnownFile startedWith = known;

        g_renameat2Calls = 0;
        g_renameat2Fails = renameError;
        QString error, keptAs;
        const bool ok = TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs);
        g_renameat2Fails = 0;
        QVERIFY2(g_renameat2Calls > 0, "the program's renameat2 did not reach the test's");
        QVERIFY2(ok == written, qPrintable(error));
        QCOMPARE(contentOf(aside), QByteArray("mine\n"));
        struct stat after = {};
        QVERIFY(::lstat(QFile::encodeName(aside).constData(), &after) == 0);
        QCOMPARE(after.st_ino, mine.st_ino);
        QStringList expected{QStringLiteral("ProteinSentinel.prefs"), QStringLiteral("ProteinSentinel.prefs.unread")};
        if (written) {
            QCOMPARE(keptAs, aside + QStringLiteral("-2"));
            QCOMPARE(contentOf(keptAs), QByteArray("other bytes\n"));
            QCOMPARE(contentOf(target()), QByteArray("new\n"));
            expected.append(QStringLiteral("ProteinSentinel.prefs.unread-2"));
        } else {
            QVERIFY2(error.contains(QString::fromLocal8Bit(::strerror(ENOSPC))), qPrintable(error));
            QCOMPARE(keptAs, QString());
            QCOMPARE(contentOf(target()), QByteArray("other bytes\n"));
            QVERIFY(known == startedWith);
        }
        QStringList names = entries();
        names.sort();
        QCOMPARE(names, expected);
    }

    // Where every name a copy may take (".unread", ".unread-2" … ".unread-1000") is taken, the
    // file that holds other bytes is left as it is, nothing is left behind, and the reason says
    // that no name is left (not that ".unread" alone is taken).
    void noNameLeftForACopy()
    {
        const QString aside = target() + QStringLiteral(".unread");
        for (int number = 1; number <= 1000; ++number) {
            const QString name = number == 1 ? aside : aside + QLatin1Char('-') + QString::number(number);
            QVERIFY(TextIO::writeFileAtomically(name, QByteArray::number(number)));
        }
        QVERIFY(TextIO::writeFileAtomically(target(), "read\n"));
        TextIO::KnownFile known;
        QCOMPARE(TextIO::readRegularFile(target(), 64, static_cast<QByteArray *>(nullptr), TextIO::LinkPolicy::Follow,
                                         &known),
                 TextIO::RegularFileRead::Ok);
        QVERIFY(TestSupport::rewriteInPlace(target(), "other bytes\n"));

        QString error, keptAs;
        QVERIFY(!TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs));
        QVERIFY2(error.contains(QStringLiteral("no free name is left")) &&
                     error.contains(aside + QStringLiteral("-1000")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QString::fromLocal8Bit(::strerror(EEXIST))), qPrintable(error));
        QCOMPARE(keptAs, QString());
        QCOMPARE(contentOf(target()), QByteArray("other bytes\n"));
        QCOMPARE(contentOf(aside + QStringLiteral("-1000")), QByteArray("1000"));
        QCOMPARE(entries().size(), 1001);
    }

    // A volume mounted over the folder a linked preference file leads into, after the start, can
    // hold a file with the very inode number of the one read (two fresh tmpfs file systems both
    // hand out the same numbers): it is another file all the same, kept beside before it is
    // replaced.
    void sameInodeOnAnotherVolume()
    {
        const QString volume = m_dir->filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(volume));
        QVERIFY(::symlink("volume/shared.prefs", QFile::encodeName(target()).constData()) == 0);
        const auto unmount = qScopeGuard([&] {
            TestSupport::unmount(volume);
            TestSupport::unmount(volume);
        });
        QVERIFY(TestSupport::mountTmpfs(volume, "size=64k").isEmpty());
        QVERIFY(TextIO::writeFileAtomically(volume + QStringLiteral("/shared.prefs"), "read\n"));
        TextIO::KnownFile known;
        QCOMPARE(TextIO::readRegularFile(target(), 64, static_cast<QByteArray *>(nullptr), TextIO::LinkPolicy::Follow,
                                         &known),
                 TextIO::RegularFileRead::Ok);
        QVERIFY(TestSupport::mountTmpfs(volume, "size=64k").isEmpty());
        QVERIFY(TextIO::writeFileAtomically(volume + QStringLiteral("/shared.prefs"), "mine\n"));
        struct stat now = {};
        QVERIFY(::stat(QFile::encodeName(target()).constData(), &now) == 0);
        if (quint64(now.st_ino) != known->id.inode)
            QSKIP("the two file systems handed out different inode numbers: the case cannot be made here");
        QVERIFY(quint64(now.st_dev) != known->id.device);

        QString error, keptAs;
        QVERIFY2(TextIO::replaceKnownFile(target(), "new\n", &known, 1 << 20, &error, &keptAs), qPrintable(error));
        QCOMPARE(keptAs, target() + QStringLiteral(".unread"));
        QCOMPARE(contentOf(keptAs), QByteArray("mine\n"));
        QCOMPARE(contentOf(volume + QStringLiteral("/shared.prefs")), QByteArray("new\n"));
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
