/*
 * Gives tests a fresh SQLite file whose tables match a known Schema. The helper functions build
 * the Schema in memory, TransferDatabase turns it into SQL and runs it once on a file in its own
 * temporary folder, and open() then hands out sessions on that file. Tests place and read import
 * and export files in the same folder.
 */
#pragma once

// Real database files with small data models for the tests of the import and export
// engines, the analysed import and the relationship finder.

#include "Data/DatabaseSession.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "Schema/SchemaSQL.h"
#include "TestSupport.h"

#include <QFile>
#include <memory>

namespace brevastol::test {

// The id is derived from the name, so a test can write it down, for example "field.email". Fields
// of the same name in different tables therefore share an id, as "name" does in Items and People.
inline Field transferField(const QString &name, FieldType type = FieldType::text, bool unique = false,
                           bool required = false)
{
    Field field;
    field.id = QStringLiteral("field.") + name;
    field.name = name;
    field.type = type;
    field.unique = unique;
    field.required = required;
    return field;
}

// The id follows the same pattern as for fields: People becomes "table.People".
inline Table transferTable(const QString &name, QList<Field> fields)
{
    Table table;
    table.id = QStringLiteral("table.") + name;
    table.name = name;
    table.fields = std::move(fields);
    return table;
}

// One table of every field type, and a table of people with a unique email and a required name.
inline Schema transferSchema()
{
    Schema schema;
    schema.tables.append(transferTable(
        QStringLiteral("Items"),
        {transferField(QStringLiteral("name")), transferField(QStringLiteral("count"), FieldType::integer),
         transferField(QStringLiteral("ratio"), FieldType::decimal), transferField(QStringLiteral("price"), FieldType::amount),
         transferField(QStringLiteral("born"), FieldType::date), transferField(QStringLiteral("starts"), FieldType::time),
         transferField(QStringLiteral("seen"), FieldType::timestamp),
         transferField(QStringLiteral("active"), FieldType::boolean),
         transferField(QStringLiteral("photo"), FieldType::image), transferField(QStringLiteral("document"), FieldType::file),
         transferField(QStringLiteral("reference"), FieldType::uuid)}));
    schema.tables.append(transferTable(QStringLiteral("People"),
                                       {transferField(QStringLiteral("name"), FieldType::text, false, true),
                                        transferField(QStringLiteral("email"), FieldType::text, true),
                                        transferField(QStringLiteral("age"), FieldType::integer)}));
    return schema;
}

// Owns the folder, so it must outlive the sessions it opens.
class TransferDatabase {
public:
    // The connection used to create the tables is local, so it is gone before open() can be
    // called. The statements run in the order createEverything() returns them.
    explicit TransferDatabase(Schema schema = transferSchema()) : m_schema(std::move(schema))
    {
        m_path = m_folder.filePath(QStringLiteral("data.sqlite"));
        SQLiteConnection connection(m_path);
        for (const QString &statement : SchemaSQL::createEverything(m_schema))
            connection.execute(statement);
    }
    // Each call makes a new connection to the same file, so a test can look at the stored data
    // through a second session.
    std::shared_ptr<DatabaseSession> open() const
    {
        return DatabaseSession::make(std::make_unique<SQLiteConnection>(m_path), m_schema);
    }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes) const { m_folder.writeFile(name, bytes); }
    // A file that cannot be opened gives an empty array, just as an empty file does. A test that
    // must tell them apart has to check for the file itself.
    QByteArray readFile(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const Schema &schema() const { return m_schema; }

private:
    TemporaryFolder m_folder;
    Schema m_schema;
    QString m_path;
};

// A result that is not an integer becomes -1, which no real count can be. The name is quoted into
// the statement because SQL parameters cannot stand for a table.
inline qint64 countOf(DatabaseSession &session, const QString &table)
{
    return session.connection()
        .scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table))
        .integerValue()
        .value_or(-1);
}

} // namespace brevastol::test
