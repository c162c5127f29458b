#pragma once

#include "Schema/Relationship.h"
#include "Schema/Table.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the schema inspector shows and does, without a widget. It keeps nothing: every
// read goes to the workspace's selection and data model, and every change is a call on
// the workspace, so the canvas, the cards and the inspector always agree. Main thread only.
class SchemaInspectorModel {
public:
    enum class Shows { table, relationship, nothing };

    explicit SchemaInspectorModel(ProjectWorkspace &workspace) : m_workspace(workspace) {}

    // --- The selection: a table before a relationship; one that no longer resolves falls through.

    Shows shows() const;
    std::optional<Table> selectedTable() const;
    std::optional<Relationship> selectedRelationship() const;

    // --- Texts

    static QString emptyTitle();
    static QString emptySymbol();
    static QString emptyDescription();
    static QString systemColumnsNote();
    static QString manyToManyNote();
    // “a”, “b” and “c”: curly quotes, no comma before "and"; empty for no names.
    static QString quotedNameList(const QStringList &names);

    // --- A table

    // Visible fields only: the keys relationships manage are not counted.
    static qsizetype fieldCount(const Table &table);
    qsizetype relationshipCount(const Table &table) const;
    // The text fields the full-text index would cover.
    static QStringList searchedFieldNames(const Table &table);
    static bool canSearch(const Table &table) { return !searchedFieldNames(table).isEmpty(); }
    static bool isSearchOn(const Table &table) { return table.isSearchable.value_or(false); }
    // What the switch does for this very table.
    static QString searchSentence(const Table &table);

    // --- A relationship

    static QString kindText(Relationship::Kind kind);
    // "Order →": the singular of a table name and an arrow.
    static QString propertyRowLabel(const QString &tableName);
    static QString deleteRuleHeading(const Relationship &relationship);
    // In the order of Relationship::allDeleteRules().
    static QStringList deleteRuleOptions(const Relationship &relationship);
    // A required key cannot be cleared, so clearing the link is not offered while the
    // relationship's key field is required. A rule already stored stays shown as stored.
    bool isNullifyEnabled(const Relationship &relationship) const;

    // --- Changes: each looks the table or relationship up again and writes nothing when
    // it is gone. Only the two deletions record an undo step (the workspace's).

    void setSearchable(const QString &tableID, bool on);
    // An empty note stores none; any other text is stored as it is.
    void setNote(const QString &tableID, const QString &note);
    // "Keep them, clear the link" is refused while the relationship's key is required.
    void setDeleteRule(const QString &relationshipID, Relationship::DeleteRule rule);
    void showData(const QString &tableID);
    void deleteTable(const QString &tableID);
    void deleteRelationship(const QString &relationshipID);

private:
    ProjectWorkspace &m_workspace;
};

} // namespace brevastol
