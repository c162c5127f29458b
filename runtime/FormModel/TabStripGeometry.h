#pragma once

#include "FormModel/TabPage.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QFont;

namespace brevastol {

// Where the tabs of a tab strip object lie, shared by the form renderer and the form
// designer so that a tab is drawn exactly where a click finds it. Lengths are points
// (logical pixels) in the form's space, y growing downward: the strip runs along the
// top edge of the object's rectangle.
namespace TabStripGeometry {

constexpr double stripHeight = 28;
// Between two neighbouring tabs.
constexpr double gap = 2;
// Inset of the content from the object's sides and bottom, and from the strip.
constexpr double padding = 8;
// Pixel size of the system font in which tab titles are measured.
constexpr int titleSize = 12;
// On each side of a title.
constexpr double titlePadding = 12;
// Added to a tab whose page shows a symbol.
constexpr double symbolWidth = 17;

// How wide a title is, as one line in the title font.
using TitleMeasure = std::function<double(const QString &title)>;

// The system font at the title size, in which titles are measured and drawn.
QFont titleFont();
// The title's width in the title font. Fonts can only be measured in a program with
// a graphical application object; without one (the server), titles count 7 points a
// character, which nothing there draws.
double measureTitle(const QString &title);

// The title's measured width raised to a whole point, plus the padding on both sides,
// plus the symbol's width when the tab shows one.
double titleWidth(const QString &title, bool hasSymbol);
double titleWidth(const QString &title, bool hasSymbol, const TitleMeasure &measure);

struct Tab {
    TabPage page;
    QRectF rect;
    bool operator==(const Tab &) const = default;
};
// One tab per page, in order, from the rectangle's left edge along its top, each as
// wide as its title needs and 2 points apart. Tabs that do not fit run past the right edge.
QList<Tab> tabRects(const QList<TabPage> &pages, const QRectF &in);
QList<Tab> tabRects(const QList<TabPage> &pages, const QRectF &in, const TitleMeasure &measure);

// The page whose tab holds the point (left and top edges inside, right and bottom
// edges outside), or nothing in a gap, past the last tab or off the strip.
std::optional<TabPage> page(const QPointF &at, const QList<TabPage> &of, const QRectF &in);
std::optional<TabPage> page(const QPointF &at, const QList<TabPage> &of, const QRectF &in,
                            const TitleMeasure &measure);

// The rectangle under the strip in which the selected page's objects lie.
QRectF content(const QRectF &of);

} // namespace TabStripGeometry

} // namespace brevastol
