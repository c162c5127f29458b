/*
 * Maps each aggregate case to its stored name and its display name, and finds a case again from
 * the stored name.
 */
#include "Schema/AggregateFunction.h"

#include <QHashFunctions>

namespace brevastol {

QList<AggregateFunction> AggregateFunction::allCases()
{
    return {sum, count, average};
}

std::optional<AggregateFunction> AggregateFunction::fromRawValue(const QString &rawValue)
{
    // Searches through rawValue(), so reading and writing share one spelling; a case left out of
    // allCases() would not be found.
    for (const AggregateFunction function : allCases()) {
        if (function.rawValue() == rawValue)
            return function;
    }
    return std::nullopt;
}

QString AggregateFunction::rawValue() const
{
    switch (m_case) {
    case sum: return QStringLiteral("sum");
    case count: return QStringLiteral("count");
    case average: return QStringLiteral("average");
    }
    return {};
}

QString AggregateFunction::displayName() const
{
    switch (m_case) {
    case sum: return QStringLiteral("Sum");
    case count: return QStringLiteral("Count");
    case average: return QStringLiteral("Average");
    }
    return {};
}

size_t qHash(AggregateFunction function, size_t seed)
{
    // The global qHash needs its qualifier because this function hides it.
    return ::qHash(static_cast<int>(function), seed);
}

} // namespace brevastol
