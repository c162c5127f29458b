/*
 * Gives alignments their stored names and finds them again by exact match. Reading goes through
 * readCase, and hashing uses the case number rather than the text.
 */
#include "FormModel/Look/ObjectAlignment.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<ObjectAlignment> ObjectAlignment::allCases()
{
    // A case left out here could be written but not found again by fromRawValue.
    return {leading, center, trailing};
}

std::optional<ObjectAlignment> ObjectAlignment::fromRawValue(const QString &rawValue)
{
    for (const ObjectAlignment value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString ObjectAlignment::rawValue() const
{
    switch (m_case) {
    case leading: return QStringLiteral("leading");
    case center: return QStringLiteral("center");
    case trailing: return QStringLiteral("trailing");
    }
    return {};
}

ObjectAlignment ObjectAlignment::read(const JsonReader &reader)
{
    return FormCoding::readCase<ObjectAlignment>(reader, "alignment");
}

size_t qHash(ObjectAlignment value, size_t seed)
{
    // Equal alignments hash alike only under the same seed.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
