#pragma once

#include <QColor>

namespace brevastol {

// The six colours of the dots that tell the families of inspector groups apart: the
// form's window (blue), an object's content (teal) and layout (orange), appearance and
// background (purple), behavior and variables (green), and every group of an object's
// own kind (indigo). Each is made once, on first use, and stays the same afterwards.
namespace InspectorAccent {

QColor window();
QColor content();
QColor layout();
QColor appearance();
QColor behavior();
QColor kind();

} // namespace InspectorAccent

} // namespace brevastol
