/*
 * Tests how Statistics saves the per-work-unit cache table to a text file and loads it back. The
 * saved file is a version line, a row count, and then three lines for each row. The tests check a
 * round trip, damaged or foreign files, and files from other versions, which are copied aside once
 * before they are replaced. They also check link loops that cannot be read, and a folder that
 * cannot be written. All tests share one temporary folder, and init deletes the statistics file
 * before each test so that no test sees an earlier test's file.
 */
#include "platform/TextIO.h"
#include "state/Eigenschaften.h"
#include "state/Statistics.h"
#include "support/LinkChain.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

class TestStatistics : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("ProteinSentinel.statistics"); }
    // QVERIFY returns only from this helper, so a failed write is recorded but the calling test
    // keeps running.
    void writeRaw(const QByteArray &bytes) { QVERIFY(TextIO::writeFileAtomically(path(), bytes)); }
    QString readRaw()
    {
        QString t;
        TestSupport::readTextFile(path(), &t);
        return t;
    }

private Q_SLOTS:
    void init() { QFile::remove(path()); }

    void emptyCacheWritesTwoLines()
    {
        EigenschaftenState e;
        QVERIFY(Statistics::WriteStatistics(e, path()));
        // An empty cache still writes the version line and a count of 0, and reading that file
        // back clears the row added afterwards, leaving only the spare row.
        QCOMPARE(readRaw(), QStringLiteral("Version 170\n0\n"));
        e.LocalClientsProgPerHCache.addRow({"x", "1", "1"});
        Statistics::ReadStatistics(e, path());
        QCOMPARE(e.LocalClientsProgPerHCache.highestIndex(), 0);
    }

    void roundTrip()
    {
        EigenschaftenState e;
        TextTable &cache = e.LocalClientsProgPerHCache;
        cache.addRow({"P2653 R14 C7 G51 Grüße", "1234.5", "3"});
        cache.addRow({"p100\r", "60", "1"}); // a stray carriage return must not break the file
        QVERIFY(Statistics::WriteStatistics(e, path()));
        // One version line plus one count line plus 2 rows of 3 lines each gives 8, so the
        // carriage return in the key added no line of its own.
        QCOMPARE(TextIO::splitLines(readRaw()).size(), 8);
        // cache refers to a member of e, so it stays valid after e is reassigned and shows the
        // table as it was read.
        e = EigenschaftenState{};
        Statistics::ReadStatistics(e, path());
        QCOMPARE(cache.rowCount(), 2);
        QCOMPARE(cache.row(0), (QStringList{"P2653 R14 C7 G51 Grüße", "1234.5", "3"}));
        QCOMPARE(cache.row(1), (QStringList{"p100", "60", "1"}));
        // Row 2 is the spare row after the two read rows, and it reads as empty.
        QCOMPARE(cache.cell(2, 0), QString());
    }

    void damagedOrForeignFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keys"); // keys of the rows read, in order
        // A file with any other version number leaves the cache as it was, so the "kept" row
        // survives.
        QTest::newRow("other version") << QByteArray("Version 171\n1\nk\n1\n1\n") << QStringList{"kept"};
        QTest::newRow("old version") << QByteArray("Version 16\n1\nk\n1\n1\n") << QStringList{"kept"};
        // Here the row is expected to be read, so the "kept" row is replaced by "k".
        QTest::newRow("no version word") << QByteArray("1234567170\n1\nk\n1\n1\n") << QStringList{"k"};
        // A negative or non-numeric count empties the cache and reads no rows.
        QTest::newRow("negative count") << QByteArray("Version 170\n-5\nk\n1\n1\n") << QStringList{};
        QTest::newRow("count not a number") << QByteArray("Version 170\nviele\nk\n1\n1\n") << QStringList{};
        // The count is not trusted for sizing: reading stops at the end of the data after two
        // rows.
        QTest::newRow("huge count, two rows present")
            << QByteArray("Version 170\n2000000000\na\n1\n1\nb\n2\n2\n") << QStringList{"a", "b"};
        // Row "b" has only its key line, yet it is still read.
        QTest::newRow("count larger, last row cut")
            << QByteArray("Version 170\n3\na\n1\n1\nb\n") << QStringList{"a", "b"};
        // Rows beyond the stated count are ignored.
        QTest::newRow("count smaller") << QByteArray("Version 170\n1\na\n1\n1\nb\n2\n2\n") << QStringList{"a"};
        QTest::newRow("crlf") << QByteArray("Version 170\r\n1\r\na\r\n1\r\n1\r\n") << QStringList{"a"};
    }
    void damagedOrForeignFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);
        EigenschaftenState e;
        e.LocalClientsProgPerHCache.addRow({"kept", "1", "1"});
        writeRaw(content);
        Statistics::ReadStatistics(e, path());
        const TextTable &cache = e.LocalClientsProgPerHCache;
        QStringList read;
        for (int r = 0; r < cache.rowCount(); ++r)
            read.append(cache.cell(r, PphWorkUnitKey));
        QCOMPARE(read, keys);
        // Whatever was read, the highest index is the spare row, and it is empty.
        QCOMPARE(cache.row(cache.highestIndex()), QStringList()); // spare row is empty
        QCOMPARE(cache.cell(cache.highestIndex(), 0), QString());
    }

    // A file this program does not read (a newer or older version) is kept beside the new
    // file once, not overwritten unseen; a later write leaves that copy alone.
    void unreadFileKeptBesideOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept");
        QTest::newRow("newer version") << QByteArray("Version 180\n2\nnew\nlayout\n") << true;
        QTest::newRow("older version") << QByteArray("Version 16\n1\nk\n1\n1\n") << true;
        QTest::newRow("this version") << QByteArray("Version 170\n1\nk\n1\n1\n") << false;
    }
    void unreadFileKeptBesideOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        const QString aside = path() + ".unread";
        QFile::remove(aside);
        writeRaw(content);
        EigenschaftenState e;
        const Statistics::ReadResult r = Statistics::ReadStatistics(e, path());
        // known holds a value only when the file was read in this version, and it is passed on to
        // the write below.
        QCOMPARE(r.known.has_value(), !kept);
        e.LocalClientsProgPerHCache.addRow({"P1", "60", "1"});
        TextIO::KnownFile known = r.known;
        QVERIFY(Statistics::WriteStatistics(e, path(), &known));
        QVERIFY(readRaw().startsWith("Version 170\n"));
        QVERIFY(readRaw().contains("\nP1\n60\n1\n"));
        QCOMPARE(QFile::exists(aside), kept);
        if (!kept)
            return;
        QString copy;
        QVERIFY(TestSupport::readTextFile(aside, &copy));
        QCOMPARE(copy.toUtf8(), content);
        // A second write with the same known value must leave the aside copy byte for byte as it
        // was.
        QVERIFY(Statistics::WriteStatistics(e, path(), &known));
        QVERIFY(TestSupport::readTextFile(aside, &copy));
        QCOMPARE(copy.toUtf8(), content);
    }

    // Only "no such file" is a missing file, which the quit makes. Links the system refuses as a
    // loop (20 hops through a linked folder) are a file not read: the quit keeps it beside
    // first, and where it cannot (it cannot be read either), the file at their end stays as
    // it was and the write fails.
    void lookFailureIsNotMissing_data()
    {
        QTest::addColumn<bool>("chain");
        QTest::newRow("no such file") << false;
        QTest::newRow("20 hops through a linked folder") << true;
    }
    void lookFailureIsNotMissing()
    {
        QFETCH(bool, chain);
        QTemporaryDir dir;
        const QString file = dir.filePath("ProteinSentinel.statistics");
        const QString real = dir.filePath("real.statistics");
        const QByteArray old("Version 170\n1\nP1\n60\n1\n");
        QVERIFY(TextIO::writeFileAtomically(real, old));
        if (chain)
            QVERIFY(TestSupport::makeLinkChain(dir.path(), "ProteinSentinel.statistics", 20, "real.statistics"));
        EigenschaftenState e;
        const Statistics::ReadResult r = Statistics::ReadStatistics(e, file);
        // The 20-hop chain is reported as Unreadable, not Missing, so the write treats it as a
        // file that exists.
        QCOMPARE(r.fileRead, chain ? TextIO::RegularFileRead::Unreadable : TextIO::RegularFileRead::Missing);
        QVERIFY(!r.known);
        QCOMPARE(e.LocalClientsProgPerHCache.rowCount(), 0);

        QString error;
        TextIO::KnownFile known = r.known;
        // The write succeeds only in the plain missing case. With the chain it fails, because the
        // target can be neither read nor copied aside.
        QCOMPARE(Statistics::WriteStatistics(e, file, &known, &error), !chain);
        QByteArray now;
        QVERIFY(TestSupport::readFile(real, &now));
        // In both cases the file at the end of the chain is untouched.
        QCOMPARE(now, old);
        QCOMPARE(QFileInfo(file).isSymLink(), chain);
        QCOMPARE(QFile::exists(file), !chain);
        QVERIFY(!QFile::exists(file + ".unread"));
    }

    // A missing file leaves the cache as it was, whereas an existing empty file clears it.
    void missingFileKeepsCache()
    {
        EigenschaftenState e;
        e.LocalClientsProgPerHCache.addRow({"kept", "1", "1"});
        Statistics::ReadStatistics(e, path());
        QCOMPARE(e.LocalClientsProgPerHCache.rowCount(), 1);
    }

    void unwritableFolderFailsWithoutTouchingOldFile()
    {
        writeRaw("Version 170\n0\n");
        QString error;
        // This path uses an existing file as a folder, so the write cannot create it. It must
        // report an error and leave that file's content unchanged.
        QVERIFY(!Statistics::WriteStatistics(EigenschaftenState{}, m_dir.filePath("ProteinSentinel.statistics/nested"),
                                             nullptr, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readRaw(), QStringLiteral("Version 170\n0\n"));
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
