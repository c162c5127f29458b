/*
 * Looks for fields whose values all occur in a unique field of another table and turns such a find
 * into a relationship. The path runs from candidates, which judges a limited number of rows,
 * through matchesEveryValue, which checks the whole table, to schema, which builds a changed copy
 * of the data model, and fill, which writes the links. fill needs the key column that schema adds,
 * so that change must have reached the database first. Values are compared as text throughout.
 */
#include "Transfer/Import/RelationshipFinder.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/RecordStore.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"

#include <QUuid>
#include <limits>

namespace brevastol {

namespace {

// The tally of one field against the values of another. Once allContained is false the counts are
// partial, because compare stops at the first value without a partner.
struct Comparison {
    qint64 matched = 0;
    qint64 empty = 0;
    qint64 distinct = 0;
    bool allContained = true;
};

// Brings a value to the text used for comparing, so that the number 42 and the text “42” count as
// equal even when SQLite stored them differently. A real is written in its shortest exact form, so
// 5.0 becomes “5”. Null, and a blob that does not read as an integer, have no text.
std::optional<QString> valueText(const SQLiteValue &value)
{
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return QString::number(value.asInteger());
    case SQLiteValue::Kind::real:
        return QString::number(value.asReal(), 'g', QLocale::FloatingPointShortest);
    case SQLiteValue::Kind::text:
        return value.asText();
    case SQLiteValue::Kind::blob:
        if (const auto number = value.integerValue())
            return QString::number(*number);
        return std::nullopt;
    case SQLiteValue::Kind::null:
        return std::nullopt;
    }
    return std::nullopt;
}

bool isComparable(const Field &field)
{
    return field.type == FieldType::text || field.type == FieldType::integer;
}

QSet<QString> distinctValues(const QString &field, const QString &table, DatabaseSession &session, qint64 limit)
{
    QSet<QString> values;
    for (const SQLiteValue &value : session.store().columnValues(table, field, limit, true, true)) {
        if (const auto text = valueText(value))
            values.insert(*text);
    }
    return values;
}

// Counts rows, not values, except for distinct. Against the values 10, 20 and 30, a field holding
// 10, 10, 20 and an empty text gives matched 3, empty 1 and distinct 2. Empty cells do not speak
// against a link, as a record may simply refer to nothing.
Comparison compare(const QString &field, const QString &table, const QSet<QString> &values,
                   DatabaseSession &session, qint64 limit)
{
    Comparison result;
    QSet<QString> found;
    for (const SQLiteValue &value : session.store().columnValues(table, field, limit, false, false)) {
        const auto text = valueText(value);
        if (!text || text->isEmpty()) {
            ++result.empty;
        } else if (values.contains(*text)) {
            ++result.matched;
            found.insert(*text);
        } else {
            result.allContained = false;
            break;
        }
    }
    result.distinct = found.size();
    return result;
}

QString lowerFirst(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toLower() + text.mid(1);
}

// Looks in one direction only: from is the many side that refers, to is the one side referred to.
QList<RelationshipFinder::Candidate> links(const QString &from, const QString &to, DatabaseSession &session,
                                           qint64 limit)
{
    const Schema &schema = session.schema();
    const auto fromTable = schema.table(from);
    const auto toTable = schema.table(to);
    if (!fromTable || !toTable)
        return {};
    QList<Field> referring, referred;
    for (const Field &field : fromTable->visibleFields()) {
        if (isComparable(field))
            referring.append(field);
    }
    for (const Field &field : toTable->visibleFields()) {
        // The referred field must be unique, or one value could point at several records of the
        // one side.
        if (isComparable(field) && field.unique)
            referred.append(field);
    }
    QList<RelationshipFinder::Candidate> found;
    if (referring.isEmpty() || referred.isEmpty())
        return found;
    for (const Field &target : std::as_const(referred)) {
        const QSet<QString> values = distinctValues(target.name, to, session, limit);
        // With fewer than two values to refer to, no candidate could reach the two distinct values
        // that isConvincing asks for, so the comparing queries are spared.
        if (values.size() < 2)
            continue;
        for (const Field &source : std::as_const(referring)) {
            if (source.type != target.type)
                continue;
            const Comparison comparison = compare(source.name, from, values, session, limit);
            // A field holding nothing but empty cells is contained trivially, hence the demand for
            // at least one match.
            if (comparison.allContained && comparison.matched > 0)
                found.append({from, source.name, to, target.name, comparison.matched, comparison.empty,
                              comparison.distinct, lowerFirst(SchemaBuilder::singular(to)), from});
        }
    }
    return found;
}

// Finds a free name for a property by counting up from 2: if customer and customer2 are taken, the
// answer is customer3. Both names of each relationship touching the table count as taken,
// including the one that belongs to the table at the other end. The loop ends because the set of
// taken names is finite.
QString unusedProperty(const QString &name, const QString &table, const Schema &schema)
{
    QSet<QString> taken;
    if (const auto found = schema.table(table)) {
        for (const Field &field : found->fields)
            taken.insert(field.name);
    }
    for (const Relationship &relationship : schema.relationshipsInvolving(table)) {
        taken.insert(relationship.nameFromA);
        taken.insert(relationship.nameFromB);
    }
    if (!taken.contains(name))
        return name;
    for (int number = 2;; ++number) {
        const QString candidate = name + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

QString RelationshipFinder::Candidate::id() const
{
    return fromTable + u'.' + fromField + QStringLiteral("→") + toTable + u'.' + toField;
}

QList<RelationshipFinder::Candidate> RelationshipFinder::candidates(const QString &tableName, DatabaseSession &session,
                                                                    qint64 limit)
{
    const Schema &schema = session.schema();
    if (!schema.table(tableName))
        return {};
    QList<Candidate> found;
    for (const Table &other : schema.visibleTables()) {
        if (other.name == tableName)
            continue;
        // Both directions are tried, since the given table may be the one that refers or the one
        // referred to. Links from a table to itself are not looked for.
        found += links(tableName, other.name, session, limit);
        found += links(other.name, tableName, session, limit);
    }
    QList<Candidate> kept;
    for (const Candidate &candidate : std::as_const(found)) {
        if (candidate.isConvincing())
            kept.append(candidate);
    }
    // The sort is stable, so candidates with equally many distinct values keep the order in which
    // the tables were visited.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Candidate &a, const Candidate &b) { return a.distinctValues > b.distinctValues; });
    return kept;
}

// Works on a copy and leaves the given data model as it is; the caller receives the copy and the
// new relationship together. The requirements are checked before anything is added.
std::pair<Schema, Relationship> RelationshipFinder::schema(const Candidate &candidate, const Schema &schema)
{
    // The name may gain a number here, so everything below uses many and one rather than the
    // candidate's own names.
    const QString many = unusedProperty(candidate.nameFromMany, candidate.fromTable, schema);
    const QString one = unusedProperty(candidate.nameFromOne, candidate.toTable, schema);
    SchemaBuilder::requireTable(candidate.toTable, schema);
    SchemaBuilder::requireTable(candidate.fromTable, schema);
    const QString relationshipName = candidate.fromTable + u'.' + many;
    SchemaBuilder::requireUnusedRelationshipName(relationshipName, schema);
    SchemaBuilder::requireUnusedProperty(many, candidate.fromTable, schema);
    SchemaBuilder::requireUnusedProperty(one, candidate.toTable, schema);

    Schema changed = schema;
    const auto table = std::find_if(changed.tables.begin(), changed.tables.end(),
                                    [&](const Table &candidateTable) { return candidateTable.name == candidate.fromTable; });
    if (table == changed.tables.end())
        throw BrevastolError(QStringLiteral("Internal error: table “%@” disappeared."), {candidate.fromTable});
    // The key column lives in the many table and bears the same name as that side's property. Its
    // managedByRelationship and the relationship's foreignKeyField point at each other, so a
    // change to either name must be made in both places.
    Field key;
    key.id = QStringLiteral("relationship.") + relationshipName + QStringLiteral(".key");
    key.name = many;
    key.type = FieldType::uuid;
    key.scale = 2;
    key.managedByRelationship = relationshipName;
    table->fields.append(key);

    Relationship relationship;
    relationship.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    relationship.name = relationshipName;
    relationship.kind = Relationship::Kind::oneToMany;
    // Table A is the one side and table B the many side that holds the key column; swapping them
    // would turn the link round.
    relationship.tableA = candidate.toTable;
    relationship.tableB = candidate.fromTable;
    relationship.nameFromA = one;
    relationship.nameFromB = many;
    relationship.foreignKeyField = many;
    relationship.deleteRule = Relationship::DeleteRule::prevent;
    changed.relationships.append(relationship);
    return {changed, relationship};
}

// Repeats the containment test without a limit, because a value beyond the rows that candidates
// read may have no partner. Empty values are passed over, as in compare.
bool RelationshipFinder::matchesEveryValue(const Candidate &candidate, DatabaseSession &session)
{
    constexpr qint64 everyRow = std::numeric_limits<qint64>::max();
    const QSet<QString> partners = distinctValues(candidate.toField, candidate.toTable, session, everyRow);
    for (const SQLiteValue &value :
         session.store().columnValues(candidate.fromTable, candidate.fromField, everyRow, true, true)) {
        const auto text = valueText(value);
        if (text && !text->isEmpty() && !partners.contains(*text))
            return false;
    }
    return true;
}

qint64 RelationshipFinder::fill(const Relationship &relationship, const Candidate &candidate, DatabaseSession &session)
{
    // The relationship's key name comes first because schema may have numbered it: the column can
    // be customer2 while the candidate still says customer.
    return session.store().fillReference(candidate.fromTable,
                                         relationship.foreignKeyField.value_or(candidate.nameFromMany),
                                         candidate.fromField, candidate.toTable, candidate.toField);
}

} // namespace brevastol
