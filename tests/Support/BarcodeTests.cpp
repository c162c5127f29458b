/*
 * Checks the names of the barcode kinds and the drawing of barcodes, mostly by reading the
 * pictures back with ZXing or measuring them. Sizes are given in points and drawn at four pixels
 * per point. make() and makePngData() throw a BrevastolError that says why a text or size is
 * refused, while image(), pngData() and canEncode() answer the same refusals with an empty result
 * or false. The tests hold the two groups to the same verdict.
 */
#include "BarcodeReading.h"
#include "Support/Barcode.h"
#include "Support/BrevastolError.h"
#include "TestSupport.h"

#include <limits>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Hands back the error so that a test can look at its message and detail. An exception of another
// type passes through to the test framework.
template <typename Function>
BrevastolError errorOf(Function function)
{
    try {
        function();
    } catch (const BrevastolError &error) {
        return error;
    }
    // ADD_FAILURE marks the test as failed but goes on, which FAIL could not do in a function that
    // returns a value. The error below only satisfies the return type.
    ADD_FAILURE() << "no error was thrown";
    return BrevastolError(QString());
}

} // namespace

TEST(BarcodeKind, NamesAndRawValuesInOrder)
{
    const QList<BarcodeKind> all = allBarcodeKinds();
    // The loop below uses positions in this list to index raw and names, so a different length has
    // to stop the test here.
    ASSERT_EQ(all, (QList<BarcodeKind>{BarcodeKind::qr, BarcodeKind::code128, BarcodeKind::pdf417, BarcodeKind::aztec}));
    const QStringList raw{QStringLiteral("qr"), QStringLiteral("code128"), QStringLiteral("pdf417"), QStringLiteral("aztec")};
    const QStringList names{QStringLiteral("QR Code"), QStringLiteral("Code 128"), QStringLiteral("PDF417"), QStringLiteral("Aztec")};
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(rawValue(all[i]), raw[i]);
        EXPECT_EQ(displayName(all[i]), names[i]);
        EXPECT_EQ(barcodeKindFromRawValue(raw[i]), all[i]);
        EXPECT_EQ(barcodeKindFromJson(barcodeKindToJson(all[i])), all[i]);
        EXPECT_FALSE(explanation(all[i]).isEmpty());
    }
    EXPECT_EQ(explanation(BarcodeKind::qr), QStringLiteral("Square, two-dimensional. Read by every phone camera. Takes any text."));
    EXPECT_EQ(barcodeKindToJson(BarcodeKind::pdf417), QJsonValue(QStringLiteral("pdf417")));
}

TEST(BarcodeKind, UnknownRawValuesAreRefused)
{
    // The match is exact: a capital letter or a leading space is enough to make a value unknown.
    for (const QString &text : {QStringLiteral("QR"), QStringLiteral(" qr"), QStringLiteral("ean13"), QString()})
        EXPECT_FALSE(barcodeKindFromRawValue(text)) << text.toStdString();
    // The message quotes the JSON value as text, so the number 3 appears as “3” and null leaves
    // the quotes empty.
    const QList<std::pair<QJsonValue, QString>> cases = {
        {QJsonValue(QStringLiteral("QR")), QStringLiteral("“QR” is not a barcode kind.")},
        {QJsonValue(3), QStringLiteral("“3” is not a barcode kind.")},
        {QJsonValue(), QStringLiteral("“” is not a barcode kind.")},
    };
    for (const auto &[value, message] : cases)
        EXPECT_EQ(errorOf([&] { barcodeKindFromJson(value); }).englishMessage(), message);
}

TEST(Barcode, EveryKindDecodesBackToItsText)
{
    const QString ascii = QStringLiteral("Brevastol 0042/ABC-x");
    // Mixes characters of different UTF-8 lengths: ü takes two bytes, 東 three and 🙂 four, so a
    // wrong encoding shows up on reading back.
    const QString wide = QStringLiteral("Grüße aus Zürich – 東京 🙂");
    for (BarcodeKind kind : allBarcodeKinds()) {
        for (const QString &text : {ascii, wide}) {
            // Code 128 refuses this text; that case is covered with the refusals below.
            if (kind == BarcodeKind::code128 && text == wide)
                continue;
            SCOPED_TRACE(rawValue(kind).toStdString() + ": " + text.toStdString());
            const BarcodeImage picture = Barcode::make(text, kind, QSizeF(160, 160));
            EXPECT_EQ(picture.size, QSizeF(160, 160));
            const ZXing::Result result = decode(picture.bitmap, kind);
            ASSERT_TRUE(result.isValid());
            // Comparing bytes keeps the reader's own choice of character set out of the result.
            EXPECT_EQ(bytesOf(result), text.toUtf8());

            // The PNG bytes hold the same picture.
            const auto png = Barcode::pngData(text, kind, QSizeF(160, 160));
            ASSERT_TRUE(png);
            EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
            const QImage reread = QImage::fromData(*png, "PNG");
            // Converted first because the PNG reader may pick another pixel format, and images of
            // different formats need not compare equal.
            EXPECT_EQ(reread.convertToFormat(QImage::Format_Grayscale8), picture.bitmap);
            EXPECT_TRUE(Barcode::canEncode(text, kind));
        }
    }
}

TEST(Barcode, QrCodesUseTheHighestErrorCorrection)
{
    const ZXing::Result result = decode(Barcode::make(QStringLiteral("level"), BarcodeKind::qr, {100, 100}).bitmap,
                                        BarcodeKind::qr);
    ASSERT_TRUE(result.isValid());
    // QR codes know the levels L, M, Q and H, and H can restore the most damage.
    EXPECT_EQ(result.ecLevel(), "H");
}

TEST(Barcode, TheSymbolKeepsItsProportionsAtFourPixelsPerPoint)
{
    // A square symbol in a wide box: the height decides.
    const BarcodeImage wide = Barcode::make(QStringLiteral("A"), BarcodeKind::qr, {200, 100});
    // 100 points of height give 100 × 4 = 400 pixels, and the square symbol is as wide as it is
    // high. The reported size stays the whole 200 × 100 box, not the part the symbol fills.
    EXPECT_EQ(wide.bitmap.size(), QSize(400, 400));
    EXPECT_EQ(wide.size, QSizeF(200, 100));

    // Nothing asked: at least four pixels across, and still the size asked for.
    for (const QSizeF &nothing : {QSizeF(0, 0), QSizeF(-10, -10),
                                  QSizeF(std::numeric_limits<double>::quiet_NaN(), 0)}) {
        const BarcodeImage tiny = Barcode::make(QStringLiteral("A"), BarcodeKind::qr, nothing);
        EXPECT_EQ(tiny.bitmap.size(), QSize(4, 4));
        // NaN is unequal even to itself, so the comparison cannot confirm that size and the case
        // is let through separately.
        EXPECT_TRUE(tiny.size == nothing || std::isnan(nothing.width()));
    }

    // A linear symbol is wider than high; the width decides in a tall box.
    const BarcodeImage stripes = Barcode::make(QStringLiteral("12345"), BarcodeKind::code128, {50, 400});
    // 50 points give 50 × 4 = 200 pixels of width. The box would allow 400 × 4 = 1600 pixels of
    // height, but the symbol is not stretched to fill it.
    EXPECT_EQ(stripes.bitmap.width(), 200);
    EXPECT_LT(stripes.bitmap.height(), 200);
}

TEST(Barcode, TextsThatMakeNoBarcodeSayWhy)
{
    struct Case {
        const char *name;
        QString text;
        BarcodeKind kind;
        QString message;
    };
    const QString empty = QStringLiteral("There is no text to show as a barcode.");
    // The long texts are far beyond capacity: even the largest QR code at its lowest correction
    // level holds 2953 bytes, fewer than the 3000 letters here.
    const QList<Case> cases = {
        {"emptyQr", QString(), BarcodeKind::qr, empty},
        {"emptyCode128", QString(), BarcodeKind::code128, empty},
        {"emptyPdf417", QString(), BarcodeKind::pdf417, empty},
        {"emptyAztec", QString(), BarcodeKind::aztec, empty},
        {"umlautInCode128", QStringLiteral("Grüße"), BarcodeKind::code128,
         QStringLiteral("A Code 128 barcode can hold only ASCII characters, and this text has others.")},
        {"tooLongForQr", QString(3000, QLatin1Char('x')), BarcodeKind::qr,
         QStringLiteral("This text cannot be shown as a barcode of the kind “QR Code”.")},
        {"tooLongForAztec", QString(4000, QLatin1Char('x')), BarcodeKind::aztec,
         QStringLiteral("This text cannot be shown as a barcode of the kind “Aztec”.")},
    };
    // Every case goes through all five functions, so none of them can accept a text that another
    // refuses.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BrevastolError error = errorOf([&] { Barcode::make(c.text, c.kind, {40, 40}); });
        EXPECT_EQ(error.englishMessage(), c.message);
        // The PNG route has to fail with an equal error, so callers can report either in the same
        // way.
        EXPECT_EQ(errorOf([&] { Barcode::makePngData(c.text, c.kind, {40, 40}); }), error);
        EXPECT_FALSE(Barcode::image(c.text, c.kind, {40, 40}));
        EXPECT_FALSE(Barcode::pngData(c.text, c.kind, {40, 40}));
        EXPECT_FALSE(Barcode::canEncode(c.text, c.kind));
    }
    // The encoder's own reason stays with the error for the log.
    const BrevastolError tooLong = errorOf([] { Barcode::make(QString(3000, QLatin1Char('x')), BarcodeKind::qr, {40, 40}); });
    // The detail is kept apart from englishMessage(), which for the same text names only the kind.
    // The next line dereferences it, so its absence ends the test here.
    ASSERT_TRUE(tooLong.technicalDetail());
    EXPECT_FALSE(tooLong.technicalDetail()->isEmpty());
}

TEST(Barcode, NonAsciiTextsFitEveryKindButCode128)
{
    // A single character is short enough for every kind, so a refusal can only be due to the
    // character itself.
    const QString text = QStringLiteral("ü");
    EXPECT_TRUE(Barcode::canEncode(text, BarcodeKind::qr));
    EXPECT_TRUE(Barcode::canEncode(text, BarcodeKind::pdf417));
    EXPECT_TRUE(Barcode::canEncode(text, BarcodeKind::aztec));
    EXPECT_FALSE(Barcode::canEncode(text, BarcodeKind::code128));
}

TEST(Barcode, ASizeTooLargeToDrawIsRefused)
{
    // At four pixels per point this would be 400000 × 400000 pixels. The text “A” can be encoded,
    // so it is the size alone that is refused.
    const BrevastolError error = errorOf([] { Barcode::make(QStringLiteral("A"), BarcodeKind::qr, {100000, 100000}); });
    EXPECT_EQ(error.englishMessage(), QStringLiteral("A barcode of 100000 × 100000 points is too large to draw."));
    // An endless size is no size at all, like 0 × 0.
    const double endless = std::numeric_limits<double>::infinity();
    // Infinity must not count as too large: it gives the smallest picture, 4 × 4 pixels, instead
    // of the error above.
    const auto picture = Barcode::image(QStringLiteral("A"), BarcodeKind::qr, {endless, endless});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bitmap.size(), QSize(4, 4));
}
