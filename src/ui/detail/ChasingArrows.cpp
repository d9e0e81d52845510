/*
 * Draws eight spokes around the centre of a 16-by-16 widget, with the darkest spoke moving on
 * every 100 ms while the widget is shown. The timer's lambda advances m_step and asks for a
 * repaint, and paintEvent shades each spoke by how far it lies behind m_step. Showing the widget
 * starts the timer and hiding it stops it.
 */
#include "ui/detail/ChasingArrows.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int Spokes = 8;
constexpr int StepMilliseconds = 100;
} // namespace

ChasingArrows::ChasingArrows(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    m_timer.setInterval(StepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The step wraps from 7 back to 0, so the dark spoke keeps circling.
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void ChasingArrows::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = std::min(width(), height()) / 2.0 - 1;
    const double inner = outer * 0.45;
    for (int i = 0; i < Spokes; ++i) {
        // The newest spoke is darkest; the ones behind it fade out.
        const int age = (m_step - i + Spokes) % Spokes;
        QColor c(60, 60, 60);
        // Alpha drops by 0.1 for each step of age: age 0 is opaque and age 7 keeps 0.3, so no
        // spoke disappears.
        c.setAlphaF(1.0 - age * 0.8 / Spokes);
        QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Taking off a quarter turn puts spoke 0 at the top; the others follow clockwise because
        // screen y grows downwards.
        const double angle = 2 * M_PI * i / Spokes - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

void ChasingArrows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ChasingArrows::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
