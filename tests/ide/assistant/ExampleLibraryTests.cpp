/*
 * Checks that copying an example turns a zip archive in the resource folder into a project of the
 * caller's own name and identifier in the target folder, or fails with a readable message and
 * leaves no trace. The fixture gives each test its own resource, temporary and target folders and
 * points TMPDIR at the temporary one, so leftovers can be counted. A typical test writes an
 * archive, calls copy or failureOf, then looks at the target, the temporary folder and the
 * archive. Separate tests cover the list of examples, its JSON form and the archive writer,
 * without the fixture.
 */
#include "TestSupport.h"
#include "assistant/ExampleLibrary.h"
#include "assistant/ExampleLibraryArchive.h"

#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Both helpers pick by position, so they hold only while the list keeps the order that
// listTheTwoExamplesInOrderWithTheirTiles checks. They return references, so the list itself has
// to outlive the call.
const ExampleLibrary::Example &harbourSupply()
{
    return ExampleLibrary::examples().at(0);
}

const ExampleLibrary::Example &benchmark()
{
    return ExampleLibrary::examples().at(1);
}

// A file that can't be opened gives an empty array, just as an empty file does, so equal results
// alone don't prove that anything was read.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A resource folder of the test's own and a temporary folder of its own, so that what a
// copy leaves behind there is seen and nothing else is.
class ExampleLibraryTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // three paths below call root.filePath.
    TemporaryFolder root;
    QString resources = root.filePath(QStringLiteral("Resources"));
    QString temporary = root.filePath(QStringLiteral("tmp"));
    QString target = root.filePath(QStringLiteral("Target"));
    // Read while the fixture is constructed, which is before SetUp replaces the variable. It is
    // null when TMPDIR was not set at all.
    QByteArray previousTemporary = qgetenv("TMPDIR");

    void SetUp() override
    {
        QDir().mkpath(resources);
        QDir().mkpath(temporary);
        QDir().mkpath(target);
        qputenv("TMPDIR", QFile::encodeName(temporary));
        // On Unix QDir::tempPath follows TMPDIR. If the switch had no effect, leftovers() would
        // watch a folder nobody uses and would always be empty, so a mismatch ends the test before
        // its body runs.
        ASSERT_EQ(QDir::tempPath(), QDir(temporary).absolutePath());
    }
    void TearDown() override
    {
        // Null means unset, while an empty value is still a value; testing isEmpty here would
        // remove a variable that had been set to nothing.
        if (previousTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTemporary);
    }

    // An archive of a fresh starter project named "Sample.brevastol", with a note beside it.
    void writeProjectArchive(const QString &resource)
    {
        // Staging lies under root but outside target and temporary, so the checks that those two
        // are empty don't see it.
        const QString staging = root.filePath(QStringLiteral("staging/Sample.brevastol"));
        BrevastolProject::create(staging, QStringLiteral("Sample"), QStringLiteral("com.example.Sample"));
        // An entry is a path, its contents and a link target. The note comes first, so a copy
        // can't simply take the first entry for the project.
        QList<ExampleLibraryArchive::Entry> entries{{QStringLiteral("ReadMe.txt"), "Beside the project.", {}}};
        entries.append(ExampleLibraryArchive::entriesOf(staging));
        ExampleLibraryArchive::write(archivePath(resource), entries);
    }

    QString archivePath(const QString &resource) const { return QDir(resources).filePath(resource + QStringLiteral(".zip")); }

    // Only names with this prefix count, so the pattern has to match what the copy calls its
    // working folder. The search is in temporary, whatever TMPDIR says at that moment.
    QStringList leftovers() const
    {
        return QDir(temporary).entryList({QStringLiteral("brevastol-example-*")},
                                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString copy(const ExampleLibrary::Example &example, const QString &name)
    {
        // The identifier is the name without its spaces: "Corner Shop" gives
        // com.example.CornerShop. QString(name) makes a copy because remove changes the string it
        // is called on.
        return ExampleLibrary::makeCopy(example, name, QStringLiteral("com.example.") + QString(name).remove(QLatin1Char(' ')),
                                        target, resources);
    }

    // The failure's message and technical detail; fails the test when nothing was thrown.
    std::pair<QString, QString> failureOf(const ExampleLibrary::Example &example, const QString &name)
    {
        try {
            copy(example, name);
        } catch (const BrevastolError &error) {
            // An absent detail becomes an empty string, so callers can test it with isEmpty or
            // contains.
            return {error.message(), error.technicalDetail().value_or(QString())};
        }
        // ADD_FAILURE records the failure and carries on; the fatal macros contain a plain return
        // and can't be used in a function that returns a value.
        ADD_FAILURE() << "the copy did not fail";
        return {};
    }
};

} // namespace

TEST(ExampleLibraryRows, listTheTwoExamplesInOrderWithTheirTiles)
{
    const QList<ExampleLibrary::Example> &examples = ExampleLibrary::examples();
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(examples.size(), 2);
    EXPECT_EQ(examples[0].resource, QStringLiteral("HarbourSupply"));
    EXPECT_EQ(examples[0].name, QStringLiteral("Harbour Supply"));
    EXPECT_EQ(examples[0].summary, QStringLiteral("A ship chandler — the example everything else is photographed from."));
    // Only the start of the contents text is pinned, here and for the second example, so the
    // wording after it is free to change.
    EXPECT_TRUE(examples[0].contents.startsWith(QStringLiteral("7 tables · 11 windows · 7 reports · 79 scripts · 7,628 invoices")));
    EXPECT_EQ(examples[0].symbol, QStringLiteral("shippingbox.fill"));
    EXPECT_EQ(examples[0].color, QStringLiteral("#2F6BFF"));
    EXPECT_EQ(examples[1].resource, QStringLiteral("Benchmark"));
    EXPECT_EQ(examples[1].name, QStringLiteral("Benchmark"));
    EXPECT_EQ(examples[1].summary, QStringLiteral("Brevastol measuring itself, and showing the numbers."));
    EXPECT_TRUE(examples[1].contents.startsWith(QStringLiteral("22 measurements over the language, the database and the bridge")));
    EXPECT_EQ(examples[1].symbol, QStringLiteral("speedometer"));
    EXPECT_EQ(examples[1].color, QStringLiteral("#3D4A5C"));
}

TEST(ExampleLibraryRows, compareHashAndRoundTripOverAllSixFields)
{
    const ExampleLibrary::Example base = ExampleLibrary::examples().at(0);
    EXPECT_EQ(ExampleLibrary::Example::fromJson(base.toJson()), base);
    QSet<ExampleLibrary::Example> set;
    set.insert(base);
    // Changes one field at a time through a pointer to member. A field left out of the comparison
    // would leave the changed example equal to base and fail here. A seventh string field would
    // have to be added to this list by hand.
    for (QString ExampleLibrary::Example::*field :
         {&ExampleLibrary::Example::resource, &ExampleLibrary::Example::name, &ExampleLibrary::Example::summary,
          &ExampleLibrary::Example::contents, &ExampleLibrary::Example::symbol, &ExampleLibrary::Example::color}) {
        ExampleLibrary::Example changed = base;
        changed.*field += QStringLiteral("!");
        EXPECT_NE(changed, base);
        EXPECT_FALSE(set.contains(changed));
    }
    // The object has a number where a string belongs and lacks the other five fields, so reading
    // it has to throw and not return a half-filled example.
    EXPECT_THROW(ExampleLibrary::Example::fromJson(QJsonObject{{QStringLiteral("resource"), 3}}), BrevastolError);
}

TEST_F(ExampleLibraryTest, copyCarriesTheNameAndIdentifierAndLeavesNoTemporaryFolder)
{
    writeProjectArchive(QStringLiteral("HarbourSupply"));
    // Read before the copy, so the last check can show that the archive was left byte for byte as
    // it was.
    const QByteArray archive = bytesOf(archivePath(QStringLiteral("HarbourSupply")));
    const QString made = ExampleLibrary::makeCopy(harbourSupply(), QStringLiteral("Corner Shop"),
                                                  QStringLiteral("com.example.CornerShop"), target, resources);
    EXPECT_EQ(made, QDir(target).filePath(QStringLiteral("Corner Shop.brevastol")));
    // The archived project is called Sample with com.example.Sample, so the values read back show
    // that the settings were rewritten and not just the folder renamed.
    const BrevastolProject project = BrevastolProject::open(made);
    EXPECT_EQ(project.settings.name, QStringLiteral("Corner Shop"));
    EXPECT_EQ(project.settings.bundleIdentifier, QStringLiteral("com.example.CornerShop"));
    // Only the project moves; what lies beside it in the archive goes with the temporary folder.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Corner Shop.brevastol")});
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    EXPECT_EQ(bytesOf(archivePath(QStringLiteral("HarbourSupply"))), archive);
}

TEST_F(ExampleLibraryTest, aSecondCopyUnderTheSameNameIsRefusedBeforeAnythingIsUnpacked)
{
    writeProjectArchive(QStringLiteral("HarbourSupply"));
    copy(harbourSupply(), QStringLiteral("Corner Shop"));
    // A damaged archive would answer that it could not be unpacked, had it been tried.
    QFile archive(archivePath(QStringLiteral("HarbourSupply")));
    // The first copy needed a sound archive, so the damage is done only after it.
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archive.write("not a zip archive");
    archive.close();
    const auto [message, detail] = failureOf(harbourSupply(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(message, QStringLiteral("“Corner Shop.brevastol” already exists here."));
    EXPECT_EQ(BrevastolProject::open(QDir(target).filePath(QStringLiteral("Corner Shop.brevastol"))).settings.name,
              QStringLiteral("Corner Shop"));
}

TEST_F(ExampleLibraryTest, twoCopiesAreIndependentOfEachOtherAndOfTheArchive)
{
    writeProjectArchive(QStringLiteral("HarbourSupply"));
    const QByteArray archive = bytesOf(archivePath(QStringLiteral("HarbourSupply")));
    const QString first = copy(harbourSupply(), QStringLiteral("First"));
    const QString second = copy(harbourSupply(), QStringLiteral("Second"));
    BrevastolProject changed = BrevastolProject::open(first);
    changed.settings.version = QStringLiteral("9.9");
    changed.applicationScripts.insert(QStringLiteral("extra.js"), QStringLiteral("log(1);"));
    changed.save();
    // Opened only after the first copy was changed and saved, so any file the two shared would
    // show the change.
    const BrevastolProject other = BrevastolProject::open(second);
    EXPECT_EQ(other.settings.name, QStringLiteral("Second"));
    EXPECT_NE(other.settings.version, QStringLiteral("9.9"));
    EXPECT_FALSE(other.applicationScripts.contains(QStringLiteral("extra.js")));
    EXPECT_EQ(bytesOf(archivePath(QStringLiteral("HarbourSupply"))), archive);
}

TEST_F(ExampleLibraryTest, aMissingArchiveNamesItsExample)
{
    // Only the other example gets an archive: the resource folder exists and isn't empty, and the
    // failure is about Benchmark alone.
    writeProjectArchive(QStringLiteral("HarbourSupply"));
    EXPECT_FALSE(benchmark().archiveURL(resources).has_value());
    EXPECT_EQ(harbourSupply().archiveURL(resources), archivePath(QStringLiteral("HarbourSupply")));
    EXPECT_EQ(failureOf(benchmark(), QStringLiteral("Mine")).first,
              QStringLiteral("The example “Benchmark” is missing from this build of Brevastol."));
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ExampleLibraryTest, anArchiveWithoutAProjectFolderLeavesNothingBehind)
{
    // Neither folder may count as a project: "Project/" holds a project.json but lacks the
    // extension, and "Other.Brevastol/" has it with a capital B.
    ExampleLibraryArchive::write(archivePath(QStringLiteral("Benchmark")),
                                 {{QStringLiteral("Project/"), {}, {}},
                                  {QStringLiteral("Project/project.json"), "{}", {}},
                                  {QStringLiteral("Other.Brevastol/"), {}, {}}});
    EXPECT_EQ(failureOf(benchmark(), QStringLiteral("Mine")).first, QStringLiteral("The example archive holds no project."));
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ExampleLibraryTest, aDamagedArchiveGivesLibarchivesReason)
{
    writeProjectArchive(QStringLiteral("Benchmark"));
    QByteArray bytes = bytesOf(archivePath(QStringLiteral("Benchmark")));
    // XOR with a value other than zero changes every byte and keeps the length. The "PK" that
    // starts a zip file, 0x50 0x4B, becomes 0x0A 0x11, so the format is no longer recognised.
    for (qsizetype index = 0; index < bytes.size(); ++index)
        bytes[index] = char(bytes[index] ^ 0x5A);
    QFile file(archivePath(QStringLiteral("Benchmark")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const auto [message, detail] = failureOf(benchmark(), QStringLiteral("Mine"));
    EXPECT_EQ(message, QStringLiteral("The example could not be unpacked."));
    // Only the presence of a reason is checked, not its wording.
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_TRUE(QDir(target).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ExampleLibraryTest, entriesThatLeadOutsideAreRefusedAndNothingLandsOutside)
{
    struct Case {
        const char *what;
        ExampleLibraryArchive::Entry entry;
    };
    // Counted from an unpacking folder directly inside temporary, the first path goes into
    // Evil.brevastol, back out, and up once more to temporary/escaped.txt. The relative link
    // starts in Evil.brevastol, so its three steps up reach root/escaped.txt. The two absolute
    // cases name that same file.
    const QList<Case> cases{
        {"climbs with ..", {QStringLiteral("Evil.brevastol/../../escaped.txt"), "out", {}}},
        {"absolute path", {root.filePath(QStringLiteral("escaped.txt")), "out", {}}},
        {"link outside", {QStringLiteral("Evil.brevastol/escaped.txt"), {}, QStringLiteral("../../../escaped.txt")}},
        {"absolute link", {QStringLiteral("Evil.brevastol/escaped.txt"), {}, root.filePath(QStringLiteral("escaped.txt"))}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.what);
        // The project folder itself is in order, so the refusal has to come from the second entry
        // and not from a missing project. Each round writes over the archive of the round before.
        ExampleLibraryArchive::write(archivePath(QStringLiteral("Benchmark")),
                                     {{QStringLiteral("Evil.brevastol/"), {}, {}}, item.entry});
        const auto [message, detail] = failureOf(benchmark(), QStringLiteral("Mine"));
        EXPECT_EQ(message, QStringLiteral("The example could not be unpacked."));
        EXPECT_TRUE(detail.contains(QStringLiteral("leads outside"))) << detail.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("escaped.txt"))));
        EXPECT_FALSE(QFileInfo::exists(temporary + QStringLiteral("/escaped.txt")));
        EXPECT_TRUE(QDir(target).isEmpty());
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(ExampleLibraryTest, aLinkThatStaysInsideIsKept)
{
    // Called for the staged project it leaves behind; the archive it writes is replaced below.
    writeProjectArchive(QStringLiteral("Benchmark"));
    QList<ExampleLibraryArchive::Entry> entries =
        ExampleLibraryArchive::entriesOf(root.filePath(QStringLiteral("staging/Sample.brevastol")));
    // The target is relative to the link's own folder, so it stays within the project and still
    // fits after Sample.brevastol has become Linked.brevastol.
    entries.append({QStringLiteral("Sample.brevastol/settings-link.json"), {}, QStringLiteral("project.json")});
    ExampleLibraryArchive::write(archivePath(QStringLiteral("Benchmark")), entries);
    const QString made = copy(benchmark(), QStringLiteral("Linked"));
    EXPECT_TRUE(QFileInfo(made + QStringLiteral("/settings-link.json")).isSymLink());
}

// The temporary folder often lies on another file system than the developer's folder:
// the move then copies and deletes.
TEST_F(ExampleLibraryTest, theMoveCopiesAcrossFileSystems)
{
    struct stat here {};
    struct stat shm {};
    // The order matters: the device numbers mean something only once both stat calls have
    // succeeded. The test is skipped when /dev/shm is absent, on the same device as the target, or
    // not writable.
    if (stat(QFile::encodeName(target).constData(), &here) != 0 || stat("/dev/shm", &shm) != 0
        || here.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move across";
    QTemporaryDir other(QStringLiteral("/dev/shm/example-library-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    // Replaces the folder chosen in SetUp, so the end of this test looks into other instead of
    // calling leftovers(). TearDown still restores the value from before the test.
    qputenv("TMPDIR", QFile::encodeName(other.path()));
    writeProjectArchive(QStringLiteral("HarbourSupply"));
    const QString made = copy(harbourSupply(), QStringLiteral("Across"));
    EXPECT_EQ(BrevastolProject::open(made).settings.name, QStringLiteral("Across"));
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}

TEST(ExampleLibraryArchive, sameEntriesGiveTheSameBytes)
{
    TemporaryFolder folder;
    const QList<ExampleLibraryArchive::Entry> entries{{QStringLiteral("A.brevastol/"), {}, {}},
                                                      {QStringLiteral("A.brevastol/x.txt"), "x", {}}};
    ExampleLibraryArchive::write(folder.filePath(QStringLiteral("1.zip")), entries);
    ExampleLibraryArchive::write(folder.filePath(QStringLiteral("2.zip")), entries);
    EXPECT_EQ(bytesOf(folder.filePath(QStringLiteral("1.zip"))), bytesOf(folder.filePath(QStringLiteral("2.zip"))));
    // Two files that could not be read would also compare equal, so one of them has to hold
    // something.
    EXPECT_FALSE(bytesOf(folder.filePath(QStringLiteral("1.zip"))).isEmpty());
}
