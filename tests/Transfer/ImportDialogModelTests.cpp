/*
 * Drives the import dialog's model the way a user would, with no window: load a file, adjust
 * format, table, mapping or match field, run the import, and read the texts and flags a view would
 * show. Most tests write a small file, call load() and then compare the footer, the mapping and
 * the preview, which have to agree with each other. The fixture gives each test its own database,
 * session and folder of saved imports, and collects the results handed to the completion callback.
 * Later tests cover saved settings, first on a shelf and then in a preset store, and end with
 * complete runs that succeed, fail or are cancelled.
 */
#include "Support/BrevastolError.h"
#include "TransferDialogSupport.h"
#include "Transfer/Import/ImportDialogModel.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The table the dialog opens on unless a test names another; its fields, in order, are name, email
// and age.
const QString peopleTable = QStringLiteral("People");

// The member order matters: session is opened from database and shelf takes its path from
// shelfFolder, so each must be declared after what it is built from. Destruction runs the other
// way, which closes down the session and shelf before the database and folder they rest on.
class ImportDialogModelTest : public ::testing::Test {
protected:
    TransferDatabase database{dialogSchema()};
    std::shared_ptr<DatabaseSession> session = database.open();
    TemporaryFolder shelfFolder;
    ImportProfileShelf shelf = ImportProfileShelf::inFolder(shelfFolder.filePath(QStringLiteral("Imports")));
    // Filled by the callback that make() installs. An empty list after runImport() therefore means
    // the caller was never told of a result.
    QList<ImportResult> finished;

    // Passes on whatever shelf holds at the time of the call, so a test that wants a different
    // shelf assigns it first. The callback captures this fixture; the model is a local of the test
    // body and is gone before the fixture is.
    std::unique_ptr<ImportDialogModel> make(const QString &table = peopleTable, PresetStore<ImportProfile> *presets = nullptr,
                                            std::optional<TransferProgressHooks> progress = std::nullopt)
    {
        return std::make_unique<ImportDialogModel>(*session, table, shelf, presets, std::move(progress),
                                                   [this](const ImportResult &result) { finished.append(result); });
    }

    // Writes the bytes before returning the path, so the result can go straight into load(). Only
    // the name and the bytes reach the model, and those are what it has to tell format and
    // encoding from.
    QString file(const QString &name, const QByteArray &bytes)
    {
        database.writeFile(name, bytes);
        return database.filePath(name);
    }

    // Builds a header and count data rows, so rows(0) is a file with columns but no data. Ages
    // stay between 20 and 69: row 1 gets 21, row 49 gets 69 and row 50 starts again at 20.
    static QByteArray rows(qsizetype count)
    {
        QByteArray text = "name,email,age\n";
        for (qsizetype i = 1; i <= count; ++i)
            text += "Person " + QByteArray::number(i) + ",p" + QByteArray::number(i) + "@example.com," + QByteArray::number(20 + i % 50) + "\n";
        return text;
    }
};

// Reduces a mapping to its target fields, one entry per column in file order. A column that is
// left out becomes a dash instead of being dropped, so positions still line up with the header.
QStringList fieldsOf(const QList<ColumnMapping> &mapping)
{
    QStringList result;
    for (const ColumnMapping &entry : mapping)
        result.append(entry.fieldName.value_or(QStringLiteral("—")));
    return result;
}

} // namespace

// Before any load() the options equal a default TransferOptions, and both importing and saving are
// refused. The field names come from the table alone and need no file.
TEST_F(ImportDialogModelTest, StartsWithNoFileAndNothingToImport)
{
    const auto model = make();
    EXPECT_EQ(model->title(), QStringLiteral("Import into People"));
    EXPECT_EQ(model->subtitle(), QStringLiteral("Text, CSV, JSON, XML or an SQL dump."));
    EXPECT_EQ(model->footerText(), QStringLiteral("Nothing to preview"));
    EXPECT_EQ(model->emptyStateTitle(), QStringLiteral("No file yet"));
    EXPECT_EQ(model->primaryTitle(), QStringLiteral("Import"));
    EXPECT_FALSE(model->isPrimaryEnabled());
    EXPECT_FALSE(model->canSaveSettings());
    EXPECT_EQ(model->previewHeight(), 54);
    EXPECT_EQ(model->content(), ImportDialogModel::Content::settings);
    EXPECT_EQ(model->options(), TransferOptions());
    EXPECT_EQ(model->fieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("age")}));
}

TEST_F(ImportDialogModelTest, AChosenFileIsReadByItsExtensionAndItsBytes)
{
    const auto model = make();
    // Three things are tested at once: the extension is matched whatever its case, the three
    // leading bytes are a UTF-8 byte order mark that must not end up in the first column name, and
    // “E-mail” has to find the field email despite its hyphen and capital. “Shoe size” has no
    // counterpart, which leaves 2 of 3 columns.
    model->load(file(QStringLiteral("people.CSV"), "\xEF\xBB\xBFName,E-mail,Shoe size\nAda,ada@example.com,38\n"));
    EXPECT_EQ(model->options().format, TransferFormat::csv);
    EXPECT_EQ(model->options().encoding, TransferEncoding::utf8WithBOM);
    ASSERT_TRUE(model->preview());
    EXPECT_EQ(model->preview()->columnNames, (QStringList{QStringLiteral("Name"), QStringLiteral("E-mail"), QStringLiteral("Shoe size")}));
    EXPECT_EQ(fieldsOf(model->mapping()), (QStringList{QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("—")}));
    EXPECT_EQ(model->subtitle(), QStringLiteral("people.CSV"));
    EXPECT_EQ(model->footerText(), QStringLiteral("1 row · 2 of 3 columns · every row added"));
    EXPECT_TRUE(model->showsSampleGrid());
    EXPECT_TRUE(model->isPrimaryEnabled());
    EXPECT_EQ(model->previewHeight(), 54);

    // Without an extension the file is taken as text, and the format set by the previous file does
    // not linger.
    model->load(file(QStringLiteral("people"), "name\tage\nAda\t38\n"));
    EXPECT_EQ(model->options().format, TransferFormat::text);
}

TEST_F(ImportDialogModelTest, PreviewHeightFollowsTheSampleRows)
{
    // The heights follow 38 + 16 × rows, with the row count held between 1 and 7. Two rows give 38
    // + 32 = 70 and six give 38 + 96 = 134; 0 rows are as tall as 1, and 30 rows are no taller
    // than 7.
    const struct {
        qsizetype rows;
        int height;
    } cases[] = {{0, 54}, {1, 54}, {2, 70}, {6, 134}, {7, 150}, {30, 150}};
    for (const auto &c : cases) {
        const auto model = make();
        model->load(file(QStringLiteral("rows.csv"), rows(c.rows)));
        EXPECT_EQ(model->previewHeight(), c.height) << c.rows << " rows";
        EXPECT_EQ(model->showsSampleGrid(), c.rows > 0);
        // The sample stops at 12 rows even though the footer counts the whole file, so 30 rows
        // give 12 samples. The template argument is needed because the row count and the literal
        // 12 have different types.
        EXPECT_EQ(model->preview()->sampleRows.size(), std::min<qsizetype>(c.rows, 12));
        // Including the separator dot in the prefix pins down the singular: “1 rows ·” would fail,
        // and so would “0 row ·”.
        EXPECT_TRUE(model->footerText().startsWith(QString::number(c.rows) + (c.rows == 1 ? " row ·" : " rows ·")));
    }
}

TEST_F(ImportDialogModelTest, FilesThatNameTheirOwnFieldsAreNotReadForThePreview)
{
    const auto model = make();
    // The CSV comes first only to give the model a mapping, so that the JSON load has something it
    // could wrongly clear or replace.
    model->load(file(QStringLiteral("people.csv"), "name,age\nAda,38\n"));
    const QList<ColumnMapping> mapping = model->mapping();
    model->load(file(QStringLiteral("people.json"), "[{\"name\": \"Ada\"}]"));
    EXPECT_EQ(model->options().format, TransferFormat::json);
    // JSON names its fields in each object, so the preview is the empty one and reports 0 rows.
    // That count must not disable the import, which is why the primary button is still expected to
    // be enabled.
    EXPECT_EQ(model->preview(), TransferEngine::Preview::empty(TransferEncoding::utf8));
    EXPECT_EQ(model->mapping(), mapping);
    EXPECT_FALSE(model->showsSampleGrid());
    EXPECT_FALSE(model->showsColumns());
    EXPECT_FALSE(model->showsEncoding());
    EXPECT_EQ(model->emptyStateTitle(), QStringLiteral("Nothing to preview"));
    EXPECT_EQ(model->footerText(), QStringLiteral("0 rows · every row added"));
    EXPECT_TRUE(model->isPrimaryEnabled());
    EXPECT_TRUE(model->canSaveSettings());
}

TEST_F(ImportDialogModelTest, AFileThatCannotBeReadIsShownInTheFooter)
{
    const auto model = make();
    const QString missing = database.filePath(QStringLiteral("gone.csv"));
    // The failed load leaves no preview, and without one neither importing nor saving is offered.
    // The problem text takes the place of the row count in the footer.
    model->load(missing);
    EXPECT_EQ(model->problem(), QStringLiteral("“%1” could not be opened.").arg(missing));
    EXPECT_EQ(model->footerText(), *model->problem());
    EXPECT_FALSE(model->preview());
    EXPECT_FALSE(model->isPrimaryEnabled());
    EXPECT_FALSE(model->canSaveSettings());

    // Bytes that are not UTF-8, read as UTF-8, until the right encoding is chosen.
    model->load(file(QStringLiteral("latin.csv"), "name\nM\xFCller\n"));
    EXPECT_EQ(model->options().encoding, TransferEncoding::windows1252);
    // Choosing an encoding reads the same file again at once. The lone byte FC is not valid UTF-8,
    // so this choice produces a problem, and the next one clears it because ISO Latin 1 reads that
    // byte as “ü”.
    model->setEncoding(TransferEncoding::utf8);
    EXPECT_EQ(model->problem(), QStringLiteral("This file is not UTF-8. Choose the encoding it was written in — Windows-1252 is the usual answer for files from older programs."));
    model->setEncoding(TransferEncoding::isoLatin1);
    EXPECT_FALSE(model->problem());
    EXPECT_EQ(model->preview()->sampleRows, (QList<QStringList>{{QStringLiteral("Müller")}}));
}

TEST_F(ImportDialogModelTest, ReadingSettingsWithoutAFileOnlyClearTheProblem)
{
    const auto model = make();
    model->load(database.filePath(QStringLiteral("gone.csv")));
    ASSERT_TRUE(model->problem());
    // Forget the file: a dialog with no file chosen behaves the same for every setting.
    const auto fresh = make();
    // With no path to read, none of these four setters may produce a preview, a problem or a
    // mapping; the table and format can be chosen before the file.
    fresh->setFormat(TransferFormat::text);
    fresh->setDelimiter(QStringLiteral(";"));
    fresh->setHasHeaderRow(false);
    fresh->setTable(QStringLiteral("Orders"));
    EXPECT_FALSE(fresh->preview());
    EXPECT_FALSE(fresh->problem());
    EXPECT_TRUE(fresh->mapping().isEmpty());
}

TEST_F(ImportDialogModelTest, TheMatchFieldChangesTheFooterAndNothingElse)
{
    const auto model = make();
    model->load(file(QStringLiteral("people.csv"), rows(3)));
    // The index is the column's position in the file, so 2 is age. Leaving it out brings the
    // footer to 2 of 3 columns and the summary to 1 left out.
    model->setMappingField(2, std::nullopt);
    model->setKeyField(QStringLiteral("email"));
    EXPECT_EQ(model->options().keyField, QStringLiteral("email"));
    EXPECT_EQ(model->footerText(), QStringLiteral("3 rows · 2 of 3 columns · matching on email, known rows updated"));
    EXPECT_EQ(model->whereItGoesFooter(), QStringLiteral("A row whose “email” already exists updates that record instead of adding a second one. Only the columns in the file are touched."));
    EXPECT_EQ(model->matchSummary(), QStringLiteral("2 of 3 — 1 left out"));

    // An empty string stands for no match field. In the options it becomes an empty optional and
    // not a field with an empty name, and the explanatory text switches to its other wording.
    model->setKeyField(QString());
    EXPECT_FALSE(model->options().keyField);
    EXPECT_TRUE(model->whereItGoesFooter().startsWith(QStringLiteral("Without a match field")));
}

TEST_F(ImportDialogModelTest, AnotherTableStartsMatchingOverAndProposesItsMapping)
{
    const auto model = make();
    model->load(file(QStringLiteral("mixed.csv"), "number,name,street,city,zip,email\n17,Ada,Main St,Bonn,53111,ada@example.com\n"));
    // Set on purpose before the table changes: a match field belongs to one table, so setTable()
    // has to drop it both from keyField() and from the options.
    model->setKeyField(QStringLiteral("email"));
    model->setTable(QStringLiteral("Orders"));
    EXPECT_EQ(model->keyField(), QString());
    EXPECT_FALSE(model->options().keyField);
    EXPECT_EQ(model->matchSummary(), QStringLiteral("1 of 6 — 5 left out"));
    EXPECT_FALSE(model->isFullyMatched());
    // With 1 of 6 columns matched the warning appears and names the table that would take more.
    // Following that advice below gives 5 of 6 and clears it.
    EXPECT_EQ(model->wrongTable(), QStringLiteral("Only 1 of these 6 columns has a field of that name in “Orders”. “Customers” would take 5 of them."));

    model->setTable(QStringLiteral("Customers"));
    EXPECT_EQ(model->matchSummary(), QStringLiteral("5 of 6 — 1 left out"));
    EXPECT_FALSE(model->wrongTable());
}

TEST_F(ImportDialogModelTest, TheWrongTableWarningNeedsFewerThanHalfMatched)
{
    // The warning needs matched × 2 < columns. For 2 of 4 that is 4 < 4, so there is none; for 2
    // of 5 it is 4 < 5, so there is one. Another table is suggested only if it would take more
    // columns than the current one.
    const struct {
        const char *header;
        const char *warning;
    } cases[] = {
        // 2 of 4 matched: no warning.
        {"name,email,x,y", nullptr},
        // 2 of 5: People is best already.
        {"name,age,x,y,z", "Only 2 of these 5 columns has a field of that name in “People”."},
        // Loosened names match: First name → name is not a field, but E-Mail → email is.
        {"E-Mail,street,city,zip,q", "Only 1 of these 5 columns has a field of that name in “People”. “Customers” would take 4 of them."},
        // Two tables tie: the earlier one in the data model is named.
        {"number,placed,name,street,w,v,u", "Only 1 of these 7 columns has a field of that name in “People”. “Orders” would take 2 of them."},
    };
    for (const auto &c : cases) {
        const auto model = make();
        // The data row has seven cells whatever the header's length, and the expected totals
        // follow the header. Were the extra cells counted, the first case would be 2 of 7 and
        // would warn.
        model->load(file(QStringLiteral("cols.csv"), QByteArray(c.header) + "\n1,2,3,4,5,6,7\n"));
        // A null warning has to become an empty optional. Passing it to fromUtf8() would give a
        // null string inside a filled optional, which does not equal nullopt.
        EXPECT_EQ(model->wrongTable(), c.warning ? std::optional<QString>(QString::fromUtf8(c.warning)) : std::nullopt)
            << c.header;
    }

    const auto model = make();
    model->load(file(QStringLiteral("all.csv"), "name,email,age\nAda,a@b.c,3\n"));
    EXPECT_EQ(model->matchSummary(), QStringLiteral("all 3 matched"));
    EXPECT_TRUE(model->isFullyMatched());
    // Clearing the fields by hand brings the warning up on a file that matched completely, so it
    // counts the mapping as it stands now and not the one first proposed.
    for (qsizetype i = 0; i < 3; ++i)
        model->setMappingField(i, std::nullopt);
    EXPECT_EQ(model->wrongTable(), QStringLiteral("Only 0 of these 3 columns has a field of that name in “People”. “Customers” would take 2 of them."));
}

TEST_F(ImportDialogModelTest, SamplesSkipBlankCellsAndShortRows)
{
    const auto model = make();
    model->load(file(QStringLiteral("samples.csv"), "name,email,age,notes\n ,\t,\n,,, \nAda, ada@example.com ,38\n,,,late\n"));
    // Only the index matters for the lookup here; the column name is left empty and no field is
    // set.
    const auto sampleAt = [&](qint64 index) { return model->sample(ColumnMapping{index, QString(), std::nullopt, std::nullopt}); };
    // Column 0 starts with a space and an empty cell, both passed over as blank. Column 1 shows
    // that the value found is also trimmed. For column 3 the first and third rows are too short to
    // have a cell, and the second holds a single space, so the value comes from the last row.
    EXPECT_EQ(sampleAt(0), QStringLiteral("Ada"));
    EXPECT_EQ(sampleAt(1), QStringLiteral("ada@example.com"));
    EXPECT_EQ(sampleAt(3), QStringLiteral("late"));
    // An index past the last column or below zero gives no sample instead of reading outside the
    // row.
    EXPECT_FALSE(sampleAt(9));
    EXPECT_FALSE(sampleAt(-1));
    EXPECT_EQ(model->field(QStringLiteral("age"))->type, FieldType::integer);
    EXPECT_FALSE(model->field(QStringLiteral("shoe")));
}

// The preview keeps each cell as read; the dialog shows a carriage return as the line
// break it is, where alone it would show as nothing.
TEST_F(ImportDialogModelTest, LineBreaksInPreviewCellsAreKeptAndShown)
{
    const auto model = make();
    model->load(file(QStringLiteral("breaks.csv"), "name,notes\n\"x\ry\",\"crlf\r\nhere\"\n\"lf\nhere\",\"\r\"\n"));
    ASSERT_TRUE(model->preview());
    EXPECT_EQ(model->preview()->sampleRows,
              (QList<QStringList>{{QStringLiteral("x\ry"), QStringLiteral("crlf\r\nhere")}, {QStringLiteral("lf\nhere"), QStringLiteral("\r")}}));
    // The sample keeps the bare carriage return too; only shownText() converts it.
    EXPECT_EQ(model->sample(ColumnMapping{0, QString(), std::nullopt, std::nullopt}), QStringLiteral("x\ry"));

    // A CR LF pair counts as one break, a lone CR or LF as one each. The long case splits into CR
    // LF, CR, CR LF, LF, CR, which makes five breaks; replacing every CR by itself would give
    // seven.
    const struct {
        const char *cell;
        const char *shown;
    } cases[] = {
        {"x\ry", "x\ny"}, {"crlf\r\nhere", "crlf\nhere"}, {"lf\nhere", "lf\nhere"}, {"\r\n\r\r\n\n\r", "\n\n\n\n\n"},
        {"plain", "plain"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImportDialogModel::shownText(QString::fromUtf8(c.cell)), QString::fromUtf8(c.shown)) << c.cell;
}

TEST_F(ImportDialogModelTest, ASavedImportOfTheShelfStartsTheSettings)
{
    TransferOptions options;
    options.delimiter = QStringLiteral(";");
    options.encoding = TransferEncoding::isoLatin1;
    options.keyField = QStringLiteral("email");
    // The mapping names column 1 “Mail”, which the file loaded below does not contain. That makes
    // it easy to tell the saved mapping from one proposed out of the file's header.
    const ImportProfile withMapping{QUuid::createUuid(), QStringLiteral("Semicolons"), peopleTable, options,
                                    {ColumnMapping{1, QStringLiteral("Mail"), QStringLiteral("email"), std::nullopt}}};
    const ImportProfile withoutMapping{QUuid::createUuid(), QStringLiteral("Plain"), peopleTable, options, {}};
    const ImportProfile orders{QUuid::createUuid(), QStringLiteral("Orders"), QStringLiteral("Orders"), TransferOptions(), {}};
    shelf.save(withMapping);
    shelf.save(withoutMapping);
    shelf.save(orders);

    const auto model = make();
    EXPECT_TRUE(model->showsProfilePicker());
    // Only profiles for the current table are offered, sorted by name: “Plain” comes before
    // “Semicolons” although it was saved later, and the one for Orders is missing.
    EXPECT_EQ(model->shelfProfiles(), (QList<ImportProfile>{withoutMapping, withMapping}));
    model->load(file(QStringLiteral("people.csv"), "name;email\nAda;ada@example.com\n"));

    // Applying a profile reads the loaded file again with the saved delimiter, which is what
    // splits the header into two columns. The saved options and mapping must both survive that
    // second read.
    model->applyProfile(withMapping.id);
    EXPECT_EQ(model->options(), options);
    EXPECT_EQ(model->keyField(), QStringLiteral("email"));
    EXPECT_EQ(model->mapping(), withMapping.mapping);
    EXPECT_EQ(model->preview()->columnNames, (QStringList{QStringLiteral("name"), QStringLiteral("email")}));

    // Going back to no profile only drops the choice; the settings it brought stay as they are.
    model->applyProfile(std::nullopt);
    EXPECT_EQ(model->mapping(), withMapping.mapping);
    EXPECT_EQ(model->options(), options);

    // A profile with an empty mapping gets one proposed from the file's header instead of leaving
    // every column out.
    model->applyProfile(withoutMapping.id);
    EXPECT_EQ(fieldsOf(model->mapping()), (QStringList{QStringLiteral("name"), QStringLiteral("email")}));

    // A profile brings its table along, so this one moves the dialog to Orders and puts the
    // options back to their defaults.
    model->applyProfile(orders.id);
    EXPECT_EQ(model->table(), QStringLiteral("Orders"));
    EXPECT_EQ(model->options(), TransferOptions());
}

TEST_F(ImportDialogModelTest, SavingTheSettingsKeepsTheMappingButNotTheFile)
{
    const auto model = make();
    model->load(file(QStringLiteral("people.csv"), rows(2)));
    model->setKeyField(QStringLiteral("email"));
    model->beginNaming();
    EXPECT_TRUE(model->isNaming());
    // Surrounding spaces and tabs are trimmed before the name is stored.
    model->setNewName(QStringLiteral(" \tMonthly\t "));
    EXPECT_TRUE(model->saveProfile());
    EXPECT_FALSE(model->isNaming());
    const QList<ImportProfile> saved = shelf.load();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().name, QStringLiteral("Monthly"));
    EXPECT_EQ(saved.first().options.keyField, QStringLiteral("email"));
    EXPECT_EQ(saved.first().mapping, model->mapping());
    EXPECT_EQ(model->chosenProfile(), saved.first().id);

    // A blank name saves nothing and says nothing.
    model->beginNaming();
    model->setNewName(QStringLiteral(" \t "));
    EXPECT_TRUE(model->saveProfile());
    EXPECT_EQ(shelf.load().size(), 1);

    // JSON carries its own field names: no mapping is kept.
    model->load(file(QStringLiteral("people.json"), "[]"));
    model->beginNaming();
    model->setNewName(QStringLiteral("From JSON"));
    model->saveProfile();
    // The list is sorted by name, so “From JSON” comes ahead of “Monthly” and is the first entry.
    EXPECT_TRUE(shelf.load().first().mapping.isEmpty());
}

TEST_F(ImportDialogModelTest, ARefusedSaveIsShownAndKeepsEveryChoice)
{
    // A plain file takes the place of the parent folder, so “blocked/Imports” cannot be created
    // and the save has to fail.
    database.writeFile(QStringLiteral("blocked"), "a file where the folder should be");
    shelf = ImportProfileShelf::inFolder(database.filePath(QStringLiteral("blocked/Imports")));
    const auto model = make();
    model->load(file(QStringLiteral("people.csv"), rows(2)));
    // A choice made by hand, so that a mapping proposed afresh after the failed save would differ
    // from the one compared below.
    model->setMappingField(0, std::nullopt);
    const TransferOptions options = model->options();
    const QList<ColumnMapping> mapping = model->mapping();

    model->beginNaming();
    model->setNewName(QStringLiteral("Monthly"));
    EXPECT_FALSE(model->saveProfile());
    // Naming stays open with the typed name, so the user can try again. The reason goes to
    // namingProblem(), and cancelNaming() clears it.
    EXPECT_TRUE(model->isNaming());
    EXPECT_EQ(model->newName(), QStringLiteral("Monthly"));
    ASSERT_TRUE(model->namingProblem());
    EXPECT_TRUE(model->namingProblem()->contains(QStringLiteral("could not be created")));
    EXPECT_FALSE(model->chosenProfile());
    EXPECT_EQ(model->options(), options);
    EXPECT_EQ(model->mapping(), mapping);

    model->cancelNaming();
    EXPECT_FALSE(model->isNaming());
    EXPECT_FALSE(model->namingProblem());
}

TEST_F(ImportDialogModelTest, TheNoneShelfKeepsNothing)
{
    shelf = ImportProfileShelf::none();
    const auto model = make();
    model->load(file(QStringLiteral("people.csv"), rows(1)));
    model->beginNaming();
    model->setNewName(QStringLiteral("Monthly"));
    // Saving to this shelf reports success although nothing is stored, so the dialog shows no
    // error and no picker appears either.
    EXPECT_TRUE(model->saveProfile());
    EXPECT_FALSE(model->showsProfilePicker());
    EXPECT_TRUE(model->shelfProfiles().isEmpty());
}

TEST_F(ImportDialogModelTest, TheStoresListChoosesDuplicatesAndRemoves)
{
    TransferOptions semicolons;
    semicolons.delimiter = QStringLiteral(";");
    const ImportProfile daily{QUuid::createUuid(), QStringLiteral("Daily"), peopleTable, semicolons,
                              {ColumnMapping{0, QStringLiteral("who"), QStringLiteral("name"), std::nullopt}}};
    const ImportProfile shipped{QUuid::createUuid(), QStringLiteral("Shipped"), peopleTable, TransferOptions(), {}};
    TemporaryFolder storeFolder;
    // “Shipped” is passed in as a built-in entry, while “Daily” is saved into the folder; the
    // difference decides what may be removed. The test owns the store, and the model, declared
    // after it, is destroyed first.
    PresetStore<ImportProfile> store({{shipped.name, shipped}}, storeFolder.path());
    store.save(daily);

    const auto model = make(peopleTable, &store);
    EXPECT_EQ(model->content(), ImportDialogModel::Content::savedImports);
    EXPECT_FALSE(model->showsProfilePicker());
    EXPECT_FALSE(model->showsSaveSettingsButton());
    EXPECT_EQ(model->savedEntries().size(), 2);

    model->load(file(QStringLiteral("people.csv"), "who;email\nAda;a@b.c\n"));
    model->chooseSaved(QStringLiteral("Daily"));
    EXPECT_EQ(model->options().delimiter, QStringLiteral(";"));
    EXPECT_EQ(model->mapping(), daily.mapping);
    EXPECT_EQ(model->removableName(), QStringLiteral("Daily"));

    // A copy becomes the chosen entry, and its name is built from the entry chosen at the time.
    // “Daily” therefore has to be chosen again before the second copy, which finds “Daily copy”
    // taken and gets a 2. Copying “Daily copy” itself adds another “copy”.
    model->duplicateChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Daily copy"));
    model->chooseSaved(QStringLiteral("Daily"));
    model->duplicateChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Daily copy 2"));
    model->chooseSaved(QStringLiteral("Daily copy"));
    model->duplicateChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Daily copy copy"));

    model->chooseSaved(QStringLiteral("Shipped"));
    EXPECT_FALSE(model->removableName());
    // Without a removable name this does nothing, and the built-in entry stays chosen.
    model->removeChosen();
    EXPECT_EQ(model->chosenSaved(), QStringLiteral("Shipped"));

    model->chooseSaved(QStringLiteral("Daily copy 2"));
    // Removing an entry clears the choice but keeps the settings it had applied, so the delimiter
    // is still a semicolon.
    model->removeChosen();
    EXPECT_FALSE(model->chosenSaved());
    EXPECT_FALSE(store.value(QStringLiteral("Daily copy 2")));
    EXPECT_EQ(model->options().delimiter, QStringLiteral(";"));
}

TEST_F(ImportDialogModelTest, ASuccessfulRunShowsItsOutcomeAndTellsTheCaller)
{
    RecordedProgress progress;
    const auto model = make(peopleTable, nullptr, progress.hooks());
    // The second row has an empty name. It is reported as a problem while the first row is still
    // imported, so a bad row does not stop the run.
    model->load(file(QStringLiteral("people.csv"), "name,email,age\nAda,ada@example.com,38\n,nobody@example.com,2\n"));
    model->runImport();
    ASSERT_TRUE(model->result());
    EXPECT_EQ(model->result()->importedCount, 1);
    EXPECT_EQ(model->result()->problems.size(), 1);
    EXPECT_EQ(model->footerText(), QStringLiteral("1 record imported, 1 row could not be read."));
    EXPECT_EQ(model->content(), ImportDialogModel::Content::outcome);
    EXPECT_FALSE(model->primaryTitle());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(progress.shownTitles, QStringList{QStringLiteral("Importing into People…")});
    EXPECT_EQ(progress.shownOptions.first().value(QStringLiteral("showAfter")).toDouble(), 0.3);
    EXPECT_EQ(progress.shownOptions.first().value(QStringLiteral("cancelTitle")).toString(), QStringLiteral("Cancel"));
    EXPECT_EQ(progress.closes, 1);

    // Reading the file again brings the settings back.
    model->reload();
    EXPECT_FALSE(model->result());
    EXPECT_EQ(model->content(), ImportDialogModel::Content::settings);
}

TEST_F(ImportDialogModelTest, AJsonFileIsImportedWithoutAMapping)
{
    const auto model = make();
    // Leaves a mapping for x and y behind, neither of which is a field of People. The JSON import
    // has to ignore it and go by the names in the objects.
    model->load(file(QStringLiteral("people.csv"), "x,y\n1,2\n"));
    model->load(file(QStringLiteral("people.json"), "[{\"name\": \"Ada\", \"email\": \"ada@example.com\"}]"));
    EXPECT_FALSE(model->mapping().isEmpty());
    model->runImport();
    ASSERT_TRUE(model->result());
    EXPECT_EQ(model->result()->importedCount, 1);
    EXPECT_EQ(countOf(*session, peopleTable), 1);
}

TEST_F(ImportDialogModelTest, AFailingRunShowsItsReasonAndKeepsTheDialog)
{
    const auto model = make();
    const QString path = file(QStringLiteral("people.csv"), rows(2));
    model->load(path);
    // The preview is already in memory, but runImport() opens the file again, so a file removed in
    // between is reported as a problem.
    QFile::remove(path);
    model->runImport();
    EXPECT_EQ(model->problem(), QStringLiteral("“%1” could not be opened.").arg(path));
    EXPECT_FALSE(model->result());
    EXPECT_TRUE(finished.isEmpty());

    model->setTable(QStringLiteral("Nowhere"));
    // Puts the file back, so that the unknown table is the only reason left for the run to fail.
    file(QStringLiteral("people.csv"), rows(2));
    model->runImport();
    EXPECT_EQ(model->problem(), QStringLiteral("There is no table called “Nowhere”."));
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(ImportDialogModelTest, CancellingHalfWayThroughALargeFileLeavesTheTableAsItWas)
{
    // A record that was there before the import. After the cancelled run the count must be exactly
    // 1: none of the imported rows may remain, and this one may not be lost.
    const RecordPointer kept = session->create(peopleTable);
    kept->setStoredValue(SQLiteValue::text(QStringLiteral("Kept")), QStringLiteral("name"));
    session->save(kept);

    RecordedProgress progress;
    progress.cancelAt = 50000;
    const auto model = make(peopleTable, nullptr, progress.hooks());
    model->load(file(QStringLiteral("large.csv"), rows(100000)));
    // Makes sure the whole file was counted, so that stopping at 50000 really is half way.
    ASSERT_EQ(model->preview()->totalRows, 100000);
    model->runImport();

    EXPECT_EQ(progress.lastDone, 50000);
    EXPECT_EQ(progress.closes, 1);
    // Cancelling is neither a result nor a problem: the callback is not called, and the dialog
    // stays ready to import.
    EXPECT_FALSE(model->result());
    EXPECT_FALSE(model->problem());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(model->primaryTitle(), QStringLiteral("Import"));
    EXPECT_EQ(countOf(*session, peopleTable), 1);

    // The same import, let run, takes every row.
    progress.cancelAt.reset();
    // Runs on the same model without another load(), so cancelling must leave the file, the
    // mapping and the options usable. The kept record and 100000 new ones make 100001.
    model->runImport();
    ASSERT_TRUE(model->result());
    EXPECT_EQ(model->result()->importedCount, 100000);
    EXPECT_EQ(countOf(*session, peopleTable), 100001);
}
