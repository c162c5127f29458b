#pragma once

#include "Translations/ProjectTranslations.h"
#include "workspace/WorkspaceDocument.h"

namespace brevastol {

// The project's translations. The project model is their only copy: its operations change
// them in place (a rename rewrites the texts it touches), so the document reads and writes
// them there. Only the undo step of a rename holds them.
class TranslationsDocument : public WorkspaceDocument {
    Q_OBJECT
public:
    using Value = ProjectTranslations;
    static QString kindName() { return QStringLiteral("translations"); }
    explicit TranslationsDocument(BrevastolProject &project);

    const ProjectTranslations &value() const;
    // Stores them; changed ones mark the document edited and are announced.
    bool set(ProjectTranslations translations);

    bool differsFromSaved() const override;
    void takeSavedCopy() override;
    std::any capture() const override;
    void restore(const std::any &value) override;
    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;

private:
    BrevastolProject &m_project;
    ProjectTranslations m_saved;
};

} // namespace brevastol
