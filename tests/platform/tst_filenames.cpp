/*
 * Checks that FileNames turns any byte path into a QString and back without losing a byte. The
 * string from fromBytes must come back as the same bytes through both toBytes and encodeName.
 * carriesRawBytes tells whether the input held bytes that are not valid UTF-8, and for valid input
 * the string must equal a plain UTF-8 decode. displayName shows carried bytes as Latin-1 letters,
 * and encodeName gives empty bytes for a path holding a NUL.
 */
#include "platform/FileNames.h"

#include <QStringDecoder>
#include <QTest>

// Paths keep their bytes: whatever a file or the system gave comes back as the same bytes.
class TestFileNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("raw"); // carries bytes that are not valid UTF-8
        QTest::newRow("ascii") << QByteArray("/home/anna/fah/client.cfg") << false;
        QTest::newRow("utf-8") << QByteArray("/home/j\xc3\xbcrgen/F@H \xe2\x82\xac/client.cfg") << false;
        QTest::newRow("four-byte utf-8") << QByteArray("/x/\xf0\x9f\x98\x80/client.cfg") << false;
        QTest::newRow("latin-1 folder") << QByteArray("/home/j\xfcrgen/Rechner \xe4/client.cfg") << true;
        QTest::newRow("latin-1 next to utf-8") << QByteArray("/\xc3\xa4/\xe4/client.cfg") << true;
        QTest::newRow("overlong form") << QByteArray("/\xc0\xaf/client.cfg") << true;
        QTest::newRow("encoded surrogate") << QByteArray("/\xed\xb2\x80/client.cfg") << true;
        QTest::newRow("above U+10FFFF") << QByteArray("/\xf4\x90\x80\x80/client.cfg") << true;
        QTest::newRow("cut sequence at the end") << QByteArray("/x/\xe2\x82") << true;
        QTest::newRow("lone continuation") << QByteArray("/\x80\xbf/client.cfg") << true;
        QTest::newRow("bytes never in utf-8") << QByteArray("/\xfe\xff\xf5/client.cfg") << true;
        // The four bytes encode U+10080, which UTF-16 holds as a surrogate pair; its low half must
        // still read as part of that letter, and only the trailing 0xE4 counts as a carried byte.
        QTest::newRow("pair whose low half lies in the carried range")
            << QByteArray("/\xf0\x90\x82\x80\xe4") << true; // U+10080, then a Latin-1 byte
        QTest::newRow("byte order mark inside a name") << QByteArray("/x/\xef\xbb\xbf"
                                                                     "F@H/client.cfg")
                                                       << false;
        QTest::newRow("byte order mark first") << QByteArray("\xef\xbb\xbf/x/client.cfg") << false;
        QTest::newRow("byte order marks only") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, raw);
        const QString path = FileNames::fromBytes(bytes);
        QCOMPARE(FileNames::toBytes(path), bytes);
        QCOMPARE(FileNames::encodeName(path), bytes);
        QCOMPARE(FileNames::carriesRawBytes(path), raw);
        // ConvertInitialBom keeps a leading byte order mark as a letter instead of dropping it, so
        // the rows that start with marks compare equal.
        if (!raw)
            QCOMPARE(path, QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(bytes));
    }

    void displayNameShowsLatin1()
    {
        const QString path = FileNames::fromBytes("/home/j\xfcrgen/\xc3\xa4/client.cfg");
        QCOMPARE(FileNames::displayName(path), QString::fromUtf8("/home/jürgen/ä/client.cfg"));
        QCOMPARE(FileNames::displayName(QStringLiteral("/plain")), QStringLiteral("/plain"));
    }

    // A NUL would cut the name short into another file's: such a path names no file.
    void nulNamesNoFile()
    {
        // The explicit length of 23 keeps the NUL and everything after it, where a plain literal
        // would end at the NUL.
        const QByteArray bytes("/etc/passwd\0/client.cfg", 23);
        const QString path = FileNames::fromBytes(bytes);
        QCOMPARE(FileNames::toBytes(path), bytes);
        QVERIFY(FileNames::encodeName(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
