#pragma once

#include "Data/BrevastolRecord.h"
#include "Schema/Field.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace brevastol {

class DatabaseSession;
class SQLiteStatement;

// The first record of a table whose key field equals a value, asked for again and again
// with other values (the key of every row of an import). Each answer is the one
// records(Query(table, {key equals value}, {}, 1)) gives, reported to the session's query
// observer as that read would be: the same statement is compiled once, from the first
// value, and kept prepared, so that a row costs a conversion of its value and one step.
// Whatever that statement cannot answer alike goes to records() itself: a key path that
// is no stored field of the table (through a relationship, or nothing at all), a value
// whose stored form is null, or a session or store that answers queries in its own way
// (a server's).
//
// The session must outlive the lookup, and its data model must not change meanwhile.
class RecordKeyLookup {
public:
    RecordKeyLookup(DatabaseSession &session, QString tableName, QString keyPath);
    ~RecordKeyLookup();
    RecordKeyLookup(const RecordKeyLookup &) = delete;
    RecordKeyLookup &operator=(const RecordKeyLookup &) = delete;

    // Throws the BrevastolError that records() throws for the same value, or the
    // cancellation of a token in scope.
    RecordPointer first(const QVariant &value);
    // Whether values go through the kept statement rather than through records().
    bool isDirect() const { return m_field.has_value(); }

private:
    RecordPointer queried(const QVariant &value);
    RecordPointer stepped(const SQLiteValue &stored);

    DatabaseSession &m_session;
    QString m_table;
    QString m_keyPath;
    // The key's field while the kept statement can answer.
    std::optional<Field> m_field;
    std::shared_ptr<SQLiteStatement> m_statement;
};

} // namespace brevastol
