/*
 * Maps row action kinds to their texts and back. The texts stand once, in rawValue(), and
 * fromRawValue() finds a kind by trying allCases() against them, so a new kind must be added to
 * both or its text will not be recognised.
 */
#include "Forms/RowActionKind.h"

#include "Forms/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<RowActionKind> RowActionKind::allCases()
{
    return {new_, duplicate, delete_, refresh, find, sort, printRecords, importRecords, exportRecords, script};
}

std::optional<RowActionKind> RowActionKind::fromRawValue(const QString &rawValue)
{
    // The comparison is exact: "delete" gives delete_, while "Delete" gives none.
    for (const RowActionKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString RowActionKind::rawValue() const
{
    switch (m_case) {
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

size_t qHash(RowActionKind value, size_t seed)
{
    // The leading :: reaches Qt's overload for int, which the qHash of this namespace would
    // otherwise hide.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
