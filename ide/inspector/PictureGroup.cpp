#include "inspector/PictureGroup.h"

#include "FormModel/Look/FormBackground.h"
#include "Forms/Views/Display/BarcodeView.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/SymbolView.h"
#include "Project/BrevastolProject.h"
#include "Support/RuntimeText.h"
#include "databrowser/PicturePicker.h"
#include "databrowser/SymbolPicker.h"
#include "inspector/KindRows.h"
#include "workspace/ProjectWorkspace.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace PictureGroup {

Source source(const ObjectSettings &settings)
{
    if (settings.barcodeKind)
        return Source::barcode;
    if (settings.symbolName)
        return Source::symbol;
    return Source::picture;
}

void applySource(ObjectSettings &settings, Source source)
{
    switch (source) {
    case Source::picture:
        settings.symbolName.reset();
        settings.barcodeKind.reset();
        break;
    case Source::symbol:
        settings.barcodeKind.reset();
        if (!settings.symbolName)
            settings.symbolName = QStringLiteral("star");
        break;
    case Source::barcode:
        settings.symbolName.reset();
        if (!settings.barcodeKind)
            settings.barcodeKind = BarcodeKind::qr;
        break;
    }
}

ImageScaling scalingShown(const ObjectSettings &settings)
{
    return settings.scaling.value_or(ImageScaling::fitProportionally);
}

bool showsUnboundWarning(const FormObject &object)
{
    return !object.binding.has_value();
}

QString description(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr: return T(QStringLiteral("Square, two-dimensional. Read by every phone camera. Takes any text."));
    case BarcodeKind::code128: return T(QStringLiteral("The classic stripes. For scanners and warehouse labels; any text."));
    case BarcodeKind::pdf417: return T(QStringLiteral("Two-dimensional and dense — a lot of text in a small rectangle."));
    case BarcodeKind::aztec: return T(QStringLiteral("Two-dimensional, still readable when partly damaged. Used on tickets."));
    }
    return {};
}

QImage thumbnail(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A thumbnail of 34 by 26 points never needs a huge picture decoded in full.
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256))
        reader.setScaledSize(size.scaled(256, 256, Qt::KeepAspectRatio));
    return reader.read();
}

namespace {

QString sourceTitle(Source source)
{
    switch (source) {
    case Source::picture: return T(QStringLiteral("A picture"));
    case Source::symbol: return T(QStringLiteral("A symbol"));
    case Source::barcode: return T(QStringLiteral("A barcode"));
    }
    return {};
}

QString scalingTitle(ImageScaling scaling)
{
    switch (scaling) {
    case ImageScaling::originalSize: return T(QStringLiteral("Original size"));
    case ImageScaling::fitProportionally: return T(QStringLiteral("Fit proportionally"));
    case ImageScaling::fillProportionally: return T(QStringLiteral("Fill proportionally"));
    case ImageScaling::stretch: return T(QStringLiteral("Stretch"));
    }
    return {};
}

QColor warningColour(const QWidget &widget)
{
    return LookColors::from(widget.palette()).hue(LookColors::Hue::orange);
}

// A faint rounded tile behind a preview.
class Tile : public QWidget {
public:
    Tile(QSize size, double radius, double opacity, QWidget *parent) : QWidget(parent), m_radius(radius), m_opacity(opacity)
    {
        setFixedSize(size);
    }
    QImage image;
    bool showsImage = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, InspectorLook::quaternaryFill(*this, m_opacity));
        if (showsImage && !image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            painter.setClipPath(path);
            painter.drawImage(target, image);
        } else if (!findChild<SymbolView *>() || findChild<SymbolView *>()->isHidden()) {
            const double side = std::min(width(), height()) * 0.5;
            const QRectF symbol((width() - side) / 2, (height() - side) / 2, side, side);
            SymbolImage::paint(painter, symbol, QStringLiteral("photo"), InspectorLook::tertiary(*this));
        }
    }

private:
    double m_radius;
    double m_opacity;
};

QToolButton *segment(const QString &title, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

KindBody *makeBody(FormObjectInspectorModel &model, const QString &id, Source current)
{
    auto *body = new KindBody;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    const auto update = [&model, id](const std::function<void(FormObject &)> &change) { model.updateObject(id, change); };

    // Shows
    auto *shows = new QWidget(body);
    shows->setAccessibleName(T(QStringLiteral("Shows")));
    auto *segments = new QHBoxLayout(shows);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto *group = new QButtonGroup(shows);
    group->setExclusive(true);
    for (Source each : {Source::picture, Source::symbol, Source::barcode}) {
        QToolButton *button = segment(sourceTitle(each), shows);
        button->setObjectName(QStringLiteral("source.%1").arg(int(each)));
        button->setChecked(each == current);
        group->addButton(button, int(each));
        segments->addWidget(button);
    }
    QObject::connect(group, &QButtonGroup::idClicked, body, [update](int chosen) {
        update([chosen](FormObject &object) { applySource(object.settings, Source(chosen)); });
    });
    stack->addWidget(shows);

    std::function<void(const FormObject &)> show;
    if (current == Source::barcode) {
        auto *rows = new QVBoxLayout;
        rows->setSpacing(8);
        auto *form = new QFormLayout;
        auto *kind = new QComboBox(body);
        kind->setObjectName(QStringLiteral("barcodeKind"));
        for (BarcodeKind each : allBarcodeKinds())
            kind->addItem(displayName(each), rawValue(each));
        form->addRow(T(QStringLiteral("Kind")), kind);
        rows->addLayout(form);
        QObject::connect(kind, &QComboBox::activated, body, [update, kind](int index) {
            const std::optional<BarcodeKind> chosen = barcodeKindFromRawValue(kind->itemData(index).toString());
            update([chosen](FormObject &object) { object.settings.barcodeKind = chosen; });
        });
        auto *explanation = KindRows::note(QString(), body, 10);
        KindBody::tint(explanation, &InspectorLook::secondary);
        explanation->setObjectName(QStringLiteral("barcodeDescription"));
        rows->addWidget(explanation);

        auto *warning = new QWidget(body);
        warning->setObjectName(QStringLiteral("unboundWarning"));
        auto *warningRow = new QHBoxLayout(warning);
        warningRow->setContentsMargins(0, 0, 0, 0);
        warningRow->setSpacing(4);
        const QColor orange = warningColour(*body);
        auto *symbol = new QLabel(warning);
        const int side = QFontMetrics(InspectorLook::font(*body, 10)).height() - 2;
        symbol->setPixmap(SymbolImage::icon(QStringLiteral("exclamationmark.triangle"), orange).pixmap(side, side));
        symbol->setAlignment(Qt::AlignTop);
        auto *warningText = KindRows::note(T(QStringLiteral("Bind this object to a field — that value becomes the barcode.")), warning);
        KindBody::tint(warningText, &warningColour);
        warningRow->addWidget(symbol);
        warningRow->addWidget(warningText, 1);
        rows->addWidget(warning);

        auto *asciiNote = KindRows::note(T(QStringLiteral("Code 128 takes plain ASCII only. Umlauts and other letters outside it cannot be encoded, and the object says so where it is drawn.")), body);
        asciiNote->setObjectName(QStringLiteral("code128Note"));
        rows->addWidget(asciiNote);

        auto *exampleBox = new QVBoxLayout;
        exampleBox->setSpacing(4);
        auto *example = new QLabel(T(QStringLiteral("Example")), body);
        example->setFont(InspectorLook::font(*body, 9, QFont::DemiBold));
        KindBody::tint(example, &InspectorLook::tertiary);
        exampleBox->addWidget(example);
        auto *barcode = new BarcodeView(QStringLiteral("BREVASTOL-12345"), BarcodeKind::qr, body);
        barcode->setObjectName(QStringLiteral("barcodeExample"));
        exampleBox->addWidget(barcode, 0, Qt::AlignLeft);
        rows->addLayout(exampleBox);
        stack->addLayout(rows);

        show = [=](const FormObject &object) {
            const BarcodeKind chosen = object.settings.barcodeKind.value_or(BarcodeKind::qr);
            {
                const QSignalBlocker blocker(kind);
                kind->setCurrentIndex(kind->findData(rawValue(chosen)));
            }
            explanation->setText(description(chosen));
            warning->setVisible(showsUnboundWarning(object));
            asciiNote->setVisible(chosen == BarcodeKind::code128);
            barcode->setBarcode(QStringLiteral("BREVASTOL-12345"), chosen);
            if (chosen == BarcodeKind::code128) {
                barcode->setMinimumWidth(0);
                barcode->setMaximumWidth(QWIDGETSIZE_MAX);
                barcode->setFixedHeight(48);
                barcode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                exampleBox->setAlignment(barcode, Qt::Alignment());
            } else {
                barcode->setFixedSize(84, 84);
                exampleBox->setAlignment(barcode, Qt::AlignLeft);
            }
        };
    } else {
        std::function<void(const FormObject &)> showSymbol;
        if (current == Source::symbol) {
            auto *symbolRow = new QHBoxLayout;
            symbolRow->setSpacing(10);
            auto *tile = new Tile(QSize(44, 44), 7, 0.35, body);
            auto *tileBox = new QVBoxLayout(tile);
            tileBox->setContentsMargins(6, 6, 6, 6);
            auto *preview = new SymbolView(tile);
            preview->setObjectName(QStringLiteral("symbolPreview"));
            preview->setScaling(ImageScaling::fitProportionally);
            preview->setAlignment(Qt::AlignCenter);
            tileBox->addWidget(preview);
            symbolRow->addWidget(tile);
            auto *symbolText = new QVBoxLayout;
            symbolText->setSpacing(3);
            auto *change = new QPushButton(T(QStringLiteral("Change Symbol…")), body);
            change->setAutoDefault(false);
            symbolText->addWidget(change, 0, Qt::AlignLeft);
            auto *name = new QLabel(body);
            name->setObjectName(QStringLiteral("symbolName"));
            name->setTextFormat(Qt::PlainText);
            name->setTextInteractionFlags(Qt::TextSelectableByMouse);
            name->setFont(InspectorLook::monospacedFont(*body, 10));
            KindBody::tint(name, &InspectorLook::secondary);
            symbolText->addWidget(name);
            symbolRow->addLayout(symbolText);
            symbolRow->addStretch(1);
            stack->addLayout(symbolRow);
            QObject::connect(change, &QPushButton::clicked, body, [&model, id, update, body] {
                const std::optional<FormObject> object = model.object(id);
                if (!object)
                    return;
                std::optional<QString> chosen = object->settings.symbolName;
                if (SymbolPicker::choose(chosen, body->window()))
                    update([chosen](FormObject &each) { each.settings.symbolName = chosen; });
            });

            auto *colourForm = new QFormLayout;
            auto *colourRow = new QHBoxLayout;
            colourRow->setSpacing(6);
            auto *colourSegments = new QButtonGroup(body);
            auto *system = segment(T(QStringLiteral("System")), body);
            auto *custom = segment(T(QStringLiteral("Custom")), body);
            system->setObjectName(QStringLiteral("colour.system"));
            custom->setObjectName(QStringLiteral("colour.custom"));
            system->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            custom->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            colourSegments->addButton(system, 0);
            colourSegments->addButton(custom, 1);
            auto *well = new QPushButton(body);
            well->setObjectName(QStringLiteral("colourWell"));
            well->setAutoDefault(false);
            well->setFixedSize(36, 20);
            auto *pair = new QHBoxLayout;
            pair->setSpacing(0);
            pair->addWidget(system);
            pair->addWidget(custom);
            colourRow->addLayout(pair);
            colourRow->addWidget(well);
            colourRow->addStretch(1);
            colourForm->addRow(T(QStringLiteral("Color")), colourRow);
            stack->addLayout(colourForm);
            stack->addWidget(KindRows::note(T(QStringLiteral("System follows the form's appearance — light on a dark form, dark on a light one.")), body));
            stack->addWidget(ReportViewKit::divider(Qt::Horizontal, body));
            QObject::connect(colourSegments, &QButtonGroup::idClicked, body, [update, body](int chosen) {
                const std::optional<QString> colour = chosen == 1
                    ? std::optional(FormBackground::hex(body->palette().color(QPalette::WindowText)))
                    : std::nullopt;
                update([colour](FormObject &object) { object.settings.symbolColor = colour; });
            });
            QObject::connect(well, &QPushButton::clicked, body, [&model, id, update, body] {
                const std::optional<FormObject> object = model.object(id);
                if (!object || !object->settings.symbolColor)
                    return;
                const QColor picked = QColorDialog::getColor(FormBackground::color(*object->settings.symbolColor), body->window());
                if (picked.isValid())
                    update([hex = FormBackground::hex(picked)](FormObject &each) { each.settings.symbolColor = hex; });
            });
            showSymbol = [=](const FormObject &object) {
                const QString symbolName = object.settings.symbolName.value_or(QString());
                preview->setName(symbolName);
                preview->setColor(object.settings.symbolColor);
                preview->setVisible(!symbolName.isEmpty());
                tile->update();
                name->setText(symbolName);
                name->setVisible(!symbolName.isEmpty());
                const bool hasColour = object.settings.symbolColor.has_value();
                const QSignalBlocker blocker(colourSegments);
                (hasColour ? custom : system)->setChecked(true);
                well->setVisible(hasColour);
                if (hasColour) {
                    QPixmap swatch(28, 12);
                    swatch.fill(FormBackground::color(*object.settings.symbolColor));
                    well->setIcon(swatch);
                    well->setIconSize(swatch.size());
                }
            };
        }

        auto *form = new QFormLayout;
        auto *scaling = new QComboBox(body);
        scaling->setObjectName(QStringLiteral("scaling"));
        for (ImageScaling each : ImageScaling::allCases())
            scaling->addItem(scalingTitle(each), each.rawValue());
        form->addRow(T(QStringLiteral("Scaling")), scaling);
        QObject::connect(scaling, &QComboBox::activated, body, [update, scaling](int index) {
            const std::optional<ImageScaling> chosen = ImageScaling::fromRawValue(scaling->itemData(index).toString());
            update([chosen](FormObject &object) { object.settings.scaling = chosen; });
        });
        std::function<void(const FormObject &)> showAsset;
        if (current == Source::picture) {
            auto *assetRow = new QHBoxLayout;
            assetRow->setSpacing(8);
            auto *thumbnailTile = new Tile(QSize(34, 26), 5, 0.30, body);
            thumbnailTile->setObjectName(QStringLiteral("assetThumbnail"));
            assetRow->addWidget(thumbnailTile);
            auto *assetName = new QLabel(body);
            assetName->setObjectName(QStringLiteral("assetName"));
            assetName->setTextFormat(Qt::PlainText);
            assetName->setFont(InspectorLook::font(*body, 10));
            assetName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            KindBody::tint(assetName, &InspectorLook::secondary);
            auto *assetText = new QVBoxLayout;
            assetText->setSpacing(2);
            auto *pick = new QPushButton(body);
            pick->setObjectName(QStringLiteral("choosePicture"));
            pick->setAutoDefault(false);
            assetText->addWidget(pick, 0, Qt::AlignLeft);
            assetText->addWidget(assetName);
            assetRow->addLayout(assetText, 1);
            form->addRow(T(QStringLiteral("From asset")), assetRow);
            QObject::connect(pick, &QPushButton::clicked, body, [&model, id, update, body] {
                const std::optional<FormObject> object = model.object(id);
                if (!object)
                    return;
                std::optional<QString> chosen = object->settings.assetName;
                if (PicturePicker::choose(model.workspace(), chosen, body->window()))
                    update([chosen](FormObject &each) { each.settings.assetName = chosen; });
            });
            // The thumbnail is decoded once per asset, not on every refresh.
            auto decoded = std::make_shared<std::optional<QString>>();
            showAsset = [=, &model](const FormObject &object) {
                const std::optional<QString> asset = object.settings.assetName;
                if (*decoded != asset) {
                    *decoded = asset;
                    thumbnailTile->image = QImage();
                    if (asset) {
                        const QMap<QString, QByteArray> &assets = model.workspace().project().assets;
                        if (const auto found = assets.constFind(*asset); found != assets.cend())
                            thumbnailTile->image = thumbnail(*found);
                    }
                    thumbnailTile->showsImage = !thumbnailTile->image.isNull();
                    thumbnailTile->update();
                }
                pick->setText(asset ? T(QStringLiteral("Change Picture…")) : T(QStringLiteral("Choose Picture…")));
                const QString shown = asset ? *asset : T(QStringLiteral("Use the field's value"));
                assetName->setText(assetName->fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(assetName->width(), 120)));
                assetName->setToolTip(asset.value_or(QString()));
            };
        }
        stack->addLayout(form);
        show = [=](const FormObject &object) {
            if (showSymbol)
                showSymbol(object);
            {
                const QSignalBlocker blocker(scaling);
                scaling->setCurrentIndex(scaling->findData(scalingShown(object.settings).rawValue()));
            }
            if (showAsset)
                showAsset(object);
        };
    }

    body->show = [&model, id, show, group] {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        {
            const QSignalBlocker blocker(group);
            group->button(int(source(object->settings)))->setChecked(true);
        }
        show(*object);
    };
    return body;
}

} // namespace

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID)
{
    const std::optional<FormObject> object = model.object(objectID);
    const Source current = object ? source(object->settings) : Source::picture;
    return KindBody::view(QStringLiteral("picture.%1").arg(int(current)),
                          [&model, objectID, current] { return makeBody(model, objectID, current); });
}

} // namespace PictureGroup

} // namespace brevastol
