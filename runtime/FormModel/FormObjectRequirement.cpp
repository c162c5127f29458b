/*
 * Converts the requirement of a form object between its case and its stored text.
 */
#include "FormModel/FormObjectRequirement.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<FormObjectRequirement> FormObjectRequirement::allCases()
{
    return {required, optional};
}

std::optional<FormObjectRequirement> FormObjectRequirement::fromRawValue(const QString &rawValue)
{
    // Searches through `allCases` and `rawValue`, so a new case must be added to both or its text
    // cannot be read back.
    for (const FormObjectRequirement value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString FormObjectRequirement::rawValue() const
{
    switch (m_case) {
    case required: return QStringLiteral("required");
    case optional: return QStringLiteral("optional");
    }
    // Only a value outside the enumeration gets here and yields a null string.
    return {};
}

FormObjectRequirement FormObjectRequirement::read(const JsonReader &reader)
{
    return FormCoding::readCase<FormObjectRequirement>(reader, "requirement");
}

size_t qHash(FormObjectRequirement value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
