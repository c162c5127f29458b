/*
 * Draws a dashed, faintly filled box with the object kind's symbol and display name inside. The
 * constructor sets the same name as tool tip, so it can still be read when the frame is too narrow
 * for it. Everything else happens in paintEvent, which works out the layout from the current size
 * at each paint and keeps nothing between paints.
 */
#include "Forms/Views/Display/PlaceholderControl.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace brevastol {

namespace {

constexpr double cornerRadius = 6;
constexpr double symbolSize = 16;
constexpr double spacing = 6;
constexpr double titleSize = 11;
constexpr double cornerInset = 6;

} // namespace

PlaceholderControl::PlaceholderControl(FormObjectView &view) : FormControl(view)
{
    setToolTip(title());
}

QString PlaceholderControl::title() const
{
    return view().object().kind.displayName();
}

void PlaceholderControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel dashed line on pixel centres, so it comes out sharp
    // and stays inside the widget.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Small frames get a smaller radius: a frame 8 high has an outline 7 high, so the radius drops
    // from 6 to 3.5.
    const double radius = std::min({cornerRadius, outline.width() / 2, outline.height() / 2});
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.quaternaryLabel);
    painter.drawRoundedRect(outline, radius, radius);
    QPen dashes(colors.tertiaryLabel, 1, Qt::DashLine);
    dashes.setDashPattern({4, 3});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    // Symbol and name side by side when they fit, the name alone when only it does. A
    // box or tab control has other objects over it: its name goes in its top trailing corner,
    // where forms seldom put anything.
    const QFont font = LookFont::system(titleSize).qfont();
    const QFontMetricsF metrics(font);
    const QRectF room = outline.adjusted(cornerInset, 0, -cornerInset, 0);
    // Below 13 pixels of frame width the room turns negative, hence the floor of 0.
    const QString name = metrics.elidedText(title(), Qt::ElideRight, std::max(0.0, room.width()));
    const double textWidth = metrics.horizontalAdvance(name);
    // A name 50 wide needs 72 of room for the symbol too, so a frame at least 85 wide and 21 high.
    const bool withSymbol = outline.height() >= symbolSize + 4 && room.width() >= textWidth + symbolSize + spacing;
    const double total = textWidth + (withSymbol ? symbolSize + spacing : 0);
    const bool inCorner = view().object().kind.isContainer();
    double x = inCorner ? room.right() - total : outline.center().x() - total / 2;
    const double middle = inCorner ? outline.top() + cornerInset + symbolSize / 2 : outline.center().y();
    if (withSymbol) {
        SymbolImage::paint(painter, QRectF(x, middle - symbolSize / 2, symbolSize, symbolSize),
                           view().object().kind.symbol(), colors.secondaryLabel);
        x += symbolSize + spacing;
    }
    painter.setFont(font);
    painter.setPen(colors.secondaryLabel);
    painter.drawText(QRectF(x, middle - metrics.height() / 2, textWidth + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
}

} // namespace brevastol

#include "moc_PlaceholderControl.cpp"
