#include "platform/CharacterLocale.h"

#include <QTest>

#include <clocale>
#include <cwchar>

namespace {

// The categories other than the character type, which keep what the environment set.
const int OtherCategories[] = {LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES};

QByteArray localeOf(int category)
{
    return std::setlocale(category, nullptr);
}

} // namespace

// The start's character type: UTF-8 whatever the environment sets, every other category as the
// environment has it.
class TestCharacterLocale : public QObject
{
    Q_OBJECT
    QHash<QByteArray, QByteArray> m_saved;

    static const QList<QByteArray> &variables()
    {
        static const QList<QByteArray> names{"LANG", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LANGUAGE"};
        return names;
    }

private Q_SLOTS:
    void init()
    {
        for (const QByteArray &name : variables()) {
            if (qEnvironmentVariableIsSet(name.constData()))
                m_saved.insert(name, qgetenv(name.constData()));
            qunsetenv(name.constData());
        }
    }
    void cleanup()
    {
        for (const QByteArray &name : variables()) {
            if (m_saved.contains(name))
                qputenv(name.constData(), m_saved.value(name));
            else
                qunsetenv(name.constData());
        }
        m_saved.clear();
        std::setlocale(LC_ALL, "C");
    }

    void utf8CharacterType_data()
    {
        QTest::addColumn<QByteArray>("environment"); // NAME=value pairs, blank-separated
        QTest::addColumn<QByteArray>("characterType");
        QTest::newRow("no locale at all") << QByteArray() << QByteArray("C.UTF-8");
        QTest::newRow("LANG=C") << QByteArray("LANG=C") << QByteArray("C.UTF-8");
        QTest::newRow("LC_ALL=POSIX") << QByteArray("LC_ALL=POSIX LANG=C.UTF-8") << QByteArray("C.UTF-8");
        QTest::newRow("LC_CTYPE=C under LANG=C.UTF-8")
            << QByteArray("LANG=C.UTF-8 LC_CTYPE=C") << QByteArray("C.UTF-8");
        QTest::newRow("UTF-8 already") << QByteArray("LANG=C.UTF-8") << QByteArray("C.UTF-8");
        // Not installed on a plain system (then C.UTF-8), or installed in UTF-8 as named.
        QTest::newRow("a locale that may not be installed")
            << QByteArray("LANG=xx_YY.ISO-8859-1 LC_NUMERIC=C") << QByteArray();
    }
    void utf8CharacterType()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, characterType);
        for (const QByteArray &pair : environment.split(' ')) {
            if (const qsizetype at = pair.indexOf('='); at > 0)
                qputenv(pair.left(at).constData(), pair.mid(at + 1));
        }
        // What the application object does when it is made.
        std::setlocale(LC_ALL, "");
        QHash<int, QByteArray> others;
        for (int category : OtherCategories)
            others.insert(category, localeOf(category));

        const QByteArray result = CharacterLocale::useUtf8();
        QCOMPARE(result, localeOf(LC_CTYPE));
        if (!characterType.isEmpty())
            QCOMPARE(result, characterType);
        QVERIFY(CharacterLocale::isUtf8());
        // What Xlib does with a window title: the C library reads its UTF-8 bytes as one letter.
        std::mbstate_t state{};
        wchar_t letter = 0;
        QCOMPARE(std::mbrtowc(&letter, "\xc3\x9c", 2, &state), size_t(2));
        QCOMPARE(int(letter), 0xDC);
        for (int category : OtherCategories)
            QCOMPARE(localeOf(category), others.value(category));
    }
};

QTEST_GUILESS_MAIN(TestCharacterLocale)
#include "tst_characterlocale.moc"
