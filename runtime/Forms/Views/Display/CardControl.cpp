/*
 * Draws a card tile and turns clicks on it into onClick. Texts, colours and radius are read from
 * the view at each paint, so refresh has only to ask for a repaint. The hover lift supplies the
 * scale for the painter and is given answersClicks as its condition. Text is laid out from the
 * bottom edge upwards, because the height of the wrapped detail decides where the value line
 * stands.
 */
#include "Forms/Views/Display/CardControl.h"

#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/HoverLift.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace brevastol {

namespace {

QColor white(double strength)
{
    QColor color(Qt::white);
    color.setAlphaF(float(strength));
    return color;
}

} // namespace

CardControl::CardControl(FormObjectView &view) : FormControl(view)
{
    m_lift = new HoverLift(*this, grownScale, [this] { return answersClicks(); });
}

bool CardControl::answersClicks() const
{
    return view().runtime().hasScript(FormEvent::onClick, view().instance().definition().name, view().object().name);
}

// A displayed text wins even when it is empty; only the object's own text is passed over for being
// empty, and then the name stands in.
QString CardControl::valueLine() const
{
    if (const std::optional<QString> shown = view().displayedTextOrNil())
        return *shown;
    const FormObject &object = view().object();
    if (object.text && !object.text->isEmpty())
        return *object.text;
    return object.name;
}

std::optional<QString> CardControl::detailLine() const
{
    const std::optional<QString> &placeholder = view().object().settings.placeholder;
    if (!placeholder || placeholder->isEmpty())
        return std::nullopt;
    return placeholder;
}

CardStyle::Gradient CardControl::gradient() const
{
    return CardStyle::gradient(view().style(), LookColors::from(palette()));
}

double CardControl::cornerRadius() const
{
    return view().style().cornerRadius.value_or(CardStyle::cornerRadius);
}

void CardControl::refresh()
{
    update();
}

void CardControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    const double scale = m_lift->scale();
    // Scales around the centre: the centre is moved to the origin, the drawing grown there and
    // moved back. Without the two moves the card would grow from its top left corner.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    // The style's radius is held between 0 and half the shorter side, so 40 on a card of 100 by 60
    // becomes 30.
    const double radius = std::clamp(cornerRadius(), 0.0, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(shape);
    const CardStyle::Gradient colors = gradient();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, colors.start);
    fill.setColorAt(1, colors.end);
    painter.fillRect(bounds, fill);

    const std::optional<QString> &symbol = view().object().settings.symbolName;
    if (symbol && !symbol->isEmpty()) {
        const QRectF place(bounds.right() - inset - symbolSize, bounds.top() + inset, symbolSize, symbolSize);
        SymbolImage::paint(painter, place, *symbol, white(0.34), FontWeight::semibold);
    }

    // The text column stands on the bottom edge: the detail lines, then the value line above them.
    const double textWidth = std::max(0.0, bounds.width() - 2 * inset);
    double bottom = bounds.bottom() - inset;
    if (const std::optional<QString> detail = detailLine()) {
        const QFont font = LookFont::system(detailSize).qfont();
        // The huge height leaves only the width to limit the text, so the rectangle returned tells
        // how high the wrapped lines are.
        const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(0, 0, textWidth, 1e6),
                                                               Qt::TextWordWrap | Qt::AlignLeft, *detail);
        const QRectF place(bounds.left() + inset, bottom - needed.height(), textWidth, needed.height());
        painter.setFont(font);
        painter.setPen(white(0.86));
        painter.drawText(place, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *detail);
        // On a card 100 high, bottom starts at 84; a detail 15 high begins at 69, and the value
        // line then ends at 66.
        bottom = place.top() - lineSpacing;
    }
    const QFont valueFont = LookFont::system(view().style().fontSize.value_or(valueSize), FontWeight::semibold).qfont();
    const QFontMetricsF metrics(valueFont);
    const QRectF valuePlace(bounds.left() + inset, bottom - metrics.height(), textWidth, metrics.height());
    painter.setFont(valueFont);
    painter.setPen(Qt::white);
    painter.drawText(valuePlace, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(valueLine(), Qt::ElideRight, textWidth));
}

void CardControl::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here too.
    event->accept();
}

void CardControl::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and let go outside reports nothing. The click is
    // dispatched without asking answersClicks, which here serves the lift alone.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        view().dispatch(FormEvent::onClick);
}

} // namespace brevastol

#include "moc_CardControl.cpp"
