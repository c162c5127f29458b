#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace brevastol {

// Sizes and colours the inspector's pieces share. Sizes are given as on a desktop whose
// body text is 13 points and scaled to the desktop's own body font, so the inspector
// keeps its proportions whatever font the desktop uses.
namespace InspectorLook {

QFont font(const QWidget &widget, double points, QFont::Weight weight = QFont::Normal);
// Same, with figures of one width, so numbers do not jiggle as they change.
QFont numberFont(const QWidget &widget, double points, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(const QWidget &widget, double points);
QColor secondary(const QWidget &widget);
QColor tertiary(const QWidget &widget);
// The faint fill behind tinted sections and fields, at the opacity given.
QColor quaternaryFill(const QWidget &widget, double opacity);
QColor separator(const QWidget &widget);
QColor accent(const QWidget &widget);

} // namespace InspectorLook

} // namespace brevastol
