// Where the objects of an open window lie, which are shown and how they stack, and how an
// object's frame is shared between its caption and its control.

#include "FormStateTestSupport.h"

#include "Forms/Controls/CaptionLayout.h"
#include "Forms/FormWindows/FormLayout.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The defaulted parameters come last in a fixed order, so a test that wants another kind has to
// spell out the anchors and pass std::nullopt for the page first. A page is written as tab control
// and page name joined by a slash, such as "Tabs/a".
FormObject objectAt(const QString &name, QRectF frame, Anchors anchors = Anchors(),
              std::optional<QString> page = std::nullopt, FormObjectKind kind = FormObjectKind::textField)
{
    return formObjectAt(name, kind, frame, anchors, std::move(page));
}

// Takes the pages from tabsObject() and then overwrites place, anchors and page. The pages list
// holds the control's own pages; the page parameter names the page of another tab control that
// this one lies on, which is how the nested cases are built.
FormObject tabsAt(const QString &name, QRectF frame, QStringList pages, Anchors anchors = Anchors(),
                  std::optional<QString> page = std::nullopt)
{
    FormObject tabs = tabsObject(name, pages);
    tabs.x = frame.x();
    tabs.y = frame.y();
    tabs.width = frame.width();
    tabs.height = frame.height();
    tabs.anchors = anchors;
    tabs.page = std::move(page);
    return tabs;
}

// Keeps the order in which placements() returns the objects, so a comparison checks both which
// objects are shown and how they are sorted. With dispatchesEvents true the form is laid out as a
// running window; false asks for the preview, where editedPage may narrow the pages.
QStringList placedNames(const FormInstance &form, bool dispatchesEvents = true,
                        const std::optional<QString> &editedPage = std::nullopt)
{
    QStringList result;
    for (const FormLayout::Placement &placement :
         FormLayout::placements(form, form.currentSize(), dispatchesEvents, editedPage))
        result.append(placement.object.name);
    return result;
}

// The flags stand for left, top, right and bottom, in that order. An object held at one of two
// opposite edges keeps its size; held at both, it stretches with its surroundings.
const Anchors leftTop(true, true, false, false);
const Anchors rightOnly(false, true, true, false);
const Anchors neither(false, false, false, false);
const Anchors allFour(true, true, true, true);

} // namespace

// MARK: Frames

TEST(FormLayout, ObjectsOnNoPageFollowTheirAnchorsInTheWindow)
{
    // The anchor rule itself is the form model's; here only that it applies to the window.
    const QRectF design(100, 50, 120, 24);
    const FormDefinition form = formWith({objectAt(QStringLiteral("field"), design, Anchors(true, true, true, false))});
    EXPECT_EQ(FormLayout::resolvedFrame(form, form.objects.first(), {400, 300}), design);
    // The window is 100 wider than at design size. Held left and right, the field keeps x at 100
    // and takes up the difference: 120 + 100 = 220.
    EXPECT_EQ(FormLayout::resolvedFrame(form, form.objects.first(), {500, 300}), QRectF(100, 50, 220, 24));
}

TEST(FormLayout, ObjectsOnATabPageFollowThePageArea)
{
    // The page area lies 8 in from the left, right and bottom and 36 down from the top: x = 20 +
    // 8, y = 40 + 36, width = 200 - 16 = 184, height = 150 - 44 = 106.
    EXPECT_EQ(FormLayout::pageArea(QRectF(20, 40, 200, 150)), QRectF(28, 76, 184, 106));
    // Here the insets exceed the control: 12 - 16 and 30 - 44 are negative, so both sizes stop at
    // 0.
    EXPECT_EQ(FormLayout::pageArea(QRectF(20, 40, 12, 30)), QRectF(28, 76, 0, 0));

    const FormObject tabs = tabsAt(QStringLiteral("Tabs"), {20, 40, 200, 150}, {QStringLiteral("a")}, allFour);
    const FormObject onPage = objectAt(QStringLiteral("inside"), {38, 86, 100, 24},
                                 Anchors(true, true, true, false), QStringLiteral("Tabs/a"));
    const FormObject rightOnPage = objectAt(QStringLiteral("right"), {150, 86, 40, 24}, rightOnly, QStringLiteral("Tabs/a"));
    const FormDefinition form = formWith({tabs, onPage, rightOnPage});

    // At the design size every object sits at its design frame.
    EXPECT_EQ(FormLayout::resolvedFrame(form, onPage, {400, 300}), onPage.frame());
    EXPECT_EQ(FormLayout::resolvedFrame(form, rightOnPage, {400, 300}), rightOnPage.frame());
    // The window grows by 100 × 50: the tab control with it, its page objects by their own anchors.
    EXPECT_EQ(FormLayout::resolvedFrame(form, tabs, {500, 350}), QRectF(20, 40, 300, 200));
    // The page area grows from 184 × 106 to 284 × 156. This object is held left and right, so its
    // width becomes 100 + 100 = 200; the height stays because the bottom is not anchored.
    EXPECT_EQ(FormLayout::resolvedFrame(form, onPage, {500, 350}), QRectF(38, 86, 200, 24));
    // Not held at the left, the object keeps its width and shifts with the right edge of the page
    // area: 150 + 100 = 250.
    EXPECT_EQ(FormLayout::resolvedFrame(form, rightOnPage, {500, 350}), QRectF(250, 86, 40, 24));

    // A tab control too narrow for a page area still leaves its objects 8 points wide.
    const FormObject thin = tabsAt(QStringLiteral("Thin"), {20, 40, 12, 150}, {QStringLiteral("a")}, allFour);
    const FormObject squeezed = objectAt(QStringLiteral("squeezed"), {28, 76, 4, 24}, allFour, QStringLiteral("Thin/a"));
    // The page area is 0 wide at design size and still is here, so the anchors change nothing and
    // the design width of 4 would remain. The lower limit raises it to 8.
    EXPECT_EQ(FormLayout::resolvedFrame(formWith({thin, squeezed}), squeezed, {400, 300}).width(), 8);

    // A page naming no tab control, or an object of another kind, counts against the window.
    const FormObject box = objectAt(QStringLiteral("Box"), {0, 0, 50, 50}, leftTop, std::nullopt, FormObjectKind::box);
    // "Box/a" names an object that exists, so finding the name is not enough: its kind has to be
    // checked as well. The stray is held at the right in a window 100 wider than designed, which
    // takes x from 10 to 110.
    for (const QString &page : {QStringLiteral("Nowhere/a"), QStringLiteral("Box/a")}) {
        const FormObject stray = objectAt(QStringLiteral("stray"), {10, 10, 40, 24}, rightOnly, page);
        EXPECT_EQ(FormLayout::resolvedFrame(formWith({box, stray}), stray, {500, 300}), QRectF(110, 10, 40, 24))
            << page.toStdString();
    }
}

TEST(FormLayout, NestedTabControlsCarryTheirObjectsAlong)
{
    // An inner tab control on a page of an outer one that moves right with the window:
    // the objects on the inner control's pages go with it.
    const FormObject outer = tabsAt(QStringLiteral("Outer"), {0, 0, 400, 300}, {QStringLiteral("a")}, allFour);
    const FormObject inner = tabsAt(QStringLiteral("Inner"), {200, 50, 150, 150}, {QStringLiteral("x")}, rightOnly,
                                    QStringLiteral("Outer/a"));
    const FormObject deep = objectAt(QStringLiteral("deep"), {220, 100, 50, 24}, leftTop, QStringLiteral("Inner/x"));
    const FormDefinition form = formWith({outer, inner, deep});
    EXPECT_EQ(FormLayout::resolvedFrame(form, inner, {500, 300}), QRectF(300, 50, 150, 150));
    // deep is held left and top, so it does not move within Inner's page. Its x still goes from
    // 220 to 320 because Inner itself shifted from 200 to 300: an object's frame depends on the
    // resolved frames of the controls around it.
    EXPECT_EQ(FormLayout::resolvedFrame(form, deep, {500, 300}), QRectF(320, 100, 50, 24));

    // Tab controls on each other's pages end the walk instead of going round for ever.
    const FormObject first = tabsAt(QStringLiteral("First"), {0, 0, 200, 200}, {QStringLiteral("p")}, rightOnly,
                                    QStringLiteral("Second/p"));
    const FormObject second = tabsAt(QStringLiteral("Second"), {0, 0, 200, 200}, {QStringLiteral("p")}, rightOnly,
                                     QStringLiteral("First/p"));
    const FormDefinition circle = formWith({first, second});
    // The comparison leaves the position out. Neither control is held at two opposite edges, so
    // 200 × 200 holds wherever the walk stops, while the position may depend on that point.
    EXPECT_EQ(FormLayout::resolvedFrame(circle, first, {400, 300}).size(), QSizeF(200, 200));
}

// MARK: Stacking and showing

TEST(FormLayout, TabControlsThenBoxesThenTheRestInFocusOrder)
{
    FormObject field = objectAt(QStringLiteral("field"), {10, 100, 50, 24});
    field.focusOrder = 2;
    FormObject label = objectAt(QStringLiteral("label"), {10, 10, 50, 24}, leftTop, std::nullopt, FormObjectKind::label);
    FormObject first = objectAt(QStringLiteral("first"), {10, 200, 50, 24});
    first.focusOrder = 1;
    FormObject box = objectAt(QStringLiteral("box"), {0, 0, 300, 300}, leftTop, std::nullopt, FormObjectKind::box);
    box.focusOrder = 0;
    const FormObject tabs = tabsAt(QStringLiteral("tabs"), {0, 0, 300, 300}, {QStringLiteral("a")});
    const FormObject secondBox = objectAt(QStringLiteral("box2"), {0, 0, 30, 30}, leftTop, std::nullopt, FormObjectKind::box);
    const FormDefinition form = formWith({field, label, box, first, tabs, secondBox});
    // Kind counts before focus order: box has focus order 0 and still follows tabs. Among the
    // remaining kinds first (1) comes before field (2), and label, which is given no focus order
    // here, comes last although it stands second in the form.
    EXPECT_EQ(names(FormLayout::stackingOrder(form)),
              (QStringList{"tabs", "box", "box2", "first", "field", "label"}));
}

TEST(FormLayout, HiddenObjectsAndPagesNotOnShowAreLeftOut)
{
    const FormObject tabs = tabsAt(QStringLiteral("Tabs"), {0, 0, 300, 200}, {QStringLiteral("a"), QStringLiteral("b")});
    const FormObject onA = objectAt(QStringLiteral("onA"), {20, 60, 50, 24}, leftTop, QStringLiteral("Tabs/a"));
    const FormObject onB = objectAt(QStringLiteral("onB"), {20, 60, 50, 24}, leftTop, QStringLiteral("Tabs/b"));
    FormObject disabled = objectAt(QStringLiteral("disabled"), {10, 250, 50, 24});
    disabled.isEnabled = false;
    FormInstance form(formWith({tabs, onA, onB, disabled}));

    EXPECT_EQ(placedNames(form), (QStringList{"Tabs", "onA", "disabled"}));
    // Disabling differs from hiding: the object keeps its placement, which merely carries
    // isEnabled false. It is reached through last() because it sorts behind the tab control and
    // the page's object.
    EXPECT_FALSE(FormLayout::placements(form, form.currentSize(), true, std::nullopt).last().isEnabled);

    // The value of a tab control is the bare name of the page on show, whereas a page's visibility
    // is set under its full path, "Tabs/b".
    form.setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("b")));
    EXPECT_EQ(placedNames(form), (QStringList{"Tabs", "onB", "disabled"}));
    // Hiding the page that is on show hides its objects.
    form.setVisible(QStringLiteral("Tabs/b"), false);
    // The control does not fall back to page a: neither onA nor onB is placed. Once b is visible
    // again, an object on it still needs its own flag, as hiding onB shows.
    EXPECT_EQ(placedNames(form), (QStringList{"Tabs", "disabled"}));
    form.setVisible(QStringLiteral("Tabs/b"), true);
    form.setVisible(QStringLiteral("onB"), false);
    EXPECT_EQ(placedNames(form), (QStringList{"Tabs", "disabled"}));
    // Disabling a tab control leaves the objects on its pages enabled.
    form.setVisible(QStringLiteral("onB"), true);
    form.setEnabled(QStringLiteral("Tabs"), false);
    for (const FormLayout::Placement &placement : FormLayout::placements(form, form.currentSize(), true, std::nullopt))
        EXPECT_EQ(placement.isEnabled, placement.object.name != QStringLiteral("Tabs") && placement.object.name != "disabled")
            << placement.object.name.toStdString();
    // An object without a state is shown and enabled; a tab control without one shows no page.
    form.setStates({});
    // With the states gone, isEnabled = false from the definition of "disabled" no longer counts,
    // because a placement reads it from the state.
    EXPECT_EQ(placedNames(form), (QStringList{"Tabs", "disabled"}));
    for (const FormLayout::Placement &placement : FormLayout::placements(form, form.currentSize(), true, std::nullopt))
        EXPECT_TRUE(placement.isEnabled) << placement.object.name.toStdString();
}

TEST(FormLayout, ATabControlOnAHiddenPageTakesItsPagesAlong)
{
    const FormObject outer = tabsAt(QStringLiteral("Outer"), {0, 0, 400, 300}, {QStringLiteral("a"), QStringLiteral("b")});
    const FormObject inner = tabsAt(QStringLiteral("Inner"), {10, 40, 300, 200}, {QStringLiteral("x")}, leftTop,
                                    QStringLiteral("Outer/a"));
    const FormObject deep = objectAt(QStringLiteral("deep"), {30, 90, 50, 24}, leftTop, QStringLiteral("Inner/x"));
    FormInstance form(formWith({outer, inner, deep}));
    EXPECT_EQ(placedNames(form), (QStringList{"Outer", "Inner", "deep"}));
    form.setValue(QStringLiteral("Outer"), FormValue(QStringLiteral("b")));
    // Inner keeps its page x, but it lies on Outer/a, which is no longer shown. Being shown
    // therefore has to hold along the whole chain of pages up to the window, not just for the
    // nearest one.
    EXPECT_EQ(placedNames(form), (QStringList{"Outer"}));
    form.setValue(QStringLiteral("Outer"), FormValue(QStringLiteral("a")));
    form.setVisible(QStringLiteral("Outer"), false);
    EXPECT_TRUE(placedNames(form).isEmpty());
}

TEST(FormLayout, APreviewShowsEveryPageOrTheEditedOne)
{
    const FormObject tabs = tabsAt(QStringLiteral("Tabs"), {0, 0, 300, 200}, {QStringLiteral("a"), QStringLiteral("b")});
    const FormObject onA = objectAt(QStringLiteral("onA"), {20, 60, 50, 24}, leftTop, QStringLiteral("Tabs/a"));
    const FormObject onB = objectAt(QStringLiteral("onB"), {20, 60, 50, 24}, leftTop, QStringLiteral("Tabs/b"));
    const FormObject free = objectAt(QStringLiteral("free"), {10, 250, 50, 24});
    FormInstance form(formWith({tabs, onA, onB, free}));
    EXPECT_EQ(placedNames(form, false), (QStringList{"Tabs", "onA", "onB", "free"}));
    // The edited page is given by its full path. It replaces the choice made in the tab control,
    // which would be page a here, and leaves objects on no page alone.
    EXPECT_EQ(placedNames(form, false, QStringLiteral("Tabs/b")), (QStringList{"Tabs", "onB", "free"}));
    form.setVisible(QStringLiteral("free"), false);
    // A preview lifts the rule about pages but not an object's own visible flag.
    EXPECT_EQ(placedNames(form, false), (QStringList{"Tabs", "onA", "onB"}));
}

// MARK: Captions

TEST(CaptionLayout, OnlyCaptionedKindsWithTextShowOne)
{
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        FormObject object = objectAt(QStringLiteral("o"), {0, 0, 100, 50}, leftTop, std::nullopt, kind);
        object.caption = QStringLiteral("Name");
        EXPECT_EQ(CaptionLayout::showsCaption(object), kind.takesCaption()) << kind.rawValue().toStdString();
        object.caption = QString();
        EXPECT_FALSE(CaptionLayout::showsCaption(object)) << kind.rawValue().toStdString();
    }
    // The loop above compares showsCaption() with takesCaption() and would agree even if both
    // changed together. This list pins down the kinds that take no caption.
    for (const FormObjectKind kind : {FormObjectKind::checkbox, FormObjectKind::label, FormObjectKind::button,
                                      FormObjectKind::box, FormObjectKind::tabs, FormObjectKind::timer,
                                      FormObjectKind::separator, FormObjectKind::card})
        EXPECT_FALSE(kind.takesCaption()) << kind.rawValue().toStdString();
}

TEST(CaptionLayout, AboveLeadingAndNone)
{
    FormObject field = objectAt(QStringLiteral("name"), {0, 0, 300, 43});
    field.caption = QStringLiteral("Name");

    const CaptionLayout above = CaptionLayout::of(field, {300, 43});
    EXPECT_EQ(above.position, CaptionPosition::above);
    EXPECT_EQ(above.caption, QRectF(0, 0, 300, 16));
    // The caption takes 16 and a gap of 3 follows, so the control starts at 19 and keeps 43 - 19 =
    // 24.
    EXPECT_EQ(above.control, QRectF(0, 19, 300, 24));

    field.settings.captionPosition = CaptionPosition::leading;
    // The caption's baseline (12 below its top) stands on the field's (16 below its top).
    const CaptionLayout leading = CaptionLayout::of(field, {300, 24}, 16, 12);
    // The caption moves down by 16 - 12 = 4. It is 96 wide with a gap of 8 after it, so the
    // control starts at 104 and keeps 300 - 104 = 196.
    EXPECT_EQ(leading.caption, QRectF(0, 4, 96, 16));
    EXPECT_EQ(leading.control, QRectF(104, 0, 196, 24));
    // A control whose baseline lies higher than the caption's moves down instead.
    const CaptionLayout lowered = CaptionLayout::of(field, {300, 24}, 9, 12);
    EXPECT_EQ(lowered.caption.top(), 0);
    // The control moves down by 12 - 9 = 3 and loses the same height, 24 - 3 = 21, so it still
    // ends at the bottom of the frame.
    EXPECT_EQ(lowered.control, QRectF(104, 3, 196, 21));

    field.settings.captionPosition = CaptionPosition::none;
    EXPECT_EQ(CaptionLayout::of(field, {300, 24}).control, QRectF(0, 0, 300, 24));
    EXPECT_TRUE(CaptionLayout::of(field, {300, 24}).caption.isNull());
    // A frame too low for its caption leaves the control no height, never a negative one.
    field.settings.captionPosition.reset();
    // Without a setting the caption goes above, where 10 - 19 would give -9.
    EXPECT_EQ(CaptionLayout::of(field, {300, 10}).control.height(), 0);
}
