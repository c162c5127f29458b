#pragma once

#include "Schema/Relationship.h"
#include "schemadesigner/LinkDrag.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

class ProjectWorkspace;

// What the relationship sheet shows and does, without a widget. S is the table the drag
// began on, T the one it ended on. One-to-many makes S the "one" side and T the "many"
// side: `nameFromMany` is T's property (and key field) leading to its S record,
// `nameFromOne` S's property listing its T records. Many-to-many gives S `nameFromOne` and
// T `nameFromMany`, both lists. Its state lives as long as the sheet. Main thread only.
class RelationshipSheetModel : public QObject {
    Q_OBJECT
public:
    // A property path in code style followed by plain words, as each name's caption reads.
    struct Caption {
        QString code;
        QString words;

        QString text() const { return code + words; }
        // The path in the monospaced code style; typed names are escaped.
        QString html() const;
        bool operator==(const Caption &) const = default;
    };

    RelationshipSheetModel(ProjectWorkspace &workspace, PendingRelationship pending, QObject *parent = nullptr);

    const PendingRelationship &pending() const { return m_pending; }

    // --- Texts

    QString title() const;
    QString summary() const;
    QString oneToManyOption() const;
    QString manyToManyOption() const;
    // "From Order", above the "many" side's name; "From Customer" above the other.
    QString manyRowLabel() const;
    QString oneRowLabel() const;
    Caption manyCaption() const;
    Caption oneCaption() const;
    QString requiredToggle() const;
    QString deleteRuleHeading() const;
    // "Prevent the deletion", "Delete its Orders too", "Keep them, clear the link", in the
    // order of Relationship::allDeleteRules().
    QStringList deleteRuleOptions() const;
    static QString manyToManyNote();

    // --- State

    Relationship::Kind kind() const { return m_kind; }
    // A change of kind suggests the names again and clears the problem.
    void setKind(Relationship::Kind kind);
    const QString &nameFromMany() const { return m_nameFromMany; }
    void setNameFromMany(const QString &name);
    const QString &nameFromOne() const { return m_nameFromOne; }
    void setNameFromOne(const QString &name);
    Relationship::DeleteRule deleteRule() const { return m_deleteRule; }
    void setDeleteRule(Relationship::DeleteRule rule);
    bool isRequired() const { return m_isRequired; }
    // Turning it on while the rule clears the link chooses "Prevent the deletion".
    void setRequired(bool required);
    // A required key cannot be cleared, so "Keep them, clear the link" is off while required.
    bool isNullifyEnabled() const { return !m_isRequired; }
    const std::optional<QString> &problem() const { return m_problem; }

    // Both names typed; a name of spaces counts here and is refused by connect().
    bool canConnect() const;
    // The names for the kind: s(S) (S for many-to-many) and T.
    void suggestNames();
    // Adds the relationship as one undo step "Add Relationship". The names go in trimmed;
    // a blank or reserved name, or any refusal of the data model, leaves everything as it
    // was and becomes the problem. True when the relationship was added.
    bool connect();

signals:
    void changed();

private:
    void setProblem(std::optional<QString> problem);

    ProjectWorkspace &m_workspace;
    PendingRelationship m_pending;
    Relationship::Kind m_kind = Relationship::Kind::oneToMany;
    QString m_nameFromMany;
    QString m_nameFromOne;
    Relationship::DeleteRule m_deleteRule = Relationship::DeleteRule::prevent;
    bool m_isRequired = false;
    std::optional<QString> m_problem;
};

} // namespace brevastol
