/*
 * Checks the default style of each object kind and of captions: how a choice is stored in the
 * style sheet, how objects are counted against it, and how looks typed by hand are cleared so the
 * style applies. The editing object works on the desk's styles, forms and undo stack. Choosing a
 * default changes only the sheet and records no undo step, while following the style changes the
 * forms and does record one. Usage is counted from the forms and reports at the time of the call,
 * so it is taken again after a change.
 */
#include "StylesTestSupport.h"

#include "projecteditors/StyleDefaultsEditing.h"
#include "projecteditors/StyleUsage.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The size and color count as an appearance of its own; the placeholder does not, and so shows
// that clearing the look leaves other settings alone.
ObjectSettings handSet()
{
    ObjectSettings settings;
    settings.fontSize = 18;
    settings.textColor = QStringLiteral("#FF0000");
    settings.placeholder = QStringLiteral("kept");
    return settings;
}

// Names a style but types no look, so an object with these settings is not counted as set by hand.
ObjectSettings wearing(const QUuid &id)
{
    ObjectSettings settings;
    settings.styleID = id;
    return settings;
}

struct DefaultsDesk : StylesDesk {
    // Built from members of the base class, which exist by the time this one is initialized.
    StyleDefaultsEditing editing{styles, forms, undo};
    DefaultsDesk()
    {
        addStyle(QStringLiteral("Heading"), 24);
        addStyle(QStringLiteral("Body"));
        // Lets each test start with unedited documents, whatever the setup above did.
        documents.clearEdited();
    }
    QUuid heading() const { return styleNamed(QStringLiteral("Heading")).id; }
    StyleUsage usage() const { return StyleUsage::of(forms.value(), reports.value()); }
};

TEST(StyleDefaultsEditing, NoneRemovesTheKindsKeyAndTheSameChoiceChangesNothing)
{
    DefaultsDesk desk;
    desk.editing.setDefaultStyle(FormObjectKind::label, desk.heading());
    EXPECT_EQ(desk.styles.value().kindDefaults.value(QStringLiteral("label")), desk.heading());
    EXPECT_EQ(desk.editing.defaultStyle(FormObjectKind::label), desk.heading());
    // Cleared after the first choice, so that the check below speaks for the repeated choice
    // alone.
    desk.documents.clearEdited();
    desk.editing.setDefaultStyle(FormObjectKind::label, desk.heading());
    EXPECT_FALSE(desk.documents.isEdited());
    desk.editing.setDefaultStyle(FormObjectKind::label, std::nullopt);
    EXPECT_FALSE(desk.styles.value().kindDefaults.contains(QStringLiteral("label")));
    // The saved form must lose the key as well, not keep it with an empty value.
    EXPECT_FALSE(desk.styles.value().toJson().value(QStringLiteral("kindDefaults")).toObject().contains(
        QStringLiteral("label")));

    desk.editing.setCaptionStyle(desk.heading());
    EXPECT_EQ(desk.styles.value().captionStyleID, desk.heading());
    desk.editing.setCaptionStyle(std::nullopt);
    EXPECT_FALSE(desk.styles.value().captionStyleID);
    // Covers everything above: neither the kind defaults nor the caption style leave anything to
    // undo.
    EXPECT_TRUE(desk.undo.undoStack().isEmpty());
}

TEST(StyleDefaultsEditing, CountsAndStatusPerKind)
{
    DefaultsDesk desk;
    const QUuid body = desk.styleNamed(QStringLiteral("Body")).id;
    desk.forms.set(
        {{QStringLiteral("A"), formWith({objectOf(FormObjectKind::label, QStringLiteral("L1")),
                                         objectOf(FormObjectKind::label, QStringLiteral("L2"), wearing(body)),
                                         objectOf(FormObjectKind::button, QStringLiteral("B1"), handSet())})},
         {QStringLiteral("B"), formWith({objectOf(FormObjectKind::button, QStringLiteral("B2"))})}});
    desk.editing.setDefaultStyle(FormObjectKind::label, desk.heading());
    desk.editing.setDefaultStyle(FormObjectKind::button, desk.heading());
    desk.editing.setDefaultStyle(FormObjectKind::card, desk.heading());
    // A default naming a style that is gone still counts as a default.
    desk.editing.setDefaultStyle(FormObjectKind::textField, QUuid::createUuid());
    desk.forms.setPart(QStringLiteral("C"), formWith({objectOf(FormObjectKind::textField, QStringLiteral("T"))}));

    // Taken once, after the last form is added, and shared by all rows below.
    const StyleUsage usage = desk.usage();
    using Status = StyleDefaultsEditing::Status;
    struct Case {
        FormObjectKind kind;
        int objects;
        int handSet;
        Status status;
    };
    // Labels: L1 and L2 make 2, none with a typed look. Buttons: B1 and B2 are counted across both
    // forms, and B1 alone is set by hand. Cards have a default but no objects, which gives the
    // same status as checkboxes, which have neither.
    const QList<Case> cases{
        // Choosing another style of their own does not keep labels from "all following".
        {FormObjectKind::label, 2, 0, Status::allFollowing},
        {FormObjectKind::button, 2, 1, Status::setByHand},
        {FormObjectKind::card, 0, 0, Status::nothing},
        {FormObjectKind::textField, 1, 0, Status::allFollowing},
        {FormObjectKind::checkbox, 0, 0, Status::nothing},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(usage.objectCount(each.kind), each.objects) << each.kind.rawValue().toStdString();
        EXPECT_EQ(usage.handSetCount(each.kind), each.handSet) << each.kind.rawValue().toStdString();
        EXPECT_EQ(desk.editing.status(each.kind, usage), each.status) << each.kind.rawValue().toStdString();
    }

    // Zero is a dash in the column but a plain number in the help text, where 1 also takes the
    // singular.
    EXPECT_EQ(StyleDefaultsEditing::countText(0), QStringLiteral("—"));
    EXPECT_EQ(StyleDefaultsEditing::countText(12), QStringLiteral("12"));
    EXPECT_EQ(StyleDefaultsEditing::countHelp(0), QStringLiteral("0 objects in this project"));
    EXPECT_EQ(StyleDefaultsEditing::countHelp(1), QStringLiteral("1 object in this project"));
    EXPECT_EQ(StyleDefaultsEditing::countHelp(3), QStringLiteral("3 objects in this project"));
    EXPECT_EQ(StyleDefaultsEditing::handSetTitle(2), QStringLiteral("2 set by hand"));
    EXPECT_EQ(StyleDefaultsEditing::handSetHelp(2),
              QStringLiteral("These 2 carry their own size or color, so the style cannot reach them. Click to let it."));
}

TEST(StyleDefaultsEditing, TheStyleableKindsAreTheTwentyFiveRowsLabelFirst)
{
    const QList<FormObjectKind> kinds = FormObjectKind::styleableKinds();
    // Ends the test on a wrong count, so first() and last() are not reached with an empty list.
    ASSERT_EQ(kinds.size(), 25);
    EXPECT_EQ(kinds.first(), FormObjectKind::label);
    EXPECT_EQ(kinds.last(), FormObjectKind::calendar);
    EXPECT_FALSE(kinds.contains(FormObjectKind::timer));
    EXPECT_FALSE(kinds.contains(FormObjectKind::separator));
}

TEST(StyleDefaultsEditing, FollowTheStyleClearsTypedLooksInEveryFormAsOneUndoStep)
{
    DefaultsDesk desk;
    const QUuid body = desk.styleNamed(QStringLiteral("Body")).id;
    ObjectSettings ownAndChosen = handSet();
    ownAndChosen.styleID = body;
    QMap<QString, FormDefinition> forms;
    // Each form gets a label with a typed look, a label with a typed look and its own style, and a
    // button that following the label style must leave alone.
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        forms.insert(name, formWith({objectOf(FormObjectKind::label, name + QStringLiteral("1"), handSet()),
                                     objectOf(FormObjectKind::label, name + QStringLiteral("2"), ownAndChosen),
                                     objectOf(FormObjectKind::button, name + QStringLiteral("3"), handSet())}));
    }
    forms.insert(QStringLiteral("D"), formWith({objectOf(FormObjectKind::button, QStringLiteral("D1"), handSet())}));
    desk.forms.set(forms);
    desk.editing.setDefaultStyle(FormObjectKind::label, desk.heading());
    // A step already on the stack shows that following adds a step of its own: 2 in all for three
    // changed forms, rather than 4 or a merged 1.
    desk.undo.record(QStringLiteral("Earlier change"));
    // A copy by value, taken before either kind follows its style, so it is the state a single
    // undo has to restore.
    const QMap<QString, FormDefinition> before = desk.forms.value();

    desk.editing.followStyle(FormObjectKind::label);
    ASSERT_EQ(desk.undo.undoStack().size(), 2);
    EXPECT_EQ(desk.undo.undoStack().last().label, QStringLiteral("Follow the style"));
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        // Binding to a member of the temporary form keeps the whole temporary alive for the rest
        // of the loop body.
        const QList<FormObject> &objects = desk.forms.value().value(name).objects;
        ASSERT_EQ(objects.size(), 3);
        EXPECT_FALSE(objects.at(0).settings.hasOwnAppearance());
        EXPECT_EQ(objects.at(0).settings.placeholder, QStringLiteral("kept"));
        // Only the typed look goes; a style the object chose for itself stays and is not replaced
        // by the kind's default.
        EXPECT_EQ(objects.at(1).settings.styleID, body);
        EXPECT_TRUE(objects.at(2).settings.hasOwnAppearance());
    }
    EXPECT_EQ(desk.usage().handSetCount(FormObjectKind::label), 0);
    EXPECT_EQ(desk.editing.status(FormObjectKind::label, desk.usage()), StyleDefaultsEditing::Status::allFollowing);

    // Pressed again for another kind right away: the same step, and one undo reverts both.
    desk.editing.setDefaultStyle(FormObjectKind::button, desk.heading());
    desk.editing.followStyle(FormObjectKind::button);
    EXPECT_EQ(desk.undo.undoStack().size(), 2);
    EXPECT_FALSE(desk.forms.value().value(QStringLiteral("D")).objects.first().settings.hasOwnAppearance());
    // Taken after both defaults were chosen, so an undo that also reverted the sheet would show up
    // as a difference.
    const StyleSheet sheet = desk.styles.value();
    desk.undo.undo();
    EXPECT_EQ(desk.forms.value(), before);
    // Undo never takes back the style sheet.
    EXPECT_EQ(desk.styles.value(), sheet);
}

TEST(StyleDefaultsEditing, FollowTheStyleWithNothingSetByHandRecordsNothing)
{
    DefaultsDesk desk;
    desk.forms.set({{QStringLiteral("A"), formWith({objectOf(FormObjectKind::label, QStringLiteral("L"))})}});
    // Filling the forms is an edit too, so the mark is cleared before the call being tested.
    desk.documents.clearEdited();
    desk.editing.followStyle(FormObjectKind::label);
    EXPECT_TRUE(desk.undo.undoStack().isEmpty());
    EXPECT_FALSE(desk.documents.isEdited());
}

} // namespace
} // namespace brevastol::test
