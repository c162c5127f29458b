/*
 * Pins down how one installation's own choice about encrypting its data is recorded, read back and
 * weighed against the project's settings. The choice is a small JSON file in the application's
 * data folder: a readable one overrides the project, while a missing or unreadable one leaves the
 * decision to the project, which then needs both the setting and a salt. The fixture's helpers
 * read and write that file directly, so that its bytes are checked apart from the functions under
 * test.
 */
#include "Player/ApplicationPayload.h"
#include "Player/InstallationEncryption.h"
#include "Project/ProjectSettings.h"
#include "Support/BrevastolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Each test has an application of its own in the user's data folder, which the test
// command makes afresh.
class InstallationEncryptionTest : public ::testing::Test {
protected:
    // The test's name ends the identifier, as in
    // org.brevastol.tests.encryption.UnreadableFilesCountAsNoChoice. It has to be set before the
    // removal, which clears what an interrupted run may have left behind.
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        identifier = QStringLiteral("org.brevastol.tests.encryption.") + QString::fromUtf8(info->name());
        QDir(ApplicationPayload::dataFolder(identifier)).removeRecursively();
    }
    void TearDown() override { QDir(ApplicationPayload::dataFolder(identifier)).removeRecursively(); }

    // Setting and salt vary independently because both count. An encryption of std::nullopt is a
    // project that never decided, which has to come out like false when no choice is recorded.
    ProjectSettings project(std::optional<bool> encryption, bool withSalt) const
    {
        ProjectSettings settings;
        settings.bundleIdentifier = identifier;
        settings.databaseEncryption = encryption;
        if (withSalt)
            settings.databaseKeySalt = QByteArray(32, '\x05');
        return settings;
    }

    // ASSERT_TRUE leaves only this helper, not the test that called it. The bytes are flushed when
    // `file` goes out of scope, so the caller can have the file read at once.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(ApplicationPayload::dataFolder(identifier));
        QFile file(InstallationEncryption::filePath(identifier));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file gives empty bytes, which differ from every text expected below.
    QByteArray fileBytes() const
    {
        QFile file(InstallationEncryption::filePath(identifier));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString identifier;
};

} // namespace

TEST_F(InstallationEncryptionTest, WithoutAChoiceTheProjectDecides)
{
    EXPECT_EQ(InstallationEncryption::filePath(identifier),
              ApplicationPayload::dataFolder(identifier) + QStringLiteral("/encryption.json"));
    // The choice is an optional, so EXPECT_FALSE means here that none is recorded, not that the
    // recorded one is false.
    EXPECT_FALSE(InstallationEncryption::choice(identifier));
    EXPECT_TRUE(InstallationEncryption::wanted(project(true, true)));
    EXPECT_FALSE(InstallationEncryption::wanted(project(true, false))) << "no salt, no encryption";
    EXPECT_FALSE(InstallationEncryption::wanted(project(false, true)));
    EXPECT_FALSE(InstallationEncryption::wanted(project(std::nullopt, true)));
    EXPECT_FALSE(QFileInfo::exists(ApplicationPayload::dataFolder(identifier))) << "asking creates nothing";
}

TEST_F(InstallationEncryptionTest, TheRecordedChoiceWinsOverTheProject)
{
    InstallationEncryption::set(false, identifier);
    // Comparing with false tells a recorded refusal from no record at all, since an empty optional
    // does not equal false.
    EXPECT_EQ(InstallationEncryption::choice(identifier), false);
    EXPECT_FALSE(InstallationEncryption::wanted(project(true, true)));
    InstallationEncryption::set(true, identifier);
    // The override works in both directions: this project has encryption switched off but holds a
    // salt, and the recorded choice switches it on.
    EXPECT_TRUE(InstallationEncryption::wanted(project(false, true)));
}

TEST_F(InstallationEncryptionTest, TheFileIsWrittenByteForByteAndReplacedWhole)
{
    // The quarter of a second shows whether fractions survive being written and read.
    const QDateTime decided = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00.250Z"), Qt::ISODateWithMs);
    InstallationEncryption::set(true, identifier, decided);
    // The date is stored as seconds since the start of 2001 in UTC: 24 years with 6 leap days are
    // 8,766 days, times 86,400 is 757,382,400, plus 0.25. The keys stand in alphabetical order and
    // no newline ends the file.
    EXPECT_EQ(fileBytes(), QByteArray("{\n  \"decidedAt\" : 757382400.25,\n  \"encrypted\" : true\n}"));
    EXPECT_EQ(InstallationEncryption::Stored::decoded(fileBytes()),
              (InstallationEncryption::Stored{true, decided.toUTC()}));
    // A later choice replaces the date along with the value: 60 seconds on, the number ends in
    // 460.25 where it ended in 400.25.
    InstallationEncryption::set(false, identifier, decided.addSecs(60));
    EXPECT_EQ(fileBytes(), QByteArray("{\n  \"decidedAt\" : 757382460.25,\n  \"encrypted\" : false\n}"));
    // A helper file left over from the replacement would show up here, even a hidden one.
    EXPECT_EQ(QDir(ApplicationPayload::dataFolder(identifier)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("encryption.json")});
}

TEST_F(InstallationEncryptionTest, UnreadableFilesCountAsNoChoice)
{
    // Both keys are required, and each has to have its own JSON type: the text "true" is not taken
    // for a boolean, and a choice without its date does not count.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"only encrypted", R"({"encrypted": true})"},
        {"only decidedAt", R"({"decidedAt": 5})"},
        {"encrypted as text", R"({"decidedAt": 5, "encrypted": "true"})"},
        {"decidedAt as text", R"({"decidedAt": "today", "encrypted": true})"},
        {"decidedAt null", R"({"decidedAt": null, "encrypted": true})"},
        {"an array", "[true]"},
        {"not JSON", "encrypted: true"},
        {"empty", ""},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(bytes);
        EXPECT_FALSE(InstallationEncryption::choice(identifier));
        // The project has to want encryption here: if an unreadable file were taken for a refusal,
        // the result would be false and the mistake would show.
        EXPECT_TRUE(InstallationEncryption::wanted(project(true, true)));
    }
    writeFile(R"({"decidedAt": 5, "encrypted": false, "by": "someone"})");
    EXPECT_EQ(InstallationEncryption::choice(identifier), false) << "other keys are ignored";
}

TEST_F(InstallationEncryptionTest, ForgettingRemovesTheFileAndFailsWithoutOne)
{
    InstallationEncryption::set(true, identifier);
    // Passing no value forgets the choice by deleting the file; no file with an empty choice is
    // written.
    InstallationEncryption::set(std::nullopt, identifier);
    EXPECT_FALSE(QFileInfo::exists(InstallationEncryption::filePath(identifier)));
    try {
        InstallationEncryption::set(std::nullopt, identifier);
        // Reached only when nothing was thrown, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "forgetting a missing choice succeeded";
    } catch (const BrevastolError &error) {
        // The sentence keeps its placeholder and the path travels separately as an argument, so
        // both are compared on their own.
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The file “%@” could not be removed."));
        EXPECT_EQ(error.arguments(), QStringList{InstallationEncryption::filePath(identifier)});
    }
}

TEST_F(InstallationEncryptionTest, EncryptingIsRefusedByABuildWithoutAKey)
{
    try {
        InstallationEncryption::requireKeyFor(true, project(true, false));
        ADD_FAILURE() << "a build without a salt was allowed to encrypt";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("This application's data cannot be encrypted: this build holds no key to encrypt it "
                                 "with. Rebuild from the project this application was made from, with encryption "
                                 "switched on."));
    }
    // Only switching encryption on needs a key; choosing against it is allowed without a salt.
    EXPECT_NO_THROW(InstallationEncryption::requireKeyFor(false, project(false, false)));
    EXPECT_NO_THROW(InstallationEncryption::requireKeyFor(true, project(false, true)))
        << "a build that keeps its salt can encrypt again";
}
