#pragma once

#include <QPainterPath>
#include <QWidget>

#include "screen/TourPlacement.h"

// The small triangle that joins the tour's card to what it points at. It sits on one edge of the card, its base
// over the card's border, and is drawn in the card's colours with no line along that base, so it reads as part of
// the card.
class TourArrow : public QWidget {
    Q_OBJECT

public:
    // Across and out from the card's edge.
    static constexpr int base = 24;
    static constexpr int depth = 12;

    explicit TourArrow(QWidget* parent = nullptr);

    TourPlacement::Edge edge() const { return m_edge; }
    void setEdge(TourPlacement::Edge edge);

    // The triangle in a rectangle, pointing away from a card on `edge`; `open` leaves out the side along the card.
    static QPainterPath triangle(TourPlacement::Edge edge, const QRectF& rect, bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TourPlacement::Edge m_edge = TourPlacement::Edge::Top;
};
