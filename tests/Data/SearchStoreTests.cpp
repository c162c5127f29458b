/*
 * Tests the store that merges saved searches shipped with the application with those a user keeps
 * as JSON files in a folder. The store reads the folder when it is constructed or told to reload,
 * and answers lookups from memory in between, so tests compare both its answers and the files on
 * disk. Saving and removing change both sides, and a refused or failed save must change neither.
 * File names are derived from search names, which is why different names can meet in one file.
 */
#include "Data/Presets/SearchStore.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/Logbook.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>
#include <limits>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// One block with one rule, whose value is the name itself, so searches with different names differ
// in content too. The default table, Customer, marks a search as the user's own in the tests
// below.
SavedSearch search(const QString &name, const QString &table = QStringLiteral("Customer"))
{
    return SavedSearch(name, table,
                       {SavedSearch::Block({SavedSearch::Rule(QStringLiteral("name"), QueryOperator::contains,
                                                              SavedSearch::Value::text(name))})},
                       {QueryOrder(QStringLiteral("name"))});
}

// All of these belong to the table Shipped, so the table of a looked-up search tells whether the
// shipped one or the user's was returned.
QMap<QString, SavedSearch> shipped(const QStringList &names)
{
    QMap<QString, SavedSearch> result;
    for (const QString &name : names)
        result.insert(name, search(name, QStringLiteral("Shipped")));
    return result;
}

// Hidden files are included, so that a leftover temporary with a leading dot would show up. A
// folder that does not exist gives an empty list.
QStringList searchFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Returns a fixed text when nothing is thrown, so success can be compared in the same way as a
// message. Exceptions of other types pass through and fail the test.
QString searchErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

// The log is shared by the whole process and may already hold entries of other tests. Callers note
// its size first and pass it here to see only what came later.
QList<Logbook::Entry> warningsSince(qsizetype count)
{
    return Logbook::shared().tail().mid(count);
}

} // namespace

TEST(SearchStore, AMissingFolderIsEmptyUntilTheFirstSaveMakesIt)
{
    TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("app.example/deeper/Views"));
    const qsizetype logged = Logbook::shared().tail().size();
    SearchStore store({}, folder);
    EXPECT_TRUE(store.userSearches().isEmpty());
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_TRUE(warningsSince(logged).isEmpty());
    // Constructing and asking must not create the folder. Only the save below does, including its
    // missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(folder));

    const SavedSearch open = search(QStringLiteral("Open orders"));
    store.save(open);
    EXPECT_EQ(searchFiles(folder), QStringList{QStringLiteral("Open orders.json")});
    EXPECT_FALSE(QFileInfo(folder).permissions().testAnyFlags(QFileDevice::ReadOther | QFileDevice::ReadGroup))
        << "folders made for the user's presets are private";
    QFile file(QDir(folder).filePath(QStringLiteral("Open orders.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), JsonWriter::encode(open.toJson()));
    EXPECT_EQ(store.search(QStringLiteral("Open orders")), open);
    // A second store has nothing in memory, so this shows that the search survives the way through
    // the file.
    EXPECT_EQ(SearchStore(QMap<QString, SavedSearch>(), folder).userSearches().value(QStringLiteral("Open orders")), open);

    EXPECT_TRUE(SearchStore::defaultUserFolder(QStringLiteral("com.example.shop")).endsWith(u"/com.example.shop/Views"));
}

TEST(SearchStore, ReadingTheFolderSkipsOtherFilesAndNotesBrokenOnes)
{
    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("notes.txt"), "hello");
    // The extension is matched with its case, so this file is passed over like notes.txt, without
    // a warning.
    folder.writeFile(QStringLiteral("Old.JSON"), JsonWriter::encode(search(QStringLiteral("Old")).toJson()));
    folder.writeFile(QStringLiteral("broken.json"), "{\"name\": \"broken\"}");
    // The file name and the name inside differ on purpose. The search is listed as Y, because the
    // name inside the file counts.
    folder.writeFile(QStringLiteral("x.json"), JsonWriter::encode(search(QStringLiteral("Y")).toJson()));
    folder.writeFile(QStringLiteral("a.json"), JsonWriter::encode(search(QStringLiteral("Twin"), QStringLiteral("A")).toJson()));
    folder.writeFile(QStringLiteral("b.json"), JsonWriter::encode(search(QStringLiteral("Twin"), QStringLiteral("B")).toJson()));
    folder.writeFile(QStringLiteral(".hidden.json"), JsonWriter::encode(search(QStringLiteral("Hidden")).toJson()));

    const qsizetype logged = Logbook::shared().tail().size();
    SearchStore store({}, folder.path());
    // The keys of a QMap come sorted, so this comparison does not depend on the order in which the
    // files were read.
    EXPECT_EQ(store.userSearches().keys(),
              (QStringList{QStringLiteral("Hidden"), QStringLiteral("Twin"), QStringLiteral("Y")}));
    EXPECT_EQ(store.search(QStringLiteral("Twin"))->table, QStringLiteral("B")) << "the file listed later wins";

    const QList<Logbook::Entry> warnings = warningsSince(logged);
    // Only the broken file is reported. Other kinds of file, the misnamed x.json and the second
    // Twin cause no entry.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().level, LogLevel::warning);
    EXPECT_EQ(warnings.first().subsystem, QStringLiteral("app"));
    EXPECT_TRUE(warnings.first().message.startsWith(
        QStringLiteral("“broken.json” could not be read and was left out: ")))
        << warnings.first().message.toStdString();
    EXPECT_TRUE(warnings.first().message.contains(QStringLiteral("\"table\" is missing")));

    // Removing Y deletes Y.json, which is not there: x.json stays and comes back.
    store.remove(QStringLiteral("Y"));
    EXPECT_FALSE(store.search(QStringLiteral("Y")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("x.json"))));
    store.reloadUserSearches();
    EXPECT_TRUE(store.search(QStringLiteral("Y")));
}

TEST(SearchStore, EntriesShippedFirstEachInCodePointOrder)
{
    TemporaryFolder folder;
    // The user's own Zebra, beside the shipped one.
    folder.writeFile(QStringLiteral("Zebra.json"), JsonWriter::encode(search(QStringLiteral("Zebra")).toJson()));
    // The names mix upper and lower case because code point order puts every capital A to Z before
    // a to z: Zebra comes before beta. An order that ignored case would put beta first.
    SearchStore store(shipped({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("Zebra")}), folder.path());
    // Allowed although Alpha is shipped, because names that differ in case are different names.
    store.save(search(QStringLiteral("alpha"), QStringLiteral("Other")));
    const QList<SearchStore::Entry> expected{
        {QStringLiteral("Alpha"), QStringLiteral("Shipped"), true},
        {QStringLiteral("Zebra"), QStringLiteral("Shipped"), true},
        {QStringLiteral("beta"), QStringLiteral("Shipped"), true},
        {QStringLiteral("Zebra"), QStringLiteral("Customer"), false},
        {QStringLiteral("alpha"), QStringLiteral("Other"), false},
    };
    // Zebra appears twice, once from each source. The list shows both, whereas a lookup by name
    // yields one.
    EXPECT_EQ(store.entries(), expected);
    EXPECT_EQ(store.entries(QStringLiteral("Other")), QList<SearchStore::Entry>{expected.at(4)});
    // The table filter compares case too, so other does not find Other.
    EXPECT_TRUE(store.entries(QStringLiteral("other")).isEmpty());
}

TEST(SearchStore, TheUsersOwnTakesTheShippedOnesPlace)
{
    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("Open.json"), JsonWriter::encode(search(QStringLiteral("Open")).toJson()));
    SearchStore store(shipped({QStringLiteral("Open"), QStringLiteral("Late")}), folder.path());

    // The three entries are the shipped Open and Late and the user's Open. Taking the shipped
    // one's place affects lookups, not this list.
    EXPECT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.search(QStringLiteral("Open"))->table, QStringLiteral("Customer"));
    // False although a shipped search has this name: the answer is about the search that a lookup
    // would return.
    EXPECT_FALSE(store.isShipped(QStringLiteral("Open")));
    EXPECT_TRUE(store.isShipped(QStringLiteral("Late")));
    EXPECT_FALSE(store.isShipped(QStringLiteral("Nowhere")));

    store.remove(QStringLiteral("Open"));
    EXPECT_TRUE(searchFiles(folder.path()).isEmpty());
    // Removing the user's search uncovers the shipped one, which was never changed.
    EXPECT_TRUE(store.isShipped(QStringLiteral("Open")));
    EXPECT_EQ(store.search(QStringLiteral("Open"))->table, QStringLiteral("Shipped"));

    EXPECT_EQ(searchErrorOf([&] { store.save(search(QStringLiteral("Late"))); }),
              QStringLiteral("“Late” came with the application and cannot be changed. Duplicate it and change the copy."));
    EXPECT_EQ(searchErrorOf([&] { store.remove(QStringLiteral("Late")); }),
              QStringLiteral("“Late” came with the application and cannot be removed."));
    EXPECT_TRUE(searchFiles(folder.path()).isEmpty());
    // Removing an unknown name is no error, unlike removing a shipped one.
    EXPECT_EQ(searchErrorOf([&] { store.remove(QStringLiteral("Nobody")); }), QStringLiteral("(no error)"));
}

TEST(SearchStore, NamesAndTheirFiles)
{
    TemporaryFolder folder;
    SearchStore store({}, folder.path());
    // A name made only of whitespace counts as missing. Spaces around a real name are kept, as the
    // next save shows with " x ".
    EXPECT_EQ(searchErrorOf([&] { store.save(search(QStringLiteral(" \t "))); }), QStringLiteral("A saved search needs a name."));
    EXPECT_EQ(searchErrorOf([&] { store.save(search(QString())); }), QStringLiteral("A saved search needs a name."));
    EXPECT_TRUE(searchFiles(folder.path()).isEmpty());

    store.save(search(QStringLiteral(" x ")));
    store.save(search(QStringLiteral("a/b"), QStringLiteral("First")));
    EXPECT_EQ(searchFiles(folder.path()), (QStringList{QStringLiteral(" x .json"), QStringLiteral("a-b.json")}));
    EXPECT_TRUE(store.search(QStringLiteral(" x ")));
    EXPECT_TRUE(store.search(QStringLiteral("a/b")));

    // A slash becomes a hyphen in the file name, so this search writes to the same a-b.json as a/b
    // did. The number of files stays at 2 and the earlier content is replaced.
    store.save(search(QStringLiteral("a-b"), QStringLiteral("Second")));
    EXPECT_EQ(searchFiles(folder.path()).size(), 2);
    EXPECT_TRUE(store.search(QStringLiteral("a/b"))) << "both stay until the folder is read again";
    store.reloadUserSearches();
    EXPECT_FALSE(store.search(QStringLiteral("a/b")));
    EXPECT_EQ(store.search(QStringLiteral("a-b"))->table, QStringLiteral("Second"));

    // The file is found from the name alone, so a-b.json goes although a/b is no longer listed.
    store.remove(QStringLiteral("a/b"));
    EXPECT_EQ(searchFiles(folder.path()), QStringList{QStringLiteral(" x .json")});

    // Names that could lead out of the folder stay inside it.
    store.save(search(QStringLiteral("../../escape")));
    // With its slashes turned into hyphens, the name is a single file name and no longer a path.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("..-..-escape.json"))));
}

TEST(SearchStore, DuplicatesUnderAFreeName)
{
    TemporaryFolder folder;
    SearchStore store(shipped({QStringLiteral("Open")}), folder.path());
    // A free name is returned unchanged. A taken one gets a number counting from 2, so Open gives
    // Open 2 and, once that exists, Open 3.
    EXPECT_EQ(store.freeName(QStringLiteral("Fresh")), QStringLiteral("Fresh"));
    EXPECT_EQ(store.freeName(QStringLiteral("Open")), QStringLiteral("Open 2"));

    const SavedSearch first = store.duplicate(QStringLiteral("Open"));
    EXPECT_EQ(first.name, QStringLiteral("Open 2"));
    EXPECT_EQ(first.table, QStringLiteral("Shipped"));
    // A duplicate changes only the name. Its blocks still equal those of the original, so its rule
    // still looks for the text Open.
    EXPECT_EQ(first.blocks, store.search(QStringLiteral("Open"))->blocks);
    const SavedSearch second = store.duplicate(QStringLiteral("Open"));
    EXPECT_EQ(second.name, QStringLiteral("Open 3"));
    EXPECT_EQ(searchFiles(folder.path()), (QStringList{QStringLiteral("Open 2.json"), QStringLiteral("Open 3.json")}));
    EXPECT_FALSE(store.isShipped(QStringLiteral("Open 3")));

    EXPECT_EQ(searchErrorOf([&] { store.duplicate(QStringLiteral("Closed")); }),
              QStringLiteral("There is no saved search called “Closed”."));
}

TEST(SearchStore, AFailedSaveChangesNothing)
{
    TemporaryFolder temporary;
    temporary.writeFile(QStringLiteral("blocked"), "a file where the folder should be");
    // The parent of this folder is an ordinary file, so the folder cannot be made. That comes to
    // light on saving, not when the store is constructed.
    SearchStore blocked({}, temporary.filePath(QStringLiteral("blocked/Views")));
    EXPECT_EQ(searchErrorOf([&] { blocked.save(search(QStringLiteral("Open"))); }),
              QStringLiteral("The folder “") + temporary.filePath(QStringLiteral("blocked/Views"))
                  + QStringLiteral("” could not be created."));
    EXPECT_TRUE(blocked.userSearches().isEmpty());

    const QString folder = temporary.filePath(QStringLiteral("Views"));
    SearchStore store({}, folder);
    store.save(search(QStringLiteral("Kept")));
    // A folder that occupies the target file name lets the save get as far as writing and fail
    // there.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("Open.json"))));
    try {
        store.save(search(QStringLiteral("Open")));
        // ADD_FAILURE does not leave the test, so the check that only Kept remains still runs.
        ADD_FAILURE() << "saved over a folder";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), QStringLiteral("“Open” could not be saved."));
        EXPECT_TRUE(error.technicalDetail().has_value());
    }
    EXPECT_EQ(store.userSearches().keys(), QStringList{QStringLiteral("Kept")});

    SavedSearch notANumber = search(QStringLiteral("Odd"));
    // JSON has no form for a number that is not a number, so encoding fails. No file may appear,
    // and the store must not list the search.
    notANumber.blocks.first().rules.first().value = SavedSearch::Value::number(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(searchErrorOf([&] { store.save(notANumber); }), QStringLiteral("“Odd” could not be saved."));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Odd.json"))));
    EXPECT_EQ(store.userSearches().keys(), QStringList{QStringLiteral("Kept")});
}

// Saving over a search that is another table's, or whose name gives the same file, would
// lose it unseen: the store names it, so that the editor can ask first.
TEST(SearchStore, NamesTheSearchASaveWouldReplace)
{
    TemporaryFolder folder;
    SearchStore store({}, folder.path());
    store.save(search(QStringLiteral("Open"), QStringLiteral("Invoice")));
    store.save(search(QStringLiteral("a-b")));

    // No displaced name means the save would replace nothing that the user does not expect.
    struct Case {
        SavedSearch saving;
        std::optional<QString> displaced;
    };
    // Saving Open for its own table Invoice is an ordinary update. For Customer it would replace
    // the Invoice search. a/b maps to a-b.json and so would replace a-b, while Closed is new.
    const QList<Case> cases = {
        {search(QStringLiteral("Open"), QStringLiteral("Invoice")), std::nullopt},
        {search(QStringLiteral("Open"), QStringLiteral("Customer")), QStringLiteral("Open")},
        {search(QStringLiteral("a/b")), QStringLiteral("a-b")},
        {search(QStringLiteral("Closed")), std::nullopt},
    };
    for (const Case &each : cases) {
        const std::optional<SearchStore::Entry> displaced = store.displacedBy(each.saving);
        EXPECT_EQ(displaced ? std::optional(displaced->name) : std::nullopt, each.displaced) << each.saving.name.toStdString();
    }

}

// A write cut short before its rename leaves a temporary beside the old file; the old
// file is what the next start reads.
TEST(SearchStore, AnUnfinishedWriteLeavesTheOldFile)
{
    // The inner block ends the first store, so the second one can know only what the folder holds.
    TemporaryFolder folder;
    {
        SearchStore store({}, folder.path());
        store.save(search(QStringLiteral("Open")));
    }
    // The name ends in a random-looking suffix instead of .json, so the store does not read the
    // file. Its content breaks off in the middle of a key.
    QFile partial(folder.filePath(QStringLiteral("Open.json.Ab12Cd")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("{\"name\" : \"Open\", \"tab");
    partial.close();

    SearchStore restarted({}, folder.path());
    ASSERT_TRUE(restarted.search(QStringLiteral("Open")));
    EXPECT_EQ(*restarted.search(QStringLiteral("Open")), search(QStringLiteral("Open")));
    // One entry means that the partial file was not taken for a second search.
    EXPECT_EQ(restarted.entries().size(), 1);
}
