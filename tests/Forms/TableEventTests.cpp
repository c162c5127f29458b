// The scripts of tables, run through the session's record hooks of a prepared running
// application over a real database file: refusals, nesting, the re-entry guard and the
// globals each script sees.

#include "ApplicationRuntimeFixture.h"
#include "Data/Backups/BackupService.h"
#include "Data/RecordInserter.h"
#include "Schema/FieldComputation.h"
#include "Transfer/TransferEngine.h"
#include "Scripting/Engine/ScriptContext.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Appends "event table name" to a list kept in application.variable, where it outlives the single
// script, so the entries of several scripts line up in the order they ran. The first script finds
// no list and starts from an empty one.
const QString trace = QStringLiteral(
    "application.variable.trace = (application.variable.trace || []).concat([event.name + ' ' + event.table + ' ' + record.name]);");

// The tests put their scripts into the fixture before the runtime is made. What scripts log and
// the errors passed on are read back from logged and handedOn.
class TableEventTest : public ApplicationRuntimeTest {
protected:
    // The caller owns the runtime and has to keep it for as long as it uses the session or
    // evaluates scripts.
    std::unique_ptr<ApplicationRuntime> preparedRuntime()
    {
        auto runtime = makeRuntime();
        runtime->prepare();
        return runtime;
    }
    // Gives an empty string when no tracing script has run, which tests use to show that an event
    // stayed silent.
    static QString traced(ApplicationRuntime &runtime)
    {
        return evaluated(runtime, QStringLiteral("(application.variable.trace || []).join(' / ')"));
    }
    // The message of what the source throws, or "no error".
    static QString thrown(ApplicationRuntime &runtime, const QString &source)
    {
        // Relies on the value of the last statement executed: 'no error' if the source runs
        // through, otherwise the message from the catch block. The source goes in without a
        // closing semicolon, and its constants stay local to the try block.
        return evaluated(runtime, QStringLiteral("try { ") + source + QStringLiteral("; 'no error' } catch (e) { e.message }"));
    }
};

// One record's life sets off all five events. The name is assigned only after create, so
// onNewRecord still sees null, while validating, saving and saved follow in that order within one
// save.
TEST_F(TableEventTest, EveryEventRunsItsScript)
{
    // A script belongs to an event by its path alone: tables, then the table's name, then the
    // event's name.
    for (const QString &event : {QStringLiteral("onNewRecord"), QStringLiteral("onValidate"), QStringLiteral("onSaving"),
                                 QStringLiteral("onSaved"), QStringLiteral("onDeleting")})
        scripts.insert(QStringLiteral("tables/Item/") + event + QStringLiteral(".js"), trace);
    const auto runtime = preparedRuntime();
    evaluated(*runtime, QStringLiteral("const chair = database.Item.create(); chair.name = 'Chair'; chair.save(); chair.delete();"));
    EXPECT_EQ(traced(*runtime), QStringLiteral("onNewRecord Item null / onValidate Item Chair / onSaving Item Chair / "
                                               "onSaved Item Chair / onDeleting Item Chair"));
    // No event may stay marked as running once its script has returned.
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
    EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup());
}

// A file of blanks, tabs and line breaks counts as no script, and the save goes through as usual.
TEST_F(TableEventTest, ABlankScriptRunsNothing)
{
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"), QStringLiteral("  \n\t\n"));
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    runtime->session().save(item);
    EXPECT_FALSE(item->isNew);
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
}

// An error thrown by onValidate comes out of save as a BrevastolError that carries the script's
// own sentence, its file and the line.
TEST_F(TableEventTest, ARefusalStopsTheSaveWithItsSentenceAndPlace)
{
    // The line break inside the text puts the throw on the second line, which is the line number
    // expected below.
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"),
                   QStringLiteral("if (!record.name)\n    throw new Error('An item needs a name.');"));
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"), trace);
    const auto runtime = preparedRuntime();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    // Caught by hand and not with EXPECT_THROW, because the contents of the error are checked.
    // FAIL leaves the test if nothing is thrown.
    try {
        runtime->session().save(item);
        FAIL() << "the save went through";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("An item needs a name."));
        EXPECT_EQ(error.scriptFile(), QStringLiteral("tables/Item/onValidate.js"));
        EXPECT_EQ(error.scriptLine(), 2);
        EXPECT_TRUE(error.arguments().isEmpty());
    }
    // Nothing has moved on: the record is still new, onSaving left no trace because validation
    // comes first, and the table has no row.
    EXPECT_TRUE(item->isNew);
    EXPECT_EQ(traced(*runtime), QString());
    EXPECT_EQ(itemCount(), 0);
    // A script's save sees the refusal as its own error.
    EXPECT_EQ(thrown(*runtime, QStringLiteral("database.Item.create().save()")), QStringLiteral("An item needs a name."));
}

// An error from onDeleting reaches the caller of deleteRecord, while the record and its row stay
// as they were.
TEST_F(TableEventTest, ARefusedDeletionKeepsTheRecordAndChangesNothing)
{
    scripts.insert(QStringLiteral("tables/Item/onDeleting.js"), QStringLiteral("throw new Error('Items stay.');"));
    // Saved before the application runs: nothing has changed in this run yet.
    const auto session = openSession();
    // This session has no runtime yet, so the save is not counted as a change. Saved through the
    // prepared runtime, the item would make a backup due by itself, and the last check could not
    // single out the refused deletion.
    const RecordPointer item = session->create(QStringLiteral("Item"));
    session->save(item);
    const auto runtime = makeRuntime(session);
    runtime->prepare();
    EXPECT_THROW(runtime->session().deleteRecord(item), BrevastolError);
    EXPECT_FALSE(item->isDeleted);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_FALSE(runtime->backups().hasChangesSinceLastBackup());
}

// onSaved runs when the row is already written, so its error cannot undo the save. The saving
// script sees no error; the error is handed on separately.
TEST_F(TableEventTest, ASaveStandsWhenItsSavedScriptFails)
{
    scripts.insert(QStringLiteral("tables/Item/onSaved.js"), QStringLiteral("throw new Error('Could not tell anyone.');"));
    const auto runtime = preparedRuntime();
    EXPECT_EQ(thrown(*runtime, QStringLiteral("const item = database.Item.create(); item.name = 'Lamp'; item.save()")),
              QStringLiteral("no error"));
    EXPECT_EQ(itemCount(), 1);
    // An ASSERT, since first() needs an entry to read.
    ASSERT_EQ(handedOn.size(), 1);
    EXPECT_EQ(handedOn.first().englishMessage(), QStringLiteral("Could not tell anyone."));
}

// The outer save validates and starts onSaving, which saves again. That inner save validates a
// second time, because onValidate is no longer running, but skips onSaving, which is. The result
// is three entries and a single row.
TEST_F(TableEventTest, ASavingScriptThatSavesItsRecordDoesNotRunItselfAgain)
{
    scripts.insert(QStringLiteral("tables/Item/onValidate.js"), trace);
    // The trace comes before the condition, so a second run of this script would show up even
    // though the condition might no longer hold.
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
    // The calling script sets globals of the same names, which the event scripts cover while they
    // run. They are read again in a separate evaluation further down.
    evaluated(*runtime, QStringLiteral("record = 'mine'; event = 'also mine';"
                                       "const note = database.Note.create(); note.text = 'Old'; note.save(); note.delete();"));
    // The item's line comes first, since the nested script finishes before the note's script
    // reaches its log call.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("onSaving Item archived Old"),
                                   QStringLiteral("onDeleting Old | onDeleting Old")}));
    // The script that caused them keeps its own globals.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("record + ' ' + event")), QStringLiteral("mine also mine"));
    EXPECT_TRUE(runtime->runningTableEvents().isEmpty());
}

// The application adds its own hooks to those it finds and goes on calling the earlier ones.
TEST_F(TableEventTest, HooksSetBeforeStillHearOfSavesAndDeletions)
{
    const auto session = openSession();
    QStringList heard;
    // Set before the runtime is made, as a later assignment would replace whatever the hook holds
    // by then. The lambdas refer to heard, so the list has to live as long as saves can happen.
    session->recordDidSave = [&heard](const RecordPointer &) { heard.append(QStringLiteral("saved")); };
    session->recordWillDelete = [&heard](const RecordPointer &) { heard.append(QStringLiteral("deleting")); };
    const auto runtime = makeRuntime(session);
    runtime->prepare();
    const RecordPointer item = runtime->session().create(QStringLiteral("Item"));
    runtime->session().save(item);
    runtime->session().deleteRecord(item);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("saved"), QStringLiteral("deleting")}));
}

// An import writes rows without records only into a table none of whose scripts a save
// would run; the backup still falls due, and a table with a script hears of every row.
TEST_F(TableEventTest, AnImportRunsTheScriptsOfItsTableForEveryRow)
{
    // Notes have text and no name, so they need a trace of their own.
    const QString noteTrace = QStringLiteral(
        "application.variable.trace = (application.variable.trace || []).concat([event.name + ' ' + record.text]);");
    scripts.insert(QStringLiteral("tables/Note/onNewRecord.js"), QStringLiteral("application.variable.made = (application.variable.made || 0) + 1;"));
    scripts.insert(QStringLiteral("tables/Note/onSaving.js"), noteTrace);
    // A save never runs a deletion script, so this one does not keep Item from being written
    // without records. Note has scripts for new records and for saving, and make returns null for
    // it.
    scripts.insert(QStringLiteral("tables/Item/onDeleting.js"), trace);
    const auto runtime = preparedRuntime();
    DatabaseSession &session = runtime->session();
    EXPECT_NE(RecordInserter::make(session, QStringLiteral("Item")), nullptr);
    EXPECT_EQ(RecordInserter::make(session, QStringLiteral("Note")), nullptr);
    // The starting point: asking for an inserter is not yet a change.
    ASSERT_FALSE(runtime->backups().hasChangesSinceLastBackup());

    folder.writeFile(QStringLiteral("items.csv"), "name,price\nChair,3\nLamp,4.5\n");
    folder.writeFile(QStringLiteral("notes.csv"), "text\nfirst\nsecond\n");
    const ImportResult items = TransferEngine(session).importRecords(QStringLiteral("Item"), folder.filePath(QStringLiteral("items.csv")), {});
    EXPECT_EQ(items.importedCount, 2);
    EXPECT_EQ(itemCount(), 2);
    // Rows written without records still make a backup due.
    EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup());
    // The deletion script of the table stays silent during an import.
    EXPECT_EQ(traced(*runtime), QString());

    const ImportResult notes = TransferEngine(session).importRecords(QStringLiteral("Note"), folder.filePath(QStringLiteral("notes.csv")), {});
    EXPECT_EQ(notes.importedCount, 2);
    // Each row passes through onSaving with its text already filled in, in the order of the file.
    EXPECT_EQ(traced(*runtime), QStringLiteral("onSaving first / onSaving second"));
    // The counter starts from nothing and goes up once for each created record: 0 + 1 + 1, read
    // back as text.
    EXPECT_EQ(evaluated(*runtime, QStringLiteral("application.variable.made")), QStringLiteral("2"));
    EXPECT_TRUE(handedOn.isEmpty());
}

// Hooks set before the application's own are asked too: one that cannot say it is idle
// sees every record, one that can is told once of rows written without records.
TEST_F(TableEventTest, HooksSetBeforeDecideWhetherRowsGoInWithoutRecords)
{
    // Each turn opens its own session with its own list, so the hooks of one turn are not heard in
    // the other.
    for (const bool idle : {false, true}) {
        const auto session = openSession();
        QStringList heard;
        session->recordDidSave = [&heard](const RecordPointer &) { heard.append(QStringLiteral("saved")); };
        if (idle) {
            // Answers for every table that the hook above does not need to see records. Without
            // this answer a set recordDidSave hook counts as wanting each of them.
            session->recordHooksIdleFor = [](const QString &) { return true; };
            session->rowsWrittenStraight = [&heard](const QString &table) { heard.append(QStringLiteral("rows of ") + table); };
        }
        const auto runtime = makeRuntime(session);
        runtime->prepare();
        EXPECT_EQ(RecordInserter::make(*session, QStringLiteral("Item")) != nullptr, idle);
        folder.writeFile(QStringLiteral("items.csv"), "name\nChair\nLamp\n");
        TransferEngine(*session).importRecords(QStringLiteral("Item"), folder.filePath(QStringLiteral("items.csv")), {});
        // Two rows give a single message for the table when written straight, but one message for
        // each record otherwise.
        const QStringList expected = idle ? QStringList{QStringLiteral("rows of Item")}
                                          : QStringList{QStringLiteral("saved"), QStringLiteral("saved")};
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup());
    }
}

// Computed values worked out again when the application opens a file whose computations
// changed: rows of a table none of whose save scripts would run are saved without records,
// and told once; a table with such a script hears of every record, and so do hooks set
// before that cannot say they are idle.
TEST_F(TableEventTest, WorkingComputedValuesOutAgainRunsTheSaveScriptsOfItsTable)
{
    // Gives both tables a computed total: price times the factor for items, the length of the text
    // times the factor for notes. Between versions the field keeps its id and only the expression
    // differs, so the stored totals go out of date.
    const auto schemaAt = [](qint64 version, int factor) {
        Schema schema = itemSchema(version);
        // A reference, because the fields are added to the schema's own tables and not to copies.
        for (Table &table : schema.tables) {
            Field total;
            total.id = QStringLiteral("f.total");
            total.name = QStringLiteral("total");
            total.type = FieldType::integer;
            const QString source = table.name == QLatin1String("Item") ? QStringLiteral("price") : QStringLiteral("text.length");
            total.computation = FieldComputation::makeExpression(source + QStringLiteral(" * ") + QString::number(factor));
            table.fields.append(total);
        }
        return schema;
    };
    // Reads the stored totals in ascending order. A total that is missing or not an integer shows
    // up as -1.
    const auto totals = [](DatabaseSession &session, const QString &table) {
        QStringList found;
        for (const RecordPointer &record : session.records(Query(table, {}, {QueryOrder(QStringLiteral("total"))})))
            found.append(QString::number(record->storedValue(QStringLiteral("total")).integerValue().value_or(-1)));
        return found.join(QLatin1Char(' '));
    };
    scripts.insert(QStringLiteral("tables/Item/onSaving.js"), trace);
    for (const bool idleBefore : {true, false}) {
        SCOPED_TRACE(idleBefore);
        // Without this the second turn would meet the file of the first, already at version 2 and
        // holding its rows.
        QFile::remove(path);
        {
            // The inner block lets go of this session before the file is opened again. No runtime
            // is attached, so no script runs, and a factor of 2 stores totals of 6 and 10 for the
            // items and 4 and 8 for the notes.
            const auto first = DatabaseSession::open(path, schemaAt(1, 2));
            for (const auto &[name, price] : {std::pair{"Chair", 3}, std::pair{"Lamp", 5}}) {
                const RecordPointer item = first->create(QStringLiteral("Item"));
                item->setStoredValue(SQLiteValue::text(QString::fromLatin1(name)), QStringLiteral("name"));
                item->setStoredValue(SQLiteValue::real(price), QStringLiteral("price"));
                first->save(item);
            }
            for (const char *text : {"ab", "abcd"}) {
                const RecordPointer note = first->create(QStringLiteral("Note"));
                note->setStoredValue(SQLiteValue::text(QString::fromLatin1(text)), QStringLiteral("text"));
                first->save(note);
            }
        }
        // Opens the same file with a factor of 10. The hooks below are set after this call and
        // still hear of the rewritten rows, so the totals are worked out later, while the runtime
        // is made and prepared.
        const auto session = DatabaseSession::open(path, schemaAt(2, 10));
        QStringList heard;
        session->recordDidSave = [&heard](const RecordPointer &record) { heard.append(QStringLiteral("saved ") + record->tableName()); };
        if (idleBefore) {
            session->recordHooksIdleFor = [](const QString &) { return true; };
            session->rowsWrittenStraight = [&heard](const QString &table) { heard.append(QStringLiteral("rows of ") + table); };
        }
        const auto runtime = makeRuntime(session);
        runtime->prepare();
        EXPECT_TRUE(handedOn.isEmpty());
        // Prices of 3 and 5 times 10; the notes below have 2 and 4 characters times 10.
        EXPECT_EQ(totals(*session, QStringLiteral("Item")), QStringLiteral("30 50"));
        EXPECT_EQ(totals(*session, QStringLiteral("Note")), QStringLiteral("20 40"));
        // Rows are worked out in the order of their ids.
        QStringList saving = traced(*runtime).split(QStringLiteral(" / "));
        // The test does not know the ids and so cannot expect a fixed order; both lists are sorted
        // before they are compared.
        saving.sort();
        EXPECT_EQ(saving, (QStringList{QStringLiteral("onSaving Item Chair"), QStringLiteral("onSaving Item Lamp")}));
        heard.sort();
        // Item has an onSaving script, so its two records are saved one by one in either case,
        // even when the earlier hooks are idle. Note has no script, so the earlier hooks alone
        // decide: one message for the table if idle, one for each record if not.
        const QStringList expected = idleBefore
            ? QStringList{QStringLiteral("rows of Note"), QStringLiteral("saved Item"), QStringLiteral("saved Item")}
            : QStringList{QStringLiteral("saved Item"), QStringLiteral("saved Item"), QStringLiteral("saved Note"),
                          QStringLiteral("saved Note")};
        EXPECT_EQ(heard, expected);
        // Working out totals again changes the file, so it makes a backup due in both ways of
        // writing.
        EXPECT_TRUE(runtime->backups().hasChangesSinceLastBackup());
    }
}

} // namespace
} // namespace brevastol::test
