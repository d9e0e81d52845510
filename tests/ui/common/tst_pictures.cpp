/*
 * Checks the program's pictures against a table of ID, accessor and expected size: the accessor
 * and the look-up by ID must hand out the same kept pixmap, loaded once. Other tests check
 * transparency, the mapping from group codes to pictures and colours, the swatch rows, and that a
 * missing picture is not kept. A hook, setSourceForTest, replaces where pictures come from, and
 * init and cleanup reset it around every test. The load counts checked here rely on that reset
 * also dropping kept pictures and counts: in missingPictureGivesEmptyPicture the count falls from
 * 3 back to 1 after it.
 */
#include "platform/DockTile.h"
#include "ui/common/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QTest>

using namespace Pictures;

namespace {

// One row of the picture table: the ID used by picture() and image(), the function that returns
// the same picture directly, and the size in pixels it must have.
struct Entry
{
    int id;
    QPixmap (*accessor)();
    QSize size;
};

// The table is built on the first call and returned by reference, so each data row carries only an
// index into it.
const QList<Entry> &entries()
{
    static const QList<Entry> list{
        {Farbreihe1ID, &Farbreihe1, {40, 100}},
        {Farbreihe2ID, &Farbreihe2, {40, 100}},
        {Gruppe0ID, &Gruppe0, {15, 15}},
        {Gruppe1ID, &Gruppe1, {15, 15}},
        {Gruppe2ID, &Gruppe2, {15, 15}},
        {Gruppe3ID, &Gruppe3, {15, 15}},
        {Gruppe4ID, &Gruppe4, {15, 15}},
        {Gruppe5ID, &Gruppe5, {15, 15}},
        {Gruppe6ID, &Gruppe6, {15, 15}},
        {GruppeMacID, &GruppeMac, {15, 15}},
        {GruppeWinID, &GruppeWin, {15, 15}},
        {GruppeTuxID, &GruppeTux, {15, 15}},
        {OptionenID, &Optionen, {32, 32}},
        {fahID, &fah, {32, 32}},
        {IconID, &Icon, {128, 128}},
        {HintergrundID, &Hintergrund, {320, 360}},
        {MadeWithLogoID, &MadeWithLogo, {210, 32}},
    };
    return list;
}

// Largest difference of one channel between two images of the same size.
int maxChannelDifference(const QImage &a, const QImage &b)
{
    // Both images are converted to ARGB32 so that pixel() gives comparable values whatever format
    // they came in. The loops run over the first image's size only, so callers pass images of
    // equal size; packagedIconIsTheProgramIcon checks the sizes first.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // Example: the pixels (255,0,0,255) and (200,10,0,255) differ by 55 in red and 10 in
            // green, so this pixel raises worst to at least 55.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The source is reset both before and after each test, so a replaced source cannot leak into
    // the next test's load counts.
    void init() { setSourceForTest(nullptr); }
    void cleanup() { setSourceForTest(nullptr); }

    void everyPictureExists_data()
    {
        // Rows hold an index rather than the Entry itself, and each row is named after its picture
        // ID.
        QTest::addColumn<int>("index");
        for (int i = 0; i < entries().size(); ++i)
            QTest::addRow("%d", entries().at(i).id) << i;
    }

    void everyPictureExists()
    {
        QFETCH(int, index);
        const Entry &e = entries().at(index);
        const QPixmap byAccessor = e.accessor();
        QVERIFY(!byAccessor.isNull());
        QCOMPARE(byAccessor.size(), e.size);
        // The accessor and the look-up by ID hand out the same kept picture, loaded once.
        QCOMPARE(picture(e.id).cacheKey(), byAccessor.cacheKey());
        QCOMPARE(e.accessor().cacheKey(), byAccessor.cacheKey());
        // There are three calls above (accessor, picture(), accessor) but only one load: the first
        // call fills the store and the others reuse it.
        QCOMPARE(loadCount(e.id), 1);

        // All but the About window's backdrop and logo are drawn on a transparent ground.
        const QImage img = image(e.id);
        // The expected transparency comes from this rule and not from the picture:
        // isTransparent(), the image's alpha channel and a clear top-left pixel must all agree
        // with it.
        const bool transparent = e.id != HintergrundID && e.id != MadeWithLogoID;
        QCOMPARE(isTransparent(e.id), transparent);
        QCOMPARE(img.hasAlphaChannel(), transparent);
        if (transparent)
            QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    }

    void noPictureForOtherIDs()
    {
        // IDs outside the table, including zero and a negative one, give null pixmaps and images
        // rather than some fallback picture.
        for (int id : {0, 167, 177, 186, -1}) {
            QVERIFY(picture(id).isNull());
            QVERIFY(image(id).isNull());
        }
    }

    void groupCodeToPicture_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("id");
        // Codes 1 to 7 map onto consecutive IDs from Gruppe0ID; for example, code 3 is expected to
        // give Gruppe0ID + 2.
        for (int code = 1; code <= 7; ++code)
            QTest::addRow("code %d", code) << code << Gruppe0ID + code - 1;
        // Codes 10 to 12 go to the platform pictures in the order Mac, Tux, Win, which differs
        // from the order in the table.
        QTest::newRow("code 10 Mac") << 10 << int(GruppeMacID);
        QTest::newRow("code 11 Linux") << 11 << int(GruppeTuxID);
        QTest::newRow("code 12 Windows") << 12 << int(GruppeWinID);
        // Every other code, including the gaps 8, 9 and 13, must give ID 0, which the test reads
        // as no picture.
        for (int code : {0, 8, 9, 13, -1, 177})
            QTest::addRow("code %d none", code) << code << 0;
    }

    void groupCodeToPicture()
    {
        QFETCH(int, code);
        QFETCH(int, id);
        QCOMPARE(groupPictureID(code), id);
        const QPixmap p = groupPicture(code);
        // A null pixmap must come exactly with ID 0; otherwise groupPicture(code) must be the same
        // kept pixmap as picture(id). Only codes 1 to 7 have a valid colour; the platform codes
        // have a picture but no colour.
        QCOMPARE(p.isNull(), id == 0);
        if (id)
            QCOMPARE(p.cacheKey(), picture(id).cacheKey());
        QCOMPARE(groupColour(code).isValid(), code >= 1 && code <= 7);
    }

    void groupPicturesToldApart()
    {
        QList<QImage> images;
        // This order fixes the indices in a failure message: index 0 is code 1 and index 7 is code
        // 10.
        for (int code : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12})
            images << groupPicture(code).toImage();
        // Each pair must differ by more than 40 in some channel of some pixel. Ten pictures give
        // 45 pairs.
        for (int i = 0; i < images.size(); ++i)
            for (int j = i + 1; j < images.size(); ++j)
                QVERIFY2(maxChannelDifference(images.at(i), images.at(j)) > 40,
                         qPrintable(QStringLiteral("%1/%2").arg(i).arg(j)));
    }

    // Each 25-pixel row of a swatch shows the colour of the group button beside it; the
    // marker of that group has the same colour.
    void swatchRowsMatchGroupColours()
    {
        // Rows are 25 pixels apart, sampled at x = 20. y = row * 25 + 12 is the middle of a row
        // and row * 25 + 1 is a transparent gap; for row 2 these are y = 62 and y = 51.
        const QImage first = image(Farbreihe1ID);
        const QImage second = image(Farbreihe2ID);
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(QColor(first.pixel(20, row * 25 + 12)), groupColour(row + 1));
            QCOMPARE(qAlpha(first.pixel(20, row * 25 + 1)), 0); // gap between rows
        }
        // The second swatch continues with codes 5 to 7, so its row 0 matches code 5.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(QColor(second.pixel(20, row * 25 + 12)), groupColour(row + 5));
        // The fourth row of the second swatch stands beside "Keine": empty.
        QCOMPARE(qAlpha(second.pixel(20, 3 * 25 + 12)), 0);
        // Pixel (7, 10) of each group marker must carry the same colour as its swatch row.
        for (int code = 1; code <= 7; ++code)
            QCOMPARE(QColor(groupPicture(code).toImage().pixel(7, 10)), groupColour(code));
    }

    void missingPictureGivesEmptyPicture()
    {
        // This source returns an empty image for two IDs and draws every other one as usual.
        setSourceForTest([](int id) { return id == Gruppe0ID || id == IconID ? QImage() : drawPicture(id); });
        QVERIFY(Gruppe0().isNull());
        QVERIFY(groupPicture(1).isNull());
        QVERIFY(image(Gruppe0ID).isNull());
        QVERIFY(Icon().isNull());
        // Nothing was kept: every call asks again.
        QCOMPARE(loadCount(Gruppe0ID), 3);
        // One missing picture leaves the other IDs unaffected.
        QVERIFY(!Gruppe1().isNull());

        // Once the picture can be had, it comes and stays.
        setSourceForTest(nullptr);
        // Resetting the source starts the count again: two calls now cost one load, since the
        // picture is kept.
        QVERIFY(!Gruppe0().isNull());
        QVERIFY(!Gruppe0().isNull());
        QCOMPARE(loadCount(Gruppe0ID), 1);
    }

    void noPictureAtAll()
    {
        // With no picture at all, every accessor and image() returns null rather than failing.
        setSourceForTest([](int) { return QImage(); });
        for (const Entry &e : entries()) {
            QVERIFY(e.accessor().isNull());
            QVERIFY(image(e.id).isNull());
        }
    }

    void releaseAllLoadsAgain()
    {
        // releaseAll drops the kept pictures, so the next call loads again: a new cache key and a
        // second load.
        const qint64 key = Optionen().cacheKey();
        releaseAll();
        QVERIFY(Optionen().cacheKey() != key);
        QCOMPARE(loadCount(OptionenID), 2);
    }

    void installProgramIconSetsTileAndPlainWindowIcon()
    {
        installProgramIcon();
        installProgramIcon(); // a second call changes nothing
        // The dock tile's plain and current images both become the program icon's image.
        DockTile &tile = DockTile::instance();
        QCOMPARE(tile.plainImage(), image(IconID));
        QCOMPARE(tile.currentImage(), image(IconID));
        QVERIFY(!QGuiApplication::windowIcon().isNull());

        // Title bars keep the plain program icon whatever the tile shows.
        QCOMPARE(maxChannelDifference(QGuiApplication::windowIcon().pixmap(128).toImage(), image(IconID)), 0);
        // Changing the tile's current image must not reach the window icon. A difference of 0 over
        // its 128-pixel rendering means it is still exactly the program icon.
        QImage red(128, 128, QImage::Format_ARGB32);
        red.fill(Qt::red);
        tile.setImage(red);
        QCOMPARE(tile.currentImage(), red);
        QCOMPARE(maxChannelDifference(QGuiApplication::windowIcon().pixmap(128).toImage(), image(IconID)), 0);
        // After restore() the window icon must still be unchanged.
        tile.restore();
        QCOMPARE(maxChannelDifference(QGuiApplication::windowIcon().pixmap(128).toImage(), image(IconID)), 0);
    }

    // The icon that packagers install beside the .desktop file is this program icon.
    void packagedIconIsTheProgramIcon()
    {
        // PS_SOURCE_DIR comes from the build, so the check reads the file in the source tree.
        const QString path =
            QDir(QStringLiteral(PS_SOURCE_DIR)).filePath(QStringLiteral("resources/proteinsentinel.png"));
        const QImage packaged(path);
        const QImage drawn = drawPicture(IconID);
        // Up to 24 per channel is tolerated. A null image or a different size fails before the
        // pixel comparison, which needs equal sizes.
        if (packaged.isNull() || packaged.size() != drawn.size() || maxChannelDifference(packaged, drawn) > 24) {
            // On failure the freshly drawn icon is saved in the temporary directory, and the
            // message names both paths.
            const QString fresh = QDir::temp().filePath(QStringLiteral("proteinsentinel.png"));
            drawn.save(fresh);
            QFAIL(qPrintable(QStringLiteral("%1 is missing or differs from the drawn icon; the drawn one is in %2")
                                 .arg(path, fresh)));
        }
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
