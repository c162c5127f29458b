/*
 * Maps the two paper orientations to their stored names and back, and to the words shown to users.
 * fromRawValue() compares against rawValue() for each entry of allCases(), so a case missing from
 * that list could not be found by name.
 */
#include "Reports/Layout/Orientation.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<Orientation> Orientation::allCases()
{
    return {portrait, landscape};
}

std::optional<Orientation> Orientation::fromRawValue(const QString &rawValue)
{
    for (const Orientation value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString Orientation::rawValue() const
{
    switch (m_case) {
    case portrait: return QStringLiteral("portrait");
    case landscape: return QStringLiteral("landscape");
    }
    return {};
}

QString Orientation::displayName() const
{
    switch (m_case) {
    case portrait: return QStringLiteral("Portrait");
    case landscape: return QStringLiteral("Landscape");
    }
    return {};
}

Orientation Orientation::read(const JsonReader &reader)
{
    return FormCoding::readCase<Orientation>(reader, "orientation");
}

size_t qHash(Orientation value, size_t seed)
{
    // The qualifier reaches Qt's global integer overload, which this namespace's qHash hides.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
