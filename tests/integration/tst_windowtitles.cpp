#include "ProgramRun.h"
#include "support/ClientFolder.h"
#include "support/ProgramHome.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

// The built program on a real X server (Xvfb, no window manager): the titles its windows give
// the tools that read only the old WM_NAME property (window lists, pagers, xprop), whatever
// locale the environment names.
class TestWindowTitles : public QObject
{
    Q_OBJECT
    QProcess m_xvfb;
    QString m_display;

    // What a property of a window holds: its type and its bytes (empty type: not set).
    struct Property
    {
        QString type;
        QByteArray bytes;
    };

    QByteArray run(const QString &tool, const QStringList &args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(tool, args);
        if (!p.waitForFinished(10000))
            return {};
        return p.readAllStandardOutput();
    }

    // The windows straight below the root (what the program maps, with no window manager), or
    // nothing where the display does not answer.
    std::optional<QStringList> windowsOnDisplay() const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("xwininfo"), {"-display", m_display, "-root", "-children"});
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        QStringList ids;
        static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QRegularExpressionMatch m = child.match(QString::fromLatin1(line));
            if (m.hasMatch())
                ids.append(m.captured(1));
        }
        return ids;
    }
    QStringList topWindows() const { return windowsOnDisplay().value_or(QStringList()); }

    // Why a program that did not finish its start-up may have stopped, as far as the display
    // tells: the X server ended, the display does not answer, or it answers and holds no window
    // (the program, its only client, was never served: Qt makes windows as soon as it has
    // connected).
    QString displayState()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return QStringLiteral("the X server on %1 has ended").arg(m_display);
        const std::optional<QStringList> windows = windowsOnDisplay();
        if (!windows)
            return QStringLiteral("the X server on %1 does not answer").arg(m_display);
        if (windows->isEmpty())
            return QStringLiteral("the X server on %1 answers but holds no window: the program has not been served "
                                  "by it (it waits to connect)")
                .arg(m_display);
        return QStringLiteral("the X server on %1 answers and holds %2 windows of the program")
            .arg(m_display)
            .arg(windows->size());
    }

    // WM_NAME and _NET_WM_NAME of a window, byte for byte.
    QHash<QString, Property> names(const QString &window) const
    {
        QHash<QString, Property> found;
        static const QRegularExpression line(QStringLiteral("^(\\w+)\\((\\w+)\\) = (.*)$"));
        const QByteArray out =
            run(QStringLiteral("xprop"), {"-display", m_display, "-id", window, "-f", "WM_NAME", "8x", "-f",
                                          "_NET_WM_NAME", "8x", "WM_NAME", "_NET_WM_NAME"});
        for (const QByteArray &text : out.split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromLatin1(text));
            if (!m.hasMatch())
                continue;
            Property p{m.captured(2), {}};
            for (const QString &value : m.captured(3).split(QStringLiteral(", ")))
                p.bytes.append(char(value.toUInt(nullptr, 16)));
            found.insert(m.captured(1), p);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ProgramRun::inPrivateNetworkNamespace(),
                 "this test starts the program, which opens its network socket: run it inside a private network "
                 "namespace (scripts/netns.sh)");
        // An X server of the test's own on the first free display, which it names on its output.
        // It never resets: by default Xvfb resets each time its last client leaves (each program
        // this test starts, each xprop), and a program that connects during the reset is taken in
        // but never served, so it would wait for ever in its start.
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        QVERIFY2(m_xvfb.waitForStarted(10000), "Xvfb (package xvfb) is needed: scripts/setup.sh installs it");
        QVERIFY(QTest::qWaitFor([this] { return m_xvfb.canReadLine(); }, 20000));
        const QByteArray number = m_xvfb.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb named no display");
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        QVERIFY2(!run(QStringLiteral("xprop"), {"-display", m_display, "-root", "-len", "0"}).isNull(),
                 "xprop and xwininfo (package x11-utils) are needed: scripts/setup.sh installs them");
    }

    void cleanupTestCase()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(10000);
        }
    }

    // The main window "Übersicht" (shown at start where there is no tray) names itself in both
    // properties: _NET_WM_NAME in UTF-8, WM_NAME in Latin-1 (the type STRING says so), not its
    // UTF-8 bytes read as Latin-1.
    void wmNameInLatin1_data()
    {
        QTest::addColumn<QStringList>("locale"); // NAME=value set for the program; every other one unset
        QTest::newRow("no locale") << QStringList{};
        QTest::newRow("LANG=C") << QStringList{"LANG=C"};
        QTest::newRow("LC_ALL=POSIX") << QStringList{"LC_ALL=POSIX"};
        QTest::newRow("LANG=C.UTF-8") << QStringList{"LANG=C.UTF-8"};
    }
    void wmNameInLatin1()
    {
        QFETCH(QStringList, locale);
        QTemporaryDir base;
        const TestSupport::ProgramHome home{base.path()};
        QVERIFY(home.write(QStringLiteral("ID1"), QStringLiteral("224.0.0.0"), QStringLiteral("29179"),
                           TestSupport::clientCfg(QStringLiteral("1"), QStringLiteral("anna")), QByteArray()));
        QProcessEnvironment env = home.environment();
        for (const char *name :
             {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        for (const QString &pair : locale)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No session bus: the program then starts none of its own (nor has libdbus start one).
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + base.filePath("no-bus"));

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        const QString ready = base.filePath(QStringLiteral("ready"));
        program.start(QStringLiteral(PS_BINARY), {"--ready-file", ready});
        const QString why = ProgramRun::whyNotReady(program, ready, 30000);
        QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral("; ") + displayState()));

        const QByteArray title = QStringLiteral("Übersicht").toUtf8();
        Property wmName;
        const bool seen = QTest::qWaitFor(
            [&] {
                for (const QString &window : topWindows()) {
                    const QHash<QString, Property> props = names(window);
                    if (props.value(QStringLiteral("_NET_WM_NAME")).bytes == title) {
                        wmName = props.value(QStringLiteral("WM_NAME"));
                        return true;
                    }
                }
                return false;
            },
            10000);
        ProgramRun::signal(program);
        QVERIFY(program.waitForFinished(20000));
        const QByteArray said = program.readAllStandardError();
        QVERIFY2(program.exitCode() == 0, said.constData());
        QVERIFY2(seen, "no window of the program is named \"Übersicht\" in _NET_WM_NAME");
        QCOMPARE(wmName.type, QStringLiteral("STRING"));
        QCOMPARE(wmName.bytes, QStringLiteral("Übersicht").toLatin1());
    }
};

QTEST_GUILESS_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
