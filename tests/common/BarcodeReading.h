#pragma once

// Reads barcode pictures back with an independent decoder (ZXing), so that tests check
// what a scanner would read, not what the encoder meant to draw.

#define ZX_USE_UTF8
#include "Support/BarcodeKind.h"

#include <QByteArray>
#include <QImage>
#include <ZXing/ReadBarcode.h>

namespace brevastol::test {

inline ZXing::BarcodeFormat formatOf(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr: return ZXing::BarcodeFormat::QRCode;
    case BarcodeKind::code128: return ZXing::BarcodeFormat::Code128;
    case BarcodeKind::pdf417: return ZXing::BarcodeFormat::PDF417;
    case BarcodeKind::aztec: return ZXing::BarcodeFormat::Aztec;
    }
    return ZXing::BarcodeFormat::None;
}

inline ZXing::Result decode(const QImage &picture, BarcodeKind kind)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(formatOf(kind)).setTryHarder(true));
}

inline QByteArray bytesOf(const ZXing::Result &result)
{
    return QByteArray(reinterpret_cast<const char *>(result.bytes().data()), qsizetype(result.bytes().size()));
}

} // namespace brevastol::test
