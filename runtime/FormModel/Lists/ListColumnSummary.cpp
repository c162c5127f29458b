/*
 * Ties each summary case to the text it is stored under and the label it is shown with. Looking up
 * a stored text goes through the list of cases and compares their raw values, so the spellings
 * live in one place.
 */
#include "FormModel/Lists/ListColumnSummary.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<ListColumnSummary> ListColumnSummary::allCases()
{
    // A new case must be added here too, or fromRawValue will not find it.
    return {sum, count, average, minimum, maximum};
}

std::optional<ListColumnSummary> ListColumnSummary::fromRawValue(const QString &rawValue)
{
    for (const ListColumnSummary value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString ListColumnSummary::rawValue() const
{
    switch (m_case) {
    case sum: return QStringLiteral("sum");
    case count: return QStringLiteral("count");
    case average: return QStringLiteral("average");
    case minimum: return QStringLiteral("minimum");
    case maximum: return QStringLiteral("maximum");
    }
    return {};
}

QString ListColumnSummary::displayName() const
{
    switch (m_case) {
    case sum: return QStringLiteral("Sum");
    case count: return QStringLiteral("Count");
    case average: return QStringLiteral("Average");
    case minimum: return QStringLiteral("Smallest");
    case maximum: return QStringLiteral("Largest");
    }
    return {};
}

ListColumnSummary ListColumnSummary::read(const JsonReader &reader)
{
    return FormCoding::readCase<ListColumnSummary>(reader, "column summary");
}

size_t qHash(ListColumnSummary value, size_t seed)
{
    // The global scope is spelled out because this function hides Qt's overloads inside the
    // namespace.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
