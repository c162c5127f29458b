/*
 * Checks the helpers behind the style preview: which object kinds are sampled for a style, what
 * each sample object contains and how large it is, what sheet it is drawn with and which backdrops
 * it can stand on. The tests feed small hand-made sheets and presets straight into these
 * functions, so no window or document is involved. In use the results chain together: sampleKinds
 * picks kinds, sampleObject builds an object for each, and previewSheet supplies the sheet that
 * resolves its style.
 */
#include "StylesTestSupport.h"

#include "Kit/LookColors.h"
#include "projecteditors/StylePreviewSamples.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using namespace StylePreviewSamples;

// Builds a style with a fresh id that decides at most its font size. Passing std::nullopt leaves
// the size undecided, which differs from passing 0, a stored value. Two calls never stand for the
// same style, so a test has to keep the returned object to refer to its id later.
ObjectStyle sized(std::optional<double> size, const QString &name = QStringLiteral("Heading"))
{
    return ObjectStyle(QUuid::createUuid(), name, QString(), std::nullopt, size);
}

TEST(StylePreviewSamples, SampleSizesGrowWithTheFontSizeFromThirteenPoints)
{
    struct Case {
        FormObjectKind kind;
        std::optional<double> size;
        QSizeF expected;
    };
    // Growth starts above 13 points and only the height changes: at 20 points a label goes from 24
    // to 30, a button from 28 to 34 and a text field from 43 to 49. An undecided size and 10
    // points both give the base height. Text areas, cards, boxes and charts are listed at 40
    // points with fixed-looking frames to pin the heights expected for them.
    const QList<Case> cases{
        {FormObjectKind::textField, std::nullopt, {240, 43}}, {FormObjectKind::label, std::nullopt, {240, 24}},
        {FormObjectKind::button, std::nullopt, {150, 28}},    {FormObjectKind::textField, 20.0, {240, 49}},
        {FormObjectKind::label, 20.0, {240, 30}},             {FormObjectKind::button, 20.0, {150, 34}},
        {FormObjectKind::textField, 10.0, {240, 43}},         {FormObjectKind::label, 10.0, {240, 24}},
        {FormObjectKind::button, 10.0, {150, 28}},            {FormObjectKind::textArea, 40.0, {240, 64}},
        {FormObjectKind::card, 40.0, {190, 92}},              {FormObjectKind::box, 40.0, {240, 90}},
        {FormObjectKind::chart, 40.0, {240, 96}},             {FormObjectKind::checkbox, 13.0, {240, 24}},
        {FormObjectKind::calendar, 13.0, {240, 43}},          {FormObjectKind::tabs, 13.0, {240, 24}},
    };
    for (const Case &each : cases) {
        // The kind and size are printed on failure because all cases share this one line; -1
        // stands for an undecided size.
        EXPECT_EQ(sampleSize(each.kind, sized(each.size)), each.expected)
            << each.kind.rawValue().toStdString() << " " << each.size.value_or(-1);
    }
    // A silly size still gives a frame that can be laid out.
    const QSizeF huge = sampleSize(FormObjectKind::label, sized(1e9));
    EXPECT_LE(huge.height(), 5000);
    // Zero is treated like any other small size and ends at the base height, so a sample never
    // collapses to nothing.
    EXPECT_EQ(sampleSize(FormObjectKind::label, sized(0)), QSizeF(240, 24));
}

TEST(StylePreviewSamples, AStyleThatIsNoDefaultShowsTheFourFallbackSamples)
{
    StyleSheet sheet;
    // The sheet gets a copy of this style with the same id, which is what lets sampleKinds find it
    // while the test goes on using the local object.
    const ObjectStyle style = sized(std::nullopt, QString());
    sheet.styles = {style};
    const QList<FormObjectKind> kinds = sampleKinds(sheet, style.id);
    ASSERT_EQ(kinds, (QList<FormObjectKind>{FormObjectKind::label, FormObjectKind::button, FormObjectKind::textField,
                                            FormObjectKind::card}));
    const FormObject label = sampleObject(FormObjectKind::label, style);
    EXPECT_EQ(label.text, QStringLiteral("Beispieltext"));
    EXPECT_FALSE(label.caption);
    EXPECT_EQ(label.settings.styleID, style.id);
    EXPECT_EQ(label.name, QStringLiteral("Sample"));
    // The id must equal its own lower-case form, so sample ids are written in lower case.
    EXPECT_EQ(label.id, label.id.toLower());
    EXPECT_EQ(sampleObject(FormObjectKind::button, style).text, QStringLiteral("Save"));
    const FormObject field = sampleObject(FormObjectKind::textField, style);
    EXPECT_EQ(field.caption, QStringLiteral("Caption"));
    EXPECT_EQ(field.text, QStringLiteral("Müller & Söhne"));
    EXPECT_EQ(field.settings.placeholder, QStringLiteral("1.234,56 €"));
    EXPECT_EQ(QSizeF(field.width, field.height), QSizeF(240, 43));
    const FormObject card = sampleObject(FormObjectKind::card, style);
    EXPECT_EQ(card.text, QStringLiteral("1.284"));
    EXPECT_EQ(card.settings.symbolName, QStringLiteral("chart.bar.fill"));
    EXPECT_FALSE(card.caption);
    EXPECT_EQ(sampleObject(FormObjectKind::checkbox, style).text, QStringLiteral("Beispiel"));
    // A box is titled with the name of the style it shows, here "Group", while the checkbox above
    // carries a fixed word.
    EXPECT_EQ(sampleObject(FormObjectKind::box, sized(13, QStringLiteral("Group"))).text, QStringLiteral("Group"));
    EXPECT_TRUE(sampleKinds(sheet, std::nullopt).isEmpty());
}

// Eight kinds become defaults, with calendar set first. The result leaves out calendar and box, so
// the kinds are put in declaration order before the list is cut to six; cutting first would have
// kept calendar.
TEST(StylePreviewSamples, TheDefaultsOfAStyleAreSampledSixAtMostInDeclarationOrder)
{
    StyleSheet sheet;
    const ObjectStyle style = sized(13);
    sheet.styles = {style};
    for (FormObjectKind kind : {FormObjectKind::calendar, FormObjectKind::label, FormObjectKind::button,
                                FormObjectKind::textField, FormObjectKind::passwordField, FormObjectKind::checkbox,
                                FormObjectKind::image, FormObjectKind::box})
        sheet.setDefaultStyle(style.id, kind);
    EXPECT_EQ(sampleKinds(sheet, style.id),
              (QList<FormObjectKind>{FormObjectKind::textField, FormObjectKind::passwordField, FormObjectKind::checkbox,
                                     FormObjectKind::label, FormObjectKind::image, FormObjectKind::button}));
}

// The preview must show what the chosen style decides and nothing else. Here labels default to a
// red style that is also the caption style; if either entry survived into the preview sheet, red
// could mix into a sample of the size-only style.
TEST(StylePreviewSamples, TheSamplesWearTheStyleAloneWithoutDefaultsOrCaptionStyle)
{
    StyleSheet sheet;
    const ObjectStyle size = sized(20);
    const ObjectStyle colour(QUuid::createUuid(), QStringLiteral("Red"), QString(), std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, QStringLiteral("#FF0000"));
    sheet.styles = {size, colour};
    sheet.setDefaultStyle(colour.id, FormObjectKind::label);
    sheet.captionStyleID = colour.id;
    const StyleSheet preview = previewSheet(sheet, size.id);
    // The expected sheet holds the one style, no kind defaults and no caption style.
    EXPECT_EQ(preview, (StyleSheet{{size}, {}, std::nullopt}));
    const ObjectStyle worn = preview.effectiveStyle(sampleObject(FormObjectKind::label, size).settings,
                                                    FormObjectKind::label);
    EXPECT_EQ(worn.fontSize, 20.0);
    // The absent colour proves that the label default was dropped, since the red style is the only
    // one with a text colour.
    EXPECT_FALSE(worn.textColor);
    // An id that no style in the sheet carries gives an empty sheet instead of a failure.
    EXPECT_EQ(previewSheet(sheet, QUuid::createUuid()), StyleSheet::empty());
}

TEST(StylePreviewSamples, BackdropsAreLightDarkThenThePresetsInTheirOwnAppearance)
{
    EXPECT_EQ(backdrops({}).size(), 2);
    // The presets cover a light solid, a dark gradient and a colour text too short to read. They
    // have no names, so backdrops() numbers them from 1, which puts preset "1" at index 2 of the
    // list.
    const QList<FormBackground> presets{
        {FormBackground::Style::solid, QStringLiteral("#FBFBFD"), QStringLiteral("#FBFBFD"),
         FormBackground::Direction::topToBottom},
        {FormBackground::Style::gradient, QStringLiteral("#3A3F4B"), QStringLiteral("#22252E"),
         FormBackground::Direction::diagonal},
        {FormBackground::Style::solid, QStringLiteral("#12"), QString(), FormBackground::Direction::topToBottom},
    };
    const QList<Backdrop> list = backdrops(presets);
    QStringList names;
    for (const Backdrop &backdrop : list)
        names.append(backdrop.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("1"),
                                  QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(list.at(0).isLight);
    EXPECT_FALSE(list.at(1).isLight);
    EXPECT_EQ(list.at(0).fill.color(), LookColors::light().windowBackground);
    EXPECT_EQ(list.at(1).fill.color(), LookColors::dark().windowBackground);
    EXPECT_TRUE(list.at(2).isLight);
    EXPECT_FALSE(list.at(3).isLight);
    EXPECT_EQ(list.at(3).fill.style(), Qt::LinearGradientPattern);
    // An unreadable colour reads as white.
    EXPECT_TRUE(list.at(4).isLight);

    // A position that no longer exists shows the first backdrop.
    EXPECT_EQ(chosen(list, 4).name, QStringLiteral("3"));
    // Without presets only indexes 0 and 1 exist, so 4 is out of range and falls back to "Light".
    // The same index on the full list above is valid and gives "3". A negative index takes the
    // same fallback.
    EXPECT_EQ(chosen(backdrops({}), 4).name, QStringLiteral("Light"));
    EXPECT_EQ(chosen(list, -1).name, QStringLiteral("Light"));
}

// A decision is a property the style stores, out of seven in total. Size and fill make "2 of 7",
// and essence() names the same two in words, with the size first.
TEST(StylePreviewSamples, TheSummaryCountsDecisions)
{
    const ObjectStyle nothing = sized(std::nullopt);
    EXPECT_EQ(nothing.essence(), QStringLiteral("Decides nothing yet"));
    EXPECT_EQ(decisionsText(nothing), QStringLiteral("0 of 7"));
    ObjectStyle filled = sized(17);
    filled.backgroundColor = QStringLiteral("#2C6BED");
    EXPECT_EQ(filled.essence(), QStringLiteral("17 pt · Filled"));
    EXPECT_EQ(decisionsText(filled), QStringLiteral("2 of 7"));
}

} // namespace
} // namespace brevastol::test
