/*
 * Ties each barcode kind to the text stored for it and the texts shown for it. rawValue holds the
 * stored names, and barcodeKindFromRawValue finds a kind by comparing them along allBarcodeKinds,
 * so there is no second table to keep in step. The JSON functions build on these two. A new kind
 * has to go into the list as well as the switches: left out of the list, it could be written but
 * not read back.
 */
#include "Support/BarcodeKind.h"

#include "Support/BrevastolError.h"

namespace brevastol {

QList<BarcodeKind> allBarcodeKinds()
{
    return {BarcodeKind::qr, BarcodeKind::code128, BarcodeKind::pdf417, BarcodeKind::aztec};
}

QString rawValue(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr: return QStringLiteral("qr");
    case BarcodeKind::code128: return QStringLiteral("code128");
    case BarcodeKind::pdf417: return QStringLiteral("pdf417");
    case BarcodeKind::aztec: return QStringLiteral("aztec");
    }
    // Reached by a value outside the enumeration. With no default case, a compiler that warns
    // about unhandled enumerators can point at a forgotten kind.
    return {};
}

std::optional<BarcodeKind> barcodeKindFromRawValue(const QString &text)
{
    for (BarcodeKind kind : allBarcodeKinds()) {
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString displayName(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr: return QStringLiteral("QR Code");
    case BarcodeKind::code128: return QStringLiteral("Code 128");
    case BarcodeKind::pdf417: return QStringLiteral("PDF417");
    case BarcodeKind::aztec: return QStringLiteral("Aztec");
    }
    return {};
}

QString explanation(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::qr:
        return QStringLiteral("Square, two-dimensional. Read by every phone camera. Takes any text.");
    case BarcodeKind::code128:
        return QStringLiteral("The classic stripes. For scanners and warehouse labels; any text.");
    case BarcodeKind::pdf417:
        return QStringLiteral("Two-dimensional and dense: fits a lot of text into a small rectangle, as on ID cards.");
    case BarcodeKind::aztec:
        return QStringLiteral("Two-dimensional, still readable when partly damaged. Used on tickets.");
    }
    return {};
}

QJsonValue barcodeKindToJson(BarcodeKind kind)
{
    return rawValue(kind);
}

BarcodeKind barcodeKindFromJson(const QJsonValue &value)
{
    if (value.isString()) {
        if (auto kind = barcodeKindFromRawValue(value.toString()))
            return *kind;
    }
    // toString is empty for a JSON value that is not a string, so others go through QVariant to
    // appear in the message: the number 5 shows as “5”.
    const QString shown = value.isString() ? value.toString() : value.toVariant().toString();
    throw BrevastolError(QStringLiteral("“%@” is not a barcode kind."), {shown});
}

} // namespace brevastol
