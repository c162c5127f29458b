/*
 * Draws a strip of tabs above a framed page area and lets a click choose a page. The chosen page
 * is not kept here: it is the page whose name equals the object's bound string, so a click writes
 * that string and painting reads it back. Whether a page is shown or usable comes from its entry
 * in the window's state. Geometry is computed anew from the pages and the width for both painting
 * and hit testing, which keeps the two in step.
 */
#include "Forms/Views/Display/TabsControl.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "Forms/Views/Display/BoxControl.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace brevastol {

TabsControl::TabsControl(FormObjectView &view) : FormControl(view), m_watch(view.bindings())
{
    // Scripts hide and disable pages through the pages' own entries of the window's state.
    const QString prefix = view.object().name + QLatin1Char('/');
    // The slash in the prefix keeps similar names apart: for an object named "tabs", "tabs/first"
    // passes but "tabs2/first" doesn't.
    const auto ifPage = [this, prefix](const QString &name) {
        if (name.startsWith(prefix))
            update();
    };
    FormInstance *window = &view.instance();
    connect(window, &FormInstance::visibilityChanged, this, ifPage);
    connect(window, &FormInstance::enabledChanged, this, ifPage);
    // All states may have changed at once, so this repaints without looking at names.
    connect(window, &FormInstance::statesReplaced, this, qOverload<>(&QWidget::update));
}

QList<TabPage> TabsControl::pages() const
{
    return view().object().settings.pages.value_or(QList<TabPage>());
}

QList<TabStripGeometry::Tab> TabsControl::tabs() const
{
    return TabStripGeometry::tabRects(pages(), QRectF(0, 0, width(), TabStripGeometry::stripHeight));
}

// The capsule spans the tab's full width but is centred in its height; it is both the painted
// shape and the area that takes clicks.
QRectF TabsControl::capsule(const TabStripGeometry::Tab &tab)
{
    return {tab.rect.left(), tab.rect.top() + (tab.rect.height() - tabHeight) / 2, tab.rect.width(), tabHeight};
}

bool TabsControl::isChosen(const TabPage &page) const
{
    // A value that matches no page leaves all tabs unchosen.
    return view().bindings().stringValue() == page.name;
}

bool TabsControl::isShown(const TabPage &page) const
{
    const FormInstance::ObjectState *state =
        view().instance().state(FormInstance::pageKey(view().object().name, page.name));
    // A page without an entry in the state counts as visible, and isUsable likewise takes it as
    // enabled.
    return !state || state->isVisible;
}

bool TabsControl::isUsable(const TabPage &page) const
{
    const FormInstance::ObjectState *state =
        view().instance().state(FormInstance::pageKey(view().object().name, page.name));
    return isEnabled() && isShown(page) && (!state || state->isEnabled);
}

std::optional<TabPage> TabsControl::tabAt(const QPointF &point) const
{
    // The first capsule under the point settles it: a hidden or disabled page gives no tab, and
    // the search doesn't go on. Hidden pages are still part of the geometry, so they leave a gap
    // in the strip.
    for (const TabStripGeometry::Tab &tab : tabs()) {
        if (capsule(tab).contains(point))
            return isUsable(tab.page) ? std::optional<TabPage>(tab.page) : std::nullopt;
    }
    return std::nullopt;
}

QRectF TabsControl::pageArea() const
{
    return QRectF(0, TabStripGeometry::stripHeight, width(), std::max(0.0, height() - TabStripGeometry::stripHeight));
}

void TabsControl::refresh()
{
    update();
    m_watch.see(view().bindings().stringValue());
}

void TabsControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = pageArea().adjusted(0.5, 0.5, -0.5, -0.5);
    // When the frame is no higher than the strip, the page area is 0 high, the inset makes it -1,
    // and no box is drawn.
    if (area.height() > 0) {
        painter.setPen(QPen(colors.separator, 1));
        painter.setBrush(BoxControl::faded(colors.quaternaryLabel, 0.12));
        painter.drawRoundedRect(area, cornerRadius, cornerRadius);
    }
    for (const TabStripGeometry::Tab &tab : tabs()) {
        if (isShown(tab.page))
            paintTab(painter, tab);
    }
}

void TabsControl::paintTab(QPainter &painter, const TabStripGeometry::Tab &tab) const
{
    const LookColors colors = LookColors::from(palette());
    const bool chosen = isChosen(tab.page);
    const bool usable = isUsable(tab.page);
    const QRectF face = capsule(tab);
    // Saved and restored so that the opacity of an unusable tab doesn't carry over to the next
    // one.
    painter.save();
    if (!usable)
        painter.setOpacity(0.45);
    if (chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent);
        painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
    }
    const QColor ink = chosen ? colors.onAccent : colors.secondaryLabel;
    QFont font = TabStripGeometry::titleFont();
    // The weight changes the width of the title, so it must be set before measuring.
    font.setWeight(chosen ? QFont::DemiBold : QFont::Normal);
    const QFontMetricsF metrics(font);
    const bool hasSymbol = tab.page.symbolName && !tab.page.symbolName->isEmpty();
    const double titleWidth = metrics.horizontalAdvance(tab.page.title);
    const double labelWidth = titleWidth + (hasSymbol ? symbolSize + labelSpacing : 0);
    // Symbol and title are centred as one block: a title of 40 with 16 for symbol and gap would
    // start 28 left of the middle.
    double x = face.center().x() - labelWidth / 2;
    if (hasSymbol) {
        const QRectF symbol(x, face.center().y() - symbolSize / 2, symbolSize, symbolSize);
        SymbolImage::paint(painter, symbol, *tab.page.symbolName, ink,
                           chosen ? FontWeight::semibold : FontWeight::regular);
        x += symbolSize + labelSpacing;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, face.top(), titleWidth + 1, face.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     tab.page.title);
    painter.restore();
}

void TabsControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return FormControl::mousePressEvent(event);
    const std::optional<TabPage> page = tabAt(event->position());
    // The name is remembered, not the position; a press beside the tabs clears it.
    m_pressed = page ? std::optional<QString>(page->name) : std::nullopt;
    event->accept();
}

void TabsControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return FormControl::mouseReleaseEvent(event);
    // Cleared before any check below, so an old press can't pair with a later release. The hit
    // test runs again, so a page disabled in between isn't chosen.
    const std::optional<QString> pressed = std::exchange(m_pressed, std::nullopt);
    const std::optional<TabPage> page = tabAt(event->position());
    event->accept();
    // A tab is chosen when the press and the release both land on it.
    if (!pressed || !page || page->name != *pressed)
        return;
    // Releasing on the tab already chosen writes its name again.
    view().bindings().setValidatedString(page->name);
}

} // namespace brevastol

#include "moc_TabsControl.cpp"
