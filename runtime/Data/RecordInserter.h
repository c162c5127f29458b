#pragma once

#include "SQLite/SQLiteValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace brevastol {

class DatabaseSession;
struct Relationship;
struct Table;

// New records of one table written straight as rows, for the many rows of an import:
// no record object, live-record entry or journal entry is made for a row that nothing
// will ever hold. Each row is written exactly as creating a record, setting its values
// and saving it would write it, with the same checks and the same sentences; a row that
// fails leaves nothing of itself behind, since it is one statement.
//
// Only a session whose saves have nothing else to do gets one: no record hooks, or hooks
// that say they are idle for the table, no computed fields, no image or file fields in
// the table, and no subclass that sends its saves elsewhere. The session must outlive the
// inserter, and its hooks must not be installed while the inserter is in use.
class RecordInserter {
public:
    // None when a row of this table must be saved as a record.
    static std::unique_ptr<RecordInserter> make(DatabaseSession &session, const QString &tableName);

    // Where a field's value goes in a row, by its exact name: none for a name that is no
    // column of the table, whose value a save would not write either.
    std::optional<qsizetype> position(const QString &fieldName) const;
    // A row of a new record before any value is set: every column empty.
    QList<SQLiteValue> emptyRow() const;
    // Fills in the identity and the system columns and writes the row. Throws the
    // BrevastolError a save of the same record throws. The first row written tells the
    // session's rowsWrittenStraight.
    void insert(QList<SQLiteValue> &row);

    ~RecordInserter();

    // How many fresh ids are drawn at once at most; see nextId.
    static constexpr qsizetype largestIdBatch = 65536;

private:
    RecordInserter(DatabaseSession &session, const Table &table);
    // The stored form of the next fresh random id.
    QByteArray nextId();

    DatabaseSession &m_session;
    const Table &m_table;
    QStringList m_columns;
    // Every table has the system columns.
    qsizetype m_idAt = 0;
    qsizetype m_createdAtAt = 0;
    qsizetype m_modifiedAtAt = 0;
    qsizetype m_revisionAt = 0;
    // The required columns that are not system columns, by position.
    QList<qsizetype> m_required;
    // The references to parent records, by position, each with its relationship.
    QList<std::pair<qsizetype, const Relationship *>> m_references;
    bool m_hasWritten = false;
    // Fresh ids not handed out yet, largest first.
    QList<QByteArray> m_ids;
    qsizetype m_idBatch = 128;
};

} // namespace brevastol
