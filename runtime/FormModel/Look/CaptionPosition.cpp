/*
 * Turns caption positions into their stored text, their label and their picker symbol, and finds a
 * position again from its stored text. Lookup walks allCases and compares raw values, so both must
 * cover a position for it to be found.
 */
#include "FormModel/Look/CaptionPosition.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<CaptionPosition> CaptionPosition::allCases()
{
    // A case missing here would still be written by rawValue, but fromRawValue could not find it.
    return {above, leading, none};
}

std::optional<CaptionPosition> CaptionPosition::fromRawValue(const QString &rawValue)
{
    for (const CaptionPosition value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString CaptionPosition::rawValue() const
{
    switch (m_case) {
    case above: return QStringLiteral("above");
    case leading: return QStringLiteral("leading");
    case none: return QStringLiteral("none");
    }
    // Reached only by a value outside the enumerators; such a value gives a null string.
    return {};
}

QString CaptionPosition::displayName() const
{
    switch (m_case) {
    case above: return QStringLiteral("Above the field");
    case leading: return QStringLiteral("Beside the field");
    case none: return QStringLiteral("No caption");
    }
    return {};
}

QString CaptionPosition::symbolName() const
{
    switch (m_case) {
    case above: return QStringLiteral("rectangle.topthird.inset.filled");
    case leading: return QStringLiteral("rectangle.leadingthird.inset.filled");
    case none: return QStringLiteral("rectangle");
    }
    return {};
}

CaptionPosition CaptionPosition::read(const JsonReader &reader)
{
    return FormCoding::readCase<CaptionPosition>(reader, "caption position");
}

size_t qHash(CaptionPosition value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
