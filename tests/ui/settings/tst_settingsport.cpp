#include "net/NetnsGuard.h"
#include "support/NetNamespaces.h"
#include "support/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Two instances, each in its own network namespace, joined by a veth pair. They find each
// other on the default port; a port changed on the connection page of one instance parts
// them; the same port changed on the other instance's page brings them together again on
// the new port. The pages are driven (typed into and closed) in each instance; no
// preference file is edited. The namespaces are made and removed by the test.
class TestSettingsPort : public QObject
{
    Q_OBJECT

    struct Node
    {
        QString name; // "A", "B"
        QString ns;
        QString id; // PrefID
        QProcess *process = nullptr;
        QByteArray buffer;
        QStringList lines;  // every line the instance printed
        QString table;      // the last "table" line's IDs
        QString portAnswer; // the last "port" line
    };

    TestSupport::NetNamespaces m_namespaces{QStringLiteral("psst")};
    QList<Node> m_nodes;
    QTemporaryDir m_dir;

    // The node's folders: its client, a preference file of the current layout naming it
    // (default port and group, one-minute interval, main window hidden).
    TestSupport::ProgramHome home(const Node &n) const { return {m_dir.path() + "/node" + n.name}; }
    void writeNodeFiles(const Node &n)
    {
        QVERIFY(home(n).write(n.id, "224.0.0.0", "29179",
                              "[settings]\nusername=user" + n.name.toUtf8() + "\nteam=7\nmachineid=1\n",
                              "Name: p1" + n.name.toUtf8() +
                                  "\r\nDownload time: June 1 10:00:00\r\n"
                                  "Due time: June 9 10:00:00\r\nProgress: 10%\r\n"));
    }

    void readNode(int index)
    {
        Node &n = m_nodes[index];
        n.buffer += n.process->readAllStandardOutput();
        qsizetype end;
        while ((end = n.buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(n.buffer.left(end));
            n.buffer.remove(0, end + 1);
            n.lines << line;
            if (line.startsWith(QLatin1String("table")))
                n.table = line.mid(6);
            else if (line.startsWith(QLatin1String("port ")))
                n.portAnswer = line;
        }
    }

    void send(int index, const QByteArray &command) { m_nodes[index].process->write(command + "\n"); }

    QString both() const { return m_nodes[0].id + "," + m_nodes[1].id; }

    QByteArray describe() const
    {
        QStringList parts;
        for (const Node &n : m_nodes)
            parts << n.name + ": " + n.lines.join(QLatin1String(" | ")) + " | stderr: " +
                         QString::fromLocal8Bit(n.process ? n.process->readAllStandardError() : QByteArray());
        return parts.join(QLatin1String(" || ")).toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never on this machine's network: this test runs inside a private namespace and makes
        // its own namespaces there.
        const QString why = NetnsGuard::whyNotPrivate();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        if (geteuid() != 0)
            QFAIL("this test makes network namespaces and needs root (run it as root, as CI does)");
        QVERIFY(m_dir.isValid());
        m_namespaces.removeStale();

        QString error;
        const QStringList names{"A", "B"};
        for (int i = 0; i < names.size(); ++i) {
            Node n;
            n.name = names[i];
            n.ns = m_namespaces.name(n.name);
            n.id = "IDport" + n.name;
            QVERIFY2(m_namespaces.make(n.ns, &error), qPrintable(error));
            m_nodes << n;
        }
        // One cable between the two, each end with an address and the multicast route.
        QVERIFY2(TestSupport::ip({"link", "add", "psv0", "netns", m_nodes[0].ns, "type", "veth", "peer", "name", "psv1",
                                  "netns", m_nodes[1].ns},
                                 &error),
                 qPrintable(error));
        for (int i = 0; i < 2; ++i) {
            const QString dev = QStringLiteral("psv%1").arg(i);
            const QString ns = m_nodes[i].ns;
            QVERIFY2(TestSupport::ip({"-n", ns, "addr", "add", QStringLiteral("10.78.0.%1/24").arg(i + 1), "dev", dev},
                                     &error),
                     qPrintable(error));
            QVERIFY2(TestSupport::ip({"-n", ns, "link", "set", dev, "up"}, &error), qPrintable(error));
            QVERIFY2(TestSupport::ip({"-n", ns, "route", "add", "224.0.0.0/4", "dev", dev}, &error), qPrintable(error));
        }
    }

    void cleanupTestCase()
    {
        for (Node &n : m_nodes) {
            if (n.process && n.process->state() != QProcess::NotRunning) {
                n.process->kill();
                n.process->waitForFinished(5000);
            }
        }
        m_namespaces.removeAll();
    }

    void portChangedOnThePageOfBoth()
    {
        for (int i = 0; i < m_nodes.size(); ++i) {
            Node &n = m_nodes[i];
            writeNodeFiles(n);
            n.process = new QProcess(this);
            n.process->setProcessEnvironment(home(n).environment());
            connect(n.process, &QProcess::readyReadStandardOutput, this, [this, i] { readNode(i); });
            n.process->start(QStringLiteral("ip"), QStringList{"netns", "exec", n.ns, PS_NODE_BINARY});
            QVERIFY(n.process->waitForStarted(10000));
        }

        // On the default port each asks for everybody's status at its start: both know both.
        for (const Node &n : std::as_const(m_nodes))
            QTRY_VERIFY2_WITH_TIMEOUT(n.table == both(), describe().constData(), 20000);

        // A changes its port on the page: its socket moves, its request for fresh status goes
        // out on the new port, and only A answers it. Records of the start still on their way
        // (an answer to the other's request, one waiting in a socket buffer for the next read
        // pass) arrive before the tables are cleared.
        QTest::qWait(1000);
        for (int i = 0; i < 2; ++i)
            send(i, "clear");
        for (const Node &n : std::as_const(m_nodes))
            QTRY_VERIFY2_WITH_TIMEOUT(n.lines.contains("cleared"), describe().constData(), 10000);
        send(0, "port 30123");
        QTRY_VERIFY2_WITH_TIMEOUT(!m_nodes[0].portAnswer.isEmpty(), describe().constData(), 10000);
        QCOMPARE(m_nodes[0].portAnswer, QStringLiteral("port 1 30123 30123"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_nodes[0].table == m_nodes[0].id, describe().constData(), 10000);
        // Parted: what A sends on the new port does not reach B (and B's old port not A).
        QTest::qWait(1500);
        QVERIFY2(!m_nodes[1].table.contains(m_nodes[0].id), describe().constData());
        QCOMPARE(m_nodes[0].table, m_nodes[0].id);

        // B changes to the same port on its page: its request reaches both, both answer.
        send(1, "port 30123");
        QTRY_VERIFY2_WITH_TIMEOUT(!m_nodes[1].portAnswer.isEmpty(), describe().constData(), 10000);
        QCOMPARE(m_nodes[1].portAnswer, QStringLiteral("port 1 30123 30123"));
        for (const Node &n : std::as_const(m_nodes))
            QTRY_VERIFY2_WITH_TIMEOUT(n.table == both(), describe().constData(), 20000);

        for (int i = 0; i < 2; ++i)
            send(i, "quit");
        for (Node &n : m_nodes) {
            QVERIFY2(n.process->waitForFinished(15000), qPrintable(n.name));
            QCOMPARE(n.process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(n.process->exitCode(), 0);
        }
        // The new port was stored, and written at quit.
        for (const Node &n : std::as_const(m_nodes)) {
            QFile prefs(m_dir.path() + "/node" + n.name + "/config/ProteinSentinel.prefs");
            QVERIFY(prefs.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(prefs.readAll()).split('\n').value(4), QStringLiteral("30123"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingsPort)
#include "tst_settingsport.moc"
