// The session over its store: a session needs nothing of a database file, and its
// relationship caches follow the store's change notices.

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Data/RecordStore.h"
#include "SessionTestSupport.h"
#include "SQLite/UUIDStorage.h"

#include <QMap>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Rows kept in memory, table by table in insertion order. It answers the queries a
// session makes of its own (by id, by a reference, all rows oldest first) and refuses
// any other, so a test can only pass on what the session does through the interface.
class MemoryStore : public RecordStore {
public:
    using Row = QMap<QString, SQLiteValue>;

    // The rows themselves, which tests also read directly. A Row is a QMap, so its columns are
    // kept in name order, and asking for a column it lacks gives a default value, not an error.
    QMap<QString, QList<Row>> tables;
    // What outsideChanges() reports. Writes through this class leave it alone; a test raises it by
    // hand to tell the session that rows changed behind its back.
    qint64 changesElsewhere = 0;
    // Counts the transactions begun, failed ones included, since a rollback does not lower it.
    int transactions = 0;
    bool inside = false;

    // Ids are compared in their stored form. The loop runs over a copy of the list, so a visitor
    // that writes to the store does not disturb it, and an unknown table is simply empty.
    bool find(const QString &table, const QUuid &id, const RowVisitor &row) override
    {
        for (const Row &stored : tables.value(table)) {
            if (stored.value(QStringLiteral("id")) == UUIDStorage::value(id)) {
                visit(stored, row);
                return true;
            }
        }
        return false;
    }

    // matching() finishes the list before the first visit, so rows written by the visitor do not
    // join the run.
    void records(const Query &query, const RowVisitor &each) override
    {
        for (const Row &stored : matching(query))
            visit(stored, each);
    }

    qint64 count(const Query &query) override { return matching(query).size(); }

    SQLiteValue aggregate(const QString &, const QString &, const Query &) override
    {
        throw BrevastolError(QStringLiteral("not in memory"));
    }
    QList<Group> groupedAggregate(const QString &, const std::optional<QString> &, const QString &,
                                  const Query &) override
    {
        throw BrevastolError(QStringLiteral("not in memory"));
    }

    // Returns the values in the order the columns were asked for. nullopt means there is no such
    // row; a column the row lacks still takes its place in the result.
    std::optional<SQLiteRow> storedValues(const QString &table, const QUuid &id, const QStringList &columns) override
    {
        const Row *stored = rowOf(table, id);
        if (!stored)
            return std::nullopt;
        SQLiteRow values;
        for (const QString &column : columns)
            values.append(stored->value(column));
        return values;
    }

    // A missing row and a null value both give false.
    bool hasValue(const QString &table, const QUuid &id, const QString &column) override
    {
        const Row *stored = rowOf(table, id);
        return stored && !stored->value(column).isNull();
    }

    // Columns and values are paired by position, so values needs an entry for each column. The
    // table comes into being with its first row.
    void insert(const QString &table, const QStringList &columns, const QList<SQLiteValue> &values) override
    {
        Row row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.at(i));
        tables[table].append(row);
    }

    // Overwrites the named columns and leaves the others as they were. False tells the caller that
    // the row does not exist.
    bool update(const QString &table, const QUuid &id, const QStringList &columns,
                const QList<SQLiteValue> &values) override
    {
        Row *stored = rowOf(table, id);
        if (!stored)
            return false;
        for (qsizetype i = 0; i < columns.size(); ++i)
            stored->insert(columns.at(i), values.at(i));
        return true;
    }

    void remove(const QString &table, const QUuid &id) override
    {
        tables[table].removeIf([&](const Row &row) { return row.value(QStringLiteral("id")) == UUIDStorage::value(id); });
    }

    // Rolls back by keeping a copy of the tables, which is cheap because Qt containers share their
    // data until one is written. Whatever the body throws, the copy is put back and the exception
    // passed on. A nested call is refused before it touches the flag or the counter.
    void transaction(const std::function<void()> &body) override
    {
        if (inside)
            throw BrevastolError(QStringLiteral("nested"));
        const QMap<QString, QList<Row>> before = tables;
        inside = true;
        ++transactions;
        try {
            body();
        } catch (...) {
            inside = false;
            tables = before;
            throw;
        }
        inside = false;
    }

    bool isInsideTransaction() const override { return inside; }
    qint64 outsideChanges() override { return changesElsewhere; }

private:
    // keys() and the value iterators of a QMap both run in key order, so the name at a position
    // belongs to the value at that position.
    static void visit(const Row &stored, const RowVisitor &visitor)
    {
        SQLiteRow values(stored.cbegin(), stored.cend());
        visitor(stored.keys(), values);
    }

    // Uses operator[] and not value(), so the pointer leads to the stored row itself and update()
    // can write through it. Use it at once: a later change to the table's list may move the rows.
    Row *rowOf(const QString &table, const QUuid &id)
    {
        for (Row &stored : tables[table]) {
            if (stored.value(QStringLiteral("id")) == UUIDStorage::value(id))
                return &stored;
        }
        return nullptr;
    }

    // Begins with the table's rows and strikes out those that fail a condition, so several
    // conditions must hold together. removeIf() keeps the order of the rest, which leaves them
    // oldest first. For orders with customerId equal to a customer's reference, that customer's
    // orders remain.
    QList<Row> matching(const Query &query)
    {
        if (query.searchText || query.limit || query.offset)
            throw BrevastolError(QStringLiteral("not in memory"));
        QList<Row> rows = tables.value(query.table);
        for (const QueryCondition &condition : query.conditions) {
            if (condition.kind != QueryCondition::Kind::comparison || condition.operation != QueryOperator::equals
                || !condition.value || !condition.value->value.canConvert<RecordReference>())
                throw BrevastolError(QStringLiteral("not in memory"));
            // The reference is turned into the stored form of its id, since that is what the
            // column holds.
            const SQLiteValue wanted = UUIDStorage::value(condition.value->value.value<RecordReference>().id);
            rows.removeIf([&](const Row &row) { return row.value(condition.path) != wanted; });
        }
        return rows;
    }
};

// The store pointer does not own anything: the store was handed over to the session, so use it
// only while the session is held.
struct StoreSession {
    MemoryStore *store;
    std::shared_ptr<DatabaseSession> session;
};

StoreSession memorySession()
{
    auto store = std::make_unique<MemoryStore>();
    // Taken before the move, which leaves the unique_ptr empty.
    MemoryStore *raw = store.get();
    return {raw, DatabaseSession::make(std::move(store), shopSchema())};
}

// Returns the step by value, because the schema it is looked up in is a temporary that ends with
// the statement. The table and property must exist in the shop schema.
RelationshipStep step(const QString &table, const QString &property)
{
    return *shopSchema().relationshipStep(table, property);
}

TEST(RecordStore, ASessionWorksOnAStoreWithoutAnyDatabaseFile)
{
    const StoreSession made = memorySession();
    MemoryStore *store = made.store;
    const std::shared_ptr<DatabaseSession> session = made.session;
    EXPECT_THROW(session->connection(), BrevastolError) << "no file behind the store";

    RecordPointer customer = session->create(QStringLiteral("Customer"));
    customer->setStoredValue(SQLiteValue::text(QStringLiteral("Ann")), QStringLiteral("name"));
    session->save(customer);
    RecordPointer order = session->create(QStringLiteral("Order"));
    // Links the two before the order's first save, so a single insert writes the order together
    // with its customer's id.
    session->setRelatedRecord(customer, *order, step(QStringLiteral("Order"), QStringLiteral("customer")));
    session->save(order);
    ASSERT_EQ(store->tables.value(QStringLiteral("Order")).size(), 1);
    EXPECT_EQ(store->tables.value(QStringLiteral("Order")).first().value(QStringLiteral("revision")),
              SQLiteValue::integer(1));

    // Found again as the same object while it lives, and rebuilt from the store's row after.
    EXPECT_EQ(session->find(QStringLiteral("Customer"), customer->id()), customer);
    // The ids are copied now because both records are let go below and the rows must then be found
    // again by id.
    const QUuid orderId = order->id();
    const QUuid customerId = customer->id();
    QList<RecordPointer> orders = session->relatedRecords(*customer, step(QStringLiteral("Customer"), QStringLiteral("orders")));
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders.first(), order);
    // The list holds a pointer to the order too, and would keep the live count above zero.
    orders.clear();
    // The caches hold their records: the order its customer, the customer its orders.
    order->forgetRelationships();
    customer->forgetRelationships();
    order.reset();
    customer.reset();
    EXPECT_EQ(session->liveRecordCount(), 0);

    const RecordPointer reread = session->find(QStringLiteral("Order"), orderId);
    ASSERT_TRUE(reread);
    // This order is a new object with nothing cached, so the step has to go from its stored
    // customerId to the customer's row.
    const RecordPointer owner = session->relatedRecord(*reread, step(QStringLiteral("Order"), QStringLiteral("customer")));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->id(), customerId);
    EXPECT_EQ(owner->storedValue(QStringLiteral("name")), SQLiteValue::text(QStringLiteral("Ann")));
    EXPECT_EQ(session->count(Query(QStringLiteral("Order"))), 1);

    // A transaction that fails takes back the store's rows and the records' state.
    owner->setStoredValue(SQLiteValue::text(QStringLiteral("Bea")), QStringLiteral("name"));
    // The save succeeds and writes "Bea" to the row, then the body throws. Both sides must go
    // back: the row to "Ann", and the record to having an unsaved name.
    EXPECT_THROW(session->transaction([&] {
        session->save(owner);
        throw BrevastolError(QStringLiteral("refused"));
    }),
                 BrevastolError);
    // Covers the whole test so far. The two earlier saves opened no transaction of the store, and
    // the save inside joined the running one, as a nested call would have been refused.
    EXPECT_EQ(store->transactions, 1);
    EXPECT_TRUE(owner->changedColumns.contains(QStringLiteral("name"))) << "the edit is owed again";
    EXPECT_EQ(store->tables.value(QStringLiteral("Customer")).first().value(QStringLiteral("name")),
              SQLiteValue::text(QStringLiteral("Ann")));

    session->deleteRecord(reread);
    EXPECT_TRUE(store->tables.value(QStringLiteral("Order")).isEmpty());
    EXPECT_FALSE(session->find(QStringLiteral("Order"), orderId));
}

TEST(RecordStore, AStoreThatSaysRowsChangedElsewhereDropsTheCachedRelationships)
{
    const StoreSession made = memorySession();
    MemoryStore *store = made.store;
    const std::shared_ptr<DatabaseSession> session = made.session;
    const RecordPointer customer = session->create(QStringLiteral("Customer"));
    session->save(customer);
    const RelationshipStep orders = step(QStringLiteral("Customer"), QStringLiteral("orders"));
    // Not just a check: this read puts the empty list into the customer's cache, which the next
    // steps rely on.
    EXPECT_TRUE(session->relatedRecords(*customer, orders).isEmpty());

    // Another client adds an order: the store learns of it, the session did not write it.
    const QUuid id = QUuid::createUuid();
    // Goes straight to the store, so the session has no part in the write. The customerId value is
    // what makes the row one of this customer's orders.
    store->insert(QStringLiteral("Order"),
                  {QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                   QStringLiteral("revision"), QStringLiteral("customerId")},
                  {UUIDStorage::value(id), SQLiteValue::text(QStringLiteral("2024-01-01T00:00:00.000Z")),
                   SQLiteValue::text(QStringLiteral("2024-01-01T00:00:00.000Z")), SQLiteValue::integer(1),
                   UUIDStorage::value(customer->id())});
    EXPECT_TRUE(session->relatedRecords(*customer, orders).isEmpty()) << "nothing said yet: the cache holds";
    // The rise in this number is the whole notice. It says neither which table nor which row
    // changed, yet the next read must find the order.
    ++store->changesElsewhere;
    const QList<RecordPointer> seen = session->relatedRecords(*customer, orders);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first()->id(), id);
}

TEST(RecordStore, ChangesCommittedThroughAnotherConnectionAreSeenByTheRelationships)
{
    const SessionFile file;
    // Two sessions over one real file, each to see the other's commits through the database alone.
    const auto mine = file.open();
    const auto theirs = file.open();
    const RecordPointer customer = mine->create(QStringLiteral("Customer"));
    mine->save(customer);
    const RelationshipStep orders = step(QStringLiteral("Customer"), QStringLiteral("orders"));
    EXPECT_TRUE(mine->relatedRecords(*customer, orders).isEmpty());

    // The second session needs its own object for the same customer, as records belong to the
    // session that made them.
    const RecordPointer theirCustomer = theirs->find(QStringLiteral("Customer"), customer->id());
    ASSERT_TRUE(theirCustomer);
    const RecordPointer order = theirs->create(QStringLiteral("Order"));
    theirs->setRelatedRecord(theirCustomer, *order, step(QStringLiteral("Order"), QStringLiteral("customer")));
    theirs->save(order);

    // The empty list cached above is out of date by now, and nothing in this session was told so
    // directly.
    const QList<RecordPointer> seen = mine->relatedRecords(*customer, orders);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first()->id(), order->id());
    // Without further changes the cache is trusted again.
    const qint64 generation = mine->dataGeneration();
    // Compares lists of pointers, so the same order object must come back, and the generation must
    // stand still when nothing was written in between.
    EXPECT_EQ(mine->relatedRecords(*customer, orders), seen);
    EXPECT_EQ(mine->dataGeneration(), generation);
}

} // namespace
} // namespace brevastol::test
