#include "Support/Barcode.h"

#include "Support/BrevastolError.h"

#include <QBuffer>
#include <cmath>
#include <memory>
#include <zint.h>

namespace brevastol {

namespace {

// Beyond this many pixels a side the picture is refused rather than allocated:
// four pixels per point already makes it far larger than any page or form.
constexpr double largestSide = 32768;

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int symbology(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr: return BARCODE_QRCODE;
    case BarcodeKind::code128: return BARCODE_CODE128;
    case BarcodeKind::pdf417: return BARCODE_PDF417;
    case BarcodeKind::aztec: return BARCODE_AZTEC;
    }
    return BARCODE_QRCODE;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

double sideOrOne(double points)
{
    return std::isfinite(points) ? std::max(points, 1.0) : 1.0;
}

// The symbol at one pixel per module, with the quiet zones its standard asks for,
// black on white.
QImage generate(const QString &text, BarcodeKind kind)
{
    if (text.isEmpty())
        throw BrevastolError(QStringLiteral("There is no text to show as a barcode."));
    if (kind == BarcodeKind::code128 && !isAscii(text))
        throw BrevastolError(
            QStringLiteral("A Code 128 barcode can hold only ASCII characters, and this text has others."));
    // Code 128 carries the text's ASCII bytes, the others its UTF-8 bytes as they
    // are (byte mode, no character-set marker).
    const QByteArray message = kind == BarcodeKind::code128 ? text.toLatin1() : text.toUtf8();

    Symbol symbol(ZBarcode_Create());
    if (!symbol)
        throw BrevastolError(QStringLiteral("The barcode could not be drawn."));
    symbol->symbology = symbology(kind);
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    // Zint's raster X-dimension is twice the scale in pixels.
    symbol->scale = 0.5f;
    if (kind == BarcodeKind::qr)
        symbol->option_1 = 4; // error correction level H, the highest
    if (kind == BarcodeKind::code128)
        symbol->height = 32;

    const auto *bytes = reinterpret_cast<const unsigned char *>(message.constData());
    const int status = ZBarcode_Encode_and_Buffer(symbol.get(), bytes, int(message.size()), 0);
    if (status >= ZINT_ERROR) {
        const QString detail = QString::fromUtf8(symbol->errtxt);
        if (status == ZINT_ERROR_MEMORY)
            throw BrevastolError(QStringLiteral("The barcode could not be drawn."), {}, detail);
        throw BrevastolError(QStringLiteral("This text cannot be shown as a barcode of the kind “%@”."),
                             {displayName(kind)}, detail);
    }
    if (!symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
        throw BrevastolError(QStringLiteral("The barcode could not be drawn."));

    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_Grayscale8);
    if (image.isNull())
        throw BrevastolError(QStringLiteral("The barcode could not be drawn."));
    const unsigned char *pixel = symbol->bitmap;
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 3)
            line[x] = uchar((pixel[0] + pixel[1] + pixel[2]) / 3);
    }
    return image;
}

} // namespace

BarcodeImage Barcode::make(const QString &text, BarcodeKind kind, QSizeF pointSize)
{
    const QImage symbol = generate(text, kind);
    // Four pixels per point of the requested size, the same factor both ways so the
    // modules stay square, and at least four pixels across.
    const double factor = std::min(4 * sideOrOne(pointSize.width()) / symbol.width(),
                                   4 * sideOrOne(pointSize.height()) / symbol.height());
    const double width = std::round(symbol.width() * factor);
    const double height = std::round(symbol.height() * factor);
    if (!(width <= largestSide && height <= largestSide))
        throw BrevastolError(QStringLiteral("A barcode of %@ × %@ points is too large to draw."),
                             {QString::number(pointSize.width()), QString::number(pointSize.height())});
    // Nearest-neighbour scaling keeps the module edges sharp for scanners.
    const QImage bitmap = symbol.scaled(std::max(1, int(width)), std::max(1, int(height)), Qt::IgnoreAspectRatio,
                                        Qt::FastTransformation);
    if (bitmap.isNull())
        throw BrevastolError(QStringLiteral("The barcode could not be drawn."));
    return {bitmap, pointSize};
}

QByteArray Barcode::makePngData(const QString &text, BarcodeKind kind, QSizeF pointSize)
{
    const BarcodeImage picture = make(text, kind, pointSize);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.bitmap.save(&buffer, "PNG"))
        throw BrevastolError(QStringLiteral("The barcode could not be written as PNG."));
    return bytes;
}

std::optional<BarcodeImage> Barcode::image(const QString &text, BarcodeKind kind, QSizeF pointSize)
{
    try {
        return make(text, kind, pointSize);
    } catch (const BrevastolError &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> Barcode::pngData(const QString &text, BarcodeKind kind, QSizeF pointSize)
{
    try {
        return makePngData(text, kind, pointSize);
    } catch (const BrevastolError &) {
        return std::nullopt;
    }
}

bool Barcode::canEncode(const QString &text, BarcodeKind kind)
{
    if (text.isEmpty() || (kind == BarcodeKind::code128 && !isAscii(text)))
        return false;
    return image(text, kind, QSizeF(40, 40)).has_value();
}

} // namespace brevastol
