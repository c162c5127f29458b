/*
 * Describes a saved import set-up in one line for lists and converts it to JSON and back. Writing
 * and reading name the same five keys, so a key changed on one side has to change on the other.
 * The nested options and mapping entries convert themselves through their own toJson and read.
 */
#include "Transfer/Import/ImportProfile.h"

#include "Schema/JsonReader.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>

namespace brevastol {

QString ImportProfile::summary() const
{
    QStringList parts{options.format.displayName()};
    if (options.format.allowsEncodingChoice())
        parts.append(options.encoding.displayName());
    // An unset key field and an empty one mean the same here: nothing is matched, so every row is
    // added.
    if (options.keyField && !options.keyField->isEmpty())
        parts.append(QStringLiteral("matches on ") + *options.keyField);
    else
        parts.append(QStringLiteral("adds every row"));
    return parts.join(QStringLiteral(" · "));
}

QJsonObject ImportProfile::toJson() const
{
    QJsonArray mappings;
    for (const ColumnMapping &entry : mapping)
        mappings.append(entry.toJson());
    return {
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("table"), table},
        {QStringLiteral("options"), options.toJson()},
        {QStringLiteral("mapping"), mappings},
    };
}

ImportProfile ImportProfile::read(const JsonReader &reader)
{
    ImportProfile profile;
    const JsonReader idMember = reader.member(QStringLiteral("id"));
    const QString idText = idMember.string();
    // fromString answers a null id for text it cannot parse, so the check below lets a null id
    // through only when the text spells out that very id. The length test also refuses the braced
    // form of 38 characters, which fromString would accept.
    profile.id = QUuid::fromString(idText);
    // Only the 8-4-4-4-12 form, in either case.
    if (idText.size() != 36 || (profile.id.isNull() && idText != u"00000000-0000-0000-0000-000000000000"))
        idMember.fail(QStringLiteral("“%1” is not an identifier").arg(idText));
    profile.name = reader.string(QStringLiteral("name"));
    profile.table = reader.string(QStringLiteral("table"));
    profile.options = TransferOptions::read(reader.member(QStringLiteral("options")));
    profile.mapping = reader.list(QStringLiteral("mapping"), &ColumnMapping::read);
    return profile;
}

ImportProfile ImportProfile::fromJson(const QJsonValue &json)
{
    try {
        return read(JsonReader(json));
    } catch (const JsonReader::Failure &failure) {
        throw BrevastolError(QStringLiteral("This import profile could not be read."), {}, failure.description);
    }
}

} // namespace brevastol
