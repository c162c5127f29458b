#pragma once

#include <QRectF>

class QPainter;

namespace brevastol {

struct LookColors;

// The running application's icon, as the status window shows it in its head and on the
// server's node, with a soft shadow under it; a server symbol where the application has
// no icon, so the place never stays empty.
namespace StatusWindowIcon {
void paint(QPainter &painter, const QRectF &rect, const LookColors &colors, double shadowOpacity, bool onTint = false);
}

} // namespace brevastol
