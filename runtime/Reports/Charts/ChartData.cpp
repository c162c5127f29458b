/*
 * Derives what drawing needs from a chart's slices: the total for shares, the extremes for the
 * value scale, and whether the values can be drawn at all. It also supplies sample data.
 */
#include "Reports/Charts/ChartData.h"

#include <algorithm>
#include <cmath>

namespace brevastol {

double ChartData::total() const
{
    double sum = 0;
    for (const Slice &slice : slices)
        sum += slice.value;
    return sum;
}

double ChartData::smallest() const
{
    if (slices.isEmpty())
        return 0;
    // Seeded with the first value, so 3 and 8 give 3; a seed of 0 would win over both.
    double result = slices.front().value;
    for (const Slice &slice : slices)
        result = std::min(result, slice.value);
    return result;
}

double ChartData::largest() const
{
    if (slices.isEmpty())
        return 0;
    double result = slices.front().value;
    for (const Slice &slice : slices)
        result = std::max(result, slice.value);
    return result;
}

double ChartData::baseline() const
{
    return std::min(smallest(), 0.0);
}

bool ChartData::hasFiniteValues() const
{
    // True for a chart without slices, so callers have to test for that separately.
    return std::all_of(slices.begin(), slices.end(), [](const Slice &slice) { return std::isfinite(slice.value); });
}

QString ChartData::unusableValuesProblem()
{
    return QStringLiteral("These values are too large to chart.");
}

ChartData ChartData::example(ChartKind kind, const QString &caption)
{
    ChartData data;
    data.kind = kind;
    data.caption = caption;
    // Adds up to 100, so a pie of it shows 42%, 28%, 19% and 11%.
    data.slices = {{QStringLiteral("North"), 42}, {QStringLiteral("South"), 28}, {QStringLiteral("East"), 19},
                   {QStringLiteral("West"), 11}};
    data.valueType = FieldType::integer;
    return data;
}

} // namespace brevastol
