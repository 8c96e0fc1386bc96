/*
 * Picks the card's place from the measures alone, without touching a widget. place() sorts by
 * anchor kind: line tips go to besideLine(), which tries the right side, then below, then above,
 * and the remaining tips go under the examples button. A missing measure or lack of room ends in
 * the centred placement. Results are in the overlay's coordinates.
 */
#include "screen/TourPlacement.h"

#include <algorithm>

namespace {

TourPlacement besideLine(const TourPlacement::Measures& m, const QRectF& line)
{
    using Edge = TourPlacement::Edge;
    using Align = TourPlacement::Align;
    const qreal width = m.size.width();
    const qreal height = m.size.height();
    const qreal cw = m.cardWidth;

    // In an overlay 800 wide, with a card of 330 and a margin of 16, the line may end at 432 at
    // most.
    if (line.right() + TourPlacement::sideGap + cw + m.margin <= width) {
        // In an overlay 600 high with the default footer and room, y stops at 446; a line centred
        // at 500 then gets an offset of 54. The lower limit wins over the margin when the two
        // conflict.
        const qreal y = std::min(height - m.footer - m.cardRoom, std::max(m.margin, line.center().y() - 30));
        return {false, QPointF(line.right() + TourPlacement::sideGap, y), Align::Top,
            TourPlacement::Pointer {Edge::Leading, line.center().y() - y}};
    }
    // Under or over the line, the arrow 40 from its left end (or at its right end for a shorter line).
    const qreal arrow = std::min(line.left() + 40, line.right());
    // A line from 100 to 500 has its arrow at 140, the card at 80 and an offset of 60. Where x is
    // clamped, the offset takes up the difference.
    const qreal x = std::min(width - cw - m.margin, std::max(m.margin, arrow - 60));
    if (line.bottom() + TourPlacement::rowGap + m.cardRoom <= height - m.footer) {
        return {false, QPointF(x, line.bottom() + TourPlacement::rowGap), Align::Top,
            TourPlacement::Pointer {Edge::Top, arrow - x}};
    }
    if (line.top() - TourPlacement::rowGap - m.cardRoom >= 0) {
        return {false, QPointF(x, line.top() - TourPlacement::rowGap), Align::Bottom,
            TourPlacement::Pointer {Edge::Bottom, arrow - x}};
    }
    return TourPlacement::centre();
}

} // namespace

TourPlacement TourPlacement::place(const Measures& m)
{
    if (!m.anchor || m.cardWidth < minimumPointingWidth)
        return centre();
    if (m.anchor->kind == Tour::Anchor::Kind::Line) {
        if (!m.line)
            return centre();
        return besideLine(m, m.line->translated(-m.origin));
    }
    if (!m.contentWidth || *m.contentWidth < examplesButtonMinimumWidth || !m.examplesButtonX)
        return centre();
    const qreal button = *m.examplesButtonX - m.origin.x();
    if (button > m.size.width() - 20)
        return centre();
    // The button's middle sits 44 in from the card's right edge, until the margin pushes the card
    // left. At 700 in an overlay 800 wide, a card of 330 starts at 414 with an offset of 286.
    const qreal x = std::min(button - m.cardWidth + 44, m.size.width() - m.cardWidth - m.margin);
    return {false, QPointF(x, 12), Align::Top, Pointer {Edge::Top, button - x}};
}
