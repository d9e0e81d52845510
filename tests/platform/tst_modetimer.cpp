/*
 * Checks ModeTimer's modes as the cases use them: mode 1 fires once and falls back to mode 0,
 * while mode 2 repeats until it is set to 0.
 */
#include "platform/ModeTimer.h"

#include <QSignalSpy>
#include <QTest>

class TestModeTimer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleShotReturnsToOff()
    {
        ModeTimer t;
        t.setInterval(1);
        QSignalSpy fired(&t, &QTimer::timeout);
        t.setMode(1);
        QTRY_COMPARE(fired.size(), 1);
        QCOMPARE(t.mode(), 0);
        QVERIFY(!t.isActive());
    }

    void repeatingKeepsRunningAndIsNotRestartedBySameMode()
    {
        ModeTimer t;
        // A precise timer with a minute-long period keeps remainingTime steady enough that the 100
        // ms wait shows as a drop and restart shows as a rise.
        t.setTimerType(Qt::PreciseTimer);
        t.setInterval(60000);
        t.setMode(2);
        QVERIFY(t.isActive());
        QTest::qWait(100);
        const int before = t.remainingTime();
        t.setMode(2); // already running: the period goes on
        QVERIFY(t.remainingTime() <= before);
        t.restart(); // a fresh period
        QVERIFY(t.remainingTime() > before);
        t.setMode(0);
        QVERIFY(!t.isActive());
        t.restart(); // off stays off
        QVERIFY(!t.isActive());
    }
};

QTEST_GUILESS_MAIN(TestModeTimer)
#include "tst_modetimer.moc"
