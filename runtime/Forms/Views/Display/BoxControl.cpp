/*
 * Paints a form's box straight from its object's settings: refresh only asks for a repaint, and
 * paintEvent then reads title, symbol, value and border setting from the view again. Painting goes
 * from back to front, with the tinted panel first, then the clipped header row, then the border.
 * Inside the header the symbol takes room from the left and the value from the right, and the
 * title gets what remains.
 */
#include "Forms/Views/Display/BoxControl.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace brevastol {

BoxControl::BoxControl(FormObjectView &view) : FormControl(view) {}

// Multiplies the opacity the colour already has, so a colour at 0.5 with strength 0.12 ends at
// 0.06 and not at 0.12.
QColor BoxControl::faded(QColor color, double strength)
{
    color.setAlphaF(float(color.alphaF() * strength));
    return color;
}

bool BoxControl::hasBorder() const
{
    return view().object().settings.hasBorder.value_or(true);
}

QString BoxControl::title() const
{
    return view().object().text.value_or(QString());
}

std::optional<QString> BoxControl::valueText() const
{
    return view().displayedTextOrNil();
}

void BoxControl::refresh()
{
    update();
}

void BoxControl::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Corners shrink with a small box, since each may take at most half a side: a box 10 high gets
    // a radius of 5 instead of 8.
    const double radius = std::min({cornerRadius, bounds.width() / 2, bounds.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, faded(colors.quaternaryLabel, 0.12));

    const QString heading = title();
    if (!heading.isEmpty()) {
        painter.save();
        // The header is a plain rectangle, so without this clip its square top corners would show
        // outside the rounded panel. The restore below lifts the clip before the border is drawn.
        painter.setClipPath(shape);
        const QRectF header(bounds.left(), bounds.top(), bounds.width(), std::min(headerHeight, bounds.height()));
        painter.fillRect(header, faded(colors.quaternaryLabel, 0.35));
        if (hasBorder())
            painter.fillRect(QRectF(header.left(), header.bottom() - 1, header.width(), 1), colors.separator);
        const double middle = header.center().y();
        double left = header.left() + headerPadding;
        double right = header.right() - headerPadding;
        const std::optional<QString> &symbol = view().object().settings.symbolName;
        if (symbol && !symbol->isEmpty()) {
            SymbolImage::paint(painter, QRectF(left, middle - symbolSize / 2, symbolSize, symbolSize), *symbol,
                               colors.secondaryLabel, FontWeight::medium);
            left += symbolSize + headerSpacing;
        }
        if (const std::optional<QString> value = valueText()) {
            const QFont font = LookFont::system(valueSize).qfont();
            const QFontMetricsF metrics(font);
            // The value may take at most half of what the symbol left: in a box 200 wide without a
            // symbol, left is 10 and right 190, so it is cut at 90.
            const double room = std::max(0.0, (right - left) / 2);
            const QString shown = metrics.elidedText(*value, Qt::ElideRight, room);
            const double width = metrics.horizontalAdvance(shown);
            painter.setFont(font);
            painter.setPen(colors.secondaryLabel);
            painter.drawText(QRectF(right - width, header.top(), width + 1, header.height()),
                             Qt::AlignRight | Qt::AlignVCenter, shown);
            right -= width + headerSpacing;
        }
        const QFont titleFont = LookFont::system(titleSize, FontWeight::semibold).qfont();
        painter.setFont(titleFont);
        painter.setPen(colors.label);
        painter.drawText(QRectF(left, header.top(), std::max(0.0, right - left), header.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(titleFont).elidedText(heading, Qt::ElideRight, std::max(0.0, right - left)));
        painter.restore();
    }
    if (hasBorder()) {
        painter.setPen(QPen(colors.separator, 1));
        painter.setBrush(Qt::NoBrush);
        // Moving in by half a point puts the whole 1-wide stroke inside the widget, which would
        // otherwise cut off its outer half.
        const QRectF inside = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inside, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    }
}

} // namespace brevastol

#include "moc_BoxControl.cpp"
