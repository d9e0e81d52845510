/*
 * Draws the label's text itself as one line, centred in the widget and cut to the widget's width
 * by ClientListRules::cutToWidth, measured with the current font. The cut result is kept in
 * mutable fields along with the text, width and font it was made for. paintEvent and other callers
 * of shownText reuse it until one of those three changes.
 */
#include "ui/overview/ClientListStatusLine.h"

#include "ui/common/ClientListRules.h"

#include <QPainter>

ClientListStatusLine::ClientListStatusLine(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    // A font sized in pixels reports a point size of -1, so this check leaves such a font unscaled
    // instead of making it negative.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 0.92);
    setFont(f);
}

QString ClientListStatusLine::shownText() const
{
    // Cut once per text, width and font, not on every paint.
    if (m_shownWidth != width() || m_shownFrom != text() || m_shownFont != font()) {
        const QFontMetrics fm(font());
        m_shown =
            ClientListRules::cutToWidth(text(), width(), [&fm](const QString &t) { return fm.horizontalAdvance(t); });
        m_shownFrom = text();
        m_shownWidth = width();
        m_shownFont = font();
    }
    return m_shown;
}

QSize ClientListStatusLine::minimumSizeHint() const
{
    // A zero minimum width lets layouts shrink the line freely, because the text is cut to fit.
    // The extra 2 pixels give one pixel above and one below.
    return QSize(0, fontMetrics().height() + 2);
}

QSize ClientListStatusLine::sizeHint() const
{
    // No screen is wider than a few hundred characters: a longer text is not measured whole.
    constexpr int MeasuredCharacters = 400;
    return QSize(fontMetrics().horizontalAdvance(text().left(MeasuredCharacters)), fontMetrics().height() + 2);
}

void ClientListStatusLine::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const QString shown = shownText();
    const int w = g.fontMetrics().horizontalAdvance(shown);
    const int x = (width() - w) / 2;
    // Centres the text's ascent and descent vertically. For example, height 20, ascent 12 and
    // descent 3 give a baseline of (20 + 12 - 3) / 2 = 14.
    const int baseline = (height() + g.fontMetrics().ascent() - g.fontMetrics().descent()) / 2;
    g.setPen(palette().color(QPalette::WindowText));
    g.drawText(x, baseline, shown);
}
