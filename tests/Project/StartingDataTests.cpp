/*
 * Works out, from a schema and a choice of tables, which tables ship, which shipped tables refer
 * to ones left behind, and which remain unchosen. No database is involved; the answers come from
 * the schema alone. One schema with both kinds of relationship serves a table of cases, and a
 * variant with extra relationships checks the order and repetition of references. The last test
 * takes a choice through JSON and back and lists forms the reader refuses.
 */
#include "Project/StartingData.h"
#include "ProjectFixtures.h"
#include "Schema/JsonReader.h"
#include "Schema/SchemaBuilder.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Extent = StartingData::Extent;
using Dangling = StartingData::DanglingReference;

namespace {

// Customer 1—n Order, Order n—m Tag (through a link table), and Note on its own.
Schema startingShop()
{
    Schema schema;
    schema.version = 1;
    // The order of these names is the order in which the results are expected, whatever order a
    // choice was written in.
    for (const char *name : {"Customer", "Order", "Tag", "Note"})
        schema.tables.append(projectTable(QString::fromLatin1(name), {projectField(QStringLiteral("Name"))}));
    // The reference is held by Order. Choosing Order alone therefore leaves it dangling towards
    // Customer, while choosing Customer alone leaves nothing dangling.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customer"), QStringLiteral("Order"), QStringLiteral("customer"),
                                QStringLiteral("orders"), Relationship::DeleteRule::prevent, false);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Order"), QStringLiteral("Tag"), QStringLiteral("tags"),
                                 QStringLiteral("orders"));
    return schema;
}

QStringList names(const QList<Table> &tables)
{
    QStringList list;
    for (const Table &table : tables)
        list.append(table.name);
    return list;
}

// Turns table names into the identities the fixtures use, so "Tag" becomes "t.Tag". Names without
// a table in the schema are accepted, which the tests use for deleted tables.
StartingData only(const QStringList &tables)
{
    StartingData choice{Extent::only, {}};
    for (const QString &table : tables)
        choice.tableIdentities.insert(QStringLiteral("t.") + table);
    return choice;
}

} // namespace

TEST(StartingData, ShippedTablesDanglingReferencesAndUnchosenTables)
{
    const Schema schema = startingShop();
    const QString link = QStringLiteral("link_Order_tags");
    const struct {
        const char *what;
        StartingData choice;
        QStringList shipped;
        QList<Dangling> dangling;
        QStringList unselected;
    } cases[] = {
        {"nothing", StartingData(), {}, {}, {}},
        {"everything, link table included", {Extent::everything, {QStringLiteral("t.Note")}},
         {"Customer", "Order", "Tag", "Note", link}, {}, {}},
        {"only, nothing chosen", only({}), {}, {}, {"Customer", "Order", "Tag", "Note"}},
        {"only both ends of many-to-many", only({"Order", "Tag", "Customer"}), {"Customer", "Order", "Tag", link}, {},
         {"Note"}},
        {"only one end of many-to-many", only({"Tag", "Customer"}), {"Customer", "Tag"}, {{"Tag", "Order"}},
         {"Order", "Note"}},
        {"only the many side of one-to-many", only({"Order"}), {"Order"},
         {{"Order", "Customer"}, {"Order", "Tag"}}, {"Customer", "Tag", "Note"}},
        {"only the one side of one-to-many", only({"Customer"}), {"Customer"}, {}, {"Order", "Tag", "Note"}},
        {"an identity of a deleted table", only({"Note", "Gone"}), {"Note"}, {}, {"Customer", "Order", "Tag"}},
        // The link table cannot be chosen by itself.
        {"only a link table", {Extent::only, {QStringLiteral("relationship.Order.tags.link")}}, {}, {},
         {"Customer", "Order", "Tag", "Note"}},
    };
    // A link table ships only when both ends do. With Tag and Customer chosen, Order is missing,
    // so the link table stays out, Tag is reported as referring to Order, and Order and Note are
    // unchosen. The link table itself is not listed as unchosen, since a user cannot pick it.
    for (const auto &c : cases) {
        EXPECT_EQ(names(c.choice.tables(schema)), c.shipped) << c.what;
        EXPECT_EQ(c.choice.danglingReferences(schema), c.dangling) << c.what;
        EXPECT_EQ(names(c.choice.unselectedTables(schema)), c.unselected) << c.what;
    }
    EXPECT_TRUE(only({}).isEmpty());
}

TEST(StartingData, DanglingReferencesAreSortedAndKeepDuplicates)
{
    Schema schema = startingShop();
    // A second relationship between the same pair.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customer"), QStringLiteral("Order"), QStringLiteral("payer"),
                                QStringLiteral("paidOrders"), Relationship::DeleteRule::prevent, false);
    // Makes Customer refer to Note, which gives a second table something to dangle from.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Note"), QStringLiteral("Customer"), QStringLiteral("note"),
                                QStringLiteral("customers"), Relationship::DeleteRule::prevent, false);
    // The pairs are sorted by the referring table first. Both references from Order to Customer
    // are satisfied here, so only Note and Tag are left behind.
    EXPECT_EQ(only({"Order", "Customer"}).danglingReferences(schema),
              (QList<Dangling>{{"Customer", "Note"}, {"Order", "Tag"}}));
    // The customer and payer relationships both lead to Customer, so the same pair appears twice:
    // one entry per relationship, not per pair of tables.
    EXPECT_EQ(only({"Order"}).danglingReferences(schema),
              (QList<Dangling>{{"Order", "Customer"}, {"Order", "Customer"}, {"Order", "Tag"}}));
}

TEST(StartingData, AChoiceOfAMissingTableReadsAndWritesUnchanged)
{
    // Reading does not consult a schema, so the identity of a table that no longer exists is kept
    // instead of being dropped silently.
    const StartingData choice = only({"Gone"});
    const QJsonObject json = choice.toJson();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              QByteArray(R"({"extent":"only","tableIdentities":["t.Gone"]})"));
    EXPECT_EQ(StartingData::read(JsonReader(json)), choice);
    EXPECT_EQ(StartingData::read(JsonReader(StartingData().toJson())), StartingData());

    // Both keys are required, even with an empty list, and the extent must be a known text. An
    // unknown word and a number are refused alike.
    const char *refused[] = {R"({"extent": "some", "tableIdentities": []})", R"({"extent": "only"})",
                             R"({"tableIdentities": []})", R"({"extent": 1, "tableIdentities": []})"};
    for (const char *text : refused)
        EXPECT_THROW(StartingData::read(JsonReader(QJsonDocument::fromJson(text).object())), JsonReader::Failure) << text;
}
