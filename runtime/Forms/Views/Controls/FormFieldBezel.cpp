/*
 * Wraps a borderless field in a painted rounded frame: setField() swaps the field and rebuilds the
 * layout around it, and paintEvent() draws the fill and then the border beneath the transparent
 * child.
 */
#include "Forms/Views/Controls/FormFieldBezel.h"

#include "Kit/LookColors.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace brevastol {

FormFieldBezel::FormFieldBezel(QWidget *field, QWidget *parent) : QWidget(parent)
{
    setField(field);
}

void FormFieldBezel::setField(QWidget *field)
{
    if (m_field == field)
        return;
    // Deleting the old field also takes it out of its parent and layout, so a pointer to it kept
    // elsewhere dangles from here on.
    delete m_field;
    m_field = field;
    // A widget holds one layout at a time, and the new one below could not be installed while this
    // stood.
    delete layout();
    if (!field)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setFrame(false);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->setFrame(false);
    // The bezel's paper shows through the field.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
    field->setAutoFillBackground(false);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(padding, 0, padding, 0);
    box->setSpacing(0);
    box->addWidget(field);
}

void FormFieldBezel::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.textBackground);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The border lies inside the shape.
    const double half = borderWidth / 2;
    painter.setPen(QPen(colors.tertiaryLabel, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path: moved in by 0.5 and rounded by 5 - 0.5 = 4.5, a border 1
    // wide covers the outermost pixel and follows the fill's corners.
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
}

} // namespace brevastol

#include "moc_FormFieldBezel.cpp"
