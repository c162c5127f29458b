/*
 * Answers a constant colour per kind of editor from red, green and blue fractions of 1; search(),
 * for example, comes to about 46, 107 and 217 of 255.
 */
#include "Kit/EditorTint.h"

namespace brevastol {

QColor EditorTint::search() { return QColor::fromRgbF(0.18f, 0.42f, 0.85f); }
QColor EditorTint::list() { return QColor::fromRgbF(0.07f, 0.56f, 0.50f); }
QColor EditorTint::importing() { return QColor::fromRgbF(0.55f, 0.30f, 0.80f); }
QColor EditorTint::exporting() { return QColor::fromRgbF(0.85f, 0.44f, 0.04f); }
QColor EditorTint::schema() { return QColor::fromRgbF(0.36f, 0.32f, 0.72f); }
QColor EditorTint::server() { return QColor::fromRgbF(0.23f, 0.36f, 0.46f); }
QColor EditorTint::sample() { return QColor::fromRgbF(0.48f, 0.44f, 0.38f); }

} // namespace brevastol
