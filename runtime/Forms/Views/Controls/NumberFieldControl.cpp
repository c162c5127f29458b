/*
 * Shows a number as formatted text and reads it back on commit. m_shown links the two directions:
 * show() records what it wrote there, and commit() takes text that differs from it as typing.
 * Return and leaving the field both commit, and the second finds nothing left to do.
 */
#include "Forms/Views/Controls/NumberFieldControl.h"

#include "Forms/Views/Controls/EditableFocus.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace brevastol {

NumberFieldControl::NumberFieldControl(FormObjectView &view) : FormControl(view)
{
    m_field = new QLineEdit;
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setPlaceholderText(view.object().settings.placeholder.value_or(QString()));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new FormFieldBezel(m_field));
    connect(m_field, &QLineEdit::returnPressed, this, &NumberFieldControl::commit);
    new EditableFocus(view, m_field, [this] { commit(); });
}

ValueDisplay::NumberFormat NumberFieldControl::format() const
{
    return ValueDisplay::numberFieldFormat(view().object(), view().boundField());
}

void NumberFieldControl::show(bool evenWhileTyping)
{
    const QString text = ValueDisplay::text(view().bindings().numberValue(), format());
    if (!evenWhileTyping && text == m_shown)
        return;
    m_shown = text;
    if (m_field->text() == text)
        return;
    const QSignalBlocker quiet(m_field);
    m_field->setText(text);
}

void NumberFieldControl::refresh()
{
    show(false);
}

void NumberFieldControl::commit()
{
    // Untouched text must not be read back, because it may be rounded: with two digits, a stored
    // 1.239 shows as 1.24 and would be overwritten by it.
    if (m_field->text() == m_shown)
        return;
    if (const std::optional<double> typed = ValueDisplay::parse(m_field->text(), format()))
        view().bindings().setNumberValue(*typed);
    // Forced, because after unreadable input the formatted value still equals m_shown, and an
    // ordinary refresh would leave the typing standing.
    show(true);
}

QWidget *NumberFieldControl::focusTarget()
{
    return m_field;
}

} // namespace brevastol

#include "moc_NumberFieldControl.cpp"
