/*
 * Checks what a person gets to read and decide before a migration: the sentence for each step, the
 * summary of a plan, the height given to that summary, and the consent texts with their answer.
 * Steps are made by hand and put straight into plans, so no planner is involved. The texts are
 * compared exactly, which means a change of wording has to be made here too.
 */
#include "Migration/MigrationConsent.h"
#include "Migration/MigrationPlan.h"
#include "MigrationFixtures.h"
#include "Support/RuntimeText.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(MigrationPlan, EveryStepHasItsSentence)
{
    // Each step is paired with its full sentence. The two createIndex rows differ in their number
    // of columns: one column reads “Customer.name”, several are joined with a comma after a single
    // table name.
    const struct {
        MigrationStep step;
        const char *sentence;
    } cases[] = {
        {MigrationStep::createTable(QStringLiteral("Customer")), "Create table “Customer”."},
        {MigrationStep::dropTable(QStringLiteral("Customer")), "Delete table “Customer” and all of its records."},
        {MigrationStep::renameTable(QStringLiteral("A"), QStringLiteral("B")), "Rename table “A” to “B”."},
        {MigrationStep::addColumn(QStringLiteral("Customer"), field({QStringLiteral("Email")})), "Add field “Email” to “Customer”."},
        {MigrationStep::renameColumn(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b")), "Rename field “a” to “b” in “T”."},
        {MigrationStep::dropColumn(QStringLiteral("T"), QStringLiteral("c")), "Remove field “c” from “T” and discard its values."},
        {MigrationStep::rebuildTable(QStringLiteral("T"), QStringLiteral("its relationships changed"), {}),
         "Rebuild table “T”: its relationships changed"},
        {MigrationStep::createIndex({QStringLiteral("i"), QStringLiteral("Customer"), {QStringLiteral("name")}, false}), "Index Customer.name."},
        {MigrationStep::createIndex({QStringLiteral("i"), QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, false}), "Index T.a, b."},
        {MigrationStep::dropIndex(QStringLiteral("index_T_on_a")), "Remove index “index_T_on_a”."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.step.description(), QString::fromUtf8(c.sentence));
}

TEST(MigrationPlan, DestructivenessEmptinessAndSummary)
{
    // A mapping lists target, source, cast and fallback in that order. `keep` copies column a with
    // a fallback but no cast, and loses nothing; `cast` converts to INTEGER, and that alone makes
    // the rebuild destructive.
    const MigrationStep keep = MigrationStep::rebuildTable(QStringLiteral("T"), QStringLiteral("r"),
                                                           {{QStringLiteral("a"), QStringLiteral("a"), {}, QStringLiteral("''")}});
    const MigrationStep cast = MigrationStep::rebuildTable(
        QStringLiteral("T"), QStringLiteral("r"), {{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("INTEGER")}});
    EXPECT_FALSE(keep.isDestructive());
    EXPECT_TRUE(cast.isDestructive());
    EXPECT_TRUE(MigrationStep::dropTable(QStringLiteral("T")).isDestructive());
    EXPECT_TRUE(MigrationStep::dropColumn(QStringLiteral("T"), QStringLiteral("c")).isDestructive());
    EXPECT_FALSE(MigrationStep::addColumn(QStringLiteral("T"), field({QStringLiteral("c")})).isDestructive());

    MigrationPlan plan{{keep}, {}, 1, 2};
    EXPECT_FALSE(plan.isDestructive());
    // One destructive step is enough to make the whole plan destructive, whatever stands before
    // it.
    plan.steps.append(cast);
    EXPECT_TRUE(plan.isDestructive());
    EXPECT_EQ(plan.summary(), QStringLiteral("• Rebuild table “T”: r\n• Rebuild table “T”: r"));

    // Emptiness depends on the steps alone: with a warning but no step, the summary is the fixed
    // sentence and the warning does not appear in it.
    const MigrationPlan onlyWarnings{{}, {QStringLiteral("w")}, 1, 2};
    EXPECT_TRUE(onlyWarnings.isEmpty());
    EXPECT_EQ(onlyWarnings.summary(), QStringLiteral("The database structure is already up to date."));

    // Both steps read the same in the summary, yet swapping them makes the plans unequal, so
    // equality covers the order of steps and their column mappings and not just their text.
    MigrationPlan reversed = plan;
    std::swap(reversed.steps[0], reversed.steps[1]);
    EXPECT_NE(reversed, plan);
    EXPECT_EQ(MigrationPlan(plan), plan);
}

TEST(MigrationConsent, SummaryTextsAndHeight)
{
    const MigrationStep a = MigrationStep::createTable(QStringLiteral("A"));
    const MigrationStep b = MigrationStep::dropIndex(QStringLiteral("i"));
    const QString two = MigrationConsent::summary({{a, b}, {}, 1, 2});
    EXPECT_EQ(two, QStringLiteral("• Create table “A”.\n• Remove index “i”."));
    // The expected heights fit lines × line height + 12, kept between 44 and 180, with 16 as the
    // line height when none is given. Two lines give 2 × 16 + 12 = 44; the warned text below has
    // three, counting the blank one, and gives 60.
    EXPECT_EQ(MigrationConsent::summaryHeight(two), 44);

    const QString warned = MigrationConsent::summary({{a}, {QStringLiteral("Careful.")}, 1, 2});
    EXPECT_EQ(warned, QStringLiteral("• Create table “A”.\n\n⚠ Careful."));
    EXPECT_EQ(MigrationConsent::summaryHeight(warned), 60);

    // Twenty steps would need 20 × 16 + 12 = 332, so the upper limit of 180 applies. The same plan
    // is handed to the consent callbacks at the end.
    MigrationPlan many{{}, {}, 1, 2};
    for (int i = 0; i < 20; ++i)
        many.steps.append(a);
    EXPECT_EQ(MigrationConsent::summaryHeight(MigrationConsent::summary(many)), 180);
    // A view that counts its shown lines, with a font of its own.
    EXPECT_EQ(MigrationConsent::summaryHeight(5, 18), 102);
    // One line would come to 30 and is raised to 44; ten lines would come to 192 and are cut to
    // 180.
    EXPECT_EQ(MigrationConsent::summaryHeight(1, 18), 44);
    EXPECT_EQ(MigrationConsent::summaryHeight(10, 18), 180);

    // The language stays in force for later calls, so it is set before texts are compared and put
    // back to English after the German check.
    RuntimeText::use(RuntimeText::Language::english);
    EXPECT_EQ(MigrationConsent::messageText(QStringLiteral("Shop")), QStringLiteral("Shop needs to update its data."));
    EXPECT_TRUE(MigrationConsent::informativeText(false).endsWith(QStringLiteral("After the update, older versions cannot open this data any more.")));
    EXPECT_TRUE(MigrationConsent::informativeText(true).endsWith(QStringLiteral("Afterwards, the application will update its records.")));
    EXPECT_EQ(MigrationConsent::buttonTitles(), (QStringList{QStringLiteral("Update the Data"), QStringLiteral("Quit")}));

    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(MigrationConsent::messageText(QStringLiteral("Shop")), QStringLiteral("Shop muss seine Daten aktualisieren."));
    RuntimeText::use(RuntimeText::Language::english);

    // These answer without showing a dialog, so the test can run unattended and still see that the
    // callback passes the answer on unchanged.
    MigrationConsent::FixedAnswer no(false);
    MigrationConsent::FixedAnswer yes(true);
    EXPECT_FALSE(MigrationConsent::callback(no, QStringLiteral("Shop"), false)(many));
    EXPECT_TRUE(MigrationConsent::callback(yes, QStringLiteral("Shop"), false)(many));
}
