/*
 * Turns a column mapping into a JSON object and reads it back under the same four keys, so the two
 * functions must change together.
 */
#include "Transfer/Import/ColumnMapping.h"

#include "Schema/JsonReader.h"

namespace brevastol {

QJsonObject ColumnMapping::toJson() const
{
    QJsonObject json{
        {QStringLiteral("columnIndex"), columnIndex},
        {QStringLiteral("columnName"), columnName},
    };
    // An absent optional leaves its key out instead of writing null; a name that is present but
    // empty is still written.
    if (fieldName)
        json.insert(QStringLiteral("fieldName"), *fieldName);
    if (sourceDateFormat)
        json.insert(QStringLiteral("sourceDateFormat"), *sourceDateFormat);
    return json;
}

ColumnMapping ColumnMapping::read(const JsonReader &reader)
{
    ColumnMapping mapping;
    mapping.columnIndex = reader.integer(QStringLiteral("columnIndex"));
    mapping.columnName = reader.string(QStringLiteral("columnName"));
    mapping.fieldName = reader.optionalString(QStringLiteral("fieldName"));
    mapping.sourceDateFormat = reader.optionalString(QStringLiteral("sourceDateFormat"));
    return mapping;
}

} // namespace brevastol
