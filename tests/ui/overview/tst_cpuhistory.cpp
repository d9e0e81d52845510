/*
 * Exercises FensterCPUHistory: the static drawGraph, painted onto off-screen images, and the
 * drawer widget opened inside a host window. render paints a history onto a black-filled image and
 * hands back the period label that drawGraph returns. at, near and countGrey read the result back
 * by pixel colour, so the expectations are checks on the colours and places of the grid, edges,
 * graph line and grey notice. init resets the shared Eigenschaften before each test because the
 * drawer test reads CPUUsageHistory from it.
 */
#include "app/App.h"
#include "state/Eigenschaften.h"
#include "ui/overview/FensterCPUHistory.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Written without an alpha byte; at() masks the alpha away, so pixels compare equal to these
// 24-bit values.
const QRgb White = 0xFFFFFF, Grid = 0xE6E6E6, Red = 0xE67878, Blue = 0x6464E6;

QImage render(int w, int h, const QList<qint32> &history, QString *period = nullptr)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Black is a colour drawGraph never paints in these checks, so any pixel it leaves untouched
    // cannot pass as white, grid, red or blue.
    image.fill(Qt::black);
    QPainter g(&image);
    const QString p = FensterCPUHistory::drawGraph(g, w, h, history);
    g.end();
    if (period)
        *period = p;
    return image;
}

uint at(const QImage &image, int x, int y)
{
    // QImage::pixel returns ARGB with the alpha set to 0xFF; masking it off allows comparison
    // against the RGB constants above.
    return image.pixel(x, y) & 0xFFFFFF;
}

// Whether a pixel of the colour lies within `radius` of (x, y).
bool near(const QImage &image, int x, int y, QRgb colour, int radius = 2)
{
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx)
            if (image.rect().contains(xx, yy) && at(image, xx, yy) == colour)
                return true;
    return false;
}

int countGrey(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Counts neutral greys strictly between 150 and 225: white (255), black (0) and the
            // grid grey (0xE6 = 230) all fall outside, so only the notice's grey text is counted.
            if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 225 && qRed(c) > 150)
                ++n;
        }
    return n;
}

} // namespace

class TestCPUHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetEigenschaften(); }

    void emptyAndSingleDrawGridAndNotice_data()
    {
        QTest::addColumn<QList<qint32>>("history");
        QTest::newRow("empty") << QList<qint32>{};
        QTest::newRow("one point") << QList<qint32>{40};
    }
    void emptyAndSingleDrawGridAndNotice()
    {
        QFETCH(QList<qint32>, history);
        // Preset so that an empty result proves drawGraph returned an empty label rather than
        // leaving the string untouched.
        QString period = "unchanged";
        const QImage image = render(485, 170, history, &period);
        QVERIFY(period.isEmpty());
        // (60, 50) lies off every grid line: 50 is not a multiple of 17 and 60 is not one of the
        // vertical lines.
        QCOMPARE(at(image, 60, 50), uint(White));
        // Horizontal lines every 17 pixels, vertical ones at 0, 121, 242, 363.
        QCOMPARE(at(image, 60, 17), uint(Grid));
        QCOMPARE(at(image, 60, 34), uint(Grid));
        QCOMPARE(at(image, 121, 50), uint(Grid));
        QCOMPARE(at(image, 363, 50), uint(Grid));
        QCOMPARE(at(image, 0, 50), uint(Grid));
        // Red right and bottom edges.
        QCOMPARE(at(image, 484, 50), uint(Red));
        QCOMPARE(at(image, 50, 169), uint(Red));
        // The grey notice, and no graph line.
        QVERIFY(countGrey(image) > 50);
        // Samples row 120 every 7 pixels; a graph line across the canvas would pass through that
        // row.
        for (int x = 5; x < 480; x += 7)
            QVERIFY(at(image, x, 120) != uint(Blue));
    }

    void periodLabel_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("period");
        // The expected labels equal the point count divided by twelve, in hours with a decimal
        // comma: 2 gives 0,17, 13 gives 1,08, 105120 gives 8760,0.
        QTest::newRow("two") << 2 << "0,17 h";
        QTest::newRow("twelve") << 12 << "1,0 h";
        QTest::newRow("thirteen") << 13 << "1,08 h";
        QTest::newRow("a year") << 105120 << "8760,0 h";
    }
    void periodLabel()
    {
        QFETCH(int, points);
        QFETCH(QString, period);
        QList<qint32> history;
        for (int i = 0; i < points; ++i)
            history.append((i * 37) % 101);
        QString got;
        render(485, 170, history, &got);
        QCOMPARE(got, period);
    }

    void lineFromOldestToNewest()
    {
        QString period;
        const QImage image = render(485, 170, {0, 100}, &period);
        QCOMPARE(period, QString("0,17 h"));
        // From (0, 170) to (485, 0): its middle is near (242, 85).
        QVERIFY(near(image, 242, 85, Blue));
        // On the line from (0, 170) to (485, 0), x = 100 gives y = 170 - 170 * 100 / 485, about
        // 135.
        QVERIFY(near(image, 100, 135, Blue));
        // A drawn graph shows no grey notice.
        QCOMPARE(countGrey(image), 0);
    }

    void outOfRangeAndNarrowCanvasesDoNotFail()
    {
        // Values beyond the scale leave the canvas; a canvas under 100 pixels still has
        // its grid edges (no division by zero); a canvas of no size draws nothing harmful.
        QString period;
        QImage image = render(50, 40, {150, -20, 100000, std::numeric_limits<qint32>::min()}, &period);
        // Four points give 4 / 12 h, shown as 0,33 h, whatever the values.
        QCOMPARE(period, QString("0,33 h"));
        QCOMPARE(at(image, 0, 20), uint(Grid));
        // These two calls only need to return without crashing.
        render(1, 1, {1, 2, 3});
        render(0, 0, {1, 2, 3});
    }

    void drawerShowsThePeriod()
    {
        App app;
        QWidget host;
        new QVBoxLayout(&host);
        // Set before opening, because the drawer reads the history from Eigenschaften.
        Eigenschaften.CPUUsageHistory = {10, 20, 30};
        FensterCPUHistory *drawer = FensterCPUHistory::openIn(&host);
        QVERIFY(FensterCPUHistory::ifOpen());
        // The time label stays "-" until the drawer has been painted at its real size.
        QCOMPARE(drawer->StaticText_Time->text(), QString("-"));
        QCOMPARE(drawer->StaticText_CPU100->text(), QString("100 % "));
        QCOMPARE(drawer->StaticText_CPU0->text(), QString("0 % "));
        host.resize(540, 220);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // QTRY polls because the label changes only after the exposed window has painted; three
        // points give 0,25 h.
        QTRY_COMPARE(drawer->StaticText_Time->text(), QString("0,25 h"));
        QVERIFY(drawer->Canvas_CPU->width() > 400);
        Eigenschaften.CPUUsageHistory.append(40);
        // Appending alone does not redraw; refreshGraph makes the drawer take up the fourth point.
        drawer->refreshGraph();
        QTRY_COMPARE(drawer->StaticText_Time->text(), QString("0,33 h"));
        // openIn returns the drawer that is already open instead of making a second one.
        QCOMPARE(FensterCPUHistory::openIn(&host), drawer);
        drawer->close();
        QVERIFY(!FensterCPUHistory::ifOpen());
        // Once closed, ifOpen yields nullptr.
        QCOMPARE(FensterCPUHistory::ifOpen(), nullptr);
    }
};

QTEST_MAIN(TestCPUHistory)
#include "tst_cpuhistory.moc"
