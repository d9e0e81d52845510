/*
 * Checks DateFunctions, which turns a moment given as seconds into text and tidies date strings
 * into German month names. Each test builds its moment from calendar fields through Clock and
 * compares the result with a fixed string. Formatting is checked per style number with an explicit
 * German locale, then with the locale chosen from the environment variables. Month-name conversion
 * and CleanDateString are checked on numeric, English, misspelt, upper-case and empty input.
 */
#include "platform/Clock.h"
#include "state/DateFunctions.h"

#include "support/TestSupport.h"

#include <QTest>

class TestDateFunctions : public QObject
{
    Q_OBJECT
    static double at(int y, int mo, int d, int h, int mi, int s)
    {
        // Returned as a double because FormatDateTimeString takes a double, so a test can add a
        // fraction of a second to the moment.
        return double(Clock::totalSecondsFromFields(QDate(y, mo, d), QTime(h, mi, s)));
    }

private Q_SLOTS:
    void styles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        // Wednesday, 4 March 2026, 07:05:09 in a German locale.
        QTest::newRow("0 long date and time") << 0 << "Mittwoch, 4. März 2026 07:05:09";
        QTest::newRow("1 long date") << 1 << "Mittwoch, 4. März 2026";
        QTest::newRow("2 long time") << 2 << "07:05:09";
        QTest::newRow("3 abbreviated date and short time") << 3 << "Mi., 4. März 2026 07:05";
        QTest::newRow("4 abbreviated date") << 4 << "Mi., 4. März 2026";
        // The short styles use a two-digit year, and day and month have leading zeros.
        QTest::newRow("5 short date and time") << 5 << "04.03.26 07:05";
        QTest::newRow("6 short date") << 6 << "04.03.26";
        QTest::newRow("7 short time") << 7 << "07:05";
        // Record form puts the German month name first and keeps seconds, whatever order the
        // locale uses.
        QTest::newRow("8 record form") << 8 << "März 4 07:05:09";
        // Style numbers outside 0 to 8, above or below, give an empty string, not an error.
        QTest::newRow("9 none") << 9 << "";
        QTest::newRow("-1 none") << -1 << "";
    }
    void styles()
    {
        QFETCH(int, style);
        QFETCH(QString, expected);
        const QLocale german(QLocale::German, QLocale::Germany);
        // The locale is passed in, so these rows do not depend on the environment the tests run
        // in.
        QCOMPARE(DateFunctions::FormatDateTimeString(at(2026, 3, 4, 7, 5, 9), style, german), expected);
    }

    // Dates follow the locale the system takes for dates (LC_ALL, else LC_TIME, else LANG);
    // where that names none, they are German like the rest of the program.
    void localeForDates_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected"); // Wednesday, 4 March 2026, style 1
        const QString german = QStringLiteral("Mittwoch, 4. März 2026");
        // LC_ALL wins even though both other variables name English; C names no language, so
        // German is used.
        QTest::newRow("LC_ALL=C") << QByteArray("C") << QByteArray("en_US.UTF-8") << QByteArray("en_US.UTF-8")
                                  << german;
        QTest::newRow("LANG=C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << german;
        QTest::newRow("LC_TIME=POSIX over an English LANG")
            << QByteArray() << QByteArray("POSIX") << QByteArray("en_US.UTF-8") << german;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << german;
        QTest::newRow("a name Qt does not know") << QByteArray() << QByteArray() << QByteArray("xx_YY") << german;
        // An English LC_TIME is used even though LANG is C, because LC_TIME comes before LANG.
        QTest::newRow("English for dates over LANG=C")
            << QByteArray() << QByteArray("en_US.UTF-8") << QByteArray("C") << "Wednesday, March 4, 2026";
        QTest::newRow("LC_ALL over LC_TIME")
            << QByteArray("fr_FR.UTF-8") << QByteArray("de_DE.UTF-8") << QByteArray() << "mercredi 4 mars 2026";
    }
    void localeForDates()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
        const TestSupport::LocaleVariables locale(all, time, lang);
        // No locale is passed here, so the result shows the locale taken from the three variables
        // given just above.
        QCOMPARE(DateFunctions::FormatDateTimeString(at(2026, 3, 4, 7, 5, 9), 1), expected);
    }

    void recordFormOtherMoments()
    {
        QCOMPARE(DateFunctions::FormatDateTimeString(at(2026, 12, 12, 23, 59, 0), 8),
                 QStringLiteral("Dezember 12 23:59:00"));
        // The added 0.7 seconds is dropped, not rounded: the time stays at 00:00:00.
        QCOMPARE(DateFunctions::FormatDateTimeString(at(2026, 1, 31, 0, 0, 0) + 0.7, 8),
                 QStringLiteral("Januar 31 00:00:00"));
        // Month numbers outside 1 to 12 give an empty string.
        QCOMPARE(DateFunctions::ConvertMonthToString(0), QString());
        QCOMPARE(DateFunctions::ConvertMonthToString(13), QString());
        QCOMPARE(DateFunctions::ConvertMonthToString(5), QStringLiteral("Mai"));
    }

    void cleanDateString_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one-digit month") << "3 14 10:00:00"
                                         << "März 14 10:00:00";
        // A two-character month field, here "10" and below " 7", leaves two blanks before the day;
        // a one-digit month leaves one.
        QTest::newRow("two-digit month") << "10 14 10:00:00"
                                         << "Oktober  14 10:00:00";
        QTest::newRow("blank and digit") << " 7 1 10:00:00"
                                         << "Juli  1 10:00:00";
        // A lone digit still becomes a month name with a trailing blank.
        QTest::newRow("lone digit") << "5"
                                    << "Mai ";
        QTest::newRow("english") << "March 4 07:05:09"
                                 << "März 4 07:05:09";
        QTest::newRow("any case") << "mArCh 4"
                                  << "März 4";
        QTest::newRow("german stays") << "März 4"
                                      << "März 4";
        // As the row name says, the character 0x8A is taken as ä, so the name comes out as März.
        QTest::newRow("mac roman ä") << QString("M") + QChar(0x8A) + "rz 4"
                                     << "März 4";
        QTest::newRow("misspelt") << "Feburary 2"
                                  << "Februar 2";
        QTest::newRow("capitals") << "DEZEMBER 24"
                                  << "Dezember 24";
        QTest::newRow("may") << "May 9 01:02:03"
                             << "Mai 9 01:02:03";
        // A ten-digit count beginning 38 is left as it is, while one beginning 12 has those two
        // digits read as December.
        QTest::newRow("seconds of this era") << "3849123456"
                                             << "3849123456";
        QTest::newRow("seconds beginning 12") << "1234567890"
                                              << "Dezember 34567890";
        QTest::newRow("dash") << "-"
                              << "-";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanDateString()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(DateFunctions::CleanDateString(input), expected);
    }
};

QTEST_GUILESS_MAIN(TestDateFunctions)
#include "tst_datefunctions.moc"
