/*
 * Checks a store that keeps each named preset as a JSON file in a folder, together with the JSON
 * forms of saved sorts and saved exports. The store tests write into a temporary folder, save,
 * duplicate or remove through a PresetStore, and then compare what the store holds in memory with
 * what lies on disk. The two can differ, so several tests open a second store on the same folder
 * to see what a restart would find. Refusals arrive as BrevastolError, and the tests compare their
 * full English sentences.
 */
#include "Data/Presets/PresetStore.h"
#include "Data/Presets/SavedPresets.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/Logbook.h"
#include "TestSupport.h"
#include "Transfer/Import/ImportProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// The two orders are fixed, city ascending and name descending, so two calls with the same name
// and table give equal values. Tests use this to compare a loaded preset with a freshly built one.
SavedSort sort(const QString &name, const QString &table = QStringLiteral("Customer"))
{
    return SavedSort{name, table, {QueryOrder(QStringLiteral("city")), QueryOrder(QStringLiteral("name"), true)}};
}

// Hidden files are listed so that a leftover temporary with a leading dot would show up.
// Subfolders are left out, which lets a test put a folder in the way without changing this list.
QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison with
// known contents fails in both cases.
QByteArray presetFileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns a refusal into a string that can be compared. An action that succeeds gives "(no error)",
// so a missing refusal shows up as a plain mismatch. Exceptions of other types pass through and
// fail the test.
QString presetErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

// Marks shipped presets in the text itself, so one list comparison checks name, order and origin
// together.
QStringList names(const QList<PresetEntry> &entries)
{
    QStringList result;
    for (const PresetEntry &entry : entries)
        result.append(entry.name + (entry.isShipped ? QStringLiteral(" (shipped)") : QString()));
    return result;
}

} // namespace

TEST(PresetStore, AMissingFolderIsEmptyUntilTheFirstSaveMakesIt)
{
    TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("com.example/Orders"));
    // Taken before the store is built, because the check below is that a missing folder adds
    // nothing to the log.
    const qsizetype logged = Logbook::shared().tail().size();
    PresetStore<SavedSort> store({}, folder);
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(Logbook::shared().tail().size(), logged);

    const SavedSort byCity = sort(QStringLiteral("By city"));
    store.save(byCity);
    EXPECT_EQ(files(folder), QStringList{QStringLiteral("By city.json")}) << "written whole, no leftovers";
    // Pins the exact bytes: keys in alphabetical order, two spaces per level, a space on both
    // sides of the colon and no line break at the end. Any change to the written format fails
    // here.
    EXPECT_EQ(presetFileContents(QDir(folder).filePath(QStringLiteral("By city.json"))),
              QByteArray("{\n"
                         "  \"name\" : \"By city\",\n"
                         "  \"orders\" : [\n"
                         "    {\n"
                         "      \"descending\" : false,\n"
                         "      \"path\" : \"city\"\n"
                         "    },\n"
                         "    {\n"
                         "      \"descending\" : true,\n"
                         "      \"path\" : \"name\"\n"
                         "    }\n"
                         "  ],\n"
                         "  \"table\" : \"Customer\"\n"
                         "}"));
    // The check fails if either group or others may read the folder, since one matching flag is
    // enough for testAnyFlags.
    EXPECT_FALSE(QFileInfo(folder).permissions().testAnyFlags(QFileDevice::ReadOther | QFileDevice::ReadGroup));
    // A new store has nothing in memory from the save, so this value must have come from the file.
    EXPECT_EQ(PresetStore<SavedSort>({}, folder).value(QStringLiteral("By city")), byCity);

    // Just the end of the path is compared, because the part before it depends on the machine and
    // the user.
    EXPECT_TRUE(PresetStore<SavedExport>::folder(QStringLiteral("com.example.shop"), QStringLiteral("Exports"))
                    .endsWith(u"/com.example.shop/Exports"));
}

TEST(PresetStore, NamesAndTheirFiles)
{
    TemporaryFolder folder;
    PresetStore<SavedSort> store({}, folder.path());
    // Spaces and tabs alone count as no name. The refusal comes before anything is written, as the
    // empty folder afterwards shows.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral("\t \t")})
        EXPECT_EQ(presetErrorOf([&] { store.save(sort(blank)); }), QStringLiteral("Give it a name first."));
    EXPECT_TRUE(files(folder.path()).isEmpty());

    // A line break alone does count as a name, and spaces around a name are kept, so both go into
    // the file names unchanged.
    store.save(sort(QStringLiteral("\n")));
    store.save(sort(QStringLiteral(" x ")));
    EXPECT_EQ(files(folder.path()), (QStringList{QStringLiteral("\n.json"), QStringLiteral(" x .json")}));

    // "/", ":" and "-" at the same place share one file.
    store.save(sort(QStringLiteral("a/b"), QStringLiteral("One")));
    store.save(sort(QStringLiteral("a:b"), QStringLiteral("Two")));
    store.save(sort(QStringLiteral("a-b"), QStringLiteral("Three")));
    EXPECT_TRUE(files(folder.path()).contains(QStringLiteral("a-b.json")));
    // The three files are the line break, " x " and the shared a-b.json. The store still holds
    // five presets, because the three names that share a file stay separate in memory until the
    // folder is read again.
    EXPECT_EQ(files(folder.path()).size(), 3);
    EXPECT_EQ(store.own().size(), 5);
    // After a fresh read, just the last of the three saves is left: a-b.json holds the name "a-b"
    // and the table "Three".
    PresetStore<SavedSort> again({}, folder.path());
    EXPECT_FALSE(again.value(QStringLiteral("a/b")));
    EXPECT_FALSE(again.value(QStringLiteral("a:b")));
    EXPECT_EQ(again.value(QStringLiteral("a-b"))->table, QStringLiteral("Three"));

    // Names are unique per store, not per table.
    store.save(sort(QStringLiteral("Shared"), QStringLiteral("Customer")));
    // Replaces the preset saved one line earlier although the table differs, both in memory and in
    // Shared.json.
    store.save(sort(QStringLiteral("Shared"), QStringLiteral("Order")));
    EXPECT_FALSE(names(store.entries(QStringLiteral("Customer"))).contains(QStringLiteral("Shared")));
    EXPECT_EQ(store.entries(QStringLiteral("Order")),
              (QList<PresetEntry>{PresetEntry{QStringLiteral("Shared"), QStringLiteral("Order"), false}}));
    EXPECT_EQ(files(folder.path()).count(QStringLiteral("Shared.json")), 1);
}

TEST(PresetStore, ReadingTheFolder)
{
    TemporaryFolder folder;
    // Upper.JSON and bare hold valid presets but lack the exact ending ".json", so they are passed
    // over without a warning.
    folder.writeFile(QStringLiteral("Upper.JSON"), JsonWriter::encode(sort(QStringLiteral("Upper")).toJson()));
    folder.writeFile(QStringLiteral("bare"), JsonWriter::encode(sort(QStringLiteral("Bare")).toJson()));
    // The file name and the name inside differ on purpose: the preset is listed under the name in
    // the JSON.
    folder.writeFile(QStringLiteral("elsewhere.json"), JsonWriter::encode(sort(QStringLiteral("Inside")).toJson()));
    // Valid JSON, but without "orders", so it has the right ending and still fails to load.
    folder.writeFile(QStringLiteral("broken.json"), "{\"name\": \"Broken\", \"table\": \"Customer\"}");
    folder.writeFile(QStringLiteral("ok.json"), JsonWriter::encode(sort(QStringLiteral("Ok")).toJson()));

    const qsizetype logged = Logbook::shared().tail().size();
    PresetStore<SavedSort> store({}, folder.path());
    EXPECT_EQ(names(store.entries()), (QStringList{QStringLiteral("Inside"), QStringLiteral("Ok")}));
    // Cuts off what was logged before this store was opened. One warning remains, for broken.json,
    // and the other files load in spite of it.
    const QList<Logbook::Entry> warnings = Logbook::shared().tail().mid(logged);
    // Stops the test on a wrong count, since first() must not be called on an empty list.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().subsystem, QStringLiteral("app"));
    EXPECT_TRUE(warnings.first().message.startsWith(QStringLiteral("“broken.json” could not be read and was left out: ")))
        << warnings.first().message.toStdString();

    // Removing "Inside" deletes Inside.json, not the file it came from.
    store.remove(QStringLiteral("Inside"));
    EXPECT_FALSE(store.value(QStringLiteral("Inside")));
    // The preset is gone from this store, but elsewhere.json still exists, so a new store finds
    // "Inside" again.
    EXPECT_TRUE(PresetStore<SavedSort>({}, folder.path()).value(QStringLiteral("Inside")));
    EXPECT_EQ(presetErrorOf([&] { store.remove(QStringLiteral("Nothing")); }), QStringLiteral("(no error)"));
}

TEST(PresetStore, ShippedPresetsWinAndCannotChange)
{
    TemporaryFolder folder;
    // An own preset with the same name as a shipped one. The tables "Own" and "Shipped" tell which
    // of the two a lookup returns.
    folder.writeFile(QStringLiteral("Standard.json"), JsonWriter::encode(sort(QStringLiteral("Standard"), QStringLiteral("Own")).toJson()));
    PresetStore<SavedSort> store({{QStringLiteral("Standard"), sort(QStringLiteral("Standard"), QStringLiteral("Shipped"))}},
                                 folder.path());
    EXPECT_EQ(store.value(QStringLiteral("Standard"))->table, QStringLiteral("Shipped"));
    EXPECT_TRUE(store.isShipped(QStringLiteral("Standard")));
    // A lookup gives the shipped preset, yet the list shows both, with the shipped one first.
    EXPECT_EQ(names(store.entries()), (QStringList{QStringLiteral("Standard (shipped)"), QStringLiteral("Standard")}));
    EXPECT_EQ(presetErrorOf([&] { store.save(sort(QStringLiteral("Standard"))); }),
              QStringLiteral("“Standard” came with the application and cannot be changed. Duplicate it and change the copy."));
    EXPECT_EQ(presetErrorOf([&] { store.remove(QStringLiteral("Standard")); }),
              QStringLiteral("“Standard” came with the application and cannot be removed."));
    EXPECT_EQ(files(folder.path()), QStringList{QStringLiteral("Standard.json")});

    // The copy is taken from the shipped preset, not from the own file of the same name, and
    // becomes an own preset that can be removed.
    const SavedSort copy = store.duplicate(QStringLiteral("Standard"));
    EXPECT_EQ(copy.name, QStringLiteral("Standard copy"));
    EXPECT_EQ(copy.table, QStringLiteral("Shipped"));
    EXPECT_FALSE(store.isShipped(copy.name));
    store.remove(copy.name);
    EXPECT_FALSE(store.value(copy.name));
}

TEST(PresetStore, EntriesSortedByName)
{
    TemporaryFolder folder;
    PresetStore<SavedSort> store({{QStringLiteral("Name 2"), sort(QStringLiteral("Name 2"))}}, folder.path());
    store.save(sort(QStringLiteral("Name 10")));
    store.save(sort(QStringLiteral("Name 1")));
    // Names are ordered character by character, not by the value of their digits: "Name 10" comes
    // before "Name 2" because "1" sorts before "2". Shipped and own presets share one order.
    EXPECT_EQ(names(store.entries()),
              (QStringList{QStringLiteral("Name 1"), QStringLiteral("Name 10"), QStringLiteral("Name 2 (shipped)")}));
}

TEST(PresetStore, DuplicatesUnderAFreeCopyName)
{
    TemporaryFolder folder;
    PresetStore<SavedSort> store({}, folder.path());
    store.save(sort(QStringLiteral("X")));
    // Occupies a later copy name in advance. The first duplicate still gets "X copy"; the second
    // finds "X copy" and "X copy 2" taken and gets "X copy 3".
    store.save(sort(QStringLiteral("X copy 2")));
    EXPECT_EQ(store.duplicate(QStringLiteral("X")).name, QStringLiteral("X copy"));
    EXPECT_EQ(store.duplicate(QStringLiteral("X")).name, QStringLiteral("X copy 3"));
    // The suffix is added to the whole name, so a copy of a copy does not continue the numbering.
    EXPECT_EQ(store.duplicate(QStringLiteral("X copy")).name, QStringLiteral("X copy copy"));
    EXPECT_EQ(presetErrorOf([&] { store.duplicate(QStringLiteral("Y")); }), QStringLiteral("There is nothing called “Y” to copy."));

    PresetStore<ImportProfile> profiles({}, folder.filePath(QStringLiteral("Imports")));
    ImportProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Weekly");
    profile.table = QStringLiteral("Customer");
    profiles.save(profile);
    const ImportProfile copy = profiles.duplicate(QStringLiteral("Weekly"));
    EXPECT_EQ(copy.id, profile.id) << "a copy keeps the profile's id";
    EXPECT_EQ(copy.name, QStringLiteral("Weekly copy"));
    // Read back from disk, the original and the copy are two presets although they share an id:
    // the name keeps them apart.
    EXPECT_EQ(PresetStore<ImportProfile>({}, folder.filePath(QStringLiteral("Imports"))).own().size(), 2);
}

// Preset files are replaced whole: a write that fails leaves the old file and the store as they were.
TEST(PresetStore, AFailedWriteChangesNothing)
{
    TemporaryFolder folder;
    PresetStore<SavedExport> store({}, folder.path());
    SavedExport export_{QStringLiteral("Mailing"), QStringLiteral("Customer"), {QStringLiteral("name")}, TransferOptions()};
    store.save(export_);
    const QByteArray before = presetFileContents(folder.filePath(QStringLiteral("Mailing.json")));
    // A folder at the path the preset needs makes the write fail, while the rest of the temporary
    // folder stays writable.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Blocked.json"))));
    EXPECT_EQ(presetErrorOf([&] {
                  store.save(SavedExport{QStringLiteral("Blocked"), QStringLiteral("Customer"), {}, TransferOptions()});
              }),
              QStringLiteral("The file “") + folder.filePath(QStringLiteral("Blocked.json"))
                  + QStringLiteral("” could not be written."));
    // The failed save must not leave the preset in memory either, or the store would list
    // something that a restart loses.
    EXPECT_FALSE(store.value(QStringLiteral("Blocked")));

    export_.fields.append(QStringLiteral("city"));
    store.save(export_);
    EXPECT_NE(presetFileContents(folder.filePath(QStringLiteral("Mailing.json"))), before);
    // The Blocked.json folder is still there but is not listed, because files() leaves folders
    // out.
    EXPECT_EQ(files(folder.path()), QStringList{QStringLiteral("Mailing.json")}) << "no temporary files stay behind";
}

TEST(SavedPresets, SortJson)
{
    const SavedSort original = sort(QStringLiteral("By city"));
    EXPECT_EQ(SavedSort::fromJson(original.toJson()), original);
    SavedSort other = original;
    // A single flipped direction is enough to make two sorts unequal.
    other.orders[1].descending = false;
    EXPECT_NE(other, original);
    // An empty list of orders is valid, unlike the missing list tested below.
    EXPECT_EQ(SavedSort::fromJson(SavedSort{QStringLiteral("None"), QStringLiteral("T"), {}}.toJson()).orders.size(), 0);

    // Four ways to break a valid sort, each starting from a fresh copy: no "orders", an order
    // without "descending", a null table, and "Name" instead of "name", since keys are matched
    // with their case.
    QJsonObject noOrders = original.toJson();
    noOrders.remove(QStringLiteral("orders"));
    QJsonObject noDirection = original.toJson();
    noDirection.insert(QStringLiteral("orders"), QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("a")}}});
    QJsonObject nullTable = original.toJson();
    nullTable.insert(QStringLiteral("table"), QJsonValue::Null);
    QJsonObject upperKey = original.toJson();
    upperKey.insert(QStringLiteral("Name"), upperKey.take(QStringLiteral("name")));
    for (const QJsonObject &broken : {noOrders, noDirection, nullTable, upperKey}) {
        try {
            SavedSort::fromJson(broken);
            // Reached when broken JSON was accepted; it prints the object so that the variant can
            // be told.
            ADD_FAILURE() << QJsonDocument(broken).toJson().toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("This saved sort order could not be read."));
            EXPECT_TRUE(error.technicalDetail().has_value());
        }
    }
}

TEST(SavedPresets, ExportJson)
{
    TransferOptions options;
    options.keyField = QStringLiteral("email");
    const SavedExport original{QStringLiteral("Mailing"), QStringLiteral("Customer"),
                               {QStringLiteral("name"), QStringLiteral("city")}, options};
    const QJsonObject json = original.toJson();
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("fields"), QStringLiteral("name"), QStringLiteral("options"),
                                        QStringLiteral("table")}));
    EXPECT_EQ(SavedExport::fromJson(json), original);

    SavedExport reordered = original;
    // The same fields in another sequence make a different export, so their order has to survive
    // saving.
    reordered.fields = {QStringLiteral("city"), QStringLiteral("name")};
    EXPECT_NE(reordered, original);
    EXPECT_EQ(SavedExport::fromJson(SavedExport{QStringLiteral("E"), QStringLiteral("T"), {}, {}}.toJson()).fields.size(), 0);

    // The key field is optional: without its key, the options load with no key field set.
    QJsonObject noKeyField = json;
    QJsonObject lenient = json.value(QStringLiteral("options")).toObject();
    lenient.remove(QStringLiteral("keyField"));
    noKeyField.insert(QStringLiteral("options"), lenient);
    EXPECT_EQ(SavedExport::fromJson(noKeyField).options.keyField, std::nullopt);

    QJsonObject missingSwitch = json;
    QJsonObject strict = json.value(QStringLiteral("options")).toObject();
    // Unlike keyField, this option has to be present; leaving it out makes the whole export
    // unreadable.
    strict.remove(QStringLiteral("writesFileContents"));
    missingSwitch.insert(QStringLiteral("options"), strict);
    QJsonObject fieldNumber = json;
    // A number among the field names is refused, not turned into text.
    fieldNumber.insert(QStringLiteral("fields"), QJsonArray{QStringLiteral("name"), 3});
    for (const QJsonObject &broken : {missingSwitch, fieldNumber}) {
        try {
            SavedExport::fromJson(broken);
            ADD_FAILURE() << QJsonDocument(broken).toJson().toStdString();
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), QStringLiteral("This saved export could not be read."));
        }
    }
}

TEST(PresetStore, NamesThePresetASaveWouldReplace)
{
    TemporaryFolder folder;
    PresetStore<SavedSort> store({}, folder.path());
    store.save(sort(QStringLiteral("By city"), QStringLiteral("Customer")));
    store.save(sort(QStringLiteral("a:b")));

    struct Case {
        SavedSort saving;
        std::optional<QString> displaced;
    };
    // Saving the same name for the same table is an ordinary update and displaces nothing. The
    // same name for another table does, and so do "a/b" and "a-b", which would both land in the
    // file a-b.json that "a:b" already uses.
    const QList<Case> cases = {
        {sort(QStringLiteral("By city"), QStringLiteral("Customer")), std::nullopt},
        {sort(QStringLiteral("By city"), QStringLiteral("Invoice")), QStringLiteral("By city")},
        {sort(QStringLiteral("a/b")), QStringLiteral("a:b")},
        {sort(QStringLiteral("a-b")), QStringLiteral("a:b")},
        {sort(QStringLiteral("By name")), std::nullopt},
    };
    for (const Case &each : cases) {
        const std::optional<PresetEntry> displaced = store.displacedBy(each.saving);
        EXPECT_EQ(displaced ? std::optional(displaced->name) : std::nullopt, each.displaced) << each.saving.name.toStdString();
    }
}

// A write cut short before its rename leaves a temporary beside the old file; the old
// file is what the next start reads.
TEST(PresetStore, AnUnfinishedWriteLeavesTheOldFile)
{
    TemporaryFolder folder;
    {
        PresetStore<SavedSort> store({}, folder.path());
        store.save(sort(QStringLiteral("By city")));
    }
    const QByteArray before = presetFileContents(folder.filePath(QStringLiteral("By city.json")));
    // The name no longer ends in ".json", so the store does not take the half-written file for a
    // preset.
    QFile partial(folder.filePath(QStringLiteral("By city.json.Xy34Zw")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(before.left(before.size() / 2));
    partial.close();

    PresetStore<SavedSort> restarted({}, folder.path());
    EXPECT_EQ(restarted.value(QStringLiteral("By city")), sort(QStringLiteral("By city")));
    EXPECT_EQ(names(restarted.entries()), QStringList{QStringLiteral("By city")});
    EXPECT_EQ(presetFileContents(folder.filePath(QStringLiteral("By city.json"))), before);
}
