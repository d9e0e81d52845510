#include "monitor/GlobalTimerKlasse.h"
#include "monitor/ReadFoldingStatusFileThread.h"
#include "monitor/StatusRecord.h"
#include "monitor/UnitinfoCache.h"
#include "net/Framing.h"
#include "net/RecordMerge.h"
#include "net/SocketKlasse.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "state/Eigenschaften.h"
#include "support/ClientFolder.h"
#include "support/FakeExchangeLink.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The send pass and the status-file reader, from fixture client folders to the framed
// records handed to the exchange (a stand-in that keeps them).
class TestSendPass : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeExchangeLink m_link;
    std::unique_ptr<UnitinfoCache> m_unitinfo;
    std::unique_ptr<GlobalTimerKlasse> m_timer; // as the application makes it

    static double at(int y, int m, int d, int h, int mi, int s)
    {
        return double(Clock::totalSecondsFromFields(QDate(y, m, d), QTime(h, mi, s)));
    }

    // A client folder with client.cfg and (unless `unitinfo` is null) unitinfo.txt, added as
    // a row of LocalClientsArray. Returns the row.
    int addClient(const QString &machine, const QByteArray &unitinfo, const QString &timePerPercent = QString())
    {
        const QString cfg =
            TestSupport::writeClientFolder(m_dir->path() + "/client" + machine,
                                           TestSupport::clientCfg(machine, "user" + machine, "4" + machine), unitinfo);
        return Eigenschaften.LocalClientsArray.addRow(
            {machine, "user" + machine, "4" + machine, cfg, "", timePerPercent});
    }
    QString unitinfoPath(const QString &machine) const { return m_dir->path() + "/client" + machine + "/unitinfo.txt"; }

    QStringList sentRecords()
    {
        QStringList records;
        for (const QByteArray &d : m_link.written) {
            const Framing::Received r = Framing::parse(d);
            if (!r.verified)
                return {"<unverified datagram>"};
            records << QString::fromUtf8(r.payload);
        }
        return records;
    }

    const QByteArray standard = "Current Work Unit\r\n-----------------\r\nName: p4744_lam5w_300K\r\nTag: -\r\n"
                                "Download time: June 10 20:35:41\r\nDue time: June 20 20:35:41\r\n"
                                "Progress: 73%  [|||||||___]\r\n";

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        resetEigenschaften();
        Clock::setFixedNow(Clock::totalSecondsFromFields(QDate(2024, 6, 15), QTime(12, 0, 0)));
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
        Eigenschaften.PrefID = "IDself";
        Eigenschaften.PrefGroupSettingInteger = 3;
        m_link = FakeExchangeLink();
        m_unitinfo = std::make_unique<UnitinfoCache>();
        m_timer = std::make_unique<GlobalTimerKlasse>(Eigenschaften, *m_unitinfo, &m_link);
    }
    void cleanup()
    {
        // A pass still under way would read the next case's rows.
        QTRY_COMPARE(m_timer->pendingPasses(), 0);
        m_timer.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void noLocalClients()
    {
        m_timer->TimerActionMethode();
        m_timer->sendAllNow();
        QCoreApplication::processEvents();
        QVERIFY(m_link.written.isEmpty());
    }

    // One pass gives one record per row, each with its own row's values, field by field.
    void threeClients()
    {
        addClient("1", standard, "600:610@3800000000");
        addClient("2", "Name: second\nProgress: 7%\n");
        addClient("3", "Progress: 100%\n");
        Eigenschaften.FoldingAtHomeCoresRunning = 2;
        Eigenschaften.CPUUsageLast = 74.5f;
        Eigenschaften.CPUUsageAverage = 60.25f;

        GlobalTimerKlasse timer(Eigenschaften, *m_unitinfo, &m_link);
        timer.TimerActionMethode();
        QVERIFY(m_link.written.isEmpty()); // one row per event-loop pass, none yet
        QTRY_COMPARE(m_link.written.size(), 3);

        const QString host = QSysInfo::machineHostName();
        const QString download = QString::number(qint64(at(2024, 6, 10, 20, 35, 41)));
        const QString due = QString::number(qint64(at(2024, 6, 20, 20, 35, 41)));
        QCOMPARE(sentRecords(),
                 QStringList({QStringList{"IDself", "127.0.0.1", "1", "user1", "41", "2", "p4744_lam5w_300K", download,
                                          due, "73 %", host, "74.5", "60.25", "3", "600:610@3800000000"}
                                  .join(';'),
                              QStringList{"IDself", "127.0.0.1", "2", "user2", "42", "2", "second", "0", "0", "7 %",
                                          host, "74.5", "60.25", "3", ""}
                                  .join(';'),
                              QStringList{"IDself", "127.0.0.1", "3", "user3", "43", "2", "-", "0", "0", "100 %", host,
                                          "74.5", "60.25", "3", ""}
                                  .join(';')}));
        QCOMPARE(m_link.layout, QString("1.1"));

        const TextTable &local = Eigenschaften.LocalClientsArray;
        QCOMPARE(local.cell(0, LcaWorkUnitKey), QString("P4744_LAM5W_300K"));
        QCOMPARE(local.cell(1, LcaWorkUnitKey), QString("SECOND"));
        QCOMPARE(local.cell(2, LcaWorkUnitKey), QString());
        const qint64 modified = Clock::totalSecondsFromLocal(QFileInfo(unitinfoPath("1")).lastModified());
        QCOMPARE(local.cell(0, LcaUnitinfoModificationTime), QString::number(modified));
    }

    // Rows added while a pass runs are visited; each row is read once.
    void rowAddedDuringPass()
    {
        addClient("1", standard);
        m_timer->TimerActionMethode();
        addClient("2", standard);
        QTRY_COMPARE(m_link.written.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(m_link.written.size(), 2);
    }

    void skippedRows()
    {
        addClient("1", QByteArray());   // no unitinfo.txt
        addClient("2", QByteArray("")); // empty unitinfo.txt
        Eigenschaften.LocalClientsArray.addRow({"3", "u", "t", "relative/client.cfg"});
        Eigenschaften.LocalClientsArray.addRow({"4", "u", "t", ""});
        for (int r = 0; r < 2; ++r) {
            Eigenschaften.LocalClientsArray.setCell(r, LcaUnitinfoModificationTime, "old");
            Eigenschaften.LocalClientsArray.setCell(r, LcaWorkUnitKey, "OLDKEY");
        }
        Eigenschaften.PrefDockMode = 1;
        QSignalSpy progress(m_timer.get(), &GlobalTimerKlasse::progressRead);
        m_timer->sendAllNow();
        QVERIFY(m_link.written.isEmpty());
        QCOMPARE(m_link.layout, QString());
        QCOMPARE(progress.count(), 0);
        QCOMPARE(Eigenschaften.LocalClientsArray.cell(0, LcaUnitinfoModificationTime), QString("old"));
        QCOMPARE(Eigenschaften.LocalClientsArray.cell(1, LcaWorkUnitKey), QString("OLDKEY"));
    }

    // A status file that is no regular file or is far too large is never opened in a way that
    // could block, nor read into memory: that client is skipped as unreadable, the others go
    // out as usual (a FIFO held the program forever, /dev/zero ended it).
    void unreadableStatusFilesSkipOnlyTheirClient()
    {
        addClient("1", QByteArray()); // a FIFO
        QVERIFY(::mkfifo(QFile::encodeName(unitinfoPath("1")).constData(), 0644) == 0);
        addClient("2", QByteArray()); // a link to an endless device
        QVERIFY(QFile::link("/dev/zero", unitinfoPath("2")));
        addClient("3", QByteArray()); // a sparse file of 2 GiB
        {
            QFile huge(unitinfoPath("3"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(2) << 30));
        }
        addClient("4", QByteArray()); // a folder
        QVERIFY(QDir().mkpath(unitinfoPath("4")));
        addClient("5", standard);

        m_timer->sendAllNow();
        const QStringList records = sentRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).section(';', 2, 2), QString("5"));
        for (int r = 0; r < 4; ++r)
            QCOMPARE(Eigenschaften.LocalClientsArray.cell(r, LcaWorkUnitKey), QString());
    }

    // A line of 100,000 characters is cut: the client still goes out with what could be read,
    // in a record every receiver takes, and appears in the table.
    void overlongLineIsCut()
    {
        addClient("1", "Name: " + QByteArray(100000, 'n') + "\nDownload time: June 10 20:35:41\nProgress: 45%\n");
        m_timer->sendAllNow();
        const QList<QByteArray> datagrams = m_link.written;
        QCOMPARE(datagrams.size(), 1);
        QVERIFY(datagrams.at(0).size() <= SocketKlasse::MaxAcceptedDatagramSize);
        const QStringList fields = sentRecords().at(0).split(';');
        QCOMPARE(fields.value(6), QString(StatusRecord::MaxLineLength - 6, 'n'));
        QCOMPARE(fields.value(7), QString::number(qint64(at(2024, 6, 10, 20, 35, 41))));
        QCOMPARE(fields.value(9), QString("45 %"));
        RecordMerge::RowIndex index; // as the receiving socket merges it
        RecordMerge::Read11Data(Eigenschaften.FoldingClientArray, index, sentRecords().at(0), Clock::nowTotalSeconds());
        QTRY_COMPARE(Eigenschaften.FoldingClientArray.rowCount(), 1);
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaMachineID), QString("1"));
        QCOMPARE(Eigenschaften.FoldingClientArray.cell(0, FcaProgress), QString("45 %"));
    }

    void nameLineMissingKeepsTheKey()
    {
        addClient("1", "Progress: 5%\n");
        Eigenschaften.LocalClientsArray.setCell(0, LcaWorkUnitKey, "EARLIER");
        m_timer->sendAllNow();
        QCOMPARE(sentRecords().at(0).section(';', 6, 6), QString("-"));
        QCOMPARE(Eigenschaften.LocalClientsArray.cell(0, LcaWorkUnitKey), QString("EARLIER"));
    }

    // A value holding ";" or "///" is sent with "," and "//", so the record keeps its 15
    // fields and verifies.
    void hostileName()
    {
        addClient("1", "Name: a;b///c\nProgress: 5%\n");
        m_timer->sendAllNow();
        const QStringList records = sentRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).count(';'), 14);
        QCOMPARE(records.at(0).section(';', 6, 6), QString("a,b//c"));
    }

    void status_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<QByteArray>("unitinfo");
        QTest::addColumn<QString>("expected"); // fields 6, 12 and 13
        const QByteArray overdue = "Download time: June 1 10:00:00\nDue time: June 14 10:00:00\n";
        QTest::newRow("running") << false << false << standard << "1;99.5;80";
        QTest::newRow("overdue") << false << false << overdue << "O;99.5;80";
        QTest::newRow("download without due time is overdue")
            << false << false << QByteArray("Download time: June 1 10:00:00\n") << "O;99.5;80";
        QTest::newRow("no times: never overdue") << false << false << QByteArray("Name: x\n") << "1;99.5;80";
        QTest::newRow("shutdown") << true << false << standard << "X;-;-";
        QTest::newRow("sleep while overdue") << false << true << overdue << "S;-;-";
        QTest::newRow("both flags") << true << true << overdue << "X;-;-";
    }
    void status()
    {
        QFETCH(bool, shutdown);
        QFETCH(bool, sleep);
        QFETCH(QByteArray, unitinfo);
        QFETCH(QString, expected);
        addClient("1", unitinfo);
        Eigenschaften.FoldingAtHomeCoresRunning = 1;
        Eigenschaften.CPUUsageLast = 99.5f;
        Eigenschaften.CPUUsageAverage = 80.0f;
        m_timer->setSendShutdownInfo(shutdown);
        m_timer->setSendSleepInfo(sleep);
        m_timer->sendAllNow();
        const QStringList f = sentRecords().value(0).split(';');
        QCOMPARE(QStringList({f.value(5), f.value(11), f.value(12)}).join(';'), expected);
    }

    // The sleep flag of the application's timer marks every record of its passes.
    void sleepFlagMarksPasses()
    {
        addClient("1", standard);
        m_timer->setSendSleepInfo(true);
        m_timer->TimerActionMethode();
        QTRY_COMPARE(m_link.written.size(), 1);
        QCOMPARE(sentRecords().at(0).section(';', 5, 5), QString("S"));
    }

    // After a layout-"1.0" record arrived, records go out in layout "1.0": no trailer, the
    // address first, dates as month name, day and clock, field 10 "-", never "O".
    void layout10()
    {
        addClient("1", "Name: p1\nDownload time: March 4 07:05:09\nDue time: March 9 23:59:00\nProgress: 45%\n");
        m_link.layout10 = true;
        Eigenschaften.FoldingAtHomeCoresRunning = 0;
        m_timer->sendAllNow();
        QCOMPARE(m_link.layout, QString("1.0"));
        const Framing::Received r = Framing::parse(m_link.written.value(0));
        QVERIFY(r.verified);
        QVERIFY(!r.hadTrailer);
        QCOMPARE(QString::fromUtf8(r.payload),
                 QStringList({"127.0.0.1", "1", "user1", "41", "0", "p1", QString::fromUtf8("März 4 07:05:09"),
                              QString::fromUtf8("März 9 23:59:00"), "45 %", "-", QSysInfo::machineHostName(), "0", "0",
                              "3", ""})
                     .join(';'));
    }

    // Without a connected socket the record is dropped; the row and the layout are kept current.
    void socketNotConnected()
    {
        addClient("1", standard);
        m_link.connected = false;
        m_timer->sendAllNow();
        QVERIFY(m_link.written.isEmpty());
        QCOMPARE(m_link.layout, QString("1.1"));
        QCOMPARE(Eigenschaften.LocalClientsArray.cell(0, LcaWorkUnitKey), QString("P4744_LAM5W_300K"));
    }

    // An unreadable month is reported once per client and modification of its file, after the
    // row's record went out with the current month.
    void dateErrorOncePerModification()
    {
        QSignalSpy errors(m_timer.get(), &GlobalTimerKlasse::dateErrorFound);
        addClient("1", QString::fromUtf8("Download time: Mär 4 10:15:16\nDue time: Mär 9 10:15:16\n").toUtf8());
        m_timer->sendAllNow();
        QCOMPARE(m_link.written.size(), 1);
        QCOMPARE(sentRecords().at(0).section(';', 7, 7), QString::number(qint64(at(2024, 6, 4, 10, 15, 16))));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QString::fromUtf8("Error while parsing the date Mär 4 10:15:16"));

        m_timer->sendAllNow();
        m_timer->sendAllNow();
        QCOMPARE(errors.size(), 1);

        QFile file(unitinfoPath("1"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        m_timer->sendAllNow();
        QCOMPARE(errors.size(), 2);
    }

    void dockIconOnlyWithDockMode()
    {
        addClient("1", standard);
        QSignalSpy progress(m_timer.get(), &GlobalTimerKlasse::progressRead);
        Eigenschaften.PrefDockMode = 0;
        m_timer->sendAllNow();
        QCOMPARE(progress.count(), 0);
        Eigenschaften.PrefDockMode = 1;
        m_timer->sendAllNow();
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(1).toString(), QString("73 %"));
    }

    void timerTick()
    {
        addClient("1", standard);
        GlobalTimerKlasse timer(Eigenschaften, *m_unitinfo, &m_link);
        timer.setPeriod(5);
        timer.setMode(1);
        QTRY_COMPARE(m_link.written.size(), 1);
        QCOMPARE(timer.mode(), 0);
        QCOMPARE(Eigenschaften.LastUDPCommError, 0);
    }

    void restartPeriod()
    {
        GlobalTimerKlasse timer(Eigenschaften, *m_unitinfo, &m_link);
        timer.setPeriod(600000);
        timer.restartPeriod();
        QCOMPARE(timer.remainingTime(), -1); // off: nothing to restart
        timer.setMode(2);
        QVERIFY(timer.remainingTime() > 590000);
        timer.setMode(0);
        QCOMPARE(timer.remainingTime(), -1);
    }
};

QTEST_GUILESS_MAIN(TestSendPass)
#include "tst_sendpass.moc"
