/*
 * Wraps three parts of the project's settings as documents: variables, starting data and
 * background presets. Each takes its first value from the settings and, in changedFrom, writes its
 * current value back to them, so the settings follow the document without a separate writeInto.
 * The previous value passed to changedFrom isn't needed for that.
 */
#include "workspace/SettingsDocuments.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

// Variables belong to the application undo scope, while the other two documents here are made with
// no undo scope.
VariablesDocument::VariablesDocument(BrevastolProject &project)
    : Document(kindName(), UndoScope::application, project.settings.variables()), m_project(project)
{
}

void VariablesDocument::writeInto(BrevastolProject &project) const
{
    project.settings.setVariables(value());
}

void VariablesDocument::takeFrom(const BrevastolProject &project)
{
    set(project.settings.variables());
}

void VariablesDocument::changedFrom(const QList<VariableDeclaration> &)
{
    m_project.settings.setVariables(value());
}

StartingDataDocument::StartingDataDocument(BrevastolProject &project)
    : Document(kindName(), UndoScope::none, project.settings.startingData()), m_project(project)
{
}

void StartingDataDocument::writeInto(BrevastolProject &project) const
{
    // A project that never chose its starting data keeps not naming it.
    if (!(project.settings.startingData() == value()))
        project.settings.setStartingData(value());
}

void StartingDataDocument::takeFrom(const BrevastolProject &project)
{
    set(project.settings.startingData());
}

// Writes without the comparison made in writeInto, so a change in the document is what makes the
// project name its starting data.
void StartingDataDocument::changedFrom(const StartingData &)
{
    m_project.settings.setStartingData(value());
}

BackgroundPresetsDocument::BackgroundPresetsDocument(BrevastolProject &project)
    : Document(kindName(), UndoScope::none, project.settings.backgroundPresets()), m_project(project)
{
}

// Sets the presets without comparing, unlike the starting data above.
void BackgroundPresetsDocument::writeInto(BrevastolProject &project) const
{
    project.settings.setBackgroundPresets(value());
}

void BackgroundPresetsDocument::takeFrom(const BrevastolProject &project)
{
    set(project.settings.backgroundPresets());
}

void BackgroundPresetsDocument::changedFrom(const QList<FormBackground> &)
{
    m_project.settings.setBackgroundPresets(value());
}

} // namespace brevastol
