/*
 * Answers what the schema inspector should show for the current selection and passes its edits on
 * to the workspace. Reads resolve the selected id anew each time, so an id whose table or
 * relationship has gone simply counts as no selection. The wording is built from the table's and
 * relationship's own names and fields. Edits to a table go through the workspace's update call,
 * while a new delete rule is written into a copy of the schema that then replaces the whole.
 */
#include "schemadesigner/SchemaInspectorModel.h"

#include "Data/Queries/SearchIndex.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "workspace/EditorTab.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

// The test is on the resolved object, not the id. A selected table id that finds no table
// therefore still lets a valid relationship be shown.
SchemaInspectorModel::Shows SchemaInspectorModel::shows() const
{
    if (selectedTable())
        return Shows::table;
    if (selectedRelationship())
        return Shows::relationship;
    return Shows::nothing;
}

std::optional<Table> SchemaInspectorModel::selectedTable() const
{
    if (const std::optional<QString> &id = m_workspace.selectedTableID())
        return m_workspace.table(*id);
    return std::nullopt;
}

std::optional<Relationship> SchemaInspectorModel::selectedRelationship() const
{
    const std::optional<QString> &id = m_workspace.selectedRelationshipID();
    if (!id)
        return std::nullopt;
    for (const Relationship &relationship : m_workspace.schema().relationships) {
        if (relationship.id == *id)
            return relationship;
    }
    return std::nullopt;
}

QString SchemaInspectorModel::emptyTitle()
{
    return QStringLiteral("Nothing selected");
}

QString SchemaInspectorModel::emptySymbol()
{
    return QStringLiteral("square.grid.3x3.topleft.filled");
}

QString SchemaInspectorModel::emptyDescription()
{
    return QStringLiteral("Click a table or a relationship in the diagram.");
}

QString SchemaInspectorModel::systemColumnsNote()
{
    return QStringLiteral("Every record carries an identifier and its creation and change times. They are maintained "
                          "for you and never appear in the designer.");
}

QString SchemaInspectorModel::manyToManyNote()
{
    return QStringLiteral("Link rows disappear as soon as either side is deleted. There is nothing to configure, "
                          "because there is nothing else a link could mean.");
}

QString SchemaInspectorModel::quotedNameList(const QStringList &names)
{
    const auto quoted = [](const QString &name) { return QStringLiteral("\u201C") + name + QStringLiteral("\u201D"); };
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return quoted(names.first());
    QStringList first;
    // The loop stops one short of the end because the last name follows the "and". With three
    // names the first two are joined by a comma and the third is added after it; with two names no
    // comma appears.
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        first.append(quoted(names.at(i)));
    return first.join(QStringLiteral(", ")) + QStringLiteral(" and ") + quoted(names.last());
}

qsizetype SchemaInspectorModel::fieldCount(const Table &table)
{
    return table.visibleFields().size();
}

qsizetype SchemaInspectorModel::relationshipCount(const Table &table) const
{
    // Looked up by table name rather than id, since relationships refer to their tables by name.
    return m_workspace.schema().relationshipsInvolving(table.name).size();
}

QStringList SchemaInspectorModel::searchedFieldNames(const Table &table)
{
    QStringList names;
    // The names come from the search index's own choice of fields, so the text shown agrees with
    // what that choice covers.
    for (const Field &field : SearchIndex::indexedFields(table))
        names.append(field.name);
    return names;
}

QString SchemaInspectorModel::searchSentence(const Table &table)
{
    const QStringList names = searchedFieldNames(table);
    // Having no text fields is checked before the switch, so such a table gets this sentence even
    // when search is on.
    if (names.isEmpty())
        return QStringLiteral("This table has no text fields, so there would be nothing to search.");
    if (isSearchOn(table))
        return QStringLiteral("`database.") + table.name + QStringLiteral(".search(\"\u2026\")` searches ")
            + quotedNameList(names) + QStringLiteral(" at ")
            + QStringLiteral("once, ranked, and folds accents both ways \u2014 \u201CMoller\u201D finds \u201CM\u00F6ller\u201D.");
    return QStringLiteral("Would search ") + quotedNameList(names)
        + QStringLiteral(". Without it, code has to name one field at a time with \u201Ccontains\u201D, which reads every "
                         "row and does not fold accents.");
}

QString SchemaInspectorModel::kindText(Relationship::Kind kind)
{
    return kind == Relationship::Kind::manyToMany ? QStringLiteral("Many to many") : QStringLiteral("One to many");
}

QString SchemaInspectorModel::propertyRowLabel(const QString &tableName)
{
    return SchemaBuilder::singular(tableName) + QStringLiteral(" \u2192");
}

QString SchemaInspectorModel::deleteRuleHeading(const Relationship &relationship)
{
    return QStringLiteral("When a ") + SchemaBuilder::singular(relationship.tableA) + QStringLiteral(" is deleted");
}

// A text is tied to its rule only by its position, so changing the order here alone would attach
// the wrong words to a rule. Table B is the side whose records are deleted or kept.
QStringList SchemaInspectorModel::deleteRuleOptions(const Relationship &relationship)
{
    return {QStringLiteral("Prevent the deletion"), QStringLiteral("Delete the ") + relationship.tableB + QStringLiteral(" too"),
            QStringLiteral("Keep them, clear the link")};
}

// Only a key field that is found and required rules the choice out. A many-to-many link, a missing
// key name, table or field all answer true.
bool SchemaInspectorModel::isNullifyEnabled(const Relationship &relationship) const
{
    if (relationship.kind != Relationship::Kind::oneToMany || !relationship.foreignKeyField)
        return true;
    const std::optional<Table> many = m_workspace.schema().table(relationship.tableB);
    if (!many)
        return true;
    // This goes through all fields, not just the visible ones, because the keys that relationships
    // manage are not among those.
    for (const Field &field : many->fields) {
        if (field.name == *relationship.foreignKeyField)
            return !field.required;
    }
    return true;
}

void SchemaInspectorModel::setSearchable(const QString &tableID, bool on)
{
    if (!m_workspace.table(tableID))
        return;
    // Switching off stores an explicit false rather than clearing the value; isSearchOn reads both
    // as off.
    m_workspace.updateTable(tableID, [on](Table &table) { table.isSearchable = on; });
}

void SchemaInspectorModel::setNote(const QString &tableID, const QString &note)
{
    if (!m_workspace.table(tableID))
        return;
    m_workspace.updateTable(tableID, [&note](Table &table) {
        table.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    });
}

void SchemaInspectorModel::setDeleteRule(const QString &relationshipID, Relationship::DeleteRule rule)
{
    // The edit is made on a copy, so returning early on a refused rule or an unknown id leaves the
    // workspace untouched.
    Schema schema = m_workspace.schema();
    for (Relationship &relationship : schema.relationships) {
        if (relationship.id == relationshipID) {
            // Clearing a required key would make every deletion of a parent with children
            // fail; the choice is not offered, and not taken from anywhere else either.
            if (rule == Relationship::DeleteRule::nullify && relationship.deleteRule != rule
                && !isNullifyEnabled(relationship))
                return;
            relationship.deleteRule = rule;
            // The loop variable refers into the schema that is moved away here, so the function
            // must return without touching it again.
            m_workspace.setSchema(std::move(schema));
            return;
        }
    }
}

void SchemaInspectorModel::showData(const QString &tableID)
{
    // Data tabs are opened by table name, so the id is resolved first; an unknown id opens
    // nothing.
    if (const std::optional<Table> table = m_workspace.table(tableID))
        m_workspace.openTab(EditorTab::data(table->name));
}

void SchemaInspectorModel::deleteTable(const QString &tableID)
{
    m_workspace.deleteTable(tableID);
}

void SchemaInspectorModel::deleteRelationship(const QString &relationshipID)
{
    m_workspace.deleteRelationship(relationshipID);
}

} // namespace brevastol
