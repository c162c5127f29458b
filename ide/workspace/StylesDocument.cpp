/*
 * Moves the style sheet whole between the document and the project model; reading back goes
 * through the document's ordinary set.
 */
#include "workspace/StylesDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

StylesDocument::StylesDocument(StyleSheet styles) : Document(kindName(), UndoScope::none, std::move(styles)) {}

void StylesDocument::writeInto(BrevastolProject &project) const
{
    project.styles = value();
}

void StylesDocument::takeFrom(const BrevastolProject &project)
{
    set(project.styles);
}

} // namespace brevastol
