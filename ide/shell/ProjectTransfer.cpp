/*
 * Chooses the table for a transfer, words the note about missing tables, and connects saved import
 * profiles and console reports to the workspace. The choice and the note compare two models by
 * table name: the workspace's own and the one passed in for the development database. Nothing is
 * kept here between calls.
 */
#include "shell/ProjectTransfer.h"

#include "Project/BrevastolProject.h"
#include "Transfer/Import/ImportResult.h"
#include "Transfer/Import/ImportResult.h"
#include "workspace/ProjectWorkspace.h"

namespace brevastol {

namespace {

QStringList visibleTableNames(const Schema &schema)
{
    QStringList names;
    for (const Table &table : schema.visibleTables())
        names.append(table.name);
    return names;
}

} // namespace

QString ProjectTransfer::dialogTable(const ProjectWorkspace &workspace, const Schema &database)
{
    const QStringList present = visibleTableNames(database);
    if (workspace.transferTable() && present.contains(*workspace.transferTable()))
        return *workspace.transferTable();
    // Goes through the data model in its own order: with tables A, B, C there and B, C in the
    // database, the result is B.
    for (const QString &name : visibleTableNames(workspace.schema()))
        if (present.contains(name))
            return name;
    // Reached when the two models share no visible table name; the database's first table is then
    // the choice.
    return present.isEmpty() ? QString() : present.first();
}

QString ProjectTransfer::missingTablesNote(const ProjectWorkspace &workspace, const Schema &database)
{
    const QStringList present = visibleTableNames(database);
    QStringList missing;
    for (const QString &name : visibleTableNames(workspace.schema()))
        if (!present.contains(name))
            missing.append(QStringLiteral("“") + name + QStringLiteral("”"));
    if (missing.isEmpty())
        return QString();
    // Both texts are passed in one arg() call, which replaces the markers in a single pass, so a
    // table name containing "%1" stays as it is.
    return QStringLiteral("The development database does not have %1 %2 yet. Save the project to bring it up to date "
                          "with the data model.")
        .arg(missing.size() == 1 ? QStringLiteral("the table") : QStringLiteral("the tables"), missing.join(QStringLiteral(", ")));
}

ImportProfileShelf ProjectTransfer::importProfileShelf(ProjectWorkspace &workspace)
{
    // Both functions capture the workspace by reference and read or write its settings when
    // called, so the shelf must not outlive the workspace.
    return ImportProfileShelf::list([&workspace] { return workspace.project().settings.importProfiles(); },
                                    [&workspace](const QList<ImportProfile> &profiles) {
                                        workspace.project().settings.setImportProfiles(profiles);
                                        // The profiles were written straight into the settings;
                                        // the raised generation and the edited mark are separate
                                        // steps that announce the change.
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
