#pragma once

#include <QString>

namespace brevastol {

// Names of the coordinate spaces in which the design canvases measure pointer
// positions; every position a canvas object reports is in its canvas's space.
namespace CanvasSpace {

inline QString schema() { return QStringLiteral("schemaCanvas"); }
inline QString form() { return QStringLiteral("formSurface"); }
inline QString report() { return QStringLiteral("reportSurface"); }

} // namespace CanvasSpace

} // namespace brevastol
