// Generated sample pictures where the system's fonts are reachable, as in the development
// environment that fills sample data: the initials are drawn in white on the colour. And
// the generated documents, read back by a real PDF reader.

#include "Transfer/SampleData/SampleData.h"
#include "Transfer/SampleData/SampleLexicon.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

int whitePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 240 && colour.green() > 240 && colour.blue() > 240)
                ++count;
        }
    }
    return count;
}

TEST(SampleDataPicture, InitialsAreDrawnInWhiteInTheMiddle)
{
    const QImage picture = QImage::fromData(SampleData::picture(0, RuntimeText::Language::english), "PNG");
    ASSERT_EQ(picture.size(), QSize(160, 160));
    // Around the letters the picture is its colour; between 46 and 114 from the top the
    // white letters J and S stand.
    EXPECT_EQ(picture.pixelColor(4, 4).rgb(), QColor::fromRgbF(0.18f, 0.42f, 0.75f).rgb());
    EXPECT_EQ(whitePixels(picture, QRect(0, 0, 160, 40)), 0);
    EXPECT_EQ(whitePixels(picture, QRect(0, 120, 160, 40)), 0);
    EXPECT_GT(whitePixels(picture, QRect(20, 46, 120, 68)), 200);
    // The same record gives the same picture.
    EXPECT_EQ(SampleData::picture(0, RuntimeText::Language::english), SampleData::picture(0, RuntimeText::Language::english));
    // Other records have other colours and other initials.
    EXPECT_NE(SampleData::picture(1, RuntimeText::Language::english), SampleData::picture(0, RuntimeText::Language::english));
}

TEST(SampleDataDocument, APdfReaderShowsOneA4PageWithTheName)
{
    QByteArray bytes = SampleData::document(QStringLiteral("contract (Müller)-1.pdf"));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(document.pageCount(), 1);
    EXPECT_EQ(document.pagePointSize(0), QSizeF(595, 842));
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("contract (Müller)-1.pdf"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sample document, generated for designing against."))) << text.toStdString();
    const QImage page = document.render(0, QSize(298, 421));
    EXPECT_FALSE(page.isNull());
}

} // namespace
} // namespace brevastol::test
