/*
 * Holds the project-wide settings as a value, converts them to and from JSON and works out what
 * the rest of the program needs from them. Bytes are parsed by fromJSON and handed to read, which
 * fills the members; toJson and jsonData take the same path back. Optional members remember
 * whether a key was present, so defaults are supplied when a value is asked for and are not
 * written into the file by loading and saving. The database key is never stored: it is derived on
 * request from the bundle identifier and the stored salt.
 */
#include "Project/ProjectSettings.h"

#include "Schema/JsonReader.h"
#include "Scripting/Engine/ScriptTimeLimit.h"
#include "Support/JsonWriter.h"

#include <cmath>

#include <QChar>
#include <QJsonArray>
#include <limits>

namespace brevastol {

namespace {

constexpr qint64 bytesPerMegabyte = 1'048'576;

// The system's alphanumeric set: every letter, mark and number, of any script.
bool isAlphanumeric(char32_t scalar)
{
    // Takes a whole code point, so characters beyond 16 bits are classified correctly as well. “é”
    // and “7” pass; “-”, “_” and a space do not.
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

template <typename T>
QJsonArray arrayOf(const QList<T> &values)
{
    QJsonArray array;
    for (const T &value : values)
        array.append(value.toJson());
    return array;
}

// Keeps a missing key apart from an empty array: the first gives no value, the second an empty
// list that toJson writes out again as an empty array. Elements keep their order in the file.
template <typename T>
std::optional<QList<T>> optionalList(const JsonReader &reader, const QString &key)
{
    const std::optional<JsonReader> member = reader.optionalMember(key);
    if (!member)
        return std::nullopt;
    QList<T> values;
    for (const JsonReader &element : member->elements())
        values.append(T::read(element));
    return values;
}

} // namespace

ProjectSettings::ProjectSettings(QString name, QString bundleIdentifier, QString version, qint64 buildNumber,
                                 QString copyright, QString aboutText, std::optional<QString> iconFile,
                                 std::optional<QString> signingIdentityFingerprint, qint64 formatVersion,
                                 std::optional<bool> databaseEncryption, std::optional<QByteArray> databaseKeySalt,
                                 std::optional<qint64> largestAttachmentMegabytes)
    : name(std::move(name)), bundleIdentifier(std::move(bundleIdentifier)), version(std::move(version)),
      buildNumber(buildNumber), copyright(std::move(copyright)), iconFile(std::move(iconFile)),
      signingIdentityFingerprint(std::move(signingIdentityFingerprint)), formatVersion(formatVersion),
      databaseEncryption(databaseEncryption), databaseKeySalt(std::move(databaseKeySalt)),
      largestAttachmentMegabytes(largestAttachmentMegabytes)
{
    // Inside the constructor the plain names mean the parameters, not the members. Settings that
    // have no parameter, such as the languages, the lists and the log level, start out absent.
    if (!aboutText.isEmpty())
        m_aboutText = std::move(aboutText);
}

std::optional<RuntimeText::Language> ProjectSettings::language() const
{
    if (!m_language)
        return std::nullopt;
    // The stored text itself is left alone, so a code this program does not know reads as absent
    // here but is still written back by toJson.
    return RuntimeText::languageFromRawValue(*m_language);
}

void ProjectSettings::setLanguage(std::optional<RuntimeText::Language> language)
{
    if (language)
        m_language = RuntimeText::rawValue(*language);
    else
        m_language.reset();
}

RuntimeText::Language ProjectSettings::baseLanguage() const
{
    if (m_baseLanguage) {
        // An unknown code falls through to English, just like an absent one.
        if (const auto language = RuntimeText::languageFromRawValue(*m_baseLanguage))
            return *language;
    }
    return RuntimeText::Language::english;
}

void ProjectSettings::setBaseLanguage(RuntimeText::Language language)
{
    // English is the default, so choosing it removes the key instead of storing it; baseLanguage
    // gives the same answer either way.
    if (language == RuntimeText::Language::english)
        m_baseLanguage.reset();
    else
        m_baseLanguage = RuntimeText::rawValue(language);
}

void ProjectSettings::setBackgroundPresets(const QList<FormBackground> &presets)
{
    // Reading the list gives an empty one in both cases; the difference shows only in the file,
    // where the key disappears.
    m_backgroundPresets = presets.isEmpty() ? std::nullopt : std::optional(presets);
}

void ProjectSettings::setImportProfiles(const QList<ImportProfile> &profiles)
{
    m_importProfiles = profiles.isEmpty() ? std::nullopt : std::optional(profiles);
}

void ProjectSettings::setVariables(const QList<VariableDeclaration> &variables)
{
    m_variables = variables.isEmpty() ? std::nullopt : std::optional(variables);
}

qint64 ProjectSettings::largestAttachment() const
{
    // Zero and negative counts are raised to 1 megabyte. With nothing stored the result is 20 ×
    // 1,048,576 = 20,971,520 bytes.
    const qint64 megabytes = std::max<qint64>(largestAttachmentMegabytes.value_or(defaultAttachmentMegabytes), 1);
    // Tested by division before multiplying, since signed overflow is undefined. The largest count
    // that still fits is 8,796,093,022,207; one more gives the cap.
    if (megabytes > std::numeric_limits<qint64>::max() / bytesPerMegabyte)
        return std::numeric_limits<qint64>::max();
    return megabytes * bytesPerMegabyte;
}

std::optional<DatabaseKey> ProjectSettings::databaseKey() const
{
    // This check also guarantees that the salt is present, which the dereference below relies on.
    if (!encryptsDatabase())
        return std::nullopt;
    return DatabaseKey::derived(bundleIdentifier, *databaseKeySalt);
}

std::optional<DatabaseKey> ProjectSettings::saltedDatabaseKey() const
{
    if (!databaseKeySalt)
        return std::nullopt;
    // Looks at the salt alone and ignores the encryption switch. The bundle identifier goes into
    // the key too, so the same key comes back only while both are unchanged.
    return DatabaseKey::derived(bundleIdentifier, *databaseKeySalt);
}

void ProjectSettings::setDatabaseEncryption(bool on)
{
    // An existing salt must not be replaced: a new one would lead to a different key, and data
    // encrypted under the old one could no longer be read.
    if (on && !databaseKeySalt)
        databaseKeySalt = DatabaseKey::newSalt();
    databaseEncryption = on;
}

std::optional<QString> ProjectSettings::nameProblem(const QString &name)
{
    // Only the trimmed copy is judged, and the caller's text stays as it is. A name of nothing but
    // spaces counts as empty, and “ .notes” is refused for its dot. No value returned means no
    // problem was found.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return T(QStringLiteral("The application needs a name — it becomes the name of the built application."));
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':')))
        return T(QStringLiteral("An application's name cannot contain “/” or “:”."));
    if (trimmed.startsWith(QLatin1Char('.')))
        return T(QStringLiteral("An application's name cannot begin with a dot."));
    return std::nullopt;
}

QString ProjectSettings::suggestedBundleIdentifier(const QString &forName, const QString &organization)
{
    QString kept;
    // Goes by code points rather than QChars, so a surrogate pair is kept or dropped as a whole.
    // “My App-2” with the organization “com.example” gives “com.example.MyApp2”.
    for (const char32_t scalar : forName.toUcs4()) {
        if (isAlphanumeric(scalar))
            kept += QString::fromUcs4(&scalar, 1);
    }
    // A name made only of spaces or punctuation leaves nothing, and the identifier would then end
    // in a dot, which isValidBundleIdentifier refuses.
    if (kept.isEmpty())
        kept = QStringLiteral("App");
    return organization + QLatin1Char('.') + kept;
}

bool ProjectSettings::isValidBundleIdentifier(const QString &identifier)
{
    // At least one dot is required, and not at either end, so “notes”, “.notes” and empty text all
    // fail here.
    if (!identifier.contains(QLatin1Char('.')) || identifier.startsWith(QLatin1Char('.'))
        || identifier.endsWith(QLatin1Char('.')))
        return false;
    for (const char32_t scalar : identifier.toUcs4()) {
        // Letters of any script are accepted, not just ASCII ones; an underscore or a space is
        // refused.
        if (scalar != U'.' && scalar != U'-' && !isAlphanumeric(scalar))
            return false;
    }
    return true;
}

std::optional<double> ProjectSettings::scriptTimeLimit() const
{
    const double seconds = scriptTimeLimitSeconds.value_or(defaultScriptTimeLimit);
    // NaN needs the finite test, because comparing it with 0 is false and it would otherwise be
    // returned as a limit. Infinity counts as no limit too.
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

QJsonObject ProjectSettings::toJson() const
{
    QJsonObject json{{QStringLiteral("name"), name},
                     {QStringLiteral("bundleIdentifier"), bundleIdentifier},
                     {QStringLiteral("version"), version},
                     {QStringLiteral("buildNumber"), buildNumber},
                     {QStringLiteral("copyright"), copyright},
                     {QStringLiteral("formatVersion"), formatVersion}};
    // Tests whether a value is present, not what it is: a stored false, 0 or empty text is still
    // written, and only an absent optional leaves its key out.
    const auto put = [&json](const char *key, const auto &value) {
        if (value)
            json.insert(QLatin1String(key), *value);
    };
    put("iconFile", iconFile);
    put("signingIdentityFingerprint", signingIdentityFingerprint);
    put("appliesIconShape", m_appliesIconShape);
    put("aboutText", m_aboutText);
    put("language", m_language);
    put("baseLanguage", m_baseLanguage);
    // Values with a JSON form of their own are converted first, so they cannot go through the
    // helper above.
    if (m_startingData)
        json.insert(QStringLiteral("startingData"), m_startingData->toJson());
    if (m_backgroundPresets)
        json.insert(QStringLiteral("backgroundPresets"), arrayOf(*m_backgroundPresets));
    if (m_importProfiles)
        json.insert(QStringLiteral("importProfiles"), arrayOf(*m_importProfiles));
    if (m_variables)
        json.insert(QStringLiteral("variables"), arrayOf(*m_variables));
    put("databaseEncryption", databaseEncryption);
    // JSON has no type for raw bytes, so the salt travels as Base64 text. That is plain ASCII, and
    // Latin-1 holds it without loss; read reverses the step.
    if (databaseKeySalt)
        json.insert(QStringLiteral("databaseKeySalt"), QString::fromLatin1(databaseKeySalt->toBase64()));
    put("largestAttachmentMegabytes", largestAttachmentMegabytes);
    put("clientIconFile", clientIconFile);
    put("serverIconFile", serverIconFile);
    put("logLevelName", logLevelName);
    put("scriptTimeLimitSeconds", scriptTimeLimitSeconds);
    return json;
}

ProjectSettings ProjectSettings::read(const JsonReader &reader)
{
    // Keys read with string or integer are required, while the optional readers leave a member
    // absent. A key added here needs its counterpart in toJson, or it is lost on the next save.
    ProjectSettings settings;
    settings.name = reader.string(QStringLiteral("name"));
    settings.bundleIdentifier = reader.string(QStringLiteral("bundleIdentifier"));
    settings.version = reader.string(QStringLiteral("version"));
    settings.buildNumber = reader.integer(QStringLiteral("buildNumber"));
    settings.copyright = reader.string(QStringLiteral("copyright"));
    settings.formatVersion = reader.integer(QStringLiteral("formatVersion"));
    settings.iconFile = reader.optionalString(QStringLiteral("iconFile"));
    settings.signingIdentityFingerprint = reader.optionalString(QStringLiteral("signingIdentityFingerprint"));
    settings.m_appliesIconShape = reader.optionalBoolean(QStringLiteral("appliesIconShape"));
    settings.m_aboutText = reader.optionalString(QStringLiteral("aboutText"));
    settings.m_language = reader.optionalString(QStringLiteral("language"));
    settings.m_baseLanguage = reader.optionalString(QStringLiteral("baseLanguage"));
    settings.m_startingData = reader.optional(QStringLiteral("startingData"), &StartingData::read);
    settings.m_backgroundPresets = optionalList<FormBackground>(reader, QStringLiteral("backgroundPresets"));
    settings.m_importProfiles = optionalList<ImportProfile>(reader, QStringLiteral("importProfiles"));
    settings.m_variables = optionalList<VariableDeclaration>(reader, QStringLiteral("variables"));
    settings.databaseEncryption = reader.optionalBoolean(QStringLiteral("databaseEncryption"));
    if (const auto salt = reader.optionalMember(QStringLiteral("databaseKeySalt"))) {
        // Decoding is strict because the default mode skips invalid characters. A damaged salt
        // would then load as different bytes and yield a wrong key instead of an error.
        const auto decoded =
            QByteArray::fromBase64Encoding(salt->string().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            salt->fail(QStringLiteral("Expected Base64 text."));
        settings.databaseKeySalt = *decoded;
    }
    if (const auto megabytes = reader.optionalMember(QStringLiteral("largestAttachmentMegabytes")))
        settings.largestAttachmentMegabytes = megabytes->integer();
    settings.clientIconFile = reader.optionalString(QStringLiteral("clientIconFile"));
    settings.serverIconFile = reader.optionalString(QStringLiteral("serverIconFile"));
    settings.logLevelName = reader.optionalString(QStringLiteral("logLevelName"));
    // Fetched as a member first so that a missing key stays absent. The number is kept as stored,
    // even 0 or below; scriptTimeLimit interprets it later.
    if (const auto limit = reader.optionalMember(QStringLiteral("scriptTimeLimitSeconds")))
        settings.scriptTimeLimitSeconds = limit->number();
    return settings;
}

ProjectSettings ProjectSettings::fromJSON(const QByteArray &bytes)
{
    return read(JsonReader::parseObject(bytes));
}

QByteArray ProjectSettings::jsonData() const
{
    return JsonWriter::encode(toJson());
}

} // namespace brevastol
