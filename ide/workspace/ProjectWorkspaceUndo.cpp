#include "workspace/ProjectWorkspace.h"

#include "workspace/DocumentRegistry.h"

namespace brevastol {

void ProjectWorkspace::recordUndo(const QString &label, Snapshot::Scope scope)
{
    if (m_isRestoring)
        return;
    // The step on top already holds the state before the whole run of edits.
    if (!m_undoStack.isEmpty() && m_undoStack.last().label == label)
        return;
    QList<Snapshot> stack = m_undoStack;
    stack.append(m_documents->capture(label, scope));
    if (stack.size() > undoLimit)
        stack.removeFirst();
    setUndoStack(std::move(stack));
    setRedoStack({});
}

void ProjectWorkspace::undo()
{
    moveAndRestore(true);
}

void ProjectWorkspace::redo()
{
    moveAndRestore(false);
}

void ProjectWorkspace::moveAndRestore(bool undoing)
{
    QList<Snapshot> source = undoing ? m_undoStack : m_redoStack;
    if (source.isEmpty())
        return;
    const Snapshot restored = source.takeLast();
    QList<Snapshot> target = undoing ? m_redoStack : m_undoStack;
    target.append(m_documents->capture(restored.label, restored.scope));
    if (undoing) {
        setUndoStack(std::move(source));
        setRedoStack(std::move(target));
    } else {
        setRedoStack(std::move(source));
        setUndoStack(std::move(target));
    }

    setIsRestoring(true);
    m_documents->restore(restored);
    markProjectEdited();
    setIsRestoring(false);
}

void ProjectWorkspace::dropUndo(const QString &label)
{
    if (m_undoStack.isEmpty() || m_undoStack.last().label != label)
        return;
    QList<Snapshot> stack = m_undoStack;
    stack.removeLast();
    setUndoStack(std::move(stack));
}

QString ProjectWorkspace::undoCommandTitle() const
{
    return m_undoStack.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + m_undoStack.last().label;
}

QString ProjectWorkspace::redoCommandTitle() const
{
    return m_redoStack.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + m_redoStack.last().label;
}

} // namespace brevastol
