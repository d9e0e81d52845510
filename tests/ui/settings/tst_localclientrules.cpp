/*
 * Tests the rules for adding a local client: how Prefs::readClientConfig classifies a path, which
 * keys make a complete client.cfg, how a candidate path is matched against listed rows, how
 * ListedClients follows its table, how a folder becomes a config path, and which mounts Volumes
 * offers. initTestCase builds one fixture tree in a temporary folder that every test reads. The
 * tree includes a FIFO, a folder and a device node named like configs, links to each of them,
 * files at and over the size cap, and a file of mode 000. It also mounts two tmpfs file systems
 * whose config files share an inode number. Those mounts rely on the private mount namespace that
 * main enters before QCoreApplication starts any thread.
 */
#include "platform/TextIO.h"
#include "platform/Volumes.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "ui/settings/LocalClientRules.h"

#include "SettingsTestSupport.h"
#include "support/MountNamespace.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using SettingsTest::makeClient;
using SettingsTest::writeFile;
using Read = TextIO::RegularFileRead;

// Needed so that QTest data columns can hold Read values (addColumn<Read>, QFETCH).
Q_DECLARE_METATYPE(TextIO::RegularFileRead)

namespace {

// Set in main(), before any thread exists: why this process has no mount namespace of its
// own (empty when it has one).
QString g_mountNamespaceError;

// Appends a row with LcaColumnCount empty cells, only the config path cell filled, which is all
// findListedRow and ListedClients look at in these tests.
void addListed(TextTable &table, const QString &configPath)
{
    QStringList r(LcaColumnCount);
    r[LcaConfigPath] = configPath;
    table.addRow(r);
}

} // namespace

// The rules behind adding a client: reading a client.cfg safely, its keys, recognising a
// client that is listed already, and which mounted file systems are offered for a search.
class TestLocalClientRules : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A process with effective uid 0 ignores file modes, so the override is dropped; the next
        // check then proves a mode-000 file really refuses reading, or the "no permission" row
        // would test nothing.
        if (::geteuid() == 0)
            QVERIFY(SettingsTest::dropFileAccessOverride());
        QVERIFY2(SettingsTest::modeIsEnforced(m_dir.path()), "a file of mode 000 stays readable");

        QVERIFY(makeClient(path("plain"), "1", "anna", "42"));
        // A FIFO named client.cfg: opening it for reading would block with no writer, so the
        // reader must refuse it before opening.
        QVERIFY(SettingsTest::makeFifo(path("fifo/client.cfg")));
        QVERIFY(QDir().mkpath(path("folder/client.cfg")));
        QVERIFY(QDir().mkpath(path("dev")));
        // A character device node that never ends when read, for the "endless device" rows;
        // creating it needs the privileges the test runs with.
        QVERIFY2(::mknod(QFile::encodeName(path("dev/zero")).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0,
                 strerror(errno));
        // Links named client.cfg to each kind of thing.
        for (const auto &[folder, target] :
             {std::pair{"link", "plain/client.cfg"}, std::pair{"fifolink", "fifo/client.cfg"},
              std::pair{"folderlink", "folder/client.cfg"}, std::pair{"devlink", "dev/zero"},
              std::pair{"nowherelink", "nowhere"}}) {
            QVERIFY(QDir().mkpath(path(folder)));
            // Each folder gets a client.cfg symlink; nowhere/ does not exist, so nowherelink's
            // link dangles.
            QVERIFY(QFile::link(path(target), path(folder + QStringLiteral("/client.cfg"))));
        }
        // Exactly at the cap must still read as Ok, one byte more must give TooLarge.
        QVERIFY(writeFile(path("cap/client.cfg"), QByteArray(Prefs::MaxClientConfigBytes, 'x')));
        QVERIFY(writeFile(path("huge/client.cfg"), QByteArray(Prefs::MaxClientConfigBytes + 1, 'x')));
        QVERIFY(makeClient(path("locked"), "2", "bert", "7"));
        // Mode 000 makes the file Unreadable; cleanupTestCase gives it mode 0600 again.
        QVERIFY(SettingsTest::setMode(path("locked/client.cfg"), 0));

        // Two distinct folders whose names differ only in letter case, a link to a folder.
        QVERIFY(makeClient(path("cases/fah"), "3", "c", "1"));
        // On a case-sensitive file system fah and FAH are two clients, which findListedRow must
        // keep apart.
        QVERIFY(makeClient(path("cases/FAH"), "4", "d", "1"));
        // plainlink is a link to the folder, so plainlink/client.cfg reaches the same file as
        // plain/client.cfg under another text.
        QVERIFY(QFile::link(path("plain"), path("plainlink")));
        // Only the lowercase "gone" exists; rows list "Gone" and "GONE", paths that cannot be
        // resolved.
        QVERIFY(makeClient(path("gone"), "5", "e", "1"));

        // Two file systems whose client.cfg files have the same inode number.
        QVERIFY2(g_mountNamespaceError.isEmpty(), qPrintable(g_mountNamespaceError));
        for (const char *fs : {"fs1", "fs2"}) {
            QVERIFY(QDir().mkpath(path(fs)));
            // Each tmpfs is fresh and receives the same sequence of creations, which is what gives
            // both config files one inode number.
            const QString error = TestSupport::mountTmpfs(path(fs), "size=64k");
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(makeClient(path(fs + QStringLiteral("/fah")), "6", "f", "1"));
        }
        struct stat one = {}, two = {};
        QVERIFY(::stat(QFile::encodeName(path("fs1/fah/client.cfg")).constData(), &one) == 0);
        QVERIFY(::stat(QFile::encodeName(path("fs2/fah/client.cfg")).constData(), &two) == 0);
        // The premise of the cross-file-system row: equal inode, different device, so identity
        // must compare both.
        QCOMPARE(one.st_ino, two.st_ino);
        QVERIFY(one.st_dev != two.st_dev);
    }

    void cleanupTestCase()
    {
        SettingsTest::setMode(path("locked/client.cfg"), 0600);
        TestSupport::unmount(path("fs1"));
        TestSupport::unmount(path("fs2"));
    }

    // Clears the global preferences so LocalClientsArray starts empty and the startup test can
    // count exactly four rows.
    void init() { resetEigenschaften(); }

    void readClientConfig_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Read>("outcome");
        QTest::newRow("regular file") << path("plain/client.cfg") << Read::Ok;
        QTest::newRow("exactly at the size cap") << path("cap/client.cfg") << Read::Ok;
        QTest::newRow("missing") << path("nowhere/client.cfg") << Read::Missing;
        QTest::newRow("FIFO: not opened, no hang") << path("fifo/client.cfg") << Read::NotRegular;
        QTest::newRow("folder") << path("folder/client.cfg") << Read::NotRegular;
        QTest::newRow("endless device") << path("dev/zero") << Read::NotRegular;
        // A link is read when it leads to a regular file, and only then.
        QTest::newRow("link to a regular file") << path("link/client.cfg") << Read::Ok;
        QTest::newRow("link to a FIFO") << path("fifolink/client.cfg") << Read::NotRegular;
        QTest::newRow("link to a folder") << path("folderlink/client.cfg") << Read::NotRegular;
        QTest::newRow("link to a device") << path("devlink/client.cfg") << Read::NotRegular;
        QTest::newRow("link that leads nowhere") << path("nowherelink/client.cfg") << Read::Missing;
        QTest::newRow("one byte over the cap") << path("huge/client.cfg") << Read::TooLarge;
        QTest::newRow("no permission") << path("locked/client.cfg") << Read::Unreadable;
    }
    void readClientConfig()
    {
        QFETCH(QString, file);
        QFETCH(Read, outcome);
        // Prefilled so the test proves the output is replaced on every outcome: text on Ok, an
        // empty string otherwise.
        QString text = QStringLiteral("stale");
        QCOMPARE(Prefs::readClientConfig(file, &text), outcome);
        if (outcome == Read::Ok)
            QVERIFY(!text.isEmpty());
        else
            QCOMPARE(text, QString());
    }

    // At start a stored path that is not a readable regular file still becomes a row (the
    // preference file keeps it), with empty values, and reading it never blocks. A stored
    // path that is a link to a client.cfg is read through the link (the rule of
    // readClientConfig above).
    void startupRuleReadsNothingUnsafe()
    {
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("fifo/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("huge/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("plain/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("link/client.cfg"));
        const TextTable &t = Eigenschaften.LocalClientsArray;
        QCOMPARE(t.rowCount(), 4);
        // A FIFO row keeps its stored path in the fourth cell while the three values stay empty.
        QCOMPARE(t.row(0).mid(0, 4), (QStringList{"", "", "", path("fifo/client.cfg")}));
        QCOMPARE(t.row(1).mid(0, 3), (QStringList{"", "", ""}));
        QCOMPARE(t.row(2).mid(0, 3), (QStringList{"1", "anna", "42"}));
        QCOMPARE(t.row(3).mid(0, 4), (QStringList{"1", "anna", "42", path("link/client.cfg")}));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        // A section header line does not stop the keys from being found.
        QTest::newRow("all three") << "[settings]\nusername=a\nteam=0\nmachineid=1\n" << true;
        QTest::newRow("letter case ignored") << "UserName=a\nTEAM=0\nMachineID=1" << true;
        QTest::newRow("empty values count") << "username=\nteam=\nmachineid=\n" << true;
        QTest::newRow("no team") << "username=a\nmachineid=1\n" << false;
        QTest::newRow("no user name") << "team=0\nmachineid=1\n" << false;
        QTest::newRow("no machine id") << "username=a\nteam=0\n" << false;
        // A line without '=' is not taken as a key, so the user name counts as missing.
        QTest::newRow("key without =") << "username a\nteam=0\nmachineid=1\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QCOMPARE(LocalClientRules::hasClientConfigKeys(text), complete);
    }

    void listedRow_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<int>("row");
        const QString plain = path("plain/client.cfg");
        // The result is the index of the matching row, -1 when no row matches.
        QTest::newRow("same path") << QStringList{path("cases/fah/client.cfg"), plain} << plain << 1;
        QTest::newRow("through a linked folder") << QStringList{plain} << path("plainlink/client.cfg") << 0;
        QTest::newRow("listed through the link") << QStringList{path("plainlink/client.cfg")} << plain << 0;
        QTest::newRow("with . and ..") << QStringList{plain} << path("cases/../plain/./client.cfg") << 0;
        // The listed "Gone" cannot be resolved, so it is matched to the existing "gone" ignoring
        // letter case.
        QTest::newRow("other letter case, listed path gone")
            << QStringList{path("Gone/client.cfg")} << path("gone/client.cfg") << 0;
        // Both paths resolve to different files, so a match ignoring case is not accepted.
        QTest::newRow("other letter case, two different clients")
            << QStringList{path("cases/FAH/client.cfg")} << path("cases/fah/client.cfg") << -1;
        QTest::newRow("another client") << QStringList{plain} << path("cases/fah/client.cfg") << -1;
        // Same inode number but another device: not the same file.
        QTest::newRow("same inode number on another file system")
            << QStringList{path("fs1/fah/client.cfg")} << path("fs2/fah/client.cfg") << -1;
        QTest::newRow("same file system, same file")
            << QStringList{plain, path("fs2/fah/client.cfg")} << path("fs2/fah/client.cfg") << 1;
        QTest::newRow("empty table") << QStringList{} << plain << -1;
        // Two listed clients under one path text whose file is gone: the first is the one
        // found, whether the path asked about is gone too or there now.
        QTest::newRow("one text listed twice, file gone: the first")
            << QStringList{path("nowhere/client.cfg"), plain, path("nowhere/client.cfg")} << path("nowhere/client.cfg")
            << 0;
        // Rows 1 and 2 are both unresolvable case variants of the existing "gone"; the earlier
        // row, 1, wins.
        QTest::newRow("one text listed twice, file gone, then there: the first")
            << QStringList{plain, path("Gone/client.cfg"), path("GONE/client.cfg")} << path("gone/client.cfg") << 1;
    }
    void listedRow()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, candidate);
        QFETCH(int, row);
        TextTable table(LcaColumnCount);
        for (const QString &p : listed)
            addListed(table, p);
        QCOMPARE(LocalClientRules::findListedRow(table, candidate), row);
    }

    // The search's index of the listed clients follows the table: rows added later are
    // found, and after a removal the rows are numbered anew.
    void listedClientsFollowTheTable()
    {
        TextTable table(LcaColumnCount);
        // find answers from an index built by follow, so follow must be called again after each
        // change to the table.
        LocalClientRules::ListedClients listed;
        addListed(table, path("plain/client.cfg"));
        listed.follow(table);
        // Found through the folder link, as findListedRow does.
        QCOMPARE(listed.find(path("plainlink/client.cfg")), 0);
        QCOMPARE(listed.find(path("cases/fah/client.cfg")), -1);
        addListed(table, path("Gone/client.cfg"));
        addListed(table, path("cases/fah/client.cfg"));
        listed.follow(table);
        QCOMPARE(listed.find(path("cases/fah/client.cfg")), 2);
        QCOMPARE(listed.find(path("gone/client.cfg")), 1);
        // A later row under the same text does not take the earlier one's place.
        addListed(table, path("GONE/client.cfg"));
        addListed(table, path("nowhere/client.cfg"));
        addListed(table, path("NOWHERE/client.cfg"));
        listed.follow(table);
        // GONE (row 3) and NOWHERE (row 5) do not displace Gone (row 1) and nowhere (row 4).
        QCOMPARE(listed.find(path("gone/client.cfg")), 1);
        QCOMPARE(listed.find(path("nowhere/client.cfg")), 4);
        // Removing row 0 shifts every later row down by one: cases/fah 2→1, Gone 1→0, nowhere 4→3.
        QVERIFY(table.removeRow(0));
        listed.follow(table);
        QCOMPARE(listed.find(path("cases/fah/client.cfg")), 1);
        QCOMPARE(listed.find(path("plain/client.cfg")), -1);
        QCOMPARE(listed.find(path("gone/client.cfg")), 0);
        QCOMPARE(listed.find(path("nowhere/client.cfg")), 3);
    }

    void configPathForFolder()
    {
        // "." and ".." and the trailing slash are resolved in the text before client.cfg is
        // appended; the root gives "/client.cfg" with no doubled slash.
        QCOMPARE(LocalClientRules::configPathForFolder(path("a/./b/../c/")), path("a/c/client.cfg"));
        QCOMPARE(LocalClientRules::configPathForFolder("/"), QStringLiteral("/client.cfg"));
    }

    void userVolumes_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("root") << "/" << QByteArray("ext4") << true;
        QTest::newRow("home") << "/home" << QByteArray("btrfs") << true;
        // An overlay root, as in a container, is still offered.
        QTest::newRow("container root") << "/" << QByteArray("overlay") << true;
        QTest::newRow("usb stick") << "/media/anna/STICK" << QByteArray("vfat") << true;
        // Removable media under /run are offered although the rest of /run is not.
        QTest::newRow("removable media under /run") << "/run/media/anna/DISK" << QByteArray("exfat") << true;
        QTest::newRow("network share") << "/mnt/share" << QByteArray("nfs4") << true;
        QTest::newRow("proc") << "/proc" << QByteArray("proc") << false;
        QTest::newRow("sysfs") << "/sys" << QByteArray("sysfs") << false;
        QTest::newRow("system tmpfs") << "/run" << QByteArray("tmpfs") << false;
        QTest::newRow("tmpfs elsewhere") << "/tmp" << QByteArray("tmpfs") << false;
        QTest::newRow("devices") << "/dev" << QByteArray("devtmpfs") << false;
        QTest::newRow("below /sys") << "/sys/fs/cgroup" << QByteArray("cgroup2") << false;
        // Below /run an ordinary file system type is still refused.
        QTest::newRow("ext4 below /run") << "/run/user/1000/doc" << QByteArray("ext4") << false;
        QTest::newRow("snap image") << "/snap/core/1" << QByteArray("squashfs") << false;
        // "/runner" merely starts with the letters "run": the /run rule matches whole path
        // components only.
        QTest::newRow("a folder beginning with run") << "/runner" << QByteArray("ext4") << true;
    }
    void userVolumes()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, type);
        QFETCH(bool, offered);
        QCOMPARE(Volumes::isUserVolume(root, type), offered);
    }

    void volumeMenuText()
    {
        // When the label equals the root only the root is shown; otherwise "label (root)", e.g.
        // "STICK (/media/s)".
        QCOMPARE(Volumes::menuText({"/", "/", "ext4"}), QStringLiteral("/"));
        QCOMPARE(Volumes::menuText({"/media/s", "STICK", "vfat"}), QStringLiteral("STICK (/media/s)"));
    }
};

int main(int argc, char *argv[])
{
    // A mount namespace of this process's own, made while it has one thread only, so that the
    // test's file systems never reach the machine's.
    g_mountNamespaceError = TestSupport::enterPrivateMountNamespace();
    // Created after the namespace call, so the namespace is entered while the process still has a
    // single thread.
    QCoreApplication app(argc, argv);
    TestLocalClientRules test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localclientrules.moc"
