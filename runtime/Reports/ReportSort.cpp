/*
 * Writes one sort key as a JSON object and reads it back under the same three keys, handing the
 * values to the constructor in its parameter order.
 */
#include "Reports/ReportSort.h"

#include "Schema/JsonReader.h"

namespace brevastol {

QJsonObject ReportSort::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("path"), path},
        {QStringLiteral("descending"), descending},
    };
}

ReportSort ReportSort::read(const JsonReader &reader)
{
    return ReportSort(reader.string(QStringLiteral("id")), reader.string(QStringLiteral("path")),
                      reader.boolean(QStringLiteral("descending")));
}

} // namespace brevastol
