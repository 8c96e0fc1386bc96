/*
 * Draws a triangle with its base along the card and its tip pointing away, for the edge last set.
 * setEdge() gives the widget the size that suits the edge, and paintEvent() asks triangle() for
 * two paths over that size, a closed one to fill and an open one to stroke.
 */
#include "screen/TourArrow.h"

#include <QPainter>

#include "screen/TourStyle.h"

TourArrow::TourArrow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(base, depth);
}

void TourArrow::setEdge(TourPlacement::Edge edge)
{
    m_edge = edge;
    if (edge == TourPlacement::Edge::Leading)
        setFixedSize(depth, base);
    else
        setFixedSize(base, depth);
    // Top and Bottom share the 24 by 12 size, so a change between them resizes nothing and needs
    // its own repaint.
    update();
}

QPainterPath TourArrow::triangle(TourPlacement::Edge edge, const QRectF& rect, bool open)
{
    QPainterPath path;
    switch (edge) {
    // Each case starts and ends on the card's side, so an unclosed path lacks just that side.
    case TourPlacement::Edge::Bottom:
        path.moveTo(rect.topLeft());
        path.lineTo(rect.center().x(), rect.bottom());
        path.lineTo(rect.topRight());
        break;
    case TourPlacement::Edge::Leading:
        path.moveTo(rect.topRight());
        path.lineTo(rect.left(), rect.center().y());
        path.lineTo(rect.bottomRight());
        break;
    case TourPlacement::Edge::Top:
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.center().x(), rect.top());
        path.lineTo(rect.bottomRight());
        break;
    }
    if (!open)
        path.closeSubpath();
    return path;
}

void TourArrow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    const QPainterPath closed = triangle(m_edge, area, false);
    painter.fillPath(closed, TourStyle::background(palette()));
    painter.fillPath(closed, TourStyle::tint(palette()));
    QPen pen(TourStyle::border(palette()), 1);
    pen.setMiterLimit(10);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(triangle(m_edge, area, true), pen);
}
