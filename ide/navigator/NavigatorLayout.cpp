/*
 * Converts layouts to and from their raw values, reading by comparison with what rawValue()
 * writes.
 */
#include "navigator/NavigatorLayout.h"

namespace brevastol {

QList<NavigatorLayout> NavigatorLayout::allCases()
{
    return {byTable, flat};
}

std::optional<NavigatorLayout> NavigatorLayout::fromRawValue(const QString &rawValue)
{
    for (const NavigatorLayout value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString NavigatorLayout::rawValue() const
{
    switch (m_case) {
    case byTable: return QStringLiteral("byTable");
    case flat: return QStringLiteral("flat");
    }
    // Reached only if m_case holds a number outside the enum; toJson() then gives an empty string.
    return {};
}

} // namespace brevastol
