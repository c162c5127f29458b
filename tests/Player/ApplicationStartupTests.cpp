/*
 * Checks how an application finds its files, places its first database and opens it, by running
 * the startup functions against real files in a temporary folder of each test's own. A small
 * payload built on the shared notes schema serves both loading and opening. The steps inside a
 * test build on each other: the bundle is recognised only once its property list is written, and
 * the plain database saved first is the very file that is converted later, so the order of the
 * blocks matters.
 */
#include "Data/Backups/DatabaseEncryption.h"
#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "FormModel/FormDefinition.h"
#include "Player/ApplicationPayload.h"
#include "Player/ApplicationStartup.h"
#include "Reports/ReportDefinition.h"
#include "Data/Presets/SavedSearch.h"
#include "SQLite/DatabaseKey.h"
#include "Support/BrevastolError.h"
#include "PlayerBundle.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;
using brevastol::test::notesSchema;

namespace {

// Left out, the size stays unset in the settings, which the opening test below needs in order to
// see the default attachment limit.
ApplicationPayload notesPayload(std::optional<qint64> megabytes = std::nullopt)
{
    ProjectSettings settings(QStringLiteral("Notes"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), 1,
                             QString(), QString(), std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, megabytes);
    return ApplicationPayload(settings, notesSchema(), {}, {}, {}, {}, MenuBar(), StyleSheet(), {}, std::nullopt);
}

// A file that cannot be opened reads as empty, so the comparison in the test fails and shows the
// difference.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ApplicationStartup, TheResourcesLieInTheBundleAroundTheExecutable)
{
    TemporaryFolder folder;
    const QString executables = folder.filePath(QStringLiteral("Notes.app/Contents/MacOS"));
    QDir().mkpath(executables);
    // Without an Info.plist above the MacOS folder there is no bundle, and the answer is the
    // current folder.
    EXPECT_EQ(ApplicationStartup::resourcesFolder(executables), QStringLiteral("."));
    folder.writeFile(QStringLiteral("Notes.app/Contents/Info.plist"),
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                     "<key>BrevastolBuildDate</key><string>2025-02-03T04:05:06Z</string>"
                     "<key>BrevastolProductKind</key><string>client</string></dict></plist>");
    // Only the Info.plist has been written and no Resources folder exists yet, so the path has to
    // follow from the bundle's layout, not from finding the folder.
    EXPECT_EQ(ApplicationStartup::resourcesFolder(executables), folder.filePath(QStringLiteral("Notes.app/Contents/Resources")));
    EXPECT_EQ(ApplicationStartup::payloadFolder(executables),
              folder.filePath(QStringLiteral("Notes.app/Contents/Resources/Payload")));
    EXPECT_EQ(ApplicationStartup::infoValue(executables, QStringLiteral("BrevastolProductKind")), QStringLiteral("client"));
    EXPECT_EQ(ApplicationStartup::infoValue(executables, QStringLiteral("Missing")), std::nullopt);
    EXPECT_EQ(ApplicationStartup::buildDate(executables), QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6), Qt::UTC));
    // The temporary folder itself has no property list around it; that gives no date and not an
    // error.
    EXPECT_EQ(ApplicationStartup::buildDate(folder.path()), std::nullopt);

    // The payload is loaded from there.
    notesPayload().write(ApplicationStartup::payloadFolder(executables));
    EXPECT_EQ(ApplicationStartup::loadPayload(executables).settings.name, QStringLiteral("Notes"));
}

TEST(ApplicationStartup, StartingDataIsPlacedWholeOrNotAtAll)
{
    TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("Notes.sqlite"));
    // Having nothing to place is no failure: the result is false and not even an empty file
    // appears.
    EXPECT_FALSE(ApplicationStartup::placeStartingData(std::nullopt, database));
    EXPECT_FALSE(QFileInfo::exists(database));

    // The length is given because the text holds a zero byte, at which the array would otherwise
    // end. It is 15 characters, the zero byte and 27 more: 43.
    const QByteArray starting("SQLite format 3\0 and the rest of a database", 43);
    EXPECT_TRUE(ApplicationStartup::placeStartingData(starting, database));
    EXPECT_EQ(fileContents(database), starting);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Notes.sqlite")});

    // An existing database is never replaced.
    EXPECT_FALSE(ApplicationStartup::placeStartingData(QByteArray("other"), database));
    EXPECT_EQ(fileContents(database), starting);

    // A folder that cannot take the file: the failure says so and leaves no database.
    const QString nowhere = folder.filePath(QStringLiteral("missing/Notes.sqlite"));
    EXPECT_THROW(ApplicationStartup::placeStartingData(starting, nowhere), BrevastolError);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(ApplicationStartup, TheDatabaseOpensWithTheSettingsEncryptionAndAttachmentLimit)
{
    TemporaryFolder folder;
    const QString database = folder.filePath(QStringLiteral("Notes.sqlite"));
    const QString backups = folder.filePath(QStringLiteral("Backups"));
    ApplicationPayload payload = notesPayload();
    {
        // The inner block ends the session's life before the file's state is read below and before
        // the same file is opened again.
        const ApplicationStartup::OpenedDatabase opened =
            ApplicationStartup::openDatabase(payload, database, backups, false);
        EXPECT_EQ(opened.conversion, std::nullopt);
        // With no limit in the settings the default is 20 MB: 20 × 1,048,576 = 20,971,520 bytes.
        EXPECT_EQ(opened.session->largestAttachment, 20'971'520);
        const RecordPointer note = opened.session->create(QStringLiteral("Note"));
        note->setStoredValue(SQLiteValue::text(QStringLiteral("kept")), QStringLiteral("text"));
        opened.session->save(note);
    }
    EXPECT_EQ(DatabaseEncryption::state(database), DatabaseEncryption::State::plain);

    // The settings now ask for encryption: the file is converted on the way in.
    payload.settings.setDatabaseEncryption(true);
    payload.settings.largestAttachmentMegabytes = 0;
    {
        // The decision to encrypt is an argument of its own beside the payload, so the caller has
        // to pass it even when it comes from the settings.
        const ApplicationStartup::OpenedDatabase opened =
            ApplicationStartup::openDatabase(payload, database, backups, payload.settings.encryptsDatabase());
        EXPECT_TRUE(opened.conversion);
        // Zero megabytes means neither "no attachments" nor "no limit": it comes out as 1 MB,
        // 1,048,576 bytes.
        EXPECT_EQ(opened.session->largestAttachment, 1'048'576);
        // The note saved while the file was plain has to be readable through the converted one.
        EXPECT_EQ(opened.session->count(Query(QStringLiteral("Note"))), 1);
    }
    EXPECT_EQ(DatabaseEncryption::state(database), DatabaseEncryption::State::encrypted);
}
