/*
 * Draws symbols through SymbolImage into plain images and icons, then judges them by counting
 * inked pixels and sampling colours, so no stored reference pictures are needed. The tests go from
 * the whole catalogue to tint, line weight, pixel density, unknown names and finally icon modes.
 * Each test builds its own images and shares no state with the others. The sampled positions and
 * ink thresholds are tied to the sizes asked for, so changing a size means reworking them too.
 */
#include "../../Forms/Views/PixelTesting.h"
#include "Kit/LookColors.h"
#include "Kit/SymbolCatalogue.h"
#include "Kit/Views/SymbolImage.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(SymbolImage, EveryKnownNameDrawsSomething)
{
    const QStringList names = SymbolCatalogue::names();
    ASSERT_FALSE(names.isEmpty());
    const int columns = 16;
    const int cell = 40;
    // Rounds the row count up so that a partly filled last row still fits: 17 names give (17 + 15)
    // / 16 = 2 rows, a sheet 80 pixels high.
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QImage image = SymbolImage::image(names[i], QSize(24, 24), QColor(Qt::black));
        ASSERT_EQ(image.size(), QSize(24, 24)) << names[i].toStdString();
        // The lower bound catches a blank or nearly blank drawing, the upper one a solid square of
        // 576 pixels. Both rely on the size asserted just above.
        const int ink = inkedPixels(image);
        EXPECT_GT(ink, 8) << names[i].toStdString();
        EXPECT_LT(ink, 24 * 24) << names[i].toStdString() << " fills its whole square";
        painter.drawImage(QPoint(int(i % columns) * cell + 8, int(i / columns) * cell + 8), image);
    }
    // The painter has to let go of the sheet before the image is handed on.
    painter.end();
    keepForLooking(sheet, QStringLiteral("symbol-sheet"));
}

TEST(SymbolImage, DrawsInTheColourAskedFor)
{
    const QImage red = SymbolImage::image(QStringLiteral("circle.fill"), QSize(20, 20), QColor(255, 0, 0));
    EXPECT_TRUE(near(red.pixelColor(10, 10), QColor(255, 0, 0), 1));
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0) << "outside the circle";
    // Translucent colours draw translucent.
    const QImage faint = SymbolImage::image(QStringLiteral("circle.fill"), QSize(20, 20), QColor(0, 0, 255, 128));
    EXPECT_NEAR(qAlpha(faint.pixel(10, 10)), 128, 2);
    // Outlined symbols carry the colour on their lines.
    const QImage outlined = SymbolImage::image(QStringLiteral("doc.text"), QSize(48, 48), QColor(0, 160, 0));
    // Edge pixels are blended with transparency, so no fixed position is sampled. One pixel of
    // nearly the full colour is enough, and both loops stop there.
    bool green = false;
    for (int y = 0; y < 48 && !green; ++y)
        for (int x = 0; x < 48 && !green; ++x)
            green = near(outlined.pixelColor(x, y), QColor(0, 160, 0), 1);
    EXPECT_TRUE(green);
}

TEST(SymbolImage, WeightThickensLinesAndSmallSymbolsKeepWholePixels)
{
    const QString name = QStringLiteral("chevron.up.chevron.down");
    // Name, size and scale are the same in both calls, so only the weight can account for the
    // extra ink.
    const int regular = inkedPixels(SymbolImage::image(name, QSize(48, 48), Qt::black, 1, FontWeight::regular));
    const int bold = inkedPixels(SymbolImage::image(name, QSize(48, 48), Qt::black, 1, FontWeight::bold));
    EXPECT_GT(bold, regular);
    // At nine pixels the lines are still a pixel wide: some pixels are nearly solid.
    const QImage small = SymbolImage::image(name, QSize(9, 9), Qt::black);
    int solid = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            solid += qAlpha(small.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GE(solid, 4);
    // A sharper screen gets more pixels, not a bigger symbol.
    const QImage sharp = SymbolImage::image(name, QSize(16, 16), Qt::black, 2);
    // size() counts device pixels, 16 * 2 = 32, while deviceIndependentSize() divides by the
    // image's pixel ratio and must come back to 16.
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(16, 16));
}

TEST(SymbolImage, UnknownNamesDrawThePlaceholderFaintly)
{
    const QImage unknown = SymbolImage::image(QStringLiteral("no.such.symbol"), QSize(32, 32), QColor(255, 0, 0));
    const QImage placeholder = SymbolImage::image(QString::fromUtf16(SymbolCatalogue::placeholderName), QSize(32, 32),
                                                  SymbolImage::placeholderColor(LookColors::current()));
    // Without this check two blank images would satisfy the equality below.
    EXPECT_GT(inkedPixels(unknown), 20);
    EXPECT_EQ(unknown, placeholder);
    // Never in the colour asked for.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_LT(qRed(unknown.pixel(x, y)), 200) << x << "," << y;
    // A default QSize is invalid, and even an ordinary name then gives a null image.
    EXPECT_TRUE(SymbolImage::image(QStringLiteral("doc"), QSize(), Qt::black).isNull());
}

TEST(SymbolImage, IconsDrawAtAnySizeAndGreyWhenDisabled)
{
    const QIcon icon = SymbolImage::icon(QStringLiteral("trash"), QColor(200, 0, 0));
    EXPECT_FALSE(icon.isNull());
    for (const int side : {12, 16, 32, 64}) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_GT(inkedPixels(image), side / 2) << side;
    }
    const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    int reddish = 0;
    // Transparent pixels are passed over. The icon's own colour would count, since 200 > 0 + 40,
    // while a grey has equal channels and does not.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            reddish += qAlpha(disabled.pixel(x, y)) > 0 && qRed(disabled.pixel(x, y)) > qGreen(disabled.pixel(x, y)) + 40;
    EXPECT_EQ(reddish, 0) << "a disabled icon loses its colour";
    // Without a colour an icon takes the label colour of the appearance.
    const QImage plain = SymbolImage::icon(QStringLiteral("circle.fill")).pixmap(QSize(20, 20)).toImage();
    const QColor label = LookColors::current().label;
    EXPECT_TRUE(near(plain.pixelColor(10, 10),
                     QColor(label.red() * label.alpha() / 255, label.green() * label.alpha() / 255,
                            label.blue() * label.alpha() / 255, label.alpha()),
                     3))
        << "premultiplied label colour";
}
