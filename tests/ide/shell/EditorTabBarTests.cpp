/*
 * Drives the tab strip with synthetic mouse events and compares it with the workspace's open tabs
 * and active tab. The strip keeps no list of its own for the tests to set: they change the
 * workspace or click a button, then read the buttons back as titles, with a star on the active
 * one. Covered are the choice of the next active tab, when a close button shows, and the reuse and
 * layout of buttons.
 */
#include "ShellTestSupport.h"
#include "shell/EditorTabBar.h"

#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const EditorTab a = EditorTab::data(QStringLiteral("A"));
const EditorTab b = EditorTab::form(QStringLiteral("B"));
const EditorTab c = EditorTab::report(QStringLiteral("C"));

// The order of the members matters: workspace refers into bench and bar takes workspace, and
// members are initialised in the order of declaration.
struct Strip {
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    EditorTabBar bar{workspace};

    // The tabs are set before the bar is shown, and events run once so that buttons have their
    // geometry before a test clicks on them.
    Strip(const QList<EditorTab> &open, const std::optional<EditorTab> &active)
    {
        workspace.setOpenTabs(open);
        workspace.setActiveTab(active);
        bar.resize(900, EditorTabBar::barHeight);
        bar.show();
        QCoreApplication::processEvents();
    }
    QStringList titles() const
    {
        QStringList result;
        for (EditorTabBar::TabButton *button : bar.buttons())
            result.append(button->tab().title() + (button->isActive() ? QStringLiteral("*") : QString()));
        return result;
    }
};

} // namespace

TEST(EditorTabBar, ClosingATabLeavesTheLastTabActive)
{
    struct Case {
        QList<EditorTab> open;
        EditorTab active;
        EditorTab closing;
        QStringList after;
    };
    // Closing the active tab activates the last one left, not the neighbour: with A active in A,
    // B, C, closing A gives C, not B. Closing an inactive tab leaves the active one alone, and
    // closing the only tab leaves an empty strip.
    const Case cases[] = {
        {{a, b, c}, a, a, {QStringLiteral("B"), QStringLiteral("C*")}},
        {{a, b, c}, b, c, {QStringLiteral("A"), QStringLiteral("B*")}},
        {{a, b, c}, b, b, {QStringLiteral("A"), QStringLiteral("C*")}},
        {{EditorTab::schema(), a}, a, a, {QStringLiteral("Schema*")}},
        {{a}, a, a, {}},
    };
    // This c hides the tab c used in the cases above; inside the loop it is the case.
    for (const Case &c : cases) {
        Strip strip(c.open, c.active);
        EditorTabBar::TabButton *closing = strip.bar.button(c.closing);
        ASSERT_TRUE(closing);
        // The close button of an inactive tab shows under the pointer.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // No real pointer moves in the test, so the enter event is sent by hand. Without it an
        // inactive tab has no close button to aim at.
        QCoreApplication::sendEvent(closing, &enter);
        ASSERT_TRUE(closing->showsCloseButton());
        QTest::mouseClick(closing, Qt::LeftButton, {}, closing->closeRect().center());
        EXPECT_EQ(strip.titles(), c.after);
    }
}

TEST(EditorTabBar, MarksTheActiveTabAndOffersCloseWhereItMay)
{
    // The schema tab offers no close button, neither while active nor under the pointer. An
    // inactive ordinary tab offers one only under the pointer.
    Strip strip({EditorTab::schema(), a, b}, EditorTab::schema());
    EXPECT_EQ(strip.titles(), (QStringList{QStringLiteral("Schema*"), QStringLiteral("A"), QStringLiteral("B")}));
    EditorTabBar::TabButton *schema = strip.bar.button(EditorTab::schema());
    EditorTabBar::TabButton *inactive = strip.bar.button(a);
    EXPECT_FALSE(schema->showsCloseButton());
    EXPECT_FALSE(inactive->showsCloseButton());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(schema, &enter);
    QCoreApplication::sendEvent(inactive, &enter);
    EXPECT_FALSE(schema->showsCloseButton());
    EXPECT_TRUE(inactive->showsCloseButton());

    // Clicking the close button of an inactive tab closes it without activating it.
    QTest::mouseClick(inactive, Qt::LeftButton, {}, inactive->closeRect().center());
    EXPECT_EQ(strip.titles(), (QStringList{QStringLiteral("Schema*"), QStringLiteral("B")}));

    // A click anywhere else on a tab activates it.
    QTest::mouseClick(strip.bar.button(b), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(strip.workspace.activeTab(), b);

    // An active tab that is not open marks nothing.
    strip.workspace.setActiveTab(c);
    // Tab C is active in the workspace but not open: it gets no button, and Schema and B both lose
    // their star.
    EXPECT_EQ(strip.titles(), (QStringList{QStringLiteral("Schema"), QStringLiteral("B")}));
}

TEST(EditorTabBar, KeepsButtonsWhileTheirTabsStayOpenAndScrollsWhenFull)
{
    Strip strip({}, std::nullopt);
    EXPECT_TRUE(strip.bar.buttons().isEmpty());
    EXPECT_EQ(strip.bar.height(), EditorTabBar::barHeight);

    strip.workspace.openTab(a);
    EditorTabBar::TabButton *first = strip.bar.button(a);
    strip.workspace.openTab(b);
    // Compares addresses: opening B must keep A's button object and not rebuild the row.
    EXPECT_EQ(strip.bar.button(a), first);
    EXPECT_EQ(strip.titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B*")}));

    for (int i = 0; i < 20; ++i)
        strip.workspace.openTab(EditorTab::form(QStringLiteral("A form with a rather long title %1").arg(i)));
    // New buttons show, and the row is laid out, in the events that follow.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    const EditorTabBar::TabButton *last = strip.bar.buttons().last();
    // Every title is whole, and the row is wider than the strip.
    EXPECT_EQ(last->width(), last->sizeHint().width());
    // Twenty long titles do not fit into 900 pixels. The row grows past the viewport and scrolls
    // instead of squeezing its buttons.
    EXPECT_GT(strip.bar.widget()->width(), strip.bar.viewport()->width());
}
