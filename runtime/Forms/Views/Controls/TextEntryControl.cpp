/*
 * Ties one line edit, plain or password, to the view's bindings: the user's edits are written at
 * once, and refresh() puts a bound text that differs back into the field.
 */
#include "Forms/Views/Controls/TextEntryControl.h"

#include "Forms/Views/Controls/EditableFocus.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace brevastol {

TextEntryControl::TextEntryControl(FormObjectView &view, bool isSecure) : FormControl(view)
{
    m_field = new QLineEdit;
    m_field->setPlaceholderText(view.object().settings.placeholder.value_or(QString()));
    // The echo mode changes only what is displayed; text() and the bindings still carry the real
    // characters.
    if (isSecure)
        m_field->setEchoMode(QLineEdit::Password);
    m_bezel = new FormFieldBezel(m_field);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_bezel);
    // textEdited leaves out changes made by setText(), so a refresh is not taken for typing.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { this->view().bindings().setStringValue(text); });
    new EditableFocus(view, m_field);
}

void TextEntryControl::refresh()
{
    const QString text = view().bindings().stringValue();
    // What the user typed is already the value; putting it back would move the cursor.
    if (m_field->text() == text)
        return;
    const QSignalBlocker quiet(m_field);
    m_field->setText(text);
}

QWidget *TextEntryControl::focusTarget()
{
    return m_field;
}

} // namespace brevastol

#include "moc_TextEntryControl.cpp"
