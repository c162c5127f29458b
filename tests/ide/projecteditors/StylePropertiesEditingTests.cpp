/*
 * Checks the editing object behind the style properties panel, which reads and writes one style of
 * the styles document, chosen by setStyleID. Writes go into the document's sheet and mark it
 * edited but add no undo step, and a write whose id matches no style is dropped. Reads give the
 * stored value or, where the style decides nothing, the starting value that switching the row on
 * would store. The later tests cover what the panel says about the style: how many objects chose
 * it, which kinds follow it and which font families can be picked.
 */
#include "StylesTestSupport.h"

#include "projecteditors/StylePropertiesEditing.h"
#include "projecteditors/StyleUsage.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using Attribute = StylePropertiesEditing::Attribute;

// A styles desk with one style in its sheet and an editing object already pointed at it. The
// editing object is built from the styles member of the base, which exists by then because bases
// are constructed before members.
struct PropertiesDesk : StylesDesk {
    StylePropertiesEditing editing{styles};
    QUuid id;
    PropertiesDesk()
    {
        addStyle(QStringLiteral("Style"));
        id = styles.value().styles.first().id;
        editing.setStyleID(id);
        // Adding the style has itself edited the document. Clearing the mark here means that
        // isEdited() in a test speaks only of what that test did.
        documents.clearEdited();
    }
    // Reads the style afresh from the document on each call, so it reflects the latest write. The
    // lookup is dereferenced unchecked: the style made in the constructor must still be in the
    // sheet.
    ObjectStyle style() const { return *styles.value().style(id); }
};

TEST(StylePropertiesEditing, SetStoresEachRowsStartingValueAndInheritRemovesIt)
{
    struct Case {
        Attribute attribute;
        std::function<bool(const ObjectStyle &)> holdsStart;
    };
    // Each row pairs an attribute with a check for its starting value. The check is a function
    // because the attributes are stored in differently typed members of the style.
    const QList<Case> cases{
        {Attribute::fontName, [](const ObjectStyle &s) { return s.fontName == QStringLiteral("Helvetica Neue"); }},
        {Attribute::fontSize, [](const ObjectStyle &s) { return s.fontSize == 13.0; }},
        {Attribute::fontWeight, [](const ObjectStyle &s) { return s.fontWeight == FontWeight::regular; }},
        {Attribute::isItalic, [](const ObjectStyle &s) { return s.isItalic == true; }},
        {Attribute::textColor, [](const ObjectStyle &s) { return s.textColor == QStringLiteral("#1D1D1F"); }},
        {Attribute::backgroundColor, [](const ObjectStyle &s) { return s.backgroundColor == QStringLiteral("#2C6BED"); }},
        {Attribute::cornerRadius, [](const ObjectStyle &s) { return s.cornerRadius == 8.0; }},
    };
    for (const Case &each : cases) {
        // A new desk for each attribute keeps the count at exactly one decision after switching on
        // and zero after switching off; a shared desk would let one row's leftovers hide another's
        // mistake.
        PropertiesDesk desk;
        EXPECT_FALSE(desk.editing.isSet(each.attribute));
        desk.editing.setIsSet(each.attribute, true);
        EXPECT_TRUE(each.holdsStart(desk.style())) << int(each.attribute);
        EXPECT_EQ(desk.style().decisions(), 1);
        EXPECT_TRUE(desk.styles.isEdited());
        desk.editing.setIsSet(each.attribute, false);
        EXPECT_EQ(desk.style().decisions(), 0) << int(each.attribute);
        // Edits are no undo step.
        EXPECT_TRUE(desk.undo.undoStack().isEmpty());
    }
}

TEST(StylePropertiesEditing, ValuesAreStoredAsTypedAndColoursAsUpperCaseHex)
{
    PropertiesDesk desk;
    // None of these sizes is clamped or rounded on the way in, not even 0 or 1e9. Code that draws
    // with a stored size therefore has to cope with extreme values itself.
    for (double typed : {200.0, 12.5, 0.0, 1e9}) {
        desk.editing.setFontSize(typed);
        EXPECT_EQ(desk.style().fontSize, typed);
    }
    desk.editing.setCornerRadius(55.5);
    EXPECT_EQ(desk.style().cornerRadius, 55.5);
    desk.editing.setTextColor(QColor(255, 0, 10));
    // Each channel takes two hex digits, so the blue value 10 is written as 0A and the whole
    // colour as #FF000A.
    EXPECT_EQ(desk.style().textColor, QStringLiteral("#FF000A"));
    desk.editing.setName(QString());
    EXPECT_EQ(desk.style().name, QString());
    // The spaces around the name survive, and the empty name before it was accepted too: names are
    // neither trimmed nor checked here.
    desk.editing.setName(QStringLiteral(" Heading "));
    EXPECT_EQ(desk.style().name, QStringLiteral(" Heading "));
}

TEST(StylePropertiesEditing, ControlsFallBackToTheStartingValuesAndUnreadableColoursShowWhite)
{
    PropertiesDesk desk;
    EXPECT_EQ(desk.editing.fontName(), QStringLiteral("Helvetica Neue"));
    EXPECT_EQ(desk.editing.fontSize(), 13.0);
    // Italic reads as true although the style does not decide it, because true is what its row
    // would store when switched on. Use isSet() to learn whether a value is really decided.
    EXPECT_TRUE(desk.editing.isItalic());
    EXPECT_EQ(desk.editing.backgroundColor(), QColor(0x2C, 0x6B, 0xED));
    // The odd texts are put into the sheet directly, since setTextColor takes a QColor and could
    // not produce them. Eight hex digits count as unreadable just like two.
    for (const QString &stored : {QString(), QStringLiteral("#12"), QStringLiteral("#FFFFFFFF")}) {
        StyleSheet sheet = desk.styles.value();
        sheet.styles.first().textColor = stored;
        desk.styles.set(sheet);
        EXPECT_EQ(desk.editing.textColor(), QColor(Qt::white)) << stored.toStdString();
    }
}

// Fill and corner radius are separate decisions even though a radius shows on a fill. Removing the
// fill leaves the radius of 14 stored, and switching the fill on again must not reset it to the
// starting value of 8.
TEST(StylePropertiesEditing, FillBackToInheritKeepsTheCornerRadius)
{
    PropertiesDesk desk;
    desk.editing.setIsSet(Attribute::backgroundColor, true);
    desk.editing.setCornerRadius(14);
    desk.editing.setIsSet(Attribute::backgroundColor, false);
    EXPECT_FALSE(desk.style().backgroundColor);
    EXPECT_EQ(desk.style().cornerRadius, 14.0);
    desk.editing.setIsSet(Attribute::backgroundColor, true);
    EXPECT_EQ(desk.editing.cornerRadius(), 14.0);
}

// Two situations are covered, an id that no style carries and no id at all, across a value, a kind
// default and a row switch. The document staying unedited shows that each write was dropped
// entirely.
TEST(StylePropertiesEditing, AWriteForAStyleThatHasGoneIsDropped)
{
    PropertiesDesk desk;
    desk.editing.setStyleID(QUuid::createUuid());
    desk.editing.setFontSize(20);
    desk.editing.toggleDefault(FormObjectKind::label);
    desk.editing.setStyleID(std::nullopt);
    desk.editing.setIsSet(Attribute::isItalic, true);
    EXPECT_FALSE(desk.styles.isEdited());
}

TEST(StylePropertiesEditing, UsageCountsObjectsThatChoseTheStyleButNotDefaultsOrBands)
{
    PropertiesDesk desk;
    ObjectSettings wearing;
    wearing.styleID = desk.id;
    // Only label "One" names the style itself. Label "Two" merely follows it once the default for
    // labels is set below, so the count stays at 1.
    desk.forms.set({{QStringLiteral("A"), formWith({objectOf(FormObjectKind::label, QStringLiteral("One"), wearing),
                                                    objectOf(FormObjectKind::label, QStringLiteral("Two"))})}});
    StyleSheet sheet = desk.styles.value();
    sheet.setDefaultStyle(desk.id, FormObjectKind::label);
    desk.styles.set(sheet);
    EXPECT_EQ(desk.editing.usageCount(StyleUsage::of(desk.forms.value(), desk.reports.value())), 1);

    ReportDefinition report;
    ReportBand band;
    // The band and the object inside it both name the style, yet the total rises from 1 to 2, not
    // 3, because only the object counts.
    band.styleID = desk.id;
    ReportObject object;
    object.styleID = desk.id;
    band.objects = {object};
    report.bands = {band};
    desk.reports.set({{QStringLiteral("List"), report}});
    EXPECT_EQ(desk.editing.usageCount(StyleUsage::of(desk.forms.value(), desk.reports.value())), 2);

    EXPECT_EQ(StylePropertiesEditing::usageNoun(0), QStringLiteral("objects have chosen it"));
    // Only the noun phrase is returned, without the number, and the singular is used for exactly
    // 1; zero takes the plural.
    EXPECT_EQ(StylePropertiesEditing::usageNoun(1), QStringLiteral("object has chosen it"));
    EXPECT_EQ(StylePropertiesEditing::usageNoun(2), QStringLiteral("objects have chosen it"));
}

TEST(StylePropertiesEditing, TilesMakeTheStyleAKindsDefaultAndTheSentenceFollowsDeclarationOrder)
{
    PropertiesDesk desk;
    EXPECT_EQ(desk.editing.defaultSentence(),
              QStringLiteral("It is not the default for any kind of object — turn one on below, and every object of "
                             "that kind follows it, including the ones you make tomorrow."));
    // Another style was the buttons' default: the tile replaces it.
    desk.addStyle(QStringLiteral("Other"));
    StyleSheet sheet = desk.styles.value();
    // A kind has one default at a time, kept in kindDefaults under the kind's raw value. Giving
    // buttons to "Other" first lets the toggle below show that it takes the kind over instead of
    // being refused.
    sheet.setDefaultStyle(desk.styleNamed(QStringLiteral("Other")).id, FormObjectKind::button);
    desk.styles.set(sheet);

    desk.editing.toggleDefault(FormObjectKind::label);
    desk.editing.toggleDefault(FormObjectKind::textField);
    desk.editing.toggleDefault(FormObjectKind::button);
    EXPECT_TRUE(desk.editing.isDefault(FormObjectKind::button));
    // The tiles were clicked as label, text field, button, but the sentence lists text field
    // first: it follows the order in which kinds are declared, not the order of clicks.
    EXPECT_EQ(desk.editing.defaultSentence(), QStringLiteral("The default for Text Field, Label, Button"));
    desk.editing.toggleDefault(FormObjectKind::button);
    // Toggling off removes the entry altogether. The default does not go back to "Other", which
    // held it before the first toggle.
    EXPECT_FALSE(desk.styles.value().kindDefaults.contains(QStringLiteral("button")));
    EXPECT_TRUE(desk.undo.undoStack().isEmpty());

    // The tiles have an order of their own, which is not the declaration order used by the
    // sentence.
    const QList<FormObjectKind> offered{FormObjectKind::label, FormObjectKind::button, FormObjectKind::card,
                                        FormObjectKind::textField, FormObjectKind::box, FormObjectKind::checkbox};
    EXPECT_EQ(StylePropertiesEditing::offeredKinds(), offered);
    struct Help {
        FormObjectKind kind;
        QString off;
        QString on;
    };
    const QList<Help> helps{
        {FormObjectKind::label, QStringLiteral("Make every label follow this"),
         QStringLiteral("Every label follows this style — click to stop")},
        {FormObjectKind::textField, QStringLiteral("Make every text field follow this"),
         QStringLiteral("Every text field follows this style — click to stop")},
        {FormObjectKind::checkbox, QStringLiteral("Make every checkbox follow this"),
         QStringLiteral("Every checkbox follows this style — click to stop")},
    };
    for (const Help &help : helps) {
        EXPECT_EQ(StylePropertiesEditing::tileHelp(help.kind, false), help.off);
        EXPECT_EQ(StylePropertiesEditing::tileHelp(help.kind, true), help.on);
    }
}

TEST(StylePropertiesEditing, FontFamiliesAreTheInstalledOnesInCodePointOrderReadOnce)
{
    const QStringList &families = StylePropertiesEditing::fontFamilies();
    ASSERT_FALSE(families.isEmpty());
    // Upper case before lower case, as plain code points order them, not as a locale would.
    EXPECT_TRUE(std::is_sorted(families.cbegin(), families.cend(),
                               [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; }));
    const QStringList installed = QFontDatabase::families();
    // Compared as sets because the order has been checked above; this line only asks that no
    // installed family is missing and none is added.
    EXPECT_EQ(QSet<QString>(families.cbegin(), families.cend()), QSet<QString>(installed.cbegin(), installed.cend()));
    // Equal addresses mean that both calls return the same list object, so the families are not
    // collected again for each caller.
    EXPECT_EQ(&StylePropertiesEditing::fontFamilies(), &families);
}

} // namespace
} // namespace brevastol::test
