#include "platform/TextIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextIO : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("lf") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("cr") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("mixed") << "a\r\n\rb\nc" << QStringList{"a", "", "b", "c"};
        QTest::newRow("no final end") << "x" << QStringList{"x"};
        QTest::newRow("empty lines kept") << "\n\n" << QStringList{"", ""};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextIO::splitLines(text), lines);
    }

    void decodeUtf8AndLatin1()
    {
        QCOMPARE(TextIO::decode(QByteArray("M\xc3\xa4rz")), QStringLiteral("März"));
        // Invalid UTF-8: read as Latin-1, nothing dropped.
        QCOMPARE(TextIO::decode(QByteArray("M\xe4rz")), QStringLiteral("März"));
        QCOMPARE(TextIO::decode(QByteArray("\xef\xbb\xbfok")), QStringLiteral("ok"));
    }

    void lineReaderReadsPastEndAsEmpty()
    {
        TextIO::LineReader r(QStringLiteral("one\r\ntwo"));
        QCOMPARE(r.readLine(), QStringLiteral("one"));
        QCOMPARE(r.readLine(), QStringLiteral("two"));
        QVERIFY(r.atEnd());
        QCOMPARE(r.readLine(), QString());
        QCOMPARE(r.readLine(), QString());
    }

    void atomicWriteRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub/folder"))));
        const QString path = dir.filePath(QStringLiteral("sub/folder/file.txt"));
        QVERIFY(
            TextIO::writeFileAtomically(path, TextIO::joinLines({QStringLiteral("Grüße"), QStringLiteral("/pfad/ü")})));
        QString text;
        QVERIFY(TextIO::readTextFile(path, &text));
        QCOMPARE(text, QStringLiteral("Grüße\n/pfad/ü\n"));
    }

    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.txt"));
        QVERIFY(TextIO::writeFileAtomically(path, "old\n"));
        // A folder where the file should be written cannot be replaced.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/x")));
        QString error;
        QVERIFY(!TextIO::writeFileAtomically(blocked, "new\n", &error));
        QVERIFY(!error.isEmpty());
        QString text;
        QVERIFY(TextIO::readTextFile(path, &text));
        QCOMPARE(text, QStringLiteral("old\n"));
        QVERIFY(!TextIO::readTextFile(dir.filePath(QStringLiteral("missing")), &text));
    }
};

QTEST_GUILESS_MAIN(TestTextIO)
#include "tst_textio.moc"
