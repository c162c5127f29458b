#pragma once

#include "Data/Presets/SavedSearch.h"
#include "Forms/Searches/SearchRuleEditing.h"
#include "Schema/Field.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;

namespace brevastol {

// One rule of a find block: the field, the comparison the field's type offers and the
// value editor for both. Every edit hands a changed copy of the rule up; the row is then
// shown the rule again and keeps its widgets (and the focus of a field being typed in)
// as long as the kind of value editor stays the same.
class RuleRow : public QWidget {
    Q_OBJECT
public:
    using FieldLookup = std::function<std::optional<Field>(const QString &path)>;
    using Change = std::function<void(const SavedSearch::Rule &rule)>;

    RuleRow(QStringList paths, FieldLookup field, Change change, QWidget *parent = nullptr);

    void display(const SavedSearch::Rule &rule);
    const SavedSearch::Rule &rule() const { return m_rule; }
    QComboBox *fieldChooser() const { return m_fields; }
    QComboBox *comparisonChooser() const { return m_comparisons; }
    QWidget *valueEditor() const { return m_value; }

private:
    void rebuildValueEditor(SearchRuleEditing::ValueEditor kind);
    void showValue();
    void hand(const SavedSearch::Rule &rule);

    QStringList m_paths;
    FieldLookup m_field;
    Change m_change;
    SavedSearch::Rule m_rule;
    QHBoxLayout *m_line = nullptr;
    QComboBox *m_fields = nullptr;
    QComboBox *m_comparisons = nullptr;
    QWidget *m_value = nullptr;
    std::optional<SearchRuleEditing::ValueEditor> m_valueKind;
};

} // namespace brevastol
