#include "formdesigner/DesignObjectView.h"

#include "FormModel/ObjectSettings.h"
#include "Forms/Controls/ButtonAppearance.h"
#include "Forms/Controls/CardStyle.h"
#include "Forms/Controls/StyledText.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Forms/Views/Display/BarcodeView.h"
#include "Forms/Views/Display/ImageControl.h"
#include "Kit/SoftControl.h"
#include "Reports/Charts/ChartData.h"
#include "Reports/Views/ChartView.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignAssetPictures.h"
#include "formdesigner/DesignObjectPreviews.h"
#include "formdesigner/DesignPainting.h"
#include "formdesigner/DesignPreviewLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

using DesignPreviewLayout::PreviewChoice;

// Drawing code that passes this through font() lets the object's style replace it. The password
// dots, the search prompt and the file well use it directly, so they keep this font whatever the
// style says.
const LookFont callout = LookFont::style(LookFont::TextStyle::callout);
const LookFont captionText = LookFont::style(LookFont::TextStyle::caption);

// Needed besides the size test in paint(): a comparison with NaN is false, so a NaN width would
// pass "width <= 0" and reach the layout arithmetic.
bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

// One object's drawing: the painting strokes, the object, its resolved look.
class ObjectDrawing {
public:
    // Keeps references to the view, its object and the colors, so a drawing must not outlive them.
    // paint() uses it as a temporary within one statement.
    ObjectDrawing(const DesignObjectView &view, QPainter &painter, const LookColors &colors)
        : m_view(view), m_object(view.object), m_settings(view.object.settings), m_paint(painter, colors),
          m_colors(colors), m_style(view.effectiveStyle()), m_styled(m_style, view.object.kind)
    {
    }

    // Works in two coordinate systems: the layout is computed from the frame's size alone, with
    // its origin at 0,0, and the results are then moved to where the frame stands on the canvas.
    void draw(const QRectF &frame) const
    {
        // The background goes down first and covers the whole frame, caption area included, so
        // caption and control are painted over it.
        if (const std::optional<QColor> fill = m_styled.background())
            m_paint.fillRounded(frame, m_styled.cornerRadius(), *fill);
        // Both baselines are distances from the top of their own area, which lets the layout line
        // up a caption beside the control with the control's first line of text.
        const CaptionLayout layout =
            DesignPreviewLayout::captionLayout(m_object, frame.size(), controlBaseline(frame), captionBaseline());
        const QRectF control = layout.control.translated(frame.topLeft());
        if (layout.position != CaptionPosition::none)
            caption(layout.caption.translated(frame.topLeft()));
        // The local rectangle hides the method of the same name, hence the explicit this.
        this->control(control);
    }

private:
    // --- The resolved look

    // Texts that set no font of their own take the style's.
    LookFont font(const LookFont &own) const { return m_styled.font().value_or(own); }
    // The style's foreground wins over the colour a control would use by itself. Places that pass
    // a colour straight to m_paint, such as fieldText(), are not affected by the style's
    // foreground.
    QColor ink(const QColor &own) const { return m_styled.foreground().value_or(own); }
    QColor primary() const { return ink(m_colors.label); }

    // --- Caption

    LookFont captionFont() const
    {
        // Captions have a style of their own, taken from the view's styles and resolved without an
        // object kind. The object's own font and foreground therefore do not reach its caption.
        const StyledText styled(m_view.styles.captionStyle().value_or(ObjectStyle()), std::nullopt);
        return styled.font().value_or(LookFont::system(CaptionLayout::textSize));
    }

    // Centres a line of caption text in the caption row and adds the ascent. With a row 18 high, a
    // text line of 14 and an ascent of 11 this gives (18 - 14) / 2 + 11 = 13.
    double captionBaseline() const
    {
        return (CaptionLayout::lineHeight - DesignPainting::lineHeight(captionFont())) / 2
               + DesignPainting::ascent(captionFont());
    }

    // Where the first line of text of the control stands, for a caption beside it.
    double controlBaseline(const QRectF &frame) const
    {
        // These cases mirror where control() puts its text, so moving text there means changing
        // the number here too. The 6 for a text area is its top inset. Kinds without one leading
        // text line return the caption's own baseline. The default is text centred in the frame:
        // 30 high with a line of 16 and an ascent of 12 gives 7 + 12 = 19.
        const LookFont text = font(callout);
        switch (m_object.kind) {
        case FormObjectKind::textArea: return 6 + DesignPainting::ascent(text);
        case FormObjectKind::radioGroup:
            return DesignPainting::ascent(LookFont::system(12));
        case FormObjectKind::list:
        case FormObjectKind::calendar:
        case FormObjectKind::chart:
        case FormObjectKind::image:
        case FormObjectKind::fileWell:
        case FormObjectKind::sparkline: return captionBaseline();
        default:
            return (frame.height() - DesignPainting::lineHeight(text)) / 2 + DesignPainting::ascent(text);
        }
    }

    // Draws the caption's background, its text and, for a required field, an asterisk that follows
    // directly after the text instead of standing at the row's far edge.
    void caption(const QRectF &line) const
    {
        const StyledText styled(m_view.styles.captionStyle().value_or(ObjectStyle()), std::nullopt);
        if (const std::optional<QColor> fill = styled.background())
            m_paint.fillRounded(line, styled.cornerRadius(), *fill);
        const LookFont font = captionFont();
        const QString text = m_object.caption.value_or(QString());
        const bool required = m_view.showsRequiredMark();
        // Sets aside the gap and the 8-wide asterisk before the text is measured, so that a long
        // caption is cut short and the mark still fits. The floor of 0 covers rows narrower than
        // the mark itself.
        const double room = std::max(0.0, line.width() - (required ? CaptionLayout::markGap + 8 : 0));
        // Takes the measured width plus 1 of slack, limited to the room. The asterisk's position
        // is derived from this width, so a short text of 60 puts the mark at 61 plus the gap.
        const double width = std::min(room, DesignPainting::textWidth(text, font) + 1);
        m_paint.text(QRectF(line.left(), line.top(), width, line.height()), text, font,
                     styled.foreground().value_or(m_colors.secondaryLabel));
        if (required) {
            m_paint.symbol(QRectF(line.left() + width + CaptionLayout::markGap, line.top(), 8, line.height()),
                           QStringLiteral("asterisk"), 8, m_colors.hue(LookColors::Hue::orange), FontWeight::semibold);
        }
    }

    // --- Containers

    void textBezel(const QRectF &rect) const
    {
        m_paint.fillRounded(rect, 5, m_colors.textBackground);
        m_paint.strokeRounded(rect, 5, QPen(m_colors.separator, 1));
    }

    void softBezel(const QRectF &rect) const
    {
        m_paint.fillRounded(rect, SoftControl::radius, SoftControl::fill(false, m_colors));
    }

    // A binding takes precedence over the design text and is shown in the accent colour, which
    // tells a bound field from one with mere text. With neither, the text is empty. The font
    // follows the style but the two colours do not.
    void fieldText(const QRectF &rect, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) const
    {
        const QString text = m_object.binding ? *m_object.binding : m_object.text.value_or(QString());
        const QColor color = m_object.binding ? m_colors.accent : m_colors.tertiaryLabel;
        m_paint.text(rect, text, font(callout), color, alignment);
    }

    // Draws the object without its caption into r, which is in the painter's coordinates. Cases
    // may paint slightly outside r, since paint() has already clipped to the object's frame.
    void control(const QRectF &r) const
    {
        // A caption can use up the whole frame. Stopping here keeps the cases below from working
        // with empty or negative rectangles.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        switch (m_object.kind) {
        case FormObjectKind::textField:
        case FormObjectKind::numberField:
        case FormObjectKind::dateField:
            textBezel(r);
            fieldText(r.adjusted(6, 0, -6, 0));
            break;
        case FormObjectKind::passwordField:
            textBezel(r);
            // Shows fixed dots whatever the object's binding or text is, so a bound password field
            // looks the same as an unbound one.
            m_paint.text(r.adjusted(6, 0, -6, 0), T(QStringLiteral("••••••••")), callout, m_colors.tertiaryLabel);
            break;
        case FormObjectKind::textArea:
            textBezel(r);
            // The second rectangle is one text line high, so the intersection leaves room for the
            // first line at most. In an area 60 high with a line of 16 the text gets 16; in one 20
            // high it gets the 8 left between the insets.
            fieldText(r.adjusted(6, 6, -6, -6).intersected(QRectF(r.left() + 6, r.top() + 6, r.width() - 12,
                                                                  DesignPainting::lineHeight(font(callout)))),
                      Qt::AlignLeft | Qt::AlignTop);
            break;
        case FormObjectKind::popupMenu: {
            softBezel(r);
            const double mark = SoftControl::chevronSize;
            // The right inset adds up the padding, the chevron and a gap of 4, so a long text ends
            // before the chevron drawn next.
            fieldText(r.adjusted(SoftControl::popupPadding, 0, -(SoftControl::popupPadding + mark + 4), 0));
            m_paint.symbol(QRectF(r.right() - SoftControl::popupPadding - mark, r.top(), mark, r.height()),
                           QStringLiteral("chevron.up.chevron.down"), mark, m_colors.secondaryLabel,
                           FontWeight::semibold);
            break;
        }
        case FormObjectKind::recordField: {
            textBezel(r);
            // The right inset is margin 6, symbol 9 and gap 4. In a field 100 wide the text runs
            // from 6 to 81 and the symbol from 85 to 94.
            fieldText(r.adjusted(6, 0, -(6 + 9 + 4), 0));
            const bool menu = m_settings.pickerStyle == RecordPickerStyle::menu;
            m_paint.symbol(QRectF(r.right() - 6 - 9, r.top(), 9, r.height()),
                           menu ? QStringLiteral("chevron.up.chevron.down") : QStringLiteral("magnifyingglass"), 9,
                           m_colors.secondaryLabel);
            break;
        }
        case FormObjectKind::searchField: {
            softBezel(r);
            // The first of placeholder and text that is set wins, even if it is an empty string;
            // the standard prompt appears when neither is set. A binding is not shown here, unlike
            // in the other fields.
            const QString prompt = m_settings.placeholder ? *m_settings.placeholder
                                   : m_object.text        ? *m_object.text
                                                          : T(QStringLiteral("Search"));
            m_paint.symbol(QRectF(r.left() + 8, r.top(), 11, r.height()), QStringLiteral("magnifyingglass"), 11,
                           m_colors.tertiaryLabel, FontWeight::medium);
            m_paint.text(r.adjusted(8 + 11 + 5, 0, -8, 0), prompt, callout, m_colors.tertiaryLabel);
            break;
        }
        case FormObjectKind::checkbox: {
            const LookFont text = font(callout);
            // The box grows with the font: a line of 16 gives 15.2, rounded up to 16, and the
            // title starts at 21. A title that is not set falls back to the object's name.
            const double side = std::ceil(DesignPainting::lineHeight(text) * 0.95);
            m_paint.symbol(QRectF(r.left(), r.top(), side, r.height()), QStringLiteral("square"), side, primary());
            m_paint.text(r.adjusted(side + 5, 0, 0, 0), m_object.text.value_or(m_object.name), text, primary());
            break;
        }
        case FormObjectKind::label: {
            // The order is the reverse of fieldText(): the design text comes before the binding,
            // and the object's name is the last resort, so a new label is not invisible.
            const QString text = m_object.text ? *m_object.text : m_object.binding ? *m_object.binding : m_object.name;
            const ObjectAlignment alignment = m_settings.alignment.value_or(ObjectAlignment::leading);
            const Qt::Alignment across = alignment == ObjectAlignment::center     ? Qt::AlignHCenter
                                         : alignment == ObjectAlignment::trailing ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
            m_paint.text(r, text, font(LookFont::standard()), primary(), across | Qt::AlignVCenter);
            break;
        }
        case FormObjectKind::button: button(r); break;
        case FormObjectKind::image: image(r); break;
        case FormObjectKind::box: box(r); break;
        case FormObjectKind::tabs: DesignObjectPreviews::tabStrip(m_paint, m_object, m_view.editedPage, r); break;
        case FormObjectKind::list: DesignObjectPreviews::list(m_paint, m_object, r); break;
        case FormObjectKind::radioGroup: radioRows(r); break;
        case FormObjectKind::segmented: segments(r); break;
        case FormObjectKind::progress: {
            // The track is centred vertically and at most 6 high; a lower control makes it
            // thinner. The filled part is a fixed 40 percent sample, 80 of a width of 200.
            const QRectF track(r.left(), r.center().y() - std::min(6.0, r.height()) / 2, r.width(),
                               std::min(6.0, r.height()));
            m_paint.fillCapsule(track, m_colors.quaternaryLabel);
            m_paint.fillCapsule(QRectF(track.left(), track.top(), track.width() * 0.4, track.height()),
                                m_colors.accent);
            break;
        }
        case FormObjectKind::timer: {
            m_paint.fillRounded(r, 5, m_colors.controlBackground);
            m_paint.strokeRounded(r, 5, DesignPainting::dashed(m_colors.separator, 1, 3, 3));
            // Symbol 11, gap 4 and name are centred as one group. With a name 45 wide in a control
            // 100 wide the group is 60 wide and starts at 20.
            const double width = 11 + 4 + DesignPainting::textWidth(m_object.name, captionText);
            // A name too long to centre would push the symbol out on the left, so the group starts
            // no nearer than 4 to that edge and the text loses room on its right instead.
            const double left = std::max(r.left() + 4, r.center().x() - width / 2);
            m_paint.symbol(QRectF(left, r.top(), 11, r.height()), QStringLiteral("timer"), 11,
                           m_colors.secondaryLabel);
            m_paint.text(QRectF(left + 15, r.top(), std::max(0.0, r.right() - 4 - left - 15), r.height()),
                         m_object.name, captionText, m_colors.secondaryLabel);
            break;
        }
        case FormObjectKind::separator:
            // The direction comes from the object's own size, not from r, which may have lost
            // space to a caption. Equal sides give a horizontal line. Rounding keeps the hairline
            // on a whole coordinate.
            if (m_object.height > m_object.width)
                m_paint.divider(QRectF(std::round(r.center().x()), r.top(), 1, r.height()));
            else
                m_paint.divider(QRectF(r.left(), std::round(r.center().y()), r.width(), 1));
            break;
        case FormObjectKind::slider: {
            m_paint.fillCapsule(QRectF(r.left(), r.center().y() - 2, r.width(), 4), m_colors.quaternaryLabel);
            // The knob is always 16 wide and stands in the middle, as no value exists at design
            // time. In a lower frame the clip set by paint() cuts it.
            QRectF knob(0, 0, 16, 16);
            knob.moveCenter(r.center());
            m_paint.fillRounded(knob, 8, m_colors.controlBackground);
            m_paint.strokeRounded(knob, 8, QPen(m_colors.separator, 1));
            break;
        }
        case FormObjectKind::stepper: {
            // The arrows take 14 on the right and the number leaves out 18, which is those 14 plus
            // a gap of 4. The two chevrons sit in boxes 8 high on either side of the vertical
            // centre.
            const QRectF arrows(r.right() - 14, r.top(), 14, r.height());
            m_paint.text(QRectF(r.left(), r.top(), std::max(0.0, r.width() - 18), r.height()), T(QStringLiteral("0")),
                         font(LookFont::monospaced(LookFont::standardSize)), primary(),
                         Qt::AlignRight | Qt::AlignVCenter);
            m_paint.fillRounded(arrows, 3, m_colors.controlBackground);
            m_paint.symbol(QRectF(arrows.left(), arrows.center().y() - 8, 14, 8), QStringLiteral("chevron.up"), 7,
                           primary());
            m_paint.symbol(QRectF(arrows.left(), arrows.center().y(), 14, 8), QStringLiteral("chevron.down"), 7,
                           primary());
            break;
        }
        case FormObjectKind::fileWell: fileWell(r); break;
        case FormObjectKind::chart:
            // Plots example data for the chosen chart kind, with columns when none is set, using
            // the same view class that paints charts elsewhere.
            ChartView::paint(m_paint.painter(),
                             ChartData::example(m_settings.chartKind.value_or(ChartKind::column),
                                                m_object.text.value_or(QString())),
                             r, 8, ChartRenderer::Style::screen, m_colors);
            break;
        case FormObjectKind::card: card(r); break;
        case FormObjectKind::sparkline: {
            // The points are relative to r's corner, so each is moved by topLeft(). The list must
            // hold at least one point, because first() on an empty QList is undefined.
            const QList<QPointF> points = DesignPreviewLayout::sparklinePoints(r.size());
            QPainterPath path(points.first() + r.topLeft());
            for (qsizetype i = 1; i < points.size(); ++i)
                path.lineTo(points.at(i) + r.topLeft());
            QPainter &painter = m_paint.painter();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(m_colors.accent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.restore();
            break;
        }
        case FormObjectKind::calendar: DesignObjectPreviews::calendar(m_paint, m_object, r); break;
        }
    }

    // A filled button has a tinted face, a white medium title and no outline; a plain one has a
    // neutral face, an outline and a title in the style's foreground. The weight chosen here
    // matters when the style sets no font, since a style font replaces it entirely.
    void button(const QRectF &r) const
    {
        const ObjectStyle &style = m_style;
        // Uses the object's designed height, so the corners do not change when a caption takes
        // part of the frame.
        const double radius = DesignPreviewLayout::buttonRadius(m_object.height);
        const bool filled = DesignPreviewLayout::buttonIsFilled(m_settings, style);
        const QColor face = filled ? ButtonAppearance::tint(style).value_or(m_colors.accent)
                                   : m_colors.controlBackground;
        m_paint.fillRounded(r, radius, face);
        if (!filled)
            m_paint.strokeRounded(r, radius, QPen(m_colors.separator, 1));
        const LookFont title = font(callout.withWeight(filled ? FontWeight::medium : FontWeight::regular));
        m_paint.text(r.adjusted(6, 0, -6, 0), m_object.text.value_or(m_object.name), title,
                     filled ? QColor(Qt::white) : primary(), Qt::AlignCenter);
    }

    // Looks up the asset first, because the choice of face depends on whether a picture was
    // obtained. A name with no entry in the assets leaves the picture empty.
    void image(const QRectF &r) const
    {
        std::optional<QImage> picture;
        if (m_settings.assetName) {
            const auto found = m_view.assets.constFind(*m_settings.assetName);
            if (found != m_view.assets.constEnd())
                picture = DesignAssetPictures::picture(found.key(), found.value());
        }
        // The cases dereference barcodeKind, symbolName and picture without testing them. They
        // rely on imageFace() choosing a face just when its value is set, a rule to keep when
        // changing that function.
        switch (DesignPreviewLayout::imageFace(m_settings, picture.has_value())) {
        case DesignPreviewLayout::ImageFace::barcode:
            BarcodeView::paint(m_paint.painter(), m_object.text.value_or(QString()), *m_settings.barcodeKind, r,
                               m_colors);
            break;
        case DesignPreviewLayout::ImageFace::symbol: {
            const QColor color = m_settings.symbolColor && !m_settings.symbolColor->isEmpty()
                                     ? FormBackground::color(*m_settings.symbolColor)
                                     : m_colors.label;
            m_paint.symbolFilling(DesignPreviewLayout::symbolPlacement(m_settings, r), *m_settings.symbolName, color);
            break;
        }
        case DesignPreviewLayout::ImageFace::picture: {
            QPainter &painter = m_paint.painter();
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The placement may be larger than r, for instance when a picture fills its frame, so
            // the overhang is cut here. The size is device independent: 200 by 100 pixels at a
            // ratio of 2 count as 100 by 50.
            painter.setClipRect(r, Qt::IntersectClip);
            painter.drawImage(DesignPreviewLayout::picturePlacement(picture->deviceIndependentSize(), m_settings, r),
                              *picture);
            painter.restore();
            break;
        }
        case DesignPreviewLayout::ImageFace::placeholder:
            PictureFace::paintPlaceholder(m_paint.painter(), r, m_colors);
            break;
        }
    }

    // Paints the body, then a title bar if there is a non-empty text, then the border. A box with
    // no border setting has a border.
    void box(const QRectF &r) const
    {
        const bool bordered = m_settings.hasBorder.value_or(true);
        QPainter &painter = m_paint.painter();
        m_paint.fillRounded(r, 8, DesignPainting::faded(m_colors.quaternaryLabel, 0.12));
        if (m_object.text && !m_object.text->isEmpty()) {
            // The title bar is a plain rectangle, so the rounded clip gives its upper corners the
            // box's shape. Intersecting keeps the frame clip from paint() in force.
            QPainterPath clip;
            clip.addRoundedRect(r, 8, 8);
            painter.save();
            painter.setClipPath(clip, Qt::IntersectClip);
            const QRectF bar(r.left(), r.top(), r.width(), std::min(26.0, r.height()));
            painter.fillRect(bar, DesignPainting::faded(m_colors.quaternaryLabel, 0.35));
            // The title starts 10 from the left edge, or at 10 + 11 + 6 = 27 when a symbol stands
            // before it.
            double x = bar.left() + 10;
            if (m_settings.symbolName && !m_settings.symbolName->isEmpty()) {
                m_paint.symbol(QRectF(x, bar.top(), 11, bar.height()), *m_settings.symbolName, 11,
                               m_colors.secondaryLabel, FontWeight::medium);
                x += 11 + 6;
            }
            m_paint.text(QRectF(x, bar.top(), std::max(0.0, bar.right() - 10 - x), bar.height()), *m_object.text,
                         font(LookFont::system(12, FontWeight::semibold)), primary());
            m_paint.divider(QRectF(bar.left(), bar.bottom(), bar.width(), 1), bordered ? 1 : 0);
            painter.restore();
        }
        // Comes last and after the restore, so that the title bar does not cover the outline and
        // the rounded clip does not cut off its outer half.
        if (bordered)
            m_paint.strokeRounded(r, 8, QPen(m_colors.separator, 1));
    }

    // Draws the choices in a row or a column with the first shown as selected. Nothing wraps:
    // choices that run past the control are cut by the clip.
    void radioRows(const QRectF &r) const
    {
        const QList<PreviewChoice> items = DesignPreviewLayout::previewChoices(m_settings);
        const LookFont text = font(LookFont::system(12));
        const double line = DesignPainting::lineHeight(text);
        const bool horizontal = m_settings.isHorizontal.value_or(false);
        QPainter &painter = m_paint.painter();
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        double x = r.left();
        double y = r.top();
        for (const PreviewChoice &item : items) {
            const QString symbol = item.index == 0 ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
            const double side = std::ceil(line * 0.9);
            // The width of one choice, needed to step sideways. With a line of 15 the circle is
            // 14; a text of 40 makes 14 + 5 + 40 + 1 = 60, so the next choice starts 74 further
            // on. In a column the step is 15 + 4 = 19.
            const double width = side + 5 + DesignPainting::textWidth(item.text, text) + 1;
            m_paint.symbol(QRectF(x, y, side, line), symbol, side, item.index == 0 ? m_colors.accent : primary());
            m_paint.text(QRectF(x + side + 5, y, std::max(0.0, r.right() - x - side - 5), line), item.text, text,
                         primary());
            if (horizontal)
                x += width + 14;
            else
                y += line + 4;
        }
        painter.restore();
    }

    void segments(const QRectF &r) const
    {
        softBezel(r);
        const QList<PreviewChoice> items = DesignPreviewLayout::previewChoices(m_settings);
        // Leaves the empty bezel standing and avoids dividing by a count of zero.
        if (items.isEmpty())
            return;
        const double width = r.width() / double(items.size());
        const LookFont text = LookFont::system(SoftControl::segmentTitleSize, FontWeight::medium);
        for (const PreviewChoice &item : items) {
            // The position comes from the item's index, so indexes must run from 0 without gaps to
            // fill the control. Three choices in a width of 300 get 100 each, the last starting at
            // 200.
            const QRectF segment(r.left() + width * item.index, r.top(), width, r.height());
            if (item.index == 0) {
                const QRectF pill = segment.adjusted(SoftControl::pillInset, SoftControl::pillInset,
                                                     -SoftControl::pillInset, -SoftControl::pillInset);
                // The shadow is the same pill, shifted and faint. It has to be painted before the
                // pill, which then covers all but the shifted edge.
                m_paint.fillRounded(pill.translated(0, SoftControl::pillShadowOffset), SoftControl::pillRadius,
                                    DesignPainting::faded(QColor(Qt::black), SoftControl::pillShadowStrength));
                m_paint.fillRounded(pill, SoftControl::pillRadius, m_colors.controlBackground);
            }
            m_paint.text(segment.adjusted(4, 0, -4, 0), item.text, text,
                         item.index == 0 ? m_colors.label : m_colors.secondaryLabel, Qt::AlignCenter);
        }
    }

    void fileWell(const QRectF &r) const
    {
        m_paint.fillRounded(r, 6, m_colors.textBackground);
        m_paint.strokeRounded(r, 6, DesignPainting::dashed(m_colors.tertiaryLabel, 1, 4, 3));
        // The design text is preferred, then the binding, then a standard invitation. The line
        // below it holds a dash in place of a file's details.
        const QString label = m_object.text    ? *m_object.text
                              : m_object.binding ? *m_object.binding
                                                 : T(QStringLiteral("Drop a file here"));
        const QRectF content = r.adjusted(8, 0, -8, 0);
        m_paint.symbol(QRectF(content.left(), r.top(), 24, r.height()), QStringLiteral("doc"), 24,
                       m_colors.tertiaryLabel);
        // The two lines of text and the gap of 2 are centred as one block. Lines of 16 and 12 make
        // 30, so in a well 50 high the block starts 10 from the top.
        const double lines = DesignPainting::lineHeight(callout) + 2 + DesignPainting::lineHeight(captionText);
        const double top = r.center().y() - lines / 2;
        const double left = content.left() + 24 + 10;
        const double width = std::max(0.0, content.right() - left);
        m_paint.text(QRectF(left, top, width, DesignPainting::lineHeight(callout)), label, callout,
                     m_colors.secondaryLabel);
        m_paint.text(QRectF(left, top + DesignPainting::lineHeight(callout) + 2, width,
                            DesignPainting::lineHeight(captionText)),
                     T(QStringLiteral("—")), captionText, m_colors.tertiaryLabel);
    }

    // Draws a gradient from the top left to the bottom right corner with white texts on it. The
    // style supplies the gradient, corner radius and title size; its font and foreground are not
    // asked for here.
    void card(const QRectF &r) const
    {
        const CardStyle::Gradient colors = CardStyle::gradient(m_style, m_colors);
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, colors.start);
        gradient.setColorAt(1, colors.end);
        const double radius = m_style.cornerRadius.value_or(CardStyle::cornerRadius);
        m_paint.fillRounded(r, radius, gradient);
        QPainter &painter = m_paint.painter();
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        if (m_settings.symbolName && !m_settings.symbolName->isEmpty()) {
            m_paint.symbol(QRectF(r.right() - 14 - 30, r.top() + 14, 30, 30), *m_settings.symbolName, 30,
                           DesignPainting::faded(QColor(Qt::white), 0.34), FontWeight::semibold);
        }
        const LookFont title = LookFont::system(m_style.fontSize.value_or(20), FontWeight::semibold);
        const LookFont subtitle = LookFont::system(12.5);
        const bool hasSubtitle = m_settings.placeholder && !m_settings.placeholder->isEmpty();
        // The texts are stacked upwards from 14 above the lower edge. In a card 100 high with a
        // subtitle of 15, the subtitle covers 71 to 86 and the title ends at 69; without a
        // subtitle the title itself ends at 86.
        double bottom = r.bottom() - 14;
        const QRectF inner = r.adjusted(14, 14, -14, -14);
        if (hasSubtitle) {
            const double height = DesignPainting::lineHeight(subtitle);
            m_paint.text(QRectF(inner.left(), bottom - height, inner.width(), height), *m_settings.placeholder,
                         subtitle, DesignPainting::faded(QColor(Qt::white), 0.86));
            bottom -= height + 2;
        }
        const double height = DesignPainting::lineHeight(title);
        m_paint.text(QRectF(inner.left(), bottom - height, inner.width(), height), m_object.text.value_or(m_object.name),
                     title, QColor(Qt::white));
        painter.restore();
    }

    const DesignObjectView &m_view;
    const FormObject &m_object;
    const ObjectSettings &m_settings;
    DesignPainting m_paint;
    const LookColors &m_colors;
    // Must stay declared before m_styled: members are initialised in declaration order, and
    // m_styled is built from this one.
    ObjectStyle m_style;
    StyledText m_styled;
};

} // namespace

ObjectStyle DesignObjectView::effectiveStyle() const
{
    return styles.effectiveStyle(object.settings, object.kind);
}

// Judged from the design, the bound table and the schema. The drawing asks for it while painting
// the caption, so an object without a caption shows no mark.
bool DesignObjectView::showsRequiredMark() const
{
    return FormValidation::isRequiredByDesign(object, boundTable, schema);
}

// Draws nothing for an empty, negative or non-finite frame. Otherwise the painter gets its earlier
// clip back at the end, so one object's drawing does not affect the next.
void DesignObjectView::paint(QPainter &painter, const QRectF &frame, const LookColors &colors) const
{
    if (!isFinite(frame) || frame.width() <= 0 || frame.height() <= 0)
        return;
    painter.save();
    // Round caps, glyphs and squeezed faces never reach past the object: the canvas lays
    // its outlines and handles right at the frame.
    painter.setClipRect(frame, Qt::IntersectClip);
    ObjectDrawing(*this, painter, colors).draw(frame);
    painter.restore();
}

// A form without a background counts as light. The colours follow the form's own background, not
// the look of the designer around it.
LookColors DesignObjectView::colorsFor(const std::optional<FormBackground> &background)
{
    return background && !background->isLight() ? LookColors::dark() : LookColors::light();
}

// Marks the top right corner with a right triangle whose two legs lie along the top and right
// edges, each scriptedCornerSide long. paint() does not draw it, so a caller that wants the mark
// must ask for it after painting the object, or the object would cover it.
void DesignObjectView::paintScriptedCorner(QPainter &painter, const QRectF &objectFrame, const LookColors &colors)
{
    const double side = scriptedCornerSide;
    const QPointF corner = objectFrame.topRight();
    QPainterPath triangle(corner - QPointF(side, 0));
    triangle.lineTo(corner);
    triangle.lineTo(corner + QPointF(0, side));
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, colors.accent);
    painter.restore();
}

QString DesignObjectView::scriptedCornerLabel()
{
    return T(QStringLiteral("Has code"));
}

} // namespace brevastol
