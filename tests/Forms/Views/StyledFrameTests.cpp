/*
 * Draws styled widgets into images and checks single pixels, fonts and palettes. Scene puts a
 * StyledFrame with a label on a plain ground; a test builds one from a StyledText, then samples
 * its picture or asks the label which font and colours reached it. The bezel test does the same
 * for a line edit in a FormFieldBezel. Expected colours come from the ground or from LookColors,
 * mostly with a small tolerance for drawing.
 */
#include "PixelTesting.h"
#include "Kit/LookColors.h"
#include "FormModel/ObjectSettings.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/Display/StyledFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Makes a style from just the properties the tests vary, each with a fresh id. A std::nullopt
// leaves that property unset, which is not the same as setting it to a default.
ObjectStyle look(std::optional<double> size, std::optional<FontWeight> weight, std::optional<bool> italic,
                 std::optional<QString> text, std::optional<QString> fill, std::optional<double> radius)
{
    return ObjectStyle(QUuid::createUuid(), QString(), QString(), std::nullopt, size, weight, italic, std::move(text),
                       std::move(fill), radius);
}

// A 120 by 40 ground wholly covered by one frame around the label "Hello". The frame gets the
// ground as its parent and goes with it, so the raw pointers are good as long as the Scene lives.
struct Scene {
    Ground ground{LookColors::light().palette()};
    StyledFrame *frame;
    QLabel *label;
    Scene(const StyledText &styled)
    {
        ground.resize(120, 40);
        label = new QLabel(QStringLiteral("Hello"));
        frame = new StyledFrame(styled, label, &ground);
        frame->setGeometry(ground.rect());
    }
    // The full name is needed: inside the struct, picture means this method and hides the free
    // function.
    QImage picture() { return brevastol::test::picture(ground); }
    QColor window() const { return ground.palette().color(QPalette::Window); }
};

} // namespace

TEST(StyledFrame, FillIsPaintedInARoundedRectangle)
{
    struct Case {
        const char *what;
        std::optional<FormObjectKind> kind;
        std::optional<QString> fill;
        std::optional<double> radius;
        std::optional<QColor> middle;  // none: the window shows
        // May be true only where middle holds a colour, because the loop reads that colour for the
        // corner without checking.
        bool cornerFilled;
    };
    const QColor blue(0x2F, 0x6B, 0xFF);
    // Each row differs in what decides the fill. Labels and captions without a kind are filled by
    // the frame; for a button or a card the frame leaves the window showing. "#12" has too few
    // digits for a colour and gives white, not an unpainted frame.
    const QList<Case> cases{
        {"a label, default corners", FormObjectKind::label, QStringLiteral("#2F6BFF"), std::nullopt, blue, false},
        {"square corners", FormObjectKind::label, QStringLiteral("#2F6BFF"), 0.0, blue, true},
        {"a caption line", std::nullopt, QStringLiteral("#2F6BFF"), std::nullopt, blue, false},
        {"a button paints its own face", FormObjectKind::button, QStringLiteral("#2F6BFF"), std::nullopt, std::nullopt,
         false},
        {"a card paints its own face", FormObjectKind::card, QStringLiteral("#2F6BFF"), 0.0, std::nullopt, false},
        {"not a colour: white", FormObjectKind::label, QStringLiteral("#12"), 0.0, QColor(Qt::white), true},
        {"empty: nothing", FormObjectKind::label, QString(), 0.0, std::nullopt, false},
    };
    for (const Case &c : cases) {
        Scene scene(StyledText(look(std::nullopt, std::nullopt, std::nullopt, std::nullopt, c.fill, c.radius), c.kind));
        scene.label->hide();  // only the fill is sampled
        const QImage image = scene.picture();
        // (60, 20) is the middle of the ground, far from any rounding.
        EXPECT_TRUE(near(image.pixelColor(60, 20), c.middle.value_or(scene.window()), 1)) << c.what;
        const QColor corner = image.pixelColor(0, 0);
        const QColor expectedCorner = c.cornerFilled ? *c.middle : scene.window();
        EXPECT_TRUE(near(corner, expectedCorner, 1)) << c.what;
        // An 8-point rounding leaves the pixel two in from the corner unfilled too.
        if (c.middle && !c.cornerFilled) {
            // Take a circle of radius 8 around (8, 8). The centre of this pixel, (1.5, 1.5), lies
            // 6.5 away in both directions, about 9.2 in all, so it is outside. The pixel at (2, 2)
            // would be about 7.8 away and already partly covered.
            EXPECT_FALSE(near(image.pixelColor(1, 1), *c.middle, 1)) << c.what;
        }
    }
}

// Font and text colour are set on the frame and reach the label by Qt's inheritance from parent to
// child. The scenes cover a style without settings, single settings, a label with its own values,
// and a style taken back.
TEST(StyledFrame, FontAndTextColourPassToTheContent)
{
    Scene plain(StyledText(ObjectStyle(), FormObjectKind::label));
    EXPECT_EQ(plain.label->font().pixelSize(), 13) << "a style without a font gives the standard font";
    EXPECT_FALSE(plain.label->font().italic());
    const QColor inherited = plain.ground.palette().color(QPalette::WindowText);
    EXPECT_EQ(plain.label->palette().color(QPalette::WindowText), inherited);

    // Setting italic alone must not disturb the size, which stays at the standard 13.
    Scene italic(StyledText(look(std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt),
                            FormObjectKind::label));
    EXPECT_EQ(italic.label->font().pixelSize(), 13);
    EXPECT_TRUE(italic.label->font().italic());

    Scene styled(StyledText(look(20.0, FontWeight::bold, std::nullopt, QStringLiteral("#C00000"), std::nullopt,
                                 std::nullopt),
                            FormObjectKind::label));
    EXPECT_EQ(styled.label->font().pixelSize(), 20);
    EXPECT_EQ(styled.label->font().weight(), QFont::Bold);
    EXPECT_EQ(styled.label->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
    // Only the text roles change; the window colour is still the surroundings'.
    EXPECT_EQ(styled.label->palette().color(QPalette::Window), plain.label->palette().color(QPalette::Window));
    // The palette alone does not prove that anything was drawn in red, so the picture is searched
    // until the first matching pixel. Edges of letters are blended with the ground, hence the
    // wider tolerance of 10.
    bool red = false;
    const QImage image = styled.picture();
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = near(image.pixelColor(x, y), QColor(0xC0, 0, 0), 10);
    EXPECT_TRUE(red);

    // A text that sets its own font and colour keeps them.
    QFont own = styled.label->font();
    own.setPixelSize(9);
    // A font or palette set on the label itself takes precedence over what the parent hands down,
    // so the new style below must not get through to it.
    styled.label->setFont(own);
    QPalette ownColours;
    ownColours.setColor(QPalette::WindowText, Qt::darkGreen);
    styled.label->setPalette(ownColours);
    styled.frame->setStyledText(StyledText(look(30.0, std::nullopt, std::nullopt, QStringLiteral("#0000FF"),
                                                std::nullopt, std::nullopt),
                                           FormObjectKind::label));
    EXPECT_EQ(styled.label->font().pixelSize(), 9);
    EXPECT_EQ(styled.label->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
    // The frame did take the new size. The label's 9 pixels are therefore its own choice and not
    // the result of a style that was never applied.
    EXPECT_EQ(styled.frame->font().pixelSize(), 30);

    // Clearing the colour gives the content the surroundings' colour back.
    Scene cleared(StyledText(look(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("#0000FF"), std::nullopt,
                                  std::nullopt),
                             FormObjectKind::label));
    cleared.frame->setStyledText(StyledText(ObjectStyle(), FormObjectKind::label));
    EXPECT_EQ(cleared.label->palette().color(QPalette::WindowText), inherited);
}

// Checks where the bezel puts its field and what the two paint together: paper, a thin border and
// rounded corners.
TEST(FormFieldBezel, PaperWithAFaintBorderAroundAFramelessField)
{
    Ground ground(LookColors::light().palette());
    ground.resize(160, 24);
    auto *field = new QLineEdit;
    auto *bezel = new FormFieldBezel(field, &ground);
    bezel->setGeometry(ground.rect());
    ground.show();
    // The layout must have run before the field's geometry is read.
    settle(20);
    EXPECT_FALSE(field->hasFrame());
    // 160 wide less 6 on either side leaves 148.
    EXPECT_EQ(field->geometry(), QRect(6, 0, 148, 24)) << "six points of room left and right, full height";

    const LookColors colors = LookColors::from(bezel->palette());
    const QImage image = picture(ground);
    keepForLooking(image, QStringLiteral("form-field-bezel"));
    EXPECT_TRUE(near(image.pixelColor(80, 12), colors.textBackground, 2)) << "the field shows the bezel's paper";
    // The border colour is translucent, so the expected value is that colour laid over the paper.
    // Rows 0 and 23 are the first and last of the 24.
    EXPECT_TRUE(near(image.pixelColor(80, 0), over(colors.tertiaryLabel, colors.textBackground), 6));
    EXPECT_TRUE(near(image.pixelColor(80, 23), over(colors.tertiaryLabel, colors.textBackground), 6));
    EXPECT_TRUE(near(image.pixelColor(80, 2), colors.textBackground, 2)) << "one point of border";
    EXPECT_TRUE(near(image.pixelColor(0, 0), ground.palette().color(QPalette::Window), 2)) << "rounded corners";
}
