/*
 * Draws a form in miniature as simple marks instead of real controls: bars for labels, outlined
 * boxes for fields, ruled lines for lists. The small geometry functions work out rectangles
 * without painting, and paint() scales each object, asks them for its marks and fills them in.
 * Positions and sizes of objects follow the scale, but line widths, tab heights and title sizes
 * are fixed in the units of the target, so they stay visible in a small picture. The scale comes
 * from the width alone, so the caller should take the target's height from heightFor() to keep the
 * proportions.
 */
#include "formdesigner/FormThumbnail.h"

#include "FormModel/Look/FormBackground.h"
#include "formdesigner/DesignPainting.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Also turns away NaN and infinity, so the divisions below have a finite divisor above zero.
bool usable(double length)
{
    return std::isfinite(length) && length > 0;
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Held to half the shorter side, so a radius of 4 on a bar 6 high becomes 3, and never below
    // zero.
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

// The outline of a mark: filled, then a line of that width inside its edge.
void outline(QPainter &painter, const QRectF &rect, double radius, const QColor &fill, const QColor &line,
             double lineWidth)
{
    painter.fillPath(rounded(rect, radius), fill);
    const double half = lineWidth / 2;
    painter.setPen(QPen(line, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(rect.adjusted(half, half, -half, -half), radius - half));
}

// A small title measured in its area: left-aligned, centred from top to bottom, nothing
// when it measures nothing.
void title(QPainter &painter, const QRectF &area, const QString &text, const LookFont &font, const QColor &color)
{
    if (text.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return;
    const QFont qfont = font.qfont();
    const QFontMetricsF metrics(qfont);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    const double width = metrics.horizontalAdvance(shown);
    if (width <= 0)
        return;
    const double height = metrics.height();
    painter.setFont(qfont);
    painter.setPen(color);
    // One unit wider than measured leaves room for rounding at the last letter, but never beyond
    // the area.
    painter.drawText(QRectF(area.left(), area.center().y() - height / 2, std::min(area.width(), width + 1), height),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

// A form of 620 by 480 drawn 310 wide is 240 high. Zero means that it cannot be drawn.
double FormThumbnail::heightFor(const FormDefinition &form, double width)
{
    if (!usable(form.width) || !usable(form.height) || !usable(width))
        return 0;
    return width * form.height / form.width;
}

std::optional<double> FormThumbnail::scale(const FormDefinition &form, double drawnWidth)
{
    // The height is tested although the result does not use it, so that this and heightFor() agree
    // on which forms can be drawn.
    if (!usable(form.width) || !usable(form.height) || !usable(drawnWidth))
        return std::nullopt;
    return drawnWidth / form.width;
}

// Shows the form as it looks on the first page of its first tab strip. An object names its page as
// strip, slash, page, for example "Tabs/General"; those without a page are kept, and those on
// other pages are left out. Without a strip that has pages, the whole list is returned. The order
// is kept, so later objects paint over earlier ones.
QList<FormObject> FormThumbnail::objectsToDraw() const
{
    const auto strip = std::find_if(form.objects.cbegin(), form.objects.cend(),
                                    [](const FormObject &object) { return object.kind == FormObjectKind::tabs; });
    if (strip == form.objects.cend() || !strip->settings.pages || strip->settings.pages->isEmpty())
        return form.objects;
    const QString key = strip->name + QLatin1Char('/') + strip->settings.pages->first().name;
    QList<FormObject> shown;
    for (const FormObject &object : form.objects) {
        if (!object.page || *object.page == key)
            shown.append(object);
    }
    return shown;
}

QRectF FormThumbnail::scaled(const FormObject &object, double scale)
{
    return {object.x * scale, object.y * scale, object.width * scale, object.height * scale};
}

QRectF FormThumbnail::labelBar(const QRectF &r)
{
    return {r.left(), r.center().y() - 1, 0.7 * r.width(), 2};
}

QList<QRectF> FormThumbnail::listRows(const QRectF &r)
{
    QList<QRectF> rows;
    // Lines lie 6 apart and stop 3 short of the bottom. A list 20 high gets two, at 6 and 12; one
    // of 9 or less gets none.
    for (int i = 1; r.top() + 6.0 * i < r.bottom() - 3; ++i)
        rows.append(QRectF(r.left() + 3, r.top() + 6.0 * i, r.width() - 6, 1));
    return rows;
}

FormThumbnail::FieldMark FormThumbnail::fieldMark(const FormObject &object, const QRectF &r)
{
    if (!object.caption)
        return {std::nullopt, r};
    // The caption bar takes 40 percent of the width, up to 34: an object 50 wide gets 20, one 100
    // wide gets 34. The field starts 6 below the top and keeps a height of at least 3, so on a
    // very flat object it reaches past the bottom edge.
    return {QRectF(r.left(), r.top() + 1, std::min(34.0, 0.4 * r.width()), 2),
            QRectF(r.left(), r.top() + 6, r.width(), std::max(3.0, r.height() - 6))};
}

QList<QRectF> FormThumbnail::tabButtons(const QRectF &r, qsizetype pages)
{
    QList<QRectF> tabs;
    if (pages <= 0)
        return tabs;
    // Tabs share the width less a margin of 4 at each side, at most 58 apiece. Five pages on a
    // strip 208 wide get 40 each, of which 2 are the gap.
    const double step = std::min(58.0, (r.width() - 8) / double(pages));
    double x = r.left() + 4;
    for (qsizetype i = 0; i < pages; ++i) {
        tabs.append(QRectF(x, r.top() + 3, step - 2, 13));
        x += step;
    }
    return tabs;
}

QRectF FormThumbnail::tabUnderline(const QRectF &r)
{
    // Buttons start 3 down and are 13 high, so 16 puts the line directly beneath them.
    return {r.left() + 1, r.top() + 16, r.width() - 2, 1};
}

void FormThumbnail::paint(QPainter &painter, const QRectF &target, const LookColors &colors) const
{
    const std::optional<double> s = scale(form, target.width());
    if (!s || !usable(target.height()))
        return;
    const QColor secondary = colors.secondaryLabel;
    const auto faded = [&secondary](double opacity) { return DesignPainting::faded(secondary, opacity); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the translation, because target is in the caller's coordinates. Intersecting
    // keeps a clip the caller already had.
    painter.setClipPath(rounded(target, 4), Qt::IntersectClip);
    painter.translate(target.topLeft());
    painter.fillRect(QRectF(QPointF(), target.size()), colors.windowBackground);

    for (const FormObject &object : objectsToDraw()) {
        const QRectF r = scaled(object, *s);
        // Saved for each object, so the pen, brush and font set for one mark do not carry over to
        // the next.
        painter.save();
        switch (object.kind) {
        case FormObjectKind::label: painter.fillRect(labelBar(r), faded(0.6)); break;
        case FormObjectKind::button: painter.fillPath(rounded(r, r.height() / 2), faded(0.35)); break;
        case FormObjectKind::list:
            outline(painter, r, 2, colors.textBackground, faded(0.5), 1);
            for (const QRectF &row : listRows(r))
                painter.fillRect(row, faded(0.35));
            break;
        case FormObjectKind::box:
            outline(painter, r, 2, faded(0.09), faded(0.45), 1);
            if (object.text && !object.text->isEmpty()) {
                title(painter, QRectF(r.left() + 5, r.top() + 1, r.width() - 10, 10), *object.text,
                      LookFont::system(7, FontWeight::semibold), secondary);
            }
            break;
        case FormObjectKind::tabs: {
            outline(painter, r, 2, colors.textBackground, faded(0.45), 1);
            // A strip without pages gives an empty list here, hence no buttons and no underline,
            // just its frame.
            const QList<TabPage> pages = object.settings.pages.value_or(QList<TabPage>());
            const QList<QRectF> tabs = tabButtons(r, pages.size());
            for (qsizetype i = 0; i < tabs.size(); ++i) {
                // The first tab is drawn as the selected one, matching objectsToDraw(), which
                // keeps the objects of that page.
                const bool first = i == 0;
                painter.fillPath(rounded(tabs.at(i), 3), first ? DesignPainting::faded(colors.accent, 0.85)
                                                               : faded(0.16));
                title(painter, tabs.at(i).adjusted(3, 2, -3, -2), pages.at(i).title,
                      LookFont::system(7, first ? FontWeight::semibold : FontWeight::regular),
                      first ? QColor(Qt::white) : secondary);
            }
            if (!tabs.isEmpty())
                painter.fillRect(tabUnderline(r), faded(0.35));
            break;
        }
        case FormObjectKind::card: {
            const QColor start = FormBackground::color(object.settings.backgroundColor.value_or(QStringLiteral("#2F6BFF")));
            QLinearGradient gradient(r.topLeft(), r.bottomRight());
            gradient.setColorAt(0, start);
            gradient.setColorAt(1, DesignPainting::faded(start, 0.65));
            painter.fillRect(r, gradient);
            if (object.settings.symbolName) {
                DesignPainting paint(painter, colors);
                const double side = 16;
                // The symbol is centred 10 in from the card's left edge, so its 16 by 16 square
                // starts 2 from that edge.
                paint.symbol(QRectF(r.left() + 10 - side / 2, r.center().y() - side / 2, side, side),
                             *object.settings.symbolName, side, QColor(Qt::white));
            }
            break;
        }
        // Kinds not named above are drawn as a field, with a caption bar when they have a caption.
        default: {
            const FieldMark mark = fieldMark(object, r);
            if (mark.captionBar)
                painter.fillRect(*mark.captionBar, faded(0.6));
            outline(painter, mark.field, 2, colors.textBackground, faded(0.4), 0.6);
            break;
        }
        }
        painter.restore();
    }
    painter.restore();

    // The frame comes last, after the clip and translation are undone, so objects reaching the
    // edge cannot cover it. Its inset of 0.5 and radius of 3.5 put the outer side of the line on
    // the rounded clip of radius 4.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(faded(0.4), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(target.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    painter.restore();
}

} // namespace brevastol
