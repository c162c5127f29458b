#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace brevastol {

// The development environment's mark, drawn from its vector picture at any size: the
// welcome window and the empty editor area show it, and every window carries it as icon.
namespace ProgramMark {

// Sharp at the device pixel ratio; transparent around the picture.
QPixmap pixmap(const QSize &size, qreal devicePixelRatio);
QIcon icon();

} // namespace ProgramMark

} // namespace brevastol
