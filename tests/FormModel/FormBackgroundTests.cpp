/*
 * Checks the background of a form from its text to its paint. Colour texts are read leniently,
 * with white standing in for what cannot be read, and written back as six upper-case digits. On
 * top of that the tests cover the choice between light and dark, the presets, the brush that fills
 * the window, and the JSON form, which is strict where colour reading is lenient.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/Look/FormBackground.h"
#include "Support/BrevastolError.h"

#include <QBrush>
#include <QColor>
#include <QJsonDocument>
#include <QLinearGradient>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Comparing QColor directly would also compare the colour model and 16-bit components. The text
// reduces a colour to its four 8-bit channels and is readable when a test fails.
QString rgb(const QColor &color)
{
    return QString::asprintf("%d,%d,%d,%d", color.red(), color.green(), color.blue(), color.alpha());
}

} // namespace

TEST(FormBackground, ReadsHexColours)
{
    struct Case {
        QString text;
        const char *rgba;
    };
    const QString white = QStringLiteral("255,255,255,255");
    // After trimming and dropping one leading #, exactly six characters must remain. A sign may
    // take the first place: +0F0F0 is the number 0F0F0, hence 0,240,240. Minus zero passes but
    // -00001 is negative and reads as white. Tabs and Unicode spaces are trimmed while a line
    // break is not, and eight digits are refused, so no alpha is read.
    const QList<Case> cases{
        {QStringLiteral(" #2b3a55\t"), "43,58,85,255"},
        {QStringLiteral("2B3A55"), "43,58,85,255"},
        {QStringLiteral("#000000"), "0,0,0,255"},
        {QStringLiteral("#ffffff"), "255,255,255,255"},
        {QStringLiteral("\u00A0\u2003#FF0000\u3000"), "255,0,0,255"},  // Unicode spaces are blanks too
        {QStringLiteral("+0F0F0"), "0,240,240,255"},
        {QStringLiteral("#+0F0F0"), "0,240,240,255"},
        {QStringLiteral("-00000"), "0,0,0,255"},
        // Everything below reads as white.
        {QStringLiteral("-00001"), "255,255,255,255"},
        {QStringLiteral("#FFF"), "255,255,255,255"},
        {QStringLiteral("#FF00FF80"), "255,255,255,255"},
        {QStringLiteral("##FF00FF"), "255,255,255,255"},
        {QStringLiteral("#FF00FG"), "255,255,255,255"},
        {QStringLiteral("#FF0000\n"), "255,255,255,255"},
        {QStringLiteral("0x1234"), "255,255,255,255"},
        {QStringLiteral("+-1234"), "255,255,255,255"},
        {QStringLiteral("12+345"), "255,255,255,255"},
        {QStringLiteral("#12 456"), "255,255,255,255"},
        {QStringLiteral("#١٢٣٤٥٦"), "255,255,255,255"},  // digits, but not hexadecimal ones
        {QString(), "255,255,255,255"},
        {QStringLiteral("#"), "255,255,255,255"},
    };
    for (const Case &c : cases) {
        const QColor color = FormBackground::color(c.text);
        // Unreadable text must give a valid white, not an invalid QColor.
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(rgb(color), QString::fromLatin1(c.rgba)) << c.text.toStdString();
    }
    EXPECT_EQ(rgb(FormBackground::color(QStringLiteral("nonsense"))), white);
}

TEST(FormBackground, WritesHexColours)
{
    EXPECT_EQ(FormBackground::hex(FormBackground::color(QStringLiteral("#2b3a55"))), QStringLiteral("#2B3A55"));
    EXPECT_EQ(FormBackground::hex(QColor(Qt::red)), QStringLiteral("#FF0000"));
    // An invalid QColor has its components at zero and would come out black without a case of its
    // own. White matches what unreadable text gives.
    EXPECT_EQ(FormBackground::hex(QColor()), QStringLiteral("#FFFFFF"));
    // Components are rounded to the nearest step, halves away from zero.
    EXPECT_EQ(FormBackground::hex(QColor::fromRgbF(0.5f, 0.25f, 1.0f / 255.0f * 0.49f)), QStringLiteral("#804000"));
    // Other colour models are converted first.
    EXPECT_EQ(FormBackground::hex(QColor::fromHsv(0, 0, 255)), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(FormBackground::hex(QColor::fromCmyk(0, 255, 255, 0)), QStringLiteral("#FF0000"));
    // Colours beyond the sRGB range stay two digits a channel.
    EXPECT_EQ(FormBackground::hex(QColor::fromRgbF(1.5f, -0.5f, 0.0f)), QStringLiteral("#FF0000"));
    // Every written text reads back as the same colour.
    for (const QString &text : {QStringLiteral("#010203"), QStringLiteral("#FEDCBA"), QStringLiteral("#7F8081")})
        EXPECT_EQ(FormBackground::hex(FormBackground::color(text)), text);
}

TEST(FormBackground, LightOrDark)
{
    using S = FormBackground::Style;
    using D = FormBackground::Direction;
    struct Case {
        FormBackground background;
        bool isLight;
    };
    // A solid background is judged by its start colour alone. The gradient cases fit a mean of
    // both ends held against a half: white and black give 127.5 of 255, which is dark, and white
    // with #202020 gives 143.5, which is light. For a solid grey the change falls between #7F7F7F
    // and #808080.
    const QList<Case> cases{
        {{S::solid, "#FFFFFF", "#000000", D::topToBottom}, true},
        {{S::solid, "#000000", "#FFFFFF", D::topToBottom}, false},
        {{S::gradient, "#FFFFFF", "#000000", D::topToBottom}, false},
        {{S::gradient, "#FFFFFF", "#202020", D::topToBottom}, true},
        {{S::solid, "not a colour", "#000000", D::topToBottom}, true},  // unreadable reads as white
        {{S::solid, "#808080", "", D::diagonal}, true},
        {{S::solid, "#7F7F7F", "", D::diagonal}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.background.isLight(), c.isLight) << c.background.startColor.toStdString();

    // An unknown name returns a default background instead of failing, so the names used below
    // have to match those in presets().
    const auto preset = [](const char *name) {
        for (const FormBackground::Preset &p : FormBackground::presets()) {
            if (p.name == QLatin1String(name))
                return p.background;
        }
        return FormBackground();
    };
    EXPECT_TRUE(preset("Steel").isLight());
    EXPECT_FALSE(preset("Ink").isLight());
    EXPECT_TRUE(preset("Paper").isLight());
    EXPECT_FALSE(preset("Slate").isLight());
    EXPECT_TRUE(preset("Dawn").isLight());
}

TEST(FormBackground, PresetsAndNames)
{
    const QList<FormBackground::Preset> &presets = FormBackground::presets();
    // Stops the test on a wrong count, because entries 0 and 4 are indexed further down.
    ASSERT_EQ(presets.size(), 5);
    QStringList names;
    for (const FormBackground::Preset &p : presets)
        names.append(p.name);
    EXPECT_EQ(names, (QStringList{"Paper", "Slate", "Dawn", "Steel", "Ink"}));
    EXPECT_EQ(presets[0].background, FormBackground(FormBackground::Style::solid, "#FBFBFD", "#D8D8E8",
                                                    FormBackground::Direction::topToBottom));
    EXPECT_EQ(presets[4].background, FormBackground(FormBackground::Style::gradient, "#2B3A55", "#1B2233",
                                                    FormBackground::Direction::diagonal));
    // The enumerator is wrapped in its type to reach displayName. The word shown, Color, differs
    // from the word solid used in JSON.
    EXPECT_EQ(FormBackground::Style(FormBackground::Style::solid).displayName(), QStringLiteral("Color"));
    EXPECT_EQ(FormBackground::Direction(FormBackground::Direction::leftToRight).displayName(),
              QStringLiteral("Left to right"));
}

TEST(FormBackground, FillOfTheWindow)
{
    using S = FormBackground::Style;
    using D = FormBackground::Direction;
    // A solid fill takes the start colour; the white end colour and the direction leave no trace
    // in the brush.
    const QBrush solid = FormBackground(S::solid, "#2B3A55", "#FFFFFF", D::diagonal).swiftUIStyle();
    EXPECT_EQ(solid.style(), Qt::SolidPattern);
    EXPECT_EQ(FormBackground::hex(solid.color()), QStringLiteral("#2B3A55"));

    struct Case {
        D direction;
        QPointF start;
        QPointF finalStop;
    };
    // The points are fractions of the painted object, with y growing downwards, so top to bottom
    // runs from (0.5, 0) to (0.5, 1).
    const QList<Case> cases{
        {D::topToBottom, {0.5, 0}, {0.5, 1}},
        {D::bottomToTop, {0.5, 1}, {0.5, 0}},
        {D::leftToRight, {0, 0.5}, {1, 0.5}},
        {D::diagonal, {0, 0}, {1, 1}},
    };
    for (const Case &c : cases) {
        // The unreadable end colour shows that the fallback to white also holds inside a gradient.
        const QBrush brush = FormBackground(S::gradient, "#FF0000", "bad", c.direction).swiftUIStyle();
        // Has to stop the test: a brush of another pattern has no linear gradient behind it, and
        // the cast below would be wrong.
        ASSERT_EQ(brush.style(), Qt::LinearGradientPattern);
        const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
        // Without object mode the points between 0 and 1 would be taken as coordinates of the
        // painter, and the gradient would cover about one pixel.
        EXPECT_EQ(gradient->coordinateMode(), QGradient::ObjectMode);
        EXPECT_EQ(gradient->start(), c.start);
        EXPECT_EQ(gradient->finalStop(), c.finalStop);
        ASSERT_EQ(gradient->stops().size(), 2);
        EXPECT_EQ(FormBackground::hex(gradient->stops()[0].second), QStringLiteral("#FF0000"));
        EXPECT_EQ(FormBackground::hex(gradient->stops()[1].second), QStringLiteral("#FFFFFF"));
    }
}

TEST(FormBackground, JsonKeepsEverythingAndRefusesTheRest)
{
    const FormBackground solid(FormBackground::Style::solid, "#abcdef", "#123456",
                               FormBackground::Direction::bottomToTop);
    const QJsonObject json = solid.toJson();
    // QJsonObject lists its keys in alphabetical order, not in the order of insertion.
    EXPECT_EQ(json.keys(), (QStringList{"direction", "endColor", "startColor", "style"}));
    EXPECT_EQ(json.value("startColor").toString(), QStringLiteral("#abcdef")) << "colours are kept as written";
    EXPECT_EQ(FormBackground::fromJson(json), solid);

    // The first four texts each lack one key. The others have a style in the wrong case, an
    // unknown direction, a number for a colour and a null. Each must remain valid JSON: a text
    // that does not parse yields an empty object, which would be refused for its missing keys and
    // prove nothing about the value.
    const QList<QByteArray> damaged{
        R"({"startColor":"#FFFFFF","endColor":"#FFFFFF","direction":"diagonal"})",
        R"({"style":"solid","endColor":"#FFFFFF","direction":"diagonal"})",
        R"({"style":"solid","startColor":"#FFFFFF","direction":"diagonal"})",
        R"({"style":"solid","startColor":"#FFFFFF","endColor":"#FFFFFF"})",
        R"({"style":"Solid","startColor":"#FFFFFF","endColor":"#FFFFFF","direction":"diagonal"})",
        R"({"style":"solid","startColor":"#FFFFFF","endColor":"#FFFFFF","direction":"sideways"})",
        R"({"style":"solid","startColor":16777215,"endColor":"#FFFFFF","direction":"diagonal"})",
        R"({"style":"solid","startColor":"#FFFFFF","endColor":null,"direction":"diagonal"})",
    };
    for (const QByteArray &bytes : damaged)
        EXPECT_THROW(FormBackground::fromJson(QJsonDocument::fromJson(bytes).object()), BrevastolError)
            << bytes.toStdString();
}
