#include "Data/Queries/SearchIndex.h"

#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringView>

namespace brevastol {

namespace {

const QString searchSuffix = QStringLiteral("_search");
const QString recordIdColumn = QStringLiteral("recordId");

// SQLite folds only ASCII letters when it compares names, so two names that
// differ in the case of those letters are one table to it.
QString sqliteNameKey(const QString &name)
{
    QString key = name;
    for (QChar &character : key) {
        if (character.unicode() < 128)
            character = character.toLower();
    }
    return key;
}

// The index table's column for each indexed field, in field order. A field keeps its
// own name unless the full-text engine reserves it ("rank", "rowid"), the index already
// has it ("recordId") or it is the index table's own hidden column; such a field gets
// its name with its position appended, lengthened until no other column has it. The
// columns belong to the index alone: searches match the whole row and never name them.
QStringList indexColumns(const Table &table)
{
    const QList<Field> fields = SearchIndex::indexedFields(table);
    QSet<QString> taken{sqliteNameKey(QStringLiteral("rank")), sqliteNameKey(QStringLiteral("rowid")),
                        sqliteNameKey(recordIdColumn), sqliteNameKey(SearchIndex::tableName(table.name))};
    const QSet<QString> reserved = taken;
    for (const Field &field : fields) {
        if (!reserved.contains(sqliteNameKey(field.name)))
            taken.insert(sqliteNameKey(field.name));
    }
    QStringList columns;
    for (qsizetype position = 0; position < fields.size(); ++position) {
        const QString &name = fields[position].name;
        if (!reserved.contains(sqliteNameKey(name))) {
            columns.append(name);
            continue;
        }
        QString column = name + QLatin1Char('_') + QString::number(position + 1);
        while (taken.contains(sqliteNameKey(column)))
            column += QLatin1Char('_');
        taken.insert(sqliteNameKey(column));
        columns.append(column);
    }
    return columns;
}

QString columnList(const Table &table)
{
    QStringList columns{quoteIdentifier(recordIdColumn)};
    for (const QString &column : indexColumns(table))
        columns.append(quoteIdentifier(column));
    return columns.join(QStringLiteral(", "));
}

QString valueList(const QList<Field> &fields)
{
    QStringList values{QStringLiteral("new.") + quoteIdentifier(QStringLiteral("id"))};
    for (const Field &field : fields)
        values.append(QStringLiteral("new.") + quoteIdentifier(field.name));
    return values.join(QStringLiteral(", "));
}

// Runs of whitespace and line breaks do not make two statements different.
QString normalised(const QString &statement)
{
    return statement.simplified();
}

bool isFullTextTable(const QString &storedStatement)
{
    static const QRegularExpression fts5(QStringLiteral(R"(^CREATE\s+VIRTUAL\s+TABLE\s.*\sUSING\s+fts5\s*\()"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    return fts5.match(storedStatement.trimmed()).hasMatch();
}

std::optional<QString> asText(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::text:
    case SQLiteValue::Kind::integer:
    case SQLiteValue::Kind::real:
        return value.textValue();
    default:
        return std::nullopt;
    }
}

void run(SQLiteConnection &connection, const QString &sql)
{
    connection.prepare(sql, false)->run();
}

// Looked up the way SQLite itself matches names, so a table that differs only in
// the case of its letters is found too: it would stand in the way all the same.
std::optional<QString> storedTableStatement(SQLiteConnection &connection, const QString &name)
{
    const auto statement = connection.prepare(
        QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), false);
    statement->bind({SQLiteValue::text(name)});
    if (!statement->step())
        return std::nullopt;
    return statement->value(0).textValue().value_or(QString());
}

// A source table rebuilt by a migration loses its triggers while its index table
// stays, so a matching index table alone does not mean the index is kept up to date.
bool triggersAreCurrent(const Table &table, SQLiteConnection &connection)
{
    const QStringList names = SearchIndex::triggerNames(table.name);
    const QStringList wanted = SearchIndex::triggerStatements(table);
    const auto statement = connection.prepare(
        QStringLiteral("SELECT tbl_name, sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?"), false);
    for (qsizetype i = 0; i < names.size(); ++i) {
        statement->reset();
        statement->bind({SQLiteValue::text(names[i])});
        if (!statement->step())
            return false;
        const QString onTable = statement->value(0).textValue().value_or(QString());
        const QString sql = statement->value(1).textValue().value_or(QString());
        if (sqliteNameKey(onTable) != sqliteNameKey(table.name) || normalised(sql) != normalised(wanted[i]))
            return false;
    }
    statement->reset();
    return true;
}

void create(const Table &table, SQLiteConnection &connection)
{
    run(connection, SearchIndex::createStatement(table));
    for (const QString &trigger : SearchIndex::triggerStatements(table))
        run(connection, trigger);
    SearchIndex::fill(table, connection);
}

[[noreturn]] void refuseNameTaken(const Table &table)
{
    throw BrevastolError(QStringLiteral("The search index of “%@” cannot be created, because a table called “%@” already exists. Rename that table."),
                         {table.name, SearchIndex::tableName(table.name)});
}

} // namespace

QString SearchIndex::tableName(const QString &sourceTable)
{
    return sourceTable + searchSuffix;
}

QList<Field> SearchIndex::indexedFields(const Table &table)
{
    QList<Field> fields;
    for (const Field &field : table.fields) {
        if (field.type == FieldType::text && !field.managedByRelationship)
            fields.append(field);
    }
    return fields;
}

bool SearchIndex::isIndexable(const Table &table)
{
    return !table.managedByRelationship && !indexedFields(table).isEmpty();
}

bool SearchIndex::isSearchable(const Table &table)
{
    return table.isSearchable.value_or(false) && isIndexable(table);
}

QString SearchIndex::createStatement(const Table &table)
{
    QStringList indexed;
    for (const QString &column : indexColumns(table))
        indexed.append(quoteIdentifier(column));
    return QStringLiteral("CREATE VIRTUAL TABLE ") + quoteIdentifier(tableName(table.name))
        + QStringLiteral(" USING fts5(\n    ") + quoteIdentifier(recordIdColumn) + QStringLiteral(" UNINDEXED, ")
        + indexed.join(QStringLiteral(", ")) + QStringLiteral(",\n    tokenize = 'unicode61 remove_diacritics 2'\n)");
}

QStringList SearchIndex::triggerNames(const QString &sourceTable)
{
    return {sourceTable + QStringLiteral("_search_insert"), sourceTable + QStringLiteral("_search_delete"),
            sourceTable + QStringLiteral("_search_update")};
}

QStringList SearchIndex::triggerStatements(const Table &table)
{
    const QList<Field> fields = indexedFields(table);
    const QString source = quoteIdentifier(table.name);
    const QString index = quoteIdentifier(tableName(table.name));
    const QStringList names = triggerNames(table.name);
    const QString insertRow = QStringLiteral("    INSERT INTO ") + index + QStringLiteral(" (") + columnList(table)
        + QStringLiteral(") VALUES (") + valueList(fields) + QStringLiteral(");\n");
    const QString deleteRow = QStringLiteral("    DELETE FROM ") + index + QStringLiteral(" WHERE ")
        + quoteIdentifier(recordIdColumn) + QStringLiteral(" = old.") + quoteIdentifier(QStringLiteral("id"))
        + QStringLiteral(";\n");
    const auto trigger = [&](const QString &name, const char *event, const QString &body) {
        return QStringLiteral("CREATE TRIGGER ") + quoteIdentifier(name) + QStringLiteral("\nAFTER ")
            + QLatin1String(event) + QStringLiteral(" ON ") + source + QStringLiteral(" BEGIN\n") + body
            + QStringLiteral("END");
    };
    return {trigger(names[0], "INSERT", insertRow), trigger(names[1], "DELETE", deleteRow),
            trigger(names[2], "UPDATE", deleteRow + insertRow)};
}

void SearchIndex::fill(const Table &table, SQLiteConnection &connection)
{
    const QList<Field> fields = indexedFields(table);
    QStringList sourceColumns{quoteIdentifier(QStringLiteral("id"))};
    for (const Field &field : fields)
        sourceColumns.append(quoteIdentifier(field.name));
    run(connection, QStringLiteral("INSERT INTO ") + quoteIdentifier(tableName(table.name)) + QStringLiteral(" (")
                        + columnList(table) + QStringLiteral(")\nSELECT ") + sourceColumns.join(QStringLiteral(", "))
                        + QStringLiteral(" FROM ") + quoteIdentifier(table.name));
}

QStringList SearchIndex::existingIndexTables(SQLiteConnection &connection)
{
    QStringList names;
    connection
        .prepare(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name LIKE '%\\_search' ESCAPE '\\'"),
                 false)
        ->forEachRow([&](const SQLiteRow &row) {
            const auto name = asText(row.value(0));
            if (name && isFullTextTable(row.value(1).textValue().value_or(QString())))
                names.append(*name);
        });
    return names;
}

void SearchIndex::drop(const QString &indexTable, SQLiteConnection &connection)
{
    const QString source = indexTable.chopped(std::min<qsizetype>(searchSuffix.size(), indexTable.size()));
    for (const QString &trigger : triggerNames(source))
        run(connection, QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteIdentifier(trigger));
    run(connection, QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(indexTable));
}

void SearchIndex::synchronise(const Schema &schema, SQLiteConnection &connection)
{
    QSet<QString> modelTables;
    for (const Table &table : schema.tables)
        modelTables.insert(sqliteNameKey(table.name));

    QList<Table> searchable;
    QSet<QString> wanted;
    for (const Table &table : schema.tables) {
        if (!isSearchable(table))
            continue;
        // An index table named like a table of the data model would replace that
        // table's rows with an index; refuse before anything is touched.
        if (modelTables.contains(sqliteNameKey(tableName(table.name))))
            refuseNameTaken(table);
        searchable.append(table);
        wanted.insert(tableName(table.name));
    }

    for (const QString &existing : existingIndexTables(connection)) {
        if (!wanted.contains(existing) && !modelTables.contains(sqliteNameKey(existing)))
            drop(existing, connection);
    }

    for (const Table &table : searchable) {
        const QString name = tableName(table.name);
        const QString wantedStatement = createStatement(table);
        if (const auto stored = storedTableStatement(connection, name)) {
            // Only an index table of ours is ever dropped; an ordinary table of that
            // name holds somebody's rows.
            if (!isFullTextTable(*stored))
                refuseNameTaken(table);
            if (normalised(*stored) == normalised(wantedStatement) && triggersAreCurrent(table, connection))
                continue;
            drop(name, connection);
        }
        create(table, connection);
    }
}

QStringList SearchIndex::searchWords(const QString &searchText)
{
    QStringList words;
    QString word;
    bool keptLast = false;
    const auto finishWord = [&] {
        if (!word.isEmpty())
            words.append(word);
        word.clear();
        keptLast = false;
    };
    for (const char32_t codePoint : QStringView(searchText).toUcs4()) {
        if (QChar::isSpace(codePoint)) {
            finishWord();
            continue;
        }
        // A combining accent belongs to the letter before it.
        const bool isMark = QChar::category(codePoint) == QChar::Mark_NonSpacing
            || QChar::category(codePoint) == QChar::Mark_SpacingCombining
            || QChar::category(codePoint) == QChar::Mark_Enclosing;
        const bool keep = QChar::isLetterOrNumber(codePoint) || codePoint == U'-' || codePoint == U'_'
            || (isMark && keptLast);
        if (keep)
            word += QString::fromUcs4(&codePoint, 1);
        keptLast = keep;
    }
    finishWord();
    return words;
}

std::optional<QString> SearchIndex::matchExpression(const QString &searchText)
{
    QStringList words = searchWords(searchText);
    if (words.isEmpty())
        return std::nullopt;
    QStringList quoted;
    for (QString &kept : words)
        quoted.append(QLatin1Char('"') + kept.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
    quoted.last() += QLatin1Char('*');
    return quoted.join(QLatin1Char(' '));
}

void SearchIndex::requireSearchable(const QString &searchText)
{
    if (searchText.size() > longestSearch)
        throw BrevastolError(QStringLiteral("That search is too long: a search can hold at most %@ characters."),
                             {QString::number(longestSearch)});
    // Each word is a term of its own for the index, and the work grows faster than the
    // number of terms.
    if (searchWords(searchText).size() > mostSearchWords)
        throw BrevastolError(QStringLiteral("That search has too many words: a search can hold at most %@ words."),
                             {QString::number(mostSearchWords)});
}

} // namespace brevastol
