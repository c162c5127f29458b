/*
 * Holds the choices for a link between two tables and words the texts the sheet shows. The source
 * table is the "one" side and the target table the "many" side. Setters for the user's choices
 * ignore an equal value and otherwise end in changed, so a view can listen and write back without
 * looping. connect() checks the names, lets SchemaBuilder extend a copy of the schema and hands
 * that copy to the workspace only when no step refused; a refusal becomes the problem text and
 * leaves the workspace as it was.
 */
#include "schemadesigner/RelationshipSheetModel.h"

#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "ScriptTooling/ReservedNames.h"
#include "Support/BrevastolError.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

namespace {

// The sentences below use a table's name as it stands for the plural and this for the singular.
QString single(const QString &table)
{
    return SchemaBuilder::singular(table);
}

} // namespace

// Both parts contain names, so both are escaped before the tags are added; an ampersand or angle
// bracket in a name shows as itself. No space is put between them, so the words bring their own.
QString RelationshipSheetModel::Caption::html() const
{
    return QStringLiteral("<code>") + code.toHtmlEscaped() + QStringLiteral("</code>") + words.toHtmlEscaped();
}

// The changed signal from suggestNames() reaches nobody this early, so a view has to read the
// model once after connecting.
RelationshipSheetModel::RelationshipSheetModel(ProjectWorkspace &workspace, PendingRelationship pending, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_pending(std::move(pending))
{
    suggestNames();
}

QString RelationshipSheetModel::title() const
{
    return QStringLiteral("Connect ") + m_pending.sourceTable + QStringLiteral(" and ") + m_pending.targetTable;
}

QString RelationshipSheetModel::summary() const
{
    const QString &s = m_pending.sourceTable;
    const QString &t = m_pending.targetTable;
    if (m_kind == Relationship::Kind::manyToMany)
        return QStringLiteral("Any ") + single(s) + QStringLiteral(" can be assigned any number of ") + t
            + QStringLiteral(", and the other way round.");
    return QStringLiteral("One ") + single(s) + QStringLiteral(" has many ") + t + QStringLiteral("; each ") + single(t)
        + QStringLiteral(" belongs to one ") + single(s) + QLatin1Char('.');
}

QString RelationshipSheetModel::oneToManyOption() const
{
    return QStringLiteral("One ") + single(m_pending.sourceTable) + QStringLiteral(" has many ") + m_pending.targetTable;
}

QString RelationshipSheetModel::manyToManyOption() const
{
    return QStringLiteral("Many ") + m_pending.sourceTable + QStringLiteral(" \u2194 many ") + m_pending.targetTable;
}

QString RelationshipSheetModel::manyRowLabel() const
{
    return QStringLiteral("From ") + single(m_pending.targetTable);
}

QString RelationshipSheetModel::oneRowLabel() const
{
    return QStringLiteral("From ") + single(m_pending.sourceTable);
}

// If singular() makes Order of Orders and Customer of Customers, a link from Customers to Orders
// first reads "Order.Customer gives the Customer." and, as many-to-many, "Order.Customers lists
// the Customers."
RelationshipSheetModel::Caption RelationshipSheetModel::manyCaption() const
{
    const QString words = m_kind == Relationship::Kind::manyToMany
                              ? QStringLiteral(" lists the ") + m_pending.sourceTable + QLatin1Char('.')
                              : QStringLiteral(" gives the ") + single(m_pending.sourceTable) + QLatin1Char('.');
    return {single(m_pending.targetTable) + QLatin1Char('.') + m_nameFromMany, words};
}

// The same words for both kinds, because the source record lists several target records either
// way.
RelationshipSheetModel::Caption RelationshipSheetModel::oneCaption() const
{
    return {single(m_pending.sourceTable) + QLatin1Char('.') + m_nameFromOne,
            QStringLiteral(" lists the ") + m_pending.targetTable + QLatin1Char('.')};
}

QString RelationshipSheetModel::requiredToggle() const
{
    return QStringLiteral("Every ") + single(m_pending.targetTable) + QStringLiteral(" must have one");
}

QString RelationshipSheetModel::deleteRuleHeading() const
{
    return QStringLiteral("When a ") + single(m_pending.sourceTable) + QStringLiteral(" is deleted");
}

// Matched to the rules by position alone, so the texts must keep the order and number of
// Relationship::allDeleteRules().
QStringList RelationshipSheetModel::deleteRuleOptions() const
{
    return {QStringLiteral("Prevent the deletion"),
            QStringLiteral("Delete its ") + m_pending.targetTable + QStringLiteral(" too"),
            QStringLiteral("Keep them, clear the link")};
}

QString RelationshipSheetModel::manyToManyNote()
{
    return QStringLiteral("This is for pure assignment \u2014 tags, categories, memberships. If a link needs its own "
                          "information, such as a quantity or a price, make a real table with two one-to-many "
                          "relationships instead.");
}

// A new kind replaces both names, typed ones too, since a singular suggestion no longer fits a
// list. suggestNames() emits changed, so there is no second signal here.
void RelationshipSheetModel::setKind(Relationship::Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    suggestNames();
}

// Keeps the text exactly as typed, blanks included: the sheet overwrites its field whenever the
// two differ, so trimming here would disturb the typing. connect() trims instead.
void RelationshipSheetModel::setNameFromMany(const QString &name)
{
    if (m_nameFromMany == name)
        return;
    m_nameFromMany = name;
    emit changed();
}

void RelationshipSheetModel::setNameFromOne(const QString &name)
{
    if (m_nameFromOne == name)
        return;
    m_nameFromOne = name;
    emit changed();
}

void RelationshipSheetModel::setDeleteRule(Relationship::DeleteRule rule)
{
    if (m_deleteRule == rule)
        return;
    m_deleteRule = rule;
    emit changed();
}

void RelationshipSheetModel::setRequired(bool required)
{
    if (m_isRequired == required)
        return;
    m_isRequired = required;
    // A link that every record must have cannot be cleared, so nullify gives way to prevent within
    // the same change. Dropping the requirement later does not bring nullify back.
    if (required && m_deleteRule == Relationship::DeleteRule::nullify)
        m_deleteRule = Relationship::DeleteRule::prevent;
    emit changed();
}

// Turns away only empty names. A name of blanks passes, and connect() then answers it with a
// sentence.
bool RelationshipSheetModel::canConnect() const
{
    return !m_nameFromMany.isEmpty() && !m_nameFromOne.isEmpty();
}

void RelationshipSheetModel::suggestNames()
{
    // In one-to-many a target record points to one source record, hence the singular; otherwise
    // the property is a list and takes the table's name. An earlier problem concerned the replaced
    // names and is dropped with them.
    m_nameFromMany = m_kind == Relationship::Kind::manyToMany ? m_pending.sourceTable : single(m_pending.sourceTable);
    m_nameFromOne = m_pending.targetTable;
    m_problem.reset();
    emit changed();
}

void RelationshipSheetModel::setProblem(std::optional<QString> problem)
{
    m_problem = std::move(problem);
    emit changed();
}

// True once the workspace holds the new relationship, false with a problem set.
bool RelationshipSheetModel::connect()
{
    const QString fromMany = m_nameFromMany.trimmed();
    const QString fromOne = m_nameFromOne.trimmed();
    // A name of blanks, or one a record's script object already uses, would reach the data
    // model as a property no script could ever name.
    if (fromMany.isEmpty() || fromOne.isEmpty()) {
        setProblem(QStringLiteral("Both tables need a name for the new property; blanks alone are not a name."));
        return false;
    }
    // The first name with a problem ends the check, so only one sentence is shown at a time.
    for (const QString &name : {fromMany, fromOne}) {
        if (const std::optional<QString> problem = ReservedNames::problem(name, ReservedNames::Subject::field)) {
            setProblem(*problem);
            return false;
        }
    }
    // A copy, so that an exception halfway through the builder leaves the workspace's schema
    // untouched and records no undo step.
    Schema schema = m_workspace.schema();
    try {
        // The two builder calls take the names in opposite order: fromOne comes first here,
        // fromMany first for one-to-many. The delete rule and the requirement count only for
        // one-to-many.
        if (m_kind == Relationship::Kind::manyToMany)
            SchemaBuilder::addManyToMany(schema, m_pending.sourceTable, m_pending.targetTable, fromOne, fromMany);
        else
            SchemaBuilder::addOneToMany(schema, m_pending.sourceTable, m_pending.targetTable, fromMany, fromOne,
                                        m_deleteRule, m_isRequired);
    } catch (const BrevastolError &error) {
        setProblem(error.message());
        return false;
    } catch (const std::exception &error) {
        setProblem(QString::fromUtf8(error.what()));
        return false;
    }
    // Adding a relationship is undone like adding a table: one labelled step.
    m_workspace.recordUndo(QStringLiteral("Add Relationship"));
    // Comes after recordUndo(), which thus runs while the workspace still holds the schema to go
    // back to.
    m_workspace.setSchema(std::move(schema));
    return true;
}

} // namespace brevastol

#include "moc_RelationshipSheetModel.cpp"
