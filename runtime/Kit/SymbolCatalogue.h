#pragma once

#include "FormModel/Look/ImageScaling.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

namespace brevastol {

// The symbols that forms, reports and the development environment draw by name
// ("doc.text", "chevron.right", "exclamationmark.triangle.fill", …). Each known name
// stands for one icon of the Tabler icon set built into the program: the names the
// system itself uses (its alias table) and every name of the symbol picker's catalogue
// (the set's icons, "-" read as ".", filled ones ending in ".fill"). Names are
// case-sensitive and exact. Drawing is left to the views: they get the icon's SVG here.
// Safe from any thread.
namespace SymbolCatalogue {

// Drawn, faint, in place of a name the catalogue does not know.
inline constexpr char16_t placeholderName[] = u"questionmark.square.dashed";
// The size of a symbol drawn at its natural size, beside text of the standard size.
inline constexpr double naturalSide = 16;

bool knows(const QString &name);
// Every known name, sorted.
QStringList names();
// The icon standing for a known name, as its style folder and name ("outline/file-text").
std::optional<QString> iconName(const QString &name);
// The icon's SVG document, drawn in "currentColor" on a 24-unit square; empty for an
// unknown name.
QByteArray svg(const QString &name);
// The licence under which the icons are shipped.
QString licence();

// The tooltip of the placeholder: There is no symbol called “name”.
QString unknownNameToolTip(const QString &name);

inline QSizeF naturalSize() { return {naturalSide, naturalSide}; }
// Where a symbol of the natural size lies in the space offered. At the original size
// the symbol keeps its size and is placed by the alignment; fitting and filling both
// show the whole symbol at the largest size that keeps its proportions, centred;
// stretching fills the space. The alignment counts only at the original size.
QRectF frame(ImageScaling scaling, Qt::Alignment alignment, const QSizeF &natural, const QRectF &space);

} // namespace SymbolCatalogue
} // namespace brevastol
