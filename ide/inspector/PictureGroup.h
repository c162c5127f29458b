#pragma once

#include "FormModel/FormObject.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorGroup.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace brevastol {

// The Picture group of an image object: whether it shows a picture, a system symbol or a
// barcode, and the settings of the one in force. The source is not stored as such: it is
// read from the settings and written back as settings.
namespace PictureGroup {

enum class Source { picture, symbol, barcode };

// A barcode kind wins over a symbol name; with neither the object shows a picture.
Source source(const ObjectSettings &settings);
// Switching keeps the asset, the symbol colour and the scaling, so a picture chosen
// earlier comes back when the developer switches back to it.
void applySource(ObjectSettings &settings, Source source);
// "System" (false) lets the symbol follow the form's appearance; "Custom" (true) starts
// from the label colour of the moment, and keeps a colour the symbol already has.
void chooseSymbolColor(ObjectSettings &settings, bool custom, const QColor &label);
// What the Scaling menu shows; an absent scaling counts as fitting proportionally.
ImageScaling scalingShown(const ObjectSettings &settings);
// A barcode draws its field's value, so an unbound one draws nothing; any binding, also
// an empty one, counts as bound.
bool showsUnboundWarning(const FormObject &object);
// The sentence under the Kind menu.
QString description(BarcodeKind kind);
// The picture of a project asset for the thumbnail, decoded with a bounded allocation;
// a null image for bytes that make no picture.
QImage thumbnail(const QByteArray &bytes);

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID);

} // namespace PictureGroup

} // namespace brevastol
