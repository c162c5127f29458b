/*
 * Opens a ProjectWorkspace on a temporary copy of a fixture project, drives it through edits,
 * saves and history steps, and checks what a save leaves behind. The first test runs short step
 * sequences through one shared helper and collects the data model's version after each save. That
 * version has to agree in memory, in schema.json and in the development database. The other two
 * look at what a save renews or keeps, and at a save that fails halfway and is then repeated.
 */
#include "WorkspaceTestSupport.h"

#include "Data/DatabaseMetadata.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "SQLite/SQLiteConnection.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Compared word for word with the last console line, so it must change together with the message a
// successful save writes.
const QString savedLine = QStringLiteral("Saved. The development database follows the data model.");

// Reads the file again on each call instead of asking the workspace, so a version raised only in
// memory shows up as a difference.
qint64 versionOnDisk(const QString &project)
{
    QFile file(QDir(project).filePath(QStringLiteral("schema/schema.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Schema::fromJSON(file.readAll()).version;
}

// One edit, save or history step of a sequence.
enum class Step { addField, removeLastField, changeForm, projectOperation, save, undo, redo };

// The caller owns fieldNumber and passes it by reference, so repeated addField steps get different
// ids, names and undo labels: f.added1, then f.added2.
void apply(ProjectWorkspace &workspace, Step step, int &fieldNumber)
{
    switch (step) {
    case Step::addField: {
        // The copy is changed and handed back with setSchema. The undo step is recorded before
        // that call, while the workspace still holds the model without the new field.
        Schema schema = workspace.schema();
        Field field;
        field.id = QStringLiteral("f.added%1").arg(++fieldNumber);
        workspace.recordUndo(QStringLiteral("Add added%1").arg(fieldNumber));
        field.name = QStringLiteral("added%1").arg(fieldNumber);
        schema.tables.first().fields.append(field);
        workspace.setSchema(schema);
        break;
    }
    case Step::removeLastField: {
        // Has to come before setSchema: an undo step recorded afterwards would hold the model that
        // already lacks the field.
        workspace.recordUndo(QStringLiteral("Delete Field"));
        Schema schema = workspace.schema();
        // Takes whatever field is last in the first table. After an addField that is the added
        // one, so the table is back to the fields it had before.
        schema.tables.first().fields.removeLast();
        workspace.setSchema(schema);
        break;
    }
    case Step::changeForm:
        workspace.recordUndo(QStringLiteral("Change Form"));
        // Adding to the width makes the form differ from its earlier state on each call, while the
        // data model stays untouched.
        workspace.updateForm(QStringLiteral("Start"), [](FormDefinition &form) { form.width += 10; });
        break;
    case Step::projectOperation:
        // Writes the whole design into the project, unsaved data model included.
        workspace.withProject([](BrevastolProject &project) {
            project.addForm(QStringLiteral("Other") + QString::number(project.forms.size()), std::nullopt,
                            WindowType::document);
        });
        break;
    case Step::save: workspace.save(); break;
    case Step::undo: workspace.undo(); break;
    case Step::redo: workspace.redo(); break;
    }
}

} // namespace

TEST(ProjectWorkspaceSaving, TheDataModelGetsANewVersionWhenItsTablesOrRelationshipsDifferFromTheSavedOnes)
{
    using S = Step;
    struct Case {
        const char *name;
        // Only save steps yield an entry in versions, so that list is as long as the number of
        // saves here.
        QList<Step> steps;
        // The version after each save, in order.
        QList<qint64> versions;
    };
    // The copied project starts at version 1. Add, save, undo, save gives 2 and then 3: the undo
    // brings back the tables of version 1, but they differ from the ones saved as 2, so the number
    // rises instead of falling back. In the last case both undos lead to the tables saved as 3,
    // and the version stays 3 although the restored model was made under 1.
    const QList<Case> cases{
        {"a save without changes", {S::save, S::save}, {1, 1}},
        {"a new field, saved twice", {S::addField, S::save, S::save}, {2, 2}},
        {"two new fields in one save", {S::addField, S::addField, S::save}, {2}},
        {"a form change only", {S::changeForm, S::save}, {1}},
        {"a change taken back before saving", {S::addField, S::undo, S::save}, {1}},
        {"a project operation between the change and the save", {S::addField, S::projectOperation, S::save}, {2}},
        {"an undo past a save", {S::addField, S::save, S::undo, S::save}, {2, 3}},
        {"an undo and redo past saves", {S::addField, S::save, S::undo, S::save, S::redo, S::save}, {2, 3, 4}},
        {"an undo back to the saved model", {S::addField, S::save, S::addField, S::undo, S::save}, {2, 2}},
        // Two undos reach a model equal to the saved one but made under an older version.
        {"an undo past two saves to a model equal to the saved one",
         {S::addField, S::save, S::removeLastField, S::save, S::undo, S::undo, S::save}, {2, 3, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the workspace and so destroyed after it; the workspace does not outlive
        // the folder it works in.
        TemporaryFolder folder;
        const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
        const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
        int fieldNumber = 0;
        QList<qint64> versions;
        for (const Step step : c.steps) {
            apply(*workspace, step, fieldNumber);
            // Between saves the model in memory may differ from the disk, so the comparisons below
            // hold only right after a save.
            if (step != Step::save)
                continue;
            versions.append(workspace->schema().version);
            // A failure here ends the whole test, later cases included. The description is read
            // only on failure, when an error is there to read.
            ASSERT_FALSE(workspace->lastError()) << workspace->lastError()->description().toStdString();
            EXPECT_FALSE(workspace->hasUnsavedChanges());
            EXPECT_EQ(versionOnDisk(path), workspace->schema().version);
            // The saved model is the one the next save compares with. If it lagged behind here, a
            // second save without changes would raise the version again.
            EXPECT_EQ(workspace->savedSchema(), workspace->schema());
            EXPECT_EQ(workspace->project().schema, workspace->schema());
            // The database keeps the version as text, hence the comparison with QString::number. A
            // missing entry is an empty optional and fails as well.
            const std::optional<QString> stored =
                DatabaseMetadata(workspace->session()->connection()).string(DatabaseMetadata::Key::schemaVersion);
            EXPECT_EQ(stored, QString::number(workspace->schema().version));
            EXPECT_EQ(workspace->console().last().text, savedLine);
        }
        EXPECT_EQ(versions, c.versions);
    }
}

TEST(ProjectWorkspaceSaving, ASaveWritesTheFolderReopensTheDatabaseAndKeepsHistoryAndTabs)
{
    TemporaryFolder folder;
    const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
    int fieldNumber = 0;
    // Leaves one undo step and an unsaved form, so the checks after the save can show that the
    // step survived and the form reached the disk.
    apply(*workspace, Step::changeForm, fieldNumber);
    workspace->openTab(EditorTab::form(QStringLiteral("Start")));

    workspace->save();
    // Holding this pointer keeps the first session alive, so a later session cannot get the same
    // address and pass for it in the comparison after the second save.
    const std::shared_ptr<DatabaseSession> first = workspace->session();
    ASSERT_TRUE(first);
    EXPECT_TRUE(workspace->editingRuntime());
    EXPECT_EQ(workspace->recordCounts(), (QMap<QString, qint64>{{QStringLiteral("Customers"), 0}}));
    EXPECT_EQ(workspace->undoStack().size(), 1);
    EXPECT_EQ(workspace->activeTab(), EditorTab::form(QStringLiteral("Start")));
    // Opens the folder as a separate project, so the form is compared with what was written and
    // not with the workspace's own copy.
    EXPECT_EQ(BrevastolProject::open(path).forms.value(QStringLiteral("Start")), workspace->forms().value("Start"));
    EXPECT_TRUE(QFile::exists(QDir(path).filePath(QStringLiteral("dev/development.sqlite"))));

    // With nothing changed the folder is written and the database opened again all the same.
    workspace->save();
    EXPECT_NE(workspace->session(), first);
    // One line per save, also for the save that had nothing to change.
    EXPECT_EQ(workspace->console().count(), 2);
    EXPECT_EQ(workspace->console().last().text, savedLine);
}

TEST(ProjectWorkspaceSaving, AFolderThatCannotBeWrittenLeavesTheProjectEditedAndTheSessionAlone)
{
    TemporaryFolder folder;
    const QString path = copyFixture(QStringLiteral("Shop.brevastol"), folder);
    const std::unique_ptr<ProjectWorkspace> workspace = ProjectWorkspace::open(path);
    // Gives the failing save something to leave alone: an open session and version 1 on disk.
    workspace->save();
    const std::shared_ptr<DatabaseSession> session = workspace->session();
    int fieldNumber = 0;
    apply(*workspace, Step::addField, fieldNumber);

    // A file where the project keeps a folder.
    QDir(path).rmdir(QStringLiteral("reports"));
    // The file can take this name only because the empty folder was removed first. While it is
    // there, a folder of that name cannot be created and the save fails.
    folder.writeFile(QStringLiteral("Shop.brevastol/reports"), "in the way");
    workspace->save();

    EXPECT_TRUE(workspace->hasUnsavedChanges());
    ASSERT_TRUE(workspace->lastError());
    // The format is compared with its placeholder still in it, so the temporary path does not
    // matter.
    EXPECT_EQ(workspace->lastError()->englishFormat(), QStringLiteral("The folder “%@” could not be created."));
    EXPECT_EQ(workspace->console().last().kind, ConsoleMessage::Kind::error);
    EXPECT_EQ(workspace->console().last().text, workspace->lastError()->description());
    // The same session object, not merely an equal one: the failed save did not open the database
    // again.
    EXPECT_EQ(workspace->session(), session);
    // The saved model stays at 1 while the edited one is already at 2, and this gap is what keeps
    // the project marked as unsaved.
    EXPECT_EQ(workspace->savedSchema().version, 1);
    // The raised version stays, and the next save does not raise it again.
    EXPECT_EQ(workspace->schema().version, 2);
    EXPECT_EQ(versionOnDisk(path), 1);

    // With the obstacle gone the same edit is saved as version 2. A 3 would mean that the failed
    // attempt had been counted as well.
    QFile::remove(QDir(path).filePath(QStringLiteral("reports")));
    workspace->save();
    EXPECT_FALSE(workspace->lastError());
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_EQ(versionOnDisk(path), 2);
}
