#include "shell/ProjectTransfer.h"

#include "Project/BrevastolProject.h"
#include "Transfer/ImportResult.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

QString ProjectTransfer::dialogTable(const ProjectWorkspace &workspace)
{
    if (workspace.transferTable())
        return *workspace.transferTable();
    const QList<Table> tables = workspace.schema().visibleTables();
    return tables.isEmpty() ? QString() : tables.first().name;
}

ImportProfileShelf ProjectTransfer::importProfileShelf(ProjectWorkspace &workspace)
{
    return ImportProfileShelf::list([&workspace] { return workspace.project().settings.importProfiles(); },
                                    [&workspace](const QList<ImportProfile> &profiles) {
                                        workspace.project().settings.setImportProfiles(profiles);
                                        workspace.setSettingsGeneration(workspace.settingsGeneration() + 1);
                                        workspace.markProjectEdited();
                                    });
}

void ProjectTransfer::reportImport(ProjectWorkspace &workspace, const QString &table, const ImportResult &result)
{
    workspace.appendConsole(ConsoleMessage::Kind::information,
                            QStringLiteral("Import into ") + table + QStringLiteral(": ") + result.summary());
}

void ProjectTransfer::reportExport(ProjectWorkspace &workspace)
{
    workspace.appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Written."));
}

} // namespace brevastol
