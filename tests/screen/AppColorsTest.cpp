#include "screen/AppColors.h"

#include <QPalette>

#include <gtest/gtest.h>

TEST(AppColors, FollowTheAppearance)
{
    struct Case {
        const char* name;
        const DynamicColor& colour;
        Appearance appearance;
        float red, green, blue;
    };
    const Case cases[] = {
        {"accent", AppColors::appAccent(), Appearance::Dark, 1.0f, 0.643f, 0.361f},
        {"accent", AppColors::appAccent(), Appearance::Light, 0.761f, 0.306f, 0.078f},
        {"comment", AppColors::commentGrey(), Appearance::Dark, 0.64f, 0.64f, 0.64f},
        {"comment", AppColors::commentGrey(), Appearance::Light, 0.38f, 0.38f, 0.38f},
        {"label", AppColors::labelGrey(), Appearance::Dark, 0.71f, 0.71f, 0.71f},
        {"label", AppColors::labelGrey(), Appearance::Light, 0.32f, 0.32f, 0.32f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.appearance == Appearance::Dark ? " dark" : " light"));
        QColor colour = c.colour.in(c.appearance);
        EXPECT_NEAR(colour.redF(), c.red, 1e-4);
        EXPECT_NEAR(colour.greenF(), c.green, 1e-4);
        EXPECT_NEAR(colour.blueF(), c.blue, 1e-4);
        EXPECT_EQ(colour.alpha(), 255);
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
        QPalette palette(c.window, c.window);
        EXPECT_EQ(DynamicColor::appearanceOf(palette), c.expected);
        EXPECT_EQ(AppColors::commentGrey().resolved(palette), AppColors::commentGrey().in(c.expected));
    }
}
