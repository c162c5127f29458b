#pragma once

#include "Support/BarcodeKind.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

// A barcode picture: a black-on-white bitmap rendered at four pixels per point
// of the requested size (the symbol keeps its proportions), meant to be drawn
// into a rectangle of `size` points. The bitmap's aspect may differ from `size`'s.
struct BarcodeImage {
    QImage bitmap;
    QSizeF size;

    bool operator==(const BarcodeImage &) const = default;
};

// Turns texts into barcode pictures for forms and reports. Every call renders
// afresh; nothing is cached.
namespace Barcode {

// The picture of `text`, or a BrevastolError saying why there is none: an empty
// text, characters the kind cannot carry, a text too long for the kind, or a
// size too large to draw.
BarcodeImage make(const QString &text, BarcodeKind kind, QSizeF pointSize);
// The same as PNG bytes.
QByteArray makePngData(const QString &text, BarcodeKind kind, QSizeF pointSize);

// As above, with none in place of the error, for views that simply draw nothing.
std::optional<BarcodeImage> image(const QString &text, BarcodeKind kind, QSizeF pointSize);
std::optional<QByteArray> pngData(const QString &text, BarcodeKind kind, QSizeF pointSize);

// Whether `text` makes a barcode of this kind (tried at 40 × 40 points).
bool canEncode(const QString &text, BarcodeKind kind);

} // namespace Barcode

} // namespace brevastol
