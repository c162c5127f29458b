/*
 * Moves the reports between the project and their document: writeInto copies the document's value
 * out, takeFrom sets it from the project.
 */
#include "workspace/ReportsDocument.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

ReportsDocument::ReportsDocument(QMap<QString, ReportDefinition> reports)
    : MapDocument(kindName(), UndoScope::design, std::move(reports))
{
}

void ReportsDocument::writeInto(BrevastolProject &project) const
{
    project.reports = value();
}

void ReportsDocument::takeFrom(const BrevastolProject &project)
{
    set(project.reports);
}

} // namespace brevastol
