/*
 * Keeps the project's forms as one document in the design undo scope: the map is copied from a
 * project, edited a form at a time and copied back.
 */
#include "workspace/FormsDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

FormsDocument::FormsDocument(QMap<QString, FormDefinition> forms)
    : MapDocument(kindName(), UndoScope::design, std::move(forms))
{
}

void FormsDocument::update(const QString &named, const std::function<void(FormDefinition &)> &change)
{
    const auto found = value().constFind(named);
    if (found == value().cend())
        return;
    // The change runs on a copy, so the stored form stays intact until setPart receives the
    // finished one.
    FormDefinition form = *found;
    change(form);
    setPart(named, std::move(form));
}

void FormsDocument::writeInto(BrevastolProject &project) const
{
    project.forms = value();
}

void FormsDocument::takeFrom(const BrevastolProject &project)
{
    set(project.forms);
}

} // namespace brevastol
