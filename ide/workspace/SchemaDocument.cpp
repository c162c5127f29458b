/*
 * Copies the schema between the project and its document, as a whole in both directions; its
 * changes belong to the design undo scope.
 */
#include "workspace/SchemaDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

SchemaDocument::SchemaDocument(Schema schema) : Document(kindName(), UndoScope::design, std::move(schema)) {}

void SchemaDocument::writeInto(BrevastolProject &project) const
{
    project.schema = value();
}

void SchemaDocument::takeFrom(const BrevastolProject &project)
{
    set(project.schema);
}

} // namespace brevastol
