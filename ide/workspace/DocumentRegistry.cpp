/*
 * Runs saving, undo and the edited mark over a list of owned documents, each found by its kind. A
 * snapshot files every captured value under that kind, and restore looks it up the same way, which
 * is why two documents may not share one. The list keeps the order of adding, and loops that
 * change documents follow it.
 */
#include "workspace/DocumentRegistry.h"

#include "Support/BrevastolError.h"

namespace brevastol {

namespace {

// Design documents belong to every step, application documents only to a designAndApplication
// step, and documents with undo scope none to no step, so undo never touches the latter.
bool holds(Snapshot::Scope scope, WorkspaceDocument::UndoScope documentScope)
{
    switch (documentScope) {
    case WorkspaceDocument::UndoScope::design: return true;
    case WorkspaceDocument::UndoScope::application: return scope == Snapshot::Scope::designAndApplication;
    case WorkspaceDocument::UndoScope::none: return false;
    }
    return false;
}

} // namespace

DocumentRegistry::~DocumentRegistry() = default;

WorkspaceDocument &DocumentRegistry::add(std::unique_ptr<WorkspaceDocument> document)
{
    // Checked before anything is connected or stored, so a refused document leaves the registry as
    // it was; it is destroyed as the exception unwinds, since this call owns it.
    if (find(document->kind()))
        throw BrevastolError(QStringLiteral("The workspace already has a document of the kind “%1”.").arg(document->kind()));
    // The reference points at the heap object, not at the vector's slot, so it stays valid when
    // the vector grows.
    WorkspaceDocument &added = *document;
    connect(&added, &WorkspaceDocument::editedChanged, this, &DocumentRegistry::editedChanged);
    m_documents.push_back(std::move(document));
    return added;
}

WorkspaceDocument *DocumentRegistry::find(const QString &kind) const
{
    for (const auto &document : m_documents) {
        if (document->kind() == kind)
            return document.get();
    }
    return nullptr;
}

bool DocumentRegistry::isEdited() const
{
    for (const auto &document : m_documents) {
        if (document->isEdited())
            return true;
    }
    return false;
}

void DocumentRegistry::clearEdited()
{
    for (const auto &document : m_documents)
        document->setEdited(false);
}

void DocumentRegistry::takeSavedCopies()
{
    for (const auto &document : m_documents)
        document->takeSavedCopy();
}

Snapshot DocumentRegistry::capture(const QString &label, Snapshot::Scope scope) const
{
    Snapshot snapshot{label, scope, {}};
    for (const auto &document : m_documents) {
        if (holds(scope, document->undoScope()))
            snapshot.documents.insert(document->kind(), document->capture());
    }
    return snapshot;
}

void DocumentRegistry::restore(const Snapshot &snapshot)
{
    // Walks the documents rather than the snapshot: a document the step does not hold keeps its
    // present value, and a stored kind with no document is passed over.
    for (const auto &document : m_documents) {
        const auto value = snapshot.documents.constFind(document->kind());
        if (value != snapshot.documents.cend())
            document->restore(*value);
    }
}

void DocumentRegistry::writeInto(BrevastolProject &project) const
{
    for (const auto &document : m_documents)
        document->writeInto(project);
}

void DocumentRegistry::takeFrom(const BrevastolProject &project)
{
    for (const auto &document : m_documents)
        document->takeFrom(project);
}

} // namespace brevastol
