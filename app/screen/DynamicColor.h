#pragma once

#include <QColor>

class QPalette;

// Whether a view is drawn on dark or on light surroundings.
enum class Appearance { Light, Dark };

// A colour with one value for dark surroundings and one for light ones, picked where it is drawn, so that a
// change of the desktop's colour scheme repaints in the right variant without rebuilding anything.
class DynamicColor {
public:
    DynamicColor(QColor dark, QColor light);

    QColor in(Appearance appearance) const { return appearance == Appearance::Dark ? m_dark : m_light; }
    QColor resolved(const QPalette& palette) const { return in(appearanceOf(palette)); }
    // The same at `alpha` (0 to 1), for washes and borders drawn in the colour.
    QColor resolved(const QPalette& palette, qreal alpha) const;

    // Dark when the palette's window colour is dark. Qt 6.4 has no colour-scheme query of its own, and the
    // window colour is what every desktop theme sets.
    static Appearance appearanceOf(const QPalette& palette);

private:
    QColor m_dark;
    QColor m_light;
};
