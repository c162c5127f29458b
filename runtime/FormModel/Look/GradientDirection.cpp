/*
 * Gives gradient directions their stored names and display labels, and finds a direction by its
 * stored name. The geometry lives in FormBackground, which turns a direction into start and end
 * points.
 */
#include "FormModel/Look/GradientDirection.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

// A new direction needs an entry here, in both switches below, and in
// FormBackground::swiftUIStyle, where a missing one would leave both gradient points at the
// origin.
QList<GradientDirection> GradientDirection::allCases()
{
    return {topToBottom, bottomToTop, leftToRight, diagonal};
}

std::optional<GradientDirection> GradientDirection::fromRawValue(const QString &rawValue)
{
    for (const GradientDirection value : allCases()) {
        // The comparison is exact, so "TopToBottom" or a text with blanks around it finds nothing.
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString GradientDirection::rawValue() const
{
    switch (m_case) {
    case topToBottom: return QStringLiteral("topToBottom");
    case bottomToTop: return QStringLiteral("bottomToTop");
    case leftToRight: return QStringLiteral("leftToRight");
    case diagonal: return QStringLiteral("diagonal");
    }
    return {};
}

QString GradientDirection::displayName() const
{
    switch (m_case) {
    case topToBottom: return QStringLiteral("Top to bottom");
    case bottomToTop: return QStringLiteral("Bottom to top");
    case leftToRight: return QStringLiteral("Left to right");
    case diagonal: return QStringLiteral("Diagonal");
    }
    return {};
}

GradientDirection GradientDirection::read(const JsonReader &reader)
{
    return FormCoding::readCase<GradientDirection>(reader, "gradient direction");
}

size_t qHash(GradientDirection value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
