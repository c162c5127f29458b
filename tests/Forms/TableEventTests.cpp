// The scripts of tables, run through the session's record hooks of a prepared running
// application over a real database file: refusals, nesting, the re-entry guard and the
// globals each script sees.

#include "ApplicationRuntimeFixture.h"
#include "Data/BackupService.h"
#include "Scripting/ScriptContext.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

const QString trace = QStringLiteral(
    "application.variable.trace = (application.variable.trace || []).concat([event.name + ' ' + event.table + ' ' + record.name]);");

class TableEventTest : public ApplicationRuntimeTest {
protected:
    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        runtime->prepare();
        return runtime;
    }
    static QString traced(ApplicationRuntime &runtime)
    {
        return evaluated(runtime, QStringLiteral("(application.variable.trace || []).join(' / ')"));
    }
    // The message of what the source throws, or "no error".
    static QString thrown(ApplicationRuntime &runtime, const QString &source)
    {
        return evaluated(runtime, QStringLiteral("try { ") + source + QStringLiteral("; 'no error' } catch (e) { e.message }"));
    }
};

TEST_F(TableEventTest, EveryEventRunsItsScript)
{
    for (const QString &event : {QStringLiteral("onNewRecord"), QStringLiteral("onValidate"), QStringLiteral("onSaving"),
                                 QStringLiteral("onSaved"), QStringLiteral("onDeleting")})
        scripts.insert(QStringLiteral("tables/Item/") + event + QStringLiteral(".js"), trace);
    const auto runtime = preparedRuntime();
    evaluated(*runtime, QStringLiteral("const chair = database.Item.create(); chair.name = 'Chair'; chair.save(); chair.delete();"));
    EXPECT_EQ(traced(*runtime), QStringLiteral("onNewRecord Item null / onValidate Item Chair / onSaving Item Chair / "
                                               "onSaved Item Chair / onDeleting Item Chair"));
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
    EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup());
}

TEST_F(TableEventTest, ABlankScriptRunsNothing)
{
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"), QStringLiteral("  \n\t\n"));
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    runtime->session().save(item);
    EXPECT_FALSE(item->isNew);
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
}

TEST_F(TableEventTest, ARefusalStopsTheSaveWithItsSentenceAndPlace)
{
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"),
                   QStringLiteral("if (!record.name)\n    throw new Error('An item needs a name.');"));
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"), trace);
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    try {
        runtime->session().save(item);
        FAIL() << "the save went through";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("An item needs a name."));
        EXPECT_EQ(error.scriptFile(), QStringLiteral("tables/Item/onValidate.js"));
        EXPECT_EQ(error.scriptLine(), 2);
        EXPECT_TRUE(error.arguments().isEmpty());
    }
    EXPECT_TRUE(item->isNew);
    EXPECT_EQ(traced(*runtime), QString());
    EXPECT_EQ(itemCount(), 0);
    // A script's save sees the refusal as its own error.
    EXPECT_EQ(thrown(*runtime, QStringLiteral("database.Item.create().save()")), QStringLiteral("An item needs a name."));
}

TEST_F(TableEventTest, ARefusedDeletionKeepsTheRecordAndChangesNothing)
{
    scripts.insert(QStringLiteral("tables/Item/onDeleting.js"), QStringLiteral("throw new Error('Items stay.');"));
    // Saved before the application runs: nothing has changed in this run yet.
    const auto session = openSession();
    const RecordPointer item = session->create(QStringLiteral("Item"));
    session->save(item);
    const auto runtime = makeRuntime(session);
    runtime->prepare();
    EXPECT_THROW(runtime->session().deleteRecord(item), BrevastolError);
    EXPECT_FALSE(item->isDeleted);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_FALSE(runtime->backups().hasChangesSinceLastBackup());
}

TEST_F(TableEventTest, ASaveStandsWhenItsSavedScriptFails)
{
    scripts.insert(QStringLiteral("tables/Item/onSaved.js"), QStringLiteral("throw new Error('Could not tell anyone.');"));
    const auto runtime = preparedRuntime();
    EXPECT_EQ(thrown(*runtime, QStringLiteral("const item = database.Item.create(); item.name = 'Lamp'; item.save()")),
              QStringLiteral("no error"));
    EXPECT_EQ(itemCount(), 1);
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("Could not tell anyone."));
}

TEST_F(TableEventTest, ASavingScriptThatSavesItsRecordDoesNotRunItselfAgain)
{
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"), trace);
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"),
                   trace + QStringLiteral("\nif (record.isNew) { record.price = 1; record.save(); }"));
    const auto runtime = preparedRuntime();
    evaluated(*runtime, QStringLiteral("const lamp = database.Item.create(); lamp.name = 'Lamp'; lamp.save();"));
    EXPECT_EQ(traced(*runtime), QStringLiteral("onValidate Item Lamp / onSaving Item Lamp / onValidate Item Lamp"));
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(TableEventTest, NestedScriptsGetTheirOwnGlobalsAndTheOuterOnesComeBack)
{
    // Deleting a note saves an item on the way: the item's script runs inside the note's.
    scripts.insert(QStringLiteral("tables/Note/onDeleting.js"),
                   QStringLiteral("const before = event.name + ' ' + record.text;\n"
                                  "const item = database.Item.create(); item.name = 'archived ' + record.text; item.save();\n"
                                  "log(before + ' | ' + event.name + ' ' + record.text);"));
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"),
                   QStringLiteral("log(event.name + ' ' + event.table + ' ' + record.name);"));
    const auto runtime = preparedRuntime();
    evaluated(*runtime, QStringLiteral("record = 'mine'; event = 'also mine';"
                                       "const note = database.Note.create(); note.text = 'Old'; note.save(); note.delete();"));
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onSaving Item archived Old"),
                                   QStringLiteral("onDeleting Old | onDeleting Old")}));
    // The script that caused them keeps its own globals.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("record + ' ' + event")), QStringLiteral("mine also mine"));
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
}

TEST_F(TableEventTest, HooksSetBeforeStillHearOfSavesAndDeletions)
{
    const auto session = openSession();
    QStringList heard;
    session->recordDidSave = [&heard](const RecordPointer &) { heard.append(QStringLiteral("saved")); };
    session->recordWillDelete = [&heard](const RecordPointer &) { heard.append(QStringLiteral("deleting")); };
    const auto runtime = makeRuntime(session);
    runtime->prepare();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    runtime->session().save(item);
    runtime->session().deleteRecord(item);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("saved"), QStringLiteral("deleting")}));
}

} // namespace
} // namespace brevastol::test
