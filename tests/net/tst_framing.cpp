/*
 * Tests Framing::frame and Framing::parse on fixed datagrams, in which a payload is followed by
 * "///" and its raw 16-byte MD5 digest, and the 1.1 layout also appends a trailer of three
 * backslashes and "1.1". frameBothLayouts frames each payload in both layouts, compares the result
 * byte for byte and parses it back. parseCases feeds cut, altered and odd datagrams to parse and
 * checks the verified flag, the layout and the payload. fuzz parses random and mutated datagrams
 * under a count and time limit, and checks each verified result against a freshly computed digest.
 */
#include "net/Framing.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

// Framing and verification of datagrams, byte for byte against hand-computed digests.
class TestFraming : public QObject
{
    Q_OBJECT

    // A 40-byte record and its MD5 (computed outside the program).
    const QByteArray record40 = "ID3600000000123;10.0.0.1;1;anon;0;1;p1;3";
    // fromHex turns the hex text into 16 raw bytes, and those bytes, not hex text, are what appear
    // in the datagram.
    const QByteArray record40Digest = QByteArray::fromHex("25824dfa836c8ee8a65c303ce1a3784e");

private Q_SLOTS:
    void frameBothLayouts_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("expected");

        // 65 bytes is 40 of payload, 3 of separator, 16 of digest and 6 of trailer (three
        // backslashes and "1.1"); the 1.0 layout drops the trailer and comes to 59.
        QTest::newRow("1.1 record, 65 bytes") << record40 << "1.1" << (record40 + "///" + record40Digest + "\\\\\\1.1");
        QTest::newRow("1.0 record, 59 bytes") << record40 << "1.0" << (record40 + "///" + record40Digest);
        QTest::newRow("command 1.1") << QByteArray("UpdateAllClients") << "1.1"
                                     << QByteArray("UpdateAllClients///" +
                                                   QByteArray::fromHex("69e05506e9ef58cda1590d771cc279e2") +
                                                   "\\\\\\1.1");
        QTest::newRow("command 1.0") << QByteArray("ResetProtocol") << "1.0"
                                     << QByteArray("ResetProtocol///" +
                                                   QByteArray::fromHex("20c930dc6fe5210a4b47fccfba1c2aae"));
        // An empty payload still gets the separator and a digest, giving a 19-byte datagram.
        QTest::newRow("empty payload") << QByteArray() << "1.0"
                                       << QByteArray("///" + QByteArray::fromHex("d41d8cd98f00b204e9800998ecf8427e"));
    }
    void frameBothLayouts()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, layout);
        QFETCH(QByteArray, expected);
        const QByteArray datagram = Framing::frame(payload, layout);
        QCOMPARE(datagram, expected);
        // The size check applies only to record40, because the other rows carry payloads of other
        // lengths.
        if (payload == record40)
            QCOMPARE(datagram.size(), layout == "1.1" ? 65 : 59);

        // Parsing each framed datagram back shows that frame and parse agree, with hadTrailer
        // expected only for the 1.1 layout.
        const Framing::Received r = Framing::parse(datagram);
        QVERIFY(r.verified);
        QCOMPARE(r.payload, payload);
        QCOMPARE(r.layout, layout);
        QCOMPARE(r.hadTrailer, layout == "1.1");
    }

    void parseCases_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("payload");

        const QByteArray good10 = record40 + "///" + record40Digest;
        QByteArray changed = good10;
        // Flipping the low bit of the last byte changes only the digest, so the payload is still
        // found but cannot verify.
        changed[changed.size() - 1] = char(changed.at(changed.size() - 1) ^ 0x01);
        QByteArray changedPayload = good10;
        // Index 3 lies inside the 40-byte payload, so the expected payload is the first 40 bytes
        // of the altered datagram.
        changedPayload[3] = 'X';

        // A well-formed trailer naming any version other than 1.1 still verifies, but parse
        // reports the 1.0 layout.
        QTest::newRow("unknown version is 1.0") << (good10 + "\\\\\\2.0") << true << "1.0" << record40;
        QTest::newRow("trailer 1.2 is 1.0") << (good10 + "\\\\\\1.2") << true << "1.0" << record40;
        QTest::newRow("trailer 1.0 is 1.0") << (good10 + "\\\\\\1.0") << true << "1.0" << record40;
        QTest::newRow("digest changed in transit") << changed << false << "1.0" << record40;
        QTest::newRow("payload changed in transit") << changedPayload << false << "1.0" << changedPayload.left(40);
        // A digest one byte short or one byte long fails verification, yet the payload before the
        // separator is still returned.
        QTest::newRow("digest cut short") << good10.left(good10.size() - 1) << false << "1.0" << record40;
        QTest::newRow("digest too long") << (good10 + "x") << false << "1.0" << record40;
        // With no separator, the datagram does not verify and the whole of it comes back as the
        // payload.
        QTest::newRow("no separator") << record40 << false << "1.0" << record40;
        QTest::newRow("empty") << QByteArray() << false << "1.0" << QByteArray();
        QTest::newRow("one byte") << QByteArray("/") << false << "1.0" << QByteArray("/");
        QTest::newRow("two slashes") << QByteArray("//") << false << "1.0" << QByteArray("//");
        QTest::newRow("separator only") << QByteArray("///") << false << "1.0" << QByteArray();
        // A complete trailer yields layout 1.1 even when nothing verifies; the "five bytes" row is
        // one byte short of a trailer, so it stays in the payload as 1.0.
        QTest::newRow("trailer only") << QByteArray("\\\\\\1.1") << false << "1.1" << QByteArray();
        QTest::newRow("five bytes") << QByteArray("\\\\\\1.") << false << "1.0" << QByteArray("\\\\\\1.");
        QTest::newRow("separator and trailer") << QByteArray("///\\\\\\1.1") << false << "1.1" << QByteArray();
        // The expected payload is the text before the first "///", so the digest taken over
        // "a///b" no longer matches and verification fails.
        QTest::newRow("payload holding the separator")
            << QByteArray("a///b///" + QCryptographicHash::hash("a///b", QCryptographicHash::Md5)) << false << "1.0"
            << QByteArray("a");
        // The digest of "x852281" holds "///" itself: still verifiable.
        QTest::newRow("digest holding the separator")
            << QByteArray("x852281///" + QByteArray::fromHex("8e2f2f2f55f3d4630378a60557326fe9") + "\\\\\\1.1") << true
            << "1.1" << QByteArray("x852281");
    }
    void parseCases()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, verified);
        QFETCH(QString, layout);
        QFETCH(QByteArray, payload);
        const Framing::Received r = Framing::parse(datagram);
        QCOMPARE(r.verified, verified);
        QCOMPARE(r.layout, layout);
        QCOMPARE(r.payload, payload);
    }

    // Random and mutated datagrams: parsing never reads outside the datagram (run under the
    // sanitizers to see it), and whatever verifies is a payload with its true digest.
    void fuzz()
    {
        // A fixed seed makes every run draw the same sequence of datagrams, up to where the time
        // limit stops it.
        QRandomGenerator rng(20240611);
        QElapsedTimer clock;
        clock.start();
        const QByteArray seeds[] = {Framing::frame(record40, "1.1"), Framing::frame(record40, "1.0"),
                                    Framing::frame("UpdateAllClients", "1.1"), QByteArray("///"),
                                    QByteArray("\\\\\\1.1")};
        int runs = 0, verifiedCount = 0;
        // The loop ends at 300000 datagrams or after 1.5 seconds, whichever comes first; the check
        // for more than 1000 runs below makes sure a slow machine still exercised the parser.
        while (runs < 300000 && clock.elapsed() < 1500) {
            QByteArray d;
            // Half of the inputs are random bytes, 0 to 79 of them, sometimes with a separator
            // inserted or a 1.1 trailer appended; the other half are seeds with one to three
            // edits.
            if (rng.bounded(2) == 0) {
                d.resize(rng.bounded(80));
                for (char &c : d)
                    c = char(rng.bounded(256));
                if (rng.bounded(4) == 0)
                    d.insert(rng.bounded(int(d.size()) + 1), "///");
                if (rng.bounded(4) == 0)
                    d.append("\\\\\\1.1");
            } else {
                d = seeds[rng.bounded(int(std::size(seeds)))];
                const int edits = 1 + rng.bounded(3);
                // The isEmpty test stops editing once a removal or truncation has emptied the
                // datagram, because rng.bounded(d.size()) needs a positive bound.
                for (int e = 0; e < edits && !d.isEmpty(); ++e) {
                    const int at = rng.bounded(int(d.size()));
                    switch (rng.bounded(3)) {
                    case 0:
                        d[at] = char(rng.bounded(256));
                        break;
                    case 1:
                        d.remove(at, 1 + rng.bounded(4));
                        break;
                    default:
                        d.truncate(at);
                        break;
                    }
                }
            }
            const Framing::Received r = Framing::parse(d);
            if (r.verified) {
                ++verifiedCount;
                // Any verified result has to be a prefix of the datagram made of the payload, the
                // separator and the payload's real MD5, so no mutation may verify a payload
                // against a wrong digest.
                QVERIFY(d.startsWith(r.payload + "///" + QCryptographicHash::hash(r.payload, QCryptographicHash::Md5)));
            }
            ++runs;
        }
        QVERIFY(runs > 1000);
        qInfo("%d datagrams parsed, %d verified", runs, verifiedCount);
    }
};

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
