// The content of a form window on the offscreen platform: where each object's view lies,
// how views stack, what a change of the window's state touches, the frame around each
// object (caption, required mark, problem mark) and the order in which user actions
// reach scripts. With BREVASTOL_GRAB_DIR set, the windows are also saved as pictures.

#include "../ApplicationRuntimeFixture.h"
#include "PixelTesting.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/FormBackground.h"
#include "Forms/Application/QueuedMainLoop.h"
#include "Forms/Views/Display/CaptionLine.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/FormWindows/FormControl.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/FormWindows/FormRenderer.h"
#include "Forms/Views/Display/TimerFace.h"
#include "Forms/Views/Display/ProblemBubble.h"
#include "Forms/Views/Display/ProblemMark.h"
#include "Forms/Views/Display/RequiredMark.h"

#include <QApplication>
#include <QTest>

namespace brevastol::test {
namespace {

// Each test shows one form, Main, in a real renderer and checks geometry, stacking, pixels or a
// script log. The constructor fills the form definitions and scripts, SetUp builds the runtime and
// the form instance, and shown() puts a renderer on that instance. From there a test changes the
// instance and looks at the renderer, or clicks a control and reads what the scripts pushed to the
// global log array. Clicks are delivered through the application's event queue, so a test has to
// process events before their effect appears in the log.
class FormRendererTest : public ApplicationRuntimeTest {
protected:
    FormRendererTest()
    {
        // Caption and control heights are checked to the pixel further down, and they depend on
        // the font, so it is fixed here.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        FormObject tabs = tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one"), QStringLiteral("two")});
        tabs.x = 20;
        tabs.y = 120;
        tabs.width = 360;
        tabs.height = 160;
        tabs.anchors = Anchors(true, true, true, true);
        // The field lies wholly inside the box's frame, so a click on it shows which of the two is
        // on top. Its height of 43 is a caption of 16, a gap of 3 and a control of 24.
        FormObject name = formObjectAt(QStringLiteral("name"), FormObjectKind::textField, {20, 20, 240, 43},
                                 Anchors(true, true, true, false));
        name.caption = QStringLiteral("Name");
        name.requirement = FormObjectRequirement::required;
        FormObject box = formObjectAt(QStringLiteral("box"), FormObjectKind::box, {10, 10, 260, 100},
                                Anchors(true, true, true, false));
        box.focusOrder = 0;
        FormObject chart = formObjectAt(QStringLiteral("chart"), FormObjectKind::chart, {290, 20, 90, 80},
                                  Anchors(false, true, true, false));
        // Page membership is the path "Tabs/one", while the frame stays in the form's coordinates,
        // not the page's: the view is expected at (40, 170) in the window.
        FormObject first = formObjectAt(QStringLiteral("first"), FormObjectKind::sparkline, {40, 170, 100, 40},
                                  Anchors(), QStringLiteral("Tabs/one"));
        FormObject second = formObjectAt(QStringLiteral("second"), FormObjectKind::sparkline, {160, 170, 100, 40},
                                   Anchors(), QStringLiteral("Tabs/one"));
        // Lies over the same area as first and second but belongs to the other page, so in a
        // running form it takes their place when the page changes.
        FormObject later = formObjectAt(QStringLiteral("later"), FormObjectKind::calendar, {40, 170, 300, 90},
                                  Anchors(true, true, true, true), QStringLiteral("Tabs/two"));
        // Placed over the box but below the field, which ends at y 63, so that a click on the
        // timer has just the box beneath it.
        FormObject timer = formObjectAt(QStringLiteral("tick"), FormObjectKind::timer, {200, 75, 20, 20});
        FormDefinition main = form(QStringLiteral("Main"));
        // The list order differs from the expected stacking: box precedes Tabs here and tick comes
        // last, so the stacking test can't pass by merely keeping this order.
        main.objects = {box, name, chart, tabs, first, second, later, timer};
        forms.insert(main.name, main);
        scripts.insert(QStringLiteral("forms/Main/first.onClick.js"), QStringLiteral("log.push('first');"));
        scripts.insert(QStringLiteral("forms/Main/second.onClick.js"), QStringLiteral("log.push('second');"));
    }

    void SetUp() override
    {
        runtime = makeRuntime();
        // Posted events go through the application's queue, as in a running program.
        WindowSystem system = fakes.windowSystem();
        // Replaced before the window system is handed to the runtime and before prepare().
        system.mainLoop = std::make_shared<QueuedMainLoop>();
        runtime->setWindowSystem(system);
        runtime->prepare();
        // The click scripts push to this array, so it has to exist before the first click is
        // delivered.
        runtime->evaluateScript(QStringLiteral("globalThis.log = [];"), QStringLiteral("test.js"), false);
        instance = std::make_shared<FormInstance>(forms.value(QStringLiteral("Main")), RecordPointer(), runtime.get());
    }

    // Passing false gives the preview used by the form editor's tests: all pages at once and no
    // events to scripts. Events are processed before returning, so the show and resize have taken
    // effect and geometry can be read straight away. The caller owns the renderer, which therefore
    // goes before the fixture's instance and runtime.
    std::unique_ptr<FormRenderer> shown(bool dispatchesEvents = true)
    {
        auto renderer = std::make_unique<FormRenderer>(instance, *runtime, dispatchesEvents, true);
        renderer->setPalette(LookColors::light().palette());
        renderer->resize(400, 300);
        renderer->show();
        QCoreApplication::processEvents();
        return renderer;
    }

    // Reads the log without processing events, so a test can tell a script that is still queued
    // from one that has run. An empty log gives an empty string.
    QString log() { return evaluated(*runtime, QStringLiteral("log.join(', ')")); }

    // Declared before the instance, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the fixture lets go of the instance first.
    std::unique_ptr<ApplicationRuntime> runtime;
    std::shared_ptr<FormInstance> instance;
};

// The object view that takes a click at that point of the content.
const FormObjectView *viewAt(const FormRenderer &renderer, QPoint point)
{
    // childAt gives the innermost widget, often a control inside the view, so the walk goes up
    // through the parents until it meets the object's view. It skips widgets that are transparent
    // to the mouse, and with no widget at the point the result is null.
    for (const QWidget *widget = renderer.childAt(point); widget; widget = widget->parentWidget()) {
        if (const auto *view = qobject_cast<const FormObjectView *>(widget))
            return view;
    }
    return nullptr;
}

// Names in the order of objectViews(), which the stacking test reads from the bottom up.
QStringList stackedNames(const FormRenderer &renderer)
{
    QStringList names;
    for (const FormObjectView *view : renderer.objectViews())
        names.append(view->object().name);
    return names;
}

TEST_F(FormRendererTest, ViewsSitAtTheirFramesAndFollowTheWindowSize)
{
    const auto renderer = shown();
    EXPECT_EQ(instance->currentSize(), QSizeF(400, 300));
    EXPECT_EQ(renderer->objectView(QStringLiteral("name"))->geometry(), QRect(20, 20, 240, 43));
    EXPECT_EQ(renderer->objectView(QStringLiteral("first"))->geometry(), QRect(40, 170, 100, 40));

    // The window grows by 100 across and 50 down. The field is held left and right, so its width
    // goes from 240 to 340; the chart is held on the right but not the left, so it moves from 290
    // to 390; Tabs is held on all four sides and grows to 460 by 210.
    renderer->resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(instance->currentSize(), QSizeF(500, 350));
    EXPECT_EQ(renderer->objectView(QStringLiteral("name"))->geometry(), QRect(20, 20, 340, 43));
    EXPECT_EQ(renderer->objectView(QStringLiteral("chart"))->geometry(), QRect(390, 20, 90, 80));
    EXPECT_EQ(renderer->objectView(QStringLiteral("Tabs"))->geometry(), QRect(20, 120, 460, 210));
    // Objects on a page keep their place inside the grown page area by their own anchors.
    EXPECT_EQ(renderer->objectView(QStringLiteral("first"))->geometry(), QRect(40, 170, 100, 40));
}

TEST_F(FormRendererTest, TabControlsAndBoxesLieBeneathEverythingElse)
{
    const auto renderer = shown();
    // Tabs goes beneath the box although it is defined after it, and the objects of the open page
    // come above those outside the tab control. The object later is absent because its page is not
    // the open one.
    EXPECT_EQ(stackedNames(*renderer), (QStringList{"Tabs", "box", "name", "chart", "tick", "first", "second"}));
    // The field drawn over the box takes the click, though the box comes first in focus order.
    EXPECT_EQ(viewAt(*renderer, {100, 50}), renderer->objectView(QStringLiteral("name")));
    // A running timer lets clicks through to what lies beneath it.
    EXPECT_EQ(viewAt(*renderer, {205, 80}), renderer->objectView(QStringLiteral("box")));
}

TEST_F(FormRendererTest, AChangeOfStateTouchesOnlyTheObjectsItConcerns)
{
    const auto renderer = shown();
    // The pointer is kept to compare identity: getting the same address back later means that the
    // view was left in place and not rebuilt.
    FormObjectView *name = renderer->objectView(QStringLiteral("name"));
    FormObjectView *chart = renderer->objectView(QStringLiteral("chart"));
    FormObjectView *first = renderer->objectView(QStringLiteral("first"));

    // No events are processed between the change and the checks, so the renderer has to drop or
    // make views within the call itself.
    instance->setVisible(QStringLiteral("chart"), false);
    EXPECT_EQ(renderer->objectView(QStringLiteral("chart")), nullptr);
    EXPECT_EQ(renderer->objectView(QStringLiteral("name")), name);
    EXPECT_EQ(renderer->objectView(QStringLiteral("first")), first);
    instance->setVisible(QStringLiteral("chart"), true);
    ASSERT_NE(renderer->objectView(QStringLiteral("chart")), nullptr);
    EXPECT_NE(renderer->objectView(QStringLiteral("chart")), chart) << "a hidden object comes back with a fresh view";

    // Another page: its objects come, the first page's go, the rest stay as they are.
    instance->setValue(QStringLiteral("Tabs"), FormValue(QStringLiteral("two")));
    EXPECT_EQ(renderer->objectView(QStringLiteral("first")), nullptr);
    ASSERT_NE(renderer->objectView(QStringLiteral("later")), nullptr);
    EXPECT_EQ(renderer->objectView(QStringLiteral("later"))->geometry(), QRect(40, 170, 300, 90));
    EXPECT_EQ(renderer->objectView(QStringLiteral("name")), name);

    instance->setEnabled(QStringLiteral("name"), false);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(renderer->objectView(QStringLiteral("later"))->isEnabled());
    // Qt disables child widgets together with their parent, so this holds only while page objects'
    // views are not nested in the tab control's view.
    instance->setEnabled(QStringLiteral("Tabs"), false);
    EXPECT_TRUE(renderer->objectView(QStringLiteral("later"))->isEnabled())
        << "objects on a disabled tab control's pages are not its children";
}

TEST_F(FormRendererTest, CaptionAndRequiredMark)
{
    const auto renderer = shown();
    const FormObjectView *name = renderer->objectView(QStringLiteral("name"));
    ASSERT_NE(name->captionLine(), nullptr);
    // The two rectangles divide the field's frame of 240 by 43: the caption takes rows 0 to 15,
    // three rows stay empty, and the control starts at 19 and fills the remaining 24.
    EXPECT_EQ(name->captionLine()->geometry(), QRect(0, 0, 240, 16));
    EXPECT_EQ(name->control()->geometry(), QRect(0, 19, 240, 24));
    EXPECT_TRUE(name->captionLine()->isRequired());
    EXPECT_EQ(name->captionLine()->requiredMark()->toolTip(), QStringLiteral("This field has to be filled in"));
    // The mark stands 3 points after the caption text.
    const QRect text = name->captionLine()->label()->parentWidget()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. A text whose last
    // column is 39 and a mark starting at 43 leave columns 40, 41 and 42 free: 43 - 39 - 1 = 3.
    EXPECT_EQ(name->captionLine()->requiredMark()->geometry().left() - text.right() - 1, 3);

    // The same view and caption line are asked again afterwards, so the mark has to follow the
    // change in place.
    instance->setRequirement(QStringLiteral("name"), FormObjectRequirement::optional);
    EXPECT_FALSE(name->captionLine()->isRequired());
    // Kinds that take no caption show none, whatever their definition says.
    EXPECT_EQ(renderer->objectView(QStringLiteral("box"))->captionLine(), nullptr);
}

TEST_F(FormRendererTest, TheProblemMarkLiesJustOutsideTheObjectAndLetsClicksThrough)
{
    const auto renderer = shown();
    const QColor ground = LookColors::light().windowBackground;
    const QColor red = over(renderer->objectView(QStringLiteral("chart"))->problemMark()->color(), ground);
    // The chart's frame is (290, 20, 90, 80): its mark runs 2 points outside it.
    const QPoint leftOfChart(288, 60);
    // Checked before marking, so that red at this point later can come only from the mark.
    EXPECT_TRUE(near(picture(*renderer).pixelColor(leftOfChart), ground));

    instance->mark(QStringLiteral("chart"), QStringLiteral("Something is wrong."));
    const QImage marked = picture(*renderer);
    keepForLooking(marked, QStringLiteral("form-with-problem"));
    EXPECT_TRUE(near(marked.pixelColor(leftOfChart), red, 40)) << "left edge";
    // 335 is the middle of the chart, 290 + 45. The rows lie 2 points outside its frame: 20 - 2 =
    // 18 above, and 20 + 80 + 2 = 102 below.
    EXPECT_TRUE(near(marked.pixelColor(335, 18), red, 40)) << "top edge";
    EXPECT_TRUE(near(marked.pixelColor(335, 102), red, 40)) << "bottom edge";
    EXPECT_FALSE(near(marked.pixelColor(300, 60), red, 40)) << "inside stays the chart's own";
    EXPECT_EQ(renderer->childAt(leftOfChart), nullptr) << "the mark takes no clicks";
    // One point above the chart's frame, where the mark is drawn but no object's view may take the
    // click.
    EXPECT_EQ(viewAt(*renderer, {335, 19}), nullptr);

    // A request for the cursor opens the bubble that says what is wrong; clearing the
    // problem closes it. A request for another object leaves it alone.
    FormObjectView *chart = renderer->objectView(QStringLiteral("chart"));
    instance->putCursor(QStringLiteral("name"));
    EXPECT_FALSE(chart->showsBubble());
    instance->putCursor(QStringLiteral("chart"));
    ASSERT_TRUE(chart->showsBubble());
    EXPECT_EQ(chart->bubble()->text(), QStringLiteral("Something is wrong."));
    EXPECT_LE(chart->bubble()->width(), ProblemBubble::maximumWidth);
    // Both sides are in screen coordinates. bottom() is the bubble's last row, so adding 1 gives
    // the row right below it, which has to be the chart's first.
    EXPECT_EQ(chart->bubble()->geometry().bottom() + 1, chart->mapToGlobal(QPoint(0, 0)).y())
        << "the arrow stands on the object's top edge";
    keepForLooking(chart->bubble()->grab().toImage(), QStringLiteral("problem-bubble"));
    instance->mark(QStringLiteral("chart"), std::nullopt);
    EXPECT_FALSE(chart->showsBubble());
    // The problem was just cleared, so it is set again for the next step to have something to
    // answer.
    instance->mark(QStringLiteral("chart"), QStringLiteral("Something is wrong."));

    // Changing the value answers the problem; a lock mark stays through the change.
    instance->setValue(QStringLiteral("chart"), FormValue(1.0));
    EXPECT_FALSE(instance->state(QStringLiteral("chart"))->problem);
    EXPECT_TRUE(near(picture(*renderer).pixelColor(leftOfChart), ground));
    // Set through the same call as the problem above and different here only in its text, so the
    // wording matters to what is being tested.
    instance->mark(QStringLiteral("chart"), QStringLiteral("Being edited by Ann."));
    instance->setValue(QStringLiteral("chart"), FormValue(2.0));
    EXPECT_EQ(instance->state(QStringLiteral("chart"))->problem, QStringLiteral("Being edited by Ann."));
}

TEST_F(FormRendererTest, ClicksReachTheirScriptsAfterwardsInTheOrderMade)
{
    const auto renderer = shown();
    // Clicked in the reverse of the definition order, so the log shows that scripts follow the
    // order of the clicks and not that of the objects.
    QTest::mouseClick(renderer->objectView(QStringLiteral("second"))->control(), Qt::LeftButton);
    QTest::mouseClick(renderer->objectView(QStringLiteral("first"))->control(), Qt::LeftButton, {}, QPoint(2, 2));
    // The log is read before events are processed, so it still has to be empty although both
    // clicks have been made.
    EXPECT_EQ(log(), QString()) << "nothing runs inside the click";
    QCoreApplication::processEvents();
    EXPECT_EQ(log(), QStringLiteral("second, first"));
}

TEST_F(FormRendererTest, APreviewDrawsEveryPageAndDeliversNothing)
{
    const auto renderer = shown(false);
    // Objects of both pages have views at the same time, though their frames overlap, because a
    // preview starts without one page singled out.
    EXPECT_NE(renderer->objectView(QStringLiteral("first")), nullptr);
    EXPECT_NE(renderer->objectView(QStringLiteral("later")), nullptr);
    // The timer shows its face, which can be clicked.
    EXPECT_NE(qobject_cast<TimerFace *>(renderer->objectView(QStringLiteral("tick"))->control()), nullptr);
    QTest::mouseClick(renderer->objectView(QStringLiteral("first"))->control(), Qt::LeftButton);
    // Events are processed before the log is read; otherwise an empty log would show only that the
    // script had not run yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(log(), QString());
    // Takes the whole path of a page, unlike the tab control's value, and leaves out the views of
    // the other page.
    renderer->setEditedPage(QStringLiteral("Tabs/two"));
    EXPECT_EQ(renderer->objectView(QStringLiteral("first")), nullptr);
    EXPECT_NE(renderer->objectView(QStringLiteral("later")), nullptr);
    keepForLooking(picture(*renderer), QStringLiteral("form-preview"));
}

TEST_F(FormRendererTest, BackgroundIsTheFormsOwnElseTheWindowColour)
{
    {
        // The inner scope destroys this renderer before the instance is replaced below.
        const auto renderer = shown();
        // The point lies 5 from the left and 5 from the bottom of the 400 by 300 window, clear of
        // every object, so it shows the bare background.
        EXPECT_TRUE(near(picture(*renderer).pixelColor(5, 295), LookColors::light().windowBackground));
    }
    FormDefinition coloured = forms.value(QStringLiteral("Main"));
    coloured.background = FormBackground(FormBackgroundStyle::solid, QStringLiteral("#336699"), QString(),
                                         GradientDirection::topToBottom);
    // shown() takes the instance from this member, so the new one has to be in place before the
    // call. The stored definition stays as it was, since a copy was coloured.
    instance = std::make_shared<FormInstance>(coloured, RecordPointer(), runtime.get());
    const auto renderer = shown();
    EXPECT_TRUE(near(picture(*renderer).pixelColor(5, 295), QColor(0x33, 0x66, 0x99)));
}

} // namespace
} // namespace brevastol::test
