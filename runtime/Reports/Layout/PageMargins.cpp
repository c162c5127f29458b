/*
 * Writes and reads the four margins as JSON numbers under the same keys; read() passes them by
 * position, in the constructor's order of top, left, bottom, right.
 */
#include "Reports/Layout/PageMargins.h"

#include "Schema/JsonReader.h"

namespace brevastol {

QJsonObject PageMargins::toJson() const
{
    return {
        {QStringLiteral("top"), top},
        {QStringLiteral("left"), left},
        {QStringLiteral("bottom"), bottom},
        {QStringLiteral("right"), right},
    };
}

PageMargins PageMargins::read(const JsonReader &reader)
{
    return PageMargins(reader.number(QStringLiteral("top")), reader.number(QStringLiteral("left")),
                       reader.number(QStringLiteral("bottom")), reader.number(QStringLiteral("right")));
}

} // namespace brevastol
