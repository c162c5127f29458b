/*
 * Builds list columns from a caller's values, from a table's fields or from JSON, and writes them
 * back to JSON. Columns made through the full constructor get a heading derived from their path
 * when none is given, and the columns made for a table rely on this. Reading fills a default
 * column member by member instead, so the heading comes from the JSON as stored. Optional settings
 * stay absent until something sets them, which keeps "not set" apart from an explicit value.
 */
#include "FormModel/Lists/ListColumn.h"

#include "FormModel/FormReading.h"
#include "Schema/Field.h"
#include "Schema/OptionalText.h"
#include "Schema/Schema.h"

#include <QUuid>

namespace brevastol {

ListColumn::ListColumn(QString id, QString path, std::optional<QString> title, double width,
                       std::optional<ListColumnSummary> summary, std::optional<ObjectAlignment> alignment,
                       std::optional<bool> isEditable, std::optional<QString> backgroundColor)
    : id(std::move(id)), path(std::move(path)), width(width), summary(summary), alignment(alignment),
      isEditable(isEditable), backgroundColor(std::move(backgroundColor))
{
    // The member path is used because the parameter of the same name has already been moved from.
    // A title that is given but empty is kept empty; only an absent one is derived.
    this->title = title ? *title : defaultTitle(this->path);
}

QString ListColumn::defaultTitle(const QString &path)
{
    // Empty pieces are dropped, so "customer." still gives "customer". A path of nothing but dots
    // leaves no pieces and is then used whole.
    const QStringList pieces = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? path : pieces.last();
    QString words;
    // Whole characters, so that letters outside the basic plane stay intact.
    const QList<uint> characters = last.toUcs4();
    for (const uint character : characters) {
        const char32_t c = character;
        // A capital at the very start opens no new word, which avoids a leading space. Each later
        // capital does, even within a run: "VATRate" becomes "V a t rate".
        if (QChar::isUpper(c) && !words.isEmpty()) {
            words += QLatin1Char(' ');
            words += QString::fromUcs4(&c, 1).toLower();
        } else {
            words += QString::fromUcs4(&c, 1);
        }
    }
    // An empty path ends here, since taking the first character below needs at least one.
    if (words.isEmpty())
        return words;
    const QList<uint> all = words.toUcs4();
    const char32_t first = all.first();
    const QString firstText = QString::fromUcs4(&first, 1);
    // The rest is cut by the length of the original first character, not of its upper-case form,
    // because raising can lengthen it: "ß" becomes "SS" but still takes one unit off the text.
    return firstText.toUpper() + words.mid(firstText.size());
}

QList<ListColumn> ListColumn::everyField(const Table &table, const Schema &, bool editable)
{
    // The alignments here match automaticAlignment: trailing for numbers, centre for booleans,
    // leading otherwise. Change both together, or a generated column will look different from one
    // whose alignment is left absent.
    const auto layout = [](FieldType type) -> std::pair<double, ObjectAlignment> {
        switch (type) {
        case FieldType::text:
            return {180, ObjectAlignment::leading};
        case FieldType::integer:
        case FieldType::decimal:
        case FieldType::amount:
            return {110, ObjectAlignment::trailing};
        case FieldType::date:
        case FieldType::time:
            return {100, ObjectAlignment::leading};
        case FieldType::timestamp:
            return {150, ObjectAlignment::leading};
        case FieldType::boolean:
            return {70, ObjectAlignment::center};
        case FieldType::image:
        case FieldType::file:
            return {190, ObjectAlignment::leading};
        case FieldType::uuid:
            return {130, ObjectAlignment::leading};
        }
        return {180, ObjectAlignment::leading};
    };
    QList<ListColumn> columns;
    for (const Field &field : Schema::allColumns(table)) {
        const auto [width, alignment] = layout(field.type);
        // The absent title makes the constructor derive one from the field name. Editability is
        // stored as an explicit true or false, so with `editable` true a system field still gets
        // false rather than an absent value.
        columns.append(ListColumn(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), field.name,
                                  std::nullopt, width, std::nullopt, alignment,
                                  editable && !Schema::systemFieldNames().contains(field.name)));
    }
    return columns;
}

ObjectAlignment ListColumn::automaticAlignment(const std::optional<Field> &field)
{
    if (!field)
        return ObjectAlignment::leading;
    switch (field->type) {
    case FieldType::integer:
    case FieldType::decimal:
    case FieldType::amount:
        return ObjectAlignment::trailing;
    case FieldType::boolean:
        return ObjectAlignment::center;
    default:
        return ObjectAlignment::leading;
    }
}

QJsonObject ListColumn::toJson() const
{
    // These four are written for every column, a derived title included, so a heading survives
    // later changes to the path's default. The optional settings add their key just when they hold
    // a value.
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("path"), path},
        {QStringLiteral("title"), title},
        {QStringLiteral("width"), width},
    };
    if (summary)
        object.insert(QStringLiteral("summary"), summary->toJson());
    if (alignment)
        object.insert(QStringLiteral("alignment"), alignment->toJson());
    insertIfPresent(object, QStringLiteral("isEditable"), isEditable);
    insertIfPresent(object, QStringLiteral("backgroundColor"), backgroundColor);
    return object;
}

ListColumn ListColumn::read(const JsonReader &reader)
{
    // Starting from the default constructor bypasses the derived title: whatever the reader
    // returns for the title is taken as it is.
    ListColumn column;
    column.id = reader.string(QStringLiteral("id"));
    column.path = reader.string(QStringLiteral("path"));
    column.title = reader.string(QStringLiteral("title"));
    column.width = reader.number(QStringLiteral("width"));
    column.summary = reader.optional(QStringLiteral("summary"), &ListColumnSummary::read);
    column.alignment = reader.optional(QStringLiteral("alignment"), &ObjectAlignment::read);
    column.isEditable = reader.optionalBoolean(QStringLiteral("isEditable"));
    column.backgroundColor = reader.optionalString(QStringLiteral("backgroundColor"));
    return column;
}

ListColumn ListColumn::fromJson(const QJsonValue &json)
{
    // The reader is created inside the lambda, so its construction runs under readFormPart
    // together with the reading itself.
    return readFormPart([&] { return read(JsonReader(json)); });
}

} // namespace brevastol
