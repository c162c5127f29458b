/*
 * Gives each chart kind its stored raw value, its label and its symbol name, and finds a kind
 * again from the raw value.
 */
#include "Schema/ChartKind.h"

#include <QHashFunctions>

namespace brevastol {

QList<ChartKind> ChartKind::allCases()
{
    return {column, bar, line, pie, donut};
}

// Searches allCases by rawValue, so a new kind can be read back only once it is listed there.
// Labels do not match: "donut" gives a kind, "Ring" gives none.
std::optional<ChartKind> ChartKind::fromRawValue(const QString &rawValue)
{
    for (const ChartKind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

QString ChartKind::rawValue() const
{
    switch (m_case) {
    case column: return QStringLiteral("column");
    case bar: return QStringLiteral("bar");
    case line: return QStringLiteral("line");
    case pie: return QStringLiteral("pie");
    case donut: return QStringLiteral("donut");
    }
    // Reached only when m_case holds none of the listed values. Without a default in the switch,
    // compilers can warn about a kind that has no text here.
    return {};
}

QString ChartKind::displayName() const
{
    switch (m_case) {
    case column: return QStringLiteral("Columns");
    case bar: return QStringLiteral("Bars");
    case line: return QStringLiteral("Line");
    case pie: return QStringLiteral("Pie");
    case donut: return QStringLiteral("Ring");
    }
    return {};
}

QString ChartKind::symbol() const
{
    switch (m_case) {
    case column: return QStringLiteral("chart.bar.fill");
    case bar: return QStringLiteral("chart.bar.xaxis");
    case line: return QStringLiteral("chart.line.uptrend.xyaxis");
    case pie: return QStringLiteral("chart.pie.fill");
    case donut: return QStringLiteral("circle.circle");
    }
    return {};
}

size_t qHash(ChartKind kind, size_t seed)
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace brevastol
