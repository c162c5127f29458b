/*
 * Converts the navigator settings to the JSON kept in the project and back. Reading goes through
 * JsonReader; the read helpers report a wrong shape or an unknown value as its failure, and
 * fromJSON turns that into a BrevastolError. The keys read here have to match those toJson writes.
 * Since the settings are built in a local value, a failure halfway gives the caller nothing rather
 * than a partly filled result.
 */
#include "workspace/NavigatorSettings.h"

#include "Schema/JsonReader.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>

namespace brevastol {

namespace {

QJsonObject foldersJson(const QMap<QString, QString> &folders)
{
    QJsonObject json;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

QMap<QString, QString> readFolders(const JsonReader &reader)
{
    // Checked first because toObject gives an empty object for any other JSON type, which would
    // lose the folders without a word.
    if (!reader.value().isObject())
        reader.fail(QStringLiteral("an object of folder names was expected"));
    QMap<QString, QString> folders;
    const QJsonObject json = reader.value().toObject();
    // The item's key is added to the path, so a folder name that is no string is reported at its
    // own entry instead of at the whole map.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        folders.insert(it.key(), JsonReader(it.value(), reader.path() + QLatin1Char('.') + it.key()).string());
    return folders;
}

QStringList readTexts(const JsonReader &reader)
{
    QStringList texts;
    for (const JsonReader &element : reader.elements())
        texts.append(element.string());
    return texts;
}

// Turns a stored string into a value through the type's own lookup, passed as a function pointer.
// Nothing is returned after fail, so fail has to leave by an exception.
template <typename Value>
Value readCase(const JsonReader &reader, std::optional<Value> (*fromRawValue)(const QString &))
{
    const QString raw = reader.string();
    if (const std::optional<Value> value = fromRawValue(raw))
        return *value;
    reader.fail(QStringLiteral("“%1” is not a known value").arg(raw));
}

} // namespace

QJsonObject NavigatorSettings::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("layout"), layout.toJson());
    json.insert(QStringLiteral("tableGrouping"), tableGrouping.toJson());
    json.insert(QStringLiteral("formGrouping"), formGrouping.toJson());
    json.insert(QStringLiteral("reportGrouping"), reportGrouping.toJson());
    json.insert(QStringLiteral("tableFolders"), foldersJson(tableFolders));
    json.insert(QStringLiteral("formFolders"), foldersJson(formFolders));
    json.insert(QStringLiteral("reportFolders"), foldersJson(reportFolders));
    json.insert(QStringLiteral("collapsedGroups"), QJsonArray::fromStringList(collapsedGroups));
    // Left out when absent, so that absent and empty groups are still told apart after writing and
    // reading.
    if (expandedGroups)
        json.insert(QStringLiteral("expandedGroups"), QJsonArray::fromStringList(*expandedGroups));
    return json;
}

QString NavigatorSettings::jsonText() const
{
    return Schema::makeEncoder().text(toJson());
}

NavigatorSettings NavigatorSettings::fromJSON(const QByteArray &bytes)
{
    try {
        const JsonReader reader = JsonReader::parseObject(bytes);
        NavigatorSettings settings;
        settings.layout = readCase(reader.member(QStringLiteral("layout")), &NavigatorLayout::fromRawValue);
        settings.tableGrouping = readCase(reader.member(QStringLiteral("tableGrouping")), &NavigatorGrouping::fromRawValue);
        settings.formGrouping = readCase(reader.member(QStringLiteral("formGrouping")), &NavigatorGrouping::fromRawValue);
        settings.reportGrouping = readCase(reader.member(QStringLiteral("reportGrouping")), &NavigatorGrouping::fromRawValue);
        settings.tableFolders = readFolders(reader.member(QStringLiteral("tableFolders")));
        settings.formFolders = readFolders(reader.member(QStringLiteral("formFolders")));
        settings.reportFolders = readFolders(reader.member(QStringLiteral("reportFolders")));
        settings.collapsedGroups = readTexts(reader.member(QStringLiteral("collapsedGroups")));
        if (const std::optional<JsonReader> expanded = reader.optionalMember(QStringLiteral("expandedGroups")))
            settings.expandedGroups = readTexts(*expanded);
        return settings;
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("The navigator settings could not be read."), {}, failure.description);
    }
}

} // namespace brevastol
