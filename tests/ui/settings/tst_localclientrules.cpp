#include "platform/TextIO.h"
#include "platform/Volumes.h"
#include "state/Eigenschaften.h"
#include "state/Prefs.h"
#include "ui/settings/LocalClientRules.h"

#include "SettingsTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using SettingsTest::makeClient;
using SettingsTest::writeFile;
using Read = TextIO::RegularFileRead;

Q_DECLARE_METATYPE(TextIO::RegularFileRead)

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
        if (::geteuid() == 0)
            QVERIFY(SettingsTest::dropFileAccessOverride());
        QVERIFY2(SettingsTest::modeIsEnforced(m_dir.path()), "a file of mode 000 stays readable");

        QVERIFY(makeClient(path("plain"), "1", "anna", "42"));
        QVERIFY(SettingsTest::makeFifo(path("fifo/client.cfg")));
        QVERIFY(QDir().mkpath(path("folder/client.cfg")));
        QVERIFY(QDir().mkpath(path("link")));
        QVERIFY(QFile::link(path("plain/client.cfg"), path("link/client.cfg")));
        QVERIFY(writeFile(path("cap/client.cfg"), QByteArray(Prefs::MaxClientConfigBytes, 'x')));
        QVERIFY(writeFile(path("huge/client.cfg"), QByteArray(Prefs::MaxClientConfigBytes + 1, 'x')));
        QVERIFY(makeClient(path("locked"), "2", "bert", "7"));
        QVERIFY(SettingsTest::setMode(path("locked/client.cfg"), 0));

        // Two distinct folders whose names differ only in letter case, a link to a folder.
        QVERIFY(makeClient(path("cases/fah"), "3", "c", "1"));
        QVERIFY(makeClient(path("cases/FAH"), "4", "d", "1"));
        QVERIFY(QFile::link(path("plain"), path("plainlink")));
        QVERIFY(makeClient(path("gone"), "5", "e", "1"));
    }

    void cleanupTestCase() { SettingsTest::setMode(path("locked/client.cfg"), 0600); }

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
        QTest::newRow("link to a regular file") << path("link/client.cfg") << Read::NotRegular;
        QTest::newRow("endless device") << QStringLiteral("/dev/zero") << Read::NotRegular;
        QTest::newRow("one byte over the cap") << path("huge/client.cfg") << Read::TooLarge;
        QTest::newRow("no permission") << path("locked/client.cfg") << Read::Unreadable;
    }
    void readClientConfig()
    {
        QFETCH(QString, file);
        QFETCH(Read, outcome);
        QString text = QStringLiteral("stale");
        QCOMPARE(Prefs::readClientConfig(file, &text), outcome);
        if (outcome == Read::Ok)
            QVERIFY(!text.isEmpty());
        else
            QCOMPARE(text, QString());
    }

    // At start a stored path that is not a readable regular file still becomes a row (the
    // preference file keeps it), with empty values, and reading it never blocks. A stored
    // path that is a link to a client.cfg is read through the link.
    void startupRuleReadsNothingUnsafe()
    {
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("fifo/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("huge/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("plain/client.cfg"));
        Prefs::addLocalClientFromConfig(Eigenschaften.LocalClientsArray, path("link/client.cfg"));
        const TextTable &t = Eigenschaften.LocalClientsArray;
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(t.row(0).mid(0, 4), (QStringList{"", "", "", path("fifo/client.cfg")}));
        QCOMPARE(t.row(1).mid(0, 3), (QStringList{"", "", ""}));
        QCOMPARE(t.row(2).mid(0, 3), (QStringList{"1", "anna", "42"}));
        QCOMPARE(t.row(3).mid(0, 4), (QStringList{"1", "anna", "42", path("link/client.cfg")}));
        QString text;
        QCOMPARE(Prefs::readClientConfig(path("fifo/client.cfg"), &text, TextIO::LinkPolicy::Follow), Read::NotRegular);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all three") << "[settings]\nusername=a\nteam=0\nmachineid=1\n" << true;
        QTest::newRow("letter case ignored") << "UserName=a\nTEAM=0\nMachineID=1" << true;
        QTest::newRow("empty values count") << "username=\nteam=\nmachineid=\n" << true;
        QTest::newRow("no team") << "username=a\nmachineid=1\n" << false;
        QTest::newRow("no user name") << "team=0\nmachineid=1\n" << false;
        QTest::newRow("no machine id") << "username=a\nteam=0\n" << false;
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
        QTest::newRow("same path") << QStringList{path("cases/fah/client.cfg"), plain} << plain << 1;
        QTest::newRow("through a linked folder") << QStringList{plain} << path("plainlink/client.cfg") << 0;
        QTest::newRow("listed through the link") << QStringList{path("plainlink/client.cfg")} << plain << 0;
        QTest::newRow("with . and ..") << QStringList{plain} << path("cases/../plain/./client.cfg") << 0;
        QTest::newRow("other letter case, listed path gone")
            << QStringList{path("Gone/client.cfg")} << path("gone/client.cfg") << 0;
        QTest::newRow("other letter case, two different clients")
            << QStringList{path("cases/FAH/client.cfg")} << path("cases/fah/client.cfg") << -1;
        QTest::newRow("another client") << QStringList{plain} << path("cases/fah/client.cfg") << -1;
        QTest::newRow("empty table") << QStringList{} << plain << -1;
    }
    void listedRow()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, candidate);
        QFETCH(int, row);
        TextTable table(LcaColumnCount);
        for (const QString &p : listed) {
            QStringList r(LcaColumnCount);
            r[LcaConfigPath] = p;
            table.addRow(r);
        }
        QCOMPARE(LocalClientRules::findListedRow(table, candidate), row);
    }

    void configPathForFolder()
    {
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
        QTest::newRow("container root") << "/" << QByteArray("overlay") << true;
        QTest::newRow("usb stick") << "/media/anna/STICK" << QByteArray("vfat") << true;
        QTest::newRow("removable media under /run") << "/run/media/anna/DISK" << QByteArray("exfat") << true;
        QTest::newRow("network share") << "/mnt/share" << QByteArray("nfs4") << true;
        QTest::newRow("proc") << "/proc" << QByteArray("proc") << false;
        QTest::newRow("sysfs") << "/sys" << QByteArray("sysfs") << false;
        QTest::newRow("system tmpfs") << "/run" << QByteArray("tmpfs") << false;
        QTest::newRow("tmpfs elsewhere") << "/tmp" << QByteArray("tmpfs") << false;
        QTest::newRow("devices") << "/dev" << QByteArray("devtmpfs") << false;
        QTest::newRow("below /sys") << "/sys/fs/cgroup" << QByteArray("cgroup2") << false;
        QTest::newRow("ext4 below /run") << "/run/user/1000/doc" << QByteArray("ext4") << false;
        QTest::newRow("snap image") << "/snap/core/1" << QByteArray("squashfs") << false;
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
        QCOMPARE(Volumes::menuText({"/", "/", "ext4"}), QStringLiteral("/"));
        QCOMPARE(Volumes::menuText({"/media/s", "STICK", "vfat"}), QStringLiteral("STICK (/media/s)"));
    }
};

QTEST_GUILESS_MAIN(TestLocalClientRules)
#include "tst_localclientrules.moc"
