#pragma once

#include "Data/Presets/SavedSearch.h"
#include "Schema/Field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// What the find editor's cards and rows do to a block or a rule: which comparisons a
// field offers, what each is called, and the changed copy every edit hands up. A path
// that names no field counts as a text field. Nothing here checks or converts typed
// values; the query reads them.
namespace SearchRuleEditing {

// In the order the comparison menu lists them.
QList<QueryOperator> comparisons(const std::optional<Field> &field);
// "is exactly", "at least", "is" … as the menu shows them.
QString word(QueryOperator comparison);
// What a rule holds right after its field changed to one of this type.
SavedSearch::Value defaultValue(const std::optional<Field> &field);

enum class ValueEditor { none, number, date, boolean, text };
// The editor a rule shows for its value: none for a comparison that needs no value.
ValueEditor valueEditor(const SavedSearch::Rule &rule, const std::optional<Field> &field);

// A new field clears the value to the field's default; the comparison stays.
SavedSearch::Rule choosingField(SavedSearch::Rule rule, const QString &path, const std::optional<Field> &field);
// A comparison without a value clears it; one that needs a value fills in the
// field's default only where there was none.
SavedSearch::Rule choosingComparison(SavedSearch::Rule rule, QueryOperator comparison, const std::optional<Field> &field);

// "Add a condition": the first path (or none), "is exactly" and an empty text.
SavedSearch::Block addingCondition(SavedSearch::Block block, const QStringList &paths);
// An index outside the block changes nothing.
SavedSearch::Block replacingRule(SavedSearch::Block block, qsizetype index, const SavedSearch::Rule &rule);
SavedSearch::Block removingRule(SavedSearch::Block block, qsizetype index);

} // namespace SearchRuleEditing

} // namespace brevastol
