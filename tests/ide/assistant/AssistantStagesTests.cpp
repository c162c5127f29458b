/*
 * Pins down the wording that the assistant's window derives from a stage and from a plan, without
 * a window or a model. The first test runs a table of stages through the round, its tooltip and
 * the main button; the second feeds hand-made plan parts and `shopPlan()` to the functions that
 * turn them into lines and counts.
 */
#include "AssistantTestSupport.h"
#include "assistant/AssistantStages.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Stage = ProjectAssistant::Stage;

} // namespace

TEST(AssistantStages, TheRoundOfEachStageAndItsButton)
{
    // The round and its tooltip are listed apart because they differ before a run: round 0 still
    // reads "Round 1 of 3".
    struct Case {
        Stage stage;
        int round;
        const char *toolTip;
        AssistantStages::Primary primary;
    };
    const AssistantStages::Primary think{QStringLiteral("Think about it…")};
    // Both flags are off while the model works; the window's tests find this button disabled and
    // not the default.
    const AssistantStages::Primary working{QStringLiteral("Working…"), false, false};
    const Case cases[] = {
        {Stage::describing(), 0, "Round 1 of 3", think},
        {Stage::failed(QStringLiteral("Writing the scripts failed")), 0, "Round 1 of 3", think},
        {Stage::thinking(ProjectAssistant::readingLine()), 1, "Round 1 of 3", working},
        {Stage::thinking(ProjectAssistant::layingOutLine()), 2, "Round 2 of 3", working},
        {Stage::thinking(ProjectAssistant::writingLine()), 3, "Round 3 of 3", working},
        // "scripts" is looked for first, and letter case counts.
        {Stage::thinking(QStringLiteral("The windows, then the scripts")), 3, "Round 3 of 3", working},
        {Stage::thinking(QStringLiteral("Laying out the Windows")), 1, "Round 1 of 3", working},
        {Stage::answering(), 1, "Round 1 of 3", {QStringLiteral("Work these in")}},
        {Stage::ready(), 3, "Round 3 of 3", {QStringLiteral("Choose Location…")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AssistantStages::round(c.stage), c.round) << c.stage.text.toStdString();
        EXPECT_EQ(AssistantStages::roundToolTip(c.stage), QString::fromUtf8(c.toolTip)) << c.stage.text.toStdString();
        EXPECT_EQ(AssistantStages::primary(c.stage), c.primary) << c.stage.text.toStdString();
    }
}

TEST(AssistantStages, ThePlanAsItsSummaryListsIt)
{
    // No grouping is set yet, so the first line ends with the columns; setting `groupBy` below
    // adds the last part.
    PlannedReport orders{QStringLiteral("Orders"), QStringLiteral("orders"), QStringLiteral("Orders"),
                         {QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("total")}};
    EXPECT_EQ(AssistantStages::reportItem(orders), QStringLiteral("Orders — number, date, total"));
    orders.groupBy = QStringLiteral("customer");
    EXPECT_EQ(AssistantStages::reportItem(orders), QStringLiteral("Orders — number, date, total, grouped by customer"));
    EXPECT_EQ(AssistantStages::windowItem({QStringLiteral("Start"), QStringLiteral("Orders"), PlannedWindow::Shape::list}),
              QStringLiteral("Start — list of Orders"));
    EXPECT_EQ(AssistantStages::windowItem({QStringLiteral("Start"), QStringLiteral("Orders"), PlannedWindow::Shape::sheet}),
              QStringLiteral("Start — sheet of Orders"));

    const Plan plan = shopPlan();
    // Only name and type are shown: `name` and `email` carry flags in `shopPlan()` that leave no
    // trace in the line.
    EXPECT_EQ(AssistantStages::fieldLine(plan.tables.at(0)),
              QStringLiteral("name · text   email · text   city · text"));
    // A count of zero stays in the list, and the words do not bend to the number: one relationship
    // is still "relationships".
    EXPECT_EQ(AssistantStages::counts(plan), (QList<AssistantStages::Count>{{2, QStringLiteral("tables")},
                                                                             {1, QStringLiteral("relationships")},
                                                                             {4, QStringLiteral("windows")},
                                                                             {1, QStringLiteral("reports")},
                                                                             {0, QStringLiteral("scripts")}}));
}
