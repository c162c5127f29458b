/*
 * Checks the colour and font values that the look is built from, without drawing anything. Colours
 * are taken for the light and the dark appearance, turned into a QPalette and read back, so that
 * both directions agree. Fonts are compared first as plain values and then as the QFont they
 * produce. The expectations on current() and fontsAreAvailable() hold only while the test program
 * runs without a windowed application.
 */
#include "../Forms/FormPrinting.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"

#include <QPalette>
#include <gtest/gtest.h>

using namespace brevastol;

TEST(LookColors, LabelsFadeStepByStepInBothAppearances)
{
    for (const bool dark : {false, true}) {
        const LookColors colors = LookColors::forAppearance(dark);
        // The fading lies in the alpha alone. rgb() leaves alpha out, so equal values here mean
        // the same colour at whatever strength.
        EXPECT_EQ(colors.isDark, dark);
        // One text colour at falling strength.
        EXPECT_EQ(colors.label.rgb(), colors.secondaryLabel.rgb());
        EXPECT_EQ(colors.label.rgb(), colors.tertiaryLabel.rgb());
        EXPECT_EQ(colors.label.rgb(), colors.quaternaryLabel.rgb());
        EXPECT_GT(colors.label.alphaF(), colors.secondaryLabel.alphaF());
        EXPECT_GT(colors.secondaryLabel.alphaF(), colors.tertiaryLabel.alphaF());
        EXPECT_GT(colors.tertiaryLabel.alphaF(), colors.quaternaryLabel.alphaF());
        EXPECT_GT(colors.quaternaryLabel.alphaF(), 0);
        // Text stands out from the paper it is written on.
        EXPECT_GT(std::abs(colors.label.lightness() - colors.textBackground.lightness()), 150);
        EXPECT_EQ(colors.label.lightness() > colors.textBackground.lightness(), dark);
    }
    EXPECT_NE(LookColors::light().accent, LookColors::dark().accent);
    EXPECT_NE(LookColors::light().hue(LookColors::Hue::red), LookColors::dark().hue(LookColors::Hue::red));
    EXPECT_EQ(LookColors::light().hue(LookColors::Hue::blue), LookColors::light().accent);
}

// Goes from colours to a palette and back. What a widget reads from its palette must match the
// colours the palette was made from, including the strength of the label, although the palette
// stores its text opaque.
TEST(LookColors, FollowsTheAppearanceOfAPalette)
{
    for (const bool dark : {false, true}) {
        const LookColors fixed = LookColors::forAppearance(dark);
        const QPalette palette = fixed.palette();
        EXPECT_EQ(LookColors::isDarkPalette(palette), dark);
        const LookColors read = LookColors::from(palette);
        EXPECT_EQ(read.isDark, dark);
        EXPECT_EQ(read.textBackground, fixed.textBackground);
        EXPECT_EQ(read.windowBackground, fixed.windowBackground);
        EXPECT_EQ(read.accent, fixed.accent);
        EXPECT_EQ(read.label.alphaF(), fixed.label.alphaF());
        // A palette's text is opaque: primary text is the label composed over the window.
        EXPECT_EQ(palette.color(QPalette::WindowText).alpha(), 255);
        // Disabled text moves towards the window: darker than active text in the dark appearance,
        // and not darker in the light one. Comparing the result with dark covers both.
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText).lightness() <
                      palette.color(QPalette::Active, QPalette::WindowText).lightness(),
                  dark);
    }
    // A desktop theme carries through: its own highlight is the accent.
    QPalette themed = LookColors::light().palette();
    // A colour unlike the built-in accent, so that falling back to the default would be noticed.
    themed.setColor(QPalette::Highlight, QColor(0x88, 0x22, 0x99));
    EXPECT_EQ(LookColors::from(themed).accent, QColor(0x88, 0x22, 0x99));
    // Without a windowed application there is no desktop to follow.
    EXPECT_EQ(LookColors::current(), LookColors::light());
}

// Pins the table of text styles, then the way to a QFont. Headline is the one style in the table
// that is bold.
TEST(LookFont, TextStylesAndPixelSizes)
{
    struct Case {
        LookFont::TextStyle style;
        double size;
        FontWeight weight;
    };
    using S = LookFont::TextStyle;
    const QList<Case> cases{{S::largeTitle, 26, FontWeight::regular}, {S::title, 22, FontWeight::regular},
                            {S::title2, 17, FontWeight::regular},     {S::title3, 15, FontWeight::regular},
                            {S::headline, 13, FontWeight::bold},      {S::subheadline, 11, FontWeight::regular},
                            {S::body, 13, FontWeight::regular},       {S::callout, 12, FontWeight::regular},
                            {S::footnote, 10, FontWeight::regular},   {S::caption, 10, FontWeight::regular},
                            {S::caption2, 10, FontWeight::regular}};
    for (const Case &c : cases) {
        const LookFont font = LookFont::style(c.style);
        EXPECT_EQ(font.size, c.size);
        EXPECT_EQ(font.weight, c.weight);
        // No family is named, which leaves the choice to the system font.
        EXPECT_TRUE(font.family.isEmpty());
        EXPECT_FALSE(font.isItalic);
    }
    EXPECT_EQ(LookFont::standard(), LookFont::style(S::body));

    struct Pixel {
        double size;
        int pixels;
    };
    // Sizes are rounded to whole pixels, with halves going up: 10.4 gives 10 and 10.5 gives 11.
    // The result is kept between 1 and 4096, so 0.2 and -4 both give 1. QFont does not accept a
    // pixel size of zero or less.
    for (const Pixel &p : QList<Pixel>{{13, 13}, {10.4, 10}, {10.5, 11}, {0.2, 1}, {-4, 1}, {1e9, 4096}})
        EXPECT_EQ(LookFont::system(p.size).qfont().pixelSize(), p.pixels) << p.size;

    // QFont reports the family that was asked for, not the one found, so this passes on machines
    // without that font.
    const QFont bold = LookFont::named(QStringLiteral("Georgia"), 14, FontWeight::semibold).italic().qfont();
    EXPECT_EQ(bold.family(), QStringLiteral("Georgia"));
    EXPECT_EQ(bold.weight(), QFont::DemiBold);
    EXPECT_TRUE(bold.italic());
    EXPECT_EQ(LookFont::system(12).withWeight(FontWeight::medium).qfont().weight(), QFont::Medium);
    EXPECT_EQ(LookFont::qtWeight(FontWeight::regular), QFont::Normal);
    EXPECT_EQ(LookFont::qtWeight(FontWeight::bold), QFont::Bold);
    EXPECT_FALSE(LookFont::fontsAreAvailable());
}
