/*
 * Table-driven checks of Numbers: Val reads the leading number after blanks and gives 0 where none
 * is read, ValInt and the toInt conversions clamp to the integer range, and Format fills a digit
 * pattern using German or record marks.
 */
#include "platform/Numbers.h"

#include <QTest>
#include <limits>

class TestNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("plain") << "170" << 170.0;
        QTest::newRow("leading blanks") << "  \t42xyz" << 42.0;
        QTest::newRow("sign") << "-12.5" << -12.5;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("decimal only") << ".25" << 0.25;
        QTest::newRow("trailing dot") << "3." << 3.0;
        // A sign with no digits after it reads as 0, just as an empty text does.
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("comma stops") << "1,5" << 1.0;
        // Val reads no exponent, so the 'e' ends the number and 1e5 gives 1.
        QTest::newRow("exponent not read") << "1e5" << 1.0;
        QTest::newRow("progress line") << "37%" << 37.0;
        QTest::newRow("cr at end") << "15\r" << 15.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Numbers::Val(text), expected);
    }

    void saturation()
    {
        // Twenty digits overflow qint32, so ValInt clamps to the limit on the sign's side rather
        // than wrapping.
        QCOMPARE(Numbers::ValInt(u"99999999999999999999"), std::numeric_limits<qint32>::max());
        QCOMPARE(Numbers::ValInt(u"-99999999999999999999"), std::numeric_limits<qint32>::min());
        QCOMPARE(Numbers::toInt64(1e30), std::numeric_limits<qint64>::max());
        // NaN has no integer value and turns into 0, while -3.9 is truncated toward zero rather
        // than floored.
        QCOMPARE(Numbers::toInt32(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(Numbers::toInt32(-3.9), -3);
    }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero #") << 0.0 << "#" << true << "0";
        QTest::newRow("whole #") << 3456789.0 << "#" << true << "3456789";
        QTest::newRow("rounds #") << 2.5 << "#" << true << "3";
        QTest::newRow("negative") << -12.0 << "#" << true << "-12";
        // -0.2 rounds to zero and loses its sign, giving 0 rather than -0.
        QTest::newRow("negative zero") << -0.2 << "#" << true << "0";
        QTest::newRow("grouping german") << 1234567.0 << "#,###" << true << "1.234.567";
        QTest::newRow("grouping record") << 1234567.0 << "#,###" << false << "1,234,567";
        // German marks put a comma before the decimals, and the expected rounding of 12.345 to two
        // places is 12,35.
        QTest::newRow("decimals") << 12.345 << "#.00" << true << "12,35";
        QTest::newRow("optional decimals") << 12.5 << "#.##" << true << "12,5";
        QTest::newRow("optional decimals record") << 12.5 << "#.##" << false << "12.5";
        QTest::newRow("no decimals left") << 12.0 << "#.##" << true << "12";
        QTest::newRow("two digits") << 7.0 << "00\\:" << true << "07:";
        // A 0 makes its digit place and every place after it required, so 7 under 0# is padded to
        // 07 while #0 gives 7.
        QTest::newRow("required from first zero") << 7.0 << "0#" << true << "07";
        QTest::newRow("optional before zero") << 7.0 << "#0" << true << "7";
        QTest::newRow("three wide") << 5.0 << "0##" << true << "005";
        QTest::newRow("wider than pattern") << 1234.0 << "0#" << true << "1234";
        // A backslash makes the next character literal, so the blanks around the number stay.
        QTest::newRow("day blank") << 4.0 << "\\ #0\\ " << true << " 4 ";
        QTest::newRow("literal suffix") << 50.0 << "#\\%" << true << "50%";
        QTest::newRow("literal percent") << 5.0 << "# %" << true << "5 %";
        // An infinite value formats as 0.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "#" << true << "0";
        QTest::newRow("big") << 3.3e9 << "#" << true << "3300000000";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(bool, german);
        QFETCH(QString, expected);
        QCOMPARE(Numbers::Format(value, pattern, german ? Numbers::Marks::German : Numbers::Marks::Record), expected);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
