/*
 * Checks the clock seam, which counts whole seconds from an epoch that totalSecondsFromFields maps
 * to zero, with the Unix start at EpochOffset1904, and reads local wall-clock fields both ways. A
 * fixed now set by setFixedNow drives both nowTotalSeconds and steadyMilliseconds and is moved by
 * advance until std::nullopt gives the real clocks back; even absurd inputs must still give a
 * valid date.
 */
#include "platform/Clock.h"

#include <QTest>

class TestClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clearing after every test keeps a frozen now from leaking into the next, where the
    // real-clock checks would fail.
    void cleanup() { Clock::setFixedNow(std::nullopt); }

    void epochFieldsRoundTrip()
    {
        QCOMPARE(Clock::totalSecondsFromFields(QDate(1904, 1, 1), QTime(0, 0)), qint64(0));
        QCOMPARE(Clock::totalSecondsFromFields(QDate(1970, 1, 1), QTime(0, 0)), Clock::EpochOffset1904);
        const qint64 s = Clock::totalSecondsFromFields(QDate(2026, 3, 4), QTime(7, 5, 9));
        const QDateTime f = Clock::fieldsFromTotalSeconds(double(s));
        QCOMPARE(f.date(), QDate(2026, 3, 4));
        QCOMPARE(f.time(), QTime(7, 5, 9));
        // Fractions are dropped, never rounded up into the next second.
        QCOMPARE(Clock::fieldsFromTotalSeconds(double(s) + 0.9).time(), QTime(7, 5, 9));
    }

    void localWallClockNotShiftedByZone()
    {
        // The local fields are what counts, whatever the time zone.
        const QDateTime local(QDate(2026, 7, 1), QTime(12, 0), Qt::LocalTime);
        QCOMPARE(Clock::fieldsFromTotalSeconds(double(Clock::totalSecondsFromLocal(local))).time(), QTime(12, 0));
    }

    void fixedNowAndAdvance()
    {
        Clock::setFixedNow(1000);
        QCOMPARE(Clock::nowTotalSeconds(), qint64(1000));
        // The steady clock follows the fixed now in milliseconds: 1000 s gives 1000000 ms, and
        // after advance(30) 1030 s gives 1030000 ms.
        QCOMPARE(Clock::steadyMilliseconds(), qint64(1000000));
        Clock::advance(30);
        QCOMPARE(Clock::nowTotalSeconds(), qint64(1030));
        QCOMPARE(Clock::steadyMilliseconds(), qint64(1030000));
        Clock::setFixedNow(std::nullopt);
        QVERIFY(Clock::nowTotalSeconds() > Clock::totalSecondsFromFields(QDate(2020, 1, 1), QTime(0, 0)));
        const qint64 steady = Clock::steadyMilliseconds();
        QVERIFY(Clock::steadyMilliseconds() >= steady);
    }

    void absurdValuesDoNotCrash()
    {
        QVERIFY(Clock::fieldsFromTotalSeconds(1e300).isValid());
        QVERIFY(Clock::fieldsFromTotalSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
