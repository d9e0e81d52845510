/*
 * Checks the German texts of the statistics overview: the captions of each tab, the size text made
 * from a byte count, and the value list that `Values` builds from a `Snapshot` for tabs 0 to 2.
 * `Snapshot` is registered as a metatype so data-driven rows can carry it. `connected()` gives the
 * base for most rows, and each row changes only the fields it is about. `values()` also checks
 * that each tab's value list is as long as its caption list.
 */
#include "ui/overview/StatisticsTexts.h"

#include <QTest>

using StatisticsTexts::Snapshot;
// Needed so that `QTest::addColumn<Snapshot>` and `QFETCH(Snapshot, …)` can store and copy the
// struct.
Q_DECLARE_METATYPE(Snapshot)

class TestStatisticsTexts : public QObject
{
    Q_OBJECT

    static Snapshot connected()
    {
        // A live socket with nothing counted yet; rows copy it and set only the counters they
        // test.
        Snapshot s;
        s.IsConnected = true;
        s.LocalAddress = QStringLiteral("192.168.1.20");
        s.Port = 29179;
        s.ComputerName = QStringLiteral("rechner-1");
        s.MessageProtocolVersion = QStringLiteral("1.1");
        return s;
    }

private Q_SLOTS:
    void captions()
    {
        QCOMPARE(StatisticsTexts::Captions(StatisticsTexts::Verbindung),
                 (QStringList{"Verbindung aktiv:", "IP- Adresse:", "UDP- Port:", "Letzter Fehler:", "Computer Name:"}));
        QCOMPARE(StatisticsTexts::Captions(StatisticsTexts::Kommunikation),
                 (QStringList{"Empfangene Pakete:", "Gesendete Pakete:", "Empfangene Daten:", "Gesendete Daten:",
                              "Empfangener Overhead:", "Gesendeter Overhead:", "Defekte Pakete:", "Verlorene Pakete:",
                              "Pakete im Puffer:", "Wiederholte Anfragen:"}));
        // The protocol tab starts with a heading caption without a colon; its value at that place
        // is the heading text "Empfangene Pakete".
        QCOMPARE(StatisticsTexts::Captions(StatisticsTexts::ProtokollDetails),
                 (QStringList{"Protokoll Version",
                              "Version unbekannt:", "Version 1.0:", "Version 1.1:", "Gegenwärtig verwendet:"}));
    }

    void sizeText_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "0,0 KBytes";
        QTest::newRow("one datagram") << 180.0 << "0,2 KBytes";
        // The switch to MBytes is strictly above 1,048,576 bytes: 1048576 / 1024 = 1024 gives
        // "1.024,0 KBytes", with a dot grouping thousands and a comma before the one decimal.
        QTest::newRow("exactly 1 MB is still KBytes") << 1048576.0 << "1.024,0 KBytes";
        QTest::newRow("one byte more") << 1048577.0 << "1,00 MBytes";
        // 5 × 1024³ bytes / 1048576 = 5120, shown with two decimals as MBytes.
        QTest::newRow("large") << 5.0 * 1024 * 1024 * 1024 << "5.120,00 MBytes";
    }
    void sizeText()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(StatisticsTexts::SizeText(bytes), text);
    }

    void values_data()
    {
        QTest::addColumn<Snapshot>("snapshot");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("values");

        Snapshot fresh = connected();
        fresh.MessageProtocolVersion.clear();
        fresh.DefectUDPDatagrams = 3; // the run's count, kept across sockets
        QTest::newRow("fresh socket: connection")
            << fresh << 0 << QStringList{"Ja", "192.168.1.20", "29179", "0", "rechner-1"};
        QTest::newRow("fresh socket: counts without percentages")
            << fresh << 1
            << QStringList{"0", "0", "0,0 KBytes", "0,0 KBytes", "0,0 KBytes", "0,0 KBytes", "3", "0", "0", "0"};
        QTest::newRow("fresh socket: nothing sent yet")
            << fresh << 2 << QStringList{"Empfangene Pakete", "0", "0", "0", ""};

        Snapshot down;
        down.LocalAddress = QStringLiteral("0.0.0.0");
        down.Port = 29179;
        down.LastUDPCommError = 666;
        down.ComputerName = QStringLiteral("rechner-1");
        // When not connected the port shows "-" even though `Port` is set, and `LastUDPCommError`
        // shows as a plain number.
        QTest::newRow("not connected") << down << 0 << QStringList{"Nein", "0.0.0.0", "-", "666", "rechner-1"};

        Snapshot busy = connected();
        busy.RXPackets = 1234567;
        busy.TXPackets = 2000;
        busy.RXDataSize = 1048577;
        busy.TXDataSize = 204800;
        // 26214.4 / 1024 = 25.6 KBytes, and 26214.4 / 1048577 ≈ 2.5 %; TX: 20480 / 1024 = 20.0
        // KBytes, and 20480 / 204800 = 10.0 %.
        busy.RXOverheadSize = 26214.4; // 2.5 % of the data
        busy.TXOverheadSize = 20480;
        busy.LostPackets = 0;
        // With packets received, lost packets show a percentage even at 0 ("0 (0,0%)"), while zero
        // defects show a bare "0".
        busy.DefectUDPDatagrams = 0;
        busy.PacketsAvailable = 1500;
        busy.RequestedNilObjects = 12345;
        QTest::newRow("busy: grouping, units and percentages")
            << busy << 1
            << QStringList{"1.234.567",           "2.000", "1,00 MBytes", "200,0 KBytes", "25,6 KBytes (2,5%)",
                           "20,0 KBytes (10,0%)", "0",     "0 (0,0%)",    "1.500",        "12.345"};

        Snapshot lossy = connected();
        lossy.RXPackets = 200;
        lossy.LostPackets = 3;
        lossy.DefectUDPDatagrams = 5;
        // Both percentages are of `RXPackets`: 5 / 200 = 2.5 % defective, 3 / 200 = 1.5 % lost.
        QTest::newRow("lost and defective")
            << lossy << 1 << QStringList{"200",        "0",        "0,0 KBytes", "0,0 KBytes", "0,0 KBytes",
                                         "0,0 KBytes", "5 (2,5%)", "3 (1,5%)",   "0",          "0"};

        // The run's defect count against a new socket's reads may exceed 100 %.
        Snapshot reopened = connected();
        reopened.RXPackets = 4;
        // 10 / 4 = 250.0 %: the percentage is not capped at 100.
        reopened.DefectUDPDatagrams = 10;
        QTest::newRow("defects of the run against a new socket")
            << reopened << 1 << QStringList{"4",          "0",           "0,0 KBytes", "0,0 KBytes", "0,0 KBytes",
                                            "0,0 KBytes", "10 (250,0%)", "0 (0,0%)",   "0",          "0"};

        Snapshot layouts = connected();
        layouts.RXUnknownPackets = 2;
        layouts.RX10Packets = 17;
        layouts.RX11Packets = 12345;
        layouts.MessageProtocolVersion = QStringLiteral("1.0");
        // Tab 2 counts are not grouped ("12345"), unlike tab 1's "12.345".
        QTest::newRow("layouts") << layouts << 2 << QStringList{"Empfangene Pakete", "2", "17", "12345", "1.0"};

        // A tab number without texts gives an empty list.
        QTest::newRow("unknown tab") << layouts << 3 << QStringList{};
    }
    void values()
    {
        QFETCH(Snapshot, snapshot);
        QFETCH(int, tab);
        QFETCH(QStringList, values);
        QCOMPARE(StatisticsTexts::Values(tab, snapshot), values);
        // Tab 3 has no captions to compare against, so only tabs 0 to 2 are checked.
        if (tab <= 2)
            QCOMPARE(values.size(), StatisticsTexts::Captions(tab).size());
    }
};

// Only strings are compared, so no widgets and no GUI application are needed.
QTEST_GUILESS_MAIN(TestStatisticsTexts)
#include "tst_statisticstexts.moc"
