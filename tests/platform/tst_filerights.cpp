#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/TextIO.h"
#include "support/MountNamespace.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The users of the cases, known by a password and a group database of the test's own (bound over
// the system's in this test's mount namespace, so that the system's files are never touched):
// the user, whose folder the superuser works in; a group of the user's; a third user.
constexpr uid_t User = 4321;
constexpr gid_t Team = 4322;
constexpr uid_t Third = 4323;

// Drops capabilities from the calling thread's effective set while it lives (they stay
// permitted, and come back with it): a container or a hardened service that runs as the superuser
// without the power to change identities. Threads started meanwhile inherit the loss.
class DroppedCapabilities
{
public:
    explicit DroppedCapabilities(std::initializer_list<int> capabilities)
    {
        m_ok = get(m_saved);
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int capability : capabilities)
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_ok = m_ok && set(reduced);
    }
    ~DroppedCapabilities()
    {
        if (m_ok)
            set(m_saved);
    }
    bool ok() const { return m_ok; }

private:
    static bool get(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct m_saved[2] = {};
    bool m_ok = false;
};

} // namespace

// The superuser's file work by path (a client folder, a configuration folder that was not there
// at start) in a folder that belongs to another user is that user's, groups included: it reaches
// nothing the user could not, also through the user's links, and where the user's rights cannot
// be had (the system refuses the change) the work does not happen, never with the superuser's own
// rights. A link another user planted in a shared folder (one others may write to) is not
// followed.
class TestFileRights : public QObject
{
    Q_OBJECT
    QString m_namespaceError;
    QTemporaryDir m_dir{QStringLiteral("/tmp/test_filerights-XXXXXX")};
    QByteArray m_base;

    QByteArray at(const QByteArray &name) const { return m_base + '/' + name; }
    bool place(const QByteArray &name, mode_t mode, uid_t owner, gid_t group) const
    {
        return ::mkdir(at(name).constData(), 0700) == 0 && ::chown(at(name).constData(), owner, group) == 0 &&
               ::chmod(at(name).constData(), mode) == 0;
    }
    bool file(const QByteArray &name, const QByteArray &bytes, mode_t mode, uid_t owner, gid_t group) const
    {
        const int fd = ::open(at(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        return fd >= 0 && ::close(fd) == 0 && written && ::chown(at(name).constData(), owner, group) == 0 &&
               ::chmod(at(name).constData(), mode) == 0;
    }
    bool link(const char *target, const QByteArray &name, uid_t owner) const
    {
        return ::symlink(target, at(name).constData()) == 0 && ::lchown(at(name).constData(), owner, owner) == 0;
    }
    // Binds a file of the test's own with these lines over a database file of the system's.
    bool bindDatabase(const char *system, const QByteArray &lines) const
    {
        const QByteArray own = at(QByteArray("db-") + QByteArray(system).mid(5));
        return file(own.mid(m_base.size() + 1), lines, 0644, 0, 0) &&
               ::mount(own.constData(), system, nullptr, MS_BIND, nullptr) == 0;
    }

public:
    explicit TestFileRights(QString namespaceError) : m_namespaceError(std::move(namespaceError)) {}

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_namespaceError.isEmpty(), qPrintable(m_namespaceError));
        QVERIFY2(::geteuid() == 0, "the superuser's work in users' folders: the test needs root");
        // A file system of the test's own, which everybody may pass through.
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::mountTmpfs(m_dir.path(), "mode=0755,size=1m").isEmpty());
        m_base = FileNames::encodeName(m_dir.path());
        QVERIFY(bindDatabase("/etc/passwd", "root:x:0:0:root:/root:/bin/sh\n"
                                            "user:x:4321:4321::/nonexistent:/bin/sh\n"
                                            "third:x:4323:4323::/nonexistent:/bin/sh\n"));
        QVERIFY(bindDatabase("/etc/group", "root:x:0:\nuser:x:4321:\nteam:x:4322:user\nthird:x:4323:\n"));
        // The superuser's own groups include its group 0, as under sudo: they must not reach
        // into the user's work.
        const gid_t rootGroup = 0;
        QVERIFY(::setgroups(1, &rootGroup) == 0);

        // root's folders: one for root alone, one for root's group, one for a team, one that a
        // group may write to (with a link the user planted there).
        QVERIFY(place("rootonly", 0700, 0, 0) && file("rootonly/secret", "machineid=geheim\n", 0600, 0, 0));
        QVERIFY(place("rootgroup", 0770, 0, 0) && file("rootgroup/secret", "machineid=geheim\n", 0660, 0, 0));
        QVERIFY(place("team", 0770, 0, Team) && file("team/client.cfg", "machineid=team\n", 0660, 0, Team));
        QVERIFY(place("shared", 0770, 0, Team) && link("../rootonly/secret", "shared/planted", User));
        // The third user's folder, closed to everybody else.
        QVERIFY(place("third", 0700, Third, Third) &&
                file("third/client.cfg", "machineid=third\n", 0600, Third, Third));
        // The user's folder and the user's links.
        QVERIFY(place("user", 0700, User, User) && file("user/client.cfg", "machineid=mine\n", 0600, User, User));
        QVERIFY(link("../rootonly/secret", "user/tosecret", User));
        QVERIFY(link("../rootonly", "user/rootfolder", User));
        QVERIFY(link("../rootgroup/secret", "user/rootgroup", User));
        QVERIFY(link("../team/client.cfg", "user/team", User));
        QVERIFY(link("../third/client.cfg", "user/third", User));
        QVERIFY(link("../shared/planted", "user/planted", User));
    }
    void cleanupTestCase()
    {
        if (!m_base.isEmpty()) {
            ::umount2("/etc/group", MNT_DETACH);
            ::umount2("/etc/passwd", MNT_DETACH);
            TestSupport::unmount(m_dir.path());
        }
    }

    // What the superuser reads by path, and what it sees there, is what the user reads and sees.
    void readsByPathAreTheUsers_data()
    {
        QTest::addColumn<QByteArray>("path"); // in the test's folder
        QTest::addColumn<int>("links");       // TextIO::LinkPolicy
        QTest::addColumn<int>("outcome");     // TextIO::RegularFileRead
        QTest::addColumn<QByteArray>("bytes");
        const int follow = int(TextIO::LinkPolicy::Follow), refuse = int(TextIO::LinkPolicy::Refuse);
        const int ok = int(TextIO::RegularFileRead::Ok), unreadable = int(TextIO::RegularFileRead::Unreadable);
        const int missing = int(TextIO::RegularFileRead::Missing);
        QTest::newRow("the user's own file")
            << QByteArray("user/client.cfg") << follow << ok << QByteArray("machineid=mine\n");
        QTest::newRow("a link to a root-only file")
            << QByteArray("user/tosecret") << follow << unreadable << QByteArray();
        QTest::newRow("through a link to a root-only folder")
            << QByteArray("user/rootfolder/secret") << refuse << unreadable << QByteArray();
        QTest::newRow("a link to a file of root's group (the superuser's own groups are not the user's)")
            << QByteArray("user/rootgroup") << follow << unreadable << QByteArray();
        QTest::newRow("a link to a file of a group of the user's")
            << QByteArray("user/team") << follow << ok << QByteArray("machineid=team\n");
        QTest::newRow("a link into a third user's folder (the user's rights, not the third's)")
            << QByteArray("user/third") << follow << unreadable << QByteArray();
        QTest::newRow("a link the user planted in root's folder that a group may write to")
            << QByteArray("shared/planted") << follow << unreadable << QByteArray();
        QTest::newRow("the same reached from the user's folder")
            << QByteArray("user/planted") << follow << unreadable << QByteArray();
        QTest::newRow("a missing folder of the user's")
            << QByteArray("user/gone/client.cfg") << follow << missing << QByteArray();
    }
    void readsByPathAreTheUsers()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, links);
        QFETCH(int, outcome);
        QFETCH(QByteArray, bytes);
        QByteArray read;
        QCOMPARE(
            int(TextIO::readRegularFile(FileNames::fromBytes(at(path)), 1 << 16, &read, TextIO::LinkPolicy(links))),
            outcome);
        QCOMPARE(read, bytes);
        // Looking at it tells no more than reading it.
        struct stat st = {};
        QCOMPARE(TextIO::lookAt(FileNames::fromBytes(at(path)), &st), outcome == int(TextIO::RegularFileRead::Ok));
    }

    // Where the system refuses the change to the user's rights (the superuser without the power to
    // change identities), nothing in the user's folder is read, looked at, made or written, and
    // the configuration folder there is not used.
    void refusedRightsStopTheWork()
    {
        const DroppedCapabilities dropped({CAP_SETUID, CAP_SETGID});
        QVERIFY(dropped.ok());
        QByteArray read;
        QCOMPARE(TextIO::readRegularFile(FileNames::fromBytes(at("user/client.cfg")), 1 << 16, &read,
                                         TextIO::LinkPolicy::Follow),
                 TextIO::RegularFileRead::Unreadable);
        QVERIFY(read.isEmpty());
        struct stat st = {};
        QVERIFY(!TextIO::lookAt(FileNames::fromBytes(at("user/client.cfg")), &st));
        QString error;
        QVERIFY(!TextIO::writeFileAtomically(FileNames::fromBytes(at("user/new.cfg")), "neu\n", &error));
        const Paths::SettledFolder settled =
            Paths::settleFolder(FileNames::fromBytes(at("user/.config/deeper")), LinkWalk::Make::Folders);
        QVERIFY(!settled.unwritable.isEmpty());
        QVERIFY(!settled.held.descriptor.isOpen());
        QVERIFY(!Paths::whyNotWritable(settled).isEmpty());
        QCOMPARE(
            QDir(FileNames::fromBytes(at("user"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"client.cfg", "planted", "rootfolder", "rootgroup", "team", "third", "tosecret"}));
    }
};

int main(int argc, char *argv[])
{
    // Before Qt starts a thread: a new mount namespace needs a process of one thread.
    const QString namespaceError = TestSupport::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestFileRights test(namespaceError);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filerights.moc"
