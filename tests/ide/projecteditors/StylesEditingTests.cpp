/*
 * Checks the editing object behind the list of styles: adding, duplicating, deleting and selecting
 * styles, and the rows the list shows. Each operation rewrites the sheet in the styles document,
 * while the selection is an id held by the editing object, not by the sheet. That id may be absent
 * or match no style, so operations on the selection have to handle both. Adding, duplicating and
 * deleting also move the selection, which lets calls be chained without selecting in between.
 */
#include "StylesTestSupport.h"

#include "projecteditors/StylesEditing.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The exact names in list order. They are compared as a whole, so adding, renaming or moving a
// style in the usual set means changing this list too.
const QStringList usualSet{QStringLiteral("Heading"), QStringLiteral("Subheading"), QStringLiteral("Body"),
                           QStringLiteral("Caption"), QStringLiteral("Number"),     QStringLiteral("Button"),
                           QStringLiteral("Card Title")};

TEST(StylesEditing, TheUsualSetComesInOrderSelectsHeadingAndDecidesNoDefault)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    EXPECT_TRUE(editing.isEmpty());
    editing.addUsualSet();
    EXPECT_EQ(desk.names(), usualSet);
    // The first style added is selected, not the last, unlike addNewStyle, which selects the style
    // it has just appended.
    EXPECT_EQ(editing.selectedStyleID(), desk.styleNamed(QStringLiteral("Heading")).id);
    EXPECT_TRUE(desk.styles.isEdited());
    EXPECT_TRUE(desk.styles.value().kindDefaults.isEmpty());
    EXPECT_FALSE(desk.styles.value().captionStyleID);
    // Not part of undo: nothing was recorded, and an undo leaves the sheet alone.
    EXPECT_TRUE(desk.undo.undoStack().isEmpty());
    desk.undo.undo();
    EXPECT_EQ(desk.names(), usualSet);
}

// The plain name "Style" is tried first and then "Style 2", "Style 3" and so on until one is free.
// With "Style 2" already there, three additions give "Style", "Style 3" and "Style 4": the gap is
// filled first and the taken number is skipped.
TEST(StylesEditing, NewStylesTakeTheSmallestFreeNameAtTheEndAndAreSelected)
{
    struct Case {
        QStringList existing;
        QStringList expected;
    };
    const QList<Case> cases{
        {{}, {QStringLiteral("Style"), QStringLiteral("Style 2"), QStringLiteral("Style 3")}},
        // Names are compared exactly.
        {{QStringLiteral("style")}, {QStringLiteral("style"), QStringLiteral("Style"), QStringLiteral("Style 2"),
                                      QStringLiteral("Style 3")}},
        {{QStringLiteral("Style 2")}, {QStringLiteral("Style 2"), QStringLiteral("Style"), QStringLiteral("Style 3"),
                                        QStringLiteral("Style 4")}},
    };
    for (const Case &each : cases) {
        StylesDesk desk;
        // The existing names are written through the desk, so the editing object has to find them
        // in the sheet; it did not create them itself.
        for (const QString &name : each.existing)
            desk.addStyle(name);
        StylesEditing editing(desk.styles);
        for (int round = 0; round < 3; ++round) {
            editing.addNewStyle();
            EXPECT_EQ(editing.selectedStyleID(), desk.styles.value().styles.last().id);
            // A new style starts with nothing decided, so objects wearing it look unchanged until
            // a row is set.
            EXPECT_EQ(desk.styles.value().styles.last().decisions(), 0);
        }
        EXPECT_EQ(desk.names(), each.expected) << each.existing.join(u',').toStdString();
    }
}

// Free names are worked out from the sheet at the moment of adding. No counter is kept, so after
// the rename the next style is "Style" again and not "Style 2".
TEST(StylesEditing, ARenamedStyleFreesTheNameStyleAgain)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    editing.addNewStyle();
    StyleSheet sheet = desk.styles.value();
    sheet.styles.first().name = QStringLiteral("Price");
    desk.styles.set(sheet);
    editing.addNewStyle();
    EXPECT_EQ(desk.names(), (QStringList{QStringLiteral("Price"), QStringLiteral("Style")}));
}

TEST(StylesEditing, DuplicatesCopyEverythingButIdentityAndDefaultsAndGoToTheEnd)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    editing.addUsualSet();
    // A copy taken before the sheet is replaced, so the original values and id stay available for
    // comparison with the duplicate.
    const ObjectStyle heading = desk.styleNamed(QStringLiteral("Heading"));
    StyleSheet sheet = desk.styles.value();
    sheet.setDefaultStyle(heading.id, FormObjectKind::label);
    sheet.captionStyleID = heading.id;
    desk.styles.set(sheet);

    editing.select(heading.id);
    editing.duplicateSelectedStyle();
    const ObjectStyle copy = desk.styles.value().styles.last();
    EXPECT_EQ(copy.name, QStringLiteral("Heading 2"));
    EXPECT_NE(copy.id, heading.id);
    EXPECT_EQ(copy.note, heading.note);
    EXPECT_EQ(copy.fontSize, heading.fontSize);
    EXPECT_EQ(copy.fontWeight, heading.fontWeight);
    EXPECT_EQ(editing.selectedStyleID(), copy.id);
    // A kind has only one default and the sheet only one caption style, so the duplicate takes
    // over neither; both stay with the original.
    EXPECT_EQ(desk.styles.value().kinds(copy.id), QList<FormObjectKind>());
    EXPECT_EQ(desk.styles.value().captionStyleID, heading.id);

    editing.select(heading.id);
    editing.duplicateSelectedStyle();
    // "Heading 2" is taken by the first copy, so a second copy of the same original becomes
    // "Heading 3".
    EXPECT_EQ(desk.names().last(), QStringLiteral("Heading 3"));
    editing.select(copy.id);
    editing.duplicateSelectedStyle();
    // The number is added to the whole name of the original. A trailing number is not recognised
    // and raised, so copying "Heading 2" gives "Heading 2 2" and not "Heading 4".
    EXPECT_EQ(desk.names().last(), QStringLiteral("Heading 2 2"));

    // A blank name starts again from "Style"; an id no style carries does nothing.
    desk.addStyle(QStringLiteral("  "));
    editing.select(desk.styles.value().styles.last().id);
    editing.duplicateSelectedStyle();
    // The plain "Style" is free because no style of the usual set uses it; otherwise a number
    // would follow.
    EXPECT_EQ(desk.names().last(), QStringLiteral("Style"));
    const qsizetype count = desk.styles.value().styles.size();
    // select() accepts an id without checking it against the sheet, so duplicating has to look the
    // style up and stop when there is none.
    editing.select(QUuid::createUuid());
    editing.duplicateSelectedStyle();
    EXPECT_EQ(desk.styles.value().styles.size(), count);
}

TEST(StylesEditing, DeletingSelectsTheFollowingStyleAndDropsItsDefaultsAndCaption)
{
    struct Case {
        int deleted;
        QString selectedAfter;
    };
    // With A, B and C in the sheet, deleting B selects C, which moves into its place. Deleting C
    // leaves nothing after it, so B before it is selected. Deleting A selects B.
    const QList<Case> cases{{1, QStringLiteral("C")}, {2, QStringLiteral("B")}, {0, QStringLiteral("B")}};
    for (const Case &each : cases) {
        StylesDesk desk;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            desk.addStyle(name);
        const QUuid doomed = desk.styles.value().styles.at(each.deleted).id;
        StyleSheet sheet = desk.styles.value();
        sheet.setDefaultStyle(doomed, FormObjectKind::label);
        sheet.setDefaultStyle(doomed, FormObjectKind::button);
        // Cards default to a style that survives, the next one in the list, wrapping from index 2
        // to 0. It shows that deleting removes only the entries pointing at the deleted style.
        sheet.setDefaultStyle(desk.styles.value().styles.at((each.deleted + 1) % 3).id, FormObjectKind::card);
        sheet.captionStyleID = doomed;
        desk.styles.set(sheet);
        desk.forms.set({{QStringLiteral("Start"), formWith({objectOf(FormObjectKind::label, QStringLiteral("Title"),
                                                                     [&] {
                                                                         // Built in a lambda called on the spot, so that the
                                                                         // settings naming the doomed style can be passed
                                                                         // inline as an argument.
                                                                         ObjectSettings settings;
                                                                         settings.styleID = doomed;
                                                                         return settings;
                                                                     }())})}});
        // Kept for comparison after the delete: deleting a style must not touch the forms
        // document, even where a label has chosen that style.
        const auto formsBefore = desk.forms.value();

        StylesEditing editing(desk.styles);
        editing.select(doomed);
        editing.deleteSelectedStyle();
        EXPECT_EQ(desk.styles.value().styles.size(), 2);
        EXPECT_EQ(editing.selectedStyleID(), desk.styleNamed(each.selectedAfter).id) << each.deleted;
        EXPECT_FALSE(desk.styles.value().kindDefaults.contains(QStringLiteral("label")));
        EXPECT_FALSE(desk.styles.value().kindDefaults.contains(QStringLiteral("button")));
        EXPECT_TRUE(desk.styles.value().kindDefaults.contains(QStringLiteral("card")));
        EXPECT_FALSE(desk.styles.value().captionStyleID);
        // Forms keep the id they hold; it no longer resolves.
        EXPECT_EQ(desk.forms.value(), formsBefore);
    }
}

TEST(StylesEditing, DeletingTheOnlyStyleLeavesNothingSelectedAndAnUnknownIdStillDropsItsEntries)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    editing.addNewStyle();
    editing.deleteSelectedStyle();
    EXPECT_TRUE(editing.isEmpty());
    // The selection is cleared and not left pointing at the deleted id, which would make
    // hasSelection() misleading.
    EXPECT_FALSE(editing.selectedStyleID());
    EXPECT_FALSE(editing.hasSelection());

    desk.addStyle(QStringLiteral("A"));
    desk.addStyle(QStringLiteral("B"));
    const QUuid gone = QUuid::createUuid();
    StyleSheet sheet = desk.styles.value();
    // A sheet can hold a default for an id that no style carries. Deleting with that id selected
    // removes the entry, keeps both styles and then selects the first one, so the stale id does
    // not stay selected.
    sheet.setDefaultStyle(gone, FormObjectKind::textField);
    desk.styles.set(sheet);
    editing.select(gone);
    editing.deleteSelectedStyle();
    EXPECT_EQ(desk.names(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(desk.styles.value().kindDefaults.isEmpty());
    EXPECT_EQ(editing.selectedStyleID(), desk.styleNamed(QStringLiteral("A")).id);
}

// Covers three states in turn: an empty sheet, where nothing can be selected, an existing
// selection on "Body", which must be kept, and a cleared selection, where the first style steps
// in.
TEST(StylesEditing, TheFirstStyleIsSelectedOnlyWhenNothingIs)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    editing.selectFirstStyleIfNone();
    EXPECT_FALSE(editing.selectedStyleID());
    editing.addUsualSet();
    const QUuid body = desk.styleNamed(QStringLiteral("Body")).id;
    editing.select(body);
    editing.selectFirstStyleIfNone();
    EXPECT_EQ(editing.selectedStyleID(), body);
    editing.select(std::nullopt);
    editing.selectFirstStyleIfNone();
    EXPECT_EQ(editing.selectedStyleID(), desk.styleNamed(QStringLiteral("Heading")).id);
}

TEST(StylesEditing, RowsShowNameEssenceAndBadge)
{
    StylesDesk desk;
    StylesEditing editing(desk.styles);
    StyleSheet sheet;
    ObjectStyle unnamed(QUuid::createUuid(), QString(), QString());
    // The empty places are font name, weight, italic and text colour, so this style decides only
    // its size and its fill, and its essence lists just those two.
    ObjectStyle filled(QUuid::createUuid(), QStringLiteral("Total"), QString(), std::nullopt, 17.0, std::nullopt,
                       std::nullopt, std::nullopt, QStringLiteral("#2C6BED"));
    ObjectStyle heading(QUuid::createUuid(), QStringLiteral("Heading"), QString(), std::nullopt, 22.0,
                        FontWeight::semibold, true, QStringLiteral("#FF0000"), QStringLiteral("#000000"), 20.0);
    sheet.styles = {unnamed, filled, heading};
    // Three kinds for "Heading" and one for "Total" give the badge counts 3 and 1, while the
    // unnamed style has none.
    for (FormObjectKind kind : {FormObjectKind::label, FormObjectKind::button, FormObjectKind::card})
        sheet.setDefaultStyle(heading.id, kind);
    sheet.setDefaultStyle(filled.id, FormObjectKind::textField);
    desk.styles.set(sheet);

    const QList<StylesEditing::Row> rows = editing.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).title, QStringLiteral("Unnamed"));
    EXPECT_EQ(rows.at(0).essence, QStringLiteral("Decides nothing yet"));
    EXPECT_EQ(rows.at(0).defaultKinds, 0);
    EXPECT_EQ(rows.at(1).essence, QStringLiteral("17 pt · Filled"));
    EXPECT_EQ(rows.at(1).defaultKinds, 1);
    EXPECT_EQ(rows.at(2).defaultKinds, 3);
    EXPECT_EQ(StylesEditing::badgeHelp(1), QStringLiteral("The default for 1 kind of object"));
    EXPECT_EQ(StylesEditing::badgeHelp(3), QStringLiteral("The default for 3 kinds of object"));

    // The name is drawn at the style's size up to 15 points and without its fill.
    EXPECT_EQ(StylesEditing::rowNameStyle(heading).fontSize, 15.0);
    EXPECT_FALSE(StylesEditing::rowNameStyle(heading).backgroundColor);
    EXPECT_EQ(StylesEditing::rowNameStyle(heading).textColor, heading.textColor);
    EXPECT_EQ(StylesEditing::rowNameStyle(unnamed).fontSize, 13.0);
    // The stored radius of 20 is brought down to 13 for the small swatch, and a style without a
    // radius gets 6.
    EXPECT_EQ(StylesEditing::swatchCornerRadius(heading), 13.0);
    EXPECT_EQ(StylesEditing::swatchCornerRadius(unnamed), 6.0);
}

} // namespace
} // namespace brevastol::test
