/*
 * Keeps undo and redo as two stacks of document snapshots. An edit calls record before it changes
 * anything, which pushes the present state and empties the redo stack. Undo and redo then take the
 * newest step from one stack, push the present state on the other and have the registry restore
 * the step.
 */
#include "workspace/UndoHistory.h"

#include "workspace/DocumentRegistry.h"

#include <utility>

namespace brevastol {

UndoHistory::UndoHistory(DocumentRegistry &documents, QObject *parent) : QObject(parent), m_documents(documents) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::record(const QString &label, Snapshot::Scope scope)
{
    // Restoring runs the documents' ordinary changes; a step recorded from one of them would also
    // empty the redo stack.
    if (m_isRestoring)
        return;
    // The step on top already holds the state before the whole run of edits.
    if (!m_undoStack.isEmpty() && m_undoStack.last().label == label)
        return;
    QList<Snapshot> stack = m_undoStack;
    stack.append(m_documents.capture(label, scope));
    // With 100 steps kept, the 101st pushes out the oldest, at the front.
    if (stack.size() > limit)
        stack.removeFirst();
    setUndoStack(std::move(stack));
    // The undone steps no longer follow from the state the new edit makes.
    setRedoStack({});
}

void UndoHistory::undo()
{
    moveAndRestore(true);
}

void UndoHistory::redo()
{
    moveAndRestore(false);
}

void UndoHistory::moveAndRestore(bool undoing)
{
    QList<Snapshot> source = undoing ? m_undoStack : m_redoStack;
    if (source.isEmpty())
        return;
    const Snapshot restoring = source.takeLast();
    QList<Snapshot> target = undoing ? m_redoStack : m_undoStack;
    // Captured before the restore overwrites it, and with the same scope, so the way back covers
    // the same documents. Undoing "Move" puts the present state on the redo stack as "Move", and
    // the command then reads "Redo Move".
    target.append(m_documents.capture(restoring.label, restoring.scope));
    if (undoing) {
        setUndoStack(std::move(source));
        setRedoStack(std::move(target));
    } else {
        setRedoStack(std::move(source));
        setUndoStack(std::move(target));
    }

    // Stays set until the callback has returned, so edits made there are not recorded either.
    setIsRestoring(true);
    m_documents.restore(restoring);
    if (restored)
        restored();
    setIsRestoring(false);
}

void UndoHistory::drop(const QString &label)
{
    // Looks only at the top step; one with this label further down stays.
    if (m_undoStack.isEmpty() || m_undoStack.last().label != label)
        return;
    QList<Snapshot> stack = m_undoStack;
    stack.removeLast();
    setUndoStack(std::move(stack));
}

QString UndoHistory::undoCommandTitle() const
{
    return m_undoStack.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + m_undoStack.last().label;
}

QString UndoHistory::redoCommandTitle() const
{
    return m_redoStack.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + m_redoStack.last().label;
}

void UndoHistory::setUndoStack(QList<Snapshot> stack)
{
    m_undoStack = std::move(stack);
    emit undoStackChanged();
}

void UndoHistory::setRedoStack(QList<Snapshot> stack)
{
    m_redoStack = std::move(stack);
    emit redoStackChanged();
}

void UndoHistory::setIsRestoring(bool restoring)
{
    if (m_isRestoring == restoring)
        return;
    m_isRestoring = restoring;
    emit isRestoringChanged();
}

} // namespace brevastol
