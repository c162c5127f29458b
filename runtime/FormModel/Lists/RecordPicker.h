#pragma once

#include "Data/Queries/Query.h"
#include "FormModel/Lists/RecordPickerStyle.h"

#include <QString>
#include <optional>

namespace brevastol {

struct Table;

// What a related-record field decides without reading anything: the field that labels
// a table's records, which face a number of candidates calls for, the note on matches
// the dropdown leaves out, and the queries of a search.
namespace RecordPicker {

// The most records the dropdown under a search field lists.
inline constexpr qint64 dropdownLimit = 8;
// With no limit of the object's own, the most candidates an automatic field still
// offers as a menu.
inline constexpr qint64 defaultMenuLimit = 50;

// The first required text field among the table's visible fields, else the first text
// field, else "id".
QString labelField(const Table &table);

// A configured menu, search or list face as it is; otherwise (none, or automatic) the
// search face for more candidates than the limit allows, else the menu. A limit of 0 or
// less allows one candidate. Never the list face, never automatic.
RecordPickerStyle resolvedStyle(const std::optional<RecordPickerStyle> &configured, qint64 recordCount,
                                const std::optional<qint64> &menuLimit);

// "… and 12 more — keep typing, or open the list"; none when every match is shown.
std::optional<QString> overflowText(qint64 total, qint64 shown);

// The records of the table whose label (or detail) begins with the text, ordered by
// label: through the full-text index on a searchable table, else by a comparison of the
// label and the detail field. The text is trimmed of spaces and tabs; an empty text
// finds every record.
Query searchQuery(const QString &table, bool isSearchable, const QString &labelField,
                  const std::optional<QString> &detailField, const QString &text, const std::optional<qint64> &limit);
// The same without limit and order, for counting.
Query countQuery(const QString &table, bool isSearchable, const QString &labelField,
                 const std::optional<QString> &detailField, const QString &text);

} // namespace RecordPicker
} // namespace brevastol
