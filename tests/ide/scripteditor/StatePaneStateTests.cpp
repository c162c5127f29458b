/*
 * Checks when the state pane may read values again and when newly read groups replace those on
 * show. take() compares the new groups with the kept ones, and a real change raises tick().
 * Folding is kept by id, apart from the groups, so it lasts when they are replaced.
 */
#include "QtPrinting.h"
#include "scripteditor/StatePaneState.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

StateInspector::Scope scope(const QString &id, const QString &title, const QString &value)
{
    ScriptDebugger::Variable row;
    row.name = QStringLiteral("count");
    row.path = id + QStringLiteral(".count");
    row.value = value;
    row.kind = ScriptDebugger::Variable::Kind::number;
    return {id, title, std::nullopt, id, {row}};
}

} // namespace

TEST(StatePaneState, RefreshesOnlyWhenItMayLook)
{
    struct Case {
        bool editing, runtime, paused, running, refresh;
    };
    // Reading needs a runtime and no open edit, and the script must be paused or not running at
    // all: the third case fails only because it runs unpaused.
    const QList<Case> cases = {
        {false, true, false, false, true},  {false, true, true, true, true},  {false, true, false, true, false},
        {true, true, true, false, false},   {false, false, false, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatePaneState::mayRefresh(c.editing, c.runtime, c.paused, c.running), c.refresh)
            << c.editing << c.runtime << c.paused << c.running;
}

TEST(StatePaneState, GroupsAreReplacedOnlyWhenIdsOrRowsDiffer)
{
    StatePaneState state;
    EXPECT_FALSE(state.take({})) << "nothing to nothing is no change";
    EXPECT_TRUE(state.take({scope("application", "Session", "1")}));
    EXPECT_EQ(state.tick(), 1);
    EXPECT_FALSE(state.take({scope("application", "Another title", "1")})) << "a title alone is not compared";
    // The refused groups were dropped whole, so the old title stays.
    EXPECT_EQ(state.scopes().first().title, QStringLiteral("Session"));
    EXPECT_TRUE(state.take({scope("application", "Session", "2")}));
    EXPECT_TRUE(state.take({scope("application", "Session", "2"), scope("W1", "Invoice", "1")}));
    // Three of the five calls so far reported a change: the first group, its new value and the
    // added group. The other two left the tick alone.
    EXPECT_EQ(state.tick(), 3);

    state.toggleFold(QStringLiteral("W1"));
    EXPECT_TRUE(state.take({scope("W1", "Invoice", "5")}));
    EXPECT_TRUE(state.isFolded(QStringLiteral("W1"))) << "folding outlives a refresh";
    state.toggleFold(QStringLiteral("W1"));
    EXPECT_FALSE(state.isFolded(QStringLiteral("W1")));
}
