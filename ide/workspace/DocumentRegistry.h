#pragma once

#include "workspace/Snapshot.h"
#include "workspace/WorkspaceDocument.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace brevastol {

class BrevastolProject;

// The documents of one workspace. Undo steps, saving and the edited mark go through here,
// so a new kind of document takes part in all of them by being added.
class DocumentRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DocumentRegistry() override;

    // Takes the document; its kind must be new to the registry. Returns it.
    WorkspaceDocument &add(std::unique_ptr<WorkspaceDocument> document);
    template <typename DocumentKind>
    DocumentKind &add(std::unique_ptr<DocumentKind> document)
    {
        return static_cast<DocumentKind &>(add(std::unique_ptr<WorkspaceDocument>(std::move(document))));
    }
    // The document of a kind; none when no document of that kind was added.
    WorkspaceDocument *find(const QString &kind) const;
    template <typename DocumentKind>
    DocumentKind *find() const
    {
        return static_cast<DocumentKind *>(find(DocumentKind::kindName()));
    }
    const std::vector<std::unique_ptr<WorkspaceDocument>> &documents() const { return m_documents; }

    // Whether any document is edited.
    bool isEdited() const;
    // Clears every document's edited mark.
    void clearEdited();
    void takeSavedCopies();

    // The values of the documents an undo step of that scope holds.
    Snapshot capture(const QString &label, Snapshot::Scope scope) const;
    // Puts back every document the step holds, in the order they were added.
    void restore(const Snapshot &snapshot);

    void writeInto(BrevastolProject &project) const;
    void takeFrom(const BrevastolProject &project);

signals:
    // A document's edited mark changed.
    void editedChanged();

private:
    std::vector<std::unique_ptr<WorkspaceDocument>> m_documents;
};

} // namespace brevastol
