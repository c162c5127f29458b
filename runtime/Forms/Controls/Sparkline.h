#pragma once

#include "Forms/FormWindows/FormValue.h"
#include "Kit/LookColors.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace brevastol {

// The figures behind a sparkline object: a script sets a list of numbers as its value,
// and the line runs through them from the left edge to the right edge, the smallest on
// the bottom edge and the largest on the top edge.
namespace Sparkline {

constexpr double lineWidth = 1.8;
constexpr double dotDiameter = 4.5;

// The numbers of a list, in order; entries that are not numbers are skipped. Anything
// but a list gives none.
QList<double> values(const FormValue &value);
// One point per value (y grows downward); none for fewer than two values. Equal values
// lie on the middle line.
QList<QPointF> points(const QList<double> &values, const QSizeF &size);
// The line's colour: a six-digit colour text, else the accent colour. An empty or
// unreadable text leaves the colour as it is, as a text colour does on every other
// object, rather than turning the line white.
QColor color(const std::optional<QString> &textColor, const LookColors &colors = LookColors::current());

} // namespace Sparkline
} // namespace brevastol
