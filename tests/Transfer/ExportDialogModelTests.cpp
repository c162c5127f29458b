/*
 * Drives the model behind the export dialog without a window, against a test database. The
 * fixture's make builds a model for one table, optionally with handed records, a store of saved
 * exports and progress hooks, and calls appear on it. Tests then change scope, fields, options or
 * the chosen saved export and read back labels, field order and preview, or run the export and
 * read the file. A successful run reaches the fixture in two ways: the callback fills finished,
 * and the dismissRequested signal raises dismissals.
 */
#include "Data/Queries/Query.h"
#include "Support/BrevastolError.h"
#include "TransferDialogSupport.h"
#include "Transfer/ExportDialogModel.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

const QString people = QStringLiteral("People");
const QString customers = QStringLiteral("Customers");

// The session is opened from the database, so database has to stay declared before it. The models
// are given the session by reference and their callbacks write to the fixture, so a model must not
// outlive the test body that made it.
class ExportDialogModelTest : public ::testing::Test {
protected:
    TransferDatabase database{dialogSchema()};
    std::shared_ptr<DatabaseSession> session = database.open();
    QList<bool> finished;
    int dismissals = 0;

    // Saves the people in one transaction and returns them in the order created. Ages run from 1
    // like the numbers in the names, so a written row tells which record it came from. The email
    // is left unset and is written as an empty cell.
    QList<RecordPointer> addPeople(qsizetype count)
    {
        QList<RecordPointer> added;
        session->transaction([&] {
            for (qsizetype i = 1; i <= count; ++i) {
                RecordPointer record = session->create(people);
                record->setStoredValue(SQLiteValue::text(QStringLiteral("Person %1").arg(i)), QStringLiteral("name"));
                record->setStoredValue(SQLiteValue::integer(i), QStringLiteral("age"));
                session->save(record);
                added.append(record);
            }
        });
        return added;
    }

    std::unique_ptr<ExportDialogModel> make(const QString &table, QList<RecordPointer> selection = {},
                                            PresetStore<SavedExport> *presets = nullptr,
                                            std::optional<TransferProgressHooks> progress = std::nullopt)
    {
        auto model = std::make_unique<ExportDialogModel>(*session, table, std::move(selection), presets,
                                                         std::move(progress),
                                                         [this](bool written) { finished.append(written); });
        QObject::connect(model.get(), &ExportDialogModel::dismissRequested, [this] { ++dismissals; });
        // Comes after connect, so that a dismissal requested by appear would be counted too.
        model->appear();
        return model;
    }

    QByteArray written(const QString &name) const { return database.readFile(name); }
};

} // namespace

TEST_F(ExportDialogModelTest, HandedRecordsAreTheScopeAndThePreview)
{
    const QList<RecordPointer> all = addPeople(5);
    // Takes the second to the fourth person. Handing over records is enough to make the selection
    // the scope, while totalRows goes on counting the whole table.
    const auto model = make(people, all.mid(1, 3));
    EXPECT_EQ(model->scope(), ExportDialogModel::Scope::selection);
    EXPECT_EQ(model->subtitle(), QStringLiteral("3 records · 3 of 3 fields · CSV"));
    EXPECT_EQ(model->title(), QStringLiteral("Export People"));
    EXPECT_EQ(model->totalRows(), 5);
    EXPECT_EQ(model->selectionChoiceTitle(), QStringLiteral("The selection (3)"));
    EXPECT_EQ(model->everythingChoiceTitle(), QStringLiteral("Everything (5)"));
    EXPECT_EQ(model->placeholderLabel(), QStringLiteral("3 records to write"));
    EXPECT_EQ(model->placeholderDescription(), QStringLiteral("The records that were handed to this window."));

    QList<QUuid> shown;
    for (const RecordPointer &record : session->records(model->previewQuery()))
        shown.append(record->id());
    EXPECT_EQ(QSet<QUuid>(shown.begin(), shown.end()), (QSet<QUuid>{all[1]->id(), all[2]->id(), all[3]->id()}));

    model->setScope(ExportDialogModel::Scope::everything);
    EXPECT_EQ(session->records(model->previewQuery()).size(), 5);
    EXPECT_EQ(model->placeholderDescription(), QStringLiteral("Every record of People."));
}

TEST_F(ExportDialogModelTest, ThePreviewIsCappedButTheExportIsNot)
{
    QList<RecordPointer> handed = addPeople(250);
    // Reversed, so that the file shows whether the handed order is kept: Person 250 was saved last
    // and has to be written first.
    std::reverse(handed.begin(), handed.end());
    const auto model = make(people, handed);
    EXPECT_EQ(session->records(model->previewQuery()).size(), 200);
    ASSERT_TRUE(model->runExport(database.filePath(QStringLiteral("people.csv"))));
    // trimmed takes off a closing line break, which split would turn into one more, empty line;
    // the header and 250 records make 251.
    const QList<QByteArray> lines = written(QStringLiteral("people.csv")).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 251);
    EXPECT_EQ(lines.at(1), "Person 250,,250");
    EXPECT_EQ(lines.at(250), "Person 1,,1");
    EXPECT_EQ(finished, QList<bool>{true});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ExportDialogModelTest, NothingToWriteDisablesTheButton)
{
    const auto model = make(people);
    EXPECT_EQ(model->scope(), ExportDialogModel::Scope::everything);
    EXPECT_EQ(model->subtitle(), QStringLiteral("0 records · 3 of 3 fields · CSV"));
    EXPECT_FALSE(model->isPrimaryEnabled());
    EXPECT_FALSE(model->offersSelection());

    addPeople(1);
    // The record was saved without the model's doing; calling appear again makes it count anew.
    model->appear();
    EXPECT_EQ(model->placeholderLabel(), QStringLiteral("1 record to write"));
    EXPECT_TRUE(model->isPrimaryEnabled());
    model->chooseNone();
    EXPECT_FALSE(model->isPrimaryEnabled());
    // With no field chosen the preview shows all columns rather than none.
    EXPECT_EQ(model->previewColumnNames(), (QStringList{QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("age")}));
    model->chooseAll();
    EXPECT_EQ(model->fieldOrder(), (QStringList{QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("age")}));

    // An unknown table must not throw; it leaves the model without fields and the button off.
    const auto unknown = make(QStringLiteral("Nowhere"));
    EXPECT_TRUE(unknown->fieldNames().isEmpty());
    EXPECT_FALSE(unknown->isPrimaryEnabled());
}

TEST_F(ExportDialogModelTest, FormatsShowTheirControlsAndNameTheFile)
{
    const auto model = make(people);
    const struct {
        TransferFormat format;
        bool encoding;
        bool delimited;
        const char *file;
    } cases[] = {
        {TransferFormat::text, true, true, "People.txt"}, {TransferFormat::csv, true, true, "People.csv"},
        {TransferFormat::json, false, false, "People.json"}, {TransferFormat::xml, true, false, "People.xml"},
        {TransferFormat::sql, false, false, "People.sql"},
    };
    // Set before the walk through the formats, to show that the delimiter outlasts those without
    // delimited controls, such as JSON. Neither this change nor a new format may reload the
    // preview.
    model->setDelimiter(QStringLiteral(";"));
    for (const auto &c : cases) {
        model->setFormat(c.format);
        EXPECT_EQ(model->showsEncoding(), c.encoding);
        EXPECT_EQ(model->showsDelimitedControls(), c.delimited);
        EXPECT_EQ(model->suggestedFileName(), QString::fromUtf8(c.file));
    }
    EXPECT_EQ(model->options().delimiter, QStringLiteral(";"));
    EXPECT_EQ(model->previewReloads(), 0);
}

TEST_F(ExportDialogModelTest, FieldsMoveWithinTheirOrder)
{
    const auto model = make(customers);
    const QStringList start{"name", "street", "city", "zip", "email", "active"};
    ASSERT_EQ(model->fieldOrder(), start);
    // A move past either end, or of an unknown field, changes nothing. The target of moveRows is a
    // gap counted before the rows are taken out: 6 is the end of six fields, and moving row 2 to
    // gap 3 leaves it in place. Rows {4, 1} go to the front in field order, street before email,
    // not in the order given.
    const struct {
        std::function<void(ExportDialogModel &)> change;
        QStringList order;
    } cases[] = {
        {[](ExportDialogModel &m) { m.move("name", -1); }, start},
        {[](ExportDialogModel &m) { m.move("active", +1); }, start},
        {[](ExportDialogModel &m) { m.move("shoe", +1); }, start},
        {[](ExportDialogModel &m) { m.move("street", -1); }, {"street", "name", "city", "zip", "email", "active"}},
        {[](ExportDialogModel &m) { m.moveToEdge("city", true); }, {"city", "name", "street", "zip", "email", "active"}},
        {[](ExportDialogModel &m) { m.moveToEdge("city", false); }, {"name", "street", "zip", "email", "active", "city"}},
        {[](ExportDialogModel &m) { m.moveToEdge("name", true); }, start},
        {[](ExportDialogModel &m) { m.moveRows({0}, 6); }, {"street", "city", "zip", "email", "active", "name"}},
        {[](ExportDialogModel &m) { m.moveRows({4, 1}, 0); }, {"street", "email", "name", "city", "zip", "active"}},
        {[](ExportDialogModel &m) { m.moveRows({2}, 3); }, start},
    };
    for (const auto &c : cases) {
        const auto fresh = make(customers);
        c.change(*fresh);
        EXPECT_EQ(fresh->fieldOrder(), c.order);
        // A move that changes the order reloads the preview once; one that leaves it alone must
        // not reload it at all.
        EXPECT_EQ(fresh->previewReloads(), fresh->fieldOrder() == start ? 0 : 1);
    }
}

TEST_F(ExportDialogModelTest, PreviewColumnsTradePlacesAmongTheirSlots)
{
    // The columns a, c and e sit in slots 0, 2 and 4. Those slots are filled in the new order e,
    // a, c, while b and d stay at 1 and 3.
    EXPECT_EQ(ExportDialogModel::applying({"e", "a", "c"}, {"a", "b", "c", "d", "e"}),
              (QStringList{"e", "b", "a", "d", "c"}));
    EXPECT_EQ(ExportDialogModel::applying({"a", "c", "e"}, {"a", "b", "c", "d", "e"}),
              (QStringList{"a", "b", "c", "d", "e"}));

    const auto model = make(customers);
    model->setChosen("street", false);
    model->setChosen("zip", false);
    // Read after the two changes above, so that reloads they may cause are not counted below.
    const qint64 reloads = model->previewReloads();
    EXPECT_EQ(model->previewColumnNames(), (QStringList{"name", "city", "email", "active"}));
    model->rearrangePreview({"name", "city", "email", "active"});
    EXPECT_EQ(model->previewReloads(), reloads);
    // The third column dragged to the front; the unchosen fields keep their places.
    model->rearrangePreview({"email", "name", "city", "active"});
    // The chosen fields own slots 0, 2, 4 and 5. Filled with email, name, city and active, they
    // leave street at 1 and zip at 3.
    EXPECT_EQ(model->fieldOrder(), (QStringList{"email", "street", "name", "zip", "city", "active"}));
    EXPECT_EQ(model->chosenColumns(), (QStringList{"email", "name", "city", "active"}));
    EXPECT_EQ(model->previewReloads(), reloads + 1);
}

TEST_F(ExportDialogModelTest, AChosenSavedExportSetsFieldsAndOptions)
{
    TransferOptions json;
    json.format = TransferFormat::json;
    TemporaryFolder folder;
    // The first argument holds the exports that come with the application, the second is the
    // folder of the store. The model gets only a pointer to the store, so the store is declared
    // first and outlives it.
    PresetStore<SavedExport> store({{"Shipped", SavedExport{"Shipped", people, {"age"}, json}}}, folder.path());
    store.save(SavedExport{"Mine", people, {"age", "name"}, json});
    store.save(SavedExport{"Orders only", QStringLiteral("Orders"), {"number"}, json});

    const auto model = make(people, {}, &store);
    // Two of three: the export for Orders does not belong to the table People.
    EXPECT_EQ(model->savedEntries().size(), 2);
    model->chooseSaved(QStringLiteral("Mine"));
    EXPECT_EQ(model->fieldOrder(), (QStringList{"age", "name", "email"}));
    EXPECT_EQ(model->chosenColumns(), (QStringList{"age", "name"}));
    EXPECT_EQ(model->options(), json);
    EXPECT_EQ(model->removableName(), QStringLiteral("Mine"));

    model->chooseSaved(QStringLiteral("Shipped"));
    EXPECT_FALSE(model->removableName());
    // Has to do nothing, as the chosen export is a shipped one.
    model->removeChosen();
    EXPECT_TRUE(store.isShipped(QStringLiteral("Shipped")));

    model->duplicateChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Shipped copy"));
    // Shipped is chosen again, because duplicating had made the copy the chosen one. “Shipped
    // copy” is now taken, so the next copy gets a number.
    model->chooseSaved(QStringLiteral("Shipped"));
    model->duplicateChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Shipped copy 2"));

    model->removeChosen();
    EXPECT_FALSE(model->chosenSaved());
    EXPECT_FALSE(store.value(QStringLiteral("Shipped copy 2")));
    // Removing an export clears the choice but not the columns it had set.
    EXPECT_EQ(model->chosenColumns(), (QStringList{"age"}));
}

TEST_F(ExportDialogModelTest, SavingUnderANameKeepsTheChosenColumns)
{
    TemporaryFolder folder;
    PresetStore<SavedExport> store({}, folder.path());
    const auto model = make(people, {}, &store);
    model->setChosen("email", false);
    model->beginNaming();
    EXPECT_FALSE(model->canSaveNewName());
    model->setNewName(QStringLiteral(" \t"));
    EXPECT_FALSE(model->canSaveNewName());
    // Outer spaces are cut off before saving, which is also why a name of blanks alone cannot be
    // saved.
    model->setNewName(QStringLiteral("  For the accountant "));
    ASSERT_TRUE(model->saveNamed());
    EXPECT_FALSE(model->isNaming());
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("For the accountant"));
    EXPECT_EQ(store.value(QStringLiteral("For the accountant"))->fields, (QStringList{"name", "age"}));

    // The saved export is chosen: its fields lead, the others follow.
    EXPECT_EQ(model->fieldOrder(), (QStringList{"name", "age", "email"}));
    model->setChosen("email", true);
    model->beginNaming();
    model->setNewName(QStringLiteral("For the accountant"));
    // The name exists already, but it is not a shipped one, so saving replaces the earlier export.
    ASSERT_TRUE(model->saveNamed());
    EXPECT_EQ(store.value(QStringLiteral("For the accountant"))->fields, (QStringList{"name", "age", "email"}));
}

TEST_F(ExportDialogModelTest, ARefusedSaveIsShownAndKeepsEveryChoice)
{
    TransferOptions json;
    json.format = TransferFormat::json;
    TemporaryFolder folder;
    PresetStore<SavedExport> store({{"Shipped", SavedExport{"Shipped", people, {"age"}, json}}}, folder.path());
    const auto model = make(people, {}, &store);
    // This and the format below differ from what a fresh model starts with, so a failed save that
    // reset them would be noticed.
    model->setChosen("email", false);
    model->setFormat(TransferFormat::text);
    const QStringList columns = model->chosenColumns();
    const TransferOptions options = model->options();

    model->beginNaming();
    model->setNewName(QStringLiteral("Shipped"));
    // The refusal leaves the naming open with its sentence, so that another name can be tried;
    // cancelNaming clears both.
    EXPECT_FALSE(model->saveNamed());
    EXPECT_TRUE(model->isNaming());
    EXPECT_EQ(model->namingProblem(), QStringLiteral("“Shipped” came with the application and cannot be changed. Duplicate it and change the copy."));
    EXPECT_FALSE(model->chosenSaved());
    EXPECT_EQ(model->chosenColumns(), columns);
    EXPECT_EQ(model->options(), options);
    EXPECT_EQ(store.value(QStringLiteral("Shipped"))->fields, QStringList{"age"});

    model->cancelNaming();
    EXPECT_FALSE(model->isNaming());
    EXPECT_FALSE(model->namingProblem());
}

TEST_F(ExportDialogModelTest, ACancelledExportWritesNothingAndSaysNothing)
{
    addPeople(10);
    RecordedProgress progress;
    progress.cancelAt = 4;
    const auto model = make(people, {}, nullptr, progress.hooks());
    // An earlier file at the target must survive a cancelled run, so the export may not empty it
    // before all rows are written.
    database.writeFile(QStringLiteral("people.csv"), "kept");
    EXPECT_FALSE(model->runExport(database.filePath(QStringLiteral("people.csv"))));
    EXPECT_EQ(written(QStringLiteral("people.csv")), "kept");
    EXPECT_FALSE(model->problem());
    // The callback is not called at all, not even with false.
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(progress.shownTitles, QStringList{QStringLiteral("Exporting People…")});
    EXPECT_EQ(progress.closes, 1);
}

TEST_F(ExportDialogModelTest, AFailedWriteIsShownInPlaceOfTheSummary)
{
    addPeople(2);
    const auto model = make(people);
    const QString path = database.filePath(QStringLiteral("missing/folder/people.csv"));
    EXPECT_FALSE(model->runExport(path));
    EXPECT_EQ(model->problem(), QStringLiteral("“%1” could not be written.").arg(path));
    EXPECT_EQ(model->subtitle(), *model->problem());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(dismissals, 0);
    // A failed run does not block the next one. The earlier problem still stands in the subtitle
    // after this success.
    ASSERT_TRUE(model->runExport(database.filePath(QStringLiteral("people.csv"))));
    EXPECT_EQ(model->subtitle(), *model->problem());
}
