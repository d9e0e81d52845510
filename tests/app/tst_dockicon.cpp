/*
 * Checks how the dock tile is drawn by App::DrawDockIcon and the DockIconRenderer functions. It
 * covers three things: how the three highest progress values are picked, the change key that
 * decides whether the tile is redrawn, and the pixel layout of the boxes. Each test fills the
 * global Eigenschaften client table through setProgressColumn and calls DrawDockIcon in one mode.
 * It then counts DockTile::changed signals and probes pixels of the current tile. Eigenschaften
 * and the DockTile singleton are shared by every test, so init resets both first, and each spy is
 * made only after that.
 */
#include "app/App.h"
#include "app/DockIconRenderer.h"
#include "platform/DockTile.h"
#include "state/Eigenschaften.h"
#include "ui/common/Pictures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace DockIconRenderer;

namespace {

// A plain tile of one colour, so that every pixel the panel does not cover is known.
constexpr QRgb PlainColour = 0xFF20A040;

// Column inside every box and right of every text (texts end at 120, boxes at 125).
constexpr int ProbeX = 122;

// Returns a TileSize square in ARGB32 filled with PlainColour; it serves both as the tile's plain
// image and as the expected picture whenever nothing is drawn.
QImage plainTile()
{
    QImage image(TileSize, TileSize, QImage::Format_ARGB32);
    image.fill(PlainColour);
    return image;
}

// Replaces the whole client table with one row per text, each on machine 1 with the text in the
// progress column and the other cells empty; an empty list leaves the table empty.
void setProgressColumn(const QStringList &progressTexts)
{
    Eigenschaften.FoldingClientArray.clear();
    for (const QString &p : progressTexts) {
        // Sized to FcaColumnCount so that the two indexes set below are in range.
        QStringList row(FcaColumnCount);
        row[FcaMachineID] = QStringLiteral("1");
        row[FcaProgress] = p;
        Eigenschaften.FoldingClientArray.addRow(row);
    }
}

QImage currentTile()
{
    // Converted to ARGB32 so that comparisons with plainTile and pixel reads compare like formats.
    return DockTile::instance().currentImage().convertToFormat(QImage::Format_ARGB32);
}

// Which of the three panel lines the image shows: the middle of each line's box, where
// no other box and no text reaches.
QList<bool> linesShown(const QImage &image)
{
    QList<bool> shown;
    for (int line = 0; line < MaxLines; ++line) {
        // With boxes at 10 + 24·line and 34 pixels high, as mode2Panel checks, the probes fall at
        // y 27, 51 and 75. Box 0 ends at 43, box 1 spans 34 to 67 and box 2 starts at 58, so each
        // probe lies in exactly one box.
        const QRgb px = image.pixel(ProbeX, FirstBoxTop + line * LineSpacing + BoxHeight / 2);
        if (px == BoxColour)
            shown.append(true);
        else if (px == PlainColour)
            shown.append(false);
        else
            return {}; // neither: the probe hit something it should not
    }
    // Three entries only when every probe was box or plain; the empty list from the early return
    // fails any QCOMPARE against three expected values.
    return shown;
}

// Whether the text area of a line holds dark (text) pixels.
bool hasTextOnLine(const QImage &image, const Layout &layout, int index)
{
    const QPoint origin = layout.textOrigins.at(index);
    // The 15 rows just above the baseline, y−15 to y−1, across the text width; a pixel with qGray
    // below 50 counts as text.
    const QRect area(origin.x(), origin.y() - 15, layout.textWidth, 15);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 50)
                return true;
    return false;
}

} // namespace

class TestDockIcon : public QObject
{
    Q_OBJECT

    App *m_app = nullptr;

private Q_SLOTS:
    // One App serves the whole run; per-test state lives in Eigenschaften and DockTile, which init
    // resets.
    void initTestCase() { m_app = new App; }
    void cleanupTestCase() { delete m_app; }

    void init()
    {
        // Clears the key and flags left by the previous test, so a value seen before is not taken
        // as unchanged; as otherModesDoNothing shows, DockIconClear is false and the key empty
        // afterwards.
        resetEigenschaften();
        // Set before restore so that restore shows plainTile and every test starts from it.
        DockTile::instance().setPlainImage(plainTile());
        DockTile::instance().restore();
    }

    // ---- The three highest values --------------------------------------------------

    void highestProgress_data()
    {
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<QList<int>>("expected"); // max1, max2, max3, count
        QTest::newRow("empty table") << QStringList{} << QList<int>{0, 0, 0, 0};
        QTest::newRow("one row") << QStringList{"45 %"} << QList<int>{45, 0, 0, 1};
        // Worked: 45, 80, 80, ? gives 80, 80, 45, so the second 80 keeps its own place; the ? row
        // still counts, making count 4.
        QTest::newRow("ties keep their places, ? counts as 0")
            << QStringList{"45 %", "80 %", "80 %", "?"} << QList<int>{80, 80, 45, 4};
        QTest::newRow("two rows ascending") << QStringList{"10 %", "20 %"} << QList<int>{20, 10, 0, 2};
        QTest::newRow("highest last") << QStringList{"5 %", "30 %", "70 %", "70 %", "100 %"}
                                      << QList<int>{100, 70, 70, 5};
        // Only a leading whole number is taken: 12.7 gives 12, while an empty text, x or a bare %
        // give 0, and every row counts.
        QTest::newRow("texts without a number") << QStringList{"", "x %", "12.7 %", "%"} << QList<int>{12, 0, 0, 4};
        // As the list shows a progress: above 100 % as 100 %, below 0 % as 0 %.
        QTest::newRow("absurd number is 100") << QStringList{"99999999999999 %", "3 %"} << QList<int>{100, 3, 0, 2};
        // −5 is raised to 0, 120 and 100.5 are cut to 100, and 99.95 is truncated to 99, so the
        // top three are 100, 100, 99.
        QTest::newRow("above 100 and below 0")
            << QStringList{"-5 %", "120 %", "100.5 %", "99.95 %"} << QList<int>{100, 100, 99, 4};
    }

    void highestProgress()
    {
        QFETCH(QStringList, progress);
        QFETCH(QList<int>, expected);
        setProgressColumn(progress);
        const Progress p = DockIconRenderer::highestProgress(Eigenschaften.FoldingClientArray);
        QCOMPARE((QList<int>{p.max1, p.max2, p.max3, p.count}), expected);
    }

    // The one-pass selection must give what sorting the values and taking the last three gives.
    void highestProgressMatchesSorting()
    {
        // Fixed seed, so a failing round repeats with the same rows.
        QRandomGenerator rng(1904);
        for (int round = 0; round < 300; ++round) {
            // From 0 to 7 rows, so tables with fewer than three values are covered too.
            const int rows = int(rng.bounded(8));
            QStringList texts;
            QList<int> values;
            for (int r = 0; r < rows; ++r) {
                // bounded(-3, 10) yields −3 to 9, so values run from −45 to 135 in steps of 15.
                const int v = int(rng.bounded(-3, 10)) * 15; // many ties, a few below 0 and above 100
                texts << QStringLiteral("%1 %").arg(v);
                values << std::clamp(v, 0, 100); // as the list shows them
            }
            setProgressColumn(texts);
            const Progress p = DockIconRenderer::highestProgress(Eigenschaften.FoldingClientArray);
            std::sort(values.begin(), values.end());
            const int n = int(values.size());
            // Missing places are 0, matching what highestProgress gives for short tables.
            const QList<int> expected{n >= 1 ? values[n - 1] : 0, n >= 2 ? values[n - 2] : 0,
                                      n >= 3 ? values[n - 3] : 0, n};
            QCOMPARE((QList<int>{p.max1, p.max2, p.max3, p.count}), expected);
        }
    }

    // A call reads the table afresh: the tile (and the tray) take its three highest values.
    void highestValuesReachTheTile()
    {
        Eigenschaften.PrefDockMode = 2;
        setProgressColumn({"45 %", "80 %", "80 %", "?"});
        // Mode 2 draws from the table itself, so the call passes no client.
        m_app->DrawDockIcon(QString(), QString());
        // For this table the key reads 808045/3, as the matching row of mode2Panel shows.
        QCOMPARE(Eigenschaften.DockIconLastString, DockIconRenderer::allClientsKey({80, 80, 45, 4}));
        // The tray badge takes the highest value.
        QCOMPARE(m_app->trayBadge().percent, std::optional<int>(80));
    }

    // ---- Mode 0 --------------------------------------------------------------------

    void mode0RestoresOnceThenNothing()
    {
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        Eigenschaften.PrefDockMode = 0;
        setProgressColumn({"45 %"});
        // The tile already shows the plain image, yet the first mode-0 call still restores once,
        // because DockIconClear starts false.
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(currentTile(), plainTile());
        QVERIFY(Eigenschaften.DockIconClear);
        // An empty key means that a later switch to another mode draws even values already shown.
        QCOMPARE(Eigenschaften.DockIconLastString, QString());

        // With DockIconClear set, further mode-0 calls emit nothing, whatever their arguments.
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("46 %"));
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 1);
    }

    void switchingModesRedraws()
    {
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        setProgressColumn({"45 %", "80 %"});
        Eigenschaften.PrefDockMode = 2;
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(linesShown(currentTile()), (QList<bool>{true, true, false}));

        Eigenschaften.PrefDockMode = 0;
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(currentTile(), plainTile());
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);

        // The key was emptied, so the same values draw again.
        Eigenschaften.PrefDockMode = 2;
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 3);
        QCOMPARE(linesShown(currentTile()), (QList<bool>{true, true, false}));
        QVERIFY(!Eigenschaften.DockIconClear);

        // And mode 0 restores once more after that drawing.
        Eigenschaften.PrefDockMode = 0;
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 4);
        QCOMPARE(currentTile(), plainTile());
    }

    // ---- Mode 1 --------------------------------------------------------------------

    void mode1IgnoresOtherClients_data()
    {
        // Machine 3, a two-digit ID and the empty pair of a received record are each expected to
        // draw nothing in mode 1.
        QTest::addColumn<QString>("machineID");
        QTest::addColumn<QString>("progressText");
        QTest::newRow("machine 3") << "3"
                                   << "45 %";
        QTest::newRow("received record") << ""
                                         << "";
        QTest::newRow("machine 12") << "12"
                                    << "45 %";
    }

    void mode1IgnoresOtherClients()
    {
        QFETCH(QString, machineID);
        QFETCH(QString, progressText);
        Eigenschaften.PrefDockMode = 1;
        // A marked key shows that the ignored call neither redraws nor resets it.
        Eigenschaften.DockIconLastString = QStringLiteral("before");
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        m_app->DrawDockIcon(machineID, progressText);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(Eigenschaften.DockIconLastString, QStringLiteral("before"));
        QCOMPARE(currentTile(), plainTile());
    }

    void mode1OneBoxPerClient()
    {
        Eigenschaften.PrefDockMode = 1;
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);

        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        QCOMPARE(spy.count(), 1);
        QImage tile = currentTile();
        QCOMPARE(linesShown(tile), (QList<bool>{true, false, false}));
        const Overlay first = localOverlay(QStringLiteral("1"), QStringLiteral("45 %"));
        QCOMPARE(first.texts, QStringList{"45 %"});
        QVERIFY(hasTextOnLine(tile, layout(first), 0));
        // In mode 1 the key is the progress text itself.
        QCOMPARE(Eigenschaften.DockIconLastString, QStringLiteral("45 %"));
        QVERIFY(!Eigenschaften.DockIconClear);

        // Machine 2 replaces the box of machine 1 with its own, one line lower.
        m_app->DrawDockIcon(QStringLiteral("2"), QStringLiteral("12 %"));
        QCOMPARE(spy.count(), 2);
        tile = currentTile();
        QCOMPARE(linesShown(tile), (QList<bool>{false, true, false}));
        const Layout second = layout(localOverlay(QStringLiteral("2"), QStringLiteral("12 %")));
        QCOMPARE(second.boxes.size(), 1);
        // Top 34 = 10 + 24, the second line.
        QCOMPARE(second.boxes.first().top(), 34);
        QVERIFY(hasTextOnLine(tile, second, 0));
        // Above the box the plain tile shows again.
        QCOMPARE(tile.pixel(ProbeX, 20), PlainColour);

        // The change test looks at the text alone: machine 1 at 12 % draws nothing.
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("12 %"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(linesShown(currentTile()), (QList<bool>{false, true, false}));
    }

    void longerTextWidensBoxToTheLeft()
    {
        // For a text width W the box spans BoxRight − 10 − W to BoxRight, and the text runs from 5
        // pixels inside the left edge to 5 before the right.
        const Layout narrow = layout(localOverlay(QStringLiteral("1"), QStringLiteral("5 %")));
        const Layout wide = layout(localOverlay(QStringLiteral("1"), QStringLiteral("100 %")));
        QVERIFY(wide.textWidth > narrow.textWidth);
        QVERIFY(wide.boxes.first().left() < narrow.boxes.first().left());
        for (const Layout &l : {narrow, wide}) {
            const QRect box = l.boxes.first();
            QCOMPARE(box.left() + box.width(), BoxRight);
            QCOMPARE(box.width(), l.textWidth + 10);
            QCOMPARE(l.textOrigins.first().x(), BoxRight - 5 - l.textWidth);
            QCOMPARE(l.textOrigins.first().y(), 15 + QFontMetrics(font()).ascent());
        }

        const QImage tile = renderTile(plainTile(), localOverlay(QStringLiteral("1"), QStringLiteral("100 %")))
                                .convertToFormat(QImage::Format_ARGB32);
        // Right edge at 125: the last box column is 124.
        QCOMPARE(tile.pixel(124, 27), BoxColour);
        QCOMPARE(tile.pixel(125, 27), PlainColour);
        // Left edge at 115 - W.
        const int left = wide.boxes.first().left();
        // The left edge column belongs to the box; the one before it shows the plain tile.
        QCOMPARE(tile.pixel(left, 27), BoxColour);
        QCOMPARE(tile.pixel(left - 1, 27), PlainColour);
    }

    // ---- Mode 2 --------------------------------------------------------------------

    void mode2Panel_data()
    {
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<bool>>("lines");
        // The key is the three values written one after another, then / and the number of lines.
        // One row of 45 gives 45, 0, 0 over one line: 4500/1. Five rows give 100, 4, 3 over three
        // lines, 10043/3, since at most three lines show.
        QTest::newRow("one row") << QStringList{"45 %"} << QStringList{"1. 45 %"} << "4500/1"
                                 << QList<bool>{true, false, false};
        QTest::newRow("two rows") << QStringList{"45 %", "12 %"} << QStringList{"1. 45 %", "2. 12 %"} << "45120/2"
                                  << QList<bool>{true, true, false};
        QTest::newRow("ties and ?") << QStringList{"45 %", "80 %", "80 %", "?"}
                                    << QStringList{"1. 80 %", "2. 80 %", "3. 45 %"} << "808045/3"
                                    << QList<bool>{true, true, true};
        QTest::newRow("many rows") << QStringList{"1 %", "2 %", "3 %", "100 %", "4 %"}
                                   << QStringList{"1. 100 %", "2. 4 %", "3. 3 %"} << "10043/3"
                                   << QList<bool>{true, true, true};
    }

    void mode2Panel()
    {
        QFETCH(QStringList, progress);
        QFETCH(QStringList, texts);
        QFETCH(QString, key);
        QFETCH(QList<bool>, lines);

        Eigenschaften.PrefDockMode = 2;
        setProgressColumn(progress);
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Eigenschaften.DockIconLastString, key);

        // Rebuilt from the same table, so the layout can be compared with what was drawn.
        const Overlay overlay = allClientsOverlay(DockIconRenderer::highestProgress(Eigenschaften.FoldingClientArray));
        QCOMPARE(overlay.firstLine, 0);
        QCOMPARE(overlay.texts, texts);
        const Layout l = layout(overlay);
        QCOMPARE(l.boxes.size(), texts.size());
        for (int i = 0; i < l.boxes.size(); ++i) {
            // Each box ends at BoxRight, starts at top 10 + 24·i and is 34 high; all lines share
            // one textWidth.
            QCOMPARE(l.boxes.at(i), QRect(BoxRight - 10 - l.textWidth, 10 + 24 * i, l.textWidth + 10, 34));
            QCOMPARE(l.textOrigins.at(i).x(), BoxRight - 5 - l.textWidth);
        }

        const QImage tile = currentTile();
        QCOMPARE(linesShown(tile), lines);
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY2(hasTextOnLine(tile, l, i), qPrintable(texts.at(i)));
        // The panel ends at the last box's bottom: one, two or three boxes 24 pixels apart.
        const int bottom = 10 + 24 * (int(texts.size()) - 1) + 34;
        // For three lines bottom is 92: y 84 lies in box 2 and y 93 is plain.
        QCOMPARE(tile.pixel(ProbeX, bottom - 8), BoxColour);
        QCOMPARE(tile.pixel(ProbeX, bottom + 1), PlainColour);
        // Nothing outside the panel changes.
        QCOMPARE(tile.pixel(3, 3), PlainColour);
        QCOMPARE(tile.pixel(64, 120), PlainColour);
        QCOMPARE(tile.pixel(127, 27), PlainColour);
    }

    void mode2NoRedrawWhenNothingChanged()
    {
        Eigenschaften.PrefDockMode = 2;
        setProgressColumn({"45 %", "80 %"});
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        for (int i = 0; i < 5; ++i)
            m_app->DrawDockIcon(QString(), QString());
        // Status reads of local clients do not change the key either.
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        // Five table draws and a local read together give one signal.
        QCOMPARE(spy.count(), 1);

        // A third client at 0 % leaves the three values as they were but adds a line.
        Eigenschaften.FoldingClientArray.addRow(QStringList(FcaColumnCount));
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(linesShown(currentTile()), (QList<bool>{true, true, true}));
        // A change below the top three shows nothing new.
        Eigenschaften.FoldingClientArray.setCell(2, FcaProgress, QStringLiteral("?"));
        Eigenschaften.FoldingClientArray.addRow(QStringList(FcaColumnCount));
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);

        // Row 0 going from 45 to 46 changes the second value, giving 80460/3.
        Eigenschaften.FoldingClientArray.setCell(0, FcaProgress, QStringLiteral("46 %"));
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 3);
        QCOMPARE(Eigenschaften.DockIconLastString, QStringLiteral("80460/3"));
    }

    void mode1NoRedrawWhenNothingChanged()
    {
        Eigenschaften.PrefDockMode = 1;
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        for (int i = 0; i < 5; ++i)
            m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        // The same text five times draws once; a new text draws again.
        QCOMPARE(spy.count(), 1);
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("46 %"));
        QCOMPARE(spy.count(), 2);
    }

    void mode2WithoutClientsShowsPlainTile()
    {
        Eigenschaften.PrefDockMode = 2;
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        // A local status read before any record came back: nothing to show.
        m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(currentTile(), plainTile());

        // Unlike an empty table, a single 0 % row still shows one line.
        setProgressColumn({"0 %"});
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(linesShown(currentTile()), (QList<bool>{true, false, false}));

        // The table is cleared: the panel goes.
        Eigenschaften.FoldingClientArray.clear();
        // Emptying the table restores the plain tile once; the repeat adds no signal.
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(currentTile(), plainTile());
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(spy.count(), 2);
    }

    void otherModesDoNothing()
    {
        QSignalSpy spy(&DockTile::instance(), &DockTile::changed);
        setProgressColumn({"45 %"});
        // Modes outside 0 to 2 neither draw nor restore; they set no DockIconClear and leave the
        // key alone.
        for (int mode : {-1, 3, 99}) {
            Eigenschaften.PrefDockMode = mode;
            m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
        }
        QCOMPARE(spy.count(), 0);
        QVERIFY(!Eigenschaften.DockIconClear);
        QCOMPARE(Eigenschaften.DockIconLastString, QString());
    }

    // ---- The picture itself --------------------------------------------------------

    void overlayIsTransparentOutsideTheBoxes()
    {
        // Three lines of 80, 80 and 45.
        const Overlay overlay = allClientsOverlay(Progress{80, 80, 45, 3});
        const QImage image = renderOverlay(overlay).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(128, 128));
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
        // Below box 2, which ends at y 91, the overlay is fully transparent.
        QCOMPARE(qAlpha(image.pixel(ProbeX, 100)), 0);
        QCOMPARE(image.pixel(ProbeX, 27), BoxColour);
        // An empty Overlay draws no box, so the probe at y 27 reads fully transparent.
        QCOMPARE(renderOverlay(Overlay{}).convertToFormat(QImage::Format_ARGB32).pixel(ProbeX, 27), 0u);
    }

    void plainIconOfAnotherSizeIsScaled()
    {
        // Twice the tile size, to check that renderTile scales the base down to 128.
        QImage big(256, 256, QImage::Format_ARGB32);
        big.fill(PlainColour);
        const QImage tile = renderTile(big, localOverlay(QStringLiteral("2"), QStringLiteral("7 %")));
        QCOMPARE(tile.size(), QSize(128, 128));
        QCOMPARE(tile.convertToFormat(QImage::Format_ARGB32).pixel(3, 3), PlainColour);
        // No plain icon at all: the panel on a transparent tile.
        const QImage bare = renderTile(QImage(), localOverlay(QStringLiteral("1"), QStringLiteral("7 %")))
                                .convertToFormat(QImage::Format_ARGB32);
        // A null base image gives a transparent tile with the panel drawn on it.
        QCOMPARE(qAlpha(bare.pixel(3, 3)), 0);
        QCOMPARE(bare.pixel(ProbeX, 27), BoxColour);
    }

    // Writes one tile of each mode on the program icon, for a look by eye, when
    // PS_DOCK_RENDER_DIR names a folder.
    void renderSamples()
    {
        const QString dir = qEnvironmentVariable("PS_DOCK_RENDER_DIR");
        // Without the variable the test passes and writes nothing.
        if (dir.isEmpty())
            return;
        DockTile::instance().setPlainImage(Pictures::image(Pictures::IconID));
        setProgressColumn({"45 %", "80 %", "80 %", "?"});
        for (int mode = 0; mode <= 2; ++mode) {
            // Each mode starts from reset state, so mode 0 restores and modes 1 and 2 draw instead
            // of finding their key unchanged.
            resetEigenschaften();
            setProgressColumn({"45 %", "80 %", "80 %", "?"});
            DockTile::instance().restore();
            Eigenschaften.PrefDockMode = mode;
            // Machine 1 at 45 % drives mode 1, while mode 2 draws the table of 45, 80, 80, ?
            // instead.
            m_app->DrawDockIcon(QStringLiteral("1"), QStringLiteral("45 %"));
            QVERIFY(DockTile::instance().currentImage().save(
                QDir(dir).filePath(QStringLiteral("dock-mode%1.png").arg(mode))));
        }
    }
};

// Generates main, which sets up the Qt application object and runs each private slot of
// TestDockIcon as a test.
QTEST_MAIN(TestDockIcon)
#include "tst_dockicon.moc"
