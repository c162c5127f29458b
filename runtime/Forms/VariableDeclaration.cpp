/*
 * Converts a variable declaration to and from JSON; `toJson` and `read` must use the same keys for
 * a declaration to survive the round trip.
 */
#include "Forms/VariableDeclaration.h"

#include "Forms/FormReading.h"
#include "Schema/OptionalText.h"

namespace brevastol {

QJsonObject VariableDeclaration::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), FormCoding::uuidToJson(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind.toJson()},
    };
    // Both texts are optional, so they stay out of the initial object and are added separately.
    insertIfPresent(object, QStringLiteral("defaultText"), defaultText);
    insertIfPresent(object, QStringLiteral("note"), note);
    return object;
}

VariableDeclaration VariableDeclaration::read(const JsonReader &reader)
{
    VariableDeclaration declaration;
    declaration.id = FormCoding::readUuid(reader.member(QStringLiteral("id")));
    declaration.name = reader.string(QStringLiteral("name"));
    declaration.kind = Kind::read(reader.member(QStringLiteral("kind")));
    declaration.defaultText = reader.optionalString(QStringLiteral("defaultText"));
    declaration.note = reader.optionalString(QStringLiteral("note"));
    return declaration;
}

VariableDeclaration VariableDeclaration::fromJson(const QJsonValue &json)
{
    // The reading happens inside the lambda, so `readFormPart` is already running when
    // `JsonReader` is built and the members are read.
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
