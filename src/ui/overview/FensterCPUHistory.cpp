/*
 * A drawer widget showing a line graph of the processor usage history. Its canvas child paints
 * through the static drawGraph with Eigenschaften.CPUUsageHistory and copies the returned period
 * into the time label. openIn goes through SingleWindow's openOne, adding the drawer to the host's
 * layout or making it a window of its own. resizeEvent places the canvas and the three labels by
 * hand. Event_Close runs its body once, whether it is reached from closeEvent or the destructor,
 * and calls forget.
 */
#include "ui/overview/FensterCPUHistory.h"
#include "ui/common/PlainLabel.h"

#include "platform/Numbers.h"
#include "state/Eigenschaften.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <cmath>

namespace {

// A pixel coordinate from a fraction: the fraction is dropped, the value saturated.
int px(double value)
{
    return Numbers::toInt32(std::trunc(value));
}

// The canvas of the graph: paints through FensterCPUHistory::drawGraph and passes the
// period on to the time label.
class CPUCanvas : public QWidget
{
public:
    CPUCanvas(FensterCPUHistory *drawer) : QWidget(drawer), m_drawer(drawer)
    {
        setObjectName(QStringLiteral("Canvas_CPU"));
        // drawGraph fills the whole canvas (at least 1 x 1) with white, so Qt need not clear the
        // background before painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter g(this);
        const QString period = FensterCPUHistory::drawGraph(g, width(), height(), Eigenschaften.CPUUsageHistory);
        // An empty period leaves the label's text as it is. The label is set only when the text
        // actually differs.
        if (!period.isEmpty() && m_drawer->StaticText_Time->text() != period)
            m_drawer->StaticText_Time->setText(period);
    }

private:
    FensterCPUHistory *m_drawer;
};

QLabel *smallLabel(QWidget *parent, const char *name, const QString &text, Qt::Alignment align)
{
    QFont font = parent->font();
    // The labels use a fixed 9-point size whatever the parent's font size is.
    font.setPointSize(9);
    return makePlainLabel(parent, QString::fromLatin1(name), text, align | Qt::AlignVCenter, font);
}

} // namespace

FensterCPUHistory *FensterCPUHistory::openIn(QWidget *host)
{
    return openOne(
        [host] {
            auto *drawer = new FensterCPUHistory(host);
            // With a host that has no layout, the drawer is just a child of the host and is not
            // given window flags.
            if (host && host->layout())
                host->layout()->addWidget(drawer);
            if (!host) {
                drawer->setWindowFlag(Qt::Window);
                drawer->setWindowTitle(QString());
                // With no layout to size it, the standalone window is given the drawer's default
                // size before it is shown.
                drawer->resize(DrawerWidth, DrawerHeight);
            }
            return drawer;
        },
        [](FensterCPUHistory *drawer) { drawer->show(); });
}

FensterCPUHistory::FensterCPUHistory(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FensterCPUHistory"));
    setMinimumSize(64, 64);
    // The height is fixed and the width follows the host's layout, but the width never goes below
    // 64.
    setFixedHeight(DrawerHeight);
    Canvas_CPU = new CPUCanvas(this);
    StaticText_Time = smallLabel(this, "StaticText_Time", QStringLiteral("-"), Qt::AlignLeft);
    StaticText_CPU100 = smallLabel(this, "StaticText_CPU100", QStringLiteral("100 % "), Qt::AlignRight);
    StaticText_CPU0 = smallLabel(this, "StaticText_CPU0", QStringLiteral("0 % "), Qt::AlignRight);
}

FensterCPUHistory::~FensterCPUHistory()
{
    // Calling Event_Close from the destructor makes forget run even without a close event;
    // m_closed keeps it from running a second time after closeEvent.
    Event_Close();
}

void FensterCPUHistory::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    forget(this);
}

void FensterCPUHistory::closeEvent(QCloseEvent *event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

QSize FensterCPUHistory::sizeHint() const
{
    return QSize(DrawerWidth, DrawerHeight);
}

void FensterCPUHistory::resizeEvent(QResizeEvent *event)
{
    // The canvas keeps its distance to all four edges; the scale labels stay at its
    // right, the time label at its top left.
    const int w = width();
    const int h = height();
    // The scale labels get the room their text needs in this font (at least 30 pixels).
    const int scale = std::max(30, StaticText_CPU100->fontMetrics().horizontalAdvance(StaticText_CPU100->text()) + 4);
    const int labelHeight = std::max(14, StaticText_CPU100->fontMetrics().height());
    Canvas_CPU->setGeometry(2, 20, std::max(1, w - scale - 3), std::max(1, h - 24));
    StaticText_Time->setGeometry(10, 5, std::max(62, w / 3), labelHeight);
    StaticText_CPU100->setGeometry(w - scale, 21, scale, labelHeight);
    // The 0 % label sits 4 pixels above the bottom edge. For example, height 194 and label height
    // 14 give y = 176, never above the 100 % label's top at 21.
    StaticText_CPU0->setGeometry(w - scale, std::max(21, h - 4 - labelHeight), scale, labelHeight);
    QWidget::resizeEvent(event);
}

void FensterCPUHistory::refreshGraph()
{
    if (Canvas_CPU)
        Canvas_CPU->update();
}

QString FensterCPUHistory::drawGraph(QPainter &g, int width, int height, const QList<qint32> &history)
{
    const int W = std::max(width, 1);
    // Clamping to 1 keeps the divisions by W below from ever dividing by zero.
    const int H = std::max(height, 1);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillRect(QRect(0, 0, W, H), QColor(255, 255, 255));

    const QColor grid(230, 230, 230);
    g.setPen(grid);
    for (int i = 0; i <= 10; ++i) {
        // Draws 11 lines at tenths of the height. For example, H = 170 gives y = 0, 17, …, 170.
        const int y = px(i * (H / 10.0));
        g.drawLine(1, y, W, y);
    }
    // About one vertical line per 100 pixels; a canvas narrower than 100 pixels still
    // gets its two edges (and never a division by zero).
    const int n = std::max(1, W / 100);
    for (int i = 0; i <= n; ++i) {
        // For example, W = 475 gives n = 4 and x = 0, 118, 237, 356 and 475, since each fraction
        // is dropped.
        const int x = px(i * (double(W) / n));
        g.drawLine(x, 1, x, H);
    }
    g.drawRect(0, 0, W, H);

    g.setPen(QColor(230, 120, 120));
    g.drawLine(W - 1, 1, W - 1, H);
    g.drawLine(1, H - 1, W, H - 1);

    g.setPen(QColor(100, 100, 230));
    // U counts line segments, so fewer than two points draws the message instead of a graph.
    const qsizetype U = history.size() - 1;
    if (U < 1) {
        QFont f(QStringLiteral("Helvetica"));
        f.setPixelSize(14);
        g.setFont(f);
        g.setPen(QColor(180, 180, 180));
        g.drawText(px(W / 2.0 - 95), px(H / 2.0 + 7), QStringLiteral("Not enough data collected yet."));
        g.restore();
        return QString();
    }

    // The first point lands at x = 0 and the last at x = W. A value of 100 reaches the top and 0
    // the bottom; for example, H = 170 and a value of 50 give y = 85.
    const double step = double(W) / double(U);
    const double scale = H / 100.0;
    QPolygon line;
    line.reserve(history.size());
    for (qsizetype k = 0; k <= U; ++k)
        line.append(QPoint(px(k * step), px(H - scale * history.at(k))));
    g.drawPolyline(line);
    g.restore();

    // Each point stands for 300 seconds, so 13 points give 3900 seconds, which is about 1.083
    // hours before formatting.
    const double seconds = double(U + 1) * 300;
    return Numbers::Format(seconds / 3600, u"0.0# h");
}
