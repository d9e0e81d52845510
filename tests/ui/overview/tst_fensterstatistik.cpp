/*
 * Tests the Statistik window: one shared instance, centred on the screen, whose three tabs show
 * text built from a StatisticsTexts::Snapshot. init builds an App over a fake datagram port and
 * installs a snapshot source that returns m_snapshot, so a test can edit that member and the
 * window picks up the change on its next refresh. Only the visible tab is refilled, either by the
 * 500 ms TimerReadStatus or at once when the tab changes. One test removes the source so that
 * takeSnapshot reads the real socket and Eigenschaften. cleanup closes the windows and clears the
 * source before the App is destroyed, so each test starts with a fresh window.
 */
#include "app/App.h"
#include "net/Framing.h"
#include "net/SocketKlasse.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "support/FakeDatagramPort.h"
#include "ui/common/Menueleiste1.h"
#include "ui/overview/FensterMain.h"
#include "ui/overview/FensterStatistik.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeView>

class TestFensterStatistik : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;
    // Set by FakeDatagramPort::socket through its out-parameter; receive() feeds datagrams in, and
    // written collects what the socket sends.
    FakeDatagramPort *m_port = nullptr; // the socket's
    // Returned by the source installed in init; tests edit it after the window has opened.
    StatisticsTexts::Snapshot m_snapshot;

    static QString text(const char *label)
    {
        // Requires the window to be open and a label with that object name to exist; otherwise the
        // result of findChild is null.
        return FensterStatistik::ifOpen()->findChild<QLabel *>(QLatin1String(label))->text();
    }

    static void closeAndWait()
    {
        if (FensterStatistik *w = FensterStatistik::ifOpen()) {
            w->close();
            // The close may finish later, so the test waits until ifOpen clears before the next
            // test opens a new instance.
            QTRY_VERIFY(!FensterStatistik::ifOpen());
        }
        if (FensterMain *main = FensterMain::ifOpen()) {
            main->close();
            QTRY_VERIFY(!FensterMain::ifOpen());
        }
    }

private Q_SLOTS:
    void initTestCase() { MessageBox::setTestMode(true); }

    void init()
    {
        resetEigenschaften();
        m_app = std::make_unique<App>();
        m_app->setSocket(FakeDatagramPort::socket(Eigenschaften, &m_port));
        m_snapshot = {};
        m_snapshot.IsConnected = true;
        m_snapshot.LocalAddress = QStringLiteral("10.0.0.7");
        m_snapshot.Port = 29179;
        m_snapshot.ComputerName = QStringLiteral("rechner-1");
        m_snapshot.RXPackets = 12;
        // The lambda returns the current m_snapshot at each call, so changes made after opening
        // appear on the next refresh.
        FensterStatistik::setSnapshotSourceForTest([this] { return m_snapshot; });
    }

    void cleanup()
    {
        closeAndWait();
        // An empty function removes the test source, so later code reads live state again.
        FensterStatistik::setSnapshotSourceForTest({});
        m_app.reset();
    }

    void opensCentredOnFirstTabWithValues()
    {
        FensterStatistik *w = FensterStatistik::instance();
        QVERIFY(w->isVisible());
        // A second call returns the open window instead of creating another.
        QCOMPARE(FensterStatistik::instance(), w); // one instance
        QCOMPARE(w->windowTitle(), QStringLiteral("Statistik"));
        QCOMPARE(w->size(), QSize(360, 220));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // 360 x 220 centred means the left edge sits 180 and the top 110 short of the screen's
        // midpoint; one pixel of slack allows for odd screen sizes.
        QVERIFY(qAbs(w->x() - (screen.width() / 2 - 180)) <= 1);
        QVERIFY(qAbs(w->y() - (screen.height() / 2 - 110)) <= 1);
        QCOMPARE(w->TabPanel1->currentIndex(), 0);
        QCOMPARE(w->TabPanel1->tabText(0), QStringLiteral("Verbindung"));
        QCOMPARE(w->TabPanel1->tabText(1), QStringLiteral("Kommunikation"));
        QCOMPARE(w->TabPanel1->tabText(2), QStringLiteral("Protokoll- Details"));
        // The lines are joined with newlines in the order of the captions below: connected,
        // address, port, last error (0 by default), name.
        QCOMPARE(text("StaticTextConnectionStatus"), QStringLiteral("Ja\n10.0.0.7\n29179\n0\nrechner-1"));
        QCOMPARE(text("StaticTextConnection"),
                 QStringLiteral("Verbindung aktiv:\nIP- Adresse:\nUDP- Port:\nLetzter Fehler:\nComputer Name:"));
        QCOMPARE(text("StaticTextSocketStatus"), QString()); // only the visible tab is filled
        QVERIFY(w->TimerReadStatus->isActive());
        QCOMPARE(w->TimerReadStatus->interval(), 500);
        QCOMPARE(w->PushButton1->text(), QStringLiteral("Alle Clients rücksetzen"));
        // A long tooltip: rich text, so that it wraps.
        QVERIFY(Qt::mightBeRichText(w->PushButton1->toolTip()));
        QVERIFY(QTextDocumentFragment::fromHtml(w->PushButton1->toolTip())
                    .toPlainText()
                    .startsWith(QStringLiteral("Setzt die Protokoll- Version aller Clients")));
        // Labels lie within the window.
        for (QLabel *label : w->findChildren<QLabel *>()) {
            const QRect r(label->mapTo(w, QPoint(0, 0)), label->size());
            QVERIFY2(QRect(0, 0, 360, 220).contains(r), qPrintable(label->objectName()));
        }
    }

    void tabChangeShowsValuesAtOnce()
    {
        FensterStatistik *w = FensterStatistik::instance();
        // Set before switching tabs, to show that the switch itself fills the tab without waiting
        // for the timer.
        m_snapshot.MessageProtocolVersion = QStringLiteral("1.0");
        m_snapshot.RX10Packets = 4;
        w->TabPanel1->setCurrentIndex(2);
        QCOMPARE(text("StaticTextProtoDetails"), QStringLiteral("Empfangene Pakete\n0\n4\n0\n1.0"));
        w->TabPanel1->setCurrentIndex(1);
        QVERIFY(text("StaticTextSocketStatus").startsWith(QStringLiteral("12\n0\n0,0 KBytes")));
        // The tab left keeps its last text.
        m_snapshot.RX10Packets = 5;
        m_snapshot.RXPackets = 13;
        // The next 500 ms tick refreshes the visible tab, well within QTRY's timeout.
        QTRY_VERIFY(text("StaticTextSocketStatus").startsWith(QStringLiteral("13\n"))); // one tick later
        // The hidden protocol tab was not refreshed, so it still shows 4 and not 5.
        QCOMPARE(text("StaticTextProtoDetails"), QStringLiteral("Empfangene Pakete\n0\n4\n0\n1.0"));
    }

    void timerRefreshesVisibleTab()
    {
        FensterStatistik::instance();
        m_snapshot.IsConnected = false;
        m_snapshot.LastUDPCommError = 666;
        // When disconnected, the text reads "Nein" and the port is shown as "-".
        QTRY_COMPARE(text("StaticTextConnectionStatus"), QStringLiteral("Nein\n10.0.0.7\n-\n666\nrechner-1"));
    }

    void snapshotFromSocketAndState()
    {
        // Without a test source, takeSnapshot reads the socket and Eigenschaften.
        FensterStatistik::setSnapshotSourceForTest({});
        SocketKlasse &socket = *app().UDPCommSocket;
        socket.setPort(29180);
        QVERIFY(socket.Connect());
        // Three records of 39 bytes read (64-byte datagrams), one command sent.
        const QByteArray record = "ID1;10.0.0.1;1;u;1;1;p;0;0;1 %;h;1;1;0;";
        QCOMPARE(record.size(), 39);
        // Three received frames, so the count of received packets is 3.
        for (int i = 0; i < 3; ++i)
            m_port->receive(Framing::frame(record, Framing::Layout11));
        socket.ReadData();
        socket.GroupBroadcast(SocketKlasse::CommandResetProtocol);
        Eigenschaften.DefectUDPDatagrams = 15;
        Eigenschaften.RequestedNilObjects = 2;
        Eigenschaften.LastUDPCommError = 7;
        const StatisticsTexts::Snapshot s = FensterStatistik::takeSnapshot();
        QVERIFY(s.IsConnected);
        QCOMPARE(s.Port, 29180);
        QCOMPARE(s.LastUDPCommError, 7);
        QVERIFY(!s.ComputerName.isEmpty());
        // Values takes a tab index and a snapshot. Here the 15 defective datagrams against 3
        // received packets give 15 / 3 = 500,0%.
        QCOMPARE(StatisticsTexts::Values(1, s),
                 (QStringList{"3", "1", "0,2 KBytes", "0,0 KBytes", "0,1 KBytes (39,1%)", "0,0 KBytes (65,8%)",
                              "15 (500,0%)", "0 (0,0%)", "0", "2"}));
        QCOMPARE(StatisticsTexts::Values(2, s), (QStringList{"Empfangene Pakete", "0", "0", "3", "1.1"}));
    }

    // The reset empties the table; the open main list shows the empty table at once, its
    // status line with the count of an empty list, before any record comes in.
    void resetEmptiesTableAndResetsProtocol()
    {
        QVERIFY(app().UDPCommSocket->Connect());
        // Set before the main window is built, so its list uses these columns.
        Eigenschaften.PrefMainListBoxEnabledColums =
            QStringLiteral("False,True,False,True,False,False,True,False,False,True,False,False,False,False,");
        Eigenschaften.FoldingClientArray.addRow({"ID1", "10.0.0.8", "1"});
        Eigenschaften.FoldingClientArray.addRow({"ID2", "10.0.0.9", "1"});
        FensterMain *main = FensterMain::instance();
        main->Update_ListBox();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(main->ListBox1->model()->rowCount(), 2);
        QVERIFY(main->StatusLine->text().startsWith(QStringLiteral("2 Objekte")));
        FensterStatistik *w = FensterStatistik::instance();
        w->TabPanel1->setCurrentIndex(2);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        // Checked right after the click without waiting, so the open list is already emptied
        // synchronously.
        QCOMPARE(main->ListBox1->model()->rowCount(), 0);
        QCOMPARE(main->StatusLine->text(), QStringLiteral("0 Objekte ()"));
        const QList<QByteArray> sent = m_port->written;
        // The only datagram sent is the reset command; parse checks its framing before the payload
        // is compared.
        QCOMPARE(sent.size(), 1);
        const Framing::Received r = Framing::parse(sent.first());
        QVERIFY(r.verified);
        QCOMPARE(r.payload, QByteArray("ResetProtocol"));
    }

    void resetWithoutConnectionSendsNothing()
    {
        Eigenschaften.FoldingClientArray.addRow({"ID1", "10.0.0.8", "1"});
        FensterStatistik *w = FensterStatistik::instance();
        // Connect is never called here: the table is still cleared, but nothing is written to the
        // port.
        w->PushButton1_Action();
        QCOMPARE(Eigenschaften.FoldingClientArray.rowCount(), 0);
        QVERIFY(m_port->written.isEmpty());
    }

    void closeStopsTimerAndReopensFresh()
    {
        FensterStatistik *w = FensterStatistik::instance();
        // A QPointer, because the timer may be deleted along with the window; the check accepts
        // either a deleted or a stopped timer.
        QPointer<QTimer> timer = w->TimerReadStatus;
        w->TabPanel1->setCurrentIndex(2);
        // The tab and position are changed so the reopened window can show that it starts on tab 0
        // and centred again.
        w->move(5, 5);
        QVERIFY(w->close());
        QVERIFY(!timer || !timer->isActive());
        QTRY_VERIFY(!FensterStatistik::ifOpen());
        FensterStatistik *again = FensterStatistik::instance();
        QCOMPARE(again->TabPanel1->currentIndex(), 0);
        QVERIFY(again->TimerReadStatus->isActive());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(qAbs(again->x() - (screen.width() / 2 - 180)) <= 1);
    }

    void menuBindings()
    {
        FensterStatistik *w = FensterStatistik::instance();
        Menueleiste1 &bar = Menueleiste1::instance();
        QVERIFY(bar.hasWindowHandler(w, QStringLiteral("DateiSchließen")));
        // Disabled first, so the enabled state afterwards can only come from
        // Event_EnableMenuItems.
        Menueleiste1::MenuFileUpdate()->setEnabled(false);
        w->Event_EnableMenuItems();
        QVERIFY(Menueleiste1::MenuFileUpdate()->isEnabled());
        // "Schließen" while the window is in front closes it.
        w->_DateiSchliessen_Action();
        QTRY_VERIFY(!FensterStatistik::ifOpen());
    }
};

QTEST_MAIN(TestFensterStatistik)
#include "tst_fensterstatistik.moc"
