/*
 * Converts the ways of scaling a picture to stored names and display labels, and back from the
 * stored names. It only names the choices; no picture is measured or drawn here.
 */
#include "FormModel/Look/ImageScaling.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<ImageScaling> ImageScaling::allCases()
{
    return {originalSize, fitProportionally, fillProportionally, stretch};
}

std::optional<ImageScaling> ImageScaling::fromRawValue(const QString &rawValue)
{
    // A linear search is enough for four cases. The raw values must stay distinct, since the first
    // match wins and a later duplicate could never be read back.
    for (const ImageScaling value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString ImageScaling::rawValue() const
{
    switch (m_case) {
    case originalSize: return QStringLiteral("originalSize");
    case fitProportionally: return QStringLiteral("fitProportionally");
    case fillProportionally: return QStringLiteral("fillProportionally");
    case stretch: return QStringLiteral("stretch");
    }
    // The switch has no default, so a compiler can warn when a new case is not handled; this line
    // covers values outside the enumerators.
    return {};
}

QString ImageScaling::displayName() const
{
    switch (m_case) {
    case originalSize: return QStringLiteral("Original size");
    case fitProportionally: return QStringLiteral("Fit proportionally");
    case fillProportionally: return QStringLiteral("Fill proportionally");
    case stretch: return QStringLiteral("Stretch");
    }
    return {};
}

ImageScaling ImageScaling::read(const JsonReader &reader)
{
    return FormCoding::readCase<ImageScaling>(reader, "image scaling");
}

size_t qHash(ImageScaling value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
