#pragma once

#include "FormModel/Look/ObjectAlignment.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;
class QPaintDevice;

namespace brevastol {

// Text drawing shared by charts, printed pages and the report designer. Sizes are in
// the painter's own units (points on paper, logical pixels on screen), whatever the
// device's resolution, so that geometry worked out in points keeps its proportions.
namespace ReportPainting {

// The system font, or the named family when the desktop has it, at a size in the
// painter's units.
QFont font(const QPainter &painter, double size, bool bold = false, bool italic = false,
           const QString &family = QString());

// One line in the rectangle, cut at the end with an ellipsis when too wide. Nothing
// for an empty text or a rectangle 2 points wide or less.
void drawLine(QPainter &painter, const QString &text, const QRectF &rect, Qt::Alignment alignment,
              const QFont &font, const QColor &color);
// Wrapped at word boundaries within the rectangle, from its top; clipped to it.
void drawWrapped(QPainter &painter, const QString &text, const QRectF &rect, Qt::Alignment alignment,
                 const QFont &font, const QColor &color);

// An object's alignment as the horizontal alignment of its text.
Qt::Alignment horizontal(ObjectAlignment alignment);

} // namespace ReportPainting

} // namespace brevastol
