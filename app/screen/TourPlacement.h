#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

#include "screen/Tour.h"

// Where the tour's card goes over the notebook view: beside, below or above the line its tip is about, under the
// examples button, or, when nothing fits, centred at the bottom. A plain value worked out from measures alone.
struct TourPlacement {
    // The card's edge the arrow sits on.
    enum class Edge { Top, Leading, Bottom };
    // Which of the card's edges lies at `position.y()`.
    enum class Align { Top, Bottom };

    struct Pointer {
        Edge edge = Edge::Top;
        // The arrow tip's distance from the card's left edge (top and bottom edges) or top edge (leading edge).
        qreal offset = 0;
        bool operator==(const Pointer&) const = default;
    };

    // What the placement is worked out from.
    struct Measures {
        std::optional<Tour::Anchor> anchor;
        // The overlay's size and its top-left corner in the window.
        QSizeF size;
        QPointF origin;
        qreal cardWidth = 0;
        // The anchored line's first row in the window, while it is in view.
        std::optional<QRectF> line;
        // The width of the window's content, once the editor is in a window.
        std::optional<qreal> contentWidth;
        // The middle of the examples button in the window, while the window shows it.
        std::optional<qreal> examplesButtonX;
        qreal margin = 16;
        // The height a card needs above or below a line.
        qreal cardRoom = 124;
        // Kept free at the bottom for the status bar.
        qreal footer = 30;
    };

    // Narrower cards never point at anything.
    static constexpr qreal minimumPointingWidth = 260;
    // Gaps between the line and the card: beside it and above or below it.
    static constexpr qreal sideGap = 22;
    static constexpr qreal rowGap = 12;
    // The least content width that points at the examples button.
    static constexpr qreal examplesButtonMinimumWidth = 640;

    bool centred = true;
    QPointF position;
    Align align = Align::Top;
    std::optional<Pointer> pointer;

    static TourPlacement centre() { return {}; }
    static TourPlacement place(const Measures& measures);

    bool operator==(const TourPlacement&) const = default;
};
