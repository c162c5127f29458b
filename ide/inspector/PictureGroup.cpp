/*
 * Builds the inspector body for an image object, which can show a picture, a symbol or a barcode.
 * The source is not stored as such: it is read from which optional settings are filled, and
 * applySource keeps them so that the reading stays clear. A body is made for one source and
 * contains just the rows of that source. Its widgets write through an update closure into the
 * model, and the stored values come back through the body's show function, which reads the object
 * afresh and fills the rows.
 */
#include "inspector/PictureGroup.h"

#include "FormModel/Look/FormBackground.h"
#include "Forms/Views/Display/BarcodeView.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "Kit/Views/SymbolView.h"
#include "Project/BrevastolProject.h"
#include "Support/RuntimeText.h"
#include "databrowser/PicturePicker.h"
#include "databrowser/SymbolPicker.h"
#include "inspector/KindRows.h"
#include "inspector/MiddleElidedLabel.h"
#include "workspace/ProjectWorkspace.h"

#include <QBuffer>
#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace PictureGroup {

Source source(const ObjectSettings &settings)
{
    // The order decides when more than one setting is filled: a barcode kind wins over a symbol
    // name, and a picture is what remains when both are unset.
    if (settings.barcodeKind)
        return Source::barcode;
    if (settings.symbolName)
        return Source::symbol;
    return Source::picture;
}

void applySource(ObjectSettings &settings, Source source)
{
    // Each case unsets what source() would otherwise find first. The asset name and the symbol's
    // colour are left as they are, so they are still there when the user switches back.
    switch (source) {
    case Source::picture:
        settings.symbolName.reset();
        settings.barcodeKind.reset();
        break;
    case Source::symbol:
        settings.barcodeKind.reset();
        // A symbol already chosen is kept; "star" just fills the gap, since source() would read an
        // unset name as a picture.
        if (!settings.symbolName)
            settings.symbolName = QStringLiteral("star");
        break;
    case Source::barcode:
        settings.symbolName.reset();
        // As with the symbol, a default is needed here, because without a kind the object would
        // count as a picture again.
        if (!settings.barcodeKind)
            settings.barcodeKind = BarcodeKind::qr;
        break;
    }
}

void chooseSymbolColor(ObjectSettings &settings, bool custom, const QColor &label)
{
    // System is stored as no colour at all. Custom starts from the given label colour, so the
    // symbol looks the same at first, and a colour that is already set is not overwritten.
    if (!custom)
        settings.symbolColor.reset();
    else if (!settings.symbolColor)
        settings.symbolColor = FormBackground::hex(label);
}

ImageScaling scalingShown(const ObjectSettings &settings)
{
    // The menu needs an entry to select even when nothing is stored, so unset shows as fitting
    // proportionally without being written to the object.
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
    // The size is asked for before the decoding, so that a large picture can be scaled while it is
    // read. One of 4000 by 3000 comes out as 256 by 192; a picture within 256 by 256, or one whose
    // size is not known in advance, is read as it is.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256))
        reader.setScaledSize(size.scaled(256, 256, Qt::KeepAspectRatio));
    // Gives a null image when the bytes cannot be read, which the caller has to check for.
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

// Has the shape that KindBody::tint takes, and WarningSymbol calls it too, so the warning's text
// and its triangle share one colour.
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
    // Says whether the tile should draw its image. It is false at the start, so a new tile shows
    // the placeholder until an image is set.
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
            // The image keeps its proportions and is centred. A square one in the tile of 34 by 26
            // becomes 26 by 26 and starts 4 from the left; a small one is enlarged in the same
            // way.
            const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            // The clip is set after the background is filled and uses the same path, so the
            // image's corners are rounded like the tile's.
            painter.setClipPath(path);
            // A tile with a visible SymbolView inside leaves the drawing to it. If that view is
            // hidden or absent, a "photo" symbol of half the shorter side stands in the middle: 13
            // wide in a tile of 34 by 26.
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

// The warning's triangle in the warning's colour, again whenever the palette changes.
class WarningSymbol : public QWidget {
public:
    explicit WarningSymbol(QWidget *parent) : QWidget(parent)
    {
        // The side follows the height of the small note font, so the triangle matches a line of
        // text. The parent is read here and must not be null.
        const int side = QFontMetrics(InspectorLook::font(*parent, 10)).height() - 2;
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolImage::paint(painter, QRectF(rect()), QStringLiteral("exclamationmark.triangle"), warningColour(*this));
    }
};

// The fixed identifiers behind the translated titles of sourceTitle. The segments report them back
// and makeBody compares against them, so they must not be translated and have to differ from one
// another.
QString sourceValue(Source source)
{
    switch (source) {
    case Source::picture: return QStringLiteral("picture");
    case Source::symbol: return QStringLiteral("symbol");
    case Source::barcode: return QStringLiteral("barcode");
    }
    return {};
}

// A form of labelled rows whose labels stand in the middle of their row's height, so that
// "From asset" lines up with its thumbnail and button.
QFormLayout *labelledRows()
{
    // Created without a parent; it gets its owner when the caller adds it to another layout.
    auto *rows = new QFormLayout;
    rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setVerticalSpacing(8);
    return rows;
}

// The barcode's kind, what it is for, the warning while unbound, the Code 128 note and
// an example drawn in the chosen kind.
std::function<void(const FormObject &)> addBarcodeRows(QVBoxLayout *stack, KindBody *body,
                                                       const std::function<void(const std::function<void(FormObject &)> &)> &update)
{
    // Fills the stack once and returns the function that brings these rows up to date with an
    // object. The rows get no object here, so nothing in them is final until that function has
    // run.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    auto *form = labelledRows();
    auto *kind = new QComboBox(body);
    kind->setObjectName(QStringLiteral("barcodeKind"));
    // The visible text is the display name, while the raw value travels along as item data.
    // Choosing and selecting both go through the raw value, so the order of the kinds does not
    // matter.
    for (BarcodeKind each : allBarcodeKinds())
        kind->addItem(displayName(each), rawValue(each));
    form->addRow(T(QStringLiteral("Kind")), kind);
    rows->addLayout(form);
    // activated is sent when the user picks an entry and not when the code sets the index, so a
    // refresh does not write back to the object.
    QObject::connect(kind, &QComboBox::activated, body, [update, kind](int index) {
        const std::optional<BarcodeKind> chosen = barcodeKindFromRawValue(kind->itemData(index).toString());
        update([chosen](FormObject &object) { object.settings.barcodeKind = chosen; });
    });
    auto *explanation = KindRows::note(QString(), body, 10);
    KindBody::tint(explanation, &InspectorLook::secondary);
    explanation->setObjectName(QStringLiteral("barcodeDescription"));
    rows->addWidget(explanation);

    // The triangle and the text sit in one widget, so that a single setVisible shows or hides the
    // whole warning.
    auto *warning = new QWidget(body);
    warning->setObjectName(QStringLiteral("unboundWarning"));
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    auto *symbol = new WarningSymbol(warning);
    auto *warningText =
        KindRows::note(T(QStringLiteral("Bind this object to a field — that value becomes the barcode.")), warning);
    KindBody::tint(warningText, &warningColour);
    warningRow->addWidget(symbol, 0, Qt::AlignTop);
    warningRow->addWidget(warningText, 1);
    rows->addWidget(warning);

    auto *asciiNote = KindRows::note(T(QStringLiteral("Code 128 takes plain ASCII only. Umlauts and other letters outside "
                                                      "it cannot be encoded, and the object says so where it is drawn.")),
                                     body);
    asciiNote->setObjectName(QStringLiteral("code128Note"));
    rows->addWidget(asciiNote);

    auto *exampleBox = new QVBoxLayout;
    exampleBox->setSpacing(4);
    auto *example = new QLabel(T(QStringLiteral("Example")), body);
    example->setFont(InspectorLook::font(*body, 9, QFont::DemiBold));
    KindBody::tint(example, &InspectorLook::tertiary);
    exampleBox->addWidget(example);
    // The kind given here is just a start; the function returned below replaces it with the
    // object's own.
    auto *barcode = new BarcodeView(QStringLiteral("BREVASTOL-12345"), BarcodeKind::qr, body);
    barcode->setObjectName(QStringLiteral("barcodeExample"));
    exampleBox->addWidget(barcode, 0, Qt::AlignLeft);
    rows->addLayout(exampleBox);
    stack->addLayout(rows);

    // Copies the pointers of the widgets and layouts made above. They belong to the body, so this
    // function may be called as long as the body exists.
    return [=](const FormObject &object) {
        const BarcodeKind chosen = object.settings.barcodeKind.value_or(BarcodeKind::qr);
        {
            // Keeps the combo box silent while its index follows the object, so that a refresh
            // does not look like a change made in the box.
            const QSignalBlocker blocker(kind);
            kind->setCurrentIndex(kind->findData(rawValue(chosen)));
        }
        explanation->setText(description(chosen));
        warning->setVisible(showsUnboundWarning(object));
        asciiNote->setVisible(chosen == BarcodeKind::code128);
        barcode->setBarcode(QStringLiteral("BREVASTOL-12345"), chosen);
        if (chosen == BarcodeKind::code128) {
            // A refresh with another kind may have fixed the width at 84. Both limits have to be
            // opened again before the stripes can take the whole width.
            barcode->setMinimumWidth(0);
            barcode->setMaximumWidth(QWIDGETSIZE_MAX);
            barcode->setFixedHeight(48);
            barcode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // An empty alignment lets the view fill its cell; with AlignLeft it would stay at its
            // preferred width.
            exampleBox->setAlignment(barcode, Qt::Alignment());
        } else {
            // Sets the lower and the upper limit of both sides at once, which also undoes the wide
            // shape left by Code 128.
            barcode->setFixedSize(84, 84);
            exampleBox->setAlignment(barcode, Qt::AlignLeft);
        }
    };
}

KindBody *makeBody(FormObjectInspectorModel &model, const QString &id, Source current)
{
    auto *body = new KindBody;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // The id is copied but the model is held by reference, so the model has to outlive the body
    // and its connections.
    const auto update = [&model, id](const std::function<void(FormObject &)> &change) { model.updateObject(id, change); };

    // Shows
    QStringList titles;
    QStringList values;
    // Titles and values are filled in the same loop, so that both lists keep the same order for
    // the segments.
    for (Source each : {Source::picture, Source::symbol, Source::barcode}) {
        titles.append(sourceTitle(each));
        values.append(sourceValue(each));
    }
    auto *shows = new SoftSegments(titles, values, sourceValue(current), body);
    shows->setObjectName(QStringLiteral("source"));
    shows->setAccessibleName(T(QStringLiteral("Shows")));
    QObject::connect(shows, &SoftSegments::valueChosen, body, [update](const QString &chosen) {
        // Turns the reported identifier back into a source. An unknown one matches nothing and
        // changes nothing.
        for (Source each : {Source::picture, Source::symbol, Source::barcode}) {
            if (sourceValue(each) == chosen)
                update([each](FormObject &object) { applySource(object.settings, each); });
        }
    });
    stack->addWidget(shows);

    std::function<void(const FormObject &)> show;
    // The rows are chosen once, from the source the body was made for. A switched source needs a
    // new body, because show just refreshes the rows that are there.
    if (current == Source::barcode) {
        show = addBarcodeRows(stack, body, update);
    } else {
        std::function<void(const FormObject &)> showSymbol;
        // The colour, scaling and asset rows share one column of labels.
        QFormLayout *rows = labelledRows();
        if (current == Source::symbol) {
            auto *symbolRow = new QHBoxLayout;
            symbolRow->setSpacing(10);
            // The margins of 6 leave 32 by 32 of the 44 by 44 tile for the preview.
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
            change->setObjectName(QStringLiteral("changeSymbol"));
            change->setAutoDefault(false);
            symbolText->addWidget(change, 0, Qt::AlignLeft);
            auto *name = new MiddleElidedLabel(body);
            name->setObjectName(QStringLiteral("symbolName"));
            name->setTextInteractionFlags(Qt::TextSelectableByMouse);
            name->setFont(InspectorLook::monospacedFont(*body, 10));
            KindBody::tint(name, &InspectorLook::secondary);
            symbolText->addWidget(name);
            symbolRow->addLayout(symbolText, 1);
            stack->addLayout(symbolRow);
            QObject::connect(change, &QPushButton::clicked, body, [&model, id, update, body] {
                // The object is looked up at the click and not when the row is built, since it may
                // have been changed or removed in the meantime.
                const std::optional<FormObject> object = model.object(id);
                if (!object)
                    return;
                // The picker works on a copy that starts with the present symbol. The object is
                // written only if the picker reports a choice, so a cancelled dialog leaves it
                // untouched.
                std::optional<QString> chosen = object->settings.symbolName;
                if (SymbolPicker::choose(chosen, body->window()))
                    update([chosen](FormObject &each) { each.settings.symbolName = chosen; });
            });

            auto *colourRow = new QHBoxLayout;
            colourRow->setSpacing(6);
            // Starts without a selected value; showSymbol sets it according to whether the object
            // has a colour of its own.
            auto *colour = new SoftSegments({T(QStringLiteral("System")), T(QStringLiteral("Custom"))},
                                            {QStringLiteral("system"), QStringLiteral("custom")}, QString(), body);
            colour->setObjectName(QStringLiteral("symbolColour"));
            colour->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto *well = new QPushButton(body);
            well->setObjectName(QStringLiteral("colourWell"));
            well->setAutoDefault(false);
            well->setFixedSize(36, 22);
            colourRow->addWidget(colour);
            colourRow->addWidget(well);
            colourRow->addStretch(1);
            rows->addRow(T(QStringLiteral("Color")), colourRow);
            rows->addRow(KindRows::note(
                T(QStringLiteral("System follows the form's appearance — light on a dark form, dark on a light one.")), body));
            rows->addRow(ReportViewKit::divider(Qt::Horizontal, body));
            QObject::connect(colour, &SoftSegments::valueChosen, body, [update, body](const QString &chosen) {
                // The palette is read at the moment of the choice, so a custom colour starts from
                // the text colour the inspector shows right then.
                const QColor label = body->palette().color(QPalette::WindowText);
                update([custom = chosen == QLatin1String("custom"), label](FormObject &object) {
                    chooseSymbolColor(object.settings, custom, label);
                });
            });
            QObject::connect(well, &QPushButton::clicked, body, [&model, id, update, body] {
                const std::optional<FormObject> object = model.object(id);
                // The dialog needs a colour to start from. Without one the object follows the
                // system colour, and the well is hidden by the next refresh.
                if (!object || !object->settings.symbolColor)
                    return;
                const QColor picked = QColorDialog::getColor(FormBackground::color(*object->settings.symbolColor), body->window());
                // Cancelling the dialog gives an invalid colour, which must not be stored.
                if (picked.isValid())
                    update([hex = FormBackground::hex(picked)](FormObject &each) { each.settings.symbolColor = hex; });
            });
            // Copies the pointers of the widgets above, which outlive the block because the body
            // owns them. It stays empty for a picture, so the common refresh below tests it before
            // the call.
            showSymbol = [=](const FormObject &object) {
                const QString symbolName = object.settings.symbolName.value_or(QString());
                preview->setName(symbolName);
                preview->setColor(object.settings.symbolColor);
                preview->setVisible(!symbolName.isEmpty());
                // Whether the preview is visible decides what the tile paints itself, so the tile
                // is redrawn after each change of the preview.
                tile->update();
                name->setFullText(symbolName, symbolName);
                name->setVisible(!symbolName.isEmpty());
                const bool hasColour = object.settings.symbolColor.has_value();
                colour->setValue(hasColour ? QStringLiteral("custom") : QStringLiteral("system"));
                well->setVisible(hasColour);
                if (hasColour) {
                    // The swatch of 26 by 12 leaves an edge of 5 on all sides of the 36 by 22
                    // button.
                    QPixmap swatch(26, 12);
                    swatch.fill(FormBackground::color(*object.settings.symbolColor));
                    well->setIcon(swatch);
                    well->setIconSize(swatch.size());
                }
            };
        }

        // This row serves pictures and symbols alike, so it stands outside the branches for the
        // two.
        auto *scaling = new QComboBox(body);
        scaling->setObjectName(QStringLiteral("scaling"));
        for (ImageScaling each : ImageScaling::allCases())
            scaling->addItem(scalingTitle(each), each.rawValue());
        rows->addRow(T(QStringLiteral("Scaling")), scaling);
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
            auto *assetName = new MiddleElidedLabel(body);
            assetName->setObjectName(QStringLiteral("assetName"));
            assetName->setFont(InspectorLook::font(*body, 10));
            KindBody::tint(assetName, &InspectorLook::secondary);
            auto *assetText = new QVBoxLayout;
            assetText->setSpacing(2);
            auto *pick = new QPushButton(body);
            pick->setObjectName(QStringLiteral("choosePicture"));
            pick->setAutoDefault(false);
            assetText->addWidget(pick, 0, Qt::AlignLeft);
            assetText->addWidget(assetName);
            assetRow->addLayout(assetText, 1);
            rows->addRow(T(QStringLiteral("From asset")), assetRow);
            QObject::connect(pick, &QPushButton::clicked, body, [&model, id, update, body] {
                const std::optional<FormObject> object = model.object(id);
                if (!object)
                    return;
                std::optional<QString> chosen = object->settings.assetName;
                // As with the symbol, the picker gets a copy and its result is stored only after a
                // confirmed choice. An empty result is stored as well and means that the field's
                // value is used.
                if (PicturePicker::choose(model.workspace(), chosen, body->window()))
                    update([chosen](FormObject &each) { each.settings.assetName = chosen; });
            });
            // The thumbnail is decoded once per asset, not on every refresh.
            auto decoded = std::make_shared<std::optional<QString>>();
            // The name of the last asset is held through a shared pointer because this function is
            // copied into show and from there into the body. With a plain value each copy would
            // remember its own.
            showAsset = [=, &model](const FormObject &object) {
                const std::optional<QString> asset = object.settings.assetName;
                if (*decoded != asset) {
                    *decoded = asset;
                    // Cleared first, so that an object without an asset, a name missing from the
                    // project and bytes that cannot be read all end with the placeholder and not
                    // with the previous picture.
                    thumbnailTile->image = QImage();
                    if (asset) {
                        const QMap<QString, QByteArray> &assets = model.workspace().project().assets;
                        // A reference to the project's assets is searched, so the map is not
                        // copied for the lookup.
                        if (const auto found = assets.constFind(*asset); found != assets.cend())
                            thumbnailTile->image = thumbnail(*found);
                    }
                    thumbnailTile->showsImage = !thumbnailTile->image.isNull();
                    thumbnailTile->update();
                }
                pick->setText(asset ? T(QStringLiteral("Change Picture…")) : T(QStringLiteral("Choose Picture…")));
                assetName->setFullText(asset ? *asset : T(QStringLiteral("Use the field's value")), asset.value_or(QString()));
            };
        }
        stack->addLayout(rows);
        // showSymbol and showAsset are captured by value, and at most one of them is filled. The
        // scaling row is set in either case.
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

    // The way stored values reach the widgets. If the object is gone, the rows keep what they last
    // showed.
    body->show = [&model, id, show, shows] {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        // The segments follow the stored settings and not the source the body was made for, so
        // they also show a change that came from elsewhere, such as an undo.
        shows->setValue(sourceValue(source(object->settings)));
        show(*object);
    };
    return body;
}

} // namespace

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID)
{
    const std::optional<FormObject> object = model.object(objectID);
    // An object that cannot be found counts as a picture, so a view can be returned in that case
    // too.
    const Source current = object ? source(object->settings) : Source::picture;
    // The source is part of the view's name, so the three sources have three different names. The
    // body itself is made by the function passed along, which holds the model by reference and
    // copies the id and the source.
    return KindBody::view(QStringLiteral("picture.%1").arg(int(current)),
                          [&model, objectID, current] { return makeBody(model, objectID, current); });
}

} // namespace PictureGroup

} // namespace brevastol
