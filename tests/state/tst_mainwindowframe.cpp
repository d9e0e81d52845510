/*
 * Table-driven tests for MainWindowFrame's pure helpers: place, which corrects a stored window
 * frame against a screen size and says which of top, width, height and left to apply, plus
 * sortColumn and opacity. Each data function builds rows that the matching test function fetches
 * by column name, so the column names and types in a data function and its test must agree. Values
 * that are not applied are written in the tables as the sentinel No and turned into empty
 * optionals before they are compared.
 */
#include "state/MainWindowFrame.h"

#include <QTest>
#include <limits>

using MainWindowFrame::Frame;
using MainWindowFrame::Placement;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// The lowest int marks an empty optional in the int columns, so no table can expect that value
// itself to be applied.
constexpr int No = std::numeric_limits<int>::min(); // "not applied" in the table
std::optional<int> opt(int v)
{
    // Maps the sentinel to nullopt and every other value to an engaged optional, so QCOMPARE
    // checks both presence and value.
    return v == No ? std::nullopt : std::optional<int>(v);
}
} // namespace

class TestMainWindowFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The stored frame, the screen, the corrected values written back, and what is applied.
    void place_data()
    {
        QTest::addColumn<Frame>("stored");
        QTest::addColumn<QSize>("screen");
        // The corrected frame is what is written back even when a value is not applied; the
        // wider-than-screen row keeps left -360 there.
        QTest::addColumn<Frame>("corrected");
        QTest::addColumn<QList<int>>("applied"); // top, width, height, left (No: not applied)

        const QSize s1280(1280, 1024);
        QTest::newRow("all unset: top 44, the rest the window's own")
            << Frame{0, 0, 0, 0} << s1280 << Frame{44, 0, 0, 0} << QList<int>{44, No, No, No};
        QTest::newRow("a stored frame on the screen")
            << Frame{100, 200, 440, 151} << s1280 << Frame{100, 200, 440, 151} << QList<int>{100, 440, 151, 200};
        // Left 0 stays unapplied, as in the all-zero first row, while the other three values are
        // applied.
        QTest::newRow("left 0 is never applied")
            << Frame{100, 0, 440, 151} << s1280 << Frame{100, 0, 440, 151} << QList<int>{100, 440, 151, No};
        // Left moves so the window ends at the screen's right edge: 1280 - 440 = 840.
        QTest::newRow("left beyond the screen: ends at its right edge")
            << Frame{100, 3000, 440, 151} << s1280 << Frame{100, 840, 440, 151} << QList<int>{100, 440, 151, 840};
        // Centred: (1280 - 2000) / 2 = -360; the corrected frame keeps it, but a negative left is
        // not applied.
        QTest::newRow("wider than the screen: centred, still negative, not applied")
            << Frame{100, 3000, 2000, 151} << s1280 << Frame{100, -360, 2000, 151} << QList<int>{100, 2000, 151, No};
        // Centred: (1280 - 440) / 2 = 420.
        QTest::newRow("negative left is centred")
            << Frame{100, -50, 440, 151} << s1280 << Frame{100, 420, 440, 151} << QList<int>{100, 440, 151, 420};
        // Top moves so the window ends at the bottom edge: 1024 - 151 = 873.
        QTest::newRow("top beyond the screen: ends at its bottom edge")
            << Frame{2000, 10, 440, 151} << s1280 << Frame{873, 10, 440, 151} << QList<int>{873, 440, 151, 10};
        QTest::newRow("top below 44 becomes 44")
            << Frame{10, 10, 440, 151} << s1280 << Frame{44, 10, 440, 151} << QList<int>{44, 440, 151, 10};
        // 1024 - 3000 is negative, so the floor of 44 wins.
        QTest::newRow("top beyond the screen and too tall: 44")
            << Frame{5000, 10, 440, 3000} << s1280 << Frame{44, 10, 440, 3000} << QList<int>{44, 440, 3000, 10};
        // (1280 - 441) / 2 = 419.5, and the fraction is dropped to give 419.
        QTest::newRow("odd centring drops the fraction")
            << Frame{100, -1, 441, 151} << s1280 << Frame{100, 419, 441, 151} << QList<int>{100, 441, 151, 419};
        // Values of a damaged file: no overflow, no surprise.
        QTest::newRow("extreme values") << Frame{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}
                                        << s1280
                                        << Frame{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                                 std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}
                                        << QList<int>{MainWindowFrame::MaximumCoordinate, No, No,
                                                      MainWindowFrame::MaximumCoordinate};
    }
    void place()
    {
        QFETCH(Frame, stored);
        QFETCH(QSize, screen);
        QFETCH(Frame, corrected);
        QFETCH(QList<int>, applied);
        // place takes the stored frame and the screen size and returns both the corrected frame
        // and the optional values to apply.
        const Placement p = MainWindowFrame::place(stored, screen);
        QCOMPARE(p.corrected.top, corrected.top);
        QCOMPARE(p.corrected.left, corrected.left);
        QCOMPARE(p.corrected.width, corrected.width);
        QCOMPARE(p.corrected.height, corrected.height);
        QCOMPARE(p.top, opt(applied[0]));
        QCOMPARE(p.width, opt(applied[1]));
        QCOMPARE(p.height, opt(applied[2]));
        QCOMPARE(p.left, opt(applied[3]));
    }

    void sortColumn_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("expected"); // No: keep the stored value
        QTest::newRow("inside") << 2 << 5 << 2;
        QTest::newRow("the last one") << 4 << 5 << 4;
        // Stored 5 with only 3 columns falls back to the last index, 2.
        QTest::newRow("beyond: the last column") << 5 << 3 << 2;
        // A negative stored value means no sorted column and is kept, not clamped.
        QTest::newRow("negative: no sorted column, kept") << -1 << 3 << -1;
        // With zero columns there is no valid index, so nullopt is expected rather than the stored
        // 4.
        QTest::newRow("no column at all") << 4 << 0 << No;
    }
    void sortColumn()
    {
        QFETCH(int, stored);
        QFETCH(int, columns);
        QFETCH(int, expected);
        QCOMPARE(MainWindowFrame::sortColumn(stored, columns), opt(expected));
    }

    void opacity()
    {
        // Zero gives full opacity, and so does a negative value below.
        QCOMPARE(MainWindowFrame::opacity(0), 1.0);
        // At 180 the window stays more than a quarter opaque, and a higher value gives lower
        // opacity than 20.
        QVERIFY(MainWindowFrame::opacity(180) > 0.25);
        QVERIFY(MainWindowFrame::opacity(180) < MainWindowFrame::opacity(20));
        QCOMPARE(MainWindowFrame::opacity(-5), 1.0);
        // 100000 gives the same opacity as 180, so larger inputs behave as 180.
        QCOMPARE(MainWindowFrame::opacity(100000), MainWindowFrame::opacity(180));
    }
};

QTEST_GUILESS_MAIN(TestMainWindowFrame)
#include "tst_mainwindowframe.moc"
