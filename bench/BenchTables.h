#pragma once

// The sample "Sale" table several benchmarks fill and read: its fields, its file and rows
// written straight through SQL, so the set-up costs nothing the benchmark measures.
#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"
#include "SQLite/UUIDStorage.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace brevastol::bench {

inline Field field(const char *name, FieldType type = FieldType::text)
{
    Field f;
    f.id = QStringLiteral("f.") + QLatin1String(name);
    f.name = QLatin1String(name);
    f.type = type;
    return f;
}

// The key of a benchmark's encrypted file, or none for the plain one.
inline std::optional<DatabaseKey> keyFor(int keyed)
{
    if (!keyed)
        return std::nullopt;
    return DatabaseKey::derivedKey(QByteArray::fromHex("6a1f0c92b37d4e58a0c1d2e3f4051627384950617283940a1b2c3d4e5f607182"));
}

inline Schema saleSchema(std::initializer_list<Field> fields)
{
    Table sale;
    sale.id = QStringLiteral("t.s");
    sale.name = QStringLiteral("Sale");
    sale.fields = QList<Field>(fields);
    Schema schema;
    schema.tables = {sale};
    return schema;
}

// Creates the file with every table of `schema` and writes `rowCount` rows into "Sale" in
// one transaction. `row(i, id)` answers the values of `columns` for row i; `id` is the new
// row's id, for benchmarks that look rows up by it later. With `key` the file is encrypted.
inline std::unique_ptr<SQLiteConnection> createSaleFile(
    const QString &path, const Schema &schema, int rowCount, const QStringList &columns,
    const std::function<QList<SQLiteValue>(int, const QUuid &)> &row, std::optional<DatabaseKey> key = std::nullopt)
{
    auto connection = std::make_unique<SQLiteConnection>(path, std::move(key));
    for (const QString &statement : SchemaSQL::createEverything(schema))
        connection->execute(statement);
    QString names = QStringLiteral("\"id\", \"createdAt\", \"modifiedAt\", \"revision\"");
    QString marks = QStringLiteral("?, ?, ?, 1");
    for (const QString &column : columns) {
        names += QStringLiteral(", \"") + column + QLatin1Char('"');
        marks += QStringLiteral(", ?");
    }
    const QString insert = QStringLiteral("INSERT INTO \"Sale\" (") + names + QStringLiteral(") VALUES (") + marks
                           + QLatin1Char(')');
    const SQLiteValue now = SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"));
    connection->transaction([&] {
        for (int i = 0; i < rowCount; ++i) {
            const QUuid id = QUuid::createUuid();
            QList<SQLiteValue> values{UUIDStorage::value(id), now, now};
            values += row(i, id);
            connection->execute(insert, values, true);
        }
    });
    return connection;
}

} // namespace brevastol::bench
