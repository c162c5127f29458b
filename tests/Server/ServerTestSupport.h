#pragma once

// A small data model on a real database file for the server's tests, and the byte forms
// a client sends for the data commands.

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "EventLoopWaiting.h"
#include "SQLite/UUIDStorage.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Wire/Wire.h"
#include "Wire/WireMessage.h"
#include "Support/Logbook.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace brevastol::test {

inline Field serverField(const QString &name, FieldType type = FieldType::text, bool required = false)
{
    Field field;
    field.id = QStringLiteral("field.") + name;
    field.name = name;
    field.type = type;
    field.required = required;
    return field;
}

// Customer (a required name, a city, a credit amount, a birthday, a photo and a
// document) ←(customer) Invoice, and Invoice ↔ Label over a link table.
inline Schema serverSchema()
{
    Schema schema;
    Table customer;
    customer.id = QStringLiteral("table.Customer");
    customer.name = QStringLiteral("Customer");
    customer.fields = {serverField(QStringLiteral("name"), FieldType::text, true),
                       serverField(QStringLiteral("city")),
                       serverField(QStringLiteral("credit"), FieldType::amount),
                       serverField(QStringLiteral("born"), FieldType::date),
                       serverField(QStringLiteral("photo"), FieldType::image),
                       serverField(QStringLiteral("document"), FieldType::file)};
    Table invoice;
    invoice.id = QStringLiteral("table.Invoice");
    invoice.name = QStringLiteral("Invoice");
    invoice.fields = {serverField(QStringLiteral("number"), FieldType::integer)};
    Table label;
    label.id = QStringLiteral("table.Label");
    label.name = QStringLiteral("Label");
    label.fields = {serverField(QStringLiteral("title"))};
    schema.tables = {customer, invoice, label};
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customer"), QStringLiteral("Invoice"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), Relationship::DeleteRule::nullify, false);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Invoice"), QStringLiteral("Label"), QStringLiteral("labels"),
                                 QStringLiteral("invoices"));
    return schema;
}

// A database file with the server's data model, opened the way the server opens it.
class ServerDatabase {
public:
    explicit ServerDatabase(Schema schema = serverSchema())
        : m_path(m_folder.filePath(QStringLiteral("served.sqlite"))),
          m_session(DatabaseSession::open(m_path, schema, m_folder.filePath(QStringLiteral("Backups"))))
    {
    }

    const std::shared_ptr<DatabaseSession> &session() const { return m_session; }
    const QString &path() const { return m_path; }
    const TemporaryFolder &folder() const { return m_folder; }

private:
    TemporaryFolder m_folder;
    QString m_path;
    std::shared_ptr<DatabaseSession> m_session;
};

inline QByteArray taggedId(const QUuid &id)
{
    QByteArray bytes;
    Wire::append(SQLiteValue::blob(UUIDStorage::data(id)), bytes);
    return bytes;
}

// The payloads of lock (mode 0 takes the lock, 1 only asks who holds it) and unlock.
inline QByteArray lockPayload(const QString &table, const QUuid &id, quint8 mode)
{
    QByteArray payload;
    WireMessage::appendText(table, payload);
    payload.append(taggedId(id));
    payload.append(char(mode));
    return payload;
}

inline QByteArray unlockPayload(const QString &table, const QUuid &id)
{
    QByteArray payload;
    WireMessage::appendText(table, payload);
    payload.append(taggedId(id));
    return payload;
}

using Columns = QList<std::pair<QString, SQLiteValue>>;

// One record change as a client sends it: table, id, new or not, the revision it read,
// then the changed columns.
inline void appendRecordChange(QByteArray &payload, const QString &table, const QUuid &id, bool isNew,
                               quint64 expectedRevision, const Columns &columns)
{
    WireMessage::appendText(table, payload);
    payload.append(taggedId(id));
    payload.append(char(isNew ? 1 : 0));
    Wire::appendVarint(expectedRevision, payload);
    Wire::appendVarint(quint64(columns.size()), payload);
    for (const auto &[name, value] : columns) {
        WireMessage::appendText(name, payload);
        Wire::append(value, payload);
    }
}

inline QByteArray recordChange(const QString &table, const QUuid &id, bool isNew, quint64 expectedRevision,
                               const Columns &columns)
{
    QByteArray payload;
    appendRecordChange(payload, table, id, isNew, expectedRevision, columns);
    return payload;
}

inline SQLiteValue text(const QString &value)
{
    return SQLiteValue::text(value);
}

// The value of a column in the only or given row of a row set.
inline SQLiteValue cell(const Wire::RowSet &rows, const QString &column, qsizetype row = 0)
{
    const qsizetype index = rows.columns.indexOf(column);
    if (index < 0 || row >= rows.rows.size())
        return SQLiteValue::null();
    return rows.rows.at(row).at(index);
}

// Every log entry while it lives, from whichever thread writes it.
class LogCollector {
public:
    explicit LogCollector(LogLevel level = LogLevel::info)
    {
        m_level = Logbook::shared().level();
        Logbook::shared().setLevel(level);
        Logbook::shared().setObserver([this](const Logbook::Entry &entry) {
            std::lock_guard guard(m_lock);
            m_entries.append(entry.message);
        });
    }
    ~LogCollector()
    {
        Logbook::shared().setObserver({});
        Logbook::shared().setLevel(m_level);
    }
    int count(const QString &message) const
    {
        std::lock_guard guard(m_lock);
        return int(m_entries.count(message));
    }
    bool contains(const QString &part) const
    {
        std::lock_guard guard(m_lock);
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const QString &entry) { return entry.contains(part); });
    }

private:
    mutable std::mutex m_lock;
    QStringList m_entries;
    LogLevel m_level;
};

// Turns the calling thread's events until the condition holds, for a bounded time: long
// enough for a machine busy with other builds, since only a failure waits it out.
template <typename Condition>
bool processUntil(Condition &&condition, int milliseconds = 15000)
{
    return waitUntil(std::forward<Condition>(condition), milliseconds);
}

} // namespace brevastol::test
