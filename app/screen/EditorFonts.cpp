/*
 * Starts from the desktop's fixed or general font and applies the size and weight asked for.
 */
#include "screen/EditorFonts.h"

#include <QFontDatabase>

namespace EditorFonts {

namespace {

QFont sized(QFont font, qreal size, QFont::Weight weight)
{
    // Qt needs a pixel size above 0: 13.5 becomes 14, and 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont monospaced(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return sized(font, size, weight);
}

QFont proportional(qreal size, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size, weight);
}

} // namespace EditorFonts
