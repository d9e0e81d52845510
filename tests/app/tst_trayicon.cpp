#include "app/App.h"
#include "app/DockIconRenderer.h"
#include "app/TrayIconRenderer.h"
#include "platform/DockTile.h"
#include "platform/TrayAvailability.h"
#include "state/Eigenschaften.h"
#include "ui/common/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <optional>

using namespace TrayIconRenderer;
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A plain icon of one colour, so that every pixel the badge leaves alone is known.
constexpr QRgb PlainColour = 0xFF20A040;

QImage plainIcon()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(PlainColour);
    return image;
}

int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

bool near(QRgb a, QRgb b)
{
    return distance(a, b) <= 40 && qAlpha(a) > 200;
}

// The pixel on the middle of the ring at a share of the full turn, clockwise from twelve.
QRgb ringPixel(const QImage &image, double share)
{
    const int size = image.width();
    const double radius = (size - ringWidth(size)) / 2.0;
    const double angle = share * 2 * M_PI;
    const double x = size / 2.0 + radius * std::sin(angle);
    const double y = size / 2.0 - radius * std::cos(angle);
    return image.pixel(std::clamp(int(x), 0, size - 1), std::clamp(int(y), 0, size - 1));
}

// Pixels of the number's colour in the middle of the icon.
int numberPixels(const QImage &image)
{
    const int size = image.width();
    int count = 0;
    for (int y = size / 4; y < size * 3 / 4; ++y)
        for (int x = size / 4; x < size * 3 / 4; ++x)
            if (distance(image.pixel(x, y), NumberColour) < 60)
                ++count;
    return count;
}

void setProgressColumn(const QList<std::pair<QString, QString>> &rows) // progress, computer name
{
    Eigenschaften.FoldingClientArray.clear();
    for (const auto &[progress, name] : rows) {
        QStringList row(FcaColumnCount);
        row[FcaProgress] = progress;
        row[FcaComputerName] = name;
        Eigenschaften.FoldingClientArray.addRow(row);
    }
}

// What a tooltip shows, once Qt has read it as rich text.
QString shownText(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

// The tray's form of the tile: drawn at the size the tray asks for, the progress as a ring
// with a number where there is room, the tile's lines as a plain-text tooltip; windows keep
// the plain program icon.
class TestTrayIcon : public QObject
{
    Q_OBJECT
    std::unique_ptr<App> m_app;

private Q_SLOTS:
    void initTestCase()
    {
        // A tray, so that the application makes its tray icon.
        TrayAvailability::setForTest(true);
        m_app = std::make_unique<App>();
    }
    void cleanupTestCase()
    {
        m_app.reset();
        TrayAvailability::setForTest(std::nullopt);
    }
    void init()
    {
        resetEigenschaften();
        DockTile::instance().setPlainImage(plainIcon());
        DockTile::instance().restore();
        // The tray icon is drawn anew from this test's plain icon.
        m_app->setTrayBadge({1, {}});
        m_app->setTrayBadge({});
    }

    // ---- The picture at tray sizes ---------------------------------------------------

    void render_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<std::optional<int>>("percent");
        QTest::addColumn<bool>("number"); // the figure is drawn in the middle
        for (int size : {16, 22, 32}) {
            QTest::addRow("%d px, plain", size) << size << std::optional<int>() << false;
            for (int percent : {0, 25, 45, 80, 100}) {
                // Three digits do not fit 22 pixels readably: the ring alone shows them.
                const bool number = size >= 22 && !(size == 22 && percent == 100);
                QTest::addRow("%d px, %d %%", size, percent) << size << std::optional<int>(percent) << number;
            }
        }
    }
    void render()
    {
        QFETCH(int, size);
        QFETCH(std::optional<int>, percent);
        QFETCH(bool, number);
        const QImage image =
            TrayIconRenderer::render(plainIcon(), size, percent).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        if (!percent) {
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    QCOMPARE(image.pixel(x, y), PlainColour);
            return;
        }
        // The ring: the done part from twelve o'clock clockwise, the rest in the track;
        // probed away from the border between the two.
        for (int step = 1; step < 20; ++step) {
            const double share = step / 20.0;
            if (std::abs(share * 100 - *percent) < 6)
                continue;
            const QRgb expected = share * 100 < *percent ? RingColour : TrackColour;
            QVERIFY2(
                near(ringPixel(image, share), expected),
                qPrintable(QStringLiteral("at %1 of the turn: %2").arg(share).arg(ringPixel(image, share), 8, 16)));
        }
        // The number where it can be read; the icon's own middle where it cannot.
        if (number) {
            QVERIFY(numberPixels(image) >= size / 2);
            const QImage other = TrayIconRenderer::render(plainIcon(), size, *percent == 100 ? 99 : *percent + 1)
                                     .convertToFormat(QImage::Format_ARGB32)
                                     .copy(size / 4, size / 4, size / 2, size / 2);
            QVERIFY2(other != image.copy(size / 4, size / 4, size / 2, size / 2), "the number shows the value");
        } else {
            QCOMPARE(image.pixel(size / 2, size / 2), PlainColour);
            QCOMPARE(numberPixels(image), 0);
        }
    }

    void valuesOutsideTheRangeAreBroughtIn()
    {
        QCOMPARE(TrayIconRenderer::render(plainIcon(), 22, -5), TrayIconRenderer::render(plainIcon(), 22, 0));
        QCOMPARE(TrayIconRenderer::render(plainIcon(), 22, 2147483647), TrayIconRenderer::render(plainIcon(), 22, 100));
    }

    // The icon draws at the size it is asked for, not a scaled 128-pixel tile.
    void iconDrawsAtTheAskedSize()
    {
        const QIcon icon = TrayIconRenderer::icon(plainIcon(), 80);
        for (int size : {16, 22, 32}) {
            const QImage drawn = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(drawn.size(), QSize(size, size));
            QCOMPARE(drawn, TrayIconRenderer::render(plainIcon(), size, 80).convertToFormat(QImage::Format_ARGB32));
            QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        }
        // Painted into a wider rectangle, it stays round and centred.
        QImage wide(40, 22, QImage::Format_ARGB32);
        wide.fill(Qt::transparent);
        QPainter p(&wide);
        icon.paint(&p, wide.rect());
        p.end();
        QCOMPARE(qAlpha(wide.pixel(2, 11)), 0);
        QVERIFY(qAlpha(wide.pixel(20, 11)) > 0);
    }

    // ---- The tooltip ---------------------------------------------------------------

    void toolTip_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no lines") << QStringList{} << "ProteinSentinel";
        QTest::newRow("mode 1") << QStringList{"Client 1: 45 %"} << "ProteinSentinel\nClient 1: 45 %";
        QTest::newRow("markup in a computer name")
            << QStringList{"1. 80 % – <b>laut</b> & <img src=x>", "2. 7 % – a&amp;b"}
            << "ProteinSentinel\n1. 80 % – <b>laut</b> & <img src=x>\n2. 7 % – a&amp;b";
        QTest::newRow("a line break in a name stays in its line")
            << QStringList{"1. 5 % – eins\nzwei<br>drei"} << "ProteinSentinel\n1. 5 % – eins zwei<br>drei";
    }
    void toolTip()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        QCOMPARE(shownText(TrayIconRenderer::toolTip(lines)), shown);
    }

    void allClientsLinesNameTheComputers()
    {
        Eigenschaften.PrefDockMode = 2;
        setProgressColumn({{"45 %", "alpha"}, {"80 %", "beta"}, {"?", "gamma"}, {"80 %", ""}, {"12 %", "delta"}});
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(m_app->trayBadge().lines, (QStringList{"1. 80 % – beta", "2. 80 %", "3. 45 % – alpha"}));
        setProgressColumn({{"3 %", "solo"}});
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(m_app->trayBadge().lines, QStringList{"1. 3 % – solo"});
    }

    // ---- The application's tray icon -------------------------------------------------

    // DrawDockIcon gives the tray the tile's progress and lines; the tray icon and its
    // tooltip follow; title bars keep the plain program icon.
    void trayFollowsTheTile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("machineID");
        QTest::addColumn<QString>("progressText");
        QTest::addColumn<std::optional<int>>("percent");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("mode 0: plain") << 0 << "1"
                                       << "45 %" << std::optional<int>() << QStringList{};
        QTest::newRow("mode 1, client 1") << 1 << "1"
                                          << "45 %" << std::optional<int>(45) << QStringList{"Client 1: 45 %"};
        QTest::newRow("mode 1, client 2") << 1 << "2"
                                          << "7 %" << std::optional<int>(7) << QStringList{"Client 2: 7 %"};
        QTest::newRow("mode 1, another client: plain") << 1 << "3"
                                                       << "45 %" << std::optional<int>() << QStringList{};
        QTest::newRow("mode 2: the highest")
            << 2 << ""
            << "" << std::optional<int>(80)
            << QStringList{"1. 80 % – <i>beta</i>", "2. 45 % – alpha", "3. 0 % – gamma"};
    }
    void trayFollowsTheTile()
    {
        QFETCH(int, mode);
        QFETCH(QString, machineID);
        QFETCH(QString, progressText);
        QFETCH(std::optional<int>, percent);
        QFETCH(QStringList, lines);

        Eigenschaften.PrefDockMode = mode;
        setProgressColumn({{"45 %", "alpha"}, {"80 %", "<i>beta</i>"}, {"?", "gamma"}});
        m_app->DrawDockIcon(machineID, progressText);

        QCOMPARE(m_app->trayBadge().percent, percent);
        QCOMPARE(m_app->trayBadge().lines, lines);
        const QSystemTrayIcon *shown = m_app->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(shown);
        QCOMPARE(shown->toolTip(), TrayIconRenderer::toolTip(lines));
        QCOMPARE(shown->icon().pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32),
                 TrayIconRenderer::render(plainIcon(), 22, percent).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(QGuiApplication::windowIcon().pixmap(64).toImage().convertToFormat(QImage::Format_ARGB32),
                 QIcon(QPixmap::fromImage(Pictures::image(Pictures::IconID)))
                     .pixmap(64)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32));

        // The quit puts the plain icon back, in the tray as on the tile.
        m_app->setTrayBadge({});
        QCOMPARE(shown->toolTip(), QStringLiteral("ProteinSentinel"));
    }

    // The tile's figures, the ring and the tooltip take a client's progress as the list, the
    // information sheet and the status line take it: above 100 % as 100 %, below 0 % as 0 %,
    // the whole percent as the bar's (99.95 % is 99); in mode 1 the box shows the text as the
    // list shows it, the ring, the number and the tooltip its whole percent.
    void progressByTheListsRule_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("progress"); // the table's rows, computers "a", "b", "c", ...
        QTest::addColumn<QString>("progressText"); // mode 1: the local client 1's status read
        QTest::addColumn<int>("percent");
        QTest::addColumn<QStringList>("tile");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("above 100 % shows 100 %, ties keep the row order")
            << 2 << QStringList{"99.9 %", "100 %", "120 %"} << "" << 100
            << QStringList{"1. 100 %", "2. 100 %", "3. 99 %"}
            << QStringList{"1. 100 % – b", "2. 100 % – c", "3. 99 % – a"};
        QTest::newRow("100.5 %") << 2 << QStringList{"100.5 %"} << "" << 100 << QStringList{"1. 100 %"}
                                 << QStringList{"1. 100 % – a"};
        QTest::newRow("99.95 % is 99 %, as the bar takes it")
            << 2 << QStringList{"99.95 %", "12 %"} << "" << 99 << QStringList{"1. 99 %", "2. 12 %"}
            << QStringList{"1. 99 % – a", "2. 12 % – b"};
        QTest::newRow("below 0 % shows 0 %")
            << 2 << QStringList{"-5 %", "3 %"} << "" << 3 << QStringList{"1. 3 %", "2. 0 %"}
            << QStringList{"1. 3 % – b", "2. 0 % – a"};
        QTest::newRow("only below 0 %") << 2 << QStringList{"-5 %", "-0.5 %"} << "" << 0
                                        << QStringList{"1. 0 %", "2. 0 %"} << QStringList{"1. 0 % – a", "2. 0 % – b"};
        QTest::newRow("absurd value") << 2 << QStringList{"7 %", "99999999999999 %"} << "" << 100
                                      << QStringList{"1. 100 %", "2. 7 %"} << QStringList{"1. 100 % – b", "2. 7 % – a"};
        QTest::newRow("mode 1: 120 %") << 1 << QStringList{} << "120 %" << 100 << QStringList{"100 %"}
                                       << QStringList{"Client 1: 100 %"};
        QTest::newRow("mode 1: -5 %") << 1 << QStringList{} << "-5 %" << 0 << QStringList{"0 %"}
                                      << QStringList{"Client 1: 0 %"};
        QTest::newRow("mode 1: 99.95 %, the box as the list shows it, the tooltip as the ring")
            << 1 << QStringList{} << "99.95 %" << 99 << QStringList{"99.95 %"} << QStringList{"Client 1: 99 %"};
    }
    void progressByTheListsRule()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, progress);
        QFETCH(QString, progressText);
        QFETCH(int, percent);
        QFETCH(QStringList, tile);
        QFETCH(QStringList, lines);

        Eigenschaften.PrefDockMode = mode;
        QList<std::pair<QString, QString>> rows;
        for (qsizetype i = 0; i < progress.size(); ++i)
            rows.append({progress.at(i), QString(QChar(char16_t(u'a' + i)))});
        setProgressColumn(rows);
        m_app->DrawDockIcon(mode == 1 ? QStringLiteral("1") : QString(), progressText);

        // The tile.
        QCOMPARE(DockTile::instance().currentImage().convertToFormat(QImage::Format_ARGB32),
                 DockIconRenderer::renderTile(plainIcon(), DockIconRenderer::Overlay{0, tile})
                     .convertToFormat(QImage::Format_ARGB32));
        // The tray: ring and number, tooltip.
        QCOMPARE(m_app->trayBadge().percent, std::optional<int>(percent));
        QCOMPARE(m_app->trayBadge().lines, lines);
        const QSystemTrayIcon *shown = m_app->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(shown);
        QCOMPARE(shownText(shown->toolTip()), (QStringList{"ProteinSentinel"} + lines).join(QLatin1Char('\n')));
        QCOMPARE(shown->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
                 TrayIconRenderer::render(plainIcon(), 32, percent).convertToFormat(QImage::Format_ARGB32));
    }

    // Two clients swap their progress (alpha 80 -> 50, beta 50 -> 80): the figures stay, the
    // tooltip names the computer of each anew.
    void toolTipFollowsTheNames()
    {
        Eigenschaften.PrefDockMode = 2;
        setProgressColumn({{"80 %", "alpha"}, {"50 %", "beta"}, {"50 %", "beta"}});
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(m_app->trayBadge().lines, (QStringList{"1. 80 % – alpha", "2. 50 % – beta", "3. 50 % – beta"}));

        Eigenschaften.FoldingClientArray.setCell(0, FcaProgress, "50 %");
        Eigenschaften.FoldingClientArray.setCell(1, FcaProgress, "80 %");
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(m_app->trayBadge().lines, (QStringList{"1. 80 % – beta", "2. 50 % – alpha", "3. 50 % – beta"}));
        const QSystemTrayIcon *shown = m_app->findChild<QSystemTrayIcon *>(QStringLiteral("TrayIcon"));
        QVERIFY(shown);
        QCOMPARE(shown->toolTip(), TrayIconRenderer::toolTip(m_app->trayBadge().lines));

        // A computer that took another name.
        Eigenschaften.FoldingClientArray.setCell(1, FcaComputerName, "gamma");
        m_app->DrawDockIcon(QString(), QString());
        QCOMPARE(m_app->trayBadge().lines, (QStringList{"1. 80 % – gamma", "2. 50 % – alpha", "3. 50 % – beta"}));
    }

    // Writes the tray icon of modes 1 and 2 at 16, 22 and 32 pixels on the program icon,
    // for a look by eye, when PS_TRAY_RENDER_DIR names a folder.
    void renderSamples()
    {
        const QString dir = qEnvironmentVariable("PS_TRAY_RENDER_DIR");
        if (dir.isEmpty())
            return;
        const QImage program = Pictures::image(Pictures::IconID);
        for (int size : {16, 22, 32})
            for (int percent : {45, 80})
                QVERIFY(TrayIconRenderer::render(program, size, percent)
                            .save(QDir(dir).filePath(QStringLiteral("tray-%1px-%2.png").arg(size).arg(percent))));
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
