// The form designer's state, commands, keys and gestures over a real workspace.

#include "FormDesignerTestSupport.h"

#include "FormModel/TabStripGeometry.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

using ObjectArrangement::Alignment;

// --- Adding objects

struct AddCase {
    FormObjectKind kind;
    // The name expected on an empty form, where no other object can force a number onto it.
    QString name;
    QSizeF size;
    // For caption and text, nullopt means that the value must be unset; an empty string would not
    // pass.
    std::optional<QString> caption;
    std::optional<QString> text;
};

TEST(FormDesignerControllerTest, AddsObjectsWithTheirKindsSizesNamesAndTexts)
{
    // The first two rows spell out their sizes. The button and the timer compare with
    // defaultSize(), so they check that the kind's size is used but not what it is.
    const QList<AddCase> cases = {
        {FormObjectKind::textField, QStringLiteral("field"), {200, 43}, QStringLiteral("Text Field"), std::nullopt},
        {FormObjectKind::label, QStringLiteral("label"), {120, 20}, std::nullopt, QStringLiteral("Label")},
        {FormObjectKind::button, QStringLiteral("button"), FormObjectKind(FormObjectKind::button).defaultSize(),
         std::nullopt, QStringLiteral("Button")},
        {FormObjectKind::timer, QStringLiteral("timer"), FormObjectKind(FormObjectKind::timer).defaultSize(),
         std::nullopt, std::nullopt},
    };
    for (const AddCase &added : cases) {
        SCOPED_TRACE(added.kind.rawValue().toStdString());
        // The empty list is passed on purpose: a bench built without arguments already holds a
        // box, a text field and a button.
        DesignerBench bench(QList<FormObject>{});
        bench.designer->addObject(added.kind);
        // Stops here if nothing was added, because first() must not be called on an empty list. It
        // ends the whole test, so later rows are not run then.
        ASSERT_EQ(bench.form().objects.size(), 1);
        const FormObject object = bench.form().objects.first();
        EXPECT_EQ(object.name, added.name);
        EXPECT_EQ(QPointF(object.x, object.y), QPointF(20, 20));
        EXPECT_EQ(QSizeF(object.width, object.height), added.size);
        EXPECT_EQ(object.caption, added.caption);
        EXPECT_EQ(object.text, added.text);
        EXPECT_EQ(object.anchors, Anchors(true, true, false, false));
        // 36 characters is a UUID with its hyphens but without braces, which would make it 38.
        EXPECT_EQ(object.id.size(), 36);
        EXPECT_EQ(object.id, object.id.toLower());
        EXPECT_EQ(bench.designer->selectedObjectID(), object.id);
        // One label means that placing, naming and selecting the object make up a single undo
        // step, which the undo below takes back whole.
        EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Add ") + added.kind.displayName()});
        bench.workspace->undo();
        EXPECT_TRUE(bench.form().objects.isEmpty());
    }
}

TEST(FormDesignerControllerTest, AddedObjectsGoOnTheEditedPageButTabStripsNever)
{
    DesignerBench bench({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 10, 400, 300},
                                  {tabPage(QStringLiteral("page1"), QStringLiteral("One")),
                                   tabPage(QStringLiteral("page2"), QStringLiteral("Two"))})});
    // Nothing has set a page yet: the first page of the first strip is edited from the start.
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page1"));
    bench.designer->setEditedPage(QStringLiteral("tabs/page2"));
    bench.designer->addObject(FormObjectKind::textField);
    EXPECT_EQ(bench.form().objects.last().page, QStringLiteral("tabs/page2"));
    bench.designer->addObject(FormObjectKind::tabs);
    const FormObject strip = bench.form().objects.last();
    // The name "tabs" is taken by the strip already there, so the new one gets a number. Names
    // must differ because page paths begin with them.
    EXPECT_EQ(strip.name, QStringLiteral("tabs2"));
    // The edited page was tabs/page2 at the time, yet the strip does not go on it: strips are not
    // nested in pages.
    EXPECT_FALSE(strip.page);
    ASSERT_TRUE(strip.settings.pages);
    // The page ids repeat those of the other strip, so only the path with the strip's name tells
    // them apart. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*strip.settings.pages, (QList<TabPage>{tabPage(QStringLiteral("page1"), QStringLiteral("Page 1")),
                                                     tabPage(QStringLiteral("page2"), QStringLiteral("Page 2"))}));
    // Adding a second strip does not switch the edited page to it, unlike adding the first one to
    // an empty form.
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page2"));
}

TEST(FormDesignerControllerTest, TheEditedPageFollowsTheTabStrips)
{
    DesignerBench bench(QList<FormObject>{});
    EXPECT_FALSE(bench.designer->editedPage());
    // The fallback title, used when no page is edited and also, further down, when the path names
    // a page that does not exist.
    EXPECT_EQ(bench.designer->editedPageTitle(), QStringLiteral("Page"));
    bench.designer->addObject(FormObjectKind::tabs);
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page1"));
    EXPECT_EQ(bench.designer->editedPageTitle(), QStringLiteral("Page 1"));
    bench.designer->setEditedPage(QStringLiteral("tabs/page9"));
    EXPECT_EQ(bench.designer->editedPageTitle(), QStringLiteral("Page"));
    bench.designer->setEditedPage(QStringLiteral("tabs/page2"));

    // Renamed: the first page of the first strip.
    bench.workspace->recordUndo(QStringLiteral("Rename tabs"));
    // recordUndo comes first so that the state before the change is kept; updateForm is then the
    // change belonging to that step. The rename makes the path tabs/page2 point nowhere.
    bench.workspace->updateForm(QStringLiteral("Start"),
                                [](FormDefinition &form) { form.objects.first().name = QStringLiteral("sections"); });
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("sections/page1"));
    // Undone: the page is repaired again.
    bench.designer->addObject(FormObjectKind::label);
    // The first undo takes back the label and the second the rename. That leaves sections/page1
    // without a strip, so the edited page falls back to the first page; page2, edited before the
    // rename, does not return.
    bench.workspace->undo();
    bench.workspace->undo();
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page1"));
    // With no strip left there is no page to fall back to, so the value becomes unset.
    bench.workspace->updateForm(QStringLiteral("Start"), [](FormDefinition &form) { form.objects.clear(); });
    EXPECT_FALSE(bench.designer->editedPage());
}

// --- Selection

TEST(FormDesignerControllerTest, ClicksAndShiftClicksSelect)
{
    DesignerBench bench;
    FormDesignerController &designer = *bench.designer;
    // Shift without a primary is a plain click.
    designer.select(QStringLiteral("b"), Qt::ShiftModifier);
    // The list starts with the primary object, followed by the others in the order they were
    // clicked.
    EXPECT_EQ(designer.selectionList(), QStringList{QStringLiteral("b")});
    designer.select(QStringLiteral("t"), Qt::ShiftModifier);
    // Holding Control as well makes no difference to a Shift-click.
    designer.select(QStringLiteral("x"), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(designer.selectionList(), (QStringList{QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("x")}));
    designer.select(QStringLiteral("t"), Qt::ShiftModifier);
    EXPECT_EQ(designer.selectionList(), (QStringList{QStringLiteral("b"), QStringLiteral("x")}));
    // Shift-clicking the primary hands over to the first further selected object.
    designer.select(QStringLiteral("b"), Qt::ShiftModifier);
    EXPECT_EQ(designer.selectionList(), QStringList{QStringLiteral("x")});
    designer.select(QStringLiteral("x"), Qt::ShiftModifier);
    EXPECT_TRUE(designer.selectionList().isEmpty());

    designer.select(QStringLiteral("b"), {});
    designer.select(QStringLiteral("t"), Qt::ShiftModifier);
    designer.select(QStringLiteral("x"), Qt::ShiftModifier);
    // A plain click on an object that is already part of the selection reduces the selection to
    // it.
    designer.select(QStringLiteral("t"), Qt::NoModifier);
    EXPECT_EQ(designer.selectionList(), QStringList{QStringLiteral("t")});
    designer.select(QStringLiteral("b"), Qt::ShiftModifier);
    designer.clearSelection();
    EXPECT_TRUE(designer.selectionList().isEmpty());
    // Checked on its own because selectionList() is also empty when just the primary is missing
    // while further objects are still selected.
    EXPECT_TRUE(designer.alsoSelected().isEmpty());
}

// --- Moving

TEST(FormDesignerControllerTest, ADragFollowsThePointerAndSnapsToTheGridOnRelease)
{
    struct Case {
        QSizeF translation;
        // Where the object is while the pointer is still down, already held inside the content but
        // not yet on the grid.
        QPointF during;
        QPointF after;
    };
    // The object starts at (10, 10). Moving by -30 would give x -20 and is held at 0, while y 14
    // goes to 15 on release. 12.5 lies halfway between two grid lines and goes up to 15, whereas
    // 12.4 goes down to 10 and 7.4 to 5.
    const QList<Case> cases = {
        {{-30, 4}, {0, 14}, {0, 15}},
        {{2.5, 0}, {12.5, 10}, {15, 10}},
        {{2.4, -2.6}, {12.4, 7.4}, {10, 5}},
    };
    for (const Case &move : cases) {
        DesignerBench bench({designObject(QStringLiteral("t"), QStringLiteral("nameField"), FormObjectKind::textField,
                                          {10, 10, 100, 22})});
        bench.designer->select(QStringLiteral("t"), {});
        // A first small step proves that a translation counts from the start of the drag: if steps
        // added up, the second row would be at x 13.5 and not 12.5.
        bench.designer->moveObject(QStringLiteral("t"), {1, 1});
        bench.designer->moveObject(QStringLiteral("t"), move.translation);
        EXPECT_EQ(bench.origin(QStringLiteral("t")), move.during);
        bench.designer->finishMove(QStringLiteral("t"));
        EXPECT_EQ(bench.origin(QStringLiteral("t")), move.after);
        EXPECT_FALSE(bench.designer->isMoving());
        // Two moves and the release leave one undo step.
        EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Move nameField")});
    }
}

TEST(FormDesignerControllerTest, ObjectsMovingAlongStopAtTheContentEdge)
{
    DesignerBench bench;
    bench.designer->select(QStringLiteral("b"), {});
    bench.designer->select(QStringLiteral("x"), Qt::ShiftModifier);
    // The box at (20, 20) allows the group 20 points left and up, though the button could go 100.
    bench.designer->moveObject(QStringLiteral("b"), {-50, -30});
    // The whole group is held back by the same amount: with 20 left for the box, the button goes
    // from (100, 300) to (80, 280), and their distance is kept.
    EXPECT_EQ(bench.origin(QStringLiteral("x")), QPointF(0, 0));
    EXPECT_EQ(bench.origin(QStringLiteral("b")), QPointF(80, 280));
    // Counts from the positions before the drag again, so having been stopped at the edge leaves
    // no trace: the box is at 20 + 15 and 20 + 5.
    bench.designer->moveObject(QStringLiteral("b"), {15, 5});
    EXPECT_EQ(bench.origin(QStringLiteral("x")), QPointF(35, 25));
    EXPECT_EQ(bench.origin(QStringLiteral("b")), QPointF(115, 305));
    bench.designer->finishMove(QStringLiteral("b"));
    // The text field was not selected and stays.
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(40, 60));
    // The label names the dragged object only, although the same step also covers the box.
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Move saveButton")});
    bench.workspace->undo();
    EXPECT_EQ(bench.origin(QStringLiteral("x")), QPointF(20, 20));
}

TEST(FormDesignerControllerTest, WhilePreviewingADragMovesNothingAndEndsWithoutAChange)
{
    // The position is off the grid on purpose. If the release still snapped, the object would go
    // to (10, 15), so an unchanged (12, 13) shows that finishMove did nothing as well.
    DesignerBench bench({designObject(QStringLiteral("t"), QStringLiteral("nameField"), FormObjectKind::textField,
                                      {12, 13, 100, 22})});
    bench.designer->dragPreviewSize({-500, -500});
    // The preview stops shrinking at 200 by 140.
    EXPECT_EQ(bench.designer->previewSize(), QSizeF(200, 140));
    // Like a move, the translation counts from the start, here the form's 600 by 400, and not from
    // the smallest size reached before.
    bench.designer->dragPreviewSize({40, 10});
    EXPECT_EQ(bench.designer->previewSize(), QSizeF(640, 410));
    bench.designer->moveObject(QStringLiteral("t"), {30, 30});
    bench.designer->finishMove(QStringLiteral("t"));
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(12, 13));
    EXPECT_TRUE(bench.undoLabels().isEmpty());
    // The arrow still counts as handled, even though nothing may move during a preview.
    EXPECT_TRUE(bench.designer->handleKey(Qt::Key_Right, {}));
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(12, 13));
    bench.designer->endPreview();
    EXPECT_EQ(bench.designer->windowSize(), QSizeF(600, 400));
}

struct DropCase {
    const char *what;
    // The top left corner the object would get, not its centre. The field is 40 by 20, so its
    // centre is 20 to the right and 10 below.
    QPointF position;
    std::optional<QString> editedPage;
    // The page expected for the object; nullopt means that it belongs to no page.
    std::optional<QString> page;
};

TEST(FormDesignerControllerTest, ADroppedObjectLandsOnThePageUnderItsCentre)
{
    // Strip "tabs" with content (18, 46)–(392, 302); strip "bare" without pages lies over its right part;
    // strip "other" stands apart.
    const QList<FormObject> objects = {
        tabStrip(QStringLiteral("s1"), QStringLiteral("tabs"), {10, 10, 400, 300},
                 {tabPage(QStringLiteral("page1"), QStringLiteral("One")), tabPage(QStringLiteral("page2"), QStringLiteral("Two"))}),
        tabStrip(QStringLiteral("s2"), QStringLiteral("bare"), {250, 10, 150, 300}, {}),
        tabStrip(QStringLiteral("s3"), QStringLiteral("other"), {420, 10, 170, 300},
                 {tabPage(QStringLiteral("first"), QStringLiteral("First")), tabPage(QStringLiteral("second"), QStringLiteral("Second"))}),
        designObject(QStringLiteral("f"), QStringLiteral("field"), FormObjectKind::textField, {0, 350, 40, 20}),
    };
    // The centre decides. (50, 100) gives (70, 110), inside "tabs": its edited page is taken or,
    // if another strip's page is edited, its first page. (300, 100) gives (320, 110), where the
    // later strip "bare" is on top and has no page to offer. At x -2 the centre is 18, the left
    // edge, which counts as inside; at x 382 it is 402, the right edge, which does not. (50, 20)
    // gives y 30, still in the tab row above the content.
    const QList<DropCase> cases = {
        {"on the edited page", {50, 100}, QStringLiteral("tabs/page2"), QStringLiteral("tabs/page2")},
        {"another strip's page edited", {50, 100}, QStringLiteral("other/second"), QStringLiteral("tabs/page1")},
        {"outside every strip", {50, 350}, QStringLiteral("tabs/page2"), std::nullopt},
        {"a strip without pages on top", {300, 100}, QStringLiteral("tabs/page2"), std::nullopt},
        {"centre on the content's left edge", {-2, 100}, QStringLiteral("tabs/page1"), QStringLiteral("tabs/page1")},
        {"centre on the content's right edge", {382, 100}, QStringLiteral("other/first"), std::nullopt},
        {"in the tab row", {50, 20}, QStringLiteral("tabs/page1"), std::nullopt},
    };
    for (const DropCase &drop : cases) {
        SCOPED_TRACE(drop.what);
        DesignerBench bench(objects);
        bench.designer->setEditedPage(drop.editedPage);
        // Asks about a proposed position, so the field itself need not be moved there first.
        EXPECT_EQ(bench.designer->dropPage(*bench.object(QStringLiteral("f")), drop.position), drop.page);
    }
    DesignerBench bench(objects);
    // The strip's centre would be at (135, 250), well inside the content of "tabs", and still no
    // page is given because it is a strip.
    EXPECT_FALSE(bench.designer->dropPage(*bench.object(QStringLiteral("s3")), {50, 100}));

    // A whole drag ends on the page.
    bench.designer->setEditedPage(QStringLiteral("tabs/page2"));
    bench.designer->select(QStringLiteral("f"), {});
    // From (0, 350) to (50, 100), the first position in the table. Both numbers are multiples of
    // five, so the snap on release does not shift the centre.
    bench.designer->moveObject(QStringLiteral("f"), {50, -250});
    bench.designer->finishMove(QStringLiteral("f"));
    EXPECT_EQ(bench.object(QStringLiteral("f"))->page, QStringLiteral("tabs/page2"));
}

TEST(FormDesignerControllerTest, ClickingATabEditsItsPage)
{
    DesignerBench bench({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 10, 400, 300},
                                  {tabPage(QStringLiteral("page1"), QStringLiteral("One")),
                                   tabPage(QStringLiteral("page2"), QStringLiteral("Two"))})});
    const QRectF frame(10, 10, 400, 300);
    // Takes the tab's rectangle from the geometry helper, so the test holds for whatever width the
    // titles give the tabs.
    const QRectF second = TabStripGeometry::tabRects(bench.object(QStringLiteral("s"))->settings.pages.value(), frame)
                              .at(1)
                              .rect;
    bench.designer->selectPage(QStringLiteral("s"), second.center(), frame);
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page2"));
    // A point in the page's content and not on a tab: the edited page stays as it is.
    bench.designer->selectPage(QStringLiteral("s"), {200, 200}, frame);
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page2"));
    // Which page is edited belongs to the designer and not to the form, so switching leaves
    // nothing to undo.
    EXPECT_TRUE(bench.undoLabels().isEmpty());
}

// --- Resizing

TEST(FormDesignerControllerTest, ResizingSnapsToFivePointsAndStopsAtSixteen)
{
    DesignerBench bench;
    bench.designer->resizeObject(QStringLiteral("b"), {7, 1});
    EXPECT_EQ(bench.object(QStringLiteral("b"))->width, 105);
    EXPECT_EQ(bench.object(QStringLiteral("b"))->height, 25);
    // 16 is not a multiple of five, so the lower limit has the last word over the grid.
    bench.designer->resizeObject(QStringLiteral("b"), {-500, -500});
    EXPECT_EQ(bench.object(QStringLiteral("b"))->width, 16);
    EXPECT_EQ(bench.object(QStringLiteral("b"))->height, 16);
    // Resizing works from the lower right: however small the object gets, its top left corner
    // stays.
    EXPECT_EQ(bench.origin(QStringLiteral("b")), QPointF(100, 300));
    bench.designer->finishResize();
    EXPECT_FALSE(bench.designer->isResizing());
    // Both calls belong to one resize until finishResize() ends it, hence one label.
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Resize saveButton")});
}

// --- Keys

TEST(FormDesignerControllerTest, ArrowsNudgeAndAHeldArrowIsOneUndoStep)
{
    DesignerBench bench({designObject(QStringLiteral("t"), QStringLiteral("nameField"), FormObjectKind::textField,
                                      {0, 50, 100, 22})});
    FormDesignerController &designer = *bench.designer;
    // Without a selection an arrow is still reported as handled, but it must not leave an undo
    // step.
    EXPECT_TRUE(designer.handleKey(Qt::Key_Left, {}));
    EXPECT_TRUE(bench.undoLabels().isEmpty());
    designer.select(QStringLiteral("t"), {});
    EXPECT_TRUE(designer.handleKey(Qt::Key_Left, {}));
    // At x 0 there is no room to the left, so the press has no effect.
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(0, 50));
    EXPECT_TRUE(designer.handleKey(Qt::Key_Right, Qt::AltModifier));
    EXPECT_TRUE(designer.handleKey(Qt::Key_Down, {}));
    EXPECT_TRUE(designer.handleKey(Qt::Key_Down, {}));
    EXPECT_TRUE(designer.handleKey(Qt::Key_Up, {}));
    // Alt makes the step 10 points, otherwise it is 1: x is 0 + 10, and y is 50 + 1 + 1 - 1 = 51.
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(10, 51));
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Move nameField")});
    // One undo goes back over all the presses, not just the last one.
    bench.workspace->undo();
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(0, 50));
    // A key without a meaning here is reported as unhandled, so the caller can tell it from one
    // that was used up.
    EXPECT_FALSE(designer.handleKey(Qt::Key_A, {}));
}

TEST(FormDesignerControllerTest, DeleteTakesTheObjectAndItsScriptsAndEscapeEndsThePrimary)
{
    DesignerBench bench;
    FormDesignerController &designer = *bench.designer;
    // Unlike the arrows, Escape and Delete are not handled when nothing is selected.
    EXPECT_FALSE(designer.handleKey(Qt::Key_Escape, {}));
    EXPECT_FALSE(designer.handleKey(Qt::Key_Delete, {}));
    designer.select(QStringLiteral("b"), {});
    designer.select(QStringLiteral("x"), Qt::ShiftModifier);
    designer.select(QStringLiteral("t"), Qt::ShiftModifier);
    EXPECT_TRUE(designer.handleKey(Qt::Key_Backspace, {}));
    // Three objects are selected, but only the primary is deleted.
    EXPECT_FALSE(bench.object(QStringLiteral("b")));
    EXPECT_FALSE(bench.workspace->formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
    // The other two stay remembered as further selected objects, while selectionList() is empty
    // because it needs a primary.
    EXPECT_EQ(designer.alsoSelected(), (QStringList{QStringLiteral("x"), QStringLiteral("t")}));
    EXPECT_TRUE(designer.selectionList().isEmpty());
    EXPECT_EQ(bench.undoLabels(), QStringList{QStringLiteral("Delete saveButton")});
    // The object and its script return in the same step; a script left behind would lose the
    // user's code.
    bench.workspace->undo();
    EXPECT_TRUE(bench.object(QStringLiteral("b")));
    EXPECT_TRUE(bench.workspace->formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));

    designer.select(QStringLiteral("t"), {});
    EXPECT_TRUE(designer.handleKey(Qt::Key_Escape, {}));
    EXPECT_FALSE(designer.selectedObjectID());
}

// --- Arranging and duplicating

TEST(FormDesignerControllerTest, ArrangementsChangeOnlyWhatMovesUnderOneLabel)
{
    DesignerBench bench({designObject(QStringLiteral("a"), QStringLiteral("a"), FormObjectKind::label, {10, 10, 80, 20}),
                         designObject(QStringLiteral("b"), QStringLiteral("b"), FormObjectKind::label, {10, 50, 120, 20}),
                         designObject(QStringLiteral("c"), QStringLiteral("c"), FormObjectKind::label, {30, 90, 100, 30})});
    FormDesignerController &designer = *bench.designer;
    designer.select(QStringLiteral("a"), {});
    designer.select(QStringLiteral("b"), Qt::ShiftModifier);
    // Both labels already have x 10, so nothing moves and no undo step may appear.
    designer.align(Alignment::left);
    EXPECT_TRUE(bench.undoLabels().isEmpty());
    designer.select(QStringLiteral("c"), Qt::ShiftModifier);
    designer.align(Alignment::left);
    // Repeated on purpose: the second call finds everything in place, and the labels at the end
    // hold "Align Left" just once.
    designer.align(Alignment::left);
    EXPECT_EQ(bench.origin(QStringLiteral("c")), QPointF(10, 90));
    // Matches widths and leaves heights alone. The result, 120, is the width of "b", the widest of
    // 80, 120 and 100, and not that of the primary "a".
    designer.matchSizes(true, false);
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        EXPECT_EQ(bench.object(id)->width, 120);
    EXPECT_EQ(bench.object(QStringLiteral("c"))->height, 30);
    EXPECT_EQ(bench.undoLabels(), (QStringList{QStringLiteral("Align Left"), QStringLiteral("Match size")}));
}

TEST(FormDesignerControllerTest, SevenObjectsInColumnsOfFive)
{
    QList<FormObject> objects;
    for (int index = 0; index < 7; ++index) {
        const QString id = QStringLiteral("o%1").arg(index);
        // Each object is 3 further right and 40 lower than the one before, so their reading order
        // is their number. The third is wider, which shows in the distance between the columns.
        objects.append(designObject(id, id, FormObjectKind::label, {double(10 + 3 * index), double(10 + 40 * index),
                                                                    index == 2 ? 150.0 : 100.0, 20}));
    }
    DesignerBench bench(objects);
    // The last object is selected first, so the result shows that the positions set the order and
    // not the clicks.
    bench.designer->select(QStringLiteral("o6"), {});
    for (int index = 0; index < 6; ++index)
        bench.designer->select(QStringLiteral("o%1").arg(index), Qt::ShiftModifier);
    bench.designer->arrangeInColumns(5);
    const QPointF first = bench.origin(QStringLiteral("o0"));
    for (int index = 1; index < 5; ++index)
        EXPECT_EQ(bench.origin(QStringLiteral("o%1").arg(index)).x(), first.x());
    // The sixth object starts the second column: the widest object of the first column, 150, plus
    // a gap of 12.
    EXPECT_EQ(bench.origin(QStringLiteral("o5")), QPointF(first.x() + 150 + 12, first.y()));
    // Down a column the next object follows after the height of 20 and the same gap of 12.
    EXPECT_EQ(bench.origin(QStringLiteral("o1")).y(), first.y() + 20 + 12);
    // One column takes them in reading order from where they stand now.
    bench.designer->arrangeInOneColumn();
    QList<double> tops;
    for (int index = 0; index < 7; ++index) {
        const QPointF origin = bench.origin(QStringLiteral("o%1").arg(index));
        EXPECT_EQ(origin.x(), first.x());
        tops.append(origin.y());
    }
    // Sorted because the objects no longer stand in the order of their numbers: the first and the
    // sixth shared a row before. The check is that the seven tops are 20 + 12 = 32 apart without
    // gaps or overlaps.
    std::sort(tops.begin(), tops.end());
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(tops.at(index), first.y() + index * 32);
    EXPECT_EQ(bench.undoLabels(), (QStringList{QStringLiteral("Arrange in Columns"), QStringLiteral("Arrange in One Column")}));
}

TEST(FormDesignerControllerTest, DuplicatesKeepThePageExceptForTabStrips)
{
    DesignerBench bench({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 10, 400, 300},
                                  {tabPage(QStringLiteral("page1"), QStringLiteral("One"))}),
                         designObject(QStringLiteral("f"), QStringLiteral("nameField"), FormObjectKind::textField,
                                      {30, 40, 100, 43}, QStringLiteral("tabs/page1"))});
    bench.designer->select(QStringLiteral("s"), {});
    bench.designer->select(QStringLiteral("f"), Qt::ShiftModifier);
    bench.designer->duplicate(QStringLiteral("f"));
    const FormObject copy = bench.form().objects.last();
    // The copy is 20 points right of and below the original, so it does not hide it.
    EXPECT_EQ(QPointF(copy.x, copy.y), QPointF(50, 60));
    EXPECT_EQ(copy.page, QStringLiteral("tabs/page1"));
    // The name is the one a newly added text field would get; it is not derived from "nameField".
    EXPECT_EQ(copy.name, QStringLiteral("field"));
    EXPECT_EQ(copy.id, copy.id.toLower());
    EXPECT_NE(copy.id, QStringLiteral("f"));
    EXPECT_EQ(bench.designer->selectedObjectID(), copy.id);
    // The copy replaces the primary "s", while the further selection, the original field, is left
    // as it was.
    EXPECT_EQ(bench.designer->alsoSelected(), QStringList{QStringLiteral("f")});
    bench.designer->duplicate(QStringLiteral("s"));
    // A strip was selected for copying while a page of it is edited; the copy must not end up on
    // that page.
    EXPECT_FALSE(bench.form().objects.last().page);
    EXPECT_EQ(bench.undoLabels(), (QStringList{QStringLiteral("Duplicate nameField"), QStringLiteral("Duplicate tabs")}));
}

TEST(FormDesignerControllerTest, ScriptsOpenInOneTabEach)
{
    DesignerBench bench;
    // Counted first, so the test does not depend on how many tabs the bench opens by itself.
    const qsizetype before = bench.workspace->openTabs().size();
    bench.designer->openPrimaryScript(QStringLiteral("b"));
    // Asks for the event that the line above already opened, so the existing tab must be activated
    // and no second one added.
    bench.designer->openScript(QStringLiteral("b"), FormEvent::onClick);
    EXPECT_EQ(bench.workspace->openTabs().size(), before + 1);
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("saveButton.onClick.js")));
    // A box has no main event.
    bench.designer->openPrimaryScript(QStringLiteral("x"));
    EXPECT_EQ(bench.workspace->openTabs().size(), before + 1);
    bench.designer->openFormScript(FormEvent::onOpen);
    EXPECT_EQ(bench.workspace->activeTab(), EditorTab::formScript(QStringLiteral("Start"), QStringLiteral("form.onOpen.js")));
    EXPECT_TRUE(bench.designer->formScriptHasCode(FormEvent::onOpen));
    EXPECT_FALSE(bench.designer->formScriptHasCode(FormEvent::onClose));
    // Looks scripts up by the object's name, whereas the calls that open them take its id.
    EXPECT_EQ(bench.designer->scriptedEventNames(QStringLiteral("saveButton")), QStringList{QStringLiteral("onClick")});
}

TEST(FormDesignerControllerTest, ARevealSelectsTheObjectOnItsPageOnce)
{
    DesignerBench bench({tabStrip(QStringLiteral("s"), QStringLiteral("tabs"), {10, 10, 400, 300},
                                  {tabPage(QStringLiteral("page1"), QStringLiteral("One")),
                                   tabPage(QStringLiteral("page2"), QStringLiteral("Two"))}),
                         designObject(QStringLiteral("f"), QStringLiteral("nameField"), FormObjectKind::textField,
                                      {30, 40, 100, 43}, QStringLiteral("tabs/page2"))});
    bench.designer->select(QStringLiteral("s"), {});
    // A name that no object has: the request is cleared all the same, so it cannot take effect
    // later, and the selection stays.
    bench.workspace->setRevealFormObject(QStringLiteral("nobody"));
    EXPECT_FALSE(bench.workspace->revealFormObject());
    EXPECT_EQ(bench.designer->selectedObjectID(), QStringLiteral("s"));
    // The request carries the object's name and not its id. It is cleared once served, so it does
    // not select the object again after the user has moved on.
    bench.workspace->setRevealFormObject(QStringLiteral("nameField"));
    EXPECT_FALSE(bench.workspace->revealFormObject());
    EXPECT_EQ(bench.designer->selectionList(), QStringList{QStringLiteral("f")});
    // The first page was edited until now; the designer switches to the object's page, as the
    // object would not be on the edited page otherwise.
    EXPECT_EQ(bench.designer->editedPage(), QStringLiteral("tabs/page2"));
}

TEST(FormDesignerControllerTest, AnUndoDuringADragEndsTheDrag)
{
    DesignerBench bench;
    bench.designer->moveObject(QStringLiteral("t"), {10, 10});
    EXPECT_TRUE(bench.designer->isMoving());
    // The undo comes while the button is still down. It takes the object back and also has to
    // forget the drag, whose start no longer fits the form.
    bench.workspace->undo();
    EXPECT_FALSE(bench.designer->isMoving());
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(40, 60));
    // The release arrives after the drag has ended and must leave the object where the undo put
    // it.
    bench.designer->finishMove(QStringLiteral("t"));
    EXPECT_EQ(bench.origin(QStringLiteral("t")), QPointF(40, 60));
}

// The whole round: add, drag, select both, align, nudge, resize, delete with its script,
// undo, delete again, add a button that finds no script, and save.
TEST(FormDesignerControllerTest, ARoundOfEditsIsSavedAsMade)
{
    DesignerBench bench;
    FormDesignerController &designer = *bench.designer;
    designer.addObject(FormObjectKind::textField);
    const QString added = *designer.selectedObjectID();
    designer.moveObject(added, {70, 300});
    designer.finishMove(added);
    // Added at (20, 20) and dragged by (70, 300), which is on the grid already.
    EXPECT_EQ(bench.origin(added), QPointF(90, 320));
    designer.select(QStringLiteral("b"), {});
    designer.select(added, Qt::ShiftModifier);
    // The field stands at x 90 and the button at 100, so the button is the one that moves.
    designer.align(Alignment::left);
    designer.handleKey(Qt::Key_Down, {});
    designer.resizeObject(QStringLiteral("b"), {20, 0});
    designer.finishResize();
    designer.handleKey(Qt::Key_Delete, {});
    EXPECT_FALSE(bench.object(QStringLiteral("b")));
    bench.workspace->undo();
    EXPECT_TRUE(bench.object(QStringLiteral("b")));
    EXPECT_TRUE(bench.workspace->formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
    // Selected again because deleting ended the primary selection; without a primary the Delete
    // key would do nothing.
    designer.select(QStringLiteral("b"), {});
    designer.handleKey(Qt::Key_Delete, {});
    designer.addObject(FormObjectKind::button);
    EXPECT_EQ(bench.form().objects.last().name, QStringLiteral("button"));
    // Scripts belong to a name. The new button is called "button" and not "saveButton", so it must
    // not pick up the deleted button's script.
    EXPECT_TRUE(designer.scriptedEventNames(bench.form().objects.last().name).isEmpty());

    bench.workspace->save();
    // Stops before reopening if saving failed, as the comparisons below would then be about an
    // older state on disk.
    ASSERT_FALSE(bench.workspace->lastError());
    // A second workspace read from the same path, so the checks below see what was written and not
    // what is in memory.
    const std::unique_ptr<ProjectWorkspace> reopened = ProjectWorkspace::open(bench.path);
    const FormDefinition saved = reopened->forms().value(QStringLiteral("Start"));
    EXPECT_EQ(saved, bench.form());
    // The deleted script must be gone from the saved project too, or it would come back when the
    // project is next opened.
    EXPECT_FALSE(reopened->formScripts().contains(QStringLiteral("forms/Start/saveButton.onClick.js")));
    QStringList names;
    for (const FormObject &object : saved.objects)
        names.append(object.name);
    // The order counts as well as the names, since a form's objects are kept as a list and new
    // ones go to its end.
    EXPECT_EQ(names, (QStringList{QStringLiteral("frame"), QStringLiteral("nameField"), QStringLiteral("field"),
                                  QStringLiteral("button")}));
    const FormObject field = saved.objects.at(2);
    // y is still 320 even though Down was pressed while the field was selected along with the
    // button: the nudge is expected to move the primary only.
    EXPECT_EQ(QPointF(field.x, field.y), QPointF(90, 320));
}

} // namespace
} // namespace brevastol::test
