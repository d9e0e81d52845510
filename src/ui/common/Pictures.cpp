/*
 * Draws the program's pictures in code with QPainter when they are first asked for, and keeps each
 * one as a QPixmap in a cache keyed by picture ID. Every accessor goes through load(). It hands
 * back a cached pixmap if there is one. Otherwise, and only once a QGuiApplication exists, it
 * counts the load and asks the test source if one is set, or drawPicture if not, then caches any
 * non-null result. On the first load a post-routine is registered that empties the cache when the
 * application object goes away. drawPicture picks a drawing helper by ID, and groupPictureID and
 * groupColour map client group codes to pictures and colours.
 */
#include "ui/common/Pictures.h"

#include "platform/DockTile.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>

namespace Pictures {

namespace {

// Only non-null pixmaps are ever inserted, so a picture that failed to load is tried again on the
// next call.
QHash<int, QPixmap> &cache()
{
    static QHash<int, QPixmap> pictures;
    return pictures;
}

// Per-ID count of the loads that reached the source or drawPicture, including those that gave a
// null image; cache hits and calls made without a GUI are not counted.
QHash<int, int> &loads()
{
    static QHash<int, int> counts;
    return counts;
}

// An empty std::function here means load() falls back to drawPicture.
Source &source()
{
    static Source s;
    return s;
}

// Pixmaps, fonts and text painting need a QGuiApplication; a plain QCoreApplication or no
// application at all gives false.
bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// ---- Drawing -----------------------------------------------------------------------

QImage transparentImage(int width, int height)
{
    // Premultiplied ARGB filled transparent, so antialiased edges blend over any background;
    // isTransparent assumes every picture except two is drawn on this.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// No alpha channel; white lies under whatever the caller paints.
QImage opaqueImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A round marker in the group's colour with a darker rim and a small highlight.
QImage drawGroupMarker(int groupCode)
{
    // The 12-pixel ellipse starts at 1.5 and so ends at 13.5, which keeps the 1-pixel rim inside
    // the 15-pixel image; the translucent white ellipse is the highlight at the upper left.
    QImage image = transparentImage(GroupPictureSize, GroupPictureSize);
    const QColor colour = groupColour(groupCode);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(4, 3.5, 4.5, 3));
    return image;
}

// A rounded square badge with one letter: the operating-system groups.
QImage drawSystemBadge(const QColor &top, const QColor &bottom, const QColor &letterColour, const QString &letter)
{
    QImage image = transparentImage(GroupPictureSize, GroupPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, GroupPictureSize);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(160), 1));
    p.setBrush(g);
    // Inset by half a pixel (0.5 to 14.5) so the 1-pixel pen falls on whole pixels instead of
    // being smeared across two.
    const QRectF box(0.5, 0.5, GroupPictureSize - 1, GroupPictureSize - 1);
    p.drawRoundedRect(box, 3, 3);
    QFont f;
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(letterColour);
    p.drawText(box, Qt::AlignCenter, letter);
    return image;
}

// One colour bar per 25-pixel row, beside the group buttons of that row.
QImage drawSwatch(int firstGroupCode, int groups)
{
    // Row r gets a 16-pixel bar starting at r*25+4.5; for example row 1 spans 29.5 to 45.5,
    // centred in its 25-pixel row. Rows past `groups` stay transparent.
    QImage image = transparentImage(SwatchWidth, SwatchHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < groups; ++row) {
        const QColor colour = groupColour(firstGroupCode + row);
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(4.5, row * SwatchRowHeight + 4.5, 31, 16), 4, 4);
    }
    return image;
}

// The body is a disc of 0.7·radius with eight teeth, each 0.36·radius wide, reaching from -radius
// to -0.5·radius. They are built pointing up at the origin, rotated in 45° steps, moved to the
// centre and united, and then a hole of 0.3·radius is cut out. With radius 14.5 the disc is 10.15,
// the teeth are 5.22 wide and the hole is 4.35.
QPainterPath gearPath(const QPointF &centre, double radius)
{
    QPainterPath body;
    body.addEllipse(centre, radius * 0.7, radius * 0.7);
    const double toothWidth = radius * 0.36;
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-toothWidth / 2, -radius, toothWidth, radius * 0.5), 1, 1);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(i * 45.0);
        body = body.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.3, radius * 0.3);
    return body.subtracted(hole);
}

QImage drawOptionen()
{
    // The gear's radius of 14.5 about (16,16) puts its teeth from 1.5 to 30.5, and the gradient
    // from y=2 to y=30 spans that height.
    QImage image = transparentImage(ToolbarPictureSize, ToolbarPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 2, 0, 30);
    g.setColorAt(0, QColor(0x9a, 0xa0, 0xaa));
    g.setColorAt(1, QColor(0x55, 0x5b, 0x64));
    p.setPen(QPen(QColor(0x3c, 0x41, 0x48), 1));
    p.setBrush(g);
    p.drawPath(gearPath(QPointF(16, 16), 14.5));
    return image;
}

// A short protein chain: beads joined by a backbone.
QImage drawFah()
{
    QImage image = transparentImage(ToolbarPictureSize, ToolbarPictureSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF beads[] = {{6, 25}, {12, 12}, {20, 20}, {26, 7}};
    p.setPen(QPen(QColor(0x3b, 0x6e, 0xa8), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The backbone is drawn first so that the beads painted afterwards cover its joints; bead
    // colours alternate with i % 2.
    p.drawPolyline(beads, 4);
    const QColor colours[] = {QColor(0xf0, 0x93, 0x2b), QColor(0x3a, 0x88, 0xe0)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(colours[i % 2].darker(160), 1));
        p.setBrush(colours[i % 2]);
        p.drawEllipse(beads[i], 4.5, 4.5);
    }
    return image;
}

// The program icon: a blue disc with a folded protein chain across it.
QImage drawIcon()
{
    QImage image = transparentImage(IconSize, IconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient disc(QPointF(48, 40), 90);
    disc.setColorAt(0, QColor(0x4a, 0x9c, 0xdc));
    disc.setColorAt(1, QColor(0x12, 0x3a, 0x63));
    p.setPen(QPen(QColor(0x0c, 0x2b, 0x4a), 2));
    p.setBrush(disc);
    // A radius of 60 about the centre leaves a 4-pixel margin in the 128-pixel icon; the radial
    // gradient's light point at (48,40) lies up and to the left of that centre.
    p.drawEllipse(QPointF(64, 64), 60, 60);

    // Soft gloss on the upper half.
    QLinearGradient gloss(0, 8, 0, 60);
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(22, 8, 84, 52));

    // The backbone: one and a quarter waves from left to right.
    QPolygonF wave;
    // 89 points from x=20 to x=108. The phase runs from 0 to 2.5π, which is 1.25 periods of the
    // sine, so y swings between 42 and 90 around 66.
    for (int i = 0; i <= 88; ++i) {
        const double x = 20 + i;
        wave << QPointF(x, 66 + 24 * std::sin(i / 88.0 * 2.5 * M_PI));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 235), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(wave);

    const QColor beadColours[] = {QColor(0xf6, 0xb9, 0x3b), QColor(0xe5, 0x50, 0x39)};
    for (int i = 0; i <= 6; ++i) {
        // Integer division picks the points 0, 14, 29, 44, 58, 73 and 88, so the first and last
        // beads sit on the ends of the backbone. Beads come after the line so they cover it.
        const QPointF centre = wave.at(i * 88 / 6);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(beadColours[i % 2]);
        p.drawEllipse(centre, 7, 7);
    }
    return image;
}

QImage drawHintergrund()
{
    QImage image = opaqueImage(HintergrundWidth, HintergrundHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, HintergrundHeight);
    g.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    g.setColorAt(1, QColor(0xdb, 0xe5, 0xf1));
    p.fillRect(image.rect(), g);
    // Three faint waves near the bottom.
    for (int line = 0; line < 3; ++line) {
        QPolygonF wave;
        // One point every 4 pixels from 0 to 320. The baselines are 300, 314 and 328 with an
        // amplitude of 8, and each line is shifted 40 pixels in phase; 3π over 320 pixels gives
        // 1.5 periods.
        for (int x = 0; x <= HintergrundWidth; x += 4)
            wave << QPointF(x, 300 + line * 14 + 8 * std::sin((x + line * 40) / 320.0 * 3 * M_PI));
        p.setPen(QPen(QColor(0xc4, 0xd3, 0xe6), 1.5));
        p.drawPolyline(wave);
    }
    return image;
}

QImage drawMadeWithLogo()
{
    QImage image = opaqueImage(LogoWidth, LogoHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), QColor(0xf2, 0xf4, 0xf7));
    p.setPen(QPen(QColor(0xc3, 0xca, 0xd4), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, LogoWidth - 1, LogoHeight - 1), 5, 5);
    p.setPen(QPen(QColor(0x3c, 0x41, 0x48), 1));
    p.setBrush(QColor(0x6a, 0x9f, 0xd8));
    p.drawPath(gearPath(QPointF(17, 16), 11));
    QFont f;
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(0x2d, 0x34, 0x40));
    // The text box starts right of the gear at x=34 and is LogoWidth-38 wide, which leaves a
    // 4-pixel right margin (34+172=206 of 210).
    p.drawText(QRectF(34, 0, LogoWidth - 38, LogoHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gebaut mit C++ und Qt"));
    return image;
}

QPixmap load(int id)
{
    // A cache hit returns the kept pixmap and is not counted.
    if (const auto it = cache().constFind(id); it != cache().constEnd())
        return *it;
    // Without a GUI nothing is counted or cached, so a call made after the application exists
    // still loads the picture.
    if (!haveGui())
        return {};
    // The kept pictures go with the application object, before the GUI is torn down.
    static const bool releaseAtExit = [] {
        // The static initialiser registers this only once, on the first load that gets this far;
        // qAddPostRoutine runs it while the application object is destroyed.
        qAddPostRoutine(releaseAll);
        return true;
    }();
    Q_UNUSED(releaseAtExit)
    ++loads()[id];
    const QImage image = source() ? source()(id) : drawPicture(id);
    // Not cached, so the next call draws again.
    if (image.isNull())
        return {};
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache().insert(id, pixmap);
    return pixmap;
}

} // namespace

QImage drawPicture(int id)
{
    // Drawing may use fonts, so there is no image without a GUI even when it is called directly.
    if (!haveGui())
        return {};
    switch (id) {
    case Farbreihe1ID:
        return drawSwatch(1, 4);
    case Farbreihe2ID:
        return drawSwatch(5, 3);
    case Gruppe0ID:
    case Gruppe1ID:
    case Gruppe2ID:
    case Gruppe3ID:
    case Gruppe4ID:
    case Gruppe5ID:
    case Gruppe6ID:
        // Gruppe0ID to Gruppe6ID stand for group codes 1 to 7; for example Gruppe3ID (173) gives
        // 173-170+1 = 4.
        return drawGroupMarker(id - Gruppe0ID + 1);
    case GruppeMacID:
        return drawSystemBadge(QColor(0xf0, 0xf0, 0xf0), QColor(0xa8, 0xac, 0xb2), QColor(0x30, 0x30, 0x30),
                               QStringLiteral("M"));
    case GruppeWinID:
        return drawSystemBadge(QColor(0x3d, 0x8b, 0xe8), QColor(0x15, 0x5a, 0xb8), Qt::white, QStringLiteral("W"));
    case GruppeTuxID:
        return drawSystemBadge(QColor(0x44, 0x44, 0x44), QColor(0x11, 0x11, 0x11), QColor(0xf5, 0xc5, 0x18),
                               QStringLiteral("L"));
    case OptionenID:
        return drawOptionen();
    case fahID:
        return drawFah();
    case IconID:
        return drawIcon();
    case HintergrundID:
        return drawHintergrund();
    case MadeWithLogoID:
        return drawMadeWithLogo();
    // Every other ID, 177 among them, gives a null image.
    default:
        return {};
    }
}

QPixmap Farbreihe1()
{
    return load(Farbreihe1ID);
}
QPixmap Farbreihe2()
{
    return load(Farbreihe2ID);
}
QPixmap Gruppe0()
{
    return load(Gruppe0ID);
}
QPixmap Gruppe1()
{
    return load(Gruppe1ID);
}
QPixmap Gruppe2()
{
    return load(Gruppe2ID);
}
QPixmap Gruppe3()
{
    return load(Gruppe3ID);
}
QPixmap Gruppe4()
{
    return load(Gruppe4ID);
}
QPixmap Gruppe5()
{
    return load(Gruppe5ID);
}
QPixmap Gruppe6()
{
    return load(Gruppe6ID);
}
QPixmap GruppeMac()
{
    return load(GruppeMacID);
}
QPixmap GruppeWin()
{
    return load(GruppeWinID);
}
QPixmap GruppeTux()
{
    return load(GruppeTuxID);
}
QPixmap Optionen()
{
    return load(OptionenID);
}
QPixmap fah()
{
    return load(fahID);
}
QPixmap Icon()
{
    return load(IconID);
}
QPixmap Hintergrund()
{
    return load(HintergrundID);
}
QPixmap MadeWithLogo()
{
    return load(MadeWithLogoID);
}

// Takes any int; an ID without a picture comes back null and leaves nothing in the cache.
QPixmap picture(int id)
{
    return load(id);
}

QImage image(int id)
{
    const QPixmap pixmap = load(id);
    // Converted from the cached pixmap, so it costs no new drawing; null stays null.
    return pixmap.isNull() ? QImage() : pixmap.toImage();
}

bool isTransparent(int id)
{
    // Decided by ID alone, so IDs that have no picture also give true.
    return id != HintergrundID && id != MadeWithLogoID;
}

int groupPictureID(int groupCode)
{
    // For example code 1 gives 170 (Gruppe0ID) and code 7 gives 176.
    if (groupCode >= 1 && groupCode <= 7)
        return Gruppe0ID + groupCode - 1;
    switch (groupCode) {
    case 10:
        return GruppeMacID;
    case 11:
        return GruppeTuxID;
    case 12:
        return GruppeWinID;
    default:
        return 0;
    }
}

QPixmap groupPicture(int groupCode)
{
    const int id = groupPictureID(groupCode);
    // ID 0 means no picture, so load() is never reached for it.
    return id ? load(id) : QPixmap();
}

QColor groupColour(int groupCode)
{
    static const QColor colours[7] = {
        QColor(0xe0, 0x44, 0x3e), // 1 red
        QColor(0xf3, 0x9a, 0x2b), // 2 orange
        QColor(0xf2, 0xcf, 0x2e), // 3 yellow
        QColor(0x5d, 0xbb, 0x46), // 4 green
        QColor(0x3a, 0x88, 0xe0), // 5 blue
        QColor(0xa0, 0x5b, 0xc8), // 6 purple
        QColor(0x8e, 0x8e, 0x93), // 7 grey
    };
    // Outside 1 to 7 a default-constructed, invalid QColor comes back; drawGroupMarker and
    // drawSwatch only pass codes 1 to 7.
    if (groupCode < 1 || groupCode > 7)
        return {};
    return colours[groupCode - 1];
}

void installProgramIcon()
{
    static bool installed = false;
    // The flag is set only after the GUI check, so a call made before a QGuiApplication exists
    // does nothing and a later call still installs.
    if (installed || !haveGui())
        return;
    installed = true;
    DockTile &tile = DockTile::instance();
    tile.setPlainImage(image(IconID));
    // Windows keep the plain icon: the tile's panel is drawn for 128 pixels and would be a
    // blot in a title bar (the tray draws its own form of it).
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(tile.plainImage())));
}

void releaseAll()
{
    // Load counts are kept, so pictures loaded again afterwards add to them.
    cache().clear();
}

void setSourceForTest(Source s)
{
    // The cache is cleared together with the source so no picture from the previous source is
    // handed out; counts start from zero again.
    source() = std::move(s);
    cache().clear();
    loads().clear();
}

int loadCount(int id)
{
    // value() gives 0 for an ID that was never loaded.
    return loads().value(id);
}

} // namespace Pictures
