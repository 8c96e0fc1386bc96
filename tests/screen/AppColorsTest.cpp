/*
 * Checks that the shared text colours can be read in both appearances and that a palette is
 * matched to the right one. Contrast is measured against one typical light and one typical dark
 * background, so the tests set limits on the colours without fixing their exact values. The loops
 * name the current case in a trace, as a failure would otherwise not tell which colour or
 * appearance it belongs to.
 */
#include "screen/AppColors.h"

#include "screen/Contrast.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

struct Shared {
    const char* name;
    // Only refers to the colour, which therefore has to live as long as the table.
    const DynamicColor& colour;
};

const Shared textColours[] = {
    {"accent", AppColors::appAccent()},
    {"comment", AppColors::commentGrey()},
    {"label", AppColors::labelGrey()},
};

// What the editor's text is drawn on: a light base and a dark one as the common desktop themes have them.
QColor background(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0x2d, 0x2d, 0x2d) : QColor(Qt::white);
}

} // namespace

TEST(AppColors, TextColoursAreReadableAndOpaqueInBothAppearances)
{
    for (const Shared& shared : textColours) {
        for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
            SCOPED_TRACE(std::string(shared.name) + (appearance == Appearance::Dark ? " dark" : " light"));
            const QColor colour = shared.colour.in(appearance);
            EXPECT_GE(Contrast::ratio(colour, background(appearance)), Contrast::minimumTextRatio);
            // A translucent colour would mix with what lies behind it, and the ratio checked above
            // would no longer describe what is seen.
            EXPECT_EQ(colour.alpha(), 255);
        }
        // The light variant sits on light surroundings, so it is the darker one.
        EXPECT_LT(shared.colour.in(Appearance::Light).lightnessF(), shared.colour.in(Appearance::Dark).lightnessF())
            << shared.name;
    }
}

TEST(AppColors, LabelsStandOutMoreThanCommentsAndBothAreGrey)
{
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(appearance == Appearance::Dark ? "dark" : "light");
        const QColor label = AppColors::labelGrey().in(appearance);
        const QColor comment = AppColors::commentGrey().in(appearance);
        EXPECT_GT(Contrast::ratio(label, background(appearance)), Contrast::ratio(comment, background(appearance)));
        // Zero saturation means that red, green and blue are equal.
        EXPECT_EQ(label.hslSaturation(), 0);
        EXPECT_EQ(comment.hslSaturation(), 0);
    }
}

TEST(AppColors, TellDarkPalettesFromLightOnes)
{
    struct Case {
        QColor window;
        Appearance expected;
    };
    const Case cases[] = {
        {QColor(0x35, 0x35, 0x35), Appearance::Dark},
        {QColor(0x1e, 0x1e, 0x2e), Appearance::Dark},
        {QColor(0xef, 0xef, 0xef), Appearance::Light},
        {QColor(Qt::white), Appearance::Light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.name().toStdString());
        // Qt derives the remaining roles, such as the text colour, from these two.
        QPalette palette(c.window, c.window);
        EXPECT_EQ(DynamicColor::appearanceOf(palette), c.expected);
        EXPECT_EQ(AppColors::commentGrey().resolved(palette), AppColors::commentGrey().in(c.expected));
    }
}
