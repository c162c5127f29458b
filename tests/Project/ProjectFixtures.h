/*
 * Builds small schemas and records for project tests and reads the results back with direct
 * queries. Fields and tables made here go into a project's schema, addRecord writes through a
 * session, and rowCount and textsOf read through that session's connection or a separate one.
 */
#pragma once

#include "Data/DatabaseSession.h"
#include "Data/StoredFile.h"
#include "Project/BrevastolProject.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "TestSupport.h"

namespace brevastol::test {

// The id comes from the name alone, so fields of the same name in two tables share an id.
inline Field projectField(const QString &name, FieldType type = FieldType::text)
{
    Field f;
    f.id = QStringLiteral("f.") + name;
    f.name = name;
    f.type = type;
    return f;
}

inline Table projectTable(const QString &name, QList<Field> fields)
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    t.fields = std::move(fields);
    return t;
}

// The bytes are packed in the stored file format, so a test must unpack them with
// StoredFile::read.
inline SQLiteValue pictureValue(const QByteArray &bytes)
{
    StoredFile file;
    file.name = QStringLiteral("photo.png");
    file.type = QStringLiteral("png");
    file.bytes = bytes;
    return SQLiteValue::blob(file.storage());
}

// Saves one record with these column values.
inline RecordPointer addRecord(DatabaseSession &session, const QString &table,
                               const QList<std::pair<QString, SQLiteValue>> &values)
{
    RecordPointer record = session.create(table);
    // The call takes the value first and the column second, the reverse of the pair.
    for (const auto &[column, value] : values)
        record->setStoredValue(value, column);
    session.save(record);
    return record;
}

inline qint64 rowCount(SQLiteConnection &connection, const QString &table)
{
    return connection.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).asInteger();
}

// Sorting by the selected column makes results independent of insertion order; an SQL null reads
// as "NULL".
inline QStringList textsOf(SQLiteConnection &connection, const QString &table, const QString &column)
{
    QStringList texts;
    for (const SQLiteRow &row : connection.query(QStringLiteral("SELECT ") + quoteIdentifier(column) + QStringLiteral(" FROM ")
                                                 + quoteIdentifier(table) + QStringLiteral(" ORDER BY 1")))
        texts.append(row.first().textValue().value_or(QStringLiteral("NULL")));
    return texts;
}

} // namespace brevastol::test
