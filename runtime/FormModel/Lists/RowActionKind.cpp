/*
 * Holds the fixed facts about each kind of row action: stored name, default title and symbol,
 * whether it needs a selected row, and its group on a side rail. RowAction falls back on the
 * title, symbol and selection rule when an action sets none of its own. The facts are spread over
 * separate switches, so a new kind has to be added to each that concerns it and to allCases(),
 * which fromRawValue() searches.
 */
#include "FormModel/Lists/RowActionKind.h"

#include "FormModel/FormReading.h"
#include "Support/RuntimeText.h"

#include <QHashFunctions>

namespace brevastol {

QList<RowActionKind> RowActionKind::allCases()
{
    return {new_, duplicate, delete_, refresh, find, sort, printRecords, importRecords, exportRecords, script};
}

std::optional<RowActionKind> RowActionKind::fromRawValue(const QString &rawValue)
{
    for (const RowActionKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString RowActionKind::rawValue() const
{
    switch (m_case) {
    // The stored names of new_ and delete_ carry no underscore; the enumerators need it because
    // new and delete are C++ keywords. Renaming an enumerator must leave these texts alone, or
    // stored actions no longer match.
    case new_: return QStringLiteral("new");
    case duplicate: return QStringLiteral("duplicate");
    case delete_: return QStringLiteral("delete");
    case refresh: return QStringLiteral("refresh");
    case find: return QStringLiteral("find");
    case sort: return QStringLiteral("sort");
    case printRecords: return QStringLiteral("printRecords");
    case importRecords: return QStringLiteral("importRecords");
    case exportRecords: return QStringLiteral("exportRecords");
    case script: return QStringLiteral("script");
    }
    return {};
}

RowActionKind RowActionKind::read(const JsonReader &reader)
{
    return FormCoding::readCase<RowActionKind>(reader, "row action kind");
}

QString RowActionKind::defaultTitle() const
{
    switch (m_case) {
    // Titles pass through T() on each call, while the raw values stay plain literals because
    // fromRawValue() compares them exactly.
    case new_: return T(QStringLiteral("New"));
    case duplicate: return T(QStringLiteral("Duplicate"));
    case delete_: return T(QStringLiteral("Delete"));
    case refresh: return T(QStringLiteral("Refresh"));
    case find: return T(QStringLiteral("Find"));
    case sort: return T(QStringLiteral("Sort"));
    case printRecords: return T(QStringLiteral("Print"));
    case importRecords: return T(QStringLiteral("Import"));
    case exportRecords: return T(QStringLiteral("Export"));
    case script: return T(QStringLiteral("Action"));
    }
    return {};
}

QString RowActionKind::defaultSymbol() const
{
    switch (m_case) {
    case new_: return QStringLiteral("plus");
    case duplicate: return QStringLiteral("plus.square.on.square");
    case delete_: return QStringLiteral("trash");
    case refresh: return QStringLiteral("arrow.clockwise");
    case find: return QStringLiteral("line.3.horizontal.decrease.circle");
    case sort: return QStringLiteral("arrow.up.arrow.down");
    case printRecords: return QStringLiteral("printer");
    case importRecords: return QStringLiteral("square.and.arrow.down");
    case exportRecords: return QStringLiteral("square.and.arrow.up");
    case script: return QStringLiteral("play");
    }
    return {};
}

bool RowActionKind::needsSelection() const
{
    // This is just the default, which an action's own needsSelection overrides in
    // RowAction::actsOnARow(). A script action counts as needing no row unless it says so, and
    // stays enabled without a selection.
    return m_case == duplicate || m_case == delete_;
}

int RowActionKind::railGroup() const
{
    // Only a change between neighbours matters to railHeights(), not the size of the number. New,
    // delete, find and script give 0, 0, 1, 2, which puts a group gap before find and another
    // before script.
    switch (m_case) {
    case new_:
    case duplicate:
    case delete_:
    case refresh: return 0;
    case find:
    case sort:
    case printRecords:
    case importRecords:
    case exportRecords: return 1;
    case script: return 2;
    }
    // A value outside the enumerators would land in the first group.
    return 0;
}

size_t qHash(RowActionKind value, size_t seed)
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
