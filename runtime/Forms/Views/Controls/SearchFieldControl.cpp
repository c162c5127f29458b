/*
 * Joins a symbol and a frameless line edit on a soft ground and ties the text to the view's
 * bindings. A keystroke is written to the bindings, and refresh() carries the bound text back into
 * the field and then passes it to the watch.
 */
#include "Forms/Views/Controls/SearchFieldControl.h"

#include "Forms/Views/Controls/EditableFocus.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SoftBackground.h"
#include "Kit/Views/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace brevastol {

SearchFieldControl::SearchFieldControl(FormObjectView &view) : FormControl(view), m_watch(view.bindings())
{
    const FormObject &object = view.object();
    m_ground = new SoftBackground(false);
    auto *row = new QWidget;
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(padding, 0, padding, 0);
    box->setSpacing(spacing);

    box->addWidget(new SymbolGlyph(QStringLiteral("magnifyingglass"), symbolSize, SymbolGlyph::Ink::secondary,
                                   FontWeight::medium),
                   0, Qt::AlignVCenter);

    m_field = new QLineEdit;
    m_field->setFrame(false);
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    // The object's own text stands in when no placeholder is set.
    m_field->setPlaceholderText(object.settings.placeholder.value_or(object.text.value_or(QString())));
    box->addWidget(m_field, 1, Qt::AlignVCenter);

    m_ground->setContent(row);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_ground);

    // textEdited fires for the user's edits but not for setText(), so refresh() cannot write back
    // through here.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &text) { this->view().bindings().setStringValue(text); });
    new EditableFocus(view, m_field);
}

void SearchFieldControl::refresh()
{
    const QString text = view().bindings().stringValue();
    if (m_field->text() != text) {
        const QSignalBlocker quiet(m_field);
        m_field->setText(text);
    }
    // Outside the comparison above, because after a keystroke the field already holds the new text
    // and the watch must still see it.
    m_watch.see(text);
}

QWidget *SearchFieldControl::focusTarget()
{
    return m_field;
}

} // namespace brevastol

#include "moc_SearchFieldControl.cpp"
