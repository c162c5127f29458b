/*
 * Turns a Query into one SELECT statement for SQLite and the values for its placeholders. compile
 * calls the clause builders first and assembles the text afterwards, because they leave results in
 * shared members: columnReference adds a join for each new relationship path, bind adds a value,
 * and selectClause keeps the grouping column. Placeholders are positional, so values have to be
 * bound in the order their “?” appears in the finished text. Field paths are resolved against the
 * schema and quoted before they enter the SQL, while compared values are bound.
 */
#include "Data/Queries/QueryCompiler.h"

#include "Data/Queries/EditDistance.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordIdentity.h"
#include "Data/Queries/SearchIndex.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/Schema.h"
#include "Schema/TableLookup.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

namespace brevastol {

namespace {

bool holdsFileContent(const Field &field)
{
    return field.type == FieldType::image || field.type == FieldType::file;
}

// The sentence for a name that is neither a field nor a relationship of the table. It
// is composed here, hint included, so it has no arguments and reads the same in every
// interface language.
BrevastolError unknownProperty(const Schema &schema, const QString &name, const QString &tableName,
                               const QString &fullPath)
{
    QString sentence = QStringLiteral("“") + tableName + QStringLiteral("” has no field or relationship called “")
        + name + QStringLiteral("”");
    // For the path “customer.nmae” the name is “nmae”, so the whole path is added to show where it
    // was written; a name that stands alone is not repeated.
    if (fullPath != name)
        sentence += QStringLiteral(" (in “") + fullPath + QStringLiteral("”)");
    sentence += QLatin1Char('.');
    sentence += didYouMeanHint(name, schema.propertyNames(tableName));
    return BrevastolError(sentence);
}

BrevastolError doesNotLeadToAField(const QString &path)
{
    return BrevastolError(QStringLiteral("“%@” does not lead to a field."), {path});
}

// A number as a script hands it over; booleans are yes or no, not numbers to look for.
std::optional<QString> numberText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldCodec::describeNumber(value.toDouble());
    default:
        return std::nullopt;
    }
}

// LIKE takes "\" as its escape character here, so the value's own "\", "%" and "_"
// are ordinary characters.
QString escapedForLike(QString text)
{
    // The backslash has to come first. Done last, it would double the ones just added: “%” would
    // become “\%” and then “\\%”, a literal backslash followed by a wildcard.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

const QString likeTail = QStringLiteral(" LIKE ? ESCAPE '\\'");

} // namespace

QueryCompiler::QueryCompiler(const Schema &schema, QString rootTable)
    : m_schema(schema), m_rootTable(std::move(rootTable))
{
}

QueryCompiler::Compiled QueryCompiler::compile(const Query &query, const Schema &schema, const Selection &selection)
{
    QueryCompiler compiler(schema, query.table);
    if (!TableLookup::named(schema, query.table))
        throw BrevastolError(QStringLiteral("There is no table called “%@”."), {query.table});

    // The search binds its expression before the conditions bind theirs, matching the order of the
    // filters below. The three calls after it may all add joins, so the FROM part can only be
    // written once they have run.
    const std::optional<SearchJoin> search = compiler.searchJoin(query);
    const QString where = compiler.whereClause(query.conditions);
    const QString order = compiler.orderClause(query.orders);
    const QString select = compiler.selectClause(selection);

    QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + quoteIdentifier(query.table);
    if (search && !search->join.isEmpty())
        sql += QLatin1Char(' ') + search->join;
    if (!compiler.m_joinClauses.isEmpty())
        sql += QLatin1Char(' ') + compiler.m_joinClauses.join(QLatin1Char(' '));
    QStringList filters;
    if (search && !search->condition.isEmpty())
        filters.append(search->condition);
    if (!where.isEmpty())
        filters.append(where);
    if (!filters.isEmpty())
        sql += QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));

    switch (selection.kind) {
    case Selection::Kind::records:
        // An explicit order replaces the ranking. bm25 gives better matches lower numbers, so
        // ascending order puts the best first.
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
        else if (search && !search->ranking.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + search->ranking;
        // SQLite takes OFFSET only after LIMIT, and a limit of -1 means no limit. An offset of 20
        // alone gives “LIMIT -1 OFFSET 20”.
        if (query.limit)
            sql += QStringLiteral(" LIMIT ") + QString::number(*query.limit);
        else if (query.offset)
            sql += QStringLiteral(" LIMIT -1");
        if (query.offset && *query.offset > 0)
            sql += QStringLiteral(" OFFSET ") + QString::number(*query.offset);
        break;
    // These return a single row, so a LIMIT or OFFSET would cut that row and not the records
    // counted. Both are ignored, as is the order, though a wrong order path still fails above,
    // where it is compiled.
    case Selection::Kind::count:
    case Selection::Kind::aggregate:
        break;
    case Selection::Kind::grouped:
        sql += QStringLiteral(" GROUP BY ") + *compiler.m_groupColumnSQL + QStringLiteral(" ORDER BY ")
            + *compiler.m_groupColumnSQL;
        break;
    }
    return {sql, compiler.m_bindings};
}

QString QueryCompiler::recordColumns(const QString &tableName, const Schema &schema)
{
    const QString table = quoteIdentifier(tableName);
    QString columns;
    // Read in place, not copied: every query of records names them.
    if (const Table *found = TableLookup::named(schema, tableName)) {
        TableLookup::forEachColumn(*found, [&](const Field &field) {
            if (holdsFileContent(field))
                return;
            if (!columns.isEmpty())
                columns += QStringLiteral(", ");
            // Each column carries its table's name, since a joined table may have a column of the
            // same name.
            columns += table + QLatin1Char('.') + quoteIdentifier(field.name);
        });
    }
    // Reached for an unknown table, and for one whose columns all hold file content; an empty list
    // would make the SELECT invalid.
    if (columns.isEmpty())
        return table + QStringLiteral(".*");
    return columns;
}

Field QueryCompiler::fieldForPath(const QString &path) const
{
    // Empty parts are skipped, so “a..b” reads as “a.b” here, where columnReference refuses it. An
    // empty path skips the loop and fails at the end.
    const QStringList parts = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QString current = m_rootTable;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i == parts.size() - 1) {
            if (auto field = m_schema.storedField(current, part))
                return *field;
        }
        const auto step = m_schema.relationshipStep(current, part);
        if (!step || !step->isToOne)
            throw doesNotLeadToAField(path);
        // For “customer.city” the field is then looked up in the table customer points to. A path
        // that ends on a to-one relationship also gets here, runs out of parts and fails.
        current = step->targetTable;
    }
    throw doesNotLeadToAField(path);
}

std::optional<QueryCompiler::SearchJoin> QueryCompiler::searchJoin(const Query &query)
{
    if (!query.searchText)
        return std::nullopt;
    const auto table = m_schema.table(m_rootTable);
    if (!table)
        return std::nullopt;
    // A search on a table that is not searchable is an error rather than an empty result, even
    // when the text has no searchable word.
    if (!SearchIndex::isSearchable(*table))
        throw BrevastolError(QStringLiteral("“%@” is not set up for searching. Switch on “Full-text search” for the table in the data model — it needs at least one text field."),
                             {query.table});
    SearchIndex::requireSearchable(*query.searchText);
    const auto expression = SearchIndex::matchExpression(*query.searchText);
    // Nothing to look for: the condition “0” is false for each record, so the query finds none. No
    // join is needed, and nothing is bound because there is no placeholder.
    if (!expression)
        return SearchJoin{QString(), QStringLiteral("0"), QString()};
    const QString index = quoteIdentifier(SearchIndex::tableName(m_rootTable));
    // The index's hidden column is named like the index table; named through that table,
    // so a field of the searched table with the same name does not make it ambiguous.
    const QString wholeRow = index + QLatin1Char('.') + index;
    bind(SQLiteValue::text(*expression));
    return SearchJoin{QStringLiteral("JOIN ") + index + QStringLiteral(" ON ") + index + QStringLiteral(".\"recordId\" = ")
                          + quoteIdentifier(m_rootTable) + QStringLiteral(".\"id\""),
                      wholeRow + QStringLiteral(" MATCH ?"), QStringLiteral("bm25(") + wholeRow + QLatin1Char(')')};
}

QString QueryCompiler::whereClause(const QList<QueryCondition> &conditions)
{
    QStringList parts;
    for (const QueryCondition &condition : conditions) {
        const QString part = sql(condition);
        // A group without usable members gives an empty text; joining it would leave a stray AND.
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" AND "));
}

QString QueryCompiler::orderClause(const QList<QueryOrder> &orders)
{
    QStringList terms;
    for (const QueryOrder &order : orders) {
        const ColumnReference column = columnReference(order.path);
        QString term = column.sql;
        // Only text gets NOCASE, which folds the letters A to Z and no others. With it “apple”
        // sorts before “Banana”; without it the capital would come first.
        if (column.field.type == FieldType::text)
            term += QStringLiteral(" COLLATE NOCASE");
        term += order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        terms.append(term);
    }
    return terms.join(QStringLiteral(", "));
}

QString QueryCompiler::selectClause(const Selection &selection)
{
    switch (selection.kind) {
    case Selection::Kind::records:
        return selection.columns.isEmpty() ? recordColumns(m_rootTable, m_schema) : selection.columns;
    case Selection::Kind::count:
        return QStringLiteral("count(*)");
    case Selection::Kind::aggregate: {
        const ColumnReference column = columnReference(selection.path);
        if (holdsFileContent(column.field))
            throw BrevastolError(QStringLiteral("“%@” holds file content, which cannot be added up or compared."),
                                 {selection.path});
        return selection.function + QLatin1Char('(') + column.sql + QLatin1Char(')');
    }
    case Selection::Kind::grouped: {
        const ColumnReference group = columnReference(selection.groupPath);
        if (holdsFileContent(group.field))
            throw BrevastolError(QStringLiteral("“%@” holds file content, which cannot group anything."),
                                 {selection.groupPath});
        m_groupColumnSQL = group.sql;
        if (!selection.valuePath)
            return group.sql + QStringLiteral(", count(*)");
        const ColumnReference value = columnReference(*selection.valuePath);
        if (holdsFileContent(value.field))
            throw BrevastolError(QStringLiteral("“%@” holds file content, which cannot be added up."),
                                 {*selection.valuePath});
        return group.sql + QStringLiteral(", ") + selection.function + QLatin1Char('(') + value.sql + QLatin1Char(')');
    }
    }
    return QString();
}

// Walks a dotted path to a column and adds the joins it needs on the way. In a new compiler,
// “customer.city.name” joins the first step as join1 and the second as join2, and the result is
// the column name of join2.
QueryCompiler::ColumnReference QueryCompiler::columnReference(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (part.isEmpty())
            throw BrevastolError(QStringLiteral("“%@” is not a field name."), {path});
    }

    QString currentTable = m_rootTable;
    QString alias = m_rootTable;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const bool isLast = i == parts.size() - 1;
        if (isLast) {
            // A stored field is tried before a relationship, so it wins when both have the name.
            if (auto field = m_schema.storedField(currentTable, part))
                return {quoteIdentifier(alias) + QLatin1Char('.') + quoteIdentifier(part), *field, currentTable};
        }
        const auto step = m_schema.relationshipStep(currentTable, part);
        if (!step)
            throw unknownProperty(m_schema, part, currentTable, path);
        // Following a collection would repeat the root record for each related one and distort
        // counts and sums.
        if (!step->isToOne)
            throw BrevastolError(QStringLiteral("“%@” goes through “%@”, which is a collection of records rather than a single one. A query can only follow single references. Query “%@” instead and compare from that side."),
                                 {path, part, step->targetTable});
        if (isLast && step->foreignKeyColumn) {
            // A relationship name alone stands for the stored id of the related record.
            const QString &column = *step->foreignKeyColumn;
            const auto field = m_schema.storedField(currentTable, column);
            if (!field)
                throw BrevastolError(QStringLiteral("Internal error: “%@.%@” is missing."), {currentTable, column});
            return {quoteIdentifier(alias) + QLatin1Char('.') + quoteIdentifier(column), *field, currentTable};
        }
        if (isLast)
            break;

        // Aliases are kept by path, not by table: a condition and an order on “customer.name”
        // share one join, while two relationships to the same table get one each.
        const QString key = parts.mid(0, i + 1).join(QLatin1Char('.'));
        const auto known = m_aliasForPath.constFind(key);
        if (known != m_aliasForPath.constEnd()) {
            alias = *known;
        } else {
            if (!step->foreignKeyColumn)
                throw BrevastolError(QStringLiteral("Internal error: “%@” has no reference column."), {part});
            const QString joined = QStringLiteral("join") + QString::number(m_aliasForPath.size() + 1);
            // A LEFT JOIN keeps records whose reference is empty; their joined columns are NULL. A
            // plain join would drop them merely because an order or an aggregate names the path.
            m_joinClauses.append(QStringLiteral("LEFT JOIN ") + quoteIdentifier(step->targetTable) + QStringLiteral(" AS ")
                                 + quoteIdentifier(joined) + QStringLiteral(" ON ") + quoteIdentifier(joined)
                                 + QStringLiteral(".\"id\" = ") + quoteIdentifier(alias) + QLatin1Char('.')
                                 + quoteIdentifier(*step->foreignKeyColumn));
            m_aliasForPath.insert(key, joined);
            alias = joined;
        }
        currentTable = step->targetTable;
    }
    throw unknownProperty(m_schema, parts.constLast(), currentTable, path);
}

QString QueryCompiler::sql(const QueryCondition &condition)
{
    // A comparison without a value is passed on as an invalid QVariant, which isEmpty and
    // isNotEmpty never look at.
    if (condition.kind == QueryCondition::Kind::comparison) {
        const ColumnReference column = columnReference(condition.path);
        return comparison(column, condition.operation, condition.value ? condition.value->value : QVariant());
    }
    QStringList parts;
    for (const QueryCondition &member : condition.conditions) {
        const QString part = sql(member);
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return QString();
    const QString glue = condition.kind == QueryCondition::Kind::any ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    // The brackets keep an OR group whole among its neighbours, since AND binds tighter: (a OR b)
    // AND c.
    return QLatin1Char('(') + parts.join(glue) + QLatin1Char(')');
}

QString QueryCompiler::comparison(const ColumnReference &column, QueryOperator operation, const QVariant &value)
{
    const QString &c = column.sql;
    switch (operation) {
    case QueryOperator::equals: {
        SQLiteValue stored = storageValue(value, column);
        // “= NULL” is never true in SQL, so an empty value needs IS NULL; nothing is bound then.
        if (stored.isNull())
            return c + QStringLiteral(" IS NULL");
        return c + QStringLiteral(" = ") + bind(std::move(stored));
    }
    case QueryOperator::notEquals: {
        SQLiteValue stored = storageValue(value, column);
        if (stored.isNull())
            return c + QStringLiteral(" IS NOT NULL");
        // “<>” gives NULL for an empty column, which would leave the record out, although an empty
        // field does differ from the value.
        return QStringLiteral("(") + c + QStringLiteral(" IS NULL OR ") + c + QStringLiteral(" <> ")
            + bind(std::move(stored)) + QLatin1Char(')');
    }
    case QueryOperator::greaterThan:
    case QueryOperator::greaterThanOrEqual:
    case QueryOperator::lessThan:
    case QueryOperator::lessThanOrEqual:
        // The operator's raw value goes into the statement as the SQL operator itself, so these
        // four raw values cannot be renamed freely. A stored null is not treated specially here,
        // and SQL then matches no record.
        return c + QLatin1Char(' ') + operation.rawValue() + QLatin1Char(' ') + bind(storageValue(value, column));
    case QueryOperator::contains:
        // likeTail already holds the placeholder, so what bind returns is dropped. Searching for
        // “5%” binds “%5\%%”. SQLite's LIKE ignores the case of A to Z unless it is set otherwise.
        bind(SQLiteValue::text(QLatin1Char('%') + escapedForLike(patternText(value, operation)) + QLatin1Char('%')));
        return c + likeTail;
    case QueryOperator::beginsWith:
        bind(SQLiteValue::text(escapedForLike(patternText(value, operation)) + QLatin1Char('%')));
        return c + likeTail;
    case QueryOperator::matches:
        bind(SQLiteValue::text(escapedForLike(patternText(value, operation))));
        return c + likeTail;
    case QueryOperator::doesNotMatch:
        bind(SQLiteValue::text(escapedForLike(patternText(value, operation))));
        return QStringLiteral("(") + c + QStringLiteral(" IS NULL OR ") + c + QStringLiteral(" NOT") + likeTail
            + QLatin1Char(')');
    case QueryOperator::isEmpty:
        // Text can be empty in two ways, as NULL or as a text of no length; other types count as
        // empty only when NULL.
        if (column.field.type == FieldType::text)
            return QStringLiteral("(") + c + QStringLiteral(" IS NULL OR ") + c + QStringLiteral(" = '')");
        return c + QStringLiteral(" IS NULL");
    case QueryOperator::isNotEmpty:
        if (column.field.type == FieldType::text)
            return QStringLiteral("(") + c + QStringLiteral(" IS NOT NULL AND ") + c + QStringLiteral(" <> '')");
        return c + QStringLiteral(" IS NOT NULL");
    }
    return QString();
}

QString QueryCompiler::patternText(const QVariant &value, QueryOperator operation) const
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    // A number is searched by its digits, so contains with 5 finds “15”. Booleans and empty values
    // end in the error.
    if (auto text = numberText(value))
        return *text;
    throw BrevastolError(QStringLiteral("“%@” compares text, so it needs some text to look for."),
                         {operation.rawValue()});
}

SQLiteValue QueryCompiler::comparedValue(const QVariant &value, const Field &field, const QString &tableName)
{
    // A value that yields a record's identifier is compared as a stored id whatever the field's
    // type; only other values go through the field's codec.
    if (const auto id = RecordIdentity::identifier(value))
        return UUIDStorage::value(*id);
    return FieldCodec::storageValue(value, field, tableName);
}

SQLiteValue QueryCompiler::storageValue(const QVariant &value, const ColumnReference &column) const
{
    return comparedValue(value, column.field, column.tableName);
}

// The returned “?” has to land in the SQL in the same order as the calls, since a value is matched
// to it by position alone.
QString QueryCompiler::bind(SQLiteValue value)
{
    m_bindings.append(std::move(value));
    return QStringLiteral("?");
}

} // namespace brevastol
