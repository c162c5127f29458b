/*
 * Checks how a record answers from its own values, when it asks its session for more, and how it
 * describes itself in the console. A record holds its session weakly, so tests run it with a live
 * session, without one, and after the session is gone. The test database counts how often a
 * picture is loaded, which makes the caching visible. Further tests cover the cache of related
 * records, which must not keep them alive, and the ids found in loosely typed values.
 */
#include "Data/BrevastolRecord.h"
#include "Data/RecordIdentity.h"
#include "Data/RecordReference.h"
#include "ShopDatabase.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Fixed so that the short form in the descriptions, its first eight digits 0f1e2d3c, is known in
// advance.
const QUuid fixedId = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));

// Builds a record that counts as already stored. Left out, the session is an empty weak pointer
// and the record has only its values to work with.
RecordPointer saved(const QString &table, QHash<QString, SQLiteValue> values, std::weak_ptr<RecordSession> session = {})
{
    return std::make_shared<BrevastolRecord>(table, fixedId, std::move(values), false, std::move(session));
}

} // namespace

TEST(BrevastolRecord, ChangedColumns)
{
    const auto record = saved(QStringLiteral("Order"), {{QStringLiteral("total"), SQLiteValue::real(1.0)},
                                                        {QStringLiteral("note"), text(QStringLiteral("a"))}});
    EXPECT_FALSE(record->hasUnsavedChanges());
    record->setStoredValue(text(QStringLiteral("a")), QStringLiteral("note"));
    EXPECT_TRUE(record->changedColumns.isEmpty()) << "the same value is no change";
    EXPECT_FALSE(record->hasUnsavedChanges());

    // Values are compared with their kind, so an equal number of another kind is a change and will
    // be saved.
    record->setStoredValue(integer(1), QStringLiteral("total"));
    EXPECT_EQ(record->changedColumns, QSet<QString>{QStringLiteral("total")}) << "integer 1 is not real 1.0";
    EXPECT_TRUE(record->hasUnsavedChanges());
    // The column was not among the values, and a missing one reads as null. Setting null must
    // still be recorded, since the stored value is unknown and may be something else.
    record->setStoredValue(SQLiteValue(), QStringLiteral("number"));
    EXPECT_TRUE(record->changedColumns.contains(QStringLiteral("number"))) << "a column never read always changes";

    EXPECT_EQ(record->storedValue(QStringLiteral("missing")), SQLiteValue());
    // Asking for a missing column must not add it to the values, or a later change to null would
    // look like no change.
    EXPECT_FALSE(record->values.contains(QStringLiteral("missing")));

    // A new record has something to save even with no changed column, because its row does not
    // exist yet.
    const BrevastolRecord fresh(QStringLiteral("Order"), QUuid::createUuid(), {}, true);
    EXPECT_TRUE(fresh.hasUnsavedChanges());
    EXPECT_EQ(fresh.relationshipsBuiltAt, -1);
    EXPECT_FALSE(fresh.isDeleted);
}

TEST(BrevastolRecord, PicturesAreLoadedOnceUntilTheNextSave)
{
    const auto database = TestDatabase::make();
    const QUuid ann = database->insert(QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                                                    {QStringLiteral("photo"), SQLiteValue::blob("PNG")}});
    const RecordPointer record = database->records(Query(QStringLiteral("Customer"))).first();
    ASSERT_EQ(record->id(), ann);
    EXPECT_FALSE(record->values.contains(QStringLiteral("photo"))) << "record queries leave pictures out";

    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("PNG"));
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("PNG"));
    // Two reads cost one load: the first fetches the picture and the second uses the copy.
    EXPECT_EQ(database->attachmentLoads, 1);
    EXPECT_EQ(record->storedValue(QStringLiteral("name")), text(QStringLiteral("Ann")));
    EXPECT_EQ(record->storedValue(QStringLiteral("createdAt")).kind(), SQLiteValue::Kind::text);
    EXPECT_EQ(database->attachmentLoads, 1) << "other columns never ask";

    record->forgetLoadedAttachments(); // what a save does
    // The result is ignored; the read is there for the load it causes, which shows that the copy
    // was dropped.
    record->storedValue(QStringLiteral("photo"));
    EXPECT_EQ(database->attachmentLoads, 2);

    // A changed picture reads back as it was set, not as it is stored, until it is saved;
    // a cleared one reads back as nothing.
    record->setStoredValue(SQLiteValue::blob("GIF"), QStringLiteral("photo"));
    EXPECT_TRUE(record->changedColumns.contains(QStringLiteral("photo")));
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("GIF"));
    record->setStoredValue(SQLiteValue(), QStringLiteral("photo"));
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue());
    EXPECT_EQ(database->attachmentLoads, 2) << "a changed picture is never loaded";
    record->setStoredValue(SQLiteValue::blob("GIF"), QStringLiteral("photo"));
    EXPECT_EQ(record->values.value(QStringLiteral("photo")), SQLiteValue::blob("GIF"));

    // Once the change is taken back or saved, the stored value is what counts again.
    record->changedColumns.clear();
    // Clearing the set by hand stands for taking the change back. The values still hold GIF, but
    // for an unchanged picture they do not count, so PNG comes from the database. The third load
    // shows that the copy fetched before the change is not reused.
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("PNG"));
    EXPECT_EQ(database->attachmentLoads, 3);

    // This record has a live session, yet it is new and has no row to load from, so even a null
    // picture is answered from the values.
    BrevastolRecord fresh(QStringLiteral("Customer"), QUuid::createUuid(), {{QStringLiteral("photo"), SQLiteValue()}}, true,
                          database);
    EXPECT_EQ(fresh.storedValue(QStringLiteral("photo")), SQLiteValue());
    fresh.setStoredValue(SQLiteValue::blob("new"), QStringLiteral("photo"));
    EXPECT_EQ(fresh.storedValue(QStringLiteral("photo")), SQLiteValue::blob("new"));
    record->isDeleted = true;
    // The values kept GIF from the change above, and a deleted record answers with that although
    // the database holds PNG.
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("GIF"));
    EXPECT_EQ(database->attachmentLoads, 3) << "new and deleted records answer from their values";
}

TEST(BrevastolRecord, WithoutItsSessionItWorksOnItsValues)
{
    // Declared outside the block so that it outlives the database. The record's weak pointer must
    // not prolong the session, which the expiry check below confirms.
    RecordPointer record;
    {
        const auto database = TestDatabase::make();
        record = saved(QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                                    {QStringLiteral("photo"), SQLiteValue::blob("x")}},
                       database);
        EXPECT_EQ(record->consoleDescription(), QStringLiteral("Customer “Ann” (0f1e2d3c…)"));
    }
    EXPECT_TRUE(record->session.expired());
    EXPECT_EQ(record->storedValue(QStringLiteral("photo")), SQLiteValue::blob("x"));
    // The name is still among the values, but without the session it no longer appears in the
    // description.
    EXPECT_EQ(record->consoleDescription(), QStringLiteral("Customer (0f1e2d3c…)"));
}

TEST(BrevastolRecord, ConsoleDescription)
{
    const auto database = TestDatabase::make();
    // The flags can be combined: a record that is both deleted and changed is marked only as
    // deleted.
    struct Case {
        QString table;
        QHash<QString, SQLiteValue> values;
        bool isNew;
        bool deleted;
        bool changed;
        QString expected;
    };
    // Text and numbers appear in quotes as the label. An empty text or a blob gives none, and the
    // description does not move on to another column: with an empty name, Oslo is not shown. The
    // label is the name for a customer and the note for an order, and a name in the table Gone is
    // not shown at all.
    const QList<Case> cases{
        {QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Ann"))}}, false, false, false,
         QStringLiteral("Customer “Ann” (0f1e2d3c…)")},
        {QStringLiteral("Customer"), {{QStringLiteral("name"), integer(42)}}, false, false, true,
         QStringLiteral("Customer “42” (0f1e2d3c…) [changed]")},
        {QStringLiteral("Customer"), {{QStringLiteral("name"), SQLiteValue::real(2.5)}}, true, false, false,
         QStringLiteral("Customer “2.5” (0f1e2d3c…) [unsaved]")},
        {QStringLiteral("Customer"), {{QStringLiteral("name"), text(QString())}, {QStringLiteral("city"), text(QStringLiteral("Oslo"))}},
         false, true, true, QStringLiteral("Customer (0f1e2d3c…) [deleted]")},
        {QStringLiteral("Customer"), {{QStringLiteral("name"), SQLiteValue::blob("b")}}, false, false, false,
         QStringLiteral("Customer (0f1e2d3c…)")},
        {QStringLiteral("Order"), {{QStringLiteral("note"), text(QStringLiteral("rush"))}}, false, false, false,
         QStringLiteral("Order “rush” (0f1e2d3c…)")},
        {QStringLiteral("Region"), {}, false, false, false, QStringLiteral("Region (0f1e2d3c…)")},
        {QStringLiteral("Gone"), {{QStringLiteral("name"), text(QStringLiteral("x"))}}, false, false, false,
         QStringLiteral("Gone (0f1e2d3c…)")},
    };
    for (const Case &c : cases) {
        const auto record = std::make_shared<BrevastolRecord>(c.table, fixedId, c.values, c.isNew, database);
        record->isDeleted = c.deleted;
        // Only the presence of a changed column matters for the mark; city needs no value.
        if (c.changed)
            record->changedColumns.insert(QStringLiteral("city"));
        EXPECT_EQ(record->consoleDescription(), c.expected);
    }
    EXPECT_EQ(BrevastolRecord(QStringLiteral("Counter"), fixedId, {}, true).consoleDescription(),
              QStringLiteral("Counter (0f1e2d3c…) [unsaved]"));
}

TEST(BrevastolRecord, RelationshipCache)
{
    const auto record = saved(QStringLiteral("Order"), {});
    const auto other = saved(QStringLiteral("Customer"), {});
    record->resolvedRelationships.insert(QStringLiteral("customer"), RelationshipCacheEntry::toOne(other));
    record->resolvedRelationships.insert(QStringLiteral("tags"), RelationshipCacheEntry::toMany({}));
    record->relationshipsBuiltAt = 4;
    EXPECT_TRUE(record->resolvedRelationships.value(QStringLiteral("customer")).isToOne());
    // The local variable is the sole owner, so the cache entry holds a weak reference. Two related
    // records that cached each other strongly would never be freed.
    EXPECT_EQ(other.use_count(), 1) << "the cache does not keep its records alive";
    EXPECT_EQ(record->resolvedRelationships.value(QStringLiteral("customer")).toOneRecord(), other);
    // An empty list is a valid answer, not a miss, so a record without tags need not be looked up
    // again.
    EXPECT_EQ(record->resolvedRelationships.value(QStringLiteral("tags")).toManyRecords(), QList<RecordPointer>());
    record->forgetRelationships();
    EXPECT_TRUE(record->resolvedRelationships.isEmpty());
    // Back to the value a new record starts with, so the emptied cache does not pass for one that
    // was built at count 4.
    EXPECT_EQ(record->relationshipsBuiltAt, -1);
}

// A cached record that is gone is a miss, not an answer of "none"; a lookup that found
// nothing stays an answer.
TEST(BrevastolRecord, RelationshipCacheEntriesOfRecordsThatAreGoneAnswerNothing)
{
    // Not const, unlike elsewhere, because the test lets go of these two records below while their
    // cache entries live on.
    auto customer = saved(QStringLiteral("Customer"), {});
    auto tag = saved(QStringLiteral("Tag"), {});
    const RelationshipCacheEntry one = RelationshipCacheEntry::toOne(customer);
    const RelationshipCacheEntry many = RelationshipCacheEntry::toMany({tag});
    const RelationshipCacheEntry none = RelationshipCacheEntry::toOne(nullptr);
    EXPECT_EQ(one, RelationshipCacheEntry::toOne(customer));
    EXPECT_FALSE(one == none);
    EXPECT_FALSE(one == many);
    customer.reset();
    tag.reset();
    // No value means that the lookup has to be repeated. The entry made from a null pointer
    // instead returns a value that holds a null record, meaning that none exists; callers must
    // keep the two apart.
    EXPECT_EQ(one.toOneRecord(), std::nullopt);
    EXPECT_EQ(many.toManyRecords(), std::nullopt);
    EXPECT_EQ(none.toOneRecord(), std::optional<RecordPointer>(RecordPointer()));
    // Asking an entry for the other kind of relationship also gives no value instead of a
    // converted one.
    EXPECT_EQ(one.toManyRecords(), std::nullopt);
    EXPECT_EQ(many.toOneRecord(), std::nullopt);
}

TEST(RecordIdentity, OnlyRecordsAndReferencesHaveIds)
{
    const RecordPointer record = saved(QStringLiteral("Order"), {});
    EXPECT_EQ(RecordIdentity::identifier(QVariant::fromValue(record)), fixedId);
    EXPECT_EQ(RecordIdentity::identifier(QVariant::fromValue(RecordReference(QStringLiteral("Order"), fixedId))), fixedId);
    // A typed but null record pointer must be caught before it is followed.
    EXPECT_EQ(RecordIdentity::identifier(QVariant::fromValue(RecordPointer())), std::nullopt);
    EXPECT_EQ(RecordIdentity::identifier(QVariant()), std::nullopt);
    // An id by itself, as a QUuid or as text, does not count as a record, so a value that merely
    // looks like an id is not taken for a relationship.
    EXPECT_EQ(RecordIdentity::identifier(QVariant::fromValue(fixedId)), std::nullopt);
    EXPECT_EQ(RecordIdentity::identifier(QVariant(fixedId.toString(QUuid::WithoutBraces))), std::nullopt);
    EXPECT_EQ(RecordIdentity::identifier(QVariant::fromValue(nullptr)), std::nullopt);
}
