#pragma once

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"

#include <QColor>
#include <QString>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace brevastol {

// The pieces both move-in sheets are made of: the header, symbols beside text, and the
// footer's buttons, so the two sheets look alike.
namespace SheetParts {

// Title in title-2 semibold over the explanation in callout, secondary.
QWidget *header(const QString &title, const QString &explanation);
QLabel *text(const QString &text, LookFont::TextStyle style, const QColor &color,
             FontWeight weight = FontWeight::regular);
// A system symbol beside a wrapping text, both in the colour.
QWidget *symbolLabel(const QString &symbol, const QString &text, LookFont::TextStyle style, const QColor &color,
                     Qt::TextFormat format = Qt::PlainText);
QLabel *symbol(const QString &name, int side, const QColor &color);
// A button Return does not press unless it is the sheet's one default button; wide enough
// for the longest title it will carry.
QPushButton *button(const QString &title, bool isDefault = false, const QString &widestTitle = QString());
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);
QColor hue(const QWidget *widget, LookColors::Hue which);

} // namespace SheetParts

} // namespace brevastol
