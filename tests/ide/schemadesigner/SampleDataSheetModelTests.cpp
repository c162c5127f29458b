/*
 * Drives SampleDataSheetModel without a widget and checks both what it reports and what it writes.
 * The usual path is to open a project with Customers and Orders, call load() to take up the
 * suggested plan, change a count or the seed, then fill or empty and compare the model with the
 * database, the workspace's record counts and the console. Tests that concern only counting or
 * wording skip load() and use the setters or the static text functions directly. Answers to
 * questions are queued in the fake dialogs beforehand, because empty() returns only once it has
 * one.
 */
#include "SampleDataTestSupport.h"

#include "schemadesigner/SampleDataSheetModel.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Counts = QMap<QString, qint64>;

} // namespace

TEST(SampleDataSheetModel, LoadSuggestsThePlanInTheProjectsLanguageAndChoosesTheFirstTable)
{
    ShopWithOrders shop;
    shop.workspace->setBaseLanguage(RuntimeText::Language::german);
    SampleDataSheetModel model(*shop.workspace, std::nullopt);
    model.load();

    // The expectation is the bare suggestion with its language swapped, so load() may change
    // nothing else that Plan compares.
    SampleData::Plan expected = SampleData::suggestedPlan(shop.workspace->schema());
    expected.language = RuntimeText::Language::german;
    EXPECT_EQ(model.plan(), expected);
    EXPECT_EQ(model.plan().counts, (Counts{{QStringLiteral("Customers"), 25}, {QStringLiteral("Orders"), 400}}));
    EXPECT_EQ(model.chosen(), QStringLiteral("Customers"));
    EXPECT_EQ(tableNames(model.tables()), (QStringList{QStringLiteral("Customers"), QStringLiteral("Orders")}));
    // The footer adds up the planned counts, 25 + 400 = 425, and counts each table with at least
    // one row to write.
    EXPECT_EQ(model.footer(), QStringLiteral("Writes 425 rows across 2 tables, parents first."));
    EXPECT_TRUE(model.isFillEnabled());
}

TEST(SampleDataSheetModel, AGivenTableIsTakenEvenWhenNoVisibleTableBearsItsName)
{
    ShopWithOrders shop;
    SampleDataSheetModel orders(*shop.workspace, QStringLiteral("Orders"));
    orders.load();
    EXPECT_EQ(orders.chosen(), QStringLiteral("Orders"));
    ASSERT_TRUE(orders.chosenTable());
    EXPECT_EQ(orders.previewRows().size(), SampleDataSheetModel::previewRowCount);

    SampleDataSheetModel missing(*shop.workspace, QStringLiteral("Invoices"));
    missing.load();
    // The unknown name is kept rather than replaced by the first table. chosen() can therefore be
    // filled while chosenTable() is empty, and callers have to test chosenTable() before they use
    // the table.
    EXPECT_EQ(missing.chosen(), QStringLiteral("Invoices"));
    EXPECT_FALSE(missing.chosenTable());
    EXPECT_TRUE(missing.previewColumns().isEmpty());
    EXPECT_TRUE(missing.previewRows().isEmpty());
}

TEST(SampleDataSheetModel, WithoutVisibleTablesThereIsNothingToChooseOrWrite)
{
    ProjectWorkspace workspace{memoryProject()};
    // An empty schema is set explicitly, so the result does not depend on what memoryProject()
    // brings along.
    workspace.setSchema(Schema());
    SampleDataSheetModel model(workspace, std::nullopt);
    model.load();
    EXPECT_TRUE(model.tables().isEmpty());
    EXPECT_TRUE(model.chosen().isEmpty());
    EXPECT_FALSE(model.chosenTable());
    EXPECT_EQ(model.footer(), QStringLiteral("Nothing to write — every table is set to nought."));
    EXPECT_FALSE(model.isFillEnabled());
}

TEST(SampleDataSheetModel, TheFooterCountsRowsAndTablesToFill)
{
    struct Case {
        Counts counts;
        QString footer;
    };
    // A count of 0 stays in the plan but does not count as a table, so A = 25 with B = 0 reads "1
    // table". Rows and tables take their singular separately. In the last case each count is
    // already above the signed 32-bit limit of 2147483647.
    const QList<Case> cases = {
        {{}, QStringLiteral("Nothing to write — every table is set to nought.")},
        {{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}}, QStringLiteral("Nothing to write — every table is set to nought.")},
        {{{QStringLiteral("A"), 1}}, QStringLiteral("Writes 1 row across 1 table, parents first.")},
        {{{QStringLiteral("A"), 25}, {QStringLiteral("B"), 0}}, QStringLiteral("Writes 25 rows across 1 table, parents first.")},
        {{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}}, QStringLiteral("Writes 2 rows across 2 tables, parents first.")},
        // Totals are counted in 64 bits.
        {{{QStringLiteral("A"), 3000000000}, {QStringLiteral("B"), 3000000000}},
         QStringLiteral("Writes 6000000000 rows across 2 tables, parents first.")},
    };
    for (const Case &entry : cases) {
        ProjectWorkspace workspace{memoryProject()};
        SampleDataSheetModel model(workspace, std::nullopt);
        // load() is not called, so the counts set here are the whole plan and the names A and B
        // need no table behind them.
        for (auto it = entry.counts.cbegin(); it != entry.counts.cend(); ++it)
            model.setPlannedCount(it.key(), it.value());
        EXPECT_EQ(model.footer(), entry.footer) << entry.footer.toStdString();
        // The button follows the total: one planned row is enough to enable filling, and a plan of
        // zeros disables it.
        EXPECT_EQ(model.isFillEnabled(), model.total() >= 1);
    }
}

TEST(SampleDataSheetModel, PlannedCountsAreNeverNegativeAndHaveNoUpperBound)
{
    // Each pair is the number typed and the number stored. Only the lower end is cut, so -5
    // becomes 0 while 250000 passes through unchanged.
    const QList<std::pair<qint64, qint64>> cases = {{-5, 0}, {0, 0}, {25, 25}, {250000, 250000}};
    ProjectWorkspace workspace{memoryProject()};
    SampleDataSheetModel model(workspace, std::nullopt);
    for (const auto &[typed, stored] : cases) {
        model.setPlannedCount(QStringLiteral("Orders"), typed);
        EXPECT_EQ(model.plannedCount(QStringLiteral("Orders")), stored) << typed;
    }
    // A table without a planned count reads as 0, so callers need not check for the name first.
    EXPECT_EQ(model.plannedCount(QStringLiteral("Nowhere")), 0);
}

// Only exactly 1 takes the singular; 0 is worded like 425. The functions are static and get the
// count passed in, so no project is needed here.
TEST(SampleDataSheetModel, CountedTextsTakeTheSingularForOne)
{
    struct Case {
        qint64 count;
        QString alreadyThere, alreadyIn, button, question;
    };
    const QList<Case> cases = {
        {1, QStringLiteral("1 already there"), QStringLiteral("1 row already in this table. Filling adds to them."),
         QStringLiteral("Empty “Orders” — 1 row"),
         QStringLiteral("1 row will be deleted, with any documents on them. This cannot be undone.")},
        {0, QStringLiteral("0 already there"), QStringLiteral("0 rows already in this table. Filling adds to them."),
         QStringLiteral("Empty “Orders” — 0 rows"),
         QStringLiteral("0 rows will be deleted, with any documents on them. This cannot be undone.")},
        {425, QStringLiteral("425 already there"), QStringLiteral("425 rows already in this table. Filling adds to them."),
         QStringLiteral("Empty “Orders” — 425 rows"),
         QStringLiteral("425 rows will be deleted, with any documents on them. This cannot be undone.")},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(SampleDataSheetModel::alreadyThereText(entry.count), entry.alreadyThere);
        EXPECT_EQ(SampleDataSheetModel::alreadyInTableText(entry.count), entry.alreadyIn);
        EXPECT_EQ(SampleDataSheetModel::emptyButtonTitle(QStringLiteral("Orders"), entry.count), entry.button);
        EXPECT_EQ(SampleDataSheetModel::emptyQuestionText(entry.count), entry.question);
    }
}

TEST(SampleDataSheetModel, ThePreviewFollowsTheSeedAndRepeatsForTheSameOne)
{
    ShopWithOrders shop;
    SampleDataSheetModel model(*shop.workspace, QStringLiteral("Customers"));
    model.load();
    EXPECT_EQ(model.previewColumns(), QStringList{QStringLiteral("name")});
    const QList<QMap<QString, QString>> first = model.previewRows();
    ASSERT_EQ(first.size(), SampleDataSheetModel::previewRowCount);
    // Asking a second time without touching the seed must give the same rows, so reading the
    // preview may not use up any random state.
    EXPECT_EQ(model.previewRows(), first);

    // The draw is random, so the test repeats it and checks the range, 1 to 9999999, instead of a
    // value.
    for (int draw = 0; draw < 20; ++draw) {
        model.drawSeed();
        EXPECT_GE(model.plan().seed, 1u);
        EXPECT_LE(model.plan().seed, 9999999u);
    }
    // This seed must bring back the rows shown straight after load(), whatever was drawn in
    // between. It lies above 9999999, so drawSeed() cannot produce it, yet setSeed() has to accept
    // it.
    model.setSeed(20260826);
    EXPECT_EQ(model.previewRows(), first);
    model.setSeed(7);
    EXPECT_NE(model.previewRows(), first);
}

TEST(SampleDataSheetModel, FillWritesThePlanTwiceAndTheCountsFollow)
{
    ShopWithOrders shop;
    SampleDataSheetModel model(*shop.workspace, std::nullopt);
    model.load();
    EXPECT_EQ(model.existingCount(QStringLiteral("Orders")), 0);

    ASSERT_TRUE(model.fill()) << model.problem().value_or(QString()).toStdString();
    EXPECT_EQ(shop.console().last(), QStringLiteral("Wrote 425 sample rows."));
    // Two separate counts must be fresh after a fill: the model's own existing() and the
    // workspace's recordCounts().
    EXPECT_EQ(model.existing(), (Counts{{QStringLiteral("Customers"), 25}, {QStringLiteral("Orders"), 400}}));
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Orders")), 400);
    EXPECT_FALSE(model.isBusy());

    // Unique values continue after the rows already there, so a second fill succeeds.
    ASSERT_TRUE(model.fill()) << model.problem().value_or(QString()).toStdString();
    // A fill adds the planned rows again and replaces nothing: 25 + 25 = 50 and 400 + 400 = 800.
    EXPECT_EQ(model.existing(), (Counts{{QStringLiteral("Customers"), 50}, {QStringLiteral("Orders"), 800}}));
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Customers")), 50);
    EXPECT_FALSE(model.problem());
}

TEST(SampleDataSheetModel, AFillRefusedForACircleChangesNoCount)
{
    // The circle exists only in the workspace's schema; it is added after the save. Counting rows
    // in the database therefore still works, while ordering the tables for a fill does not.
    ShopWithOrders shop(true);
    SampleDataSheetModel model(*shop.workspace, std::nullopt);
    model.load();
    const Counts before = shop.counts();
    const QStringList consoleBefore = shop.console();

    EXPECT_FALSE(model.fill());
    ASSERT_TRUE(model.problem());
    // Only the beginning is compared, which leaves the list of tables after the colon open.
    EXPECT_TRUE(model.problem()->startsWith(
        QStringLiteral("These tables point at each other in a circle, so there is no order in which they can be filled: ")))
        << model.problem()->toStdString();
    EXPECT_EQ(shop.counts(), before);
    EXPECT_EQ(model.existing(), before);
    EXPECT_EQ(shop.console(), consoleBefore);
    EXPECT_FALSE(model.isBusy());
    // The problem stays set after the failed fill until it is cleared explicitly.
    model.clearProblem();
    EXPECT_FALSE(model.problem());
}

TEST(SampleDataSheetModel, EmptyingAsksFirstAndOnlyEmptyDeletes)
{
    ShopWithOrders shop;
    SampleDataSheetModel model(*shop.workspace, std::nullopt);
    model.load();
    ASSERT_TRUE(model.fill());
    const QStringList consoleBefore = shop.console();

    // The answer is an index into the question's buttons, so 1 is Cancel and 0 is Empty.
    shop.fakes.dialogs->answerWithButton(1);
    EXPECT_FALSE(model.empty(QStringLiteral("Orders")));
    ASSERT_EQ(shop.fakes.dialogs->requests.size(), 1);
    // This reference points into the list of requests. It is read before the second empty() below,
    // which asks again and adds to that list.
    const AlertRequest &question = shop.fakes.dialogs->requests.first();
    EXPECT_EQ(question.style, AlertRequest::Style::warning);
    EXPECT_EQ(question.message, QStringLiteral("Empty “Orders”?"));
    EXPECT_EQ(question.informativeText,
              QStringLiteral("400 rows will be deleted, with any documents on them. This cannot be undone."));
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Empty"), QStringLiteral("Cancel")}));
    EXPECT_EQ(shop.counts().value(QStringLiteral("Orders")), 400);
    EXPECT_EQ(shop.console(), consoleBefore);

    shop.fakes.dialogs->answerWithButton(0);
    EXPECT_TRUE(model.empty(QStringLiteral("Orders")));
    EXPECT_EQ(shop.console().last(), QStringLiteral("Emptied “Orders” — 400 rows."));
    EXPECT_EQ(model.existingCount(QStringLiteral("Orders")), 0);
    // The same zero is checked in three places: the model's count, the database itself and the
    // workspace's record counts. Customers must keep its 25 rows although Orders pointed at them.
    EXPECT_EQ(shop.counts().value(QStringLiteral("Orders")), 0);
    EXPECT_EQ(shop.counts().value(QStringLiteral("Customers")), 25);
    EXPECT_EQ(shop.workspace->recordCounts().value(QStringLiteral("Orders")), 0);
    EXPECT_FALSE(model.isEmptyEnabled(QStringLiteral("Orders")));
    EXPECT_TRUE(model.isEmptyEnabled(QStringLiteral("Customers")));
}
