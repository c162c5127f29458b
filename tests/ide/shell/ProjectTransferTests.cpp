#include "ShellTestSupport.h"
#include "Transfer/Views/ExportDialogView.h"
#include "Transfer/Views/ImportDialogView.h"
#include "Schema/SchemaBuilder.h"
#include "Transfer/Import/ImportDialogModel.h"
#include "Transfer/Import/ImportResult.h"
#include "shell/ProjectTransfer.h"
#include "shell/ProjectWindow.h"
#include "shell/TransferSheet.h"
#include "shell/WelcomeWindow.h"
#include "shell/WorkspaceView.h"

using namespace brevastol;
using namespace brevastol::test;

TEST(ProjectTransfer, OpensForTheTableAskedForElseTheFirstVisibleTable)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A link table, managed by its relationship, ahead of the others in schema order.
    Schema schema = workspace.schema();
    const qsizetype link = std::find_if(schema.tables.cbegin(), schema.tables.cend(),
                                        [](const Table &table) { return table.managedByRelationship.has_value(); })
                           - schema.tables.cbegin();
    ASSERT_LT(link, schema.tables.size());
    schema.tables.move(link, 0);
    workspace.setSchema(schema);
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace), QStringLiteral("Customers"));
    workspace.setTransferTable(QStringLiteral("Orders"));
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace), QStringLiteral("Orders"));
    workspace.setTransferTable(std::nullopt);
    workspace.setSchema(Schema());
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace), QString());
}

TEST(ProjectTransfer, ImportProfilesAreKeptInTheProjectByNameAndTable)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    const ImportProfileShelf shelf = ProjectTransfer::importProfileShelf(workspace);
    const auto profile = [](const QString &name, const QString &table, const QString &delimiter) {
        ImportProfile made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.table = table;
        made.options.delimiter = delimiter;
        return made;
    };
    EXPECT_TRUE(shelf.load().isEmpty());
    const qint64 generation = workspace.settingsGeneration();
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Customers"), QStringLiteral(",")));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    EXPECT_EQ(workspace.settingsGeneration(), generation + 1);
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Customers"), QStringLiteral(";")));
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Orders"), QStringLiteral(",")));
    const QList<ImportProfile> kept = shelf.load();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).options.delimiter, QStringLiteral(";"));
    EXPECT_EQ(kept.at(1).table, QStringLiteral("Orders"));

    // Saved with the project.
    workspace.save();
    EXPECT_EQ(BrevastolProject::open(bench.path).settings.importProfiles(), kept);
}

TEST(ProjectTransfer, TheSheetsFollowTheWorkspaceAndReportTheirWork)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    WorkspaceView &view = *window->workspaceView();

    window->action(BrevastolCommands::ID::importData)->trigger();
    ASSERT_TRUE(view.importSheet());
    auto *importing = qobject_cast<ImportDialogView *>(static_cast<TransferSheet *>(view.importSheet())->dialog());
    ASSERT_TRUE(importing);
    EXPECT_EQ(importing->model().table(), QStringLiteral("Customers"));
    view.importSheet()->reject();
    EXPECT_FALSE(workspace.isImporting());

    workspace.setIsExporting(true);
    ASSERT_TRUE(view.exportSheet());
    EXPECT_TRUE(qobject_cast<ExportDialogView *>(static_cast<TransferSheet *>(view.exportSheet())->dialog()));
    workspace.setIsExporting(false);
    flushDeferredDeletes();
    EXPECT_FALSE(view.exportSheet());

    workspace.setConsole({});
    ImportResult result;
    ProjectTransfer::reportImport(workspace, QStringLiteral("Customers"), result);
    ProjectTransfer::reportExport(workspace);
    EXPECT_EQ(consoleTexts(workspace),
              (QStringList{QStringLiteral("Import into Customers: ") + result.summary(), QStringLiteral("Written.")}));
}

TEST(ProjectTransfer, WithoutADevelopmentDatabaseTheSheetOnlyCloses)
{
    ShellProgram shell;
    const QString shop = shell.shop();
    // The development database cannot be made where a file stands.
    shell.folder.writeFile(QStringLiteral("Shop.brevastol/dev"), "not a folder");
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    workspace.setIsImporting(true);
    auto *sheet = static_cast<TransferSheet *>(window->workspaceView()->importSheet());
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->dialog());
    EXPECT_EQ(workspace.console().last().kind, ConsoleMessage::Kind::error);
    sheet->reject();
    EXPECT_FALSE(workspace.isImporting());
}
