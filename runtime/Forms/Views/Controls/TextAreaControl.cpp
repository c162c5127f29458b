/*
 * Edits text over several lines in a transparent QPlainTextEdit, behind which the control paints
 * its own background and border. Each change goes to the bindings, and refresh() brings the bound
 * text back, replacing it only when it differs.
 */
#include "Forms/Views/Controls/TextAreaControl.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/Controls/EditableFocus.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace brevastol {

namespace {

// Between the border and the text.
constexpr int inset = 4;

} // namespace

TextAreaControl::TextAreaControl(FormObjectView &view) : FormControl(view)
{
    m_editor = new QPlainTextEdit;
    m_editor->setFont(LookFont::style(LookFont::TextStyle::body).qfont());
    m_editor->setFrameShape(QFrame::NoFrame);
    // The control's own paper and border show through the editor.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(clear);
    // The viewport is a widget of its own and would otherwise fill the area behind the text.
    m_editor->viewport()->setAutoFillBackground(false);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(inset, inset / 2, inset / 2, inset / 2);
    box->addWidget(m_editor);
    // Unlike a line edit's textEdited, textChanged also fires when code sets the text, which is
    // why refresh() must block it.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { this->view().bindings().setStringValue(m_editor->toPlainText()); });
    new EditableFocus(view, m_editor);
}

void TextAreaControl::refresh()
{
    const QString text = view().bindings().stringValue();
    // Setting the same text again would send the cursor to the start and clear the undo history
    // while the user types.
    if (m_editor->toPlainText() == text)
        return;
    const QSignalBlocker quiet(m_editor);
    m_editor->setPlainText(text);
}

QWidget *TextAreaControl::focusTarget()
{
    return m_editor;
}

double TextAreaControl::firstBaseline() const
{
    const QFontMetricsF metrics(m_editor->font());
    // In the control's own coordinates: the editor's top, the document's margin and the ascent of
    // the first line. Scrolling is not counted, and the layout must have placed the editor first.
    return m_editor->geometry().top() + m_editor->document()->documentMargin() + metrics.ascent();
}

void TextAreaControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.textBackground);
    // A pen is centred on its path, so moving in by half its width keeps the whole border inside
    // the widget.
    const double half = borderWidth / 2;
    painter.setPen(QPen(colors.separator, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
}

} // namespace brevastol

#include "moc_TextAreaControl.cpp"
