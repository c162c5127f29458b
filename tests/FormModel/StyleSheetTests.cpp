/*
 * Checks how a style sheet settles the look of form objects, captions and report objects, and how
 * it is stored as JSON. A look is composed value by value: each optional field is taken from the
 * first source that sets it, and an unset field lets the next source decide. Most sheet tests
 * start from one small sample sheet whose styles deliberately leave gaps, so that the expected
 * values show which source supplied each field. Later tests cover editing the sheet, the helper
 * texts and names of single styles, and what the JSON reader accepts or refuses.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/ObjectSettings.h"
#include "FormModel/Look/StyleSheet.h"
#include "Support/BrevastolError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace brevastol;

namespace brevastol {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stand in the
// namespace of the types they print. With them a failed comparison shows readable JSON instead of
// raw bytes.
inline void PrintTo(const ObjectStyle &style, std::ostream *os)
{
    *os << JsonWriter::encodeCompact(style.toJson()).toStdString();
}
inline void PrintTo(const StyleSheet &sheet, std::ostream *os) { *os << sheet.jsonData().toStdString(); }
} // namespace brevastol

namespace {

// Fixed ids let the JSON tests look for exact text. The last one belongs to no style in the sample
// sheet and stands for a reference that leads nowhere.
const QUuid headingID = QUuid::fromString(QStringLiteral("11111111-1111-1111-1111-111111111111"));
const QUuid boldID = QUuid::fromString(QStringLiteral("22222222-2222-2222-2222-222222222222"));
const QUuid captionID = QUuid::fromString(QStringLiteral("33333333-3333-3333-3333-333333333333"));
const QUuid missingID = QUuid::fromString(QStringLiteral("44444444-4444-4444-4444-444444444444"));

// Heading: 22 pt semibold, red. Bold: bold, blue text, grey fill rounded 6. Caption: 11 pt grey.
StyleSheet sampleSheet()
{
    StyleSheet sheet;
    sheet.styles = {
        ObjectStyle(headingID, QStringLiteral("Heading"), QStringLiteral("Titles"), std::nullopt, 22.0,
                    FontWeight::semibold, std::nullopt, QStringLiteral("#FF0000")),
        ObjectStyle(boldID, QStringLiteral("Bold"), QString(), std::nullopt, std::nullopt, FontWeight::bold,
                    std::nullopt, QStringLiteral("#0000FF"), QStringLiteral("#EEEEEE"), 6.0),
        ObjectStyle(captionID, QStringLiteral("Caption"), QString(), std::nullopt, 11.0, std::nullopt, std::nullopt,
                    QStringLiteral("#6E6E73")),
    };
    // Only text fields get a kind default. The tests use textField when Bold should be the last
    // source, and label when there should be none.
    sheet.setDefaultStyle(boldID, FormObjectKind::textField);
    sheet.captionStyleID = captionID;
    return sheet;
}

// Only the seven appearance values, for comparing looks whose ids are fresh.
QString look(const ObjectStyle &style)
{
    // Works on a copy and blanks id, name and note, so two composed looks compare equal when their
    // appearance values match, even though each carries its own id.
    ObjectStyle copy = style;
    copy.id = QUuid();
    copy.name.clear();
    copy.note.clear();
    return QString::fromUtf8(JsonWriter::encodeCompact(copy.toJson()));
}

} // namespace

TEST(StyleSheet, ObjectLookTakesOwnValuesThenChosenStyleThenKindDefault)
{
    const StyleSheet sheet = sampleSheet();
    struct Case {
        const char *what;
        ObjectSettings settings;
        FormObjectKind kind;
        // An empty optional in a row means that the value must stay unset in the result, which is
        // different from being set to an empty string.
        std::optional<double> size;
        std::optional<FontWeight> weight;
        std::optional<QString> textColor;
        std::optional<QString> fill;
    };
    ObjectSettings chosenHeading;
    chosenHeading.styleID = headingID;
    ObjectSettings ownSizeOverHeading = chosenHeading;
    ownSizeOverHeading.fontSize = 18;
    ObjectSettings emptyColour;
    emptyColour.styleID = headingID;
    // This assigns an empty string to the optional, so the colour counts as set and hides
    // Heading's red. Leaving the optional alone would let the red through.
    emptyColour.textColor = QString();
    ObjectSettings removedStyle;
    removedStyle.styleID = missingID;

    // The third row shows that sources mix field by field: Heading supplies 22 pt, semibold and
    // red but has no fill, so the fill #EEEEEE still comes from Bold, the text field default. The
    // fourth row has the object's own 18 replace only Heading's 22, while weight and colour remain
    // Heading's.
    const QList<Case> cases{
        {"nothing set, no kind default", {}, FormObjectKind::label, {}, {}, {}, {}},
        {"kind default only", {}, FormObjectKind::textField, {}, FontWeight::bold, "#0000FF", "#EEEEEE"},
        {"chosen style over kind default", chosenHeading, FormObjectKind::textField, 22.0, FontWeight::semibold,
         "#FF0000", "#EEEEEE"},
        {"own size over chosen style", ownSizeOverHeading, FormObjectKind::label, 18.0, FontWeight::semibold,
         "#FF0000", {}},
        {"an empty own colour is set", emptyColour, FormObjectKind::label, 22.0, FontWeight::semibold, "", {}},
        {"a style id naming no style falls through", removedStyle, FormObjectKind::textField, {}, FontWeight::bold,
         "#0000FF", "#EEEEEE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectStyle result = sheet.effectiveStyle(c.settings, c.kind);
        EXPECT_EQ(result.fontSize, c.size);
        EXPECT_EQ(result.fontWeight, c.weight);
        EXPECT_EQ(result.textColor, c.textColor);
        EXPECT_EQ(result.backgroundColor, c.fill);
        // A composed look belongs to no single style, so it has neither name nor note, yet it
        // still gets an id that is not null.
        EXPECT_TRUE(result.name.isEmpty());
        EXPECT_TRUE(result.note.isEmpty());
        EXPECT_FALSE(result.id.isNull());
    }
}

// A style chosen by a script goes on top of the object's own values, reversing the usual order for
// the fields it sets. Fields it leaves open come from the base look, which is what the call
// without a script style returns.
TEST(StyleSheet, ScriptStyleWinsWhereItDecides)
{
    const StyleSheet sheet = sampleSheet();
    ObjectSettings settings;
    settings.fontSize = 18;
    settings.textColor = QStringLiteral("#00FF00");

    // Heading sets 22 pt: that wins over the object's own 18; it also sets a colour.
    const ObjectStyle heading = sheet.effectiveStyle(settings, FormObjectKind::textField, headingID);
    EXPECT_EQ(heading.fontSize, 22.0);
    EXPECT_EQ(heading.textColor, QStringLiteral("#FF0000"));
    // With a script style the result also takes over that style's id, name and note, unlike the
    // anonymous look composed without one.
    EXPECT_EQ(heading.id, headingID);
    EXPECT_EQ(heading.name, QStringLiteral("Heading"));
    EXPECT_EQ(heading.note, QStringLiteral("Titles"));

    // Caption sets no weight and no fill: those come from the base (the kind default here).
    const ObjectStyle caption = sheet.effectiveStyle(settings, FormObjectKind::textField, captionID);
    // Caption's 11 replaces the object's own 18. The object sets no weight or fill and names no
    // style, so bold and #EEEEEE come from Bold underneath.
    EXPECT_EQ(caption.fontSize, 11.0);
    EXPECT_EQ(caption.fontWeight, FontWeight::bold);
    EXPECT_EQ(caption.backgroundColor, QStringLiteral("#EEEEEE"));

    // A script choice that names no style leaves the base as it is.
    EXPECT_EQ(look(sheet.effectiveStyle(settings, FormObjectKind::textField, missingID)),
              look(sheet.effectiveStyle(settings, FormObjectKind::textField)));
    EXPECT_EQ(look(sheet.effectiveStyle(settings, FormObjectKind::textField, std::nullopt)),
              look(sheet.effectiveStyle(settings, FormObjectKind::textField)));
}

TEST(StyleSheet, CaptionFollowsOnlyTheCaptionStyle)
{
    StyleSheet sheet = sampleSheet();
    ObjectSettings boldText;
    boldText.fontWeight = FontWeight::bold;
    boldText.styleID = headingID;
    // Neither the object's own bold nor its kind default (Bold) reaches the caption.
    ASSERT_TRUE(sheet.captionStyle().has_value());
    // The assertion above ends the test when there is no caption style, because dereferencing an
    // empty optional is undefined.
    EXPECT_EQ(sheet.captionStyle()->id, captionID);
    // Caption leaves the weight open and it stays open: nothing is filled in from the text field
    // default, which is bold.
    EXPECT_FALSE(sheet.captionStyle()->fontWeight.has_value());

    // Without a caption style id there is no fallback to another style; the result is an empty
    // optional.
    sheet.captionStyleID.reset();
    EXPECT_FALSE(sheet.captionStyle().has_value());
}

TEST(StyleSheet, ReportObjectsTakeTheirStyleThenTheBandStyleAndNeverAFill)
{
    StyleSheet sheet = sampleSheet();
    const QUuid fourteenID = QUuid::createUuid();
    ObjectStyle fourteen(fourteenID, QStringLiteral("Fourteen"), QString(), std::nullopt, 14.0);
    // The fill and corner radius are set here so that the checks below prove they are dropped.
    // Without them the result would lack both anyway.
    fourteen.backgroundColor = QStringLiteral("#123456");
    fourteen.cornerRadius = 4;
    sheet.styles.append(fourteen);

    struct Case {
        const char *what;
        StyleSheet::ReportObjectLook object;
        std::optional<QUuid> band;
        std::optional<double> size;
        std::optional<FontWeight> weight;
        std::optional<bool> italic;
        std::optional<QString> textColor;
    };
    // Only one style applies: the object's own if it exists, otherwise the band's. The fifth row
    // shows that the two are not merged: Fourteen sets no weight or colour, and the result is
    // regular and uncoloured instead of taking semibold and red from Heading. What the chosen
    // style leaves open comes from the object's own size, bold and italic, so own bold survives in
    // the third row, while Heading's semibold replaces regular in the fourth.
    const QList<Case> cases{
        {"own look only", {10, true, true, std::nullopt}, std::nullopt, 10.0, FontWeight::bold, true, {}},
        {"not bold is regular", {10, false, false, std::nullopt}, std::nullopt, 10.0, FontWeight::regular, false, {}},
        {"style size over own size, own bold kept", {10, true, false, fourteenID}, std::nullopt, 14.0,
         FontWeight::bold, false, {}},
        {"band style when the object has none", {10, false, false, std::nullopt}, headingID, 22.0,
         FontWeight::semibold, false, "#FF0000"},
        {"object style before band style", {10, false, false, fourteenID}, headingID, 14.0, FontWeight::regular,
         false, {}},
        {"an object style naming nothing falls to the band", {10, false, false, missingID}, headingID, 22.0,
         FontWeight::semibold, false, "#FF0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObjectStyle result = sheet.effectiveStyle(c.object, c.band);
        EXPECT_EQ(result.fontSize, c.size);
        // A report object only knows bold or not bold, so its own look always yields a weight,
        // bold or regular, and never leaves it open.
        EXPECT_EQ(result.fontWeight, c.weight);
        EXPECT_EQ(result.isItalic, c.italic);
        EXPECT_EQ(result.textColor, c.textColor);
        EXPECT_FALSE(result.backgroundColor.has_value());
        EXPECT_FALSE(result.cornerRadius.has_value());
    }

    // Any report object with the four members can be handed over as it is.
    struct ReportObject {
        double fontSize = 9;
        bool isBold = false;
        bool isItalic = false;
        std::optional<QUuid> styleID;
    } reportObject;
    // Bold sets a weight but no size, so the result is bold at the object's own 9 pt. Its grey
    // fill is dropped here as well.
    reportObject.styleID = boldID;
    const ObjectStyle viaTemplate = sheet.effectiveStyle(reportObject, std::nullopt);
    EXPECT_EQ(viaTemplate.fontWeight, FontWeight::bold);
    EXPECT_EQ(viaTemplate.fontSize, 9.0);
    EXPECT_FALSE(viaTemplate.backgroundColor.has_value());
}

TEST(StyleSheet, OverridesAndSources)
{
    const StyleSheet sheet = sampleSheet();
    ObjectSettings settings;
    settings.styleID = headingID;
    settings.fontSize = 12;                         // Heading decides it: an override
    settings.cornerRadius = 3;                      // the kind default (Bold) decides it: an override
    settings.isItalic = true;                       // nobody decides it: no override
    // An override is an own value that hides one a style would supply. Size hides Heading's 22 and
    // corner radius hides Bold's 6, which makes 2; italic hides nothing.
    EXPECT_EQ(sheet.overrides(settings, FormObjectKind::textField), 2);
    // A label has no kind default in this sheet, so no style decides the corner radius and only
    // the size counts.
    EXPECT_EQ(sheet.overrides(settings, FormObjectKind::label), 1);
    EXPECT_EQ(sheet.overrides(ObjectSettings(), FormObjectKind::textField), 0);

    // Each predicate picks the field being asked about. The sheet then names the first style that
    // sets it, trying the chosen style before the kind default.
    const auto decidesSize = [](const ObjectStyle &style) { return style.fontSize.has_value(); };
    const auto decidesFill = [](const ObjectStyle &style) { return style.backgroundColor.has_value(); };
    const auto decidesItalic = [](const ObjectStyle &style) { return style.isItalic.has_value(); };
    // The object's own size of 12 does not matter here: the answer names the style that would
    // decide, not the value that wins.
    EXPECT_EQ(sheet.source(settings, FormObjectKind::textField, decidesSize), QStringLiteral("Heading"));
    EXPECT_EQ(sheet.source(settings, FormObjectKind::textField, decidesFill), QStringLiteral("Bold"));
    EXPECT_EQ(sheet.source(settings, FormObjectKind::label, decidesFill), std::nullopt);
    EXPECT_EQ(sheet.source(settings, FormObjectKind::textField, decidesItalic), std::nullopt);
}

TEST(StyleSheet, LookupsAndKindDefaults)
{
    StyleSheet sheet = sampleSheet();
    EXPECT_EQ(sheet.style(headingID)->name, QStringLiteral("Heading"));
    // An empty optional is a valid argument and finds nothing, so callers can pass an object's
    // style id without testing it first.
    EXPECT_FALSE(sheet.style(std::optional<QUuid>()).has_value());
    EXPECT_FALSE(sheet.style(missingID).has_value());
    EXPECT_EQ(sheet.style(QStringLiteral("Bold"))->id, boldID);
    // Names are matched with case, so "bold" does not find "Bold".
    EXPECT_FALSE(sheet.style(QStringLiteral("bold")).has_value());

    // The first match wins when two styles share a name.
    sheet.styles.append(ObjectStyle(QUuid::createUuid(), QStringLiteral("Heading"), QString()));
    EXPECT_EQ(sheet.style(QStringLiteral("Heading"))->id, headingID);

    // kinds(defaultingTo:) follows declaration order: textField before card.
    sheet.setDefaultStyle(boldID, FormObjectKind::card);
    // The defaults are kept in a map sorted by key, where "card" comes before "textField". The
    // expected order is therefore that of the kinds, not that of the map.
    EXPECT_EQ(sheet.kinds(boldID), (QList<FormObjectKind>{FormObjectKind::textField, FormObjectKind::card}));
    EXPECT_EQ(sheet.defaultStyle(FormObjectKind::card)->id, boldID);
    // Setting no style erases the entry itself instead of storing a null id, which matters because
    // an entry left in the map keeps the sheet from being empty.
    sheet.setDefaultStyle(std::nullopt, FormObjectKind::card);
    EXPECT_FALSE(sheet.defaultStyle(FormObjectKind::card).has_value());
    EXPECT_FALSE(sheet.kindDefaults.contains(QStringLiteral("card")));
    EXPECT_TRUE(sheet.kinds(missingID).isEmpty());
}

TEST(StyleSheet, RemovingAStyleRemovesWhatPointsToIt)
{
    StyleSheet sheet = sampleSheet();
    sheet.setDefaultStyle(captionID, FormObjectKind::label);
    sheet.setDefaultStyle(captionID, FormObjectKind::button);
    // Caption is referenced three times at this point: as the caption style and as the default of
    // two kinds. Removal must clear all three references and leave Bold's default for text fields
    // in place.
    sheet.remove(captionID);
    EXPECT_EQ(sheet.styles.size(), 2);
    EXPECT_EQ(sheet.styles[0].id, headingID);
    EXPECT_EQ(sheet.styles[1].id, boldID);
    EXPECT_FALSE(sheet.captionStyleID.has_value());
    EXPECT_EQ(sheet.kindDefaults, (QMap<QString, QUuid>{{QStringLiteral("textField"), boldID}}));

    // An object whose chosen style was removed takes its kind's default.
    ObjectSettings settings;
    settings.styleID = boldID;
    // The settings still hold Bold's id, since the sheet has no access to objects. The lookup then
    // finds no such style and goes on to the kind default. Removing Bold also dropped the text
    // field default, so a new one is set before the look is composed, and its 11 pt is the result.
    sheet.remove(boldID);
    sheet.styles.append(ObjectStyle(captionID, QStringLiteral("Caption"), QString(), std::nullopt, 11.0));
    sheet.setDefaultStyle(captionID, FormObjectKind::textField);
    EXPECT_EQ(sheet.effectiveStyle(settings, FormObjectKind::textField).fontSize, 11.0);

    StyleSheet emptied;
    // Removing an id that the sheet does not contain is allowed and changes nothing.
    emptied.remove(headingID);
    EXPECT_TRUE(emptied.isEmpty());
}

TEST(StyleSheet, IsEmptyOnlyWithoutStylesDefaultsAndCaption)
{
    EXPECT_TRUE(StyleSheet::empty().isEmpty());
    StyleSheet sheet;
    // The id names no style, yet the sheet counts as filled: emptiness looks at what is stored,
    // not at whether it leads anywhere. The sheet is reset between checks so that each member is
    // tested alone.
    sheet.captionStyleID = missingID;
    EXPECT_FALSE(sheet.isEmpty());
    sheet = {};
    sheet.kindDefaults.insert(QStringLiteral("label"), missingID);
    EXPECT_FALSE(sheet.isEmpty());
    sheet = {};
    // A style that decides nothing is still an entry in the list.
    sheet.styles.append(ObjectStyle());
    EXPECT_FALSE(sheet.isEmpty());
}

TEST(ObjectStyle, FillingDecisionsAndOwnLook)
{
    // The child sets only its size, so every other appearance value in the filled style must come
    // from the parent.
    ObjectStyle child(QUuid::createUuid(), QStringLiteral("Child"), QStringLiteral("n"), std::nullopt, 12.0);
    const ObjectStyle parent(QUuid::createUuid(), QStringLiteral("Parent"), QStringLiteral("p"),
                             QStringLiteral("Helvetica"), 20.0, FontWeight::bold, false, QStringLiteral("#000000"),
                             QStringLiteral("#FFFFFF"), 2.0);
    const ObjectStyle filled = child.filling(parent);
    EXPECT_EQ(filled.id, child.id);
    EXPECT_EQ(filled.name, QStringLiteral("Child"));
    EXPECT_EQ(filled.note, QStringLiteral("n"));
    // The child's 12 stands against the parent's 20; filling only closes gaps and never
    // overwrites.
    EXPECT_EQ(filled.fontSize, 12.0);
    EXPECT_EQ(filled.fontName, QStringLiteral("Helvetica"));
    EXPECT_EQ(filled.isItalic, false);
    // Italic is set to false in the parent and still counts as a decision, which brings the total
    // to seven: font, size, weight, italic, text colour, fill and corner radius.
    EXPECT_EQ(filled.decisions(), 7);
    EXPECT_EQ(child.filling(std::nullopt), child);
    EXPECT_EQ(child.decisions(), 1);
    EXPECT_TRUE(ObjectStyle().saysNothing());

    ObjectSettings settings;
    EXPECT_FALSE(settings.hasOwnAppearance());
    settings.styleID = parent.id;
    // An empty font name is still a set value, so it counts as own appearance and as one of the
    // two decisions below.
    settings.fontName = QString();
    settings.cornerRadius = 4;
    settings.decimals = 2;
    EXPECT_TRUE(settings.hasOwnAppearance());
    const ObjectStyle own(settings);
    EXPECT_EQ(own.fontName, QString());
    EXPECT_EQ(own.cornerRadius, 4.0);
    // Font name and corner radius make two. The chosen style id and the number of decimals are not
    // appearance values, which is also why clearing the appearance further down leaves both alone.
    EXPECT_EQ(own.decisions(), 2);
    EXPECT_TRUE(own.name.isEmpty());
    // Each style built from settings gets a new id, so two built from the same settings are not
    // equal as wholes.
    EXPECT_NE(own.id, ObjectStyle(settings).id);
    settings.clearAppearance();
    EXPECT_FALSE(settings.hasOwnAppearance());
    EXPECT_EQ(settings.styleID, parent.id);
    EXPECT_EQ(settings.decimals, 2);

    // Equal styles hash alike.
    EXPECT_EQ(qHash(filled), qHash(ObjectStyle(filled)));
}

TEST(ObjectStyle, Essence)
{
    struct Case {
        ObjectStyle style;
        const char *essence;
    };
    const QUuid id = QUuid::createUuid();
    // Some set values are left out of the text: regular weight, italic set to false, an empty font
    // name, and a corner radius without a fill, which alone reads as nothing decided. An empty
    // colour or fill does count and appears as Colored or Filled. Numbers show at most one
    // decimal, so 2.25 becomes 2.2, and 1e20 is written out without an exponent.
    const QList<Case> cases{
        {ObjectStyle(id, "Heading", "", std::nullopt, 22.0, FontWeight::semibold), "22 pt · Semibold"},
        {ObjectStyle(id, "Caption", "", std::nullopt, 11.0, FontWeight::regular, std::nullopt, "#6E6E73"),
         "11 pt · Colored"},
        {ObjectStyle(id, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "#EEEEEE", 6.0),
         "Filled · Rounded 6"},
        {ObjectStyle(id, "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     6.0),
         "Decides nothing yet"},
        {ObjectStyle(id, "", "", "Avenir", 13.5, FontWeight::bold, true, "", "", 2.25),
         "Avenir · 13.5 pt · Bold · Italic · Colored · Filled · Rounded 2.2"},
        {ObjectStyle(id, "", "", "", std::nullopt, FontWeight::medium, false), "Medium"},
        {ObjectStyle(id, "", "", std::nullopt, 1e20), "100000000000000000000 pt"},
        {ObjectStyle(), "Decides nothing yet"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.style.essence(), QString::fromUtf8(c.essence));
}

TEST(ObjectStyle, UniqueName)
{
    struct Case {
        const char *base;
        QStringList taken;
        const char *result;
    };
    // A free name is returned without a number; otherwise counting starts at 2 and takes the first
    // free one. Comparison respects case, so "heading" does not block "Heading". Spaces and tabs
    // at the ends are trimmed, and a blank base becomes "Style". A line break is not trimmed, so
    // the last name differs from "Body" and is kept as it is.
    const QList<Case> cases{
        {"Heading", {}, "Heading"},
        {"Heading", {"heading"}, "Heading"},
        {"Heading", {"Heading"}, "Heading 2"},
        {"  ", {"Style", "Style 2"}, "Style 3"},
        {"", {}, "Style"},
        {"\tBody ", {"Body", "Body 2", "Body 3"}, "Body 4"},
        {"Body\n", {"Body"}, "Body\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectStyle::uniqueName(QString::fromUtf8(c.base), c.taken), QString::fromUtf8(c.result)) << c.base;
}

TEST(StyleSheet, SuggestedStyles)
{
    const QList<ObjectStyle> styles = StyleSheet::suggestedStyles();
    ASSERT_EQ(styles.size(), 7);
    QStringList names;
    for (const ObjectStyle &style : styles) {
        names.append(style.name);
        EXPECT_FALSE(style.id.isNull());
        // Tests whether the optionals hold anything, so even italic set to false would fail. The
        // suggestions may decide size, weight and text colour only.
        EXPECT_FALSE(style.fontName || style.isItalic || style.backgroundColor || style.cornerRadius);
    }
    EXPECT_EQ(names, (QStringList{"Heading", "Subheading", "Body", "Caption", "Number", "Button", "Card Title"}));
    EXPECT_EQ(styles[0].essence(), QStringLiteral("22 pt · Semibold"));
    EXPECT_EQ(styles[3].essence(), QStringLiteral("11 pt · Colored"));
    EXPECT_EQ(styles[3].textColor, QStringLiteral("#6E6E73"));
    EXPECT_EQ(styles[6].textColor, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(styles[6].fontSize, 20.0);
    EXPECT_EQ(styles[2].fontWeight, FontWeight::regular);
    EXPECT_EQ(styles[4].note, QStringLiteral("Amounts and counts, in figures that line up."));
    // Every call creates new ids, so suggestions added to two sheets never share one.
    EXPECT_NE(styles[0].id, StyleSheet::suggestedStyles()[0].id);
}

TEST(StyleSheet, KindsThatTakeAStyleAndWhatTheirFillMeans)
{
    using K = FormObjectKind;
    const QList<K> styleable = K::styleableKinds();
    ASSERT_EQ(styleable.size(), 25);
    EXPECT_EQ(styleable.front(), K::label);
    EXPECT_EQ(styleable[2], K::card);
    EXPECT_EQ(styleable.back(), K::calendar);
    // Checks both directions over all kinds: a kind in the list must say it takes a style, and one
    // outside it must say it does not.
    for (const K kind : K::allCases())
        EXPECT_EQ(kind.takesStyle(), styleable.contains(kind)) << kind.rawValue().toStdString();
    EXPECT_FALSE(K(K::timer).takesStyle());
    EXPECT_FALSE(K(K::separator).takesStyle());

    using F = K::FillMeaning;
    EXPECT_EQ(K(K::button).fillMeaning(), F::fillsTheControl);
    EXPECT_EQ(K(K::card).fillMeaning(), F::gradient);
    for (const K kind : {K::list, K::fileWell, K::chart, K::sparkline})
        EXPECT_EQ(K(kind).fillMeaning(), F::ignored);
    for (const K kind : {K::calendar, K::label, K::textField, K::box, K::tabs})
        EXPECT_EQ(K(kind).fillMeaning(), F::behind);
}

TEST(StyleSheetJson, RoundTripAndLayout)
{
    StyleSheet sheet = sampleSheet();
    // Sets all seven values, including an empty fill and a radius of 0. Both must come back as
    // set; a writer that skipped empty or zero values would break the comparison below.
    sheet.styles.append(ObjectStyle(QUuid::createUuid(), QStringLiteral("Everything / all"), QStringLiteral("n"),
                                    QStringLiteral("Avenir"), 13.5, FontWeight::medium, true, QStringLiteral("#010203"),
                                    QString(), 0.0));
    const QByteArray data = sheet.jsonData();
    EXPECT_EQ(StyleSheet::fromJSON(data), sheet);
    // The spaces around the colon are part of the expected text, so this pins the written layout
    // as well as the value.
    EXPECT_TRUE(data.contains("\"captionStyleID\" : \"33333333-3333-3333-3333-333333333333\""));
    EXPECT_TRUE(data.contains("\"Everything / all\"")) << "slashes are not escaped";
    EXPECT_TRUE(data.contains("\"textField\" : \"22222222-2222-2222-2222-222222222222\""));

    // Uppercase identifiers are written whatever case they were read in.
    const QByteArray lower = "{\"styles\":[{\"id\":\"abcdefab-cdef-abcd-efab-cdefabcdefab\",\"name\":\"A\",\"note\":\"\"}]}";
    // QUuid's own text form is lowercase, so the writer has to convert it.
    EXPECT_TRUE(StyleSheet::fromJSON(lower).jsonData().contains("ABCDEFAB-CDEF-ABCD-EFAB-CDEFABCDEFAB"));

    // The empty sheet writes its two collections and reads back equal.
    const QByteArray empty = StyleSheet::empty().jsonData();
    const QJsonObject object = QJsonDocument::fromJson(empty).object();
    // With no caption style its key is left out altogether rather than written as null. Both
    // collections are written even when they have no entries.
    EXPECT_EQ(object.keys(), (QStringList{"kindDefaults", "styles"}));
    EXPECT_TRUE(StyleSheet::fromJSON(empty).isEmpty());
}

TEST(StyleSheetJson, LenientWhereTheFileMayLeaveThingsOut)
{
    EXPECT_EQ(StyleSheet::fromJSON("{}"), StyleSheet::empty());
    EXPECT_EQ(StyleSheet::fromJSON("{\"styles\":null,\"kindDefaults\":null,\"captionStyleID\":null}"),
              StyleSheet::empty());
    // Unknown keys are skipped both in the sheet and inside a style, and a null size reads as not
    // set.
    const StyleSheet sheet = StyleSheet::fromJSON(
        "{\"future\":1,\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":\"H\",\"note\":\"\","
        "\"fontSize\":null,\"shadow\":true}]}");
    ASSERT_EQ(sheet.styles.size(), 1);
    EXPECT_EQ(sheet.styles[0].id, headingID);
    EXPECT_FALSE(sheet.styles[0].fontSize.has_value());
}

TEST(StyleSheetJson, DamagedSheetsFailWholeWithOneSentence)
{
    // Leniency ends at values that are present but wrong. Every style needs an id, a name and a
    // note, and types are not converted: "12" is no size and 1 is no boolean. A null collection is
    // accepted, but a null id inside kindDefaults is not. The id in braces is refused too,
    // although QUuid itself would parse it, so the reader needs a stricter check of its own.
    const QList<QByteArray> damaged{
        "",
        "not json",
        "[]",
        "{\"styles\":{}}",
        "{\"styles\":[{\"name\":\"A\",\"note\":\"\"}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"note\":\"\"}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":\"A\"}]}",
        "{\"styles\":[{\"id\":\"not a uuid\",\"name\":\"A\",\"note\":\"\"}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":\"A\",\"note\":\"\",\"fontWeight\":\"Bold\"}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":\"A\",\"note\":\"\",\"fontSize\":\"12\"}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":\"A\",\"note\":\"\",\"isItalic\":1}]}",
        "{\"styles\":[{\"id\":\"11111111-1111-1111-1111-111111111111\",\"name\":7,\"note\":\"\"}]}",
        "{\"kindDefaults\":[]}",
        "{\"kindDefaults\":{\"label\":\"nope\"}}",
        "{\"kindDefaults\":{\"label\":null}}",
        "{\"captionStyleID\":\"{11111111-1111-1111-1111-111111111111}\"}",
        "{\"captionStyleID\":5}",
    };
    for (const QByteArray &bytes : damaged) {
        try {
            StyleSheet::fromJSON(bytes);
            // Reached only when reading succeeds. ADD_FAILURE records the problem without leaving
            // the loop, so the remaining inputs are still tried.
            ADD_FAILURE() << "read without complaint: " << bytes.toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(), QStringLiteral("The style sheet could not be read. It may have been edited "
                                                     "by hand or written by a newer version of Brevastol."));
            // The message is the same for every kind of damage, so the detail has to carry the
            // cause. A missing detail is treated as empty and fails as well.
            EXPECT_FALSE(error.technicalDetail().value_or(QString()).isEmpty()) << bytes.toStdString();
        }
    }
}

TEST(StyleSheetJson, NumbersThatJsonCannotHoldAreRefused)
{
    StyleSheet sheet;
    // JSON has no notation for infinity. Writing null instead would read back as no size at all,
    // so the sheet refuses to be written and the value is not lost unnoticed.
    sheet.styles.append(ObjectStyle(headingID, QStringLiteral("H"), QString(), std::nullopt, qInf()));
    EXPECT_THROW(sheet.jsonData(), BrevastolError);
}
