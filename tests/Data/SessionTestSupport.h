#pragma once

// A database session over a real file that holds the shop data model, and helpers to
// put rows into it without going through the session.

#include "Data/DatabaseSession.h"
#include "ShopDatabase.h"

#include <QDateTime>

namespace brevastol::test {

// Owns the folder of the file, so it must outlive the session it makes.
class SessionFile {
public:
    explicit SessionFile(Schema schema = shopSchema(), const QString &name = QStringLiteral("shop.sqlite"))
        : m_schema(std::move(schema)), m_path(m_folder.filePath(name))
    {
        SQLiteConnection connection(m_path);
        for (const QString &statement : SchemaSQL::createEverything(m_schema))
            connection.execute(statement);
        SearchIndex::synchronise(m_schema, connection);
    }

    std::shared_ptr<DatabaseSession> open() const
    {
        return DatabaseSession::make(std::make_unique<SQLiteConnection>(m_path), m_schema);
    }

    const QString &path() const { return m_path; }
    const Schema &schema() const { return m_schema; }
    const TemporaryFolder &folder() const { return m_folder; }

private:
    TemporaryFolder m_folder;
    Schema m_schema;
    QString m_path;
};

// Inserts a row with its system columns filled in and returns its id.
inline QUuid insertRow(SQLiteConnection &connection, const QString &table, const QHash<QString, SQLiteValue> &columns,
                       const QString &createdAt = QStringLiteral("2024-01-01T00:00:00.000Z"))
{
    const QUuid id = QUuid::createUuid();
    QStringList names{QStringLiteral("\"id\""), QStringLiteral("\"createdAt\""), QStringLiteral("\"modifiedAt\""),
                      QStringLiteral("\"revision\"")};
    QList<SQLiteValue> values{UUIDStorage::value(id), SQLiteValue::text(createdAt), SQLiteValue::text(createdAt),
                              SQLiteValue::integer(1)};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names.append(quoteIdentifier(it.key()));
        values.append(it.value());
        marks.append(QStringLiteral("?"));
    }
    connection.execute(QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (")
                           + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                           + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       values);
    return id;
}

inline qint64 rowCount(SQLiteConnection &connection, const QString &table)
{
    return connection.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).integerValue().value_or(-1);
}

// Keeps every query report a session sends.
struct ReportLog {
    QList<DatabaseSession::QueryReport> reports;
    void attach(DatabaseSession &session)
    {
        session.queryObserver = [this](const DatabaseSession::QueryReport &report) { reports.append(report); };
    }
    QStringList kinds() const
    {
        QStringList kinds;
        for (const auto &report : reports)
            kinds.append(report.kind);
        return kinds;
    }
};

inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

} // namespace brevastol::test
