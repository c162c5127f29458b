/*
 * Exercises ReportStore, which combines reports shipped with the application and the user's own,
 * kept as one JSON file each in a folder. Each test that touches files works in a temporary folder
 * and looks at both sides: what the store answers from memory, and what lies on disk, often by
 * opening a second store on the same folder. A user report hides a shipped one of the same name
 * until it is deleted. The error tests compare the untranslated format and its arguments
 * separately.
 */
#include "Reports/ReportStore.h"
#include "Support/BrevastolError.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// The title stays unset unless one is given, which lets the entries test see the name used in its
// place.
ReportDefinition makeReport(const QString &name, const QString &table = QStringLiteral("Invoice"),
                            std::optional<QString> title = std::nullopt)
{
    return ReportDefinition(name, table, std::move(title), PaperSize::a4, Orientation::portrait,
                            PageMargins(48, 48, 48, 48), ReportPageLayout::makeContinuous(), std::nullopt, {},
                            std::nullopt);
}

// The map is keyed by the report's own name, so a second report with the same name would replace
// the first.
QMap<QString, ReportDefinition> shippedReports(const QList<ReportDefinition> &reports)
{
    QMap<QString, ReportDefinition> map;
    for (const ReportDefinition &report : reports)
        map.insert(report.name, report);
    return map;
}

// Hidden files are included so that a leftover with a leading dot would also show up in the
// comparisons. Folders are left out, and a folder that does not exist gives an empty list.
QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList listed(const QList<ReportStore::Entry> &entries)
{
    QStringList result;
    for (const ReportStore::Entry &entry : entries)
        result << entry.name + (entry.isShipped ? QStringLiteral(" (shipped)") : QString());
    return result;
}

// Runs the work and hands back the BrevastolError it throws, so that a test can look at its parts.
// An exception of another type is not caught here and ends the test as a failure.
template <typename Work>
BrevastolError reportErrorOf(Work work)
{
    try {
        work();
    } catch (const BrevastolError &error) {
        return error;
    }
    // FAIL() cannot be used in a function that returns a value. ADD_FAILURE() records the failure
    // and goes on, and the empty error returned below lets the caller's checks run.
    ADD_FAILURE() << "no error";
    return BrevastolError(QString());
}

} // namespace

TEST(ReportStore, DefaultUserFolderIsInTheUsersDataFolder)
{
    // The base folder is asked for at run time because it depends on the platform and the user.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QStringLiteral("/com.example.shop/Reports");
    EXPECT_EQ(ReportStore::defaultUserFolder(QStringLiteral("com.example.shop")), expected);
}

TEST(ReportStore, WithoutAFolderTheFirstSaveCreatesIt)
{
    TemporaryFolder temp;
    const QString folder = temp.filePath(QStringLiteral("app/Reports"));
    // Opening a store on a missing folder is allowed and creates nothing. Only save() makes the
    // folder, here together with its missing parent "app".
    ReportStore store({}, folder);
    EXPECT_TRUE(store.userReports().isEmpty());
    EXPECT_FALSE(QDir(folder).exists());

    const ReportDefinition report = makeReport(QStringLiteral("Invoices"));
    store.save(report);
    EXPECT_EQ(fileNames(folder), QStringList({"Invoices.json"}));
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0); // no rights for group or others
    // The saved report is available at once, without a call to reloadUserReports().
    EXPECT_EQ(store.report(QStringLiteral("Invoices")), report);

    QFile file(QDir(folder).filePath(QStringLiteral("Invoices.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes of jsonData(), with nothing added around them.
    EXPECT_EQ(file.readAll(), report.jsonData());

    // A new store reads the folder when it is constructed, so this shows that the report survives
    // the round trip through the file.
    const ReportStore reopened({}, folder);
    EXPECT_EQ(reopened.userReports().value(QStringLiteral("Invoices")), report);
}

TEST(ReportStore, ReadingSkipsWhatIsNotAReportAndKnowsReportsByTheirName)
{
    TemporaryFolder temp;
    temp.writeFile(QStringLiteral("A.json"), makeReport(QStringLiteral("B")).jsonData());
    temp.writeFile(QStringLiteral("C.JSON"), makeReport(QStringLiteral("C")).jsonData());
    temp.writeFile(QStringLiteral("D.json.bak"), makeReport(QStringLiteral("D")).jsonData());
    temp.writeFile(QStringLiteral("E.json"), "{ not a report");
    temp.writeFile(QStringLiteral("F.json"), "{\"name\": \"F\"}");
    temp.writeFile(QStringLiteral("G.json"), makeReport(QStringLiteral("G")).jsonData());
    QDir(temp.path()).mkdir(QStringLiteral("H.json"));

    ReportStore store({}, temp.path());
    // A.json counts as "B" because the name comes from the content, not from the file name. C.JSON
    // and D.json.bak do not end in ".json" exactly, E.json is not valid JSON, F.json lacks the
    // rest of a report, and H.json is a folder. None of them stops the others from being read.
    EXPECT_EQ(store.userReports().keys(), QStringList({"B", "G"}));

    // Saving "B" writes its own file and leaves "A.json" in place; both now read as
    // "B" and the one listed later wins.
    ReportDefinition changed = makeReport(QStringLiteral("B"), QStringLiteral("Invoice"), QStringLiteral("Newer"));
    store.save(changed);
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("A.json"))));
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("B.json"))));
    store.reloadUserReports();
    EXPECT_EQ(store.report(QStringLiteral("B"))->title, QStringLiteral("Newer"));

    // Files written by others appear only after rereading.
    temp.writeFile(QStringLiteral("I.json"), makeReport(QStringLiteral("I")).jsonData());
    EXPECT_FALSE(store.report(QStringLiteral("I")));
    store.reloadUserReports();
    EXPECT_TRUE(store.report(QStringLiteral("I")));
}

TEST(ReportStore, ShippedReportsAreRefusedUntilTheUserHasTheirOwn)
{
    TemporaryFolder temp;
    const ReportDefinition shipped = makeReport(QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("Invoices"));
    ReportStore store(shippedReports({shipped}), temp.path());
    EXPECT_TRUE(store.isShipped(QStringLiteral("Invoice")));
    // Names are compared with case, so "invoice" is a different report.
    EXPECT_FALSE(store.isShipped(QStringLiteral("invoice")));

    ReportDefinition mine = shipped;
    mine.title = QStringLiteral("My invoices");
    // The user has no version of this report yet, so both save() and deleteReport() refuse, each
    // with its own sentence.
    BrevastolError error = reportErrorOf([&] { store.save(mine); });
    EXPECT_EQ(error.englishFormat(),
              QStringLiteral("“%@” came with the application and cannot be changed. Duplicate it and change the copy."));
    EXPECT_EQ(error.arguments(), QStringList({"Invoice"}));
    error = reportErrorOf([&] { store.deleteReport(QStringLiteral("Invoice")); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” came with the application and cannot be deleted."));
    // Neither refused call may leave a file behind.
    EXPECT_TRUE(fileNames(temp.path()).isEmpty());

    // A user file holding a report of that name replaces the shipped one.
    temp.writeFile(QStringLiteral("mine.json"), mine.jsonData());
    store.reloadUserReports();
    EXPECT_FALSE(store.isShipped(QStringLiteral("Invoice")));
    EXPECT_EQ(store.report(QStringLiteral("Invoice"))->title, QStringLiteral("My invoices"));
    // entries() lists both reports of that name, while report() above already answers with the
    // user's one.
    EXPECT_EQ(listed(store.entries()), QStringList({"Invoice (shipped)", "Invoice"}));
    // Saving is now allowed, because the name belongs to a user report. The file is named after
    // the report, so Invoice.json appears beside mine.json and both hold a report called
    // "Invoice".
    store.save(mine);
    EXPECT_EQ(fileNames(temp.path()), QStringList({"Invoice.json", "mine.json"}));

    // Deleting the user's report brings the shipped one back.
    store.deleteReport(QStringLiteral("Invoice"));
    // Deleting removes only the file named after the report. mine.json stays, and the store
    // forgets its report without rereading, so a later reloadUserReports() would find it again.
    EXPECT_EQ(fileNames(temp.path()), QStringList({"mine.json"}));
    EXPECT_TRUE(store.isShipped(QStringLiteral("Invoice")));
    EXPECT_EQ(store.report(QStringLiteral("Invoice")), shipped);
}

TEST(ReportStore, EntriesListShippedThenUserReportsByCodePoint)
{
    TemporaryFolder temp;
    ReportStore store(shippedReports({makeReport(QStringLiteral("b")), makeReport(QStringLiteral("Z"), QStringLiteral("Customer")),
                                      makeReport(QStringLiteral("a"))}),
                      temp.path());
    // The names mix capitals, accents and one letter written as "e" plus a combining accent, so
    // that a locale-aware order or a plain comparison of the raw characters would give another
    // result.
    for (const QString &name : {QStringLiteral("é"), QStringLiteral("e\u0301x"), QStringLiteral("Ärger"), QStringLiteral("Zebra"),
                                QStringLiteral("apple")})
        store.save(makeReport(name, name == QStringLiteral("Zebra") ? QStringLiteral("Customer") : QStringLiteral("Invoice"),
                              name + QStringLiteral(" title")));
    // Capitals come before small letters, and accented letters after both. The last name sorts as
    // if its accent were composed: it starts like "é" and has an "x" more, so it follows "é". By
    // its raw "e" it would stand before "Ärger".
    EXPECT_EQ(listed(store.entries()),
              QStringList({"Z (shipped)", "a (shipped)", "b (shipped)", "Zebra", "apple", "Ärger", "é", "e\u0301x"}));
    const QList<ReportStore::Entry> customers = store.entries(QStringLiteral("Customer"));
    ASSERT_EQ(customers.size(), 2);
    // The fields are name, table, title and whether the report is shipped. "Z" was made without a
    // title, so its name stands in for it.
    EXPECT_EQ(customers.at(0), (ReportStore::Entry{"Z", "Customer", "Z", true}));
    EXPECT_EQ(customers.at(1), (ReportStore::Entry{"Zebra", "Customer", "Zebra title", false}));
    // The table filter respects case as well.
    EXPECT_TRUE(store.entries(QStringLiteral("customer")).isEmpty());
}

TEST(ReportStore, UniqueNamesCountOnFromTwo)
{
    TemporaryFolder temp;
    ReportStore store(shippedReports({makeReport(QStringLiteral("Invoice"))}), temp.path());
    // Each row: the user reports present, then the free name for "Invoice".
    const QList<std::pair<QStringList, QString>> table = {
        {{}, QStringLiteral("Invoice copy")},
        {{"invoice copy"}, QStringLiteral("Invoice copy")},
        {{"Invoice copy 2"}, QStringLiteral("Invoice copy")},
        {{"Invoice copy"}, QStringLiteral("Invoice copy 2")},
        {{"Invoice copy", "Invoice copy 2"}, QStringLiteral("Invoice copy 3")},
    };
    for (const auto &[present, expected] : table) {
        // The store is emptied between rows, since all rows share one folder. keys() returns a
        // list of its own, so deleting reports during the loop does not disturb it.
        for (const QString &name : store.userReports().keys())
            store.deleteReport(name);
        for (const QString &name : present)
            store.save(makeReport(name));
        // Only an exact match blocks a name: "invoice copy" differs in case, and "Invoice copy 2"
        // alone leaves the plain copy free. With both "Invoice copy" and "Invoice copy 2" present,
        // the count goes on to 3.
        EXPECT_EQ(store.uniqueName(QStringLiteral("Invoice")), expected) << present.join(", ").toStdString();
    }
    // An existing "copy" ending is not recognised as such; the word is simply added again.
    EXPECT_EQ(store.uniqueName(QStringLiteral("Invoice copy")), QStringLiteral("Invoice copy copy"));
}

TEST(ReportStore, DuplicatingMakesAUserReportUnderAFreeName)
{
    TemporaryFolder temp;
    ReportDefinition shipped = makeReport(QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("Invoices"));
    // A group path is set so that the test can see duplicate() carry over more than the name and
    // title.
    shipped.groupPath = QStringLiteral("customer");
    ReportStore store(shippedReports({shipped}), temp.path());

    // duplicate() also saves the copy, as the file list below shows, and returns it under its new
    // name.
    const ReportDefinition copy = store.duplicate(QStringLiteral("Invoice"));
    EXPECT_EQ(copy.name, QStringLiteral("Invoice copy"));
    EXPECT_EQ(copy.title, QStringLiteral("Invoices (copy)"));
    EXPECT_EQ(copy.bands, shipped.bands);
    EXPECT_EQ(copy.groupPath, shipped.groupPath);
    EXPECT_EQ(fileNames(temp.path()), QStringList({"Invoice copy.json"}));
    EXPECT_FALSE(store.isShipped(copy.name));

    ReportDefinition changed = copy;
    changed.table = QStringLiteral("Order");
    // The copy is a user report, so saving a change to it is not refused as it would be for the
    // shipped original.
    store.save(changed);
    EXPECT_EQ(store.duplicate(QStringLiteral("Invoice copy")).name, QStringLiteral("Invoice copy copy"));
    // "Invoice copy" is taken by the first duplicate, so the second one gets the number 2.
    EXPECT_EQ(store.duplicate(QStringLiteral("Invoice")).name, QStringLiteral("Invoice copy 2"));
    store.deleteReport(QStringLiteral("Invoice copy"));
    EXPECT_EQ(fileNames(temp.path()), QStringList({"Invoice copy 2.json", "Invoice copy copy.json"}));

    const BrevastolError error = reportErrorOf([&] { store.duplicate(QStringLiteral("Nothing")); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("There is no report called “%@”."));
    EXPECT_EQ(error.arguments(), QStringList({"Nothing"}));
}

TEST(ReportStore, RenamingIsSavingUnderTheNewNameAndDeletingTheOld)
{
    TemporaryFolder temp;
    ReportStore store({}, temp.path());
    store.save(makeReport(QStringLiteral("Old")));
    store.save(makeReport(QStringLiteral("Taken")));

    // This works on a copy of the stored report, so changing its name leaves "Old" in the store
    // until it is deleted.
    ReportDefinition renamed = *store.report(QStringLiteral("Old"));
    renamed.name = QStringLiteral("New");
    // Saving comes before deleting: if the save throws, the old report is still there.
    store.save(renamed);
    store.deleteReport(QStringLiteral("Old"));
    EXPECT_EQ(fileNames(temp.path()), QStringList({"New.json", "Taken.json"}));
    EXPECT_EQ(store.userReports().keys(), QStringList({"New", "Taken"}));

    // Saving under a taken name replaces that report's file.
    renamed.name = QStringLiteral("Taken");
    renamed.title = QStringLiteral("Replaced");
    store.save(renamed);
    // A second store reads the folder afresh, which proves that the file was replaced and not only
    // the report in memory.
    EXPECT_EQ(ReportStore({}, temp.path()).report(QStringLiteral("Taken"))->title, QStringLiteral("Replaced"));
}

TEST(ReportStore, DeletingTheUnknownOrTheAlreadyGoneIsQuiet)
{
    TemporaryFolder temp;
    ReportStore store(shippedReports({makeReport(QStringLiteral("Shipped"))}), temp.path());
    EXPECT_NO_THROW(store.deleteReport(QStringLiteral("Nobody")));

    store.save(makeReport(QStringLiteral("Gone")));
    // The file disappears behind the store's back. The wanted result is already there, so
    // deleteReport() does not complain and still drops the report from memory.
    QFile::remove(temp.filePath(QStringLiteral("Gone.json")));
    EXPECT_NO_THROW(store.deleteReport(QStringLiteral("Gone")));
    EXPECT_FALSE(store.report(QStringLiteral("Gone")));
}

TEST(ReportStore, AFileThatCannotBeRemovedKeepsItsReport)
{
    TemporaryFolder temp;
    ReportStore store({}, temp.path());
    store.save(makeReport(QStringLiteral("Stuck")));
    // A folder in the file's place cannot be removed as a file.
    QFile::remove(temp.filePath(QStringLiteral("Stuck.json")));
    // The folder is given content so that it could not be removed as an empty folder either.
    QDir().mkpath(temp.filePath(QStringLiteral("Stuck.json/inside")));
    const BrevastolError error = reportErrorOf([&] { store.deleteReport(QStringLiteral("Stuck")); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be deleted."));
    EXPECT_EQ(error.arguments(), QStringList({"Stuck"}));
    // Unlike a missing file, one that is there but cannot be removed is an error, and the report
    // stays in memory to match the disk.
    EXPECT_TRUE(store.report(QStringLiteral("Stuck")));
}

TEST(ReportStore, NamesThatWouldLeaveTheFolderAreNotWrittenOrRemoved)
{
    TemporaryFolder temp;
    // The store gets a subfolder, so that "../victim" plus ".json" would point at the victim file
    // one level above it.
    const QString folder = temp.filePath(QStringLiteral("Reports"));
    QDir().mkpath(folder);
    temp.writeFile(QStringLiteral("victim.json"), "keep me");

    ReportStore store({}, folder);
    // The name is refused with the same sentence as a failed write, and the report does not enter
    // memory either.
    const BrevastolError error = reportErrorOf([&] { store.save(makeReport(QStringLiteral("../victim"))); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be saved."));
    EXPECT_EQ(error.arguments(), QStringList({"../victim"}));
    EXPECT_TRUE(error.technicalDetail());
    EXPECT_TRUE(store.userReports().isEmpty());

    // A hand-made file may still hold such a name; deleting it only forgets it.
    temp.writeFile(QStringLiteral("Reports/odd.json"), makeReport(QStringLiteral("../victim")).jsonData());
    store.reloadUserReports();
    // Reading does not reject such a name, so the delete below really has a report to work on.
    ASSERT_TRUE(store.report(QStringLiteral("../victim")));
    store.deleteReport(QStringLiteral("../victim"));
    EXPECT_FALSE(store.report(QStringLiteral("../victim")));
    QFile victim(temp.filePath(QStringLiteral("victim.json")));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep me");
    // The file that held the name stays, because deleting looks for a file named after the report
    // and not for the one it was read from.
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("Reports/odd.json"))));
}

TEST(ReportStore, FailedWritesLeaveTheStoreAsItWas)
{
    TemporaryFolder temp;
    ReportStore store({}, temp.path());
    const ReportDefinition original = makeReport(QStringLiteral("Kept"));
    store.save(original);

    ReportDefinition bad = original;
    // JSON has no way to write infinity, so this report cannot be saved.
    bad.margins.top = std::numeric_limits<double>::infinity();
    BrevastolError error = reportErrorOf([&] { store.save(bad); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be saved."));
    EXPECT_TRUE(error.technicalDetail());
    // After the failure the old version must still be found in memory, and below also on disk
    // through a second store.
    EXPECT_EQ(store.report(QStringLiteral("Kept")), original);
    EXPECT_EQ(ReportStore({}, temp.path()).report(QStringLiteral("Kept")), original);

    // A name too long for the file system.
    error = reportErrorOf([&] { store.save(makeReport(QString(300, QLatin1Char('x')))); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” could not be saved."));
    EXPECT_EQ(store.userReports().keys(), QStringList({"Kept"}));

    // A user folder that cannot be made: the file system's complaint.
    temp.writeFile(QStringLiteral("file"), "x");
    // A plain file stands where the parent folder would have to be. Constructing the store still
    // succeeds; the error comes with the first save and names the folder instead of the report.
    ReportStore blocked({}, temp.filePath(QStringLiteral("file/Reports")));
    error = reportErrorOf([&] { blocked.save(original); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The folder “%@” could not be created."));
    EXPECT_TRUE(error.technicalDetail());
}
