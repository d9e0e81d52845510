/*
 * Turns client progress texts into the tile's panel and decides when to redraw it. highestProgress
 * and allClientsKey condense the all-clients table's whole percents, and the overlay builders turn
 * them, or one local client's text, into lines. layout gives every box one geometry, renderOverlay
 * paints them, and renderTile lays them over a square copy of the plain icon. decide keeps a State
 * between calls, so an unchanged key or a repeated restore yields Action::None.
 */
#include "app/DockIconRenderer.h"

#include "state/Eigenschaften.h"
#include "state/TextTable.h"
#include "ui/common/ClientListRules.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace DockIconRenderer {

qint32 progressValue(const QString &progressText)
{
    return ClientListRules::progressPercent(ClientListRules::shownProgress(progressText));
}

Progress highestProgress(const TextTable &foldingClientArray)
{
    // Keeps the three highest values in one pass: the same result as sorting the
    // values ascending and taking the last three, without a list per call.
    Progress p;
    const int rows = foldingClientArray.rowCount();
    for (int row = 0; row < rows; ++row) {
        const qint32 v = progressValue(foldingClientArray.cell(row, FcaProgress));
        ++p.count;
        // The first row fills max1 without shifting; after that an equal value also pushes the
        // others down, so duplicates take separate ranks: rows 45, 80, 80 give max1 80, max2 80,
        // max3 45.
        if (p.count == 1 || v >= p.max1) {
            if (p.count > 1) {
                p.max3 = p.max2;
                p.max2 = p.max1;
            }
            p.max1 = v;
        } else if (p.count == 2 || v >= p.max2) {
            if (p.count > 2)
                p.max3 = p.max2;
            p.max2 = v;
        } else if (p.count == 3 || v > p.max3) {
            p.max3 = v;
        }
    }
    return p;
}

Overlay localOverlay(const QString &machineID, const QString &progressText)
{
    if (machineID == QLatin1String("1"))
        return Overlay{0, {ClientListRules::shownProgress(progressText)}};
    if (machineID == QLatin1String("2"))
        return Overlay{1, {ClientListRules::shownProgress(progressText)}};
    return {};
}

Overlay allClientsOverlay(const Progress &progress)
{
    Overlay o;
    const qint32 values[MaxLines] = {progress.max1, progress.max2, progress.max3};
    // Ranks beyond count are never read: count 2 with maxima 80 and 45 gives "1. 80 %" and "2. 45
    // %", and count 0 gives an empty overlay.
    const int lines = std::min(progress.count, MaxLines);
    for (int i = 0; i < lines; ++i)
        o.texts.append(QStringLiteral("%1. %2 %").arg(i + 1).arg(values[i]));
    return o;
}

QString allClientsKey(const Progress &progress)
{
    // The empty key for no client equals the lastString that mode 0 clears, so after a restore
    // decide then does nothing.
    if (progress.count == 0)
        return {};
    // The number of lines belongs to the key: a second or third client at 0 % adds a
    // line without changing the three values.
    return QString::number(progress.max1) + QString::number(progress.max2) + QString::number(progress.max3) +
           QLatin1Char('/') + QString::number(std::min(progress.count, MaxLines));
}

QFont font()
{
    QFont f;
    f.setPixelSize(TextSize);
    return f;
}

Layout layout(const Overlay &overlay)
{
    Layout l;
    if (overlay.isEmpty())
        return l;
    const QFontMetrics fm(font());
    l.textWidth = fm.horizontalAdvance(overlay.texts.first());
    const int left = BoxRight - 10 - l.textWidth;
    for (int i = 0; i < overlay.texts.size(); ++i) {
        const int line = overlay.firstLine + i;
        const int top = FirstBoxTop + line * LineSpacing;
        l.boxes.append(QRect(left, top, l.textWidth + 10, BoxHeight));
        l.textOrigins.append(QPoint(left + 5, top + TextTopOffset + fm.ascent()));
    }
    return l;
}

QImage renderOverlay(const Overlay &overlay)
{
    QImage image(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (overlay.isEmpty())
        return image;

    const Layout l = layout(overlay);
    QPainterPath boxes;
    // Winding fill makes the overlapping rounded rectangles one solid shape; an odd-even fill
    // would leave their shared strip empty.
    boxes.setFillRule(Qt::WindingFill);
    for (const QRect &box : l.boxes)
        boxes.addRoundedRect(QRectF(box), ArcSize / 2.0, ArcSize / 2.0);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillPath(boxes, QColor::fromRgb(BoxColour));
    // Only the boxes show: text reaching past them is cut off, as by the mask.
    p.setClipPath(boxes);
    p.setFont(font());
    p.setPen(QColor::fromRgb(TextColour));
    for (int i = 0; i < overlay.texts.size(); ++i)
        p.drawText(l.textOrigins.at(i), overlay.texts.at(i));
    return image;
}

QImage renderTile(const QImage &plainIcon, const Overlay &overlay)
{
    QImage tile;
    if (plainIcon.isNull()) {
        tile = QImage(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
    } else {
        tile = plainIcon.size() == QSize(TileSize, TileSize)
                   ? plainIcon
                   : plainIcon.scaled(TileSize, TileSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        tile = tile.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Scaling keeps the aspect ratio, so a 256 x 128 icon becomes 128 x 64 and is centred on a
        // transparent square at y 32.
        if (tile.size() != QSize(TileSize, TileSize)) {
            QImage square(TileSize, TileSize, QImage::Format_ARGB32_Premultiplied);
            square.fill(Qt::transparent);
            QPainter p(&square);
            p.drawImage((TileSize - tile.width()) / 2, (TileSize - tile.height()) / 2, tile);
            p.end();
            tile = square;
        }
    }
    if (overlay.isEmpty())
        return tile;
    QPainter p(&tile);
    p.drawImage(0, 0, renderOverlay(overlay));
    return tile;
}

Decision decide(int mode, const QString &machineID, const QString &progressText, const Progress &progress, State &state)
{
    switch (mode) {
    case 0:
        // Mode 0 restores the plain tile once, and later mode-0 calls do nothing until a draw
        // resets the flag. Emptying lastString makes the next non-empty key count as changed.
        if (state.clear)
            return {};
        state.clear = true;
        state.lastString.clear();
        return {Action::Restore, {}};
    case 1: {
        Overlay o = localOverlay(machineID, progressText);
        if (o.isEmpty())
            return {};
        // The change test looks at the shown text alone, not at the machine ID.
        if (o.texts.first() == state.lastString)
            return {};
        state.lastString = o.texts.first();
        state.clear = false;
        return {Action::Draw, o};
    }
    case 2: {
        const QString key = allClientsKey(progress);
        if (key == state.lastString)
            return {};
        state.lastString = key;
        // The flag is reset even for a restore, so a later mode-0 call restores again.
        state.clear = false;
        // No client known: the plain tile rather than a panel of zeros.
        if (progress.count == 0)
            return {Action::Restore, {}};
        return {Action::Draw, allClientsOverlay(progress)};
    }
    // Any other mode does nothing and keeps the state.
    default:
        return {};
    }
}

} // namespace DockIconRenderer
