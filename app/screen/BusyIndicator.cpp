/*
 * The show and hide events start and stop a timer whose ticks advance the angle that the next
 * paint draws from.
 */
#include "screen/BusyIndicator.h"

#include <QPainter>

#include "screen/ChartStyle.h"

BusyIndicator::BusyIndicator(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAccessibleName(tr("In progress"));
    m_timer.setInterval(frameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps make a turn, about 600 ms; 330 wraps to 0.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The angle stays, so the next showing resumes from it.
    m_timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, width() / 8.0);
    // A stroke reaches half a pen beyond the ring's edge, so this inset keeps it unclipped: size
    // 16 gives pen 2, 1 pixel clear.
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor colour = palette().color(foregroundRole());
    colour.setAlphaF(0.25f);
    painter.setPen(QPen(colour, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(foregroundRole()), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the arc turns clockwise.
    painter.drawArc(ring, (90 - m_angle) * 16, -100 * 16);
}
