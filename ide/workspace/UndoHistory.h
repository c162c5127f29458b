#pragma once

#include "workspace/Snapshot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace brevastol {

class DocumentRegistry;

// Undo and redo over the documents of a workspace, newest step last. A step holds the
// values of the documents its scope covers, captured before the change under its label;
// putting it back changes each document through its ordinary change.
//
// The stacks have no equality: every change of one is announced. Main thread only.
class UndoHistory : public QObject {
    Q_OBJECT
public:
    // The most steps kept.
    static constexpr qsizetype limit = 100;

    explicit UndoHistory(DocumentRegistry &documents, QObject *parent = nullptr);
    ~UndoHistory() override;

    // Records the documents under the label before a change. Edits in a row under the same
    // label make one step. Nothing is recorded while a step is being put back.
    void record(const QString &label, Snapshot::Scope scope = Snapshot::Scope::design);
    void undo();
    void redo();
    // Forgets the newest step when it carries the label: an edit that was abandoned.
    void drop(const QString &label);
    // The titles of the Undo and Redo commands: "Undo" or "Undo ‹label›".
    QString undoCommandTitle() const;
    QString redoCommandTitle() const;

    const QList<Snapshot> &undoStack() const { return m_undoStack; }
    void setUndoStack(QList<Snapshot> stack);
    const QList<Snapshot> &redoStack() const { return m_redoStack; }
    void setRedoStack(QList<Snapshot> stack);
    // While a step (or anything else the workspace puts back) is restored: nothing is recorded.
    bool isRestoring() const { return m_isRestoring; }
    void setIsRestoring(bool restoring);

    // Told after a step was put back, while it still counts as restoring.
    std::function<void()> restored;

signals:
    void undoStackChanged();
    void redoStackChanged();
    void isRestoringChanged();

private:
    // Takes the newest step off one stack, records the present documents on the other under
    // its label, and puts the step back. Undo and redo differ only in the direction.
    void moveAndRestore(bool undoing);

    DocumentRegistry &m_documents;
    QList<Snapshot> m_undoStack;
    QList<Snapshot> m_redoStack;
    bool m_isRestoring = false;
};

} // namespace brevastol
