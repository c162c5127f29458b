/*
 * Gives the translations in the project model the behaviour of a document, while holding only the
 * last saved copy itself. A change and the putting back of an undo step both go through set, which
 * compares, stores, marks the document edited and announces.
 */
#include "workspace/TranslationsDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

// The translations present at construction count as saved. The document keeps a reference, so the
// project has to outlive it.
TranslationsDocument::TranslationsDocument(BrevastolProject &project)
    : WorkspaceDocument(kindName(), UndoScope::application), m_project(project), m_saved(project.translations)
{
}

const ProjectTranslations &TranslationsDocument::value() const
{
    return m_project.translations;
}

bool TranslationsDocument::set(ProjectTranslations translations)
{
    // Equal translations leave the edited mark alone and emit nothing.
    if (m_project.translations == translations)
        return false;
    m_project.translations = std::move(translations);
    setEdited(true);
    emit changed();
    return true;
}

bool TranslationsDocument::differsFromSaved() const
{
    return !(m_project.translations == m_saved);
}

void TranslationsDocument::takeSavedCopy()
{
    if (m_saved == m_project.translations)
        return;
    m_saved = m_project.translations;
    emit savedChanged();
}

std::any TranslationsDocument::capture() const
{
    return m_project.translations;
}

void TranslationsDocument::restore(const std::any &value)
{
    set(std::any_cast<const ProjectTranslations &>(value));
}

void TranslationsDocument::writeInto(BrevastolProject &) const
{
    // The project holds them already.
}

void TranslationsDocument::takeFrom(const BrevastolProject &)
{
    // A project operation changed them in place, together with the design documents whose
    // change marks the project edited.
}

} // namespace brevastol
