/*
 * Checks the application icons from their stored names and the advice on an offered picture to the
 * drawn defaults, the framing of a project's own picture and the German wording. The drawing tests
 * render an image, read single pixels and compare them with near(), whose tolerance absorbs
 * rounding and smoothing. Default icons are mostly sampled through at(), which counts y upwards,
 * while the framing test uses plain pixel rows counted from the top. The last test changes the
 * language for the whole process and has to put it back.
 */
#include "BuildTestSupport.h"

#include "Project/ProjectSettings.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "build/ApplicationIcon.h"
#include "build/IconFile.h"

#include <QBuffer>
#include <QPainter>
#include <QScopeGuard>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Variant = ApplicationIcon::Variant;

// Encodes in memory, so a test can hand over asset bytes without a file. The buffer writes
// straight into bytes, which therefore has to outlive it.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is needed even where the colour would
    // not matter.
    image.fill(colour);
    return image;
}

// The colour at a point of the 1024-unit canvas, whose y grows upwards from the foot.
QColor at(const QImage &image, double x, double y)
{
    // The scale comes from the width alone, so the image has to be square. At 512 pixels it is
    // 0.5, and the point (167, 60) becomes column 83, row 482. Keep y above 0: at exactly 0 the
    // row equals the height, which is outside the image.
    const double scale = image.width() / 1024.0;
    return image.pixelColor(int(x * scale), int((1024 - y) * scale));
}

QColor colour(double red, double green, double blue)
{
    // Channels run from 0 to 1. The casts are there because QColor takes float in Qt 6 and the
    // expected values are written as double.
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// Whether two colours are within `tolerance` of each other in every channel, alpha included.
testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance = 6)
{
    // The largest single difference decides, so one channel far off is not averaged away. With
    // alpha included, a clear pixel does not pass for an opaque one of the same colour.
    const int worst = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                                std::abs(actual.blue() - expected.blue()),
                                std::abs(actual.alpha() - expected.alpha())});
    if (worst <= tolerance)
        return testing::AssertionSuccess();
    // The names are printed with alpha, as otherwise two colours differing only in opacity would
    // read the same in the failure.
    return testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not near "
                                       << expected.name(QColor::HexArgb).toStdString();
}

// The two yellows differ only in blue, 0.13 against 0.24, which is about 28 steps of 255. That is
// well beyond the tolerances used with them, so a sample can tell the band from a title bar.
const QColor bandYellow = colour(0.99, 0.76, 0.13);
const QColor titleYellow = colour(0.99, 0.76, 0.24);
const QColor lampGreen = colour(0.40, 0.88, 0.47);
const QColor bandGrey = colour(0.13, 0.13, 0.13);

} // namespace

TEST(ApplicationIcon, VariantsKeepTheirOrderAndIdentity)
{
    const QList<ApplicationIcon> all = ApplicationIcon::allCases();
    ASSERT_EQ(all.size(), 3);
    // These strings identify the variants, and fromRawValue() has to turn each back into the same
    // variant. They are not the enumerator names, which is why "single" is refused at the end.
    EXPECT_EQ(all.at(0).rawValue(), QStringLiteral("Einzelplatz"));
    EXPECT_EQ(all.at(1).rawValue(), QStringLiteral("Client"));
    EXPECT_EQ(all.at(2).rawValue(), QStringLiteral("Server"));
    for (const ApplicationIcon icon : all)
        EXPECT_EQ(ApplicationIcon::fromRawValue(icon.rawValue()), icon);
    EXPECT_FALSE(ApplicationIcon::fromRawValue(QStringLiteral("single")));
}

TEST(ApplicationIcon, AdviceOnAPictureOfferedAsAnIcon)
{
    // The cases walk the limits in the order they apply: a side of zero or less is no image, a
    // ratio above 1.02 is not square, below 256 is too small, below 960 is soft, and from 960 on
    // there is no advice. So 1021×1000, at 1.021, is reported as not square. Sizes are cut and not
    // rounded in the text: 255.9 is shown as 255.
    const QString soft = QStringLiteral(" — the largest size will be soft. 1024×1024 is what the system wants.");
    const QString notSquare = QStringLiteral(" — not square. It will be fitted inside the icon with space around it.");
    const struct {
        QSizeF size;
        std::optional<QString> advice;
    } cases[] = {
        {{512, 512}, QStringLiteral("512×512") + soft},
        {{1024, 1000}, QStringLiteral("1024×1000") + notSquare},
        {{1000, 1000}, std::nullopt},
        // Exactly 1.02 still counts as square.
        {{1020, 1000}, std::nullopt},
        {{1021, 1000}, QStringLiteral("1021×1000") + notSquare},
        // Squareness is judged first, whatever the size.
        {{200, 100}, QStringLiteral("200×100") + notSquare},
        {{255.9, 255.9},
         QStringLiteral("255×255 — too small. The icon will be soft at every size. 1024×1024 is what the system "
                        "wants.")},
        {{256, 256}, QStringLiteral("256×256") + soft},
        {{959, 960}, QStringLiteral("959×960") + soft},
        {{960, 960}, std::nullopt},
        {{0, 512}, QStringLiteral("That file is not an image.")},
        {{512, -1}, QStringLiteral("That file is not an image.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplicationIcon::iconAdvice(c.size), c.advice) << c.size.width() << "×" << c.size.height();
    // The overload for pictures has to agree with the one for sizes; a null image measures 0×0 and
    // so counts as no image.
    EXPECT_EQ(ApplicationIcon::iconAdvice(QImage()), QStringLiteral("That file is not an image."));
    EXPECT_EQ(ApplicationIcon::iconAdvice(filled(512, 512, Qt::red)), QStringLiteral("512×512") + soft);
}

// Samples of each default icon at the places the drawing puts its parts.
TEST(ApplicationIcon, DefaultIconsShowTileBandAndEmblem)
{
    const QColor white = Qt::white;
    // Sample points are on the 1024-unit canvas with y upwards. The server badge's colour is a
    // starting colour less 0.583 of its full drop: red 0.87 − 0.4 × 0.583 is about 0.637, or 162
    // of 255.
    const struct {
        Variant variant;
        QList<std::tuple<double, double, QColor>> samples;
    } cases[] = {
        {Variant::single,
         {{260, 400, white}, {512, 786, titleYellow}, {300, 700, white}}},
        {Variant::client,
         // The card, its title bar, the server badge around its rack, and the rack's lamp.
         {{186, 400, white},
          {300, 740, titleYellow},
          {600, 700, colour(0.87 - 0.4 * 0.583, 0.28 - 0.21 * 0.583, 0.26 - 0.15 * 0.583)},
          {674.4, 820.9, lampGreen}}},
        {Variant::server,
         // The first unit's green lamp and the white of the unit beside it.
         {{348.6, 373.1, lampGreen}, {700, 330, white}}},
    };
    for (const auto &c : cases) {
        const ApplicationIcon icon(c.variant);
        const QImage image = icon.defaultImage(1024);
        // The pixel positions below are written for 1024, so another size ends the test here.
        ASSERT_EQ(image.size(), QSize(1024, 1024));
        const std::string name = icon.rawValue().toStdString();
        // Outside the rounded tile the icon is clear.
        EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << name;
        EXPECT_EQ(image.pixelColor(1021, 1021).alpha(), 0) << name;
        // The tile between band and gloss is the variant's gradient, a stripe at most
        // brightening it a little.
        const double t = (1024 - 300) / 1024.0;
        const QColor light = icon.lightColour();
        const QColor dark = icon.darkColour();
        const QColor tile = colour(light.redF() + (dark.redF() - light.redF()) * t,
                                   light.greenF() + (dark.greenF() - light.greenF()) * t,
                                   light.blueF() + (dark.blueF() - light.blueF()) * t);
        // The tolerance is double the usual one to leave room for a stripe crossing this point.
        EXPECT_TRUE(near(at(image, 40, 300), tile, 12)) << name;
        // The gloss brightens the upper half beyond the tile's light colour.
        EXPECT_GT(at(image, 512, 1000).lightness(), light.lightness() + 12) << name;
        // The band: yellow and dark stripes, then its darker edge above.
        EXPECT_TRUE(near(at(image, 167, 60), bandYellow)) << name;
        EXPECT_TRUE(near(at(image, 245, 60), bandGrey)) << name;
        // The two points are 12 units apart: 138 is on the band's edge and 150 is already on the
        // tile. Asking for a gap of 20 keeps the tile's own gradient from passing as an edge.
        EXPECT_LT(at(image, 40, 138).lightness(), at(image, 40, 150).lightness() - 20) << name;
        for (const auto &[x, y, expected] : c.samples)
            EXPECT_TRUE(near(at(image, x, y), expected, 10)) << name << " at " << x << ", " << y;
    }
}

TEST(ApplicationIcon, ADefaultIconAtAnotherSizeIsTheSameDrawingScaled)
{
    for (const ApplicationIcon icon : ApplicationIcon::allCases()) {
        const QImage large = icon.defaultImage(1024);
        const QImage small = icon.defaultImage(512);
        ASSERT_EQ(small.size(), QSize(512, 512));
        // The same canvas points are read from both sizes, as at() does the scaling. The tolerance
        // is wider here because edges are smoothed differently at half the size. Only the first
        // pair needs its type spelled out; the list takes its element type from it.
        for (const auto &[x, y] : {std::pair{167.0, 60.0}, {40.0, 300.0}, {512.0, 786.0}, {700.0, 400.0}, {2.0, 2.0}})
            EXPECT_TRUE(near(at(small, x, y), at(large, x, y), 14)) << x << ", " << y;
    }
}

TEST(ApplicationIcon, TheProjectsPictureIsFramedUnlessTheShapeIsOff)
{
    ProjectSettings settings;
    // One variant for each case: a readable picture, a name with no asset behind it, and an asset
    // that cannot be decoded.
    settings.iconFile = QStringLiteral("red.png");
    settings.clientIconFile = QStringLiteral("missing.png");
    settings.serverIconFile = QStringLiteral("broken.png");
    const QMap<QString, QByteArray> assets{{QStringLiteral("red.png"), png(filled(2000, 1000, Qt::red))},
                                           {QStringLiteral("broken.png"), QByteArray("not a picture")}};

    // Unset means applied: a 2000×1000 picture fills 824×412 in the middle of the tile,
    // black above and below it, clear outside the tile, a soft shadow under it.
    const QImage framed = ApplicationIcon(Variant::single).image(settings, assets);
    // The tile is 824 wide and centred, so it spans 100 to 924. The picture is 412 high and spans
    // rows 306 to 718, which puts (110, 312) just inside its corner and rows 200 and 800 on the
    // black.
    ASSERT_EQ(framed.size(), QSize(1024, 1024));
    EXPECT_TRUE(near(framed.pixelColor(512, 512), Qt::red));
    EXPECT_TRUE(near(framed.pixelColor(110, 312), Qt::red));
    EXPECT_TRUE(near(framed.pixelColor(512, 200), Qt::black));
    EXPECT_TRUE(near(framed.pixelColor(512, 800), Qt::black));
    EXPECT_EQ(framed.pixelColor(20, 20).alpha(), 0);
    // Both rows lie 6 pixels outside the tile, 930 below its end at 924 and 94 above its start at
    // 100. More opacity below than above shows that the shadow falls downwards.
    const int shadowBelow = framed.pixelColor(512, 930).alpha();
    const int shadowAbove = framed.pixelColor(512, 94).alpha();
    EXPECT_GT(shadowBelow, 10);
    EXPECT_LT(shadowBelow, 80);
    EXPECT_GT(shadowBelow, shadowAbove);

    settings.setAppliesIconShape(false);
    const QImage plain = ApplicationIcon(Variant::single).image(settings, assets);
    // With the shape off the picture keeps its own size and proportions, so callers cannot count
    // on a square of 1024.
    EXPECT_EQ(plain.size(), QSize(2000, 1000));

    // A missing asset, bytes that are no picture, and no assets at all give the default.
    EXPECT_EQ(ApplicationIcon(Variant::client).image(settings, assets),
              ApplicationIcon(Variant::client).defaultImage(1024));
    EXPECT_EQ(ApplicationIcon(Variant::server).image(settings, assets),
              ApplicationIcon(Variant::server).defaultImage(1024));
    EXPECT_EQ(ApplicationIcon(Variant::single).image(settings, {}),
              ApplicationIcon(Variant::single).defaultImage(1024));
}

// For a look by eye: the three default icons at 512 pixels and a framed picture, on a
// light and a dark ground.
TEST(ApplicationIcon, GrabsTheDefaultIcons)
{
    const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BREVASTOL_GRAB_DIR is not set";
    // A cell is 552 wide, 512 for the icon and 40 for the gap, in four columns and two rows. The
    // extra 1100 holds the rows of small renditions.
    QImage sheet(4 * 552 + 40, 2 * 552 + 40 + 1100, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter painter(&sheet);
    // The dark ground starts at 572, exactly where the second row of icons begins. The height
    // given reaches past the sheet, and the painter clips it.
    painter.fillRect(0, 552 + 20, sheet.width(), sheet.height(), QColor(0x26, 0x26, 0x2a));
    QList<QImage> icons;
    for (const ApplicationIcon icon : ApplicationIcon::allCases())
        icons.append(icon.defaultImage(512));
    QImage picture = filled(600, 400, QColor(0xe0, 0x9a, 0x30));
    {
        // The inner scope ends this painter before the picture is passed on to be framed.
        QPainter art(&picture);
        art.setRenderHint(QPainter::Antialiasing);
        art.setBrush(QColor(0x30, 0x60, 0xc0));
        art.drawEllipse(QRectF(150, 50, 300, 300));
    }
    icons.append(ApplicationIcon::framedIcon(picture, true).scaled(512, 512, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation));
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < icons.size(); ++i)
            painter.drawImage(QPoint(20 + i * 552, 20 + row * 552), icons.at(i));
    }
    // Below, each icon file's renditions at their own pixel sizes, as the system shows them.
    int y = 2 * 552 + 60;
    for (const ApplicationIcon icon : ApplicationIcon::allCases()) {
        int x = 20;
        for (const IconFile::Entry &entry : IconFile::render(icon.defaultImage())) {
            const QImage rendition = QImage::fromData(entry.data, "PNG");
            // Rows are 300 apart, so a rendition larger than 256 would run into the next one.
            if (rendition.width() > 256)
                continue;
            // Renditions stand on a common foot line: one 16 pixels high starts 240 below y, one
            // of 256 starts at y.
            painter.drawImage(QPoint(x, y + 256 - rendition.height()), rendition);
            x += rendition.width() + 16;
        }
        y += 300;
    }
    // Painting is finished before the sheet is saved.
    painter.end();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(sheet.save(QDir(folder).filePath(QStringLiteral("application-icons.png"))));
}

TEST(ApplicationIcon, AdviceAndTheBuildsNewSentencesComeInTheInterfaceLanguage)
{
    RuntimeText::use(RuntimeText::Language::german);
    // The guard restores English however the test ends, also by an exception. Without it, tests
    // that run later and compare English sentences would fail.
    const auto english = qScopeGuard([] { RuntimeText::use(RuntimeText::Language::english); });
    EXPECT_EQ(ApplicationIcon::iconAdvice(QSizeF(512, 512)),
              QStringLiteral("512×512 — die größte Größe wird unscharf. 1024×1024 ist, was das System erwartet."));
    // Only the start of the sentence is compared, so the explanation after the colon can change
    // freely.
    EXPECT_TRUE(BuildPipeline::versionProblem(QStringLiteral("1/2"))
                    ->message()
                    .startsWith(QStringLiteral("Die Version „1/2“ kann das Paket nicht benennen:")));
    try {
        // The file does not exist, and that is reported as an icon with none of its ten sizes.
        // Returning normally would be wrong, so the next line records a failure.
        BuildPipeline::verifyIcon(QStringLiteral("/nonexistent/AppIcon.icns"));
        ADD_FAILURE() << "accepted";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Das Anwendungssymbol enthält nur 0 von 10 Größen."));
    }
}
