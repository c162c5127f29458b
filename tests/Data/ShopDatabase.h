/*
 * Builds a schema in memory, creates it as a SQLite file in a temporary folder, and reads it back
 * through the query compiler. The field, table and relationship helpers are assembled by
 * shopSchema(), which TestDatabase::make() takes by default. A test then puts rows in with
 * insert() and reads them as records with records() or as plain rows with rows(). Records get a
 * weak pointer to the database, whose loadAttachment() and relatedRecord() fetch values and
 * neighbours later. Both count their calls, so a test can tell whether a lookup took place.
 */
#pragma once

// A small shop data model on a real database file, and a record session over it that
// materialises rows as records through the query compiler, for the tests of records,
// queries and the value reader.

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/RecordReference.h"
#include "Data/RecordSession.h"
#include "Data/Queries/SearchIndex.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"
#include "TestSupport.h"

#include <QUuid>
#include <memory>

namespace brevastol::test {

// The id is derived from the name alone: "city" becomes "field.city", and a "name" field has the
// id "field.name" in Region, Customer or elsewhere. The scale of 2 is set whatever the type is.
inline Field makeField(const QString &name, FieldType type = FieldType::text, qint64 scale = 2)
{
    Field field;
    field.id = QStringLiteral("field.") + name;
    field.name = name;
    field.type = type;
    field.scale = scale;
    return field;
}

// Makes the UUID column that holds the key of a to-one relationship. The second argument is the
// name of that relationship, so "regionId" carries "Customer.region", the same text that
// oneToMany() receives in shopSchema().
inline Field referenceField(const QString &name, const QString &relationship)
{
    Field field = makeField(name, FieldType::uuid);
    field.managedByRelationship = relationship;
    return field;
}

// Leaving out searchable keeps the setting unset, which is different from false. In the shop model
// Order alone sets it.
inline Table makeTable(const QString &name, QList<Field> fields, std::optional<bool> searchable = std::nullopt)
{
    Table table;
    table.id = QStringLiteral("table.") + name;
    table.name = name;
    table.fields = std::move(fields);
    table.isSearchable = searchable;
    return table;
}

// Table A is the "one" side and table B the "many" side, which holds the foreign key. For
// Customer.region that means A is Region, B is Customer, a region sees its "customers", a customer
// sees its "region", and the key is Customer's regionId. The key column is not added here: the
// many table must declare it itself, with referenceField().
inline Relationship oneToMany(const QString &name, const QString &one, const QString &many, const QString &nameFromOne,
                              const QString &nameFromMany, const QString &foreignKey)
{
    Relationship relationship;
    relationship.id = QStringLiteral("relationship.") + name;
    relationship.name = name;
    relationship.kind = Relationship::Kind::oneToMany;
    relationship.tableA = one;
    relationship.tableB = many;
    relationship.nameFromA = nameFromOne;
    relationship.nameFromB = nameFromMany;
    relationship.foreignKeyField = foreignKey;
    relationship.deleteRule = Relationship::DeleteRule::nullify;
    return relationship;
}

// Region ←(region) Customer ←(customer) Order, and Order ↔ Tag. "Order" is an SQL
// keyword on purpose; Order is searchable over its note.
inline Schema shopSchema()
{
    Schema schema;
    schema.tables = {
        makeTable(QStringLiteral("Region"), {makeField(QStringLiteral("name"))}),
        makeTable(QStringLiteral("Customer"),
                  {makeField(QStringLiteral("name")), makeField(QStringLiteral("city")),
                   makeField(QStringLiteral("vip"), FieldType::boolean),
                   makeField(QStringLiteral("credit"), FieldType::amount),
                   makeField(QStringLiteral("born"), FieldType::date),
                   makeField(QStringLiteral("photo"), FieldType::image),
                   referenceField(QStringLiteral("regionId"), QStringLiteral("Customer.region"))}),
        makeTable(QStringLiteral("Order"),
                  {makeField(QStringLiteral("number"), FieldType::integer),
                   makeField(QStringLiteral("total"), FieldType::decimal),
                   makeField(QStringLiteral("placedAt"), FieldType::timestamp),
                   makeField(QStringLiteral("note")), makeField(QStringLiteral("receipt"), FieldType::file),
                   referenceField(QStringLiteral("customerId"), QStringLiteral("Order.customer"))},
                  true),
        makeTable(QStringLiteral("Tag"), {makeField(QStringLiteral("label"))}),
    };
    schema.relationships = {
        oneToMany(QStringLiteral("Customer.region"), QStringLiteral("Region"), QStringLiteral("Customer"),
                  QStringLiteral("customers"), QStringLiteral("region"), QStringLiteral("regionId")),
        oneToMany(QStringLiteral("Order.customer"), QStringLiteral("Customer"), QStringLiteral("Order"),
                  QStringLiteral("orders"), QStringLiteral("customer"), QStringLiteral("customerId")),
    };
    // Runs last because it extends the schema passed to it; assigning the tables or relationships
    // afterwards would overwrite what it added to those lists.
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Order"), QStringLiteral("Tag"), QStringLiteral("tags"),
                                 QStringLiteral("orders"));
    return schema;
}

// A database file holding a data model's tables (and full-text indexes), with a
// session that reads records from it.
class TestDatabase : public RecordSession, public std::enable_shared_from_this<TestDatabase> {
public:
    // The way to get an instance, since the constructor is private. A shared pointer must own the
    // object, or weak_from_this() in records() would give the records an empty pointer.
    static std::shared_ptr<TestDatabase> make(Schema schema = shopSchema())
    {
        // std::make_shared cannot reach a private constructor, hence the plain new.
        return std::shared_ptr<TestDatabase>(new TestDatabase(std::move(schema)));
    }

    const Schema &schema() const override { return m_schema; }
    SQLiteConnection &connection() { return *m_connection; }

    // Reads one cell straight from the table by the record's id. Table and column names cannot be
    // bound as parameters, so they are quoted into the text, which also lets a table be called
    // Order; the id is bound.
    SQLiteValue loadAttachment(const QString &column, const BrevastolRecord &record) override
    {
        // Counted before the early return, so a call for a new or deleted record counts although
        // no SQL is run for it.
        ++attachmentLoads;
        if (record.isNew || record.isDeleted)
            return SQLiteValue();
        return m_connection->scalar(QStringLiteral("SELECT ") + quoteIdentifier(column) + QStringLiteral(" FROM ")
                                        + quoteIdentifier(record.tableName()) + QStringLiteral(" WHERE \"id\" = ?"),
                                    {UUIDStorage::value(record.id())});
    }

    // Follows a to-one step by reading the foreign key from the record and querying the target
    // table for that id. The result is null when the step is not to-one, has no key column, holds
    // a key that does not read as a UUID, or points to a row that is not found. Nothing is cached:
    // asking twice runs two queries and gives two separate record objects.
    RecordPointer relatedRecord(BrevastolRecord &from, const RelationshipStep &step) override
    {
        ++relatedLookups;
        if (!step.isToOne || !step.foreignKeyColumn)
            return nullptr;
        const auto id = UUIDStorage::uuid(from.storedValue(*step.foreignKeyColumn));
        if (!id)
            return nullptr;
        // Goes through records(), so the lookup is compiled like an ordinary query and compares
        // the id with a reference to the target table.
        const auto found = records(Query(step.targetTable)
                                       .adding(QueryCondition::comparison(
                                           QStringLiteral("id"), QueryOperator::equals,
                                           QVariant::fromValue(RecordReference(step.targetTable, *id)))));
        return found.isEmpty() ? nullptr : found.first();
    }

    // Compiles the query, binds its values and steps through the result, making a fresh record for
    // each row in the order SQLite returns them. No match gives an empty list.
    QList<RecordPointer> records(const Query &query)
    {
        const auto compiled = QueryCompiler::compile(query, m_schema);
        auto statement = m_connection->prepare(compiled.sql);
        statement->bind(compiled.bindings);
        const QStringList columns = statement->columnNames();
        QList<RecordPointer> result;
        while (statement->step()) {
            // Values are keyed by column name, so if two result columns shared a name the later
            // one would win.
            QHash<QString, SQLiteValue> values;
            for (int i = 0; i < columns.size(); ++i)
                values.insert(columns.at(i), statement->value(i));
            // A row whose id is absent or unreadable still becomes a record, with a null UUID.
            const QUuid id = UUIDStorage::uuid(values.value(QStringLiteral("id"))).value_or(QUuid());
            result.append(std::make_shared<BrevastolRecord>(query.table, id, values, false, weak_from_this()));
        }
        return result;
    }

    // Uses the same compiler as records(), but with a selection chosen by the caller, and returns
    // the values without making records.
    QList<SQLiteRow> rows(const Query &query, const QueryCompiler::Selection &selection)
    {
        const auto compiled = QueryCompiler::compile(query, m_schema, selection);
        return m_connection->query(compiled.sql, compiled.bindings);
    }

    // Inserts a row with the given columns (system columns filled in) and returns its id.
    QUuid insert(const QString &table, const QHash<QString, SQLiteValue> &columns)
    {
        const QUuid id = QUuid::createUuid();
        QStringList names{QStringLiteral("\"id\""), QStringLiteral("\"createdAt\""), QStringLiteral("\"modifiedAt\""),
                          QStringLiteral("\"revision\"")};
        // These four values match the four names above by position. The fixed date makes creation
        // times repeatable, while the id is random for each row. The caller's columns should not
        // name these four again.
        QList<SQLiteValue> values{UUIDStorage::value(id), SQLiteValue::text(QStringLiteral("2024-01-01T00:00:00.000Z")),
                                  SQLiteValue::text(QStringLiteral("2024-01-01T00:00:00.000Z")),
                                  SQLiteValue::integer(1)};
        // Name and value are appended in the same pass, so they stay paired although a QHash has
        // no defined order.
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names.append(quoteIdentifier(it.key()));
            values.append(it.value());
        }
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i)
            marks.append(QStringLiteral("?"));
        m_connection->execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (")
                                  + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                  + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                              values);
        return id;
    }

    // Both counters run from construction and are not reset here, so a test should compare against
    // the value it saw before its own step.
    int attachmentLoads = 0;
    int relatedLookups = 0;

private:
    explicit TestDatabase(Schema schema) : m_schema(std::move(schema))
    {
        m_connection = std::make_unique<SQLiteConnection>(m_folder.filePath(QStringLiteral("shop.sqlite")));
        for (const QString &statement : SchemaSQL::createEverything(m_schema))
            m_connection->execute(statement);
        // Comes after the statements above, so the tables already exist when the search index is
        // brought in line with the schema.
        SearchIndex::synchronise(m_schema, *m_connection);
    }

    // Order matters: members are destroyed in reverse, so the connection closes its file before
    // the temporary folder goes away.
    TemporaryFolder m_folder;
    Schema m_schema;
    std::unique_ptr<SQLiteConnection> m_connection;
};

inline SQLiteValue text(const QString &value) { return SQLiteValue::text(value); }
inline SQLiteValue integer(qint64 value) { return SQLiteValue::integer(value); }
inline SQLiteValue idValue(const QUuid &id) { return UUIDStorage::value(id); }

} // namespace brevastol::test
