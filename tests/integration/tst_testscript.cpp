#include "support/ReachableFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// The test script run by an ordinary user: its tests need root, so it stops before it installs
// or builds anything, with one line that says so and why, instead of failing test by test.
class TestTestScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordinaryUserIsToldRootIsNeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("with sanitizers") << QStringList{QStringLiteral("--sanitize")};
    }
    void ordinaryUserIsToldRootIsNeeded()
    {
        QFETCH(QStringList, arguments);
        QVERIFY2(::geteuid() == 0, "this test runs the script as another user: it needs root");
        // The script alone, in a folder the other user reaches (the checkout may lie where
        // nobody else may enter): whatever it would run next is not there.
        TestSupport::ReachableTemporaryDir base;
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("scripts")));
        const QString script = base.filePath(QStringLiteral("scripts/test.sh"));
        QVERIFY(QFile::copy(QStringLiteral(PS_TEST_SCRIPT), script));
        QVERIFY(::chmod(QFile::encodeName(script).constData(), 0755) == 0);

        QProcess run;
        run.setChildProcessModifier([] {
            constexpr uid_t Nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(127);
        });
        run.start(script, arguments);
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
};

QTEST_GUILESS_MAIN(TestTestScript)
#include "tst_testscript.moc"
