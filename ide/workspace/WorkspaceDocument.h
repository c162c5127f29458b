#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <any>

namespace brevastol {

class BrevastolProject;

// One kind of design the editors change (the data model, the forms, the scripts …): its
// value, its copy as last saved and whether it was edited since the last save. The
// workspace keeps every document in its `DocumentRegistry`, which makes undo steps, saving
// and the edited mark out of them without knowing what they hold. An editor is bound to
// the document it edits and to nothing else of the workspace's design.
//
// A change announces, in this order: `editedChanged` when the mark was clear, the
// document's own bookkeeping, `partsChanged` and `partsRemoved` when the document has
// named parts, and `changed`. So a view reacting to `changed` finds the workspace
// consistent. Main thread only.
class WorkspaceDocument : public QObject {
    Q_OBJECT
public:
    // Which undo steps hold the document: every step, only the step of a project-wide
    // rename (which also rewrites application scripts, variables and translations), or none.
    enum class UndoScope { design, application, none };

    WorkspaceDocument(QString kind, UndoScope undoScope, QObject *parent = nullptr);

    // The name the registry and the undo steps know the document by; one per kind.
    const QString &kind() const { return m_kind; }
    UndoScope undoScope() const { return m_undoScope; }

    // Set by every change of the value, cleared only by a save.
    bool isEdited() const { return m_isEdited; }
    void setEdited(bool edited);
    // Whether the value differs from the copy last saved; an undo may bring it back.
    virtual bool differsFromSaved() const = 0;
    // The value becomes the saved copy; the edited mark stays as it is.
    virtual void takeSavedCopy() = 0;

    // The value as an undo step keeps it, and putting such a value back through the
    // document's ordinary change (so it marks the document edited and announces itself).
    virtual std::any capture() const = 0;
    virtual void restore(const std::any &value) = 0;

    // The project model holds the design between saves and runs the project-wide
    // operations: the value goes into it before each, and is read back after.
    virtual void writeInto(BrevastolProject &project) const = 0;
    virtual void takeFrom(const BrevastolProject &project) = 0;

signals:
    void changed();
    void savedChanged();
    void editedChanged();
    // The named parts (a form, a script path …) that are new or changed, and those that went.
    void partsChanged(const QStringList &names);
    void partsRemoved(const QStringList &names);

private:
    QString m_kind;
    UndoScope m_undoScope;
    bool m_isEdited = false;
};

} // namespace brevastol
