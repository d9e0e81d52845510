#include "support/ReachableFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// The scripts of the README's commands run by an ordinary user, from a copy in a folder of the
// test's own. The test script: its tests need root, so it stops before it installs or builds
// anything, with one line that says so and why, instead of failing test by test. The set-up
// script (the demo's first step): it installs missing packages through sudo, and where there is
// no sudo it names them and that root must install them, instead of ending on "sudo: command not
// found". Every mode the other user needs is set here, so the umask of whoever runs the test
// does not matter: the test runs under umask 077 itself.
class TestTestScript : public QObject
{
    Q_OBJECT
    static constexpr uid_t Nobody = 65534;
    mode_t m_umask = 0;

    static bool makeFolder(const QString &path, mode_t mode)
    {
        const QByteArray name = QFile::encodeName(path);
        return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
    }
    static bool writeFile(const QString &path, const QByteArray &bytes, mode_t mode)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() &&
               ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    }
    // The other user's copy of one of the project's scripts: `base`/scripts/NAME.
    static QString copyScript(const QString &base, const QString &name)
    {
        const QString folder = base + QStringLiteral("/scripts");
        if (!QFile::exists(folder) && !makeFolder(folder, 0755))
            return {};
        const QString copy = folder + QLatin1Char('/') + name;
        QFile source(QStringLiteral(PS_SOURCE_DIR "/scripts/") + name);
        if (!source.open(QIODevice::ReadOnly) || !writeFile(copy, source.readAll(), 0755))
            return {};
        return copy;
    }
    // Runs `script` as the user 65534 (no groups), in `environment` (none of this process's).
    static void runAsNobody(QProcess &run, const QString &script, const QStringList &arguments,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        run.setProcessEnvironment(environment);
        run.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(127);
        });
        run.start(script, arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(::geteuid() == 0, "this test runs the scripts as another user: it needs root");
        m_umask = ::umask(077);
    }
    void cleanupTestCase() { ::umask(m_umask); }

    void ordinaryUserIsToldRootIsNeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("with sanitizers") << QStringList{QStringLiteral("--sanitize")};
    }
    void ordinaryUserIsToldRootIsNeeded()
    {
        QFETCH(QStringList, arguments);
        // The script alone, in a folder the other user reaches (the checkout may lie where
        // nobody else may enter): whatever it would run next is not there.
        TestSupport::ReachableTemporaryDir base;
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        const QString script = copyScript(base.path(), QStringLiteral("test.sh"));
        QVERIFY(!script.isEmpty());

        QProcess run;
        runAsNobody(run, script, arguments);
        QVERIFY2(run.waitForFinished(30000), qPrintable(run.errorString()));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(run.readAllStandardError());
        QVERIFY2(said.endsWith(QLatin1Char('\n')) && said.count(QLatin1Char('\n')) == 1, qPrintable(said));
        for (const char *part : {"needs root", "network and mount namespaces", "mount file systems", "second user"})
            QVERIFY2(said.contains(QLatin1String(part)), qPrintable(said));
        QCOMPARE(run.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("scripts")});
    }

    // The set-up script as an ordinary user, on a PATH of the test's own: a stand-in dpkg-query
    // that reports the packages of `missing` as not installed, and a stand-in sudo where the case
    // has one. Both stand-ins, and an apt-get of the test's own, write down how they were called.
    void setUpAsOrdinaryUser_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("withSudo");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("said");   // parts of the one line on standard error, or none
        QTest::addColumn<QStringList>("called"); // what the stand-ins were asked to run, in order

        const QString noSudo = QStringLiteral("there is no sudo here");
        QTest::newRow("nothing missing, no sudo")
            << QStringList() << QStringList{"imagemagick"} << false << 0 << QStringList() << QStringList();
        QTest::newRow("missing, no sudo")
            << QStringList() << QStringList{"xvfb", "x11-utils"} << false << 1
            << QStringList{"Missing packages: xvfb x11-utils.", "needs root", noSudo,
                           "as root, run apt-get update && apt-get install --no-install-recommends xvfb x11-utils"}
            << QStringList();
        QTest::newRow("demo, missing, no sudo") << QStringList{"--demo"} << QStringList{"imagemagick"} << false << 1
                                                << QStringList{"Missing packages: imagemagick.", "needs root", noSudo,
                                                               "apt-get install --no-install-recommends imagemagick"}
                                                << QStringList();
        QTest::newRow("missing, with sudo")
            << QStringList{"--demo"} << QStringList{"g++", "imagemagick"} << true << 0 << QStringList()
            << QStringList{"sudo apt-get update -qq",
                           "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends g++ "
                           "imagemagick"};
    }
    void setUpAsOrdinaryUser()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, missing);
        QFETCH(bool, withSudo);
        QFETCH(int, exitCode);
        QFETCH(QStringList, said);
        QFETCH(QStringList, called);

        TestSupport::ReachableTemporaryDir base;
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        const QString script = copyScript(base.path(), QStringLiteral("setup.sh"));
        QVERIFY(!script.isEmpty());
        // The stand-ins write down their calls in a folder of the other user's.
        const QString log = base.filePath(QStringLiteral("log/calls"));
        QVERIFY(makeFolder(base.filePath(QStringLiteral("log")), 0700));
        QVERIFY(::chown(QFile::encodeName(base.filePath(QStringLiteral("log"))).constData(), Nobody, Nobody) == 0);
        QVERIFY(
            writeFile(base.filePath(QStringLiteral("missing")), missing.join(QLatin1Char('\n')).toUtf8() + '\n', 0644));

        // The PATH: the few tools the script needs, and the stand-ins.
        const QString bin = base.filePath(QStringLiteral("bin"));
        QVERIFY(makeFolder(bin, 0755));
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        QVERIFY(!bash.isEmpty());
        for (const char *tool : {"bash", "grep", "id"}) {
            const QString found = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            QVERIFY2(!found.isEmpty(), tool);
            QVERIFY(QFile::link(found, bin + QLatin1Char('/') + QLatin1String(tool)));
        }
        const QByteArray shebang = "#!" + QFile::encodeName(bash) + '\n';
        // (They find the test's files from their own place, bin/.., whatever the path holds.)
        QVERIFY(writeFile(bin + QStringLiteral("/dpkg-query"),
                          shebang +
                              "while read -r p; do [ \"$p\" = \"${!#}\" ] && exit 1; done < \"${0%/*}/../missing\"\n"
                              "printf 'install ok installed'\n",
                          0755));
        const QByteArray record = shebang + "printf '%s\\n' \"${0##*/} $*\" >> \"${0%/*}/../log/calls\"\n";
        QVERIFY(writeFile(bin + QStringLiteral("/apt-get"), record, 0755));
        if (withSudo)
            QVERIFY(writeFile(bin + QStringLiteral("/sudo"), record, 0755));

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin);
        QProcess run;
        runAsNobody(run, script, arguments, environment);
        QVERIFY2(run.waitForFinished(30000), qPrintable(run.errorString()));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        const QString error = QString::fromLocal8Bit(run.readAllStandardError());
        QVERIFY2(run.exitCode() == exitCode,
                 qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode()).arg(error)));
        if (said.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            QVERIFY2(error.endsWith(QLatin1Char('\n')) && error.count(QLatin1Char('\n')) == 1, qPrintable(error));
            for (const QString &part : said)
                QVERIFY2(error.contains(part), qPrintable(error));
        }
        const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
        QCOMPARE(output, called.isEmpty() ? QString() : QStringLiteral("Installing: ") + missing.join(' ') + '\n');
        QFile calls(log);
        const QString asked = calls.open(QIODevice::ReadOnly) ? QString::fromUtf8(calls.readAll()) : QString();
        QCOMPARE(asked.split(QLatin1Char('\n'), Qt::SkipEmptyParts), called);
    }
};

QTEST_GUILESS_MAIN(TestTestScript)
#include "tst_testscript.moc"
