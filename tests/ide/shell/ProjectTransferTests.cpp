/*
 * Checks which table an import or export starts on, what is said about a table the development
 * database lacks, how import profiles are kept, and how the transfer sheets open and close. Tests
 * of the plain choices call ProjectTransfer on a Workbench, without a window. The sheet tests need
 * a ProjectWindow, whose view has a sheet as long as the importing or exporting flag is set on the
 * workspace. Closing a sheet clears the flag, and clearing the flag takes the sheet away.
 */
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

#include "SchemaFixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace brevastol;
using namespace brevastol::test;

TEST(ProjectTransfer, OpensForTheTableAskedForElseTheFirstVisibleTable)
{
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // A link table, managed by its relationship, ahead of the others in schema order.
    Schema schema = workspace.schema();
    // Subtracting cbegin turns the iterator into an index. With no link table it would equal the
    // table count, which the assertion rules out before the index is used to move a table.
    const qsizetype link = std::find_if(schema.tables.cbegin(), schema.tables.cend(),
                                        [](const Table &table) { return table.managedByRelationship.has_value(); })
                           - schema.tables.cbegin();
    ASSERT_LT(link, schema.tables.size());
    // With the link table at index 0, simply taking the first table would return it. Getting
    // Customers shows that tables managed by a relationship are passed over.
    schema.tables.move(link, 0);
    workspace.setSchema(schema);
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace, schema), QStringLiteral("Customers"));
    workspace.setTransferTable(QStringLiteral("Orders"));
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace, schema), QStringLiteral("Orders"));
    EXPECT_EQ(ProjectTransfer::missingTablesNote(workspace, schema), QString());
    workspace.setTransferTable(std::nullopt);
    // Both the workspace and the schema passed in are empty now, so there is nothing to fall back
    // to and the answer is an empty string, not a missing value.
    workspace.setSchema(Schema());
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace, Schema()), QString());
}

TEST(ProjectTransfer, OnlyTablesTheDevelopmentDatabaseHasAreOfferedUntilTheProjectIsSaved)
{
    // Invoices is in the data model, not yet in the development database.
    Workbench bench;
    ProjectWorkspace &workspace = *bench.workspace;
    // The session is taken before Invoices joins the model, so session->schema() describes the
    // database without it, while workspace.schema() will have it.
    const std::shared_ptr<DatabaseSession> session = workspace.ensureSession();
    ASSERT_TRUE(session);
    Schema schema = workspace.schema();
    schema.tables.append(table(QStringLiteral("Invoices"), {QStringLiteral("number")}));
    workspace.setSchema(schema);
    workspace.setTransferTable(QStringLiteral("Invoices"));
    // Invoices was asked for but is not in the schema passed in, so the choice falls back to
    // Customers. The note looks at the same two things and explains the fallback.
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace, session->schema()), QStringLiteral("Customers"));
    EXPECT_EQ(ProjectTransfer::missingTablesNote(workspace, session->schema()),
              QStringLiteral("The development database does not have the table “Invoices” yet. Save the "
                             "project to bring it up to date with the data model."));
    // The import model takes its list of tables from the session. A start table that came from the
    // data model instead could be missing from that list.
    ImportDialogModel model(*session, ProjectTransfer::dialogTable(workspace, session->schema()),
                            ProjectTransfer::importProfileShelf(workspace));
    EXPECT_TRUE(model.tableNames().contains(model.table()));

    workspace.save();
    // The session is asked for again after the save, since the schema to compare with is the one
    // the save brought up to date. The request for Invoices is still set on the workspace and can
    // now be met.
    const std::shared_ptr<DatabaseSession> saved = workspace.ensureSession();
    EXPECT_EQ(ProjectTransfer::dialogTable(workspace, saved->schema()), QStringLiteral("Invoices"));
    EXPECT_EQ(ProjectTransfer::missingTablesNote(workspace, saved->schema()), QString());
}

TEST(ProjectTransfer, TheImportSheetSaysWhyATableOfTheUnsavedModelIsMissing)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    Schema schema = workspace.schema();
    schema.tables.append(table(QStringLiteral("table1"), {QStringLiteral("title")}));
    workspace.setSchema(schema);
    workspace.setTransferTable(QStringLiteral("table1"));
    // The table is named before the flag is set: the sheet is there right after this call, without
    // a turn of the event loop, and has chosen its table by then.
    workspace.setIsImporting(true);
    auto *sheet = static_cast<TransferSheet *>(shop.window->workspaceView()->importSheet());
    ASSERT_TRUE(sheet);
    auto *importing = qobject_cast<ImportDialogView *>(sheet->dialog());
    ASSERT_TRUE(importing);
    // The dialog works with the fallback table while the note names the table that was asked for,
    // so the two differ on purpose.
    EXPECT_EQ(importing->model().table(), QStringLiteral("Customers"));
    ASSERT_TRUE(sheet->note());
    EXPECT_TRUE(sheet->note()->text().contains(QStringLiteral("“table1”")));
    sheet->reject();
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
    // Read before the first save, so that the step of exactly one below belongs to that save
    // alone.
    const qint64 generation = workspace.settingsGeneration();
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Customers"), QStringLiteral(",")));
    EXPECT_TRUE(workspace.hasUnsavedChanges());
    EXPECT_EQ(workspace.settingsGeneration(), generation + 1);
    // Name and table together identify a profile. This one replaces the first, although its id is
    // new, and the next is added because its table differs: three saves leave two profiles, the
    // replaced one still at index 0 with “;” as its delimiter.
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Customers"), QStringLiteral(";")));
    shelf.save(profile(QStringLiteral("Weekly"), QStringLiteral("Orders"), QStringLiteral(",")));
    const QList<ImportProfile> kept = shelf.load();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).options.delimiter, QStringLiteral(";"));
    EXPECT_EQ(kept.at(1).table, QStringLiteral("Orders"));

    // Saved with the project.
    workspace.save();
    // The project is read again from its folder, so this compares what was written to disk, not
    // what the workspace holds in memory.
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

    // Export is opened and closed through the flag, where import above went through the menu and
    // the sheet's own reject. Between them they cover both directions.
    workspace.setIsExporting(true);
    ASSERT_TRUE(view.exportSheet());
    EXPECT_TRUE(qobject_cast<ExportDialogView *>(static_cast<TransferSheet *>(view.exportSheet())->dialog()));
    workspace.setIsExporting(false);
    // Clearing the flag may leave the sheet waiting for its deferred deletion, so that is run
    // before the view is asked again.
    flushDeferredDeletes();
    EXPECT_FALSE(view.exportSheet());

    // Emptied first, so that the two reports below are all the console holds when the whole list
    // is compared.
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
    // The file has to be in place before the project opens, or a development database could be
    // made first.
    shell.program->launch();
    shell.program->welcomeWindow()->openProjectWindow(shop);
    ProjectWindow *window = shell.program->projectWindow(shop);
    ASSERT_TRUE(window);
    ProjectWorkspace &workspace = *window->workspace();
    workspace.setIsImporting(true);
    auto *sheet = static_cast<TransferSheet *>(window->workspaceView()->importSheet());
    ASSERT_TRUE(sheet);
    // The sheet still opens, but without a dialog in it. The reason stands in the console as an
    // error, and rejecting the empty sheet clears the flag like any other.
    EXPECT_FALSE(sheet->dialog());
    EXPECT_EQ(workspace.console().last().kind, ConsoleMessage::Kind::error);
    sheet->reject();
    EXPECT_FALSE(workspace.isImporting());
}

TEST(ProjectTransfer, EscapeOnAnOpenListClosesOnlyTheList)
{
    ShopWindow shop;
    shop.workspace().setIsImporting(true);
    auto *sheet = static_cast<TransferSheet *>(shop.window->workspaceView()->importSheet());
    ASSERT_TRUE(sheet);
    auto *importing = qobject_cast<ImportDialogView *>(sheet->dialog());
    ASSERT_TRUE(importing);
    TemporaryFolder files;
    files.writeFile(QStringLiteral("people.csv"), "Name\nAda\nBerta\n");
    // The loaded file serves as a mark: if its path is still there after Escape, the dialog has
    // kept its state.
    importing->model().load(files.filePath(QStringLiteral("people.csv")));
    // Focus and key presses depend on an active window, so the test waits until the sheet is
    // exposed and active before it opens a list.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));

    QComboBox *list = nullptr;
    // Picks a list that is on screen and offers a real choice. The loop runs to the end, so the
    // last match is used.
    for (QComboBox *box : importing->findChildren<QComboBox *>()) {
        if (box->isVisible() && box->count() > 1)
            list = box;
    }
    ASSERT_TRUE(list);
    list->setFocus();
    list->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QWidget *popup = QApplication::activePopupWidget();
    // The key goes to the widget that has the focus, as a real key press would, and to the popup
    // itself if nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : popup, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }, 2000));
    // Lets events still in the queue run, so that a close of the sheet set off by the same key
    // would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(shop.workspace().isImporting());
    EXPECT_EQ(importing->model().path(), files.filePath(QStringLiteral("people.csv")));

    // With no list open, Escape closes the dialog as ever.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
    EXPECT_FALSE(shop.workspace().isImporting());
}
