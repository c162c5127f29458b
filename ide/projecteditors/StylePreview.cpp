/*
 * Shows the selected style on sample objects over a chosen backdrop. A new style ID, a new
 * backdrop index or a change in the styles, presets or schema document leads to refresh, which
 * refills the backdrop picker and hands the canvas a complete new set to show. The canvas keeps
 * its own copies, derives its minimum size from them for the scroll area and paints from them
 * later. The backdrop is split in two: the surrounding area paints its fill, while the canvas uses
 * its light or dark flag for the colors. The area and canvas are held as plain QWidget pointers,
 * so the casts rely on the constructor creating exactly these two classes.
 */
#include "projecteditors/StylePreview.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignObjectView.h"
#include "formdesigner/DesignPainting.h"
#include "workspace/SchemaDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/StylesDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr double padding = 22;
constexpr double sampleSpacing = 20;
constexpr double titleGap = 5;
const LookFont kindTitleFont = LookFont::system(9, FontWeight::medium);

// The samples over the backdrop, each under its kind's name, in the backdrop's appearance.
class SampleCanvas : public QWidget {
public:
    explicit SampleCanvas(QWidget *parent = nullptr) : QWidget(parent) {}

    void present(StylePreviewSamples::Backdrop backdrop, QList<FormObject> samples, StyleSheet sheet, Schema schema)
    {
        m_backdrop = std::move(backdrop);
        m_samples = std::move(samples);
        m_sheet = std::move(sheet);
        m_schema = std::move(schema);
        // This sum has to match the steps paintEvent takes down the canvas, or the last samples
        // are cut off or followed by a gap. With a title line of height h, two samples 43 and 28
        // high need 44 + 2 * (h + 5) + 71 + 20.
        double height = padding * 2;
        double width = 0;
        for (const FormObject &sample : m_samples) {
            height += DesignPainting::lineHeight(kindTitleFont) + titleGap + sample.height;
            width = std::max(width, sample.width);
        }
        // The spacing stands between samples, not after the last. Without the test an empty list
        // would take 20 off the height.
        if (!m_samples.isEmpty())
            height += sampleSpacing * double(m_samples.size() - 1);
        // Rounding up keeps a fraction from cutting the last pixel. Six captioned fields at the
        // largest font size would ask for more than 24000, so the height stops at 16000.
        setMinimumSize(int(std::ceil(width + padding * 2)), int(std::min(std::ceil(height), 16000.0)));
        update();
    }
    const StylePreviewSamples::Backdrop &backdrop() const { return m_backdrop; }
    const QList<FormObject> &samples() const { return m_samples; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // The colors follow the backdrop and not the widget's palette, so samples on a dark
        // backdrop are drawn dark even in a light window.
        const LookColors colors = LookColors::forAppearance(!m_backdrop.isLight);
        const DesignPainting paint(painter, colors);
        double y = padding;
        for (const FormObject &sample : m_samples) {
            const double titleHeight = DesignPainting::lineHeight(kindTitleFont);
            // The samples run downwards, so once one starts below the exposed rectangle, the later
            // ones do too.
            if (y > event->rect().bottom())
                break;
            paint.text(QRectF(padding, y, width() - padding * 2, titleHeight),
                       sample.kind.displayName().toUpper(), kindTitleFont, colors.secondaryLabel);
            y += titleHeight + titleGap;
            const QRectF frame(padding, y, sample.width, sample.height);
            // A sample outside the exposed rectangle is not drawn, but y must still move past it,
            // or the following ones would shift while scrolling.
            if (frame.intersects(event->rect())) {
                const DesignObjectView view{sample, m_schema, {}, std::nullopt, std::nullopt, m_sheet};
                view.paint(painter, frame, colors);
            }
            y += sample.height + sampleSpacing;
        }
    }

private:
    StylePreviewSamples::Backdrop m_backdrop;
    QList<FormObject> m_samples;
    StyleSheet m_sheet;
    Schema m_schema;
};

// The area the samples scroll in: the backdrop's fill in a rounded rectangle, outlined in
// the window's own appearance (the backdrop's appearance is only the samples').
class PreviewArea : public QWidget {
public:
    explicit PreviewArea(QScrollArea *scroll, QWidget *parent = nullptr) : QWidget(parent)
    {
        // The margin of one pixel leaves the outline uncovered by the scroll area. Adding the
        // scroll area to the layout also makes this widget its parent and owner.
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(1, 1, 1, 1);
        stack->addWidget(scroll);
    }
    void setFill(const QBrush &fill)
    {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, m_fill);
        QColor line = LookColors::from(palette()).label;
        line.setAlphaF(0.08f);
        painter.setPen(QPen(line, 1));
        painter.setBrush(Qt::NoBrush);
        // The inset of half a pixel centers the pen on the outermost pixels, so the line stays
        // sharp and inside the widget. The radius shrinks by the same half, from 10 to 9.5, to
        // stay parallel to the fill's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }

private:
    QBrush m_fill;
};

} // namespace

// The documents are kept by reference and read again on each refresh, so they must outlive this
// widget.
StylePreview::StylePreview(StylesDocument &styles, BackgroundPresetsDocument &presets, SchemaDocument &schema,
                           QWidget *parent)
    : QWidget(parent), m_styles(styles), m_presets(presets), m_schema(schema)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->addWidget(ReportViewKit::label(T(QStringLiteral("Preview")).toUpper(), LookFont::TextStyle::caption,
                                           ReportViewKit::Tone::secondary, FontWeight::semibold, this));
    header->addStretch(1);
    m_picker = new SoftSegments(this);
    m_picker->setToolTip(T(QStringLiteral("The project's own background palette, so a color can be checked where it "
                                          "will actually be seen")));
    // The picker returns the index as text, as refresh put it in: "0" is Light, "1" is Dark and
    // "2" the first of the project's presets.
    connect(m_picker, &SoftSegments::valueChosen, this,
            [this](const QString &value) { setBackgroundIndex(value.toInt()); });
    header->addWidget(m_picker);
    column->addLayout(header);

    auto *areaHolder = new QWidget(this);
    auto *areaMargins = new QVBoxLayout(areaHolder);
    areaMargins->setContentsMargins(14, 0, 14, 14);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas grows with the viewport but not below the minimum size that present sets;
    // scrolling starts where that minimum exceeds the viewport.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas = new SampleCanvas;
    // setWidget takes ownership of the canvas and turns its background filling on, so switching
    // that off has to come after this call.
    m_scroll->setWidget(m_canvas);
    // The backdrop is painted by the area around the scrolling, through the canvas.
    m_canvas->setAutoFillBackground(false);
    m_area = new PreviewArea(m_scroll, areaHolder);
    areaMargins->addWidget(m_area);
    column->addWidget(areaHolder, 1);

    m_summary = new QWidget(this);
    auto *summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(18, 0, 18, 14);
    summary->setSpacing(6);
    m_essence = new QLabel(m_summary);
    m_essence->setFont(LookFont::monospaced(10).qfont());
    ReportViewKit::setTextColor(m_essence, ReportViewKit::color(this, ReportViewKit::Tone::secondary));
    // Ignoring the width hint keeps a long text from widening the whole column; the label takes
    // what the decisions label leaves over.
    m_essence->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary->addWidget(m_essence, 1);
    m_decisions = new QLabel(m_summary);
    QFont digits = LookFont::system(10).qfont();
    m_decisions->setFont(digits);
    ReportViewKit::setTextColor(m_decisions, ReportViewKit::color(this, ReportViewKit::Tone::tertiary));
    summary->addWidget(m_decisions);
    column->addWidget(m_summary);

    connect(&styles, &WorkspaceDocument::changed, this, &StylePreview::refresh);
    connect(&presets, &WorkspaceDocument::changed, this, &StylePreview::refresh);
    connect(&schema, &WorkspaceDocument::changed, this, &StylePreview::refresh);
    // This has to stay last, as refresh uses the picker, area, canvas and summary labels without
    // testing for null.
    refresh();
}

QWidget *StylePreview::area() const
{
    return m_area;
}

void StylePreview::setStyleID(const std::optional<QUuid> &id)
{
    // An ID the sheet has no style for is kept as well: the preview stays hidden until a later
    // change of the sheet brings that style.
    m_styleID = id;
    refresh();
}

void StylePreview::setBackgroundIndex(int index)
{
    // The index is stored unchecked, and refresh falls back to the first backdrop without
    // overwriting it. With index 4 and only three backdrops left, Light is shown while
    // backgroundIndex still returns 4, and the old choice comes back if the presets do.
    m_backgroundIndex = index;
    refresh();
}

StylePreviewSamples::Backdrop StylePreview::backdrop() const
{
    // Answers with what the canvas was last given, not with a new calculation from the documents.
    return static_cast<SampleCanvas *>(m_canvas)->backdrop();
}

QList<FormObject> StylePreview::samples() const
{
    return static_cast<SampleCanvas *>(m_canvas)->samples();
}

void StylePreview::refresh()
{
    const QList<StylePreviewSamples::Backdrop> backdrops = StylePreviewSamples::backdrops(m_presets.value());
    QStringList names;
    QStringList values;
    for (qsizetype index = 0; index < backdrops.size(); ++index) {
        names.append(backdrops.at(index).name);
        values.append(QString::number(index));
    }
    // Labels and values are parallel lists and go in before the value, which has to name one of
    // them.
    m_picker->setLabels(names);
    m_picker->setValues(values);
    // The same range test as in chosen, so the marked segment and the painted fill agree when the
    // index is out of range.
    const bool inList = m_backgroundIndex >= 0 && m_backgroundIndex < backdrops.size();
    m_picker->setValue(QString::number(inList ? m_backgroundIndex : 0));
    // The size hint depends on the segments just set, so the fixed size has to be renewed whenever
    // presets come or go.
    m_picker->setFixedSize(m_picker->sizeHint());

    const StyleSheet &sheet = m_styles.value();
    const std::optional<ObjectStyle> style = sheet.style(m_styleID);
    static_cast<PreviewArea *>(m_area)->setFill(StylePreviewSamples::chosen(backdrops, m_backgroundIndex).fill);
    m_area->setVisible(style.has_value());
    m_summary->setVisible(style.has_value());
    // Without a style the canvas is still given an empty set, so samples() does not go on
    // returning those of the former style. The two labels keep their old text, hidden with the
    // summary.
    if (!style) {
        static_cast<SampleCanvas *>(m_canvas)->present(StylePreviewSamples::chosen(backdrops, m_backgroundIndex), {}, {}, {});
        return;
    }
    QList<FormObject> samples;
    // The kinds come from the full sheet, because its defaults decide them; the reduced sheet
    // below has no defaults left.
    for (FormObjectKind kind : StylePreviewSamples::sampleKinds(sheet, m_styleID))
        samples.append(StylePreviewSamples::sampleObject(kind, *style));
    static_cast<SampleCanvas *>(m_canvas)->present(StylePreviewSamples::chosen(backdrops, m_backgroundIndex), samples,
                                                StylePreviewSamples::previewSheet(sheet, m_styleID),
                                                m_schema.value());
    m_essence->setText(style->essence());
    m_decisions->setText(StylePreviewSamples::decisionsText(*style));
}

} // namespace brevastol

#include "moc_StylePreview.cpp"
