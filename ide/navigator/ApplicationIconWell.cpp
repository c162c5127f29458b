/*
 * Shows the icon wells, the small previews and the texts around them, all fed by one IconWellModel
 * that this widget creates and shares with its wells. The model's changed signal runs refresh(),
 * which decides between the hint and the shape switch, shows or hides the problem line and redraws
 * the previews. In the other direction the switch writes its state to the model. Because updates
 * flow both ways, refresh() silences the switch while setting it.
 */
#include "navigator/ApplicationIconWell.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "build/ApplicationIcon.h"
#include "navigator/IconWellModel.h"
#include "navigator/ProductIconWell.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Variant = ApplicationIcon::Variant;

// The preview sizes in points, and what the caption under each says: the largest stands
// for the double-density 128-pixel icon.
struct PreviewSize {
    int side;
    const char *caption;
};
// refresh() pairs this array with m_previews by index, so the labels must be created in this
// order, one for each size.
constexpr PreviewSize previewSizes[] = {{64, "128"}, {32, "32"}, {16, "16"}};

// Returns the label it was given, so the call can wrap the expression that makes it. Ownership
// does not change.
QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// The model is created in the initialiser list because the wells built below take a reference to
// it. As a child of this widget it needs no explicit delete.
ApplicationIconWell::ApplicationIconWell(ProjectWorkspace &workspace, QWidget *parent)
    : QWidget(parent), m_model(new IconWellModel(workspace, this))
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);

    auto *wellRow = new QHBoxLayout;
    wellRow->setSpacing(28);
    const struct {
        Variant variant;
        const char *title;
    } kinds[] = {{Variant::single, "Single-user"}, {Variant::client, "Client"}, {Variant::server, "Server"}};
    for (const auto &kind : kinds) {
        auto *well = new ProductIconWell(*m_model, ApplicationIcon(kind.variant), T(QString::fromUtf8(kind.title)), this);
        m_wells.append(well);
        wellRow->addWidget(well, 0, Qt::AlignTop);
    }
    wellRow->addStretch();
    column->addLayout(wellRow);

    auto *previewRow = new QHBoxLayout;
    previewRow->setSpacing(14);
    // The desktop's sans fonts draw their digits at one width already.
    const QFont digits = LookFont::system(9).qfont();
    for (const PreviewSize &size : previewSizes) {
        auto *sizeColumn = new QVBoxLayout;
        sizeColumn->setSpacing(4);
        auto *picture = new QLabel(this);
        // Fixed in points, so the row keeps its shape whatever pixmap refresh() puts in.
        picture->setFixedSize(size.side, size.side);
        m_previews.append(picture);
        sizeColumn->addWidget(picture, 0, Qt::AlignHCenter);
        QLabel *caption = ReportViewKit::label(QString::fromLatin1(size.caption), LookFont::TextStyle::caption2,
                                               Tone::tertiary, FontWeight::regular, this);
        caption->setFont(digits);
        sizeColumn->addWidget(caption, 0, Qt::AlignHCenter);
        previewRow->addLayout(sizeColumn);
        // The pictures differ in height; aligning the columns at the bottom puts the captions on
        // one line.
        previewRow->setAlignment(sizeColumn, Qt::AlignBottom);
    }
    QLabel *previewNote =
        ReportViewKit::label(T(QStringLiteral("How the single-user icon will look at the sizes the desktop shows it.")),
                             LookFont::TextStyle::caption2, Tone::tertiary, FontWeight::regular, this);
    previewNote->setContentsMargins(0, 0, 0, 12);
    previewRow->addWidget(previewNote, 0, Qt::AlignBottom);
    previewRow->addStretch();
    column->addLayout(previewRow);

    m_nothingChosen = wrapping(ReportViewKit::label(
        T(QStringLiteral("Nothing chosen — every build gets the standard icon of its kind, shown above. Drop a picture "
                         "on a well to use your own; 1024×1024 is what the system wants.")),
        LookFont::TextStyle::caption, Tone::secondary, FontWeight::regular, this));
    column->addWidget(m_nothingChosen);

    // One parent for the switch and its note, so that refresh() shows or hides both with a single
    // call.
    m_shapeBlock = new QWidget(this);
    auto *shapeColumn = new QVBoxLayout(m_shapeBlock);
    shapeColumn->setContentsMargins(0, 0, 0, 0);
    shapeColumn->setSpacing(4);
    m_shape = new QCheckBox(T(QStringLiteral("Set into the rounded icon shape")), m_shapeBlock);
    m_shape->setFont(LookFont::style(LookFont::TextStyle::footnote).qfont());
    shapeColumn->addWidget(m_shape);
    shapeColumn->addWidget(wrapping(ReportViewKit::label(
        T(QStringLiteral("A flat square logo among rounded tiles looks like a sticker. Turn this off if your pictures "
                         "are already finished icons.")),
        LookFont::TextStyle::caption, Tone::tertiary, FontWeight::regular, m_shapeBlock)));
    column->addWidget(m_shapeBlock);
    connect(m_shape, &QCheckBox::toggled, this, [this](bool on) {
        // Writes only a real difference, so a toggle that merely repeats the model's state does
        // not go back to it.
        if (on != m_model->appliesIconShape())
            m_model->setAppliesIconShape(on);
    });

    m_problemRow = new QWidget(this);
    auto *problemLine = new QHBoxLayout(m_problemRow);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(5);
    // Read from the palette once and used for both the symbol and the text, so the two match.
    const QColor orange = LookColors::from(palette()).hue(LookColors::Hue::orange);
    m_problemSymbol = new QLabel(m_problemRow);
    m_problemSymbol->setPixmap(QPixmap::fromImage(
        SymbolImage::image(QStringLiteral("exclamationmark.triangle"), QSize(13, 13), orange, devicePixelRatioF())));
    problemLine->addWidget(m_problemSymbol, 0, Qt::AlignTop);
    m_problem = wrapping(ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::primary,
                                              FontWeight::regular, m_problemRow));
    ReportViewKit::setTextColor(m_problem, orange);
    problemLine->addWidget(m_problem, 1);
    column->addWidget(m_problemRow);
    column->addStretch();

    connect(m_model, &IconWellModel::changed, this, &ApplicationIconWell::refresh);
    // Nothing has signalled a change yet, so this first call sets the visibility, the switch and
    // the previews.
    refresh();
}

void ApplicationIconWell::refresh()
{
    // The hint and the shape block are opposites: exactly one of them is meant to be shown at a
    // time.
    const bool anyPicture = m_model->hasAnyPicture();
    m_nothingChosen->setVisible(!anyPicture);
    m_shapeBlock->setVisible(anyPicture);
    {
        // Keeps setChecked() from emitting toggled, so neither the handler above nor a listener on
        // shapeSwitch() takes a model update for a click. The braces end the silence right after
        // the call.
        const QSignalBlocker quiet(m_shape);
        m_shape->setChecked(m_model->appliesIconShape());
    }
    m_problemRow->setVisible(m_model->problem().has_value());
    // Without a problem the row is hidden and its text emptied, so problemLabel() does not keep an
    // old message.
    m_problem->setText(m_model->problem().value_or(QString()));

    // The preview is the single-user well's icon; squeezed from 1024 pixels only when it changed.
    const QImage icon = m_model->icon(ApplicationIcon(Variant::single));
    // The key starts at -1, which matches no image, not even a null one with key 0, so the first
    // call gets past this point. The return must stay below the texts and the switch, which can
    // change while the icon stays the same.
    if (icon.cacheKey() == m_previewKey)
        return;
    m_previewKey = icon.cacheKey();
    const qreal ratio = devicePixelRatioF();
    for (qsizetype i = 0; i < m_previews.size(); ++i) {
        const int side = previewSizes[i].side;
        // Scaled to device pixels, then marked with the ratio: at ratio 2 the 32-point preview
        // gets 64 pixels a side and still takes 32 points. A picture that is not square is fitted
        // inside and centred by the label.
        QImage scaled = icon.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        m_previews[i]->setPixmap(QPixmap::fromImage(scaled));
        m_previews[i]->setAlignment(Qt::AlignCenter);
    }
}

} // namespace brevastol
