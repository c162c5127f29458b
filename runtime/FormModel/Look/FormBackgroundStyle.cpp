/*
 * Names the two kinds of background for storage and for display, and finds a kind by its stored
 * name. FormBackground relies on it to choose between a plain fill and a gradient.
 */
#include "FormModel/Look/FormBackgroundStyle.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<FormBackgroundStyle> FormBackgroundStyle::allCases()
{
    // Lookup tries the cases in this order; as the raw values differ, the order does not affect
    // the result.
    return {solid, gradient};
}

std::optional<FormBackgroundStyle> FormBackgroundStyle::fromRawValue(const QString &rawValue)
{
    for (const FormBackgroundStyle value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString FormBackgroundStyle::rawValue() const
{
    switch (m_case) {
    case solid: return QStringLiteral("solid");
    case gradient: return QStringLiteral("gradient");
    }
    return {};
}

QString FormBackgroundStyle::displayName() const
{
    switch (m_case) {
    // The label differs from the stored text "solid", so it cannot be passed to fromRawValue.
    case solid: return QStringLiteral("Color");
    case gradient: return QStringLiteral("Gradient");
    }
    return {};
}

FormBackgroundStyle FormBackgroundStyle::read(const JsonReader &reader)
{
    return FormCoding::readCase<FormBackgroundStyle>(reader, "background style");
}

size_t qHash(FormBackgroundStyle value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
