/*
 * Drives the backup service against a real database session in a temporary folder, while the
 * clock, the time zone and the keyring are replaced by values the tests control. The fixture
 * inserts three customers and builds one service; a test then changes settings, time or password,
 * runs a backup and compares the packages on disk, the settings file and the flag for unsaved-up
 * changes. The settings file is what carries state from one service object to the next, whereas
 * the change flag starts unset in a new object. The last test leaves the fixture aside and talks
 * to the desktop's Secret Service.
 */
#include "BackupTestSupport.h"
#include "Data/Backups/BackupPassword.h"
#include "Data/Backups/BackupService.h"
#include "Data/Backups/DatabaseBackup.h"
#include "SessionTestSupport.h"
#include "Support/BrevastolError.h"
#include "Support/SecretStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::SessionFile;

namespace {

const QString shop = QStringLiteral("com.example.Shop");

// Parses an ISO time with milliseconds, such as 2025-03-10T09:15:30.000Z, and returns it in UTC. A
// text that cannot be parsed gives an invalid QDateTime rather than an error, so a mistyped
// constant shows up only in later comparisons.
QDateTime at(const char *isoText)
{
    return QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toUTC();
}

// The keyring item as the service sees it; it can be told to refuse.
struct FakeKeyring {
    // Without a value there is no item in the keyring. Tests set this directly to act as a user
    // who stored a password earlier.
    std::optional<QString> stored;
    // Affects storing and removing but not reading, so a test can still look at what survived a
    // refusal.
    bool refuses = false;

    BackupService::PasswordKeeper keeper()
    {
        // The functions are given in the order read, store, remove. They capture this object by
        // pointer, so a test can change the fields after the service has been built, and the
        // object must outlive every service that holds them.
        return {[this] { return stored; },
                [this](const QString &password) {
                    if (refuses)
                        throw BrevastolError(QStringLiteral("The backup password could not be stored in the keyring: %@"),
                                             {QStringLiteral("refused")});
                    // Storing an empty password has the same effect as removing the item, so an
                    // empty text is never held as a password.
                    stored = password.isEmpty() ? std::nullopt : std::optional(password);
                },
                [this] {
                    if (refuses)
                        throw BrevastolError(QStringLiteral("The backup password could not be removed from the keyring: %@"),
                                             {QStringLiteral("refused")});
                    stored.reset();
                }};
    }
};

class BackupServiceTest : public ::testing::Test {
protected:
    // The service comes last because its environment points at the folder, the clock and the
    // keyring, and because it needs the open session. The rows give each backup something to
    // count.
    BackupServiceTest()
    {
        session = file.open();
        for (const char *name : {"Ada", "Grace", "Linus"})
            test::insertRow(session->connection(), QStringLiteral("Customer"), {{QStringLiteral("name"), SQLiteValue::text(QString::fromLatin1(name))}});
        service = std::make_shared<BackupService>(session, shop, QStringLiteral("2.1"), environment());
    }

    BackupService::Environment environment()
    {
        BackupService::Environment environment;
        environment.standardFolder = place(QStringLiteral("Data/com.example.Shop/Backups"));
        environment.applicationBundle = place(QStringLiteral("Shop.app"));
        // Reads the fixture's clock at each call instead of copying it, so a test moves the
        // service's time by assigning to the member.
        environment.now = [this] { return clock; };
        environment.timeZone = QTimeZone::utc();
        environment.passwords = keyring.keeper();
        return environment;
    }

    QString place(const QString &name) const { return folder.filePath(name); }
    // Accepts both folders and plain files with the extension, sorted by name so that whole lists
    // can be compared. A folder that does not exist gives an empty list.
    QStringList packagesIn(const QString &path) const
    {
        return QDir(path).entryList({QStringLiteral("*.brevastolbackup")}, QDir::Dirs | QDir::Files, QDir::Name);
    }
    QByteArray settingsBytes() const { return test::fileContents(service->settingsFilePath()); }
    // Makes the backups of the service's chosen folder fail: its path leads through a file.
    void breakChosenFolder()
    {
        folder.writeFile(QStringLiteral("unplugged"), "a file, not a disk");
        // Starts from the current settings so that a number of packages to keep, set earlier by
        // the test, survives. The path is written directly because useFolder refuses one that
        // leads through a file and would record nothing.
        BackupService::Settings settings = service->settings();
        settings.folderPath = place(QStringLiteral("unplugged/Backups"));
        service->setSettings(settings);
    }

    // Members are destroyed in reverse order, so the folder must stay first and the service last:
    // the service goes before the keyring and clock its functions point to, and the files go after
    // everything that may have them open.
    test::TemporaryFolder folder;
    SessionFile file{test::shopSchema()};
    std::shared_ptr<DatabaseSession> session;
    FakeKeyring keyring;
    QDateTime clock = at("2025-03-10T09:15:30.000Z");
    std::shared_ptr<BackupService> service;
};

// Runs the action and returns the unfilled message format of the BrevastolError it throws, or a
// fixed text when it returns normally. That lets a table of cases hold one expected string for
// success and failure alike. Exceptions of other types pass through and fail the test.
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishFormat();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

// MARK: The settings file

TEST_F(BackupServiceTest, SettingsFileIsWrittenByteForByte)
{
    BackupService::Settings settings(false, 3, QStringLiteral("/media/usb/Backups"));
    // Dates are written as seconds since the start of 2001 in UTC. From there to 2025 are 24 years
    // with 6 leap days, 8766 days or 757382400 seconds, and the 250 milliseconds add .25.
    settings.lastAutomaticBackup = at("2025-01-01T00:00:00.250Z");
    settings.lastFallbackReason = QStringLiteral("The disk /media/usb is gone.");
    service->setSettings(settings);
    EXPECT_EQ(settingsBytes(), QByteArray("{\n"
                                          "  \"folderPath\" : \"\\/media\\/usb\\/Backups\",\n"
                                          "  \"isAutomatic\" : false,\n"
                                          "  \"keep\" : 3,\n"
                                          "  \"lastAutomaticBackup\" : 757382400.25,\n"
                                          "  \"lastFallbackReason\" : \"The disk \\/media\\/usb is gone.\"\n"
                                          "}"));
    EXPECT_EQ(service->settings(), settings);
    EXPECT_EQ(service->settingsFilePath(), place(QStringLiteral("Data/com.example.Shop/backup-settings.json")));

    // Optional settings without a value leave their key out altogether instead of writing null,
    // which is why just two keys remain. The shorter content also shows that no tail of the
    // previous file stays behind.
    service->setSettings(BackupService::Settings());
    EXPECT_EQ(settingsBytes(), QByteArray("{\n  \"isAutomatic\" : true,\n  \"keep\" : 10\n}"));
    // Replaced whole: nothing is left beside it.
    EXPECT_EQ(QDir(place(QStringLiteral("Data/com.example.Shop"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("backup-settings.json")});
}

TEST_F(BackupServiceTest, SettingsFilesAreReadOrTheDefaultsApply)
{
    const BackupService::Settings defaults;
    // Builds the default settings with one number changed, so a case also checks that the keys
    // missing from its file take their defaults.
    const auto keep = [](std::int64_t count) {
        BackupService::Settings settings;
        settings.keep = count;
        return settings;
    };
    BackupService::Settings elsewhere;
    elsewhere.folderPath = QStringLiteral("/srv/backups");
    BackupService::Settings stamped;
    // One and a half seconds after the start of 2001, the value that 1.5 in a file stands for.
    stamped.lastAutomaticBackup = at("2001-01-01T00:00:01.500Z");
    // Each case is the raw content of a settings file and what must be read from it. A wrong type,
    // broken JSON or a date out of range leads to the defaults and not to an exception. Whole
    // decimals such as 4.0 count as integers, while 2.5 does not.
    const QList<std::tuple<const char *, QByteArray, BackupService::Settings>> cases = {
        {"only keep", R"({"keep": 3})", keep(3)},
        {"keep as text", R"({"keep": "3"})", defaults},
        {"keep with a fraction", R"({"keep": 2.5})", defaults},
        {"keep written as a whole decimal", R"({"keep": 4.0})", keep(4)},
        {"keep null counts as absent", R"({"keep": null})", defaults},
        {"negative keep is kept as written", R"({"keep": -2})", keep(-2)},
        {"isAutomatic as a number", R"({"isAutomatic": 1})", defaults},
        {"slash unescaped", R"({"folderPath": "/srv/backups"})", elsewhere},
        {"slash escaped", R"({"folderPath": "\/srv\/backups"})", elsewhere},
        {"folder as a number", R"({"folderPath": 7})", defaults},
        {"date with a fraction", R"({"lastAutomaticBackup": 1.5})", stamped},
        {"date as text", R"({"lastAutomaticBackup": "yesterday"})", defaults},
        {"date beyond every calendar", R"({"lastAutomaticBackup": 1e300})", defaults},
        {"reason as a list", R"({"lastFallbackReason": []})", defaults},
        {"unknown keys are ignored", R"({"keep": 7, "colour": "blue"})", keep(7)},
        {"an array", "[1, 2]", defaults},
        {"not JSON", "{keep: 3", defaults},
        {"empty", "", defaults},
    };
    for (const auto &[name, bytes, expected] : cases) {
        SCOPED_TRACE(name);
        // The file is replaced behind the back of the same service object, so the settings must be
        // read from disk again at each call; a remembered copy would fail from the second case on.
        folder.writeFile(QStringLiteral("Data/com.example.Shop/backup-settings.json"), bytes);
        EXPECT_EQ(service->settings(), expected);
    }
}

TEST_F(BackupServiceTest, FirstStartCreatesNothingUntilSomethingIsWritten)
{
    EXPECT_EQ(service->settings(), BackupService::Settings());
    EXPECT_EQ(service->chosenFolder(), service->standardFolder());
    EXPECT_TRUE(service->list().isEmpty());
    // Must follow the three reads above: it shows that asking for settings, folder or list does
    // not create directories as a side effect.
    EXPECT_FALSE(QFileInfo::exists(place(QStringLiteral("Data"))));
    EXPECT_FALSE(service->hasChangesSinceLastBackup());
    service->noteChange();
    EXPECT_TRUE(service->hasChangesSinceLastBackup());
}

TEST_F(BackupServiceTest, DatedNamesFollowTheClockInTheLocalZone)
{
    // The fraction is cut off and not rounded: 07.900 seconds become 07.
    EXPECT_EQ(service->datedName(at("2025-03-09T14:05:07.900Z")), QStringLiteral("2025-03-09-140507.brevastolbackup"));
    BackupService::Environment newYork = service->environment();
    newYork.timeZone = QTimeZone("America/New_York");
    service->setEnvironment(newYork);
    // Summer time began at two in the morning that day.
    EXPECT_EQ(service->datedName(at("2025-03-09T14:05:07.000Z")), QStringLiteral("2025-03-09-100507.brevastolbackup"));
    // In January the zone is five hours behind UTC, so three in the morning becomes ten in the
    // evening of the day before, and the name falls in the previous year. On the March day above
    // the difference is four hours, 14:05 to 10:05.
    EXPECT_EQ(service->datedName(at("2025-01-01T03:00:00.000Z")), QStringLiteral("2024-12-31-220000.brevastolbackup"));
}

// MARK: Folders

TEST_F(BackupServiceTest, UseFolderChecksTheFolderAndRecordsIt)
{
    const QString bundleRefusal = QStringLiteral("That folder is inside the application itself, which is signed and read-only.");
    const QString databaseRefusal = QStringLiteral("That is the folder the database file itself is in. Anywhere else — a subfolder of it will do, and another disk is better.");
    // Expected for /proc/self, a directory the Linux kernel provides and in which nobody can
    // create files. A folder with its write permission taken away would not do, since root can
    // write there all the same.
    const QString unwritable = QStringLiteral("Nothing can be written to that folder, so backups would not arrive there.");
    folder.writeFile(QStringLiteral("a-file"), "x");
    const QString databaseFolder = QFileInfo(file.path()).absolutePath();
    // Paths are compared after they are tidied, and by whole components:
    // Other/../Shop.app/./Contents is inside the bundle, while Shop.app-copies is only a neighbour
    // with the same beginning. The database's own folder is refused, but a subfolder of it is
    // accepted.
    const QList<std::tuple<const char *, QString, QString>> cases = {
        {"the bundle itself", place(QStringLiteral("Shop.app")), bundleRefusal},
        {"inside the bundle", place(QStringLiteral("Shop.app/Contents/Backups")), bundleRefusal},
        {"inside, written untidily", place(QStringLiteral("Other/../Shop.app/./Contents")), bundleRefusal},
        {"a sibling that merely starts alike", place(QStringLiteral("Shop.app-copies")), QStringLiteral("(no failure)")},
        {"the database's folder", databaseFolder, databaseRefusal},
        {"the database's folder with a trailing slash", databaseFolder + QLatin1Char('/'), databaseRefusal},
        {"a subfolder of the database's folder", databaseFolder + QStringLiteral("/Copies"), QStringLiteral("(no failure)")},
        {"below a file", place(QStringLiteral("a-file/Backups")), QStringLiteral("The folder “%@” could not be created.")},
        {"a folder nothing can be written to", QStringLiteral("/proc/self"), unwritable},
    };
    for (const auto &[name, path, expected] : cases) {
        SCOPED_TRACE(name);
        // Carries over the folder the last accepted case recorded. A refused case therefore proves
        // that an earlier choice and its reason both stay as they were.
        BackupService::Settings before = service->settings();
        before.lastFallbackReason = QStringLiteral("an older reason");
        service->setSettings(before);
        EXPECT_EQ(failureOf([&] { service->useFolder(path); }), expected);
        const BackupService::Settings after = service->settings();
        if (expected == QStringLiteral("(no failure)")) {
            EXPECT_EQ(after.folderPath, QDir::cleanPath(path));
            EXPECT_EQ(service->chosenFolder(), QDir::cleanPath(path));
            EXPECT_FALSE(after.lastFallbackReason) << "a new folder forgets why the last one failed";
            EXPECT_TRUE(QFileInfo(path).isDir());
            // The check for a writable folder leaves no probe file behind.
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("/.brevastol-write-test")));
        } else {
            EXPECT_EQ(after, before);
        }
    }

    // The standard folder itself is recorded as no choice: the file lacks the key.
    service->useFolder(service->standardFolder() + QStringLiteral("/"));
    // The trailing slash must not matter here either. Leaving the path out means that the settings
    // follow the standard folder instead of pinning its present location.
    EXPECT_FALSE(service->settings().folderPath);
    EXPECT_FALSE(settingsBytes().contains("folderPath"));
    EXPECT_EQ(service->chosenFolder(), service->standardFolder());
}

// MARK: Backing up and rotation

TEST_F(BackupServiceTest, BackUpUsesTheChosenFolderTheStoredPasswordAndRotates)
{
    // Sets the flag first, so that finding it unset after the backup is the work of backUp and not
    // the initial state.
    service->noteChange();
    const DatabaseBackup::Info first = service->backUp();
    EXPECT_FALSE(service->hasChangesSinceLastBackup());
    EXPECT_EQ(first.url, service->standardFolder() + QStringLiteral("/2025-03-10-091530.brevastolbackup"));
    // A lower bound for the three customers of the fixture; the test does not fix what else may be
    // counted.
    EXPECT_GE(first.recordCount, 3);
    EXPECT_EQ(first.applicationIdentifier, shop);
    EXPECT_EQ(first.applicationVersion, QStringLiteral("2.1"));
    EXPECT_FALSE(first.needsPassword);

    // The user's own password protects what follows, unless the caller gives one.
    keyring.stored = QStringLiteral("correct horse");
    // Dated names have a resolution of one second, so the clock has to move on before each backup
    // to give it a name of its own.
    clock = clock.addSecs(1);
    const DatabaseBackup::Info second = service->backUp();
    EXPECT_TRUE(second.needsPassword);
    EXPECT_TRUE(service->opens(second.url, QStringLiteral("correct horse")));
    EXPECT_FALSE(service->opens(second.url, QStringLiteral("wrong")));
    clock = clock.addSecs(1);
    // Without a path the package gets a dated name in the chosen folder. The password given here
    // replaces the one in the keyring; it is not accepted in addition to it.
    const DatabaseBackup::Info given = service->backUp(std::nullopt, QStringLiteral("given"));
    EXPECT_TRUE(service->opens(given.url, QStringLiteral("given")));
    EXPECT_FALSE(service->opens(given.url, QStringLiteral("correct horse")));

    // Listing both folders, each package once, newest first; protected ones as placeholders.
    service->useFolder(place(QStringLiteral("Elsewhere")));
    clock = clock.addSecs(1);
    // With the keyring empty again the next package is unprotected, so the list holds packages of
    // both kinds.
    keyring.stored.reset();
    const DatabaseBackup::Info elsewhere = service->backUp();
    EXPECT_EQ(QFileInfo(elsewhere.url).absolutePath(), place(QStringLiteral("Elsewhere")));
    QStringList listed;
    for (const DatabaseBackup::Info &info : service->list())
        listed.append(info.name() + (info.needsPassword ? QStringLiteral(" (protected)") : QString()));
    // Three packages lie in the standard folder and one in Elsewhere; changing the folder does not
    // hide the earlier ones.
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(listed.first(), QStringLiteral("2025-03-10-091533.brevastolbackup"));
    EXPECT_TRUE(listed.contains(QStringLiteral("2025-03-10-091531.brevastolbackup (protected)")));
}

TEST_F(BackupServiceTest, RotationKeepsTheNewestOfThisApplicationOnly)
{
    const QString chosen = place(QStringLiteral("Chosen"));
    QStringList written;
    // Twelve is two more than the default of ten packages to keep. The index is padded to two
    // digits so that the order by name is also the order of writing, copy-00 to copy-11.
    for (int index = 0; index < 12; ++index) {
        const QString path = chosen + QStringLiteral("/copy-%1.brevastolbackup").arg(index, 2, 10, QLatin1Char('0'));
        service->backUp(path);
        written.append(QFileInfo(path).fileName());
    }
    EXPECT_EQ(packagesIn(chosen).size(), 12) << "a backup to a given place rotates nothing";

    // Another application's package in the same folder is not this one's to remove.
    DatabaseBackup::write(session->connection(), chosen + QStringLiteral("/neighbour.brevastolbackup"), std::nullopt,
                          QStringLiteral("com.example.Other"), QStringLiteral("1"), 1, std::nullopt);
    service->rotate(chosen);
    // Twelve less ten leaves two to remove, copy-00 and copy-01. The neighbour is not counted
    // among the ten, so eleven packages remain in the folder.
    QStringList expected = written.mid(2);
    expected.append(QStringLiteral("neighbour.brevastolbackup"));
    expected.sort();
    EXPECT_EQ(packagesIn(chosen), expected);

    // Zero and negative numbers still keep one package, so a strange setting cannot empty the
    // folder. On the second pass copy-11 is the only one of this application left, and it must
    // survive again.
    for (const std::int64_t keep : {std::int64_t(0), std::int64_t(-5)}) {
        SCOPED_TRACE(keep);
        BackupService::Settings settings;
        settings.keep = keep;
        service->setSettings(settings);
        service->rotate(chosen);
        EXPECT_EQ(packagesIn(chosen), (QStringList{written.last(), QStringLiteral("neighbour.brevastolbackup")}));
    }

    // A dated backup into the chosen folder rotates it.
    BackupService::Settings settings;
    // With one package to keep, the new dated backup stays and copy-11 goes, which shows that
    // backUp rotates after it has written.
    settings.keep = 1;
    settings.folderPath = chosen;
    service->setSettings(settings);
    service->backUp();
    EXPECT_EQ(packagesIn(chosen), (QStringList{QStringLiteral("2025-03-10-091530.brevastolbackup"),
                                              QStringLiteral("neighbour.brevastolbackup")}));
}

TEST_F(BackupServiceTest, AFailedBackUpChangesNothing)
{
    // The flag must be set before the failure, or the check that it is still set would prove
    // nothing.
    service->noteChange();
    breakChosenFolder();
    EXPECT_NE(failureOf([&] { service->backUp(); }), QStringLiteral("(no failure)"));
    EXPECT_TRUE(service->hasChangesSinceLastBackup());
    // A backup asked for by the caller reports its failure and does not turn to the standard
    // folder, as the automatic one does.
    EXPECT_TRUE(packagesIn(service->standardFolder()).isEmpty());
}

// MARK: The automatic backup

TEST_F(BackupServiceTest, AutomaticBackupIsMadeOnlyWhenDue)
{
    // One call on a given day: whether the backup is switched on, whether data changed, the last
    // stamp, the time of the call, the time zone, and whether a package is expected. It is due
    // when it is on, something changed, and the local day of the call lies after that of the stamp
    // or there is no stamp.
    struct Case {
        const char *name;
        bool isAutomatic;
        bool changed;
        std::optional<QDateTime> last;
        QDateTime now;
        const char *zone;
        bool backs;
    };
    // Days are compared in the local zone and not by elapsed time. Two minutes across midnight are
    // enough, while almost 24 hours within one day are not. In Berlin, one hour ahead of UTC in
    // early March, 23:30 and 00:30 UTC are 00:30 and 01:30 of the same day. A stamp later than the
    // call on the same day does not make a backup due.
    const QList<Case> cases = {
        {"switched off", false, true, std::nullopt, at("2025-03-10T12:00:00.000Z"), "UTC", false},
        {"nothing changed, even on a new day", true, false, at("2025-03-09T12:00:00.000Z"), at("2025-03-10T12:00:00.000Z"), "UTC", false},
        {"first ever", true, true, std::nullopt, at("2025-03-10T12:00:00.000Z"), "UTC", true},
        {"earlier the same day", true, true, at("2025-03-10T00:00:01.000Z"), at("2025-03-10T23:59:59.000Z"), "UTC", false},
        {"a minute past midnight", true, true, at("2025-03-09T23:59:00.000Z"), at("2025-03-10T00:01:00.000Z"), "UTC", true},
        {"the same local day across UTC midnight", true, true, at("2025-03-09T23:30:00.000Z"), at("2025-03-10T00:30:00.000Z"), "Europe/Berlin", false},
        {"a later stamp on the same day", true, true, at("2025-03-10T18:00:00.000Z"), at("2025-03-10T08:00:00.000Z"), "UTC", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty folder, since packages are counted below, and a new service,
        // since a change noted in an earlier case would otherwise still be pending.
        QDir(service->standardFolder()).removeRecursively();
        service = std::make_shared<BackupService>(session, shop, QStringLiteral("2.1"), environment());
        BackupService::Environment zoned = service->environment();
        zoned.timeZone = QTimeZone(c.zone);
        service->setEnvironment(zoned);
        BackupService::Settings settings;
        settings.isAutomatic = c.isAutomatic;
        settings.lastAutomaticBackup = c.last;
        service->setSettings(settings);
        if (c.changed)
            service->noteChange();

        const std::optional<DatabaseBackup::Info> made = service->backUpAutomaticallyIfDue(c.now);
        EXPECT_EQ(made.has_value(), c.backs);
        EXPECT_EQ(packagesIn(service->standardFolder()).size(), c.backs ? 1 : 0);
        if (c.backs) {
            EXPECT_EQ(service->settings().lastAutomaticBackup, c.now);
            EXPECT_FALSE(service->hasChangesSinceLastBackup());
        } else {
            // A call that is not due leaves the settings alone, including the stamp; moving it
            // would put off the next backup.
            EXPECT_EQ(service->settings(), settings);
        }
    }
}

// Each run builds a new service, as a restart of the application would, so the day of the last
// backup can be known only from the settings file. The second run on 10 March must find the stamp
// of the first and do nothing, which gives 1, 1 and 2 packages after the three runs.
TEST_F(BackupServiceTest, TwoRunsOnOneDayMakeOneAutomaticBackup)
{
    const QList<std::pair<const char *, bool>> runs = {
        {"2025-03-10T08:00:00.000Z", true}, {"2025-03-10T17:00:00.000Z", false}, {"2025-03-11T07:30:00.000Z", true}};
    int expected = 0;
    for (const auto &[quit, backs] : runs) {
        SCOPED_TRACE(quit);
        clock = at(quit);
        auto run = std::make_shared<BackupService>(session, shop, QStringLiteral("2.1"), environment());
        run->noteChange();
        EXPECT_EQ(run->backUpAutomaticallyIfDue(clock).has_value(), backs);
        expected += backs ? 1 : 0;
        EXPECT_EQ(packagesIn(run->standardFolder()).size(), expected);
    }
}

TEST_F(BackupServiceTest, AnUnreachableChosenFolderFallsBackToTheStandardFolder)
{
    // Packages already in the standard folder: only that folder is rotated.
    BackupService::Settings settings;
    // Both packages below are written to a given path, which does not rotate. The fallback then
    // adds a third, and keeping two removes the package named older.
    settings.keep = 2;
    service->setSettings(settings);
    for (const char *name : {"older", "old"})
        service->backUp(service->standardFolder() + QLatin1Char('/') + QLatin1String(name) + DatabaseBackup::fileExtension);
    breakChosenFolder();
    service->noteChange();

    // This time decides the day and becomes the stamp. The package name still comes from the
    // fixture's clock, hence 091530 and not 190000 in the expected list.
    const QDateTime quit = at("2025-03-10T19:00:00.000Z");
    const std::optional<DatabaseBackup::Info> made = service->backUpAutomaticallyIfDue(quit);
    ASSERT_TRUE(made);
    EXPECT_EQ(QFileInfo(made->url).absolutePath(), service->standardFolder());
    EXPECT_EQ(packagesIn(service->standardFolder()),
              (QStringList{QStringLiteral("2025-03-10-091530.brevastolbackup"), QStringLiteral("old.brevastolbackup")}));
    const BackupService::Settings after = service->settings();
    EXPECT_EQ(after.lastAutomaticBackup, quit);
    ASSERT_TRUE(after.lastFallbackReason);
    // The recorded reason is the complete sentence with the path filled in, unlike the bare format
    // that failureOf returns.
    EXPECT_EQ(*after.lastFallbackReason,
              QStringLiteral("The folder “%1” could not be created.").arg(place(QStringLiteral("unplugged/Backups"))));
    EXPECT_EQ(after.folderPath, place(QStringLiteral("unplugged/Backups"))) << "the choice stays for next time";
    EXPECT_FALSE(service->hasChangesSinceLastBackup());

    // When the standard folder fails too, the day is stamped all the same and nothing is made.
    QDir(service->standardFolder()).removeRecursively();
    // A plain file now sits where the folder belongs, so it cannot be created again. The folder
    // has to be removed first, as a file cannot be written over a directory.
    folder.writeFile(QStringLiteral("Data/com.example.Shop/Backups"), "not a folder either");
    service->noteChange();
    const QDateTime nextDay = quit.addDays(1);
    EXPECT_FALSE(service->backUpAutomaticallyIfDue(nextDay));
    // The stamp means that no further attempt follows on this day, while the change flag stays set
    // and makes the backup due on the next one.
    EXPECT_EQ(service->settings().lastAutomaticBackup, nextDay);
    EXPECT_TRUE(service->hasChangesSinceLastBackup());
}

// Here the standard folder is itself the chosen one, so there is nothing to fall back to. Unlike a
// failed fallback, this stamps no day and records no reason, which leaves the backup due at the
// next call.
TEST_F(BackupServiceTest, AFailureInTheStandardFolderRecordsNothing)
{
    folder.writeFile(QStringLiteral("Data/com.example.Shop/Backups"), "a file where the folder belongs");
    // Writes the defaults so that a settings file exists to compare with; fileContents returns the
    // same empty bytes for a missing file as for an empty one.
    service->setSettings(BackupService::Settings());
    const QByteArray before = settingsBytes();
    service->noteChange();
    EXPECT_FALSE(service->backUpAutomaticallyIfDue(at("2025-03-10T19:00:00.000Z")));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(service->hasChangesSinceLastBackup()) << "the next quit tries again";
}

// MARK: The backup password

TEST_F(BackupServiceTest, OwnPasswordGoesThroughTheKeyringAndARefusalIsTold)
{
    EXPECT_FALSE(service->ownPassword());
    service->setOwnPassword(QStringLiteral("secret"));
    EXPECT_EQ(service->ownPassword(), QStringLiteral("secret"));
    service->setOwnPassword(QString());
    EXPECT_FALSE(service->ownPassword()) << "an empty password removes the stored one";

    service->setOwnPassword(QStringLiteral("kept"));
    // Switched on only after a password is in place, so the last check can show that neither
    // refused call touched it.
    keyring.refuses = true;
    EXPECT_EQ(failureOf([&] { service->setOwnPassword(QStringLiteral("new")); }),
              QStringLiteral("The backup password could not be stored in the keyring: %@"));
    EXPECT_EQ(failureOf([&] { service->removeOwnPassword(); }),
              QStringLiteral("The backup password could not be removed from the keyring: %@"));
    EXPECT_EQ(service->ownPassword(), QStringLiteral("kept"));
}

// Against the Secret Service of the session bus that the test command starts.
TEST(BackupPassword, LivesInItsOwnKeyringItem)
{
    // Without a session bus there is no Secret Service to talk to, so the test is skipped and not
    // failed.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run the tests through scripts/test.sh";
    const QString application = QStringLiteral("org.brevastol.tests.BackupPassword");
    // Clears what an interrupted run may have left, since items can outlive the process that
    // stored them. Removing must therefore accept that nothing is there, as the last line of the
    // test requires too.
    BackupPassword::remove(application);
    EXPECT_EQ(BackupPassword::serviceName(application), application + QStringLiteral(".backupPassword"));
    EXPECT_FALSE(BackupPassword::read(application));

    // Characters outside ASCII check that the text comes back from the keyring unharmed.
    BackupPassword::store(QStringLiteral("pässwörd ✓"), application);
    EXPECT_EQ(BackupPassword::read(application), QStringLiteral("pässwörd ✓"));
    // Reads the item by its full service name and the name backup, which pins down where the
    // password is filed; changing either would lose passwords already stored.
    EXPECT_EQ(SecretStore::loadItem(application + QStringLiteral(".backupPassword"), QStringLiteral("backup")),
              QStringLiteral("pässwörd ✓"));
    EXPECT_FALSE(SecretStore::load(QStringLiteral("backup"), application)) << "not among the scripts' secrets";
    // Storing again replaces the item instead of adding a second one beside it.
    BackupPassword::store(QStringLiteral("second"), application);
    EXPECT_EQ(BackupPassword::read(application), QStringLiteral("second"));

    BackupPassword::store(QString(), application);
    EXPECT_FALSE(BackupPassword::read(application));
    BackupPassword::remove(application);
}
