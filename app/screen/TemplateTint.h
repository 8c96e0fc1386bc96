#pragma once

#include <QColor>

#include <array>

// The two colours of a template card's gradient, top-leading to bottom-trailing.
struct TemplateTint {
    QColor top;
    QColor bottom;

    // The built-in cards' tints: card i takes palette()[i % 8].
    static const std::array<TemplateTint, 8>& palette();
    // Every saved template's tint.
    static const TemplateTint& saved();

    bool operator==(const TemplateTint&) const = default;
};
