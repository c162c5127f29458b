/*
 * Turns a canvas point into a JSON object with the numbers x and y and back; fromJson wraps read
 * so that a reader failure surfaces as the data model error.
 */
#include "Schema/CanvasPoint.h"

#include "Schema/DataModelReading.h"
#include "Schema/JsonReader.h"

namespace brevastol {

QJsonObject CanvasPoint::toJson() const
{
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

CanvasPoint CanvasPoint::read(const JsonReader &reader)
{
    return CanvasPoint{reader.number(QStringLiteral("x")), reader.number(QStringLiteral("y"))};
}

CanvasPoint CanvasPoint::fromJson(const QJsonValue &json)
{
    return readDataModelPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
