/*
 * Carries a band to and from JSON, handing each object on to its own conversion; both directions
 * must use the same key names, or a saved band would not read back.
 */
#include "Reports/ReportBand.h"

#include "FormModel/FormReading.h"
#include "Schema/JsonReader.h"

#include <QJsonArray>

namespace brevastol {

QJsonObject ReportBand::toJson() const
{
    QJsonArray objectArray;
    for (const ReportObject &object : objects)
        objectArray.append(object.toJson());
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("kind"), kind.rawValue()},
        {QStringLiteral("height"), height},
        {QStringLiteral("objects"), objectArray},
    };
    // Without a style the key is left out altogether, which is why read takes it as optional.
    if (styleID)
        json.insert(QStringLiteral("styleID"), FormCoding::uuidToJson(*styleID));
    return json;
}

ReportBand ReportBand::read(const JsonReader &reader)
{
    return ReportBand(reader.string(QStringLiteral("id")), BandKind::read(reader.member(QStringLiteral("kind"))),
                      reader.number(QStringLiteral("height")), reader.list(QStringLiteral("objects"), &ReportObject::read),
                      reader.optional(QStringLiteral("styleID"), &FormCoding::readUuid));
}

} // namespace brevastol
