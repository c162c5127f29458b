#pragma once

#include "SQLite/SQLiteValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>
#include <optional>
#include <variant>

namespace brevastol {

struct Field;
struct Table;

// The records of one table as a file of SQL statements that SQLite runs, and such a file
// read back into its INSERT statements for the import engine.
namespace SQLDump {

// One INSERT statement that was read.
struct Statement {
    QString table;
    QStringList columns;
    QList<SQLiteValue> values;
    // The 1-based line on which the statement begins.
    qint64 line = 0;

    bool operator==(const Statement &other) const = default;
};

// A statement that was neither read nor ignored.
struct Problem {
    qint64 line = 0;
    QString message;

    bool operator==(const Problem &other) const = default;
};

struct Reading {
    QList<Statement> statements;
    QList<Problem> problems;

    bool operator==(const Reading &other) const = default;
};

// The stored value of one column of the record at an index; a column the record does
// not hold gives null.
using StoredValues = std::function<SQLiteValue(qsizetype record, const QString &column)>;

QString createStatement(const Table &table, const QList<Field> &fields);
QString write(qsizetype recordCount, const StoredValues &storedValue, const Table &table, const QList<Field> &fields,
              bool creates, bool includingFiles);

// Any list of records (or of pointers to them) that answer storedValue(name).
template <typename Records>
QString write(const Records &records, const Table &table, const QList<Field> &fields, bool creates, bool includingFiles)
{
    const auto valueOf = [&](qsizetype index, const QString &column) -> SQLiteValue {
        const auto &record = *std::next(std::begin(records), index);
        if constexpr (requires { record->storedValue(column); })
            return record->storedValue(column);
        else
            return record.storedValue(column);
    };
    return write(qsizetype(std::size(records)), valueOf, table, fields, creates, includingFiles);
}

// Never fails and never stops early: every statement is read, ignored (transaction
// control, PRAGMA, comments) or reported as a problem with its first line.
Reading read(const QString &text);

// The pieces of writing and reading, each usable on its own.
// A text holding line feeds or carriage returns is written as the sqlite3 shell's dumps
// write it: replace('…\r…\n…','\r',char(13)) inside replace(…,'\n',char(10)).
QString literal(const SQLiteValue &value);
QString quotedIdentifier(const QString &name);
QString stripComments(const QString &statement);
QStringList split(const QString &list);
QString unquote(const QString &identifier);
// One value of an INSERT: a literal, TRUE or FALSE, or a text the sqlite3 shell wrote as
// an expression that puts line breaks back (replace(…, '\n', char(10)), char(…) and ||).
// None for any other expression: SQLite would have worked it out, and its text is not
// the value.
std::optional<SQLiteValue> value(const QString &literal);
// The statement, or the problem that keeps it out of the import.
std::variant<Statement, QString> parseInsert(const QString &statement, qint64 line);
void append(const QString &statement, qint64 line, Reading &reading);

} // namespace SQLDump

} // namespace brevastol
