// The small rules behind buttons, cards and sparklines, and the watch of the choice
// controls, as plain functions.

#include "FormStateTestSupport.h"

#include "Forms/Controls/ButtonAppearance.h"
#include "Forms/Controls/CardStyle.h"
#include "FormModel/Look/FormBackground.h"
#include "FormModel/ObjectSettings.h"
#include "Forms/Controls/Sparkline.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// An absent colour and an empty string stay two different inputs here, so the tests can pass
// either one.
ObjectStyle filled(std::optional<QString> colour)
{
    ObjectStyle style;
    style.backgroundColor = std::move(colour);
    return style;
}

TEST(ButtonAppearance, AFillColourMakesAFilledButtonAndTintsIt)
{
    using E = ButtonAppearance::Emphasis;
    // The fourth row drops the # and uses small letters, yet must give the same tint as the third.
    const struct {
        std::optional<QString> fill;
        E emphasis;
        std::optional<QColor> tint;
    } cases[] = {
        {std::nullopt, E::normal, std::nullopt},
        {QString(), E::normal, std::nullopt},
        {QStringLiteral("#FF8000"), E::prominent, QColor(0xFF, 0x80, 0x00)},
        {QStringLiteral("ff8000"), E::prominent, QColor(0xFF, 0x80, 0x00)},
        // Not a colour, yet not empty: filled, in white.
        {QStringLiteral("orange"), E::prominent, QColor(Qt::white)},
    };
    for (const auto &c : cases) {
        // An absent fill prints as (none) and an empty one as nothing, so a failure tells the
        // first two rows apart.
        const QString shown = c.fill.value_or(QStringLiteral("(none)"));
        EXPECT_EQ(ButtonAppearance::emphasis(filled(c.fill)), c.emphasis) << shown.toStdString();
        EXPECT_EQ(ButtonAppearance::tint(filled(c.fill)), c.tint) << shown.toStdString();
    }
}

TEST(ButtonAppearance, TheDefaultButtonIsFilledAndOnlyTheObjectsOwnLookCounts)
{
    using E = ButtonAppearance::Emphasis;
    // No colour is set yet, so the filled look in the next check comes from the default-button
    // flag alone.
    ObjectSettings settings;
    EXPECT_EQ(ButtonAppearance::emphasis(settings, true), E::prominent);
    EXPECT_EQ(ButtonAppearance::emphasis(settings, false), E::normal);
    // A random id is enough: emphasis gets just the settings and the flag, and must not turn
    // filled because a style is named.
    settings.styleID = QUuid::createUuid();
    EXPECT_EQ(ButtonAppearance::emphasis(settings, false), E::normal) << "a chosen style is not consulted";
    // The object's own colour fills the button even though it is not the default one.
    settings.backgroundColor = QStringLiteral("#00AA00");
    EXPECT_EQ(ButtonAppearance::emphasis(settings, false), E::prominent);
}

TEST(ButtonAppearance, CornersAndSizesFollowTheDesignedHeight)
{
    // The radius is 10 from a height of 30 up and 6 just below that. Small buttons get half their
    // height, 10 giving 5 and 4 giving 2, so the corners never exceed a half circle.
    const QList<std::pair<double, double>> radii = {{40, 10}, {30, 10}, {29.5, 6}, {20, 6}, {10, 5}, {4, 2}};
    for (const auto &[height, radius] : radii)
        EXPECT_EQ(ButtonAppearance::cornerRadius(height), radius) << height;
    // The size switches at the same height of 30 as the radius, with 30 itself on the large side.
    EXPECT_EQ(ButtonAppearance::controlSize(30), ButtonAppearance::ControlSize::large);
    EXPECT_EQ(ButtonAppearance::controlSize(29.5), ButtonAppearance::ControlSize::regular);
}

TEST(CardStyle, TheGradientRunsFromTheFillTowardWhite)
{
    const LookColors light = LookColors::light();
    const CardStyle::Gradient own = CardStyle::gradient(filled(QStringLiteral("#000000")), light);
    EXPECT_EQ(own.start, QColor(Qt::black));
    // 32 % of the way from black to white.
    EXPECT_NEAR(own.end.redF(), 0.32, 0.002);
    // Each channel moves by 0.32 of its distance to 1. Rounded to eight bits that is 82/255, about
    // 0.3216, which the tolerance still admits.
    EXPECT_NEAR(own.end.blueF(), 0.32, 0.002);
    const CardStyle::Gradient red = CardStyle::gradient(filled(QStringLiteral("#FF0000")), light);
    // Red is already full and has no distance left, so it stays at 1, while green climbs from 0 to
    // 0.32.
    EXPECT_NEAR(red.end.redF(), 1.0, 0.002);
    EXPECT_NEAR(red.end.greenF(), 0.32, 0.002);
    // An empty fill counts as no fill: both start at the accent, unlike an unreadable text on a
    // button, which gives white.
    EXPECT_EQ(CardStyle::gradient(filled(QString()), light).start, light.accent);
    EXPECT_EQ(CardStyle::gradient(filled(std::nullopt), light).start, light.accent);
    EXPECT_EQ(CardStyle::cornerRadius, 14);
}

TEST(Sparkline, ValuesAreTheNumbersOfAList)
{
    // Text and booleans are skipped and not converted: true does not become 1, and the other
    // numbers keep their order.
    const FormValue::List mixed{FormValue(1.0), FormValue(QStringLiteral("two")), FormValue(3.0), FormValue(true)};
    EXPECT_EQ(Sparkline::values(FormValue(mixed)), (QList<double>{1, 3}));
    // Whole numbers count as well and are widened to double.
    EXPECT_EQ(Sparkline::values(FormValue(FormValue::List{FormValue(qint64(4)), FormValue(2.5)})),
              (QList<double>{4, 2.5}));
    EXPECT_TRUE(Sparkline::values(FormValue(7.0)).isEmpty()) << "a single number is no list";
    EXPECT_TRUE(Sparkline::values(FormValue()).isEmpty());
    // Text that looks like a list is not taken apart.
    EXPECT_TRUE(Sparkline::values(FormValue(QStringLiteral("1,2,3"))).isEmpty());
}

TEST(Sparkline, PointsRunEdgeToEdgeWithTheExtremesOnTopAndBottom)
{
    // The y axis runs downward, so the largest value lands at 0 and the smallest at the full
    // height.
    EXPECT_EQ(Sparkline::points({1, 2}, {100, 20}), (QList<QPointF>{{0, 20}, {100, 0}}));
    // Equal values have no range to divide by; they form a level line at half the height, 20 / 2 =
    // 10.
    EXPECT_EQ(Sparkline::points({5, 5, 5}, {100, 20}), (QList<QPointF>{{0, 10}, {50, 10}, {100, 10}}));
    // Three values over a width of 10 stand 5 apart. The 2 lies midway between 1 and 3, hence y =
    // 5.
    EXPECT_EQ(Sparkline::points({3, 1, 2}, {10, 10}), (QList<QPointF>{{0, 0}, {5, 10}, {10, 5}}));
    // A line needs two points, so one value or none gives an empty list.
    EXPECT_TRUE(Sparkline::points({7}, {100, 20}).isEmpty());
    EXPECT_TRUE(Sparkline::points({}, {100, 20}).isEmpty());
}

TEST(Sparkline, AnEmptyOrUnreadableColourLeavesTheAccent)
{
    const LookColors light = LookColors::light();
    EXPECT_EQ(Sparkline::color(QStringLiteral("#00FF00"), light), QColor(0, 255, 0));
    // Spaces around the text and a missing # are both forgiven.
    EXPECT_EQ(Sparkline::color(QStringLiteral(" 00ff00 "), light), QColor(0, 255, 0));
    // Colour names are not understood, so "green" ends at the accent just as no text does.
    for (const std::optional<QString> &text : {std::optional<QString>(), std::optional<QString>(QString()),
                                               std::optional<QString>(QStringLiteral("green"))})
        EXPECT_EQ(Sparkline::color(text, light), light.accent) << text.value_or("(none)").toStdString();
}

TEST(FormBackground, ReadingAColourSaysWhenTheTextIsNone)
{
    EXPECT_EQ(FormBackground::readColor(QStringLiteral("#102030")), QColor(0x10, 0x20, 0x30));
    // Four digits are too few, and in the next line g is no hex digit; both give an empty
    // optional, not a substitute colour.
    EXPECT_FALSE(FormBackground::readColor(QStringLiteral("#1020")));
    EXPECT_FALSE(FormBackground::readColor(QStringLiteral("#10203g")));
    // The same text read through color falls back to white, so a caller who must notice bad input
    // needs readColor.
    EXPECT_EQ(FormBackground::color(QStringLiteral("#10203g")), QColor(Qt::white)) << "the colour stays white";
}

} // namespace
} // namespace brevastol::test
