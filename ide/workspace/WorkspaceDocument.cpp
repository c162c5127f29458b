/*
 * Keeps the kind, undo scope and edited mark of a document; the mark signals only when it flips.
 */
#include "workspace/WorkspaceDocument.h"

#include <utility>

namespace brevastol {

WorkspaceDocument::WorkspaceDocument(QString kind, UndoScope undoScope, QObject *parent)
    : QObject(parent), m_kind(std::move(kind)), m_undoScope(undoScope)
{
}

void WorkspaceDocument::setEdited(bool edited)
{
    if (m_isEdited == edited)
        return;
    m_isEdited = edited;
    emit editedChanged();
}

} // namespace brevastol
