#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The type and colours the chart panel draws in, on top of the shared accent.
namespace ChartStyle {

// Chart titles.
QFont headline();
// Captions, bar labels and their values.
QFont callout();
// Axis labels and percentages.
QFont caption();

// Text of less weight: captions, axis labels, percentages, the hover rule. Qt makes the placeholder role the text
// colour at half strength unless a theme sets its own, and labels given it as their role follow theme changes.
constexpr QPalette::ColorRole secondaryRole = QPalette::PlaceholderText;
QColor secondary(const QPalette& palette);
// The accent as it shows on this palette.
QColor accent(const QPalette& palette);

} // namespace ChartStyle
