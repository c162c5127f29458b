/*
 * Converts groupings to and from their raw values; reading compares with what rawValue() writes,
 * so each spelling stands in one place.
 */
#include "navigator/NavigatorGrouping.h"

namespace brevastol {

QList<NavigatorGrouping> NavigatorGrouping::allCases()
{
    // Reading searches this list, so a case left out could be written but not read back.
    return {flat, byTable, byFolder, byColor};
}

std::optional<NavigatorGrouping> NavigatorGrouping::fromRawValue(const QString &rawValue)
{
    for (const NavigatorGrouping value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString NavigatorGrouping::rawValue() const
{
    switch (m_case) {
    case flat: return QStringLiteral("flat");
    case byTable: return QStringLiteral("byTable");
    case byFolder: return QStringLiteral("byFolder");
    case byColor: return QStringLiteral("byColor");
    }
    return {};
}

} // namespace brevastol
