/*
 * Maps text weights to stored names and to display labels, and finds a weight again by its stored
 * name. The raw values are the file format, while the labels can change without affecting stored
 * forms.
 */
#include "FormModel/Look/FontWeight.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<FontWeight> FontWeight::allCases()
{
    return {regular, medium, semibold, bold};
}

std::optional<FontWeight> FontWeight::fromRawValue(const QString &rawValue)
{
    // Searching through rawValue keeps the names in one place, so writing and matching cannot
    // drift apart: "bold" matches, "Bold" does not.
    for (const FontWeight value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

// Renaming a text here makes fromRawValue refuse the old one.
QString FontWeight::rawValue() const
{
    switch (m_case) {
    case regular: return QStringLiteral("regular");
    case medium: return QStringLiteral("medium");
    case semibold: return QStringLiteral("semibold");
    case bold: return QStringLiteral("bold");
    }
    return {};
}

QString FontWeight::displayName() const
{
    switch (m_case) {
    case regular: return QStringLiteral("Regular");
    case medium: return QStringLiteral("Medium");
    case semibold: return QStringLiteral("Semibold");
    case bold: return QStringLiteral("Bold");
    }
    return {};
}

FontWeight FontWeight::read(const JsonReader &reader)
{
    return FormCoding::readCase<FontWeight>(reader, "font weight");
}

size_t qHash(FontWeight value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
