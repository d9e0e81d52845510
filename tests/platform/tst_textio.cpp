#include "platform/TextIO.h"
#include "support/LinkChain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A file that grows while it is read: this program's read stands in front of the C library's
// and, before the chosen read of the chosen file (told apart by device and inode), appends
// bytes to that file, so the file is larger at that read than it was at the look before it.
namespace {
struct Growth
{
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray path;
    int atRead = 0; // 1 = before the first read of the file; 0 = off
    QByteArray appended;
    int reads = 0;
};
Growth g_growth;
} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(::dlsym(RTLD_NEXT, "read"));
    struct stat st = {};
    if (g_growth.atRead > 0 && ::fstat(fd, &st) == 0 && st.st_dev == g_growth.device && st.st_ino == g_growth.inode &&
        ++g_growth.reads == g_growth.atRead) {
        const int append = ::open(g_growth.path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (append >= 0) {
            if (::write(append, g_growth.appended.constData(), size_t(g_growth.appended.size())) !=
                g_growth.appended.size())
                g_growth.appended.clear(); // the test sees that nothing was appended
            ::close(append);
        }
    }
    return real(fd, buffer, size);
}

Q_DECLARE_METATYPE(TextIO::RegularFileRead)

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
        QVERIFY(TestSupport::readTextFile(path, &text));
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
        QVERIFY(TestSupport::readTextFile(path, &text));
        QCOMPARE(text, QStringLiteral("old\n"));
        QVERIFY(!TestSupport::readTextFile(dir.filePath(QStringLiteral("missing")), &text));
    }

    // A regular file within the limit at the look before reading, which grows while it is
    // read: beyond the limit it is TooLarge and hands back no bytes (whether it grew before
    // the first read or after the first buffer); within the limit it is read as it is then.
    void regularFileGrowingWhileRead_data()
    {
        QTest::addColumn<int>("size"); // at the look
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<int>("growth");
        QTest::addColumn<int>("atRead"); // the read before which the file grows
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("at the limit, grows before the first read") << 10 << 10 << 5 << 1 << true;
        QTest::newRow("at the limit, grows after the first buffer") << 5000 << 5000 << 1 << 2 << true;
        QTest::newRow("grows by one byte past the limit") << 9 << 10 << 2 << 1 << true;
        QTest::newRow("grows and stays within the limit") << 10 << 20 << 5 << 1 << false;
    }
    void regularFileGrowingWhileRead()
    {
        QFETCH(int, size);
        QFETCH(int, maxBytes);
        QFETCH(int, growth);
        QFETCH(int, atRead);
        QFETCH(bool, tooLarge);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("client.cfg"));
        const QByteArray start(size, 'a');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(start), qint64(size));
        }
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        g_growth = Growth{st.st_dev, st.st_ino, QFile::encodeName(path), atRead, QByteArray(growth, 'b'), 0};

        QByteArray bytes("left from before");
        const TextIO::RegularFileRead outcome = TextIO::readRegularFile(path, maxBytes, &bytes);
        const Growth happened = g_growth;
        g_growth = Growth{};
        QCOMPARE(int(happened.appended.size()), growth); // the file did grow
        QVERIFY(happened.reads >= atRead);
        QCOMPARE(QFileInfo(path).size(), qint64(size + growth));
        if (tooLarge) {
            QCOMPARE(outcome, TextIO::RegularFileRead::TooLarge);
            QCOMPARE(bytes, QByteArray());
        } else {
            QCOMPARE(outcome, TextIO::RegularFileRead::Ok);
            QCOMPARE(bytes, start + happened.appended);
        }
    }

    // Only "no such file" is a missing file. A path the system could not look at (a loop of
    // links, a part that is not a folder, a name too long) is a file not read, and a file not
    // read is never written over unless it was kept beside first: replaceKnownFile refuses
    // where it cannot copy it, and leaves everything as it was; where there is no file (and
    // its folder is there), it writes a new one.
    void lookFailureIsNotMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TextIO::RegularFileRead>("read");
        using R = TextIO::RegularFileRead;
        QTest::newRow("no such file") << "none" << R::Missing;
        QTest::newRow("no such folder") << "no folder" << R::Missing;
        QTest::newRow("link to nothing") << "dangling" << R::Missing;
        QTest::newRow("20 hops through a linked folder (a loop to the system)") << "chain" << R::Unreadable;
        QTest::newRow("link to itself") << "self" << R::Unreadable;
        QTest::newRow("below a regular file") << "below file" << R::Unreadable;
        QTest::newRow("name too long") << "long name" << R::Unreadable;
    }
    void lookFailureIsNotMissing()
    {
        QFETCH(QString, kind);
        QFETCH(TextIO::RegularFileRead, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString real = dir.filePath(QStringLiteral("real.prefs"));
        QVERIFY(TextIO::writeFileAtomically(real, "Version 170\nID4711\n"));
        QString path = dir.filePath(QStringLiteral("ProteinSentinel.prefs"));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "no folder")
            path = dir.filePath(QStringLiteral("gone/ProteinSentinel.prefs"));
        else if (kind == "dangling")
            QVERIFY(::symlink("gone.prefs", native.constData()) == 0);
        else if (kind == "chain")
            QVERIFY(TestSupport::makeLinkChain(dir.path(), QStringLiteral("ProteinSentinel.prefs"), 20,
                                               QStringLiteral("real.prefs")));
        else if (kind == "self")
            QVERIFY(::symlink("ProteinSentinel.prefs", native.constData()) == 0);
        else if (kind == "below file")
            path = real + QStringLiteral("/ProteinSentinel.prefs");
        else if (kind == "long name")
            path = dir.filePath(QString(300, u'p'));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        QByteArray bytes("left from before");
        QCOMPARE(TextIO::readRegularFile(path, 1 << 20, &bytes, TextIO::LinkPolicy::Follow), read);
        QCOMPARE(bytes, QByteArray());

        const bool missing = read == TextIO::RegularFileRead::Missing;
        const bool writable = missing && kind != "no folder";
        QString error;
        TextIO::KnownFile known;
        QCOMPARE(TextIO::replaceKnownFile(path, "new\n", &known, 1 << 20, &error), writable);
        QCOMPARE(error.isEmpty(), writable);
        QCOMPARE(known.has_value(), writable);
        QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        if (writable) {
            QByteArray written;
            QCOMPARE(TextIO::readRegularFile(path, 1 << 20, &written, TextIO::LinkPolicy::Follow),
                     TextIO::RegularFileRead::Ok);
            QCOMPARE(written, QByteArray("new\n"));
            after.removeOne(kind == "dangling" ? QStringLiteral("gone.prefs")
                                               : QStringLiteral("ProteinSentinel.prefs"));
        }
        QCOMPARE(after, before);
        QByteArray kept;
        QVERIFY(TestSupport::readFile(real, &kept));
        QCOMPARE(kept, QByteArray("Version 170\nID4711\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextIO)
#include "tst_textio.moc"
