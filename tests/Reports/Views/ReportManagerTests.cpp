// The report manager over a real database and a real report store: listing, preview,
// PDF output of every record, and new, duplicate, rename and delete, also when the store
// fails part-way.

#include "../LayoutTestSupport.h"
#include "FakePaperPrinter.h"
#include "Reports/ReportManager.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Runs a report manager against a real store, folder and database, and checks what it lists,
// previews, prints and changes. The fixture hands “Shipped” to the store at construction and saves
// “Mine” and “Customers” into a folder; numbersOf() gives such reports a single bracketed number
// per record. Managers borrow the fixture's store, so a test acts through the manager and then
// looks at the store and the folder behind it. Orders have to be inserted before a preview or
// output reads them, and pdfLines() turns the resulting PDF back into record numbers. Failures
// come from real obstacles on disk.
ReportDefinition numbersOf(const QString &name, const QString &table, bool descending)
{
    // Bracketed, so that each record can be told apart in the text a PDF reader extracts,
    // which runs the lines together.
    ReportObject number = reportObject(QStringLiteral("number"), ReportObjectKind::mergeText, 0, 12, std::nullopt,
                                       QStringLiteral("[{number}]"));
    ReportDefinition report = reportOver(table, {reportBand(BandKind::detail, 12, {number})});
    report.name = name;
    report.title = name + QStringLiteral(" list");
    report.margins = PageMargins(36, 36, 36, 36);
    report.sorts = {ReportSort(QStringLiteral("s"), QStringLiteral("number"), descending)};
    return report;
}

class ReportManagerTest : public LayoutTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the database file and the session used by the helpers below
        // are inherited from it.
        LayoutTest::SetUp();
        // A report in this map counts as shipped, while whatever goes through save() belongs to
        // the user and gets a file in userFolder. The tests rely on that difference for the edit
        // verb, renaming and deleting.
        store = std::make_unique<ReportStore>(
            QMap<QString, ReportDefinition>{{QStringLiteral("Shipped"), numbersOf(QStringLiteral("Shipped"), QStringLiteral("Order"), false)}},
            userFolder);
        // Sorted downwards, against the order of insertion, so that a PDF of this report shows
        // whether its own sort was applied.
        store->save(numbersOf(QStringLiteral("Mine"), QStringLiteral("Order"), true));
        store->save(numbersOf(QStringLiteral("Customers"), QStringLiteral("Customer"), false));
    }

    void insertOrders(int count)
    {
        SQLiteConnection connection(file.path());
        // One transaction around all the rows: without it SQLite would commit after every insert,
        // which is very slow for the 12000 rows of the PDF test.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        for (int i = 1; i <= count; ++i)
            insertRow(connection, QStringLiteral("Order"), {{QStringLiteral("number"), SQLiteValue::integer(i)}});
        connection.execute(QStringLiteral("COMMIT"));
    }

    // The manager gets a plain pointer to the store and must not outlive the fixture. The last
    // member of the environment is left empty here, and such a manager still works normally; the
    // lifetime test at the end fills that member itself.
    std::unique_ptr<ReportManager> manager(std::optional<ReportContext> context = std::nullopt,
                                           std::optional<QString> selected = std::nullopt)
    {
        return std::make_unique<ReportManager>(ReportManager::Environment{store.get(), session, {}, StyleSheet::empty(), {}},
                                               std::move(context), std::move(selected));
    }

    QStringList names(const QList<ReportStore::Entry> &entries) const
    {
        QStringList result;
        for (const ReportStore::Entry &entry : entries)
            result.append(entry.name);
        return result;
    }

    // The order of these members matters: userFolder is computed from folder, so folder has to be
    // initialised first, and in reverse order the store is destroyed before the folder it writes
    // to.
    TemporaryFolder folder;
    QString userFolder = folder.filePath(QStringLiteral("Reports"));
    std::unique_ptr<ReportStore> store;
};

// The bracketed numbers of every page of the PDF, in the order a reader extracts them.
QStringList pdfLines(const QByteArray &pdf, const TemporaryFolder &folder)
{
    // The same file is overwritten on each call, which is enough because the document read from it
    // is gone when the function returns.
    const QString path = folder.filePath(QStringLiteral("lines.pdf"));
    QFile file(path);
    // EXPECT rather than ASSERT, since ASSERT can be used only in functions that return void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the buffered bytes; the document opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    QPdfDocument document;
    EXPECT_EQ(document.load(path), QPdfDocument::Error::None);
    QStringList numbers;
    const QRegularExpression bracketed(QStringLiteral("\\[(\\d+)\\]"));
    for (int page = 0; page < document.pageCount(); ++page) {
        // A reader may break a line between any two characters; the brackets tell the records apart.
        const QString text = document.getAllText(page).text().remove(QRegularExpression(QStringLiteral("\\s")));
        auto matches = bracketed.globalMatch(text);
        // The group inside the brackets holds the digits alone. Text extracted as “[1”, a line
        // break and “2][13]” has become “[12][13]” by now and gives 12 and 13.
        while (matches.hasNext())
            numbers.append(matches.next().captured(1));
    }
    return numbers;
}

} // namespace

TEST_F(ReportManagerTest, ListsEveryReportOrThoseOfTheContextsTable)
{
    auto all = manager();
    EXPECT_EQ(all->windowTitle(), QStringLiteral("Reports"));
    // Shipped and user reports are listed apart, and the user's are in order of name: “Customers”
    // comes before “Mine” although it was saved later.
    EXPECT_EQ(names(all->shippedEntries()), QStringList({"Shipped"}));
    EXPECT_EQ(names(all->userEntries()), QStringList({"Customers", "Mine"}));

    // This order exists only in memory. The context's table decides which reports are listed, so
    // “Customers” drops out, and the number of its records goes into the window title.
    const ReportContext one{QStringLiteral("Order"), {order({{QStringLiteral("number"), integer(7)}})}};
    auto narrowed = manager(one);
    EXPECT_EQ(narrowed->windowTitle(), QStringLiteral("Reports — 1 records"));
    EXPECT_EQ(names(narrowed->entries()), QStringList({"Shipped", "Mine"}));
}

TEST_F(ReportManagerTest, ThePreviewShowsTheChosenReportOverItsRecords)
{
    // The rows have to be there before appear(), which produces the preview from the database.
    insertOrders(3);
    auto shown = manager();
    shown->appear();
    EXPECT_EQ(shown->selectedName(), QStringLiteral("Shipped")) << "the first listed report";
    ASSERT_TRUE(shown->previewData().has_value());
    EXPECT_EQ(pdfLines(*shown->previewData(), folder), QStringList({"1", "2", "3"}));
    EXPECT_FALSE(shown->problem().has_value());
    // A shipped report cannot be changed in place, so the verb announces a copy; for the user's
    // own report below it is plain “Edit”.
    EXPECT_EQ(shown->editVerb(), QStringLiteral("Duplicate and Edit"));

    // With a context of its table the report shows exactly the context's records.
    const ReportContext one{QStringLiteral("Order"), {order({{QStringLiteral("number"), integer(42)}})}};
    // The database holds orders 1 to 3 but no 42, so a PDF with 42 alone proves that the records
    // came from the context and not from a query.
    auto narrowed = manager(one, QStringLiteral("Mine"));
    narrowed->appear();
    EXPECT_EQ(pdfLines(*narrowed->previewData(), folder), QStringList({"42"}));
    EXPECT_EQ(narrowed->editVerb(), QStringLiteral("Edit"));
    // A report of another table runs over its own table.
    narrowed->select(QStringLiteral("Customers"));
    // The context's order must not leak into a report over customers. No customer was inserted, so
    // the right answer is an empty list, not one record.
    EXPECT_TRUE(narrowed->records(*store->report(QStringLiteral("Customers"))).isEmpty());

    // Choosing nothing is a valid state, not an error: the preview goes away and no problem is
    // reported.
    narrowed->select(std::nullopt);
    EXPECT_FALSE(narrowed->previewData().has_value());
    EXPECT_FALSE(narrowed->problem().has_value());
    EXPECT_EQ(narrowed->selectedTitle(), QString());
}

TEST_F(ReportManagerTest, APdfHasEveryRecordInTheReportsOrder)
{
    // Enough records for well over a hundred pages, so that rows lost or repeated at a page break
    // would show up in the counts below.
    insertOrders(12000);
    auto all = manager(std::nullopt, QStringLiteral("Mine"));
    const QString path = folder.filePath(QStringLiteral("all.pdf"));
    // With a path the output is a PDF file; with std::nullopt, further down, the same call goes to
    // the printer.
    all->output(path);
    ASSERT_FALSE(all->problem().has_value()) << all->problem()->toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = pdfLines(written.readAll(), folder);
    ASSERT_EQ(lines.size(), 12000) << "one line per record, none left out";
    EXPECT_EQ(lines.front(), QStringLiteral("12000")) << "descending, as the report sorts";
    EXPECT_EQ(lines.back(), QStringLiteral("1"));
    // The count alone would not notice one record printed twice in place of another. A set drops
    // duplicates, so it keeps 12000 entries only if all the numbers differ.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 12000);

    // On paper too: every record goes to the printer.
    PaperPrinterReset reset;
    const auto printer = FakePaperPrinter::install();
    all->output(std::nullopt);
    ASSERT_EQ(printer->jobs.size(), 1);
    // The detail band holds a single object, so each record places one item, and the items summed
    // over the pages are the records printed.
    qsizetype rows = 0;
    for (const auto &page : printer->jobs.front().pages)
        rows += page.items.size();
    EXPECT_EQ(rows, 12000);
    EXPECT_TRUE(printer->jobs.front().showsDialog);
    // The job is named after the report's title, which numbersOf() makes from the name and “
    // list”, and not after the name itself.
    EXPECT_EQ(printer->jobs.front().title, QStringLiteral("Mine list"));
}

TEST_F(ReportManagerTest, RenameStoresTheNewReportBeforeItDeletesTheOld)
{
    auto renaming = manager(std::nullopt, QStringLiteral("Mine"));
    EXPECT_TRUE(renaming->rename(QStringLiteral("Yours")));
    // The selection follows the report to its new name; otherwise it would point to a report that
    // is no longer there.
    EXPECT_EQ(renaming->selectedName(), QStringLiteral("Yours"));
    EXPECT_FALSE(store->report(QStringLiteral("Mine")).has_value());
    EXPECT_TRUE(QFileInfo::exists(QDir(userFolder).filePath(QStringLiteral("Yours.json"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(userFolder).filePath(QStringLiteral("Mine.json"))));

    struct Case {
        QString name;
        QString problem;
    };
    // A folder where the new file would go makes the store fail.
    QDir(userFolder).mkpath(QStringLiteral("Blocked.json"));
    // Blank names and names in use, shipped ones included, are refused with their own messages,
    // while the last two cases fail in saving. The cases share one manager and leave “Yours”
    // selected and stored, so none depends on the one before.
    const QList<Case> refusals{
        {QString(), QStringLiteral("A report needs a name.")},
        {QStringLiteral("   "), QStringLiteral("A report needs a name.")},
        {QStringLiteral("Customers"), QStringLiteral("There is already a report called “Customers”.")},
        {QStringLiteral("Shipped"), QStringLiteral("There is already a report called “Shipped”.")},
        {QStringLiteral("Blocked"), QStringLiteral("“Blocked” could not be saved.")},
        {QStringLiteral("a/b"), QStringLiteral("“a/b” could not be saved.")},
    };
    for (const Case &test : refusals) {
        EXPECT_FALSE(renaming->rename(test.name)) << test.name.toStdString();
        EXPECT_EQ(renaming->problem(), test.problem);
        EXPECT_EQ(renaming->selectedName(), QStringLiteral("Yours"));
        EXPECT_TRUE(store->report(QStringLiteral("Yours")).has_value()) << "the old report survives";
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(userFolder).filePath(QStringLiteral("Yours.json"))));

    // When the old file cannot go, the new one goes again: one report, as before.
    QFile::remove(QDir(userFolder).filePath(QStringLiteral("Yours.json")));
    // A folder now stands in place of the report's file, and its subfolder keeps it from being
    // empty, so that it cannot be removed like a file or an empty folder. The store still knows
    // the report, as the check after the rename shows.
    QDir(userFolder).mkpath(QStringLiteral("Yours.json/inside"));
    // “Ours” can be saved, but deleting “Yours” then fails, so the saved copy has to be taken
    // back. The message names the old report, because its deletion is the step that failed.
    EXPECT_FALSE(renaming->rename(QStringLiteral("Ours")));
    EXPECT_EQ(renaming->problem(), QStringLiteral("“Yours” could not be deleted."));
    EXPECT_TRUE(store->report(QStringLiteral("Yours")).has_value());
    EXPECT_FALSE(store->report(QStringLiteral("Ours")).has_value());
    EXPECT_FALSE(QFileInfo::exists(QDir(userFolder).filePath(QStringLiteral("Ours.json"))));

    // A report that came with the application is never renamed.
    auto shipped = manager(std::nullopt, QStringLiteral("Shipped"));
    EXPECT_FALSE(shipped->rename(QStringLiteral("Other")));
    EXPECT_TRUE(store->isShipped(QStringLiteral("Shipped")));
}

TEST_F(ReportManagerTest, AFailedSaveKeepsTheEditorsReportAndSaysWhy)
{
    auto editing = manager(std::nullopt, QStringLiteral("Mine"));
    // The spy has to be connected before the call, as it records only signals emitted after its
    // creation.
    QSignalSpy started(editing.get(), &ReportManager::editingStarted);
    editing->duplicateOrEdit();
    ASSERT_EQ(started.count(), 1);
    // A copy, as the sheet would work on: changes to it reach the manager only through save(),
    // which returns the message of a failure or std::nullopt.
    ReportDefinition edited = *editing->editing();
    edited.title = QStringLiteral("Edited");
    edited.name = QStringLiteral("bad/name");
    EXPECT_EQ(editing->save(edited), QStringLiteral("“bad/name” could not be saved."));
    ASSERT_TRUE(editing->editing().has_value()) << "the sheet stays open";
    EXPECT_EQ(editing->selectedName(), QStringLiteral("Mine"));

    // Saving under the report's own name replaces it and is not refused as a duplicate.
    edited.name = QStringLiteral("Mine");
    EXPECT_EQ(editing->save(edited), std::nullopt);
    EXPECT_FALSE(editing->editing().has_value());
    EXPECT_EQ(store->report(QStringLiteral("Mine"))->title, QStringLiteral("Edited"));

    // A shipped report is duplicated and the copy edited.
    editing->select(QStringLiteral("Shipped"));
    // Unlike a new report, the copy is in the store as soon as editing starts, before any save().
    // Both name and title are marked as a copy, each in its own way.
    editing->duplicateOrEdit();
    EXPECT_EQ(editing->editing()->name, QStringLiteral("Shipped copy"));
    EXPECT_EQ(editing->editing()->title, QStringLiteral("Shipped list (copy)"));
    EXPECT_EQ(editing->selectedName(), QStringLiteral("Shipped copy"));
    EXPECT_TRUE(store->report(QStringLiteral("Shipped copy")).has_value());
}

TEST_F(ReportManagerTest, NewReportsStartFromTheirTableAndAreStoredOnlyWhenSaved)
{
    auto building = manager();
    building->createNew();
    ASSERT_TRUE(building->editing().has_value());
    // Taken by value, because cancelEditing() empties editing() while the name is still needed.
    const ReportDefinition created = *building->editing();
    EXPECT_EQ(created.name, QStringLiteral("Report copy"));
    EXPECT_EQ(created.table, QStringLiteral("Region")) << "the first table of the data model";
    EXPECT_EQ(created.title, QStringLiteral("New report"));
    EXPECT_EQ(created.margins, PageMargins(48, 48, 48, 48));
    EXPECT_EQ(created.bands.size(), 6);
    // The draft lives in the manager alone, so cancelling has nothing to delete from the store.
    EXPECT_FALSE(store->report(created.name).has_value());
    building->cancelEditing();
    EXPECT_FALSE(building->editing().has_value());

    // The context has no records at all; its table is enough to decide what the new report is
    // built on.
    const ReportContext customers{QStringLiteral("Customer"), {}};
    auto narrowed = manager(customers);
    narrowed->createNew();
    EXPECT_EQ(narrowed->editing()->table, QStringLiteral("Customer"));
}

TEST_F(ReportManagerTest, DeletingChoosesTheFirstRemainingReport)
{
    auto deleting = manager(std::nullopt, QStringLiteral("Mine"));
    // Deleting a report that is not selected leaves the selection alone. When the selected one
    // goes, the first in the list takes over, here “Shipped”.
    deleting->deleteReport(QStringLiteral("Customers"));
    EXPECT_EQ(deleting->selectedName(), QStringLiteral("Mine")) << "another report keeps the choice";
    deleting->deleteReport(QStringLiteral("Mine"));
    EXPECT_EQ(deleting->selectedName(), QStringLiteral("Shipped"));
    deleting->deleteReport(QStringLiteral("Shipped"));
    EXPECT_EQ(deleting->problem(), QStringLiteral("“Shipped” came with the application and cannot be deleted."));

    // A file that cannot be removed keeps its report, and says so.
    store->save(numbersOf(QStringLiteral("Stuck"), QStringLiteral("Order"), false));
    QFile::remove(QDir(userFolder).filePath(QStringLiteral("Stuck.json")));
    // The same obstacle as in the rename test: a folder with something in it where the report's
    // file was.
    QDir(userFolder).mkpath(QStringLiteral("Stuck.json/inside"));
    deleting->deleteReport(QStringLiteral("Stuck"));
    EXPECT_EQ(deleting->problem(), QStringLiteral("“Stuck” could not be deleted."));
    EXPECT_TRUE(store->report(QStringLiteral("Stuck")).has_value());
}

TEST_F(ReportManagerTest, AReportThatCannotBeLaidOutShowsWhy)
{
    // The store accepts a report over a table that does not exist; the error appears when the
    // report is laid out for the preview.
    ReportDefinition broken = numbersOf(QStringLiteral("Broken"), QStringLiteral("Nowhere"), false);
    store->save(broken);
    auto failing = manager(std::nullopt, QStringLiteral("Broken"));
    failing->appear();
    ASSERT_TRUE(failing->problem().has_value());
    EXPECT_FALSE(failing->previewData().has_value());
    failing->select(QStringLiteral("Mine"));
    EXPECT_FALSE(failing->problem().has_value()) << "choosing another report clears it";
}

TEST_F(ReportManagerTest, NothingIsTouchedOnceTheApplicationIsGone)
{
    auto lifetime = std::make_shared<int>(0);
    // Built directly, not through manager(), because this test has to pass a lifetime. The manager
    // must not own a share of it, or reset() below could not end it.
    ReportManager watched(ReportManager::Environment{store.get(), session, {}, StyleSheet::empty(), lifetime}, std::nullopt,
                          QStringLiteral("Mine"));
    EXPECT_TRUE(watched.isAlive());
    lifetime.reset();
    EXPECT_FALSE(watched.isAlive());
    // The call returns without deleting anything. The store itself still exists in the fixture, so
    // it can be asked directly whether the report survived.
    watched.deleteReport(QStringLiteral("Mine"));
    EXPECT_TRUE(store->report(QStringLiteral("Mine")).has_value());
    EXPECT_TRUE(watched.entries().isEmpty());
}
