/*
 * Works out the sum and the extremes of a chart's slices and makes sample data; baseline builds on
 * smallest.
 */
#include "Reports/ChartData.h"

#include <algorithm>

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
    // Starting from the first value rather than from 0 matters when all values are positive: 3 and
    // 8 give 3.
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

ChartData ChartData::example(ChartKind kind, const QString &caption)
{
    ChartData data;
    data.kind = kind;
    data.caption = caption;
    // The four values add up to 100, so each is also its own percentage.
    data.slices = {{QStringLiteral("North"), 42}, {QStringLiteral("South"), 28}, {QStringLiteral("East"), 19},
                   {QStringLiteral("West"), 11}};
    data.valueType = FieldType::integer;
    return data;
}

} // namespace brevastol
