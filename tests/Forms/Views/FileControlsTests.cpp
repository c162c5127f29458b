// The image object and the file well in a form window on the offscreen platform: drops,
// the buttons and menu of a live form, clicks, pictures by their scaling, and barcodes read
// back by an independent decoder.

#include "BarcodeReading.h"
#include "ControlsViewFixture.h"
#include "FakeDesktopHost.h"

#include "Forms/Views/Display/BarcodeView.h"
#include "Forms/Views/Controls/FileWellControl.h"
#include "Forms/Views/Display/ImageControl.h"
#include "Kit/Views/SymbolView.h"

#include <QBuffer>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace brevastol::test {
namespace {

// A picture whose left half is red and right half blue.
QImage halves(QSize size)
{
    // A new QImage has undefined pixels, so it is filled before the left half is painted over.
    // With an odd width the middle column stays blue: at width 5, columns 0 and 1 turn red.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

// Packs the image as a stored file. PNG loses nothing, so pure red and blue survive the encoding
// and the tests can look for them on the screen.
StoredFile pictureFile(const QImage &image, const QString &name = QStringLiteral("halves.png"))
{
    StoredFile file;
    file.name = name;
    file.type = QStringLiteral("png");
    // The buffer writes straight into the file's bytes, so nothing has to be copied over after the
    // save.
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return file;
}

// Each test describes its objects and scripts and then opens its own form, so SetUp has just the
// desktop to prepare. The fake host records the files the controls ask to open, and no program is
// started.
class FileControlsTest : public ControlsViewTest {
protected:
    void SetUp() override { installDesktopHost(desktop); }
    // The base class tears down while the fake host is still installed. The host is taken out
    // last, so that later tests do not find this fixture's desktop.
    void TearDown() override
    {
        ControlsViewTest::TearDown();
        installDesktopHost(nullptr);
    }

    // Drops the files on a control as a desktop's file manager would.
    static void drop(QWidget *target, const QList<QUrl> &urls)
    {
        // The events keep a pointer to this data. Both are delivered before the function returns,
        // so an object on the stack lives long enough.
        QMimeData offered;
        offered.setUrls(urls);
        const QPointF at = QRectF(target->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // A drag that is not accepted on entering gets no drop from the window system, so the drop
        // is not sent either. The ASSERT leaves this helper alone and not the calling test, which
        // goes on with its own checks.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    }

    TemporaryFolder files;
    // Held here as well as installed, so that a test can read which files were opened.
    std::shared_ptr<FakeDesktopHost> desktop = std::make_shared<FakeDesktopHost>();
};

// MARK: The file well

TEST_F(FileControlsTest, ADroppedFileFillsTheWellAndTheRecord)
{
    FormObject well = object(QStringLiteral("attachment"), FormObjectKind::fileWell, {10, 10, 300, 52},
                             QStringLiteral("attachment"));
    logs(QStringLiteral("attachment.onChanged.js"), QStringLiteral("'changed'"));
    logs(QStringLiteral("attachment.onDropped.js"), QStringLiteral("'dropped ' + event.value"));
    open({well});
    // The "this->" is needed: within its own initialiser the name "control" already means the new
    // variable and hides the fixture's template.
    auto *control = this->control<FileWellControl>(QStringLiteral("attachment"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->title(), QStringLiteral("Drop a file here"));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Drop a file here"));
    ASSERT_NE(control->chooseButton(), nullptr);
    EXPECT_EQ(control->chooseButton()->text(), QStringLiteral("Choose…"));
    // The well shows one button at a time: one to choose a file while it is empty, and a menu once
    // it holds something.
    EXPECT_EQ(control->menuButton(), nullptr);

    files.writeFile(QStringLiteral("notes.txt"), "some notes");
    files.writeFile(QStringLiteral("second.txt"), "ignored");
    const QString path = files.filePath(QStringLiteral("notes.txt"));
    // Two files are dropped and the first one counts. The second is there to show that it neither
    // replaces the first nor sets off scripts again.
    drop(control, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(files.filePath(QStringLiteral("second.txt")))});
    // The value is in place before the drop is reported, so a drop script can already read the new
    // file. Its event carries the path the file came from.
    EXPECT_EQ(log(), QStringLiteral("changed | dropped ") + path);
    clearLog();
    EXPECT_EQ(instance->value(QStringLiteral("attachment")).asFile().bytes, QByteArray("some notes"));
    // The record keeps name and content together in one blob, which is read back here to show that
    // the name survives.
    EXPECT_EQ(StoredFile::read(stored(QStringLiteral("attachment")).dataValue().value_or(QByteArray())).name,
              QStringLiteral("notes.txt"));
    EXPECT_EQ(control->title(), QStringLiteral("notes.txt"));
    // "some notes" is ten bytes long, and the same formatter the control is compared with gives
    // the text for it.
    EXPECT_EQ(control->sizeLine(), StoredFile::readableByteCount(10));
    EXPECT_EQ(control->toolTip(), QStringLiteral("notes.txt — ") + StoredFile::readableByteCount(10));
    // The exchange of the buttons is looked at after pending events have run. The pointers are
    // asked for anew, because the earlier button is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(control->chooseButton(), nullptr);
    ASSERT_NE(control->menuButton(), nullptr);
    EXPECT_EQ(control->menuButton()->toolTip(), QStringLiteral("What to do with “notes.txt”"));
    QStringList entries;
    // Separators are listed as "-", so one comparison covers the wording, the order and the
    // grouping of the menu.
    for (QAction *action : control->menuButton()->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Open"), QStringLiteral("Save as…"), QStringLiteral("-"),
                                    QStringLiteral("Replace File…"), QStringLiteral("Delete")}));

    // "Delete" empties the well at once.
    control->menuButton()->menu()->actions().last()->trigger();
    // Emptying the well is a change like any other but not a drop, so one entry is expected.
    EXPECT_EQ(log(), QStringLiteral("changed"));
    EXPECT_TRUE(instance->value(QStringLiteral("attachment")).isNothing());
    // The field goes back to null instead of holding an empty file.
    EXPECT_TRUE(stored(QStringLiteral("attachment")).isNull());
}

TEST_F(FileControlsTest, AFileOverTheLimitIsRefusedWithTheReadersSentence)
{
    FormObject well = object(QStringLiteral("attachment"), FormObjectKind::fileWell, {10, 10, 300, 52},
                             QStringLiteral("attachment"));
    logs(QStringLiteral("attachment.onDropped.js"), QStringLiteral("'dropped'"));
    open({well});
    // 25,000,000 bytes read as 25 MB in the sentence below, so the size is counted in millions of
    // bytes. That is over the 21 MB the sentence names.
    files.writeFile(QStringLiteral("huge.mov"), QByteArray(25'000'000, 'x'));
    drop(control<FileWellControl>(QStringLiteral("attachment")),
         {QUrl::fromLocalFile(files.filePath(QStringLiteral("huge.mov")))});
    EXPECT_EQ(reported(), QStringList{QStringLiteral(
                              "“huge.mov” is 25 MB, and a single file may be 21 MB. Files are kept inside the "
                              "database, so they travel with every copy and every backup of it.")});
    // A refused file does not count as dropped: the script stays silent and the value remains
    // nothing.
    EXPECT_EQ(log(), QString());
    EXPECT_TRUE(instance->value(QStringLiteral("attachment")).isNothing());
}

// The script runs on every double click here, with or without a file. Opening is a second step
// that needs a file in the well and a live form.
TEST_F(FileControlsTest, ADoubleClickOpensACopyOfTheFileInALiveFormOnly)
{
    FormObject well = object(QStringLiteral("attachment"), FormObjectKind::fileWell, {10, 10, 300, 52},
                             QStringLiteral("attachment"));
    logs(QStringLiteral("attachment.onDoubleClick.js"), QStringLiteral("'double'"));
    // Present to show that a double click is not also reported as a single one; its entry must be
    // missing from the log.
    logs(QStringLiteral("attachment.onClick.js"), QStringLiteral("'single'"));
    open({well});
    auto *control = this->control<FileWellControl>(QStringLiteral("attachment"));
    QTest::mouseDClick(control, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("double"));
    clearLog();
    // The well is still empty, so the script ran but there was nothing to hand to the desktop.
    EXPECT_TRUE(desktop->openedFiles.isEmpty());

    StoredFile file;
    file.name = QStringLiteral("plan.txt");
    file.bytes = "plan";
    instance->setValue(QStringLiteral("attachment"), FormValue(file));
    // Far enough in time from the first that it is a double click of its own.
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(), QApplication::doubleClickInterval() + 10);
    EXPECT_EQ(log(), QStringLiteral("double"));
    ASSERT_EQ(desktop->openedFiles.size(), 1);
    // The copy keeps the stored name, which lets the desktop choose a program by its ending.
    EXPECT_EQ(QFileInfo(desktop->openedFiles.first()).fileName(), QStringLiteral("plan.txt"));
    // Removes the whole folder around the opened copy, not just the file. This counts on the copy
    // having a folder to itself.
    QDir(QFileInfo(desktop->openedFiles.first()).absolutePath()).removeRecursively();
}

TEST_F(FileControlsTest, APreviewWellHasNoButtonsAndOpensNothing)
{
    FormObject well = object(QStringLiteral("attachment"), FormObjectKind::fileWell, {10, 10, 300, 52},
                             QStringLiteral("attachment"));
    well.text = QStringLiteral("Put the contract here");
    // The last argument makes the form a preview instead of a live one. The size is written out
    // because it comes before it.
    open({well}, {460, 320}, false);
    auto *control = this->control<FileWellControl>(QStringLiteral("attachment"));
    EXPECT_EQ(control->title(), QStringLiteral("Put the contract here"));
    EXPECT_EQ(control->chooseButton(), nullptr);
    StoredFile file;
    // Without a name the title falls back to "Untitled". The tooltip is put together from the
    // empty name as it is, so it begins with the dash before the size.
    file.bytes = "x";
    instance->setValue(QStringLiteral("attachment"), FormValue(file));
    EXPECT_EQ(control->menuButton(), nullptr);
    EXPECT_EQ(control->title(), QStringLiteral("Untitled"));
    EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral(" — ")));
    // The well holds a file at this point, so it is the preview that keeps the desktop from being
    // asked.
    QTest::mouseDClick(control, Qt::LeftButton);
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

// MARK: The image object

TEST_F(FileControlsTest, PictureScalingsPlaceThePictureAsAsked)
{
    // A 40 × 20 picture in 100 × 100 frames; red left half, blue right half.
    const StoredFile file = pictureFile(halves({40, 20}));
    QList<FormObject> objects;
    // An object without a scaling is expected to fit its picture, so the second entry leaves the
    // setting empty instead of naming one.
    const QList<std::pair<QString, std::optional<ImageScaling>>> scalings = {
        {QStringLiteral("original"), ImageScaling::originalSize},
        {QStringLiteral("fit"), std::nullopt},
        {QStringLiteral("fill"), ImageScaling::fillProportionally},
        {QStringLiteral("stretch"), ImageScaling::stretch}};
    double x = 0;
    for (const auto &[name, scaling] : scalings) {
        FormObject image = object(name, FormObjectKind::image, {x, 0, 100, 100});
        image.settings.scaling = scaling;
        objects.append(image);
        // Frames are 100 wide with a gap of 10, so the last one covers 330 to 430 within the
        // window's 440.
        x += 110;
    }
    open(objects, {440, 100});
    for (const auto &entry : scalings)
        instance->setValue(entry.first, FormValue(file));
    const auto colourAt = [&](const QString &name, QPoint at) {
        // The face is grabbed by itself, so points count from its own corner and the checks read
        // the same for all four frames.
        QWidget *face = control<ImageControl>(name)->face();
        return picture(*face).pixelColor(at);
    };
    const QColor red(Qt::red), blue(Qt::blue);
    // Outside the picture: the window's own ground.
    const auto bare = [&](const QString &name, QPoint at) {
        // The ground colour is not named. Being far from both red and blue is enough to say that
        // the picture does not reach this point.
        const QColor seen = colourAt(name, at);
        return !near(seen, red, 40) && !near(seen, blue, 40);
    };

    // At its own size: on the leading edge, centred vertically, nothing beyond.
    EXPECT_TRUE(near(colourAt(QStringLiteral("original"), {5, 50}), red));
    // At 40 × 20 the picture covers x 0 to 39 and y 40 to 59. The point 35, 50 is therefore in its
    // blue half, 60, 50 is to the right of it and 5, 20 is above it.
    EXPECT_TRUE(near(colourAt(QStringLiteral("original"), {35, 50}), blue));
    EXPECT_TRUE(bare(QStringLiteral("original"), {60, 50}));
    EXPECT_TRUE(bare(QStringLiteral("original"), {5, 20}));
    // Fitted: the whole width, 50 high in the middle.
    EXPECT_TRUE(near(colourAt(QStringLiteral("fit"), {10, 50}), red));
    // The smaller factor of 100 / 40 and 100 / 20 is 2.5, which gives 100 × 50 at y 25 to 74. The
    // point at y 10 below is thus left bare.
    EXPECT_TRUE(near(colourAt(QStringLiteral("fit"), {90, 50}), blue));
    EXPECT_TRUE(bare(QStringLiteral("fit"), {50, 10}));
    // Filled: the whole height, 200 wide, cut to the middle 100: the seam in the middle.
    EXPECT_TRUE(near(colourAt(QStringLiteral("fill"), {40, 5}), red));
    // The larger factor, 5, gives 200 × 100. Cutting 50 from each side puts the seam at x 50,
    // between the two points checked.
    EXPECT_TRUE(near(colourAt(QStringLiteral("fill"), {60, 95}), blue));
    // Stretched: every pixel covered.
    EXPECT_TRUE(near(colourAt(QStringLiteral("stretch"), {10, 5}), red));
    // Width grows by 2.5 and height by 5, so the seam is at x 50 again. Points near the top and
    // bottom edge would be bare if the picture were merely fitted.
    EXPECT_TRUE(near(colourAt(QStringLiteral("stretch"), {90, 95}), blue));
}

// An image object may name several sources at once. The barcode wins over the symbol, the symbol
// over the asset, and an object with none of these shows the picture in its value or a
// placeholder.
TEST_F(FileControlsTest, TheFaceTakesTheFirstSourceThatApplies)
{
    FormObject both = object(QStringLiteral("both"), FormObjectKind::image, {0, 0, 80, 80});
    both.settings.barcodeKind = BarcodeKind::qr;
    both.settings.symbolName = QStringLiteral("star");
    both.text = QStringLiteral("hello");
    FormObject symbol = object(QStringLiteral("symbol"), FormObjectKind::image, {90, 0, 80, 80});
    symbol.settings.symbolName = QStringLiteral("star");
    symbol.settings.assetName = QStringLiteral("logo.png");
    FormObject empty = object(QStringLiteral("empty"), FormObjectKind::image, {180, 0, 80, 80});
    FormObject base64 = object(QStringLiteral("base64"), FormObjectKind::image, {270, 0, 80, 80});
    open({both, symbol, empty, base64}, {360, 90});
    EXPECT_NE(qobject_cast<BarcodeView *>(control<ImageControl>(QStringLiteral("both"))->face()), nullptr);
    ASSERT_NE(control<ImageControl>(QStringLiteral("both"))->saveBarcodeButton(), nullptr);
    EXPECT_EQ(control<ImageControl>(QStringLiteral("both"))->saveBarcodeButton()->toolTip(),
              QStringLiteral("Save this barcode as a picture"));
    EXPECT_NE(qobject_cast<SymbolView *>(control<ImageControl>(QStringLiteral("symbol"))->face()), nullptr);
    // A symbol is part of the form's design and not a value, so even in a live form there is no
    // button to choose a file.
    EXPECT_EQ(control<ImageControl>(QStringLiteral("symbol"))->chooseButton(), nullptr);

    auto *plain = control<ImageControl>(QStringLiteral("empty"));
    // The pointer is used again after a picture has been set, so the same face has to switch from
    // placeholder to picture instead of being replaced.
    auto *face = qobject_cast<PictureFace *>(plain->face());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->showsPlaceholder());
    ASSERT_NE(plain->chooseButton(), nullptr);
    EXPECT_EQ(plain->menuButton(), nullptr);
    instance->setValue(QStringLiteral("empty"), FormValue(pictureFile(halves({4, 4}))));
    QCoreApplication::processEvents();
    EXPECT_FALSE(face->showsPlaceholder());
    EXPECT_EQ(plain->chooseButton(), nullptr);
    ASSERT_NE(plain->menuButton(), nullptr);
    // Position 3 is where the file well's menu has its own replace entry, after two commands and a
    // separator, which counts as an action.
    EXPECT_EQ(plain->menuButton()->menu()->actions().at(3)->text(), QStringLiteral("Replace Picture…"));

    // A Base64 picture shows, with neither menu nor button, and cannot be dragged out.
    QByteArray png = pictureFile(halves({4, 4})).bytes;
    // The value is text here and not a file. It can be decoded and drawn, but there is no stored
    // file behind it for a menu or a drag to work with.
    instance->setValue(QStringLiteral("base64"), FormValue(QString::fromLatin1(png.toBase64())));
    auto *text = control<ImageControl>(QStringLiteral("base64"));
    EXPECT_FALSE(qobject_cast<PictureFace *>(text->face())->showsPlaceholder());
    EXPECT_EQ(text->chooseButton(), nullptr);
    EXPECT_EQ(text->menuButton(), nullptr);
    EXPECT_EQ(text->dragFile(), std::nullopt);
}

// Both objects show a symbol, so a click has no file to open and what is logged comes from the
// scripts alone.
TEST_F(FileControlsTest, ClicksNeedAScriptAndDoubleClicksDoNot)
{
    FormObject quiet = object(QStringLiteral("quiet"), FormObjectKind::image, {0, 0, 80, 80});
    quiet.settings.symbolName = QStringLiteral("star");
    FormObject eager = object(QStringLiteral("eager"), FormObjectKind::image, {90, 0, 80, 80});
    eager.settings.symbolName = QStringLiteral("star");
    logs(QStringLiteral("quiet.onDoubleClick.js"), QStringLiteral("'quiet double'"));
    logs(QStringLiteral("eager.onClick.js"), QStringLiteral("'eager click'"));
    open({quiet, eager}, {180, 90});
    click(control<ImageControl>(QStringLiteral("quiet")));
    EXPECT_EQ(log(), QString());
    QTest::mouseDClick(control<ImageControl>(QStringLiteral("quiet")), Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("quiet double"));
    clearLog();
    // The delay is longer than the double click interval, so this press is not joined with the
    // clicks before it.
    QTest::mouseClick(control<ImageControl>(QStringLiteral("eager")), Qt::LeftButton, {}, QPoint(),
                      QApplication::doubleClickInterval() + 10);
    EXPECT_EQ(log(), QStringLiteral("eager click"));
}

TEST_F(FileControlsTest, EveryBarcodeKindReadsBackAsItsText)
{
    QList<FormObject> objects;
    double x = 0;
    for (const BarcodeKind kind : allBarcodeKinds()) {
        // These two kinds get twice the width for the same text, so that their bars stay wide
        // enough to be decoded from the drawn image.
        const bool wide = kind == BarcodeKind::code128 || kind == BarcodeKind::pdf417;
        FormObject code = object(rawValue(kind), FormObjectKind::image, {x, 0, wide ? 320.0 : 160, 160},
                                 QStringLiteral("title"));
        code.settings.barcodeKind = kind;
        objects.append(code);
        x += wide ? 330 : 170;
    }
    // By now x is the sum of all frames and gaps, so the window is as wide as the row of codes.
    open(objects, {x, 170});
    const QString text = QStringLiteral("Order 1042/B");
    // All the objects are bound to this field. One write to the record, followed by loading,
    // brings the text to each of them on the way a real record takes.
    order->setStoredValue(SQLiteValue::text(text), QStringLiteral("title"));
    instance->loadValuesFromRecord();
    for (const BarcodeKind kind : allBarcodeKinds()) {
        auto *view = qobject_cast<BarcodeView *>(control<ImageControl>(rawValue(kind))->face());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->text(), text);
        // Over white, as it would be printed or shown on a light form.
        QImage drawn(view->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        view->render(&drawn);
        const ZXing::Result result = decode(drawn, kind);
        // The kind is added to the message because the loop checks them all in the same lines.
        ASSERT_TRUE(result.isValid()) << rawValue(kind).toStdString();
        // Compared as UTF-8 bytes, which leaves the decoder's own conversion to text out of the
        // result.
        EXPECT_EQ(bytesOf(result), text.toUtf8()) << rawValue(kind).toStdString();
    }
}

// Two causes lead to the placeholder: no text at all, and a text that the kind cannot encode. In
// the first case there is also nothing to save or to drag out.
TEST_F(FileControlsTest, ABarcodeWithNothingToEncodeShowsItsPlaceholder)
{
    FormObject code = object(QStringLiteral("code"), FormObjectKind::image, {0, 0, 160, 80}, QStringLiteral("title"));
    code.settings.barcodeKind = BarcodeKind::code128;
    open({code}, {170, 90});
    auto *image = control<ImageControl>(QStringLiteral("code"));
    auto *view = qobject_cast<BarcodeView *>(image->face());
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_EQ(image->saveBarcodeButton(), nullptr) << "no text, no save button";
    EXPECT_EQ(image->dragFile(), std::nullopt);
    instance->setValue(QStringLiteral("code"), FormValue(QStringLiteral("Grüße")));
    EXPECT_TRUE(view->showsPlaceholder()) << "Code 128 takes ASCII only";
    instance->setValue(QStringLiteral("code"), FormValue(QStringLiteral("A-1")));
    // The same view recovers as soon as a text fits, so an earlier refusal leaves no trace.
    EXPECT_FALSE(view->showsPlaceholder());
}

TEST_F(FileControlsTest, PicturesAndWellsDrawInBothAppearances)
{
    QList<FormObject> objects;
    FormObject photo = object(QStringLiteral("photo"), FormObjectKind::image, {10, 10, 140, 100},
                              QStringLiteral("picture"));
    photo.caption = QStringLiteral("Photo");
    FormObject code = object(QStringLiteral("code"), FormObjectKind::image, {160, 10, 100, 100}, QStringLiteral("title"));
    code.settings.barcodeKind = BarcodeKind::qr;
    FormObject badge = object(QStringLiteral("badge"), FormObjectKind::image, {270, 10, 60, 60});
    badge.settings.symbolName = QStringLiteral("star");
    badge.settings.symbolColor = QStringLiteral("#E0A000");
    FormObject empty = object(QStringLiteral("empty"), FormObjectKind::image, {340, 10, 120, 100});
    // Keeps a code that cannot be drawn in the picture, since its text has letters outside ASCII
    // and Code 128 does not take them.
    FormObject refused = object(QStringLiteral("refused"), FormObjectKind::image, {160, 120, 160, 50});
    refused.settings.barcodeKind = BarcodeKind::code128;
    refused.text = QStringLiteral("Grüße");
    FormObject full = object(QStringLiteral("attachment"), FormObjectKind::fileWell, {10, 190, 300, 52},
                             QStringLiteral("attachment"));
    full.caption = QStringLiteral("Contract");
    FormObject well = object(QStringLiteral("well"), FormObjectKind::fileWell, {10, 250, 300, 52});
    open({photo, code, badge, empty, refused, full, well}, {470, 312});
    QImage sunset(QSize(300, 200), QImage::Format_ARGB32);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x1E, 0x3C, 0x72));
    sky.setColorAt(1, QColor(0xF2, 0x99, 0x4A));
    QPainter painter(&sunset);
    painter.fillRect(sunset.rect(), sky);
    // The painter has to be finished before the image is used elsewhere; here it is encoded as PNG
    // right after.
    painter.end();
    instance->setValue(QStringLiteral("photo"), FormValue(pictureFile(sunset, QStringLiteral("sunset.png"))));
    instance->setValue(QStringLiteral("code"), FormValue(QStringLiteral("https://example.com/orders/1042")));
    StoredFile contract;
    contract.name = QStringLiteral("Contract of sale, signed by both parties.pdf");
    contract.type = QStringLiteral("pdf");
    // The content does not matter, just the length, which gives the size line a real figure. The
    // long name shows how the well deals with a title that may not fit.
    contract.bytes = QByteArray(48'213, 'x');
    instance->setValue(QStringLiteral("attachment"), FormValue(contract));
    settle(50);
    keepForLooking(windowPicture(), QStringLiteral("file-objects-light"));
    // The palette alone changes, with the same window and values. The controls have to take up the
    // new colours by themselves, and settle() gives them time before the second picture.
    window->setPalette(LookColors::dark().palette());
    settle(50);
    keepForLooking(windowPicture(), QStringLiteral("file-objects-dark"));
    // The one check among the drawings; the two pictures are for a person to look at.
    EXPECT_TRUE(qobject_cast<BarcodeView *>(control<ImageControl>(QStringLiteral("refused"))->face())->showsPlaceholder());
}

} // namespace
} // namespace brevastol::test
