/*
 * Checks the places where import profiles can be kept: a folder with one JSON file per profile, an
 * application's own Imports folder, a list reached through two callbacks, and a shelf that keeps
 * nothing. Each test saves through the shelf and compares what load() returns, often looking at
 * the files on disk as well. The folder shelf replaces by name alone, while the list shelf goes by
 * name and table together.
 */
#include "Data/Presets/PresetFolder.h"
#include "Data/Presets/PresetStore.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"
#include "Transfer/Import/ImportProfileShelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Each call creates a new id, so two profiles made with the same arguments are still different
// values. The tests for replacing rely on this.
ImportProfile shelfProfile(const QString &name, const QString &table = QStringLiteral("People"))
{
    TransferOptions options;
    options.keyField = QStringLiteral("email");
    return ImportProfile{QUuid::createUuid(), name, table, options,
                         {ColumnMapping{0, QStringLiteral("E-mail"), QStringLiteral("email"), std::nullopt}}};
}

QStringList names(const QList<ImportProfile> &profiles)
{
    QStringList result;
    for (const ImportProfile &p : profiles)
        result.append(p.name);
    return result;
}

} // namespace

TEST(ImportProfileShelf, AFolderThatIsNotThereYetIsMadeByTheFirstSave)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("com.example.shop/Imports"));
    const ImportProfileShelf shelf = ImportProfileShelf::inFolder(path);
    // Loading from a missing folder gives an empty list and must not create it; only save() does,
    // including the parent folder on the way.
    EXPECT_TRUE(shelf.load().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));

    const ImportProfile saved = shelfProfile(QStringLiteral("Monthly customers"));
    shelf.save(saved);
    EXPECT_EQ(shelf.load(), QList<ImportProfile>{saved});
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/Monthly customers.json")));
}

TEST(ImportProfileShelf, ListsOnlyLowerCaseJsonFilesHoldingProfiles)
{
    TemporaryFolder folder;
    const ImportProfileShelf shelf = ImportProfileShelf::inFolder(folder.path());
    shelf.save(shelfProfile(QStringLiteral("Kept")));
    QFile kept(folder.filePath(QStringLiteral("Kept.json")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    // Both copies hold a valid profile, so only their file names can keep them out. The two files
    // after them have a proper name, so there the content must decide: one is cut off, the other
    // is complete JSON but not a profile.
    folder.writeFile(QStringLiteral("Upper.JSON"), bytes);
    folder.writeFile(QStringLiteral("Other.txt"), bytes);
    folder.writeFile(QStringLiteral("Broken.json"), "{\"name\": ");
    folder.writeFile(QStringLiteral("Search.json"), "{\"name\": \"A search\", \"table\": \"People\"}");
    EXPECT_EQ(names(shelf.load()), QStringList{QStringLiteral("Kept")});
}

TEST(ImportProfileShelf, SortsByCodePointsAndKeepsEqualNamesInFileOrder)
{
    TemporaryFolder folder;
    const ImportProfileShelf shelf = ImportProfileShelf::inFolder(folder.path());
    for (const QString &name : {QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Beta")})
        shelf.save(shelfProfile(name));
    // Capital letters come before small ones by code point: B is 66, Z is 90 and a is 97. A sort
    // that ignored case would put alpha first.
    EXPECT_EQ(names(shelf.load()), (QStringList{QStringLiteral("Beta"), QStringLiteral("Zeta"), QStringLiteral("alpha")}));

    // Two files whose contents carry the same name are both listed.
    TemporaryFolder twins;
    const ImportProfile first = shelfProfile(QStringLiteral("Same"), QStringLiteral("People"));
    const ImportProfile second = shelfProfile(QStringLiteral("Same"), QStringLiteral("Orders"));
    ImportProfileShelf::inFolder(twins.path()).save(first);
    // Both profiles would be written to “Same.json”, so the first is moved away before the second
    // is saved. The new names also settle the order expected below, with a.json ahead of b.json.
    QFile::rename(twins.filePath(QStringLiteral("Same.json")), twins.filePath(QStringLiteral("a.json")));
    ImportProfileShelf::inFolder(twins.path()).save(second);
    QFile::rename(twins.filePath(QStringLiteral("Same.json")), twins.filePath(QStringLiteral("b.json")));
    EXPECT_EQ(ImportProfileShelf::inFolder(twins.path()).load(), (QList<ImportProfile>{first, second}));
}

TEST(ImportProfileShelf, SavingUnderATakenNameReplacesItsFile)
{
    TemporaryFolder folder;
    const ImportProfileShelf shelf = ImportProfileShelf::inFolder(folder.path());
    shelf.save(shelfProfile(QStringLiteral("A/B:C")));
    // The table differs from the first profile's, yet the file is replaced, because the file name
    // comes from the profile's name only.
    const ImportProfile newer = shelfProfile(QStringLiteral("A/B:C"), QStringLiteral("Orders"));
    shelf.save(newer);
    EXPECT_EQ(shelf.load(), QList<ImportProfile>{newer});
    // Slash and colon become hyphens in the file name, while the name inside the file stays
    // “A/B:C”, as the comparison above requires.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("A-B-C.json"))));
}

TEST(ImportProfileShelf, AFolderThatCannotBeMadeRefusesTheSave)
{
    TemporaryFolder folder;
    folder.writeFile(QStringLiteral("blocked"), "a file where the folder should be");
    const ImportProfileShelf shelf = ImportProfileShelf::inFolder(folder.filePath(QStringLiteral("blocked/Imports")));
    // Saving throws when the folder cannot be created, but loading from the same place just gives
    // an empty list.
    EXPECT_THROW(shelf.save(shelfProfile(QStringLiteral("Monthly"))), BrevastolError);
    EXPECT_TRUE(shelf.load().isEmpty());
}

TEST(ImportProfileShelf, NoneListsNothingAndKeepsNothing)
{
    const ImportProfileShelf shelf = ImportProfileShelf::none();
    // The save is accepted without an error and has no effect.
    shelf.save(shelfProfile(QStringLiteral("Monthly")));
    EXPECT_TRUE(shelf.load().isEmpty());
}

TEST(ImportProfileShelf, FilesLiveInTheApplicationsImportsFolder)
{
    // This shelf writes to the user's real folder and not to a temporary one, hence an application
    // id used for this test alone.
    const ImportProfileShelf shelf = ImportProfileShelf::files(QStringLiteral("com.example.shelf-test"));
    const ImportProfile saved = shelfProfile(QStringLiteral("Weekly"));
    shelf.save(saved);
    const QString folder = PresetFolder::userFolder(QStringLiteral("com.example.shelf-test"), QStringLiteral("Imports"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Weekly.json")));
    // Reading the file through a PresetStore shows that shelf and store share one folder and one
    // format.
    EXPECT_EQ(PresetStore<ImportProfile>({}, folder).value(QStringLiteral("Weekly")), saved);
    // Removes the parent of Imports with everything in it. The checks above use EXPECT and not
    // ASSERT, so a failed one does not skip this cleanup.
    QDir(QFileInfo(folder).absolutePath()).removeRecursively();
}

TEST(ImportProfileShelf, AListReplacesTheProfileOfTheSameNameAndTable)
{
    QList<ImportProfile> kept;
    int writes = 0;
    // The shelf keeps no copy of its own here: the first callback supplies the list, and the
    // second receives the complete new list on each save.
    const ImportProfileShelf shelf = ImportProfileShelf::list([&] { return kept; },
                                                              [&](const QList<ImportProfile> &profiles) {
                                                                  kept = profiles;
                                                                  ++writes;
                                                              });
    const ImportProfile people = shelfProfile(QStringLiteral("Monthly"), QStringLiteral("People"));
    const ImportProfile orders = shelfProfile(QStringLiteral("Monthly"), QStringLiteral("Orders"));
    shelf.save(people);
    shelf.save(orders);
    // Differs from the first profile only in its id.
    const ImportProfile newer = shelfProfile(QStringLiteral("Monthly"), QStringLiteral("People"));
    shelf.save(newer);
    // The new profile takes the old one's place at the front instead of moving to the end, and the
    // one for Orders is untouched despite its equal name. Three saves make three writes, so
    // loading writes nothing.
    EXPECT_EQ(shelf.load(), (QList<ImportProfile>{newer, orders}));
    EXPECT_EQ(writes, 3);
}
