/*
 * Runs three copies of the built program in separate network namespaces joined by a bridge, with
 * an observer process in a fourth namespace that reports every datagram it hears as a text line
 * and sends datagrams it is given. initTestCase builds the hub, the bridge and the four attached
 * namespaces. instancesExchange then drives one run from start to SIGTERM: it waits for status
 * requests and answers, injects a layout-"1.0" record and a reset, and finally reads each
 * instance's dumped table. Captured datagrams only ever accumulate in m_seen, so each step first
 * records m_seen.size() as a mark, and find and describe search from that mark. cleanupTestCase
 * stops any processes still running before it removes the namespaces.
 */
#include "support/NetNamespaces.h"
#include "support/PrefsFile.h"
#include "support/ProgramHome.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

// Three instances of the built program, each in its own network namespace with its own client
// folder and preferences folder, joined through a bridge, plus an observer namespace with a
// plain socket (ps_netns_peer) that captures and sends datagrams. Every instance must end up
// with every client; a layout-"1.0" record brings them all to "1.0" until "ResetProtocol".
// The namespaces are made and removed by the test; nothing reaches this machine's network.
class TestMultiHost : public QObject
{
    Q_OBJECT

    struct Node
    {
        QString name;    // "A", "B", "C"
        QString ns;      // namespace
        QString address; // 10.77.0.x
        QString id;      // PrefID
        // File the instance writes its table to when it ends; it is read only after termination.
        QString dump;    // --dump-table file
        // Parented to the test object; null until instancesExchange starts the instance.
        QProcess *process = nullptr;
    };
    // One line reported by the observer: the sender address and the decoded datagram, or sender
    // "observer" and the raw text for any line that is not exactly two space-separated parts.
    struct Seen
    {
        QString sender;
        QByteArray data;
        qint64 time = 0; // milliseconds since the test began
    };
    // Started first thing in initTestCase, so every Seen.time counts from the start of the whole
    // run.
    QElapsedTimer m_clock;

    TestSupport::NetNamespaces m_namespaces{QStringLiteral("psmh")};
    QList<Node> m_nodes;
    QProcess *m_observer = nullptr;
    // Holds a partial line between readyRead signals until its newline arrives.
    QByteArray m_observerBuffer;
    // Entries are only appended, never removed, so an index taken as a mark stays valid for later
    // searches.
    QList<Seen> m_seen;
    QTemporaryDir m_dir;

    // A namespace joined to the hub's bridge by a veth pair, with an address and a multicast route.
    bool attach(const QString &ns, const QString &hubEnd, const QString &address, QString *error)
    {
        const QString hub = m_namespaces.name("hub");
        return TestSupport::ip(
                   {"link", "add", "psv0", "netns", ns, "type", "veth", "peer", "name", hubEnd, "netns", hub}, error) &&
               TestSupport::ip({"-n", hub, "link", "set", hubEnd, "master", "psvbr"}, error) &&
               TestSupport::ip({"-n", hub, "link", "set", hubEnd, "up"}, error) &&
               TestSupport::ip({"-n", ns, "addr", "add", address + "/24", "dev", "psv0"}, error) &&
               TestSupport::ip({"-n", ns, "link", "set", "psv0", "up"}, error) &&
               TestSupport::ip({"-n", ns, "route", "add", "224.0.0.0/4", "dev", "psv0"}, error);
    }

    // Builds the same frame that decode reads: the payload, "///", the raw 16-byte MD5 digest, and
    // optionally the 1.1 trailer; "ResetProtocol" (13 bytes) becomes 13+3+16+6 = 38 bytes with the
    // trailer.
    static QByteArray handFrame(const QByteArray &payload, bool layout11)
    {
        return payload + "///" + QCryptographicHash::hash(payload, QCryptographicHash::Md5) +
               (layout11 ? QByteArray("\\\\\\1.1") : QByteArray());
    }

    // Decodes a captured datagram by hand: payload "///" md5 [ "\\\" "1.1" ].
    static bool decode(const QByteArray &d, QByteArray *payload, QString *layout)
    {
        QByteArray body = d;
        *layout = "1.0";
        // A trailer is recognised only when the three bytes before the last three are the
        // separator; the last three bytes are then taken as the layout and all six are stripped.
        if (d.size() >= 6 && d.mid(d.size() - 6, 3) == "\\\\\\") {
            *layout = QString::fromLatin1(d.right(3));
            body = d.left(d.size() - 6);
        }
        const qsizetype sep = body.indexOf("///");
        if (sep < 0)
            return false;
        *payload = body.left(sep);
        // Returns true only when the raw digest bytes after the separator match the MD5 of the
        // payload, so a frame with a changed byte decodes to false.
        return body.mid(sep + 3) == QCryptographicHash::hash(*payload, QCryptographicHash::Md5);
    }

    void observerOutput()
    {
        m_observerBuffer += m_observer->readAllStandardOutput();
        qsizetype end;
        // Consumes only complete lines; text without a newline stays in the buffer for the next
        // signal.
        while ((end = m_observerBuffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_observerBuffer.left(end);
            m_observerBuffer.remove(0, end + 1);
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                m_seen.append({QString::fromLatin1(parts.at(0)), QByteArray::fromHex(parts.at(1)), m_clock.elapsed()});
            else
                m_seen.append({QStringLiteral("observer"), line, m_clock.elapsed()});
        }
    }

    // Hex keeps any byte of the datagram, newlines included, inside the one-line command.
    void observerSend(const QByteArray &datagram) { m_observer->write("send " + datagram.toHex() + "\n"); }

    // Index of the first captured datagram at or after `from` that comes from `sender` and whose
    // hand-decoded payload starts with `start`; -1 when there is none yet.
    int find(int from, const QString &sender, const QByteArray &start, QString *layout = nullptr,
             QByteArray *payload = nullptr) const
    {
        for (int i = from; i < m_seen.size(); ++i) {
            if (m_seen.at(i).sender != sender)
                continue;
            QByteArray p;
            QString l;
            // Datagrams that fail to decode are skipped rather than treated as a failure, so a
            // corrupted frame never satisfies a search.
            if (decode(m_seen.at(i).data, &p, &l) && p.startsWith(start)) {
                if (layout)
                    *layout = l;
                if (payload)
                    *payload = p;
                return i;
            }
        }
        return -1;
    }

    // The datagrams seen since `from` and the instances' state, for failure messages.
    QByteArray describe(int from) const
    {
        QStringList lines;
        for (const Node &n : m_nodes)
            lines << QStringLiteral("%1:%2").arg(
                n.name, n.process && n.process->state() == QProcess::Running ? "running" : "ended");
        for (int i = from; i < m_seen.size(); ++i) {
            QByteArray p;
            QString l;
            const bool ok = decode(m_seen.at(i).data, &p, &l);
            lines << QStringLiteral("%1@%2 %3 %4 %5")
                         .arg(i)
                         .arg(m_seen.at(i).time)
                         .arg(m_seen.at(i).sender.section('.', 3), ok ? l : QStringLiteral("bad"),
                              QString::fromUtf8((ok ? p : m_seen.at(i).data).left(12)));
        }
        return lines.join(QLatin1String(" | ")).toUtf8();
    }

    // The node's folders: its client, a preference file in the current layout naming it.
    TestSupport::ProgramHome home(const Node &n) const { return {m_dir.path() + "/node" + n.name}; }
    // These values are the ones the later checks expect: username "userA", team 77, machine 1,
    // work unit "p10A" and 42% progress for node A.
    void writeNodeFiles(const Node &n)
    {
        QVERIFY(home(n).write(n.id, QString(), QString(),
                              "[settings]\nusername=user" + n.name.toUtf8() + "\nteam=77\nmachineid=1\n",
                              "Current Work Unit\r\n-----------------\r\nName: p10" + n.name.toUtf8() +
                                  "\r\nDownload time: June 1 10:00:00\r\n"
                                  "Due time: June 9 10:00:00\r\nProgress: 42%  [||||______]\r\n"));
    }

    // "ip netns exec" makes the child see only that namespace's links; the caller chooses the
    // channel mode.
    QProcess *startInNamespace(const QString &ns, const QStringList &command, const QProcessEnvironment &env,
                               QProcess::ProcessChannelMode channels = QProcess::SeparateChannels)
    {
        auto *p = new QProcess(this);
        p->setProcessChannelMode(channels);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral("ip"), QStringList{"netns", "exec", ns} + command);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_clock.start();
        // Creating namespaces and veth pairs needs root, so the test fails here instead of partway
        // through setup.
        if (geteuid() != 0)
            QFAIL("this test makes network namespaces and needs root (run it as root, as CI does)");
        QVERIFY(m_dir.isValid());
        // Clears namespaces left by an earlier run before creating namespaces that would otherwise
        // clash with them.
        m_namespaces.removeStale();

        QString error;
        const QString hub = m_namespaces.name("hub");
        QVERIFY2(m_namespaces.make(hub, &error), qPrintable(error));
        QVERIFY2(TestSupport::ip({"-n", hub, "link", "add", "psvbr", "type", "bridge"}, &error), qPrintable(error));
        // Flood multicast to every port (no snooping querier exists on this bridge).
        QVERIFY2(TestSupport::ip({"-n", hub, "link", "set", "psvbr", "type", "bridge", "mcast_snooping", "0"}, &error),
                 qPrintable(error));
        QVERIFY2(TestSupport::ip({"-n", hub, "link", "set", "psvbr", "up"}, &error), qPrintable(error));

        const QStringList names{"A", "B", "C"};
        for (int i = 0; i < names.size(); ++i) {
            Node n;
            n.name = names.at(i);
            n.ns = m_namespaces.name(n.name);
            n.address = QStringLiteral("10.77.0.%1").arg(i + 1);
            n.id = "IDnode" + n.name;
            n.dump = m_dir.path() + "/dump" + n.name + ".txt";
            QVERIFY2(m_namespaces.make(n.ns, &error), qPrintable(error));
            QVERIFY2(attach(n.ns, "psvh" + n.name, n.address, &error), qPrintable(error));
            m_nodes << n;
        }
        const QString observerNs = m_namespaces.name("O");
        QVERIFY2(m_namespaces.make(observerNs, &error), qPrintable(error));
        QVERIFY2(attach(observerNs, "psvhO", "10.77.0.100", &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        for (Node &n : m_nodes) {
            // Any instance still running here has already been checked or has failed, so it is
            // killed without waiting for an orderly exit.
            if (n.process && n.process->state() != QProcess::NotRunning) {
                n.process->kill();
                n.process->waitForFinished(5000);
            }
        }
        if (m_observer && m_observer->state() != QProcess::NotRunning) {
            // Closing stdin gives the observer end-of-input first; it is killed only if it has not
            // exited after 3 s.
            m_observer->closeWriteChannel();
            if (!m_observer->waitForFinished(3000)) {
                m_observer->kill();
                m_observer->waitForFinished(3000);
            }
        }
        // Runs last, after every process inside the namespaces has been stopped.
        m_namespaces.removeAll();
    }

    void instancesExchange()
    {
        // The observer first, so that it hears every instance from its start.
        m_observer = startInNamespace(m_namespaces.name("O"), {PS_PEER_BINARY, "224.0.0.0", "29179"},
                                      QProcessEnvironment::systemEnvironment());
        connect(m_observer, &QProcess::readyReadStandardOutput, this, &TestMultiHost::observerOutput);
        // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running, which is what delivers
        // observerOutput while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(!m_seen.isEmpty(), 10000);
        QCOMPARE(m_seen.first().data, QByteArray("ready"));

        for (Node &n : m_nodes) {
            writeNodeFiles(n);
            n.process = startInNamespace(n.ns, {PS_BINARY, "--dump-table", n.dump}, home(n).environment(),
                                         QProcess::MergedChannels);
            QVERIFY(n.process->waitForStarted(10000));
        }

        // Each instance asks everybody for their status when it starts ...
        for (const Node &n : std::as_const(m_nodes))
            QTRY_VERIFY2_WITH_TIMEOUT(find(0, n.address, "UpdateAllClients") >= 0, describe(0).constData(), 15000);
        // The latest first request of the three; answers found after it were sent once all three
        // instances were up.
        int lastRequest = 0;
        for (const Node &n : std::as_const(m_nodes))
            lastRequest = std::max(lastRequest, find(0, n.address, "UpdateAllClients"));
        // ... and every instance answers the last request with its record.
        for (const Node &n : std::as_const(m_nodes)) {
            QTRY_VERIFY2_WITH_TIMEOUT(find(lastRequest, n.address, n.id.toUtf8() + ";") >= 0, describe(0).constData(),
                                      15000);
            QString layout;
            QByteArray payload;
            // Repeats the search that succeeded, this time to fetch the layout and the payload.
            find(lastRequest, n.address, n.id.toUtf8() + ";", &layout, &payload);
            QCOMPARE(layout, QString("1.1"));
            const QStringList f = QString::fromUtf8(payload).split(';');
            QCOMPARE(f.size(), 15);
            // Field 5 is compared with itself, so only fields 0–4 and 6 are fixed by this check.
            QCOMPARE(f.mid(0, 7), QStringList({n.id, n.address, "1", "user" + n.name, "77", f.at(5), "p10" + n.name}));
            // The "42%" in the work-unit file appears in the record as "42 %".
            QCOMPARE(f.at(9), QString("42 %"));
        }

        // A layout-"1.0" record from the observer brings every instance to layout "1.0".
        int mark = int(m_seen.size());
        observerSend(
            handFrame("10.77.0.99;9;ghost;1;1;p9;March 4 07:05:09;March 9 07:05:09;5 %;-;ghosthost;1;1;0;", false));
        observerSend(handFrame("UpdateAllClients", true));
        for (const Node &n : std::as_const(m_nodes)) {
            // Layout-1.0 records begin with the address instead of the sender ID, so the search
            // prefix is "<address>;1;".
            QTRY_VERIFY2_WITH_TIMEOUT(find(mark, n.address, n.address.toUtf8() + ";1;") >= 0, describe(0).constData(),
                                      15000);
            QString layout;
            QByteArray payload;
            const int at = find(mark, n.address, n.address.toUtf8() + ";1;", &layout, &payload);
            QCOMPARE(layout, QString("1.0"));
            QVERIFY(!m_seen.at(at).data.contains("\\\\\\"));
            // In layout 1.0, field 6 is the download time; the test expects it with the month
            // written as "Juni".
            QCOMPARE(QString::fromUtf8(payload).split(';').at(6), QString::fromUtf8("Juni 1 10:00:00"));
        }

        // "ResetProtocol" brings them back to "1.1".
        mark = int(m_seen.size());
        observerSend(handFrame("ResetProtocol", true));
        observerSend(handFrame("UpdateAllClients", true));
        for (const Node &n : std::as_const(m_nodes)) {
            QTRY_VERIFY2_WITH_TIMEOUT(find(mark, n.address, n.id.toUtf8() + ";") >= 0, describe(0).constData(), 15000);
            QString layout;
            find(mark, n.address, n.id.toUtf8() + ";", &layout);
            QCOMPARE(layout, QString("1.1"));
        }

        // Quit by SIGTERM: each instance sends its shutdown record, writes its table and ends.
        mark = int(m_seen.size());
        for (Node &n : m_nodes)
            n.process->terminate();
        for (Node &n : m_nodes) {
            // The node name labels the failure if an instance does not end within 15 s.
            QVERIFY2(n.process->waitForFinished(15000), qPrintable(n.name));
            QCOMPARE(n.process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(n.process->exitCode(), 0);
        }
        for (const Node &n : std::as_const(m_nodes)) {
            QTRY_VERIFY2_WITH_TIMEOUT(find(mark, n.address, n.id.toUtf8() + ";") >= 0, describe(0).constData(), 5000);
            QByteArray payload;
            find(mark, n.address, n.id.toUtf8() + ";", nullptr, &payload);
            const QStringList f = QString::fromUtf8(payload).split(';');
            // A shutdown record carries "X" in field 5 and "-" in fields 11 and 12.
            QCOMPARE(QStringList({f.at(5), f.at(11), f.at(12)}), QStringList({"X", "-", "-"}));
        }

        // Every instance knows every client (and the observer's layout-"1.0" one).
        for (const Node &n : std::as_const(m_nodes)) {
            QFile dump(n.dump);
            QVERIFY2(dump.open(QIODevice::ReadOnly),
                     qPrintable(n.dump + " missing; stderr: " + QString::fromLocal8Bit(n.process->readAll())));
            // The dump is tab-separated: cell 0 is the ID, then address, machine and user name.
            const QStringList rows = QString::fromUtf8(dump.readAll()).split('\n', Qt::SkipEmptyParts);
            qInfo("table of %s:\n%s", qPrintable(n.name), qPrintable(rows.join('\n')));
            for (const Node &other : std::as_const(m_nodes)) {
                bool found = false;
                for (const QString &row : rows) {
                    const QStringList cells = row.split('\t');
                    if (cells.value(0) == other.id && cells.value(1) == other.address && cells.value(2) == "1" &&
                        cells.value(3) == "user" + other.name)
                        found = true;
                }
                QVERIFY2(found, qPrintable(QString("%1 lacks %2:\n%3").arg(n.name, other.name, rows.join('\n'))));
            }
            bool ghost = false;
            for (const QString &row : rows)
                ghost = ghost || (row.split('\t').value(1) == "10.77.0.99" && row.split('\t').value(0).isEmpty());
            QVERIFY2(ghost, qPrintable(n.name));
        }
    }
};

// The test needs no GUI, so a plain QCoreApplication runs the event loop that QTRY macros and
// QProcess signals rely on.
QTEST_GUILESS_MAIN(TestMultiHost)
#include "tst_multihost.moc"
