#include "app/TrayIconRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace TrayIconRenderer {
namespace {

// Draws the icon anew at each size a tray or menu asks for.
class Engine : public QIconEngine
{
public:
    Engine(const QImage &plain, std::optional<int> percent) : m_plain(plain), m_percent(percent) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const int size = std::min(rect.width(), rect.height());
        if (size <= 0)
            return;
        const QRect square(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2, size, size);
        painter->drawImage(square, render(m_plain, size, m_percent));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        return QPixmap::fromImage(render(m_plain, side, m_percent));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine *clone() const override { return new Engine(m_plain, m_percent); }
    QString key() const override { return QStringLiteral("ProteinSentinelTray"); }

private:
    QImage m_plain;
    std::optional<int> m_percent;
};

} // namespace

int ringWidth(int size)
{
    return std::max(2, (size + 3) / 6);
}

QImage render(const QImage &plainIcon, int size, std::optional<int> percent)
{
    size = std::max(size, 1);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!plainIcon.isNull())
        p.drawImage(QRect(0, 0, size, size),
                    plainIcon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!percent)
        return image;

    const int value = std::clamp(*percent, 0, 100);
    const int ring = ringWidth(size);
    const QRectF rim = QRectF(0, 0, size, size).adjusted(ring / 2.0, ring / 2.0, -ring / 2.0, -ring / 2.0);

    // Inside the ring, where there is room for the number: a dark disc under it, reaching
    // under the ring so that nothing of the picture shows between the two.
    const QRectF inner = rim.adjusted(ring / 2.0, ring / 2.0, -ring / 2.0, -ring / 2.0);
    const QString text = QString::number(value);
    QFont font;
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    // As large as the disc allows: the number's height about half the icon, its width
    // within the disc. A number (such as "100" at 22 pixels) that would have to be drawn
    // smaller than can be read is left out: the ring alone shows the progress.
    qreal pixels = size * 0.5;
    font.setPixelSize(std::max(1, int(pixels)));
    const qreal room = inner.width() * 0.92;
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > room) {
        pixels = pixels * room / width;
        font.setPixelSize(std::max(1, int(pixels)));
    }
    const bool withNumber = size >= MinimumNumberSize && font.pixelSize() >= MinimumNumberPixels;
    if (withNumber) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(DiscColour));
        p.drawEllipse(rim);
    }

    // The ring: the rest in a grey track (seen on dark and light panels alike), the done part from twelve o'clock
    // clockwise.
    QPen pen(QColor::fromRgb(TrackColour), ring, Qt::SolidLine, Qt::FlatCap);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    p.drawEllipse(rim);
    if (value > 0) {
        pen.setColor(QColor::fromRgb(RingColour));
        p.setPen(pen);
        p.drawArc(rim, 90 * 16, -value * 360 * 16 / 100);
    }

    if (withNumber) {
        p.setFont(font);
        p.setPen(QColor::fromRgb(NumberColour));
        p.drawText(inner, Qt::AlignCenter, text);
    }
    return image;
}

QIcon icon(const QImage &plainIcon, std::optional<int> percent)
{
    return QIcon(new Engine(plainIcon, percent));
}

Badge localClientBadge(const QString &machineID, int percent)
{
    return {percent, {QStringLiteral("Client %1: %2 %").arg(machineID).arg(percent)}};
}

QStringList allClientsLines(const QStringList &computerNames, const QStringList &tileLines)
{
    QStringList lines;
    for (qsizetype i = 0; i < tileLines.size(); ++i) {
        const QString name = computerNames.value(i);
        lines.append(name.isEmpty() ? tileLines.at(i) : tileLines.at(i) + QStringLiteral(" – ") + name);
    }
    return lines;
}

QString toolTip(const QStringList &lines)
{
    QStringList shown{QStringLiteral("ProteinSentinel")};
    for (QString line : lines) {
        // One line stays one line.
        for (QChar &c : line)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
        shown.append(line.toHtmlEscaped());
    }
    return shown.join(QLatin1String("<br>"));
}

} // namespace TrayIconRenderer
