/*
 * Runs a table of overlay measurements through TourPlacement::place() and compares each result
 * with a position worked out by hand. The rows start from measures() and change only what they are
 * about. Line rectangles and the button's x are given in window coordinates, the expected
 * positions in overlay coordinates, so (200, 40) has to be subtracted before comparing them.
 */
#include "screen/TourPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

using Edge = TourPlacement::Edge;
using Align = TourPlacement::Align;
using Pointer = TourPlacement::Pointer;

// GoogleTest finds this through the namespace of TourPlacement, so it must stay outside the
// unnamed namespace below; otherwise failures would not be printed in this form.
void PrintTo(const TourPlacement& placement, std::ostream* out)
{
    if (placement.centred) {
        *out << "centred";
        return;
    }
    *out << "(" << placement.position.x() << ", " << placement.position.y() << ") "
         << (placement.align == Align::Top ? "top" : "bottom");
    if (placement.pointer)
        *out << " arrow " << int(placement.pointer->edge) << " at " << placement.pointer->offset;
}

namespace {

const Tour::Anchor rent {Tour::Anchor::Kind::Line, QStringLiteral("rent")};
const Tour::Anchor examples {Tour::Anchor::Kind::ExamplesButton, {}};

// An overlay of 800 × 600 whose top-left corner lies at (200, 40) in the window, with a 330-wide card.
TourPlacement::Measures measures(std::optional<Tour::Anchor> anchor, std::optional<QRectF> line = std::nullopt)
{
    // Without a line rectangle, the anchor's line counts as out of view.
    TourPlacement::Measures m;
    m.anchor = anchor;
    m.size = QSizeF(800, 600);
    m.origin = QPointF(200, 40);
    m.cardWidth = 330;
    m.line = line;
    m.contentWidth = 1000;
    m.examplesButtonX = 931;
    return m;
}

struct Case {
    const char* name;
    TourPlacement::Measures measures;
    TourPlacement expected;
};

std::vector<Case> cases()
{
    std::vector<Case> table;
    // The measures are taken by value, so a row keeps its own copy.
    auto add = [&](const char* name, TourPlacement::Measures m, TourPlacement expected) {
        table.push_back({name, std::move(m), expected});
    };

    add("no anchor", measures(std::nullopt), TourPlacement::centre());
    TourPlacement::Measures narrow = measures(rent, QRectF(224, 100, 100, 20));
    narrow.cardWidth = 259;
    add("a card narrower than 260 never points", narrow, TourPlacement::centre());
    add("the line out of view", measures(rent), TourPlacement::centre());

    // In the overlay the line spans x 24 to 224 and y 60 to 80.
    add("room on the right", measures(rent, QRectF(224, 100, 200, 20)),
        {false, QPointF(246, 40), Align::Top, Pointer {Edge::Leading, 30}});
    // The line's middle is at y 10. The card would start 30 above it, at -20, but is held at the
    // margin of 16, which puts the arrow at 10 - 16 = -6.
    add("room on the right, near the top: the card keeps the margin", measures(rent, QRectF(224, 40, 200, 20)),
        {false, QPointF(246, 16), Align::Top, Pointer {Edge::Leading, -6}});
    // The line's middle is at 570, so the card would start at 540. It is held at 446, and the
    // arrow moves down to 570 - 446 = 124.
    add("room on the right, near the bottom: the card stays above the footer",
        measures(rent, QRectF(224, 600, 200, 20)),
        {false, QPointF(246, 446), Align::Top, Pointer {Edge::Leading, 124}});
    // The line ends at 432. A gap of 22 puts the card at 454, and 454 + 330 = 784 leaves exactly
    // the margin of 16 in a width of 800.
    add("exactly enough room on the right", measures(rent, QRectF(200, 100, 432, 20)),
        {false, QPointF(454, 40), Align::Top, Pointer {Edge::Leading, 30}});

    // A line too long for the card beside it: x 24 to 656 in the overlay.
    add("below the line, the arrow 40 from its left end", measures(rent, QRectF(224, 100, 633, 20)),
        {false, QPointF(16, 92), Align::Top, Pointer {Edge::Top, 48}});
    // The line starts at 500, so the arrow is at 540. The card can start no further right than 800
    // - 16 - 330 = 454, giving an offset of 86.
    add("below, the card kept inside the right margin", measures(rent, QRectF(700, 100, 633, 20)),
        {false, QPointF(454, 92), Align::Top, Pointer {Edge::Top, 86}});
    // The line spans 660 to 690. An arrow 40 from its start would miss it, so it stops at the end:
    // 690 - 454 = 236.
    add("below, the arrow at the right end of a short line", measures(rent, QRectF(860, 100, 30, 20)),
        {false, QPointF(454, 92), Align::Top, Pointer {Edge::Top, 236}});
    // The line starts at y 460, and the position is now the card's bottom edge, 12 above it: 448.
    add("above the line near the bottom", measures(rent, QRectF(224, 500, 633, 20)),
        {false, QPointF(16, 448), Align::Bottom, Pointer {Edge::Bottom, 48}});
    // In an overlay only 280 high the line spans y 110 to 130, which leaves too little height on
    // either side.
    TourPlacement::Measures squeezed = measures(rent, QRectF(224, 150, 633, 20));
    squeezed.size = QSizeF(800, 280);
    add("neither below nor above", squeezed, TourPlacement::centre());

    // The button's middle at 931 in the window, 731 in the overlay.
    add("the examples button", measures(examples), {false, QPointF(445, 12), Align::Top, Pointer {Edge::Top, 286}});
    TourPlacement::Measures small = measures(examples);
    small.contentWidth = 639;
    add("a window narrower than 640 shows no examples button", small, TourPlacement::centre());
    TourPlacement::Measures unknown = measures(examples);
    unknown.contentWidth.reset();
    add("the editor in no window", unknown, TourPlacement::centre());
    TourPlacement::Measures hidden = measures(examples);
    hidden.examplesButtonX.reset();
    add("the window shows no examples button", hidden, TourPlacement::centre());
    TourPlacement::Measures outside = measures(examples);
    // The button's middle at 731 now lies past the width of 700.
    outside.size = QSizeF(700, 600);
    add("the button beyond the overlay's right end", outside, TourPlacement::centre());
    TourPlacement::Measures tight = measures(examples);
    // The card's limit drops to 760 - 16 - 330 = 414, so the arrow's offset grows to 731 - 414 =
    // 317.
    tight.size = QSizeF(760, 600);
    add("the card kept inside the right margin under the button", tight,
        {false, QPointF(414, 12), Align::Top, Pointer {Edge::Top, 317}});
    return table;
}

} // namespace

TEST(TourPlacement, FirstPlaceThatFits)
{
    for (const Case& c : cases()) {
        // Names the row in a failure message; since the check does not stop the test, the
        // remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TourPlacement::place(c.measures), c.expected);
    }
}
