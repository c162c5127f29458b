// The still pictures of form objects: every kind draws inside its frame without a display,
// image objects show what the running form shows where it shows it, decoded pictures are
// kept, and the colours follow the form's appearance. With BREVASTOL_GRAB_DIR set, the
// all-kinds sheet is saved in light and dark, beside the running form's own drawing.

#include "DesignSheet.h"

#include "../../Forms/ApplicationRuntimeFixture.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/Display/ImageControl.h"
#include "Forms/Views/FormWindows/FormRenderer.h"
#include "Kit/SymbolCatalogue.h"
#include "formdesigner/DesignAssetPictures.h"
#include "formdesigner/DesignPreviewLayout.h"
#include "formdesigner/FormThumbnail.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QUuid>

namespace brevastol::test {
namespace {

// Paints DesignObjectView into off-screen images and judges the results by their pixels:
// drawnAlone does the painting and inkedBounds finds how far the paint reaches. DesignSheet
// supplies the sample form with its assets and styles, and several tests alter a copy of one of
// its objects before drawing it. The picture store behind DesignAssetPictures outlives a single
// call, so the test that counts its entries empties it first. The comparison fixture also runs the
// same form through FormRenderer and sets both images side by side. Files are written only through
// keep.
constexpr QSize canvas{1000, 1000};

// The bounds of the pixels that differ from a transparent ground; empty when none do.
QRect inkedBounds(const QImage &image)
{
    // A default QRect is null, and uniting it with another rectangle yields the other one. The
    // first inked pixel therefore sets the bounds, and a blank image returns an empty rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // The cast holds only for formats with 32 bits per pixel and QRgb order. The callers pass
        // ARGB32_Premultiplied images or copies cut from them, which keep that format.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The faintest alpha counts as ink, so a smoothed edge that covers part of a pixel
            // widens the bounds by that whole pixel.
            if (qAlpha(line[x]) != 0)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The frame is given in image pixels without any scaling, so tests can work out which pixel to
// read from the frame's own numbers.
QImage drawnAlone(const DesignObjectView &view, const QRectF &frame, const LookColors &colors = LookColors::light())
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and inkedBounds takes whatever is not transparent for
    // ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, frame, colors);
    // Ends the painting before the image is handed out, so that no active painter still refers to
    // it.
    painter.end();
    return image;
}

void keep(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    // An unset and an empty variable both read as an empty string, so a normal run leaves no files
    // behind.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // A folder that could not be made shows up here as a failed save. The expectation marks the
    // test as failed but lets it go on.
    EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
}

TEST(DesignObjectView, EveryKindDrawsInsideItsFrame)
{
    const DesignSheet sheet = DesignSheet::make();
    // Collects the kinds met on the sheet, so that the count at the end fails when a kind has been
    // added without an object for it on the sheet.
    QSet<FormObjectKind> seen;
    for (const FormObject &object : sheet.form.objects) {
        seen.insert(object.kind);
        for (const LookColors &colors : {LookColors::light(), LookColors::dark()}) {
            // Away from the image's edges, at a fractional place as the canvas's scale makes it.
            const QRectF frame = object.frame().translated(40.5, 30.25);
            const QRect inked = inkedBounds(drawnAlone(sheet.view(object), frame, colors));
            // An object that draws nothing would pass the containment check below without proving
            // anything, so blank drawings stop the test first.
            ASSERT_FALSE(inked.isEmpty()) << object.name.toStdString();
            // Ink is counted in whole pixels: a frame that starts at x 50.5 touches pixel 50,
            // which begins half a unit outside it. One unit of slack on each side allows for that
            // and no more.
            EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(QRectF(inked))) << object.name.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), FormObjectKind::allCases().size());
}

TEST(DesignObjectView, BadFramesDrawNothing)
{
    const DesignSheet sheet = DesignSheet::make();
    // Comparisons with NaN are false, so a guard such as "height <= 0" does not catch it. Here it
    // sits in the y coordinate of a frame whose width and height are fine, which QRectF::isEmpty
    // does not notice either. The infinite width below also passes as larger than zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QRectF &frame : {QRectF(10, 10, 0, 20), QRectF(10, 10, 20, -5), QRectF(10, nan, 20, 20),
                                QRectF(10, 10, std::numeric_limits<double>::infinity(), 20)}) {
        for (const FormObject &object : sheet.form.objects)
            EXPECT_TRUE(inkedBounds(drawnAlone(sheet.view(object), frame)).isEmpty()) << object.name.toStdString();
    }
    // Tiny frames squeeze the drawing but stay inside.
    for (const FormObject &object : sheet.form.objects) {
        // This frame is valid, only smaller than the parts drawn in it. Drawing nothing and
        // drawing inside are both accepted; spilling over is what fails.
        const QRectF tiny(100, 100, 3, 2);
        const QRect inked = inkedBounds(drawnAlone(sheet.view(object), tiny));
        EXPECT_TRUE(inked.isEmpty() || tiny.adjusted(-1, -1, 1, 1).contains(QRectF(inked))) << object.name.toStdString();
    }
}

TEST(DesignObjectView, EverySymbolItDrawsByNameIsKnown)
{
    // The list is kept by hand, so a name newly used in the drawing is checked only once it has
    // been added here.
    for (const char *name : {"chevron.up.chevron.down", "magnifyingglass", "square", "largecircle.fill.circle", "circle",
                             "chevron.up", "chevron.down", "doc", "timer", "photo", "chevron.left", "chevron.right",
                             "asterisk", "barcode"})
        EXPECT_TRUE(SymbolCatalogue::knows(QString::fromLatin1(name))) << name;
    // These symbols are asked of each kind, so a new row action is covered without a change to the
    // test.
    for (const RowActionKind kind : RowActionKind::allCases())
        EXPECT_TRUE(SymbolCatalogue::knows(kind.defaultSymbol())) << kind.rawValue().toStdString();
}

// The picture lies where the running form's picture face puts it, for every scaling and
// alignment.
TEST(DesignObjectView, PlacesPicturesAsTheRunningForm)
{
    // The closing check can be worked out from this frame: a 200 × 50 picture has the scale
    // min(200 / 200, 100 / 50) = 1, and half of the 50 left over in height goes above it, which
    // puts its top at 40 + 25 = 65.
    const QRectF frame(30, 40, 200, 100);
    // The first size fits into the 200 × 100 frame, the second is too tall and the third too wide,
    // so each axis is exceeded once.
    for (const QSizeF natural : {QSizeF(120, 80), QSizeF(40, 160), QSizeF(500, 90)}) {
        for (const ImageScaling scaling : ImageScaling::allCases()) {
            for (const std::optional<ObjectAlignment> alignment :
                 {std::optional<ObjectAlignment>(), std::optional<ObjectAlignment>(ObjectAlignment::leading),
                  std::optional<ObjectAlignment>(ObjectAlignment::center),
                  std::optional<ObjectAlignment>(ObjectAlignment::trailing)}) {
                ObjectSettings settings;
                settings.scaling = scaling;
                settings.alignment = alignment;
                PictureFace face;
                QImage picture(natural.toSize(), QImage::Format_ARGB32);
                // The colour plays no part in the comparison; only the picture's size enters into
                // its rectangle.
                picture.fill(Qt::red);
                face.setPicture(picture, scaling, ImageControl::placement(alignment));
                face.resize(frame.size().toSize());
                // The face measures from its own upper left corner, so its rectangle is moved to
                // the frame's place before the two are compared. An absent alignment takes the
                // same route through ImageControl::placement as the given ones.
                EXPECT_EQ(DesignPreviewLayout::picturePlacement(natural, settings, frame),
                          face.pictureRect().translated(frame.topLeft()))
                    << scaling.rawValue().toStdString();
            }
        }
    }
    // Without a scaling a picture is fitted whole.
    EXPECT_EQ(DesignPreviewLayout::picturePlacement({200, 50}, ObjectSettings(), frame), QRectF(30, 65, 200, 50));
}

TEST(DesignObjectView, ShowsPictureThenPlaceholderAsTheAssetAllows)
{
    DesignSheet sheet = DesignSheet::make();
    FormObject image = sheet.form.objects.at(0);
    image.kind = FormObjectKind::image;
    // A caption could take a strip of the frame, and the picture would then not fill all of it.
    image.caption.reset();
    // Fresh settings also drop a symbol or barcode, either of which would be shown in place of the
    // picture.
    image.settings = ObjectSettings();
    image.settings.assetName = QStringLiteral("meadow.png");
    image.settings.scaling = ImageScaling::stretch;
    const QRectF frame(100, 100, 120, 80);
    // A stretched picture fills the frame with its own colours.
    const QImage picture = drawnAlone(sheet.view(image), frame);
    // No slack is needed here, as the frame lies on whole pixels and the stretched picture ends
    // exactly at its edges.
    EXPECT_EQ(inkedBounds(picture), frame.toRect());
    // The pixel (160, 140) is the middle of the frame: 100 + 120 / 2 across and 100 + 80 / 2 down.
    EXPECT_EQ(qAlpha(picture.pixel(160, 140)), 255);

    // Bytes that are no picture, a missing asset and a name that differs in case fall to
    // the placeholder: a dashed outline with the photo symbol, transparent between them.
    for (const QString &name : {QStringLiteral("broken.png"), QStringLiteral("missing.png"), QStringLiteral("Meadow.png")}) {
        // The asset is added before the view is made from the sheet. Later passes put the same
        // bytes under the same key again, which changes nothing.
        sheet.assets.insert(QStringLiteral("broken.png"), QByteArray("not a picture"));
        image.settings.assetName = name;
        const QImage placeholder = drawnAlone(sheet.view(image), frame);
        // This pixel lies 10 in from the left edge at half height, between the outline and the
        // symbol in the middle.
        EXPECT_EQ(qAlpha(placeholder.pixel(110, 140)), 0) << name.toStdString();
        // The 30 × 30 cut is centred on (160, 140), where the symbol stands.
        EXPECT_FALSE(inkedBounds(placeholder.copy(145, 125, 30, 30)).isEmpty()) << name.toStdString();
        // The outline has gaps, so a single pixel might fall into one. The cut takes the two
        // leftmost columns over the frame's full height instead.
        EXPECT_FALSE(inkedBounds(placeholder.copy(100, 100, 2, 80)).isEmpty()) << name.toStdString();
    }
}

TEST(DesignObjectView, KeepsDecodedPicturesByNameAndContent)
{
    // The store is shared within the process. Without emptying it, the counts below would depend
    // on which tests ran before.
    DesignAssetPictures::forget();
    const QByteArray png = DesignSheet::picturePng();
    const std::optional<QImage> first = DesignAssetPictures::picture(QStringLiteral("a.png"), png);
    // The value is read on the next line, so a failed decoding has to end the test here.
    ASSERT_TRUE(first);
    // 120 × 80 is the size picturePng gives when it is called without one.
    EXPECT_EQ(first->size(), QSize(120, 80));
    EXPECT_EQ(DesignAssetPictures::keptCount(), 1);
    // The comparison looks at the pixels, so it would also hold for a picture decoded twice. The
    // unchanged count after it shows that no second entry was added.
    EXPECT_EQ(DesignAssetPictures::picture(QStringLiteral("a.png"), png), first);
    EXPECT_EQ(DesignAssetPictures::keptCount(), 1);
    // New bytes under the same name are decoded afresh.
    const std::optional<QImage> changed = DesignAssetPictures::picture(QStringLiteral("a.png"), DesignSheet::picturePng({60, 30}));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), QSize(60, 30));
    // The entry for the old bytes stays beside the new one, so a name alone does not identify a
    // kept picture.
    EXPECT_EQ(DesignAssetPictures::keptCount(), 2);
    // Bytes that cannot be decoded, and no bytes at all, give an empty optional rather than a null
    // image.
    EXPECT_FALSE(DesignAssetPictures::picture(QStringLiteral("b.png"), QByteArray("nonsense")));
    EXPECT_FALSE(DesignAssetPictures::picture(QStringLiteral("c.png"), QByteArray()));
}

TEST(DesignObjectView, RefusesPicturesBeyondTheDecodingLimit)
{
    // A PNG header that claims 60000 × 60000 pixels: far more than the limit allows.
    QImage small(1, 1, QImage::Format_ARGB32);
    // A real picture is encoded first, so that the size fields can be overwritten in otherwise
    // ordinary PNG bytes.
    small.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // PNG stores its numbers with the highest byte first, so the shifts run 24, 16, 8, 0. For
    // example, 60000 is 0xEA60 and is written as 00 00 EA 60.
    const auto put32 = [&bytes](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    // The width follows 8 signature bytes, 4 bytes of chunk length and 4 bytes of chunk type,
    // hence offset 16. The height comes 4 bytes later.
    put32(16, 60000);
    put32(20, 60000);
    // At 4 bytes per pixel the claimed size would come to 14.4 billion bytes.
    EXPECT_FALSE(DesignAssetPictures::picture(QStringLiteral("huge.png"), bytes));
}

TEST(DesignObjectView, TakesItsColoursFromTheFormsAppearance)
{
    // A form without a background of its own gets the light look.
    EXPECT_EQ(DesignObjectView::colorsFor(std::nullopt), LookColors::light());
    // Both colours are set alike, so the outcome cannot hang on which of the two is consulted.
    const auto solid = [](const QString &hex) {
        return FormBackground(FormBackground::Style::solid, hex, hex, GradientDirection::topToBottom);
    };
    EXPECT_EQ(DesignObjectView::colorsFor(solid(QStringLiteral("#FAFAFA"))), LookColors::light());
    EXPECT_EQ(DesignObjectView::colorsFor(solid(QStringLiteral("#202024"))), LookColors::dark());

    // A text field's paper is the appearance's, whatever the desktop's palette says.
    const DesignSheet sheet = DesignSheet::make();
    FormObject field = sheet.form.objects.at(0);
    field.caption.reset();
    const QRectF frame(100, 100, 200, 24);
    // The pixel lies 150 in from the left edge and at half of the 24 height, well away from the
    // field's border.
    EXPECT_EQ(drawnAlone(sheet.view(field), frame, LookColors::dark()).pixelColor(250, 112), LookColors::dark().textBackground);
    EXPECT_EQ(drawnAlone(sheet.view(field), frame, LookColors::light()).pixelColor(250, 112), LookColors::light().textBackground);
}

TEST(DesignObjectView, StylesReachTheDrawing)
{
    DesignSheet sheet = DesignSheet::make();
    FormObject field = sheet.form.objects.at(0);
    field.caption.reset();
    field.binding.reset();
    field.settings.backgroundColor = QStringLiteral("#00FF00");
    // With rounded corners the pixel at (100, 100) would be left partly or wholly uncovered, and
    // the check on it below would not see the pure fill.
    field.settings.cornerRadius = 0;
    const QRectF frame(100, 100, 200, 40);
    // The style's fill lies behind the whole drawing, corners included.
    const QImage image = drawnAlone(sheet.view(field), frame);
    EXPECT_EQ(image.pixelColor(100, 100), QColor(0, 255, 0));

    // A button takes its style's fill as its face instead.
    FormObject button = field;
    button.kind = FormObjectKind::button;
    button.height = 30;
    // Drops the green fill copied over from the field, so that a colour on the button can come
    // only from its style.
    button.settings = ObjectSettings();
    // The test relies on the second style of the sheet having the fill #C62828; reordering the
    // sheet's styles breaks it.
    button.settings.styleID = sheet.styles.styles.at(1).id;
    const QImage face = drawnAlone(sheet.view(button), QRectF(100, 100, 120, 30));
    // The pixel is 4 in from the left edge and halfway down. With a radius of 10 at this height
    // the corners curve over the top and bottom 10 rows, so row 15 is straight edge.
    EXPECT_EQ(face.pixelColor(104, 115), QColor(0xC6, 0x28, 0x28));
}

TEST(DesignObjectView, MarksCaptionsOfObjectsThatHaveToBeFilledIn)
{
    Schema schema;
    Table note = table(QStringLiteral("Note"), {QStringLiteral("text"), QStringLiteral("remark")});
    // Only the first field, "text", is required; "remark" stays optional for the counter-check.
    note.fields[0].required = true;
    schema.tables = {note};
    FormObject field(QStringLiteral("f"), QStringLiteral("field"), FormObjectKind::textField, 0, 0, 200, 43, Anchors());
    field.caption = QStringLiteral("Text");
    const auto marked = [&schema](const FormObject &object, std::optional<QString> boundTable) {
        // The fifth value is the name of the table the form is bound to, by which the object's
        // binding is looked up in the schema.
        return DesignObjectView{object, schema, {}, std::nullopt, std::move(boundTable), StyleSheet()}.showsRequiredMark();
    };
    // The object has no binding yet, so the required field of the table has no bearing on it.
    EXPECT_FALSE(marked(field, QStringLiteral("Note")));
    field.binding = QStringLiteral("text");
    EXPECT_TRUE(marked(field, QStringLiteral("Note")));
    // Without a bound table there is no field to look up, and the binding alone gives no mark.
    EXPECT_FALSE(marked(field, std::nullopt));
    field.binding = QStringLiteral("remark");
    EXPECT_FALSE(marked(field, QStringLiteral("Note")));
    field.requirement = FormObjectRequirement::required;
    // The object's own requirement is enough: it holds without a bound table and although "remark"
    // is optional.
    EXPECT_TRUE(marked(field, std::nullopt));

    // The mark stands after the caption text, in orange.
    field.caption = QStringLiteral("T");
    // The one-letter caption keeps the text within the first 12 pixels, so that the mark falls
    // into the region searched below.
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DesignObjectView{field, schema, {}, std::nullopt, std::nullopt, StyleSheet()}.paint(painter, {100, 100, 200, 43},
                                                                                         LookColors::light());
    painter.end();
    // The region starts 12 right of the frame's edge and is 16 high, the height of the caption
    // line. Bounds found in a copy count from the copy's corner, so only their emptiness is used.
    const QRect mark = inkedBounds(image.copy(112, 100, 30, 16));
    ASSERT_FALSE(mark.isEmpty());
    const QColor orange = LookColors::light().hue(LookColors::Hue::orange);
    // The exact place of the mark depends on the machine's fonts, so one matching pixel anywhere
    // in the region is enough. Comparing rgb() leaves the alpha out.
    bool orangeFound = false;
    for (int y = 100; y < 116; ++y) {
        for (int x = 112; x < 142; ++x)
            orangeFound = orangeFound || image.pixelColor(x, y).rgb() == orange.rgb();
    }
    EXPECT_TRUE(orangeFound);
}

TEST(DesignObjectView, ScriptedCornerCoversTheUpperRightHalf)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DesignObjectView::paintScriptedCorner(painter, QRectF(100, 100, 200, 50), LookColors::light());
    painter.end();
    // The frame's right edge is at 300, so the corner takes the pixels 289 to 299 across and 100
    // to 110 down.
    EXPECT_EQ(inkedBounds(image), QRect(289, 100, 11, 11));
    // The slanted side runs from the upper left to the lower right of that square. In row 102 it
    // has reached about x 291, so 298 is covered; in row 109 it is near 298, so 290 is bare.
    EXPECT_EQ(image.pixelColor(298, 102), LookColors::light().accent);
    EXPECT_EQ(qAlpha(image.pixel(290, 109)), 0);
    EXPECT_EQ(DesignObjectView::scriptedCornerLabel(), QStringLiteral("Has code"));
}

// The whole sheet drawn by the designer beside the same form drawn by the running form's
// renderer (inert, as the designer's previews are), for a person to compare.
class DesignSheetComparison : public ApplicationRuntimeTest {
protected:
    QImage rendered(const DesignSheet &sheet)
    {
        // The form has to be in the map before the runtime is constructed from it.
        forms.insert(sheet.form.name, sheet.form);
        auto runtime = std::make_unique<ApplicationRuntime>(
            openSession(), forms, scripts, sheet.assets, QMap<QString, ReportDefinition>{}, QMap<QString, SavedSearch>{},
            MenuBar{}, sheet.styles, folder.filePath(QStringLiteral("Reports")), folder.filePath(QStringLiteral("Searches")),
            QStringLiteral("com.example.DesignTests"), QStringLiteral("2.0"), QList<VariableDeclaration>{});
        // The fake window system is put in place before prepare, so that the runtime does not
        // start out with another one.
        runtime->setWindowSystem(fakes.windowSystem());
        runtime->prepare();
        // The instance gets a bare pointer to the runtime. Locals are destroyed in reverse order,
        // so declaring the runtime first keeps it alive longer than the instance and the renderer.
        auto instance = std::make_shared<FormInstance>(sheet.form, RecordPointer(), runtime.get());
        FormRenderer renderer(instance, *runtime, false, true, sheet.editedPage);
        const LookColors colors = DesignObjectView::colorsFor(sheet.form.background);
        // The palette comes from the same choice of colours the designer makes, so the desktop's
        // own palette does not enter the comparison.
        renderer.setPalette(colors.palette());
        renderer.resize(int(sheet.form.width), int(sheet.form.height));
        renderer.show();
        // Lets pending layout and paint events run, so that the grab shows the finished form.
        QCoreApplication::processEvents();
        return renderer.grab().toImage();
    }

    static QImage besideEachOther(const QImage &left, const QImage &right)
    {
        QImage both(left.width() + right.width() + 16, std::max(left.height(), right.height()),
                    QImage::Format_ARGB32_Premultiplied);
        // The grey shows in the 16-pixel gap and under the shorter image, and sets itself off from
        // both light and dark forms.
        both.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&both);
        painter.drawImage(0, 0, left);
        painter.drawImage(left.width() + 16, 0, right);
        return both;
    }
};

// Between the two drawings only one pixel is compared, at (890, 10), which is 10 in from the right
// edge of the 900 wide sheet and shows bare ground. The rest is left to the eye.
TEST_F(DesignSheetComparison, DrawsTheSheetInLightAndDarkBesideTheRunningForm)
{
    for (const bool dark : {false, true}) {
        const DesignSheet sheet = DesignSheet::make(dark);
        const QImage designed = sheet.drawn();
        const QImage running = rendered(sheet);
        ASSERT_FALSE(running.isNull());
        EXPECT_EQ(designed.size(), QSize(900, 1040));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        keep(designed, QStringLiteral("design-sheet-%1.png").arg(look));
        keep(besideEachOther(designed, running), QStringLiteral("design-sheet-%1-beside-running.png").arg(look));
        // Both draw on the same ground.
        EXPECT_EQ(designed.pixelColor(890, 10).rgb(), running.pixelColor(890, 10).rgb()) << look.toStdString();
    }
}

// The previews' edge cases side by side: a strip without pages, lists without columns and
// with their bars at the top and down either side, calendars of one day and of one hour.
TEST(DesignObjectView, DrawsThePreviewsEdgeCases)
{
    const auto action = [](RowActionKind kind, std::optional<QString> title = std::nullopt) {
        return RowAction(QUuid::createUuid(), kind, std::move(title), std::nullopt, true, true);
    };
    // The titles cover the three cases: absent, set but empty, and given.
    const QList<RowAction> actions{action(RowActionKind::new_), action(RowActionKind::delete_, QString()),
                                   action(RowActionKind::find), action(RowActionKind::sort),
                                   action(RowActionKind::script, QStringLiteral("Archive"))};
    QList<FormObject> objects;
    // The returned reference points into the list, and a later append may move the elements. Each
    // object therefore has to be fully set up before add is called again.
    const auto add = [&objects](FormObjectKind kind, QRectF frame) -> FormObject & {
        objects.append(FormObject(QStringLiteral("o%1").arg(objects.size()), QStringLiteral("o%1").arg(objects.size()),
                                  kind, frame.x(), frame.y(), frame.width(), frame.height(), Anchors()));
        return objects.last();
    };
    add(FormObjectKind::tabs, {10, 10, 280, 120});
    FormObject &top = add(FormObjectKind::list, {300, 10, 280, 120});
    top.settings.rowActions = actions;
    top.settings.rowActionEdge = RowActionEdge::top;
    FormObject &leading = add(FormObjectKind::list, {590, 10, 200, 220});
    leading.settings.rowActions = actions;
    leading.settings.rowActionEdge = RowActionEdge::leading;
    leading.settings.columns = QList<ListColumn>{ListColumn(QStringLiteral("c"), QStringLiteral("name"),
                                                            QStringLiteral("Name"), 100)};
    FormObject &trailing = add(FormObjectKind::list, {800, 10, 190, 220});
    trailing.settings.rowActions = actions;
    trailing.settings.rowActionEdge = RowActionEdge::trailing;
    FormObject &day = add(FormObjectKind::calendar, {10, 150, 280, 160});
    day.settings.calendarViews = QList<CalendarViewKind>{CalendarViewKind::day, CalendarViewKind::week,
                                                         CalendarViewKind::month, CalendarViewKind::lanes};
    day.settings.calendarView = CalendarViewKind::day;
    FormObject &late = add(FormObjectKind::calendar, {300, 150, 280, 100});
    // These hours are out of range and in the wrong order. They are limited to 23 and 24, which
    // leaves a single row.
    late.settings.calendarFirstHour = 30;
    late.settings.calendarLastHour = 2;
    // An empty list is not the same as an unset one: unset would offer week and agenda, while this
    // offers no views at all.
    late.settings.calendarViews = QList<CalendarViewKind>();
    // The first of the two flags keeps the action out of the bar, so this calendar has an action
    // but nothing to show for it there.
    late.settings.rowActions = QList<RowAction>{RowAction(QUuid::createUuid(), RowActionKind::new_, std::nullopt,
                                                          std::nullopt, false, true)};

    // The dark pass also reads the pixel (440, 80), which lies inside the top list, 300 to 580
    // across and 10 to 130 down. Its lightness, on a scale up to 255, has to stay below 80.
    for (const LookColors &colors : {LookColors::light(), LookColors::dark()}) {
        QImage image(QSize(1000, 320), QImage::Format_ARGB32_Premultiplied);
        image.fill(colors.windowBackground);
        QPainter painter(&image);
        for (const FormObject &object : objects) {
            const DesignObjectView view{object, Schema(), {}, std::nullopt, std::nullopt, StyleSheet()};
            view.paint(painter, object.frame(), colors);
        }
        painter.end();
        keep(image, colors.isDark ? QStringLiteral("design-previews-dark.png") : QStringLiteral("design-previews-light.png"));
        // The dark strip and list keep to the dark look: no light paper anywhere.
        if (colors.isDark)
            EXPECT_LT(image.pixelColor(440, 80).lightness(), 80);
    }
}

TEST(DesignObjectView, DrawsTheThumbnailOfTheSheet)
{
    const DesignSheet sheet = DesignSheet::make();
    const FormThumbnail thumbnail{sheet.form, 240};
    const double height = FormThumbnail::heightFor(sheet.form, 240);
    // A fractional height is rounded up, so the last, partly covered row still has a place in the
    // image.
    QImage image(QSize(240, int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    thumbnail.paint(painter, QRectF(0, 0, 240, height), LookColors::light());
    painter.end();
    EXPECT_FALSE(inkedBounds(image).isEmpty());
    keep(image.scaled(image.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation),
         QStringLiteral("form-thumbnail.png"));
}

} // namespace
} // namespace brevastol::test
