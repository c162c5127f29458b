/*
 * Computes where the tabs and the content of a tab strip lie and finds the tab under a point. The
 * hit test takes its rectangles from tabRects, so it matches the drawing as long as both use the
 * same measure. Rectangles given with negative width or height are normalized first.
 */
#include "FormModel/TabStripGeometry.h"

#include "FormModel/Look/LookFont.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>

namespace brevastol {

QFont TabStripGeometry::titleFont()
{
    return LookFont::system(titleSize).qfont();
}

double TabStripGeometry::measureTitle(const QString &title)
{
    if (!LookFont::fontsAreAvailable())
        return 7.0 * double(title.size());
    return QFontMetricsF(titleFont()).horizontalAdvance(title);
}

double TabStripGeometry::titleWidth(const QString &title, bool hasSymbol)
{
    return titleWidth(title, hasSymbol, &measureTitle);
}

double TabStripGeometry::titleWidth(const QString &title, bool hasSymbol, const TitleMeasure &measure)
{
    // Without fonts, "Details" measures 7 * 7 = 49, so its tab is 49 + 24 = 73 wide, or 90 with a
    // symbol.
    return std::ceil(measure(title)) + 2 * titlePadding + (hasSymbol ? symbolWidth : 0);
}

QList<TabStripGeometry::Tab> TabStripGeometry::tabRects(const QList<TabPage> &pages, const QRectF &in)
{
    return tabRects(pages, in, &measureTitle);
}

QList<TabStripGeometry::Tab> TabStripGeometry::tabRects(const QList<TabPage> &pages, const QRectF &in,
                                                         const TitleMeasure &measure)
{
    QList<Tab> tabs;
    const QRectF rect = in.normalized();
    double x = rect.left();
    for (const TabPage &tabPage : pages) {
        // A symbol name that is present counts, even when it is empty.
        const double width = titleWidth(tabPage.title, tabPage.symbolName.has_value(), measure);
        tabs.append({tabPage, QRectF(x, rect.top(), width, stripHeight)});
        // From left edge 0, tabs 73 and 90 wide span 0 to 73 and 75 to 165.
        x += width + gap;
    }
    return tabs;
}

std::optional<TabPage> TabStripGeometry::page(const QPointF &at, const QList<TabPage> &of, const QRectF &in)
{
    return page(at, of, in, &measureTitle);
}

std::optional<TabPage> TabStripGeometry::page(const QPointF &at, const QList<TabPage> &of, const QRectF &in,
                                              const TitleMeasure &measure)
{
    const QRectF rect = in.normalized();
    // Points off the strip leave before a title is measured. The strip's exact bottom edge passes
    // here and is turned away below.
    if (at.y() < rect.top() || at.y() > rect.top() + stripHeight)
        return std::nullopt;
    for (const Tab &tab : tabRects(of, rect, measure)) {
        const QRectF &r = tab.rect;
        // Written out because QRectF::contains would also accept the right and bottom edges.
        if (at.x() >= r.left() && at.x() < r.right() && at.y() >= r.top() && at.y() < r.bottom())
            return tab.page;
    }
    return std::nullopt;
}

QRectF TabStripGeometry::content(const QRectF &of)
{
    const QRectF rect = of.normalized();
    // Small objects get an empty content area instead of a negative one: a height of 40 leaves 40
    // - 28 - 16 = -4, which becomes 0.
    return {rect.left() + padding, rect.top() + stripHeight + padding, std::max(0.0, rect.width() - 2 * padding),
            std::max(0.0, rect.height() - stripHeight - 2 * padding)};
}

} // namespace brevastol
