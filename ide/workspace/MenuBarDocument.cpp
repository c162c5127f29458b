/*
 * Holds the menu bar as a single value in the design undo scope and copies it whole to and from
 * the project.
 */
#include "workspace/MenuBarDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

MenuBarDocument::MenuBarDocument(MenuBar menuBar) : Document(kindName(), UndoScope::design, std::move(menuBar)) {}

void MenuBarDocument::writeInto(BrevastolProject &project) const
{
    project.menuBar = value();
}

void MenuBarDocument::takeFrom(const BrevastolProject &project)
{
    set(project.menuBar);
}

} // namespace brevastol
