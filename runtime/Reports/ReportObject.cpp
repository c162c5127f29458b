/*
 * Turns one placed object into JSON and back. toJson writes the fixed fields of the object and
 * adds an optional field only when it holds a value; read asks for the same keys, so a key renamed
 * on one side has to be renamed on the other. Neither direction consults the kind to choose
 * fields. Small functions ahead of read turn stored text into barcode kinds, functions and chart
 * kinds and are handed to the reader as callbacks.
 */
#include "Reports/ReportObject.h"

#include "FormModel/FormReading.h"
#include "Schema/JsonReader.h"

namespace brevastol {

// The parameters hide the fields of the same name, so each std::move takes from the parameter.
// styleID is the last parameter but is initialised before chartKind, because members are
// initialised in the order of their declaration.
ReportObject::ReportObject(QString id, QString name, ReportObjectKind kind, double x, double y, double width,
                           double height, std::optional<QString> binding, std::optional<QString> text,
                           ObjectAlignment alignment, double fontSize, bool isBold, bool isItalic,
                           std::optional<AggregateFunction> function, std::optional<BarcodeKind> barcodeKind,
                           std::optional<QString> assetName, std::optional<ImageScaling> scaling,
                           std::optional<bool> hasBorder, std::optional<ChartKind> chartKind,
                           std::optional<QString> categoryPath, std::optional<bool> showsValues,
                           std::optional<QUuid> styleID)
    : id(std::move(id)),
      name(std::move(name)),
      kind(kind),
      x(x),
      y(y),
      width(width),
      height(height),
      binding(std::move(binding)),
      text(std::move(text)),
      alignment(alignment),
      fontSize(fontSize),
      isBold(isBold),
      isItalic(isItalic),
      function(function),
      barcodeKind(barcodeKind),
      assetName(std::move(assetName)),
      scaling(scaling),
      hasBorder(hasBorder),
      styleID(styleID),
      chartKind(chartKind),
      categoryPath(std::move(categoryPath)),
      showsValues(showsValues)
{
}

QJsonObject ReportObject::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), kind.rawValue()},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("alignment"), alignment.rawValue()},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("isBold"), isBold},
        {QStringLiteral("isItalic"), isItalic},
    };
    // An absent value leaves its key out instead of writing null, so absent and empty stay apart:
    // an empty binding is still written.
    if (binding)
        json.insert(QStringLiteral("binding"), *binding);
    if (text)
        json.insert(QStringLiteral("text"), *text);
    if (function)
        json.insert(QStringLiteral("function"), function->rawValue());
    if (barcodeKind)
        json.insert(QStringLiteral("barcodeKind"), rawValue(*barcodeKind));
    if (assetName)
        json.insert(QStringLiteral("assetName"), *assetName);
    if (scaling)
        json.insert(QStringLiteral("scaling"), scaling->rawValue());
    // Tests whether a value is present, not whether it is true. A stored false is written as
    // false; for a box that keeps a fill from turning into an outline.
    if (hasBorder)
        json.insert(QStringLiteral("hasBorder"), *hasBorder);
    // Goes through uuidToJson here and readUuid in read, so the two forms must stay in step.
    if (styleID)
        json.insert(QStringLiteral("styleID"), FormCoding::uuidToJson(*styleID));
    if (chartKind)
        json.insert(QStringLiteral("chartKind"), chartKind->rawValue());
    if (categoryPath)
        json.insert(QStringLiteral("categoryPath"), *categoryPath);
    if (showsValues)
        json.insert(QStringLiteral("showsValues"), *showsValues);
    return json;
}

namespace {

// BarcodeKind is converted by free functions, not by members as ReportObjectKind is, so it is
// matched by hand here. The text is kept for the message to quote.
BarcodeKind readBarcodeKind(const JsonReader &reader)
{
    const QString text = reader.string();
    if (const auto kind = barcodeKindFromRawValue(text))
        return *kind;
    // Nothing is returned after this call, so fail must not come back; otherwise the function
    // would end without the value it owes.
    reader.fail(QStringLiteral("“%1” is not a barcode kind.").arg(text));
}

AggregateFunction readFunction(const JsonReader &reader)
{
    return FormCoding::readCase<AggregateFunction>(reader, "aggregate function");
}

ChartKind readChartKind(const JsonReader &reader)
{
    return FormCoding::readCase<ChartKind>(reader, "chart kind");
}

} // namespace

// Begins with a default object and then assigns each field, so the defaults in the struct do not
// stand in for anything read here. The reader calls whose names begin with optional belong to the
// keys toJson may leave out.
ReportObject ReportObject::read(const JsonReader &reader)
{
    ReportObject object;
    object.id = reader.string(QStringLiteral("id"));
    object.name = reader.string(QStringLiteral("name"));
    object.kind = ReportObjectKind::read(reader.member(QStringLiteral("kind")));
    object.x = reader.number(QStringLiteral("x"));
    object.y = reader.number(QStringLiteral("y"));
    object.width = reader.number(QStringLiteral("width"));
    object.height = reader.number(QStringLiteral("height"));
    object.binding = reader.optionalString(QStringLiteral("binding"));
    object.text = reader.optionalString(QStringLiteral("text"));
    object.alignment = ObjectAlignment::read(reader.member(QStringLiteral("alignment")));
    object.fontSize = reader.number(QStringLiteral("fontSize"));
    object.isBold = reader.boolean(QStringLiteral("isBold"));
    object.isItalic = reader.boolean(QStringLiteral("isItalic"));
    object.function = reader.optional(QStringLiteral("function"), readFunction);
    object.barcodeKind = reader.optional(QStringLiteral("barcodeKind"), readBarcodeKind);
    object.assetName = reader.optionalString(QStringLiteral("assetName"));
    object.scaling = reader.optional(QStringLiteral("scaling"), &ImageScaling::read);
    object.hasBorder = reader.optionalBoolean(QStringLiteral("hasBorder"));
    object.styleID = reader.optional(QStringLiteral("styleID"), &FormCoding::readUuid);
    object.chartKind = reader.optional(QStringLiteral("chartKind"), readChartKind);
    object.categoryPath = reader.optionalString(QStringLiteral("categoryPath"));
    object.showsValues = reader.optionalBoolean(QStringLiteral("showsValues"));
    return object;
}

} // namespace brevastol
