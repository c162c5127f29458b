/*
 * Edits a single search rule through a field chooser, a comparison chooser and a value widget
 * whose type depends on both. display stores the rule, refills the comparisons, swaps the value
 * widget if another kind is needed and lets showValue write the value into it. The choosers and
 * the yes/no buttons go through hand, which displays the new rule before reporting it. The typed
 * inputs set m_rule and report it directly, so their text is not touched until the owner shows the
 * rule again.
 */
#include "Forms/Views/Searches/RuleRow.h"

#include "Kit/LookColors.h"
#include "Kit/Views/TransferViewStyle.h"
#include "Support/RuntimeText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QToolButton>

namespace brevastol {

using SearchRuleEditing::ValueEditor;

RuleRow::RuleRow(QStringList paths, FieldLookup field, Change change, QWidget *parent)
    : QWidget(parent), m_paths(std::move(paths)), m_field(std::move(field)), m_change(std::move(change))
{
    m_line = new QHBoxLayout(this);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(8);
    m_fields = new QComboBox(this);
    m_fields->setFixedWidth(190);
    m_fields->addItems(m_paths);
    m_line->addWidget(m_fields);
    m_comparisons = new QComboBox(this);
    m_comparisons->setFixedWidth(150);
    m_line->addWidget(m_comparisons);
    m_line->addStretch(1);

    // activated is emitted only for a choice by the user, so the setCurrentIndex calls in display
    // do not come back here as edits.
    connect(m_fields, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const QString path = m_fields->itemText(index);
        // The lookup uses the newly chosen path, because m_rule still names the previous field at
        // this point.
        hand(SearchRuleEditing::choosingField(m_rule, path, m_field(path)));
    });
    connect(m_comparisons, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        // The item data is the integer that display stored for the operator, so the cast back
        // gives the same case whatever the wording of the item.
        const auto comparison = QueryOperator(QueryOperator::Case(m_comparisons->itemData(index).toInt()));
        hand(SearchRuleEditing::choosingComparison(m_rule, comparison, m_field(m_rule.path)));
    });
}

void RuleRow::hand(const SavedSearch::Rule &rule)
{
    display(rule);
    if (m_change)
        m_change(rule);
}

void RuleRow::display(const SavedSearch::Rule &rule)
{
    m_rule = rule;
    const std::optional<Field> field = m_field(rule.path);
    {
        const QSignalBlocker blocker(m_fields);
        // indexOf gives -1 for a path that is not in the list, and the chooser then shows no field
        // at all.
        m_fields->setCurrentIndex(int(m_paths.indexOf(rule.path)));
    }
    {
        const QSignalBlocker blocker(m_comparisons);
        m_comparisons->clear();
        for (const QueryOperator comparison : SearchRuleEditing::comparisons(field))
            m_comparisons->addItem(SearchRuleEditing::word(comparison), int(QueryOperator::Case(comparison)));
        // A comparison that the field does not offer gives -1 from findData and leaves the chooser
        // without a choice; the rule itself is not changed.
        m_comparisons->setCurrentIndex(m_comparisons->findData(int(QueryOperator::Case(rule.comparison))));
    }
    const ValueEditor kind = SearchRuleEditing::valueEditor(rule, field);
    // m_valueKind starts out empty, so the first display builds an editor in any case. Later the
    // widget is replaced only when the kind changes.
    if (kind != m_valueKind)
        rebuildValueEditor(kind);
    showValue();
}

void RuleRow::rebuildValueEditor(ValueEditor kind)
{
    m_valueKind = kind;
    // Deleting the widget also takes it out of m_line, which frees its place for the new one
    // inserted at the end.
    delete m_value;
    m_value = nullptr;
    switch (kind) {
    case ValueEditor::none: {
        auto *dash = new QLabel(QStringLiteral("—"), this);
        TransferViewStyle::setTextColor(dash, LookColors::from(palette()).tertiaryLabel);
        dash->setFixedWidth(180);
        m_value = dash;
        break;
    }
    case ValueEditor::number: {
        auto *entry = new QLineEdit(this);
        entry->setFixedWidth(120);
        entry->setAlignment(Qt::AlignRight);
        connect(entry, &QLineEdit::textEdited, this, [this](const QString &text) {
            bool ok = false;
            // Text is read in the user's locale. Something like "12x" is not reported and the rule
            // keeps its last number, while an emptied input counts as 0.
            const double number = QLocale().toDouble(text.trimmed(), &ok);
            if (!ok && !text.trimmed().isEmpty())
                return;
            SavedSearch::Rule rule = m_rule;
            rule.value = SavedSearch::Value::number(ok ? number : 0);
            m_rule = rule;
            if (m_change)
                m_change(rule);
        });
        m_value = entry;
        break;
    }
    case ValueEditor::date:
    case ValueEditor::text: {
        auto *entry = new QLineEdit(this);
        // Date and text share one input; they differ in width, placeholder and the kind of value
        // stored.
        const bool isDate = kind == ValueEditor::date;
        entry->setFixedWidth(isDate ? 140 : 200);
        entry->setPlaceholderText(isDate ? QStringLiteral("2026-01-31") : QStringLiteral("…"));
        connect(entry, &QLineEdit::textEdited, this, [this, isDate](const QString &text) {
            SavedSearch::Rule rule = m_rule;
            rule.value = isDate ? SavedSearch::Value::date(text) : SavedSearch::Value::text(text);
            m_rule = rule;
            if (m_change)
                m_change(rule);
        });
        m_value = entry;
        break;
    }
    case ValueEditor::boolean: {
        auto *segments = new QWidget(this);
        auto *line = new QHBoxLayout(segments);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        // The group is a child of the container, so it is deleted with it and showValue can find
        // it there. Its ids are 1 for yes and 0 for no.
        auto *group = new QButtonGroup(segments);
        for (const bool choice : {true, false}) {
            auto *segment = new QToolButton(segments);
            segment->setText(choice ? T(QStringLiteral("Yes")) : T(QStringLiteral("No")));
            segment->setCheckable(true);
            segment->setMinimumWidth(55);
            group->addButton(segment, choice ? 1 : 0);
            line->addWidget(segment);
        }
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            SavedSearch::Rule rule = m_rule;
            rule.value = SavedSearch::Value::boolean(id == 1);
            hand(rule);
        });
        segments->setFixedWidth(110);
        m_value = segments;
        break;
    }
    }
    // Index 2 lies behind the two choosers and before the stretch.
    m_line->insertWidget(2, m_value);
}

void RuleRow::showValue()
{
    const SavedSearch::Value &value = m_rule.value;
    // display has set m_valueKind before it calls this; the dereference needs that order.
    switch (*m_valueKind) {
    case ValueEditor::none:
        return;
    case ValueEditor::number: {
        auto *entry = static_cast<QLineEdit *>(m_value);
        // A value of another kind is shown as 0, for instance after the editor changed from text
        // to number.
        const double number = value.kind == SavedSearch::Value::Kind::number ? value.numberValue : 0;
        bool ok = false;
        // With a decimal point in the locale, "1.50" stays as it is while the rule holds 1.5. An
        // emptied input also stays empty while it has the focus and the rule holds 0, so no 0
        // appears under the cursor.
        const double shown = QLocale().toDouble(entry->text().trimmed(), &ok);
        // What is being typed stays as typed while it means the same number.
        if (!(ok && shown == number) && !(entry->text().trimmed().isEmpty() && number == 0 && entry->hasFocus()))
            entry->setText(QLocale().toString(number, 'g', 15));
        return;
    }
    case ValueEditor::date:
    case ValueEditor::text: {
        auto *entry = static_cast<QLineEdit *>(m_value);
        const bool matchingKind = value.kind == (*m_valueKind == ValueEditor::date ? SavedSearch::Value::Kind::date
                                                                                   : SavedSearch::Value::Kind::text);
        const QString text = matchingKind ? value.textValue : QString();
        // setText moves the cursor to the end, which would disturb typing in the middle of the
        // text, so equal text is not written again.
        if (entry->text() != text)
            entry->setText(text);
        return;
    }
    case ValueEditor::boolean: {
        // A value that is not boolean shows as "No".
        const bool yes = value.kind == SavedSearch::Value::Kind::boolean && value.booleanValue;
        const auto *group = m_value->findChild<QButtonGroup *>();
        if (QAbstractButton *button = group->button(yes ? 1 : 0)) {
            const QSignalBlocker blocker(button);
            button->setChecked(true);
        }
        return;
    }
    }
}

} // namespace brevastol

#include "moc_RuleRow.cpp"
