/*
 * Turns an item kind into its word and back, the way back by comparing with the words of the way
 * out.
 */
#include "navigator/FormFiling.h"

namespace brevastol {

QString FormFiling::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::table: return QStringLiteral("table");
    case Kind::form: return QStringLiteral("form");
    case Kind::report: break;
    }
    return QStringLiteral("report");
}

std::optional<FormFiling::Kind> FormFiling::kindFromRawValue(const QString &rawValue)
{
    // A kind added to the enum must join this list too, or its word is not recognised.
    for (const Kind kind : {Kind::table, Kind::form, Kind::report}) {
        if (rawValue == FormFiling::rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace brevastol
