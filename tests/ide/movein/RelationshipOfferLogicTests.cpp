/*
 * Checks the wording and the selection rules behind the relationship offer without opening a sheet
 * or a project. Two helpers build candidates by hand, and the tests wrap them in an offer, give
 * that to the logic and read back its count, button title and chosen list. The selection is state
 * inside the logic object, so the order of the calls matters within a test. The sentences about a
 * single candidate are static and need no such object.
 */
#include "MoveInTestSupport.h"

#include "movein/RelationshipOfferLogic.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Target field, row count and both link names are fixed, and the expected sentences below quote
// them: 12 records, “number”, customer, Invoices.
RelationshipFinder::Candidate candidate(const QString &from, const QString &field, const QString &to,
                                        qint64 distinct = 5)
{
    RelationshipFinder::Candidate made;
    made.fromTable = from;
    made.fromField = field;
    made.toTable = to;
    made.toField = QStringLiteral("number");
    made.matchedRows = 12;
    made.distinctValues = distinct;
    made.nameFromMany = QStringLiteral("customer");
    made.nameFromOne = QStringLiteral("Invoices");
    return made;
}

// Fields f0 to f4 with 9, 8, 7, 6 and 5 different values, so the list already runs from most to
// least.
RelationshipOffer fiveCandidates()
{
    QList<RelationshipFinder::Candidate> list;
    for (int i = 0; i < 5; ++i)
        list.append(candidate(QStringLiteral("Invoices"), QStringLiteral("f%1").arg(i), QStringLiteral("Customers"), 9 - i));
    return RelationshipOffer::make(QStringLiteral("Invoices"), list);
}

} // namespace

// Nothing is ticked until preselect runs. From three ticked, taking two away leaves one and the
// singular title; taking the last leaves none, which is plural again and cannot be created.
TEST(RelationshipOfferLogic, TheFirstThreeStartTickedAndTheCountAndTitleFollow)
{
    RelationshipOfferLogic logic(fiveCandidates());
    EXPECT_EQ(logic.countText(), QStringLiteral("0 of 5 selected"));
    logic.preselect();
    // A reference into the logic's own offer, valid only as long as the logic lives.
    const QList<RelationshipFinder::Candidate> &all = logic.offer().candidates;
    EXPECT_TRUE(logic.isAccepted(all[0]));
    EXPECT_TRUE(logic.isAccepted(all[2]));
    EXPECT_FALSE(logic.isAccepted(all[3]));
    EXPECT_FALSE(logic.isAccepted(all[4]));
    EXPECT_EQ(logic.countText(), QStringLiteral("3 of 5 selected"));
    EXPECT_EQ(logic.createTitle(), QStringLiteral("Create Relationships"));

    logic.setAccepted(all[0], false);
    logic.setAccepted(all[1], false);
    EXPECT_EQ(logic.createTitle(), QStringLiteral("Create Relationship"));
    EXPECT_EQ(logic.countText(), QStringLiteral("1 of 5 selected"));
    logic.setAccepted(all[2], false);
    EXPECT_EQ(logic.createTitle(), QStringLiteral("Create Relationships"));
    EXPECT_FALSE(logic.canCreate());
    EXPECT_EQ(logic.countText(), QStringLiteral("0 of 5 selected"));

    // One candidate alone starts ticked.
    RelationshipOfferLogic one(RelationshipOffer::make(QStringLiteral("Invoices"), {all[0]}));
    one.preselect();
    EXPECT_EQ(one.countText(), QStringLiteral("1 of 1 selected"));
    EXPECT_EQ(one.createTitle(), QStringLiteral("Create Relationship"));
}

// Without preselect the selection starts empty, so the result holds just these three. Ticked as 4,
// 0, 2, they come back as 0, 2, 4.
TEST(RelationshipOfferLogic, TheChosenComeInTheOffersOrderNotTheTickingOrder)
{
    RelationshipOfferLogic logic(fiveCandidates());
    const QList<RelationshipFinder::Candidate> &all = logic.offer().candidates;
    logic.setAccepted(all[4], true);
    logic.setAccepted(all[0], true);
    logic.setAccepted(all[2], true);
    EXPECT_EQ(logic.chosen(), (QList<RelationshipFinder::Candidate>{all[0], all[2], all[4]}));
}

TEST(RelationshipOfferLogic, TheDetailLinesSpellOutTheEvidence)
{
    RelationshipFinder::Candidate link = candidate(QStringLiteral("Invoices"), QStringLiteral("customerNo"),
                                                   QStringLiteral("Customers"));
    EXPECT_EQ(RelationshipOfferLogic::title(RelationshipOffer::make(QStringLiteral("Invoices"), {link})),
              QStringLiteral("“Invoices” looks connected to your other tables"));
    EXPECT_EQ(RelationshipOfferLogic::evidenceLine(link),
              QStringLiteral("Every value of “customerNo” is a “number” of Customers."));
    // The variable comes from the table name, Invoices giving invoice, and the rest from the
    // link's two names.
    EXPECT_EQ(RelationshipOfferLogic::exampleLine(link),
              QStringLiteral("invoice.customer.name   ·   customer.Invoices.count()"));
    EXPECT_EQ(RelationshipOfferLogic::statisticsLine(link), QStringLiteral("12 records would be linked · 5 different Customers"));
    // The part about empty rows appears only once there are some; the line before had none.
    link.emptyRows = 3;
    EXPECT_EQ(RelationshipOfferLogic::statisticsLine(link),
              QStringLiteral("12 records would be linked · 3 have no value and stay unlinked · 5 different Customers"));

    // The endings tried are ies to y, and es dropped after x and ss. Class keeps its double s, and
    // names without a plural s are only put in lower case.
    const struct {
        const char *table;
        const char *variable;
    } names[] = {{"Categories", "category"}, {"Boxes", "box"}, {"Addresses", "address"},
                 {"Class", "class"},         {"Person", "person"}, {"Kunden", "kunden"}};
    for (const auto &each : names) {
        link.fromTable = QString::fromUtf8(each.table);
        // The dot belongs to the comparison: “box.” would not match a line starting with “boxes.”.
        EXPECT_TRUE(RelationshipOfferLogic::exampleLine(link).startsWith(QString::fromUtf8(each.variable) + u'.'))
            << each.table;
    }
}
