#pragma once

#include "FormModel/Look/FontWeight.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace brevastol {

struct LookColors;

// Draws the symbols of the catalogue (SymbolCatalogue) by name: the one way views get
// an icon. A name the catalogue does not know gives its placeholder, drawn in the
// tertiary label colour whatever colour was asked for, so that a wrong name never
// leaves a hole. The weight thickens the symbol's lines as a bolder font would, and
// lines never get thinner than a pixel. Main thread only.
namespace SymbolImage {

// The symbol filling the rectangle (its proportions are the rectangle's).
void paint(QPainter &painter, const QRectF &target, const QString &name, const QColor &color,
           FontWeight weight = FontWeight::regular);
// The symbol in a square image of the given size in logical pixels, at the device
// pixel ratio; transparent around it. Images are kept for reuse.
QImage image(const QString &name, const QSize &size, const QColor &color, qreal devicePixelRatio = 1,
             FontWeight weight = FontWeight::regular);
// The symbol as an icon for buttons, menus and lists, in the given colour (or the label
// colour of the current appearance when none is given), greyed when disabled.
QIcon icon(const QString &name, const QColor &color = QColor());

// The colour an unknown name is drawn in.
QColor placeholderColor(const LookColors &colors);

} // namespace SymbolImage
} // namespace brevastol
