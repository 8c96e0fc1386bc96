#include "screen/ScrubHandle.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "screen/AppColors.h"

ScrubHandle::ScrubHandle(QWidget* parent)
    : QWidget(parent)
{
    // The editor may make it shorter where the rows stand close together.
    resize(widthPx, heightPx);
    setCursor(Qt::SizeHorCursor);
    setToolTip(tr("Drag to change this number"));
    setFocusPolicy(Qt::NoFocus); // the caret stays in the editor while dragging
    hide();
}

qint64 ScrubHandle::stepsForDistance(qreal distance)
{
    return std::llround(distance / pointsPerStep);
}

void ScrubHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());

    const qreal cornerRadius = std::min(6.5, bounds.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::appAccent().resolved(palette()));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    // Stroked in the editor's background colour, so the arrow reads as cut out of the pill.
    const qreal midY = bounds.center().y();
    QPainterPath arrow;
    arrow.moveTo(bounds.left() + 9, midY - 3);
    arrow.lineTo(bounds.left() + 6, midY);
    arrow.lineTo(bounds.left() + 9, midY + 3);
    arrow.moveTo(bounds.right() - 9, midY - 3);
    arrow.lineTo(bounds.right() - 6, midY);
    arrow.lineTo(bounds.right() - 9, midY + 3);
    arrow.moveTo(bounds.left() + 6, midY);
    arrow.lineTo(bounds.right() - 6, midY);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Base), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(arrow);
}

void ScrubHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_isDragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Window coordinates, because the editor may move the handle while the number under it changes width.
    m_isDragging = true;
    m_startX = windowX(event);
    emit dragBegan();
}

void ScrubHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isDragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    emit dragMoved(windowX(event) - m_startX);
}

void ScrubHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_isDragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endDrag();
}

void ScrubHandle::hideEvent(QHideEvent* event)
{
    // A hidden widget loses the mouse grab and never sees the release, so the drag ends here instead.
    if (m_isDragging)
        endDrag();
    QWidget::hideEvent(event);
}

qreal ScrubHandle::windowX(const QMouseEvent* event) const
{
    return mapTo(window(), event->position()).x();
}

void ScrubHandle::endDrag()
{
    m_isDragging = false;
    emit dragEnded();
}
