/*
 * Checks how application settings are read from JSON, answered through accessors with defaults,
 * and written back. The central rule is that an absent key differs from a stored default:
 * accessors fill the gap when asked, but toJson writes only what was stored. The tests start
 * either from the smallest valid JSON object or from a plain settings value, change one thing and
 * compare the outcome. Other tests cover the values computed from settings, such as limits, the
 * database key, name problems and bundle identifiers.
 */
#include "Project/ProjectSettings.h"
#include "Schema/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The smallest object the reader accepts. Tests add, replace or remove single keys in a fresh
// copy, and also compare it with toJson to show that no default was written.
QJsonObject requiredKeys()
{
    return {{"name", "Shop"},       {"bundleIdentifier", "com.example.Shop"}, {"version", "1.0"},
            {"buildNumber", 3},     {"copyright", "© 2026"},                  {"formatVersion", 1}};
}

// Goes through serialised bytes, so a test built from a JSON object still passes through the same
// fromJSON entry as stored settings.
ProjectSettings decoded(const QJsonObject &json)
{
    return ProjectSettings::fromJSON(QJsonDocument(json).toJson());
}

// Leaves the optional arguments unset, so that a key which later appears in toJson comes from the
// setter under test.
ProjectSettings plain()
{
    return ProjectSettings("Shop", "com.example.Shop", "1.0", 1, "© 2026", "", std::nullopt, std::nullopt, 1,
                           std::nullopt, std::nullopt, std::nullopt);
}

} // namespace

TEST(ProjectSettings, SixRequiredKeysGiveEveryDefault)
{
    const ProjectSettings settings = decoded(requiredKeys());
    EXPECT_EQ(settings.name, "Shop");
    EXPECT_EQ(settings.buildNumber, 3);
    EXPECT_EQ(settings.aboutText(), "");
    EXPECT_FALSE(settings.language());
    EXPECT_EQ(settings.baseLanguage(), RuntimeText::Language::english);
    EXPECT_TRUE(settings.appliesIconShape());
    EXPECT_EQ(settings.startingData(), StartingData());
    EXPECT_TRUE(settings.variables().isEmpty());
    EXPECT_EQ(settings.logLevel(), LogLevel::warning);
    EXPECT_FALSE(settings.encryptsDatabase());
    // The defaults read above must not leak into the output: writing gives back exactly the six
    // keys that were read.
    EXPECT_EQ(settings.toJson(), requiredKeys());
}

TEST(ProjectSettings, AMissingRequiredKeyOrAWrongTypeStopsTheReading)
{
    // One key is removed from an otherwise complete object, so a failure can only be due to that
    // key.
    for (const QString key : {"name", "bundleIdentifier", "version", "buildNumber", "copyright", "formatVersion"}) {
        QJsonObject json = requiredKeys();
        json.remove(key);
        EXPECT_THROW(decoded(json), JsonReader::Failure) << key.toStdString();
    }
    // Values are not converted: the text "3" is no build number and "yes" is no boolean. The last
    // two entries show that startingData is checked inside as well, first for an unknown extent
    // and then for missing tableIdentities.
    const QList<QPair<QString, QJsonValue>> wrong{{"buildNumber", "3"},          {"iconFile", 4},
                                                  {"appliesIconShape", "yes"},   {"variables", "none"},
                                                  {"databaseKeySalt", "%%%not base64"},
                                                  {"startingData", QJsonObject{{"extent", "some"}, {"tableIdentities", QJsonArray()}}},
                                                  {"startingData", QJsonObject{{"extent", "only"}}}};
    for (const auto &[key, value] : wrong) {
        QJsonObject json = requiredKeys();
        json.insert(key, value);
        EXPECT_THROW(decoded(json), JsonReader::Failure) << key.toStdString();
    }
    // Empty input and a top-level array raise the same kind of failure as a bad key, so callers
    // need to catch only one type.
    EXPECT_THROW(ProjectSettings::fromJSON(""), JsonReader::Failure);
    EXPECT_THROW(ProjectSettings::fromJSON("[1]"), JsonReader::Failure);
}

TEST(ProjectSettings, NullAndUnknownKeysAreAbsent)
{
    QJsonObject json = requiredKeys();
    // A null counts as an absent key, not as a wrong type, and an unknown key does not stop the
    // reading. Neither is kept, so both are gone when the settings are written again.
    json.insert("iconFile", QJsonValue::Null);
    json.insert("somethingNewer", 12);
    const ProjectSettings settings = decoded(json);
    EXPECT_FALSE(settings.iconFile);
    EXPECT_EQ(settings.toJson(), requiredKeys());
}

TEST(ProjectSettings, SettersDecideWhichKeysAreWritten)
{
    // An empty about text given to the constructor counts as absent, while the same empty text
    // given to the setter is stored and written.
    ProjectSettings settings = plain();
    EXPECT_FALSE(settings.toJson().contains("aboutText"));
    settings.setAboutText("");
    EXPECT_EQ(settings.toJson().value("aboutText"), QJsonValue(""));

    VariableDeclaration variable;
    settings.setVariables({variable});
    EXPECT_TRUE(settings.toJson().contains("variables"));
    // An empty list removes the key altogether, so clearing the variables gives the same output as
    // never having set them.
    settings.setVariables({});
    EXPECT_FALSE(settings.toJson().contains("variables"));
    EXPECT_TRUE(settings.variables().isEmpty());

    settings.setBaseLanguage(RuntimeText::Language::german);
    EXPECT_EQ(settings.toJson().value("baseLanguage"), QJsonValue("de"));
    // English is what an absent base language means, so choosing it removes the key. The other
    // language setting has no such value and is cleared with nullopt.
    settings.setBaseLanguage(RuntimeText::Language::english);
    EXPECT_FALSE(settings.toJson().contains("baseLanguage"));

    settings.setLanguage(RuntimeText::Language::french);
    EXPECT_EQ(settings.toJson().value("language"), QJsonValue("fr"));
    settings.setLanguage(std::nullopt);
    EXPECT_FALSE(settings.toJson().contains("language"));

    // A stored default still differs from an absent one.
    ProjectSettings shaped = plain();
    // appliesIconShape() answers true for both objects, yet they compare unequal, because one has
    // the value stored and the other only falls back to it.
    shaped.setAppliesIconShape(true);
    EXPECT_NE(shaped, plain());
    EXPECT_EQ(shaped.toJson().value("appliesIconShape"), QJsonValue(true));
}

TEST(ProjectSettings, UnknownLanguageCodesReadAsDefaultsAndAreWrittenBack)
{
    // The accessors fall back to English and to no language, but the code "xx" itself is kept, so
    // reading and writing the settings does not lose a language this program does not know.
    QJsonObject json = requiredKeys();
    json.insert("baseLanguage", "xx");
    json.insert("language", "xx");
    const ProjectSettings settings = decoded(json);
    EXPECT_EQ(settings.baseLanguage(), RuntimeText::Language::english);
    EXPECT_FALSE(settings.language());
    EXPECT_EQ(settings.toJson(), json);
}

TEST(ProjectSettings, LargestAttachment)
{
    // Megabytes become bytes by a factor of 1,048,576, so the default of 20 gives 20,971,520. Zero
    // and negative values are raised to one megabyte. The product of 2^43 and 2^20 is 2^63, one
    // more than a qint64 can hold, so the result stops at the largest value instead of
    // overflowing.
    const QList<QPair<std::optional<qint64>, qint64>> cases{{std::nullopt, 20'971'520},
                                                            {0, 1'048'576},
                                                            {-5, 1'048'576},
                                                            {100, 104'857'600},
                                                            {qint64(1) << 43, std::numeric_limits<qint64>::max()},
                                                            {std::numeric_limits<qint64>::max(),
                                                             std::numeric_limits<qint64>::max()}};
    for (const auto &[megabytes, bytes] : cases) {
        ProjectSettings settings = plain();
        settings.largestAttachmentMegabytes = megabytes;
        EXPECT_EQ(settings.largestAttachment(), bytes);
    }
}

// Scripts are stopped after a minute unless the application says otherwise; 0 is the way
// to say that its scripts may run as long as they like.
TEST(ProjectSettings, ScriptTimeLimit)
{
    // The fallback of 60 applies only when nothing is stored. Zero and negative numbers both mean
    // no limit.
    const QList<QPair<std::optional<double>, std::optional<double>>> cases{
        {std::nullopt, 60}, {2.5, 2.5}, {0, std::nullopt}, {-1, std::nullopt}, {600, 600}};
    for (const auto &[stored, limit] : cases) {
        ProjectSettings settings = plain();
        settings.scriptTimeLimitSeconds = stored;
        EXPECT_EQ(settings.scriptTimeLimit(), limit);
    }
    // A whole number in the JSON is accepted for this fractional setting, but a text is refused.
    QJsonObject json = requiredKeys();
    json.insert("scriptTimeLimitSeconds", 0);
    EXPECT_EQ(decoded(json).scriptTimeLimit(), std::nullopt);
    json.insert("scriptTimeLimitSeconds", "long");
    EXPECT_THROW(decoded(json), JsonReader::Failure);
}

TEST(ProjectSettings, LogLevelNamesAreExact)
{
    // Level names are matched with their case, so "Debug" is not recognised and ends at the
    // default, warning.
    ProjectSettings settings = plain();
    const QList<QPair<QString, LogLevel>> cases{
        {"debug", LogLevel::debug}, {"Debug", LogLevel::warning}, {"info", LogLevel::info}, {"error", LogLevel::error}};
    for (const auto &[name, level] : cases) {
        settings.logLevelName = name;
        EXPECT_EQ(settings.logLevel(), level) << name.toStdString();
    }
}

TEST(ProjectSettings, EncryptionNeedsAnExplicitYesAndASalt)
{
    // The flag alone is not enough: without a salt no key can be derived, so the settings report
    // no encryption instead of failing while they are read.
    QJsonObject json = requiredKeys();
    json.insert("databaseEncryption", true);
    const ProjectSettings withoutSalt = decoded(json);
    EXPECT_FALSE(withoutSalt.encryptsDatabase());
    EXPECT_FALSE(withoutSalt.databaseKey());

    ProjectSettings settings = plain();
    settings.setDatabaseEncryption(true);
    // A copy is taken now to compare with the salt after the switching below.
    const QByteArray salt = *settings.databaseKeySalt;
    EXPECT_EQ(salt.size(), 32);
    // Base64 writes 4 characters for each started group of 3 bytes: 32 bytes make 11 groups, hence
    // 44 characters.
    EXPECT_EQ(settings.toJson().value("databaseKeySalt").toString().size(), 44);
    // The key depends on the bundle identifier as well as on the salt, so a change to either leads
    // to a different key.
    EXPECT_EQ(settings.databaseKey(), DatabaseKey::derived("com.example.Shop", salt));
    // Switching on twice, off and on again must keep the first salt. A new one would derive
    // another key, and a database encrypted earlier could no longer be opened.
    settings.setDatabaseEncryption(true);
    settings.setDatabaseEncryption(false);
    EXPECT_FALSE(settings.encryptsDatabase());
    settings.setDatabaseEncryption(true);
    EXPECT_EQ(*settings.databaseKeySalt, salt);
    EXPECT_EQ(decoded(settings.toJson()), settings);
}

TEST(ProjectSettings, NameProblems)
{
    // Surrounding spaces are ignored before the checks, so a name of blanks counts as missing and
    // "  .hidden" as one that begins with a dot.
    EXPECT_EQ(ProjectSettings::nameProblem("   "),
              "The application needs a name — it becomes the name of the built application.");
    EXPECT_EQ(ProjectSettings::nameProblem("Sales/Stock"), "An application's name cannot contain “/” or “:”.");
    EXPECT_EQ(ProjectSettings::nameProblem("a:b"), "An application's name cannot contain “/” or “:”.");
    EXPECT_EQ(ProjectSettings::nameProblem("  .hidden"), "An application's name cannot begin with a dot.");
    EXPECT_FALSE(ProjectSettings::nameProblem("Shop"));
}

TEST(ProjectSettings, SuggestedAndValidBundleIdentifiers)
{
    // Letters and digits are kept, accented ones included, while spaces and punctuation are
    // dropped. If nothing remains, as with "!!!", the last part becomes App.
    EXPECT_EQ(ProjectSettings::suggestedBundleIdentifier("Café Ölmühle 2", "com.yourcompany"),
              "com.yourcompany.CaféÖlmühle2");
    EXPECT_EQ(ProjectSettings::suggestedBundleIdentifier("!!!", "com.yourcompany"), "com.yourcompany.App");
    // The digit 𝟙 takes two UTF-16 units, so the name has to be examined by whole code points; a
    // test of single QChars would see two surrogates and no digit.
    EXPECT_EQ(ProjectSettings::suggestedBundleIdentifier("Ψ 𝟙", "org"), "org.Ψ𝟙");
    // The rule is looser than it may seem: a dot is needed, but not at either end, and letters,
    // digits and hyphens may stand between. An empty part in the middle and a leading hyphen
    // therefore pass.
    for (const QString valid : {"com.yourcompany.Shop", "com.my-shop.Café", "a..b", "-a.b", "jp.例え"})
        EXPECT_TRUE(ProjectSettings::isValidBundleIdentifier(valid)) << valid.toStdString();
    for (const QString invalid : {"Shop", ".com.shop", "com.shop.", "com.my shop", "com.my_shop", ""})
        EXPECT_FALSE(ProjectSettings::isValidBundleIdentifier(invalid)) << invalid.toStdString();
}

TEST(ProjectSettings, EveryStoredSettingSurvivesTheRoundTrip)
{
    ProjectSettings settings("Shop", "com.example.Shop", "2.1", 44, "© 2026", "About", QString("icon.png"),
                             QString("AB:CD"), 1, true, QByteArray(32, 'k'), 50);
    settings.setLanguage(RuntimeText::Language::dutch);
    settings.setBaseLanguage(RuntimeText::Language::polish);
    settings.setAppliesIconShape(false);
    // The identities are given as t2, t1 on purpose. They are written in sorted order, so equal
    // choices produce equal bytes.
    settings.setStartingData({StartingData::Extent::only, {"t2", "t1"}});
    settings.logLevelName = "info";
    settings.clientIconFile = "client.png";
    settings.serverIconFile = "server.png";
    settings.scriptTimeLimitSeconds = 2.5;
    const QByteArray bytes = settings.jsonData();
    EXPECT_EQ(ProjectSettings::fromJSON(bytes), settings);
    // Reading and writing once more must give identical bytes, which keeps an unchanged settings
    // file from differing after it is saved.
    EXPECT_EQ(ProjectSettings::fromJSON(bytes).jsonData(), bytes);
    EXPECT_TRUE(bytes.contains("\"tableIdentities\" : [\n      \"t1\",\n      \"t2\"\n    ]"));
}

TEST(StartingData, IsEmpty)
{
    // Only a choice that can ship nothing is empty. The extent "everything" does not consult the
    // set of identities, so it is not empty even when that set is.
    EXPECT_TRUE(StartingData().isEmpty());
    EXPECT_TRUE((StartingData{StartingData::Extent::only, {}}.isEmpty()));
    EXPECT_FALSE((StartingData{StartingData::Extent::only, {"a"}}.isEmpty()));
    EXPECT_FALSE((StartingData{StartingData::Extent::everything, {}}.isEmpty()));
}
