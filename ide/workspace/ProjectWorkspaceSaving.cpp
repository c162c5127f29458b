#include "workspace/ProjectWorkspace.h"

#include "Project/BrevastolProject.h"

namespace brevastol {

void ProjectWorkspace::applyVersionRule()
{
    // Compared with the model as last saved, not with the project's copy: project
    // operations write the design into the project too, and an undo can go back past a
    // save, and neither must leave a changed model under a version already used.
    Schema schema = this->schema();
    const bool changed = schema.tables != savedSchema().tables || schema.relationships != savedSchema().relationships;
    if (changed && schema.version <= savedSchema().version)
        schema.version = savedSchema().version + 1;
    // The saved model again: its version, never an older one the development database has left behind.
    else if (!changed && schema.version < savedSchema().version)
        schema.version = savedSchema().version;
    setSchema(std::move(schema));
}

void ProjectWorkspace::save()
{
    setLastError(std::nullopt);
    applyVersionRule();
    writeDesignIntoProject();
    try {
        m_project->save();
        openDevelopmentDatabase();
    } catch (...) {
        showCurrentFailure();
        return;
    }
    setHasUnsavedChanges(false);
    takeSavedCopies();
    refreshRecordCounts();
    appendConsole(ConsoleMessage::Kind::information,
                  QStringLiteral("Saved. The development database follows the data model."));
    reportTranslationsAfterSave();
}

} // namespace brevastol
