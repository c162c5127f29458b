/*
 * Shows a number rounded to a whole number while keeping its full value beside the text. A value
 * arrives through setValue or through typed text read by commit, and both put it on screen through
 * showValue, the one place that writes the line edit. Only commit emits valueEdited, so a value
 * set from outside sends no signal back.
 */
#include "inspector/CompactNumberField.h"

#include "inspector/InspectorLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brevastol {

CompactNumberField::CompactNumberField(const QString &label, double value, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 3, 5, 3);
    row->setSpacing(3);
    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_field->setMinimumWidth(20);
    row->addWidget(m_label);
    row->addWidget(m_field, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_field, &QLineEdit::editingFinished, this, &CompactNumberField::commit);
    // A null event means that everything is new: changeEvent then sets fonts, colour and the first
    // text.
    changeEvent(nullptr);
}

QString CompactNumberField::shown(double value, const QLocale &locale)
{
    // 12.6 gives "13"; infinity and NaN give an empty text.
    return std::isfinite(value) ? locale.toString(value, 'f', 0) : QString();
}

void CompactNumberField::setValue(double value)
{
    // The value changes even during typing, so the next commit compares the typed text with the
    // new value.
    m_value = value;
    if (!m_field->hasFocus())
        showValue();
}

QString CompactNumberField::text() const
{
    return m_field->text();
}

void CompactNumberField::showValue()
{
    const QString text = shown(m_value, locale());
    // Setting equal text again would move the cursor and clear the line edit's undo history.
    if (m_field->text() != text)
        m_field->setText(text);
}

void CompactNumberField::commit()
{
    const QString text = m_field->text().trimmed();
    // Leaving the field without typing also ends here: 12.6 shows "13", and reading that back
    // would store 13.
    if (text == shown(m_value, locale())) {
        // The same text as shown: the value keeps its fraction.
        showValue();
        return;
    }
    bool isNumber = false;
    const double number = locale().toDouble(text, &isNumber);
    if (!isNumber || !std::isfinite(number)) {
        showValue();
        return;
    }
    // Typing 12.6 stores and emits 12.6 but shows "13". If Return and then the loss of focus both
    // commit, the second finds the shown text and emits nothing.
    m_value = number;
    showValue();
    emit valueEdited(number);
}

void CompactNumberField::changeEvent(QEvent *event)
{
    if (event)
        QWidget::changeEvent(event);
    const QEvent::Type type = event ? event->type() : QEvent::None;
    if (!event || type == QEvent::PaletteChange || type == QEvent::FontChange) {
        m_label->setFont(InspectorLook::font(*this, 9, QFont::DemiBold));
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, InspectorLook::tertiary(*this));
        m_label->setPalette(palette);
        m_field->setFont(InspectorLook::numberFont(*this, 11));
    }
    if (!event || type == QEvent::LocaleChange) {
        // Another locale writes the number its own way; typing under way stays.
        if (!m_field->hasFocus() || !event)
            showValue();
    }
}

void CompactNumberField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, InspectorLook::quaternaryFill(*this, 0.5));
}

} // namespace brevastol

#include "moc_CompactNumberField.cpp"
