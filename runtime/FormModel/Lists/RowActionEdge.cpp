/*
 * Translates the edges for an action bar between enum case, stored name, shown title and symbol
 * name. allCases() and rawValue() together drive fromRawValue(), so an edge left out of the list
 * could be written but not found again by its name.
 */
#include "FormModel/Lists/RowActionEdge.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<RowActionEdge> RowActionEdge::allCases()
{
    return {bottom, top, leading, trailing};
}

std::optional<RowActionEdge> RowActionEdge::fromRawValue(const QString &rawValue)
{
    for (const RowActionEdge value : allCases()) {
        // The whole text is compared with case, so "top" is found while "Top" or an empty text
        // ends in nothing.
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString RowActionEdge::rawValue() const
{
    switch (m_case) {
    case bottom: return QStringLiteral("bottom");
    case top: return QStringLiteral("top");
    case leading: return QStringLiteral("leading");
    case trailing: return QStringLiteral("trailing");
    }
    return {};
}

QString RowActionEdge::displayName() const
{
    switch (m_case) {
    case bottom: return QStringLiteral("Under the list");
    case top: return QStringLiteral("Above the list");
    // The wording of the two side edges goes with showsWords(), which is false for exactly these
    // two.
    case leading: return QStringLiteral("Down the left, symbols only");
    case trailing: return QStringLiteral("Down the right, symbols only");
    }
    return {};
}

QString RowActionEdge::symbolName() const
{
    switch (m_case) {
    case bottom: return QStringLiteral("rectangle.bottomthird.inset.filled");
    case top: return QStringLiteral("rectangle.topthird.inset.filled");
    case leading: return QStringLiteral("rectangle.leadingthird.inset.filled");
    case trailing: return QStringLiteral("rectangle.trailingthird.inset.filled");
    }
    return {};
}

RowActionEdge RowActionEdge::read(const JsonReader &reader)
{
    return FormCoding::readCase<RowActionEdge>(reader, "row action edge");
}

size_t qHash(RowActionEdge value, size_t seed)
{
    // The cast to int selects Qt's integer hash, so equal edges with the same seed hash alike.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
