/*
 * Forwards the workspace's undo commands to its UndoHistory, which holds both stacks, the
 * restoring flag and the command titles. The methods here add no checks or state of their own, so
 * m_undoHistory must exist before they are called.
 */
#include "workspace/ProjectWorkspace.h"

#include "workspace/UndoHistory.h"

namespace brevastol {

// A const workspace still gives out a history that can be changed, because the const covers the
// pointer and not what it points to.
UndoHistory &ProjectWorkspace::undoHistory() const
{
    return *m_undoHistory;
}

void ProjectWorkspace::recordUndo(const QString &label, Snapshot::Scope scope)
{
    m_undoHistory->record(label, scope);
}

void ProjectWorkspace::undo()
{
    m_undoHistory->undo();
}

void ProjectWorkspace::redo()
{
    m_undoHistory->redo();
}

void ProjectWorkspace::dropUndo(const QString &label)
{
    m_undoHistory->drop(label);
}

QString ProjectWorkspace::undoCommandTitle() const
{
    return m_undoHistory->undoCommandTitle();
}

QString ProjectWorkspace::redoCommandTitle() const
{
    return m_undoHistory->redoCommandTitle();
}

const QList<Snapshot> &ProjectWorkspace::undoStack() const
{
    return m_undoHistory->undoStack();
}

void ProjectWorkspace::setUndoStack(QList<Snapshot> stack)
{
    m_undoHistory->setUndoStack(std::move(stack));
}

const QList<Snapshot> &ProjectWorkspace::redoStack() const
{
    return m_undoHistory->redoStack();
}

void ProjectWorkspace::setRedoStack(QList<Snapshot> stack)
{
    m_undoHistory->setRedoStack(std::move(stack));
}

bool ProjectWorkspace::isRestoring() const
{
    return m_undoHistory->isRestoring();
}

void ProjectWorkspace::setIsRestoring(bool restoring)
{
    m_undoHistory->setIsRestoring(restoring);
}

} // namespace brevastol
