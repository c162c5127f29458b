#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The barcode symbologies forms and reports can show, in the order the
// inspectors list them. Definitions store a kind by its raw value.
enum class BarcodeKind { qr, code128, pdf417, aztec };

QList<BarcodeKind> allBarcodeKinds();
QString rawValue(BarcodeKind kind);
// Exact, case-sensitive match of the raw values.
std::optional<BarcodeKind> barcodeKindFromRawValue(const QString &rawValue);
QString displayName(BarcodeKind kind);
// One sentence for the inspectors on what the kind is good for.
QString explanation(BarcodeKind kind);

QJsonValue barcodeKindToJson(BarcodeKind kind);
// Anything but one of the raw values as a string is refused with a BrevastolError.
BarcodeKind barcodeKindFromJson(const QJsonValue &value);

} // namespace brevastol
