/*
 * Draws a twelve-spoke spinner whose darkest spoke moves one place every 80 ms. The timer starts
 * in showEvent and stops in hideEvent, and each tick advances m_step and repaints.
 */
#include "platform/widgets/busyindicator.h"

#include <QPainter>

namespace kervo {

namespace {
constexpr int kSpokes = 12;
}

BusyIndicator::BusyIndicator(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps within 0..11, so a full turn takes 12 ticks, about 0.96 s.
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fixed at the 22 by 22 size hint.
    setFixedSize(sizeHint());
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0 - 1;
    const qreal inner = outer * 0.45;
    // Stroke width grows with the side, 2 px at 22 px, never below 1.5.
    QPen pen(m_color, qMax(1.5, side / 11.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is darkest; the tail fades.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = m_color;
        c.setAlphaF(1.0 - age * (0.85 / kSpokes));
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.restore();
    }
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace kervo
