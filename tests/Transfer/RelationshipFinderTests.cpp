/*
 * Checks how a link between two tables is found from their stored values and then built. The tests
 * open a database from a small shop schema and load five customers and some orders; candidates()
 * proposes links from that session, schema() turns one candidate into a changed schema and a
 * relationship, and RelationshipFinder::fill() links the rows. That last step needs a session
 * opened on the changed schema, with the rows already in it.
 */
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"
#include "Transfer/Import/RelationshipFinder.h"
#include "TransferSessionSupport.h"

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Passing false drops uniqueness from the customer number alone; the code field stays unique
// either way.
Schema shopSchema(bool unique = true)
{
    Schema schema;
    schema.tables.append(transferTable(QStringLiteral("Customers"),
                                       {transferField(QStringLiteral("number"), FieldType::integer, unique),
                                        transferField(QStringLiteral("code"), FieldType::text, true)}));
    schema.tables.append(transferTable(QStringLiteral("Orders"),
                                       {transferField(QStringLiteral("customerNo"), FieldType::integer),
                                        transferField(QStringLiteral("customerCode"), FieldType::text)}));
    return schema;
}

// Table and column names can't be bound as parameters, so they are quoted into the text, while the
// id and the value are bound.
void insert(DatabaseSession &session, const QString &table, const QString &column, const SQLiteValue &value)
{
    session.connection().execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(table)
                                     + QStringLiteral(" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", ")
                                     + quoteIdentifier(column) + QStringLiteral(") VALUES (?, '', '', 1, ?)"),
                                 {UUIDStorage::value(QUuid::createUuid()), value});
}

// A 0 in the list stands for an order without a customer and is stored as NULL. The text columns
// are left out of the INSERT, so just the number columns are given values to compare.
void fill(DatabaseSession &session, const QList<qint64> &orders)
{
    for (int i = 1; i <= 5; ++i)
        insert(session, QStringLiteral("Customers"), QStringLiteral("number"), SQLiteValue::integer(i));
    for (const qint64 number : orders)
        insert(session, QStringLiteral("Orders"), QStringLiteral("customerNo"),
               number ? SQLiteValue::integer(number) : SQLiteValue::null());
}

} // namespace

TEST(RelationshipFinderTest, ValuesAllFoundInAUniqueFieldMakeACandidate)
{
    TransferDatabase database(shopSchema());
    auto session = database.open();
    fill(*session, {1, 2, 2, 3, 0});
    const QList<RelationshipFinder::Candidate> found = RelationshipFinder::candidates(QStringLiteral("Orders"), *session, 1000);
    ASSERT_EQ(found.size(), 1);
    const RelationshipFinder::Candidate &candidate = found.first();
    EXPECT_EQ(candidate.id(), QStringLiteral("Orders.customerNo→Customers.number"));
    // Of the five orders 1, 2, 2, 3 and NULL, four match, one is empty, and the repeated 2 leaves
    // three distinct values.
    EXPECT_EQ(candidate.matchedRows, 4);
    EXPECT_EQ(candidate.emptyRows, 1);
    EXPECT_EQ(candidate.distinctValues, 3);
    EXPECT_EQ(candidate.nameFromMany, QStringLiteral("customer"));
    EXPECT_EQ(candidate.nameFromOne, QStringLiteral("Orders"));
    EXPECT_TRUE(RelationshipFinder::candidates(QStringLiteral("Orders"), *session, 0).isEmpty());
    EXPECT_TRUE(RelationshipFinder::candidates(QStringLiteral("Nothing"), *session, 10).isEmpty());
}

TEST(RelationshipFinderTest, OneMissingValueOrOneRepeatedValueFindsNothing)
{
    for (const QList<qint64> &orders : {QList<qint64>{1, 2, 9}, QList<qint64>{2, 2, 2}}) {
        TransferDatabase database(shopSchema());
        auto session = database.open();
        fill(*session, orders);
        EXPECT_TRUE(RelationshipFinder::candidates(QStringLiteral("Customers"), *session, 1000).isEmpty());
    }
    // The customer number isn't declared unique here, so orders that all match a customer still
    // aren't enough for a candidate.
    TransferDatabase database(shopSchema(false));
    auto session = database.open();
    fill(*session, {1, 2, 3});
    EXPECT_TRUE(RelationshipFinder::candidates(QStringLiteral("Orders"), *session, 1000).isEmpty());
}

TEST(RelationshipFinderTest, AcceptedCandidatesBecomeRelationshipsAndLinkTheirRows)
{
    TransferDatabase database(shopSchema());
    auto session = database.open();
    fill(*session, {1, 2, 2, 3, 0});
    // The list is a temporary, so the candidate has to be copied out of it, not held by reference.
    const RelationshipFinder::Candidate candidate =
        RelationshipFinder::candidates(QStringLiteral("Orders"), *session, 1000).first();
    Schema crowded = database.schema();
    // Orders now has a field called customer already, so the new name becomes customer2, both in
    // the relationship and in the id of the key field added last.
    crowded.tables[1].fields.append(transferField(QStringLiteral("customer")));
    const auto [schema, relationship] = RelationshipFinder::schema(candidate, crowded);
    EXPECT_EQ(relationship.name, QStringLiteral("Orders.customer2"));
    EXPECT_EQ(relationship.tableA, QStringLiteral("Customers"));
    EXPECT_EQ(relationship.tableB, QStringLiteral("Orders"));
    EXPECT_EQ(schema.tables.at(1).fields.last().id, QStringLiteral("relationship.Orders.customer2.key"));

    const auto [plain, link] = RelationshipFinder::schema(candidate, database.schema());
    TransferDatabase linked(plain);
    auto linkedSession = linked.open();
    // This is a second database, so the rows have to be inserted again. The order without a
    // customer isn't linked, hence 4 and not 5.
    fill(*linkedSession, {1, 2, 2, 3, 0});
    EXPECT_EQ(RelationshipFinder::fill(link, candidate, *linkedSession), 4);

    Schema revisions = database.schema();
    revisions.tables[0].name = QStringLiteral("Revisions");
    RelationshipFinder::Candidate toRevisions = candidate;
    toRevisions.toTable = QStringLiteral("Revisions");
    toRevisions.nameFromMany = QStringLiteral("revision");
    EXPECT_THROW(RelationshipFinder::schema(toRevisions, revisions), BrevastolError);
}
