// The readers of FileMaker's XML exports and of JSON exports for the source analysis.
#include "Transfer/Import/SourceAnalysis.h"

#include "Support/BrevastolError.h"
#include "Transfer/SafeName.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace brevastol {

namespace {

using Element = XMLToolkit::Element;

// The DATA text of a row's COL at a position; none when the row has no such COL.
std::optional<QString> cellOf(const Element &row, qint64 index, bool *hasData = nullptr)
{
    // The position counts only COL children, so it matches a FIELD's place in the METADATA list,
    // which is what a column keeps as its sourceIndex.
    const QList<Element> cols = row.childrenNamed(QStringLiteral("COL"));
    if (index < 0 || index >= cols.size())
        return std::nullopt;
    const auto data = cols.at(index).child(QStringLiteral("DATA"));
    // A COL without DATA still returns an empty string, and this flag is the only way to tell it
    // from a DATA that is there but blank. It is not touched when the position is out of range, so
    // a caller that reads it has to start it at false.
    if (hasData)
        *hasData = data.has_value();
    return data ? data->text : QString();
}

// Stricter than toLongLong alone, which tolerates surrounding blanks: one optional sign, then
// nothing but the digits 0 to 9. "12" gives 12, while "", "-", " 12" and "1.5" give none, and so
// does a number too large for 64 bits.
std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An empty array passes too, because all_of over nothing is true. A top-level [] therefore gets
// through this test, leaves fromJSON without records and ends in its error.
bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isObject(); });
}

// The one place where a JSON value becomes cell text, used both for guessing a column's type and
// for the preview, so the two agree. Yes/no becomes 1 or 0, null and a missing key become empty
// text, and lists and objects are kept as compact JSON.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        // Whole numbers are held as 64-bit integers: written from one, they stay exact.
        if (const QVariant whole = value.toVariant(); whole.metaType().id() == QMetaType::LongLong)
            return QString::number(whole.toLongLong());
        const double number = value.toDouble();
        // Below 1e15 a whole double is well inside the range where doubles hold integers exactly,
        // so the cast to qint64 loses nothing.
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        // Seventeen significant digits are enough for the text to be read back as the same double.
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    }
    return QString();
}

} // namespace

// Matching ignores case, and an unknown type name falls back to text. NUMBER does not say whether
// fractions occur, so it starts as decimal, and fromFileMaker narrows it once the rows have been
// looked at.
FieldType SourceAnalysis::fieldType(const QString &fileMakerType)
{
    const QString type = fileMakerType.toUpper();
    if (type == QStringLiteral("NUMBER"))
        return FieldType::decimal;
    if (type == QStringLiteral("DATE"))
        return FieldType::date;
    if (type == QStringLiteral("TIME"))
        return FieldType::time;
    if (type == QStringLiteral("TIMESTAMP"))
        return FieldType::timestamp;
    return FieldType::text;
}

// Works in two passes. The field list gives the columns, with their declared types and date
// patterns; the rows then only narrow number columns and fill the preview. Throws when the root
// element is not FMPXMLRESULT, when an error code was recorded, or when there is no field list. An
// export with no rows is accepted and has a rowCount of 0.
SourceAnalysis::Result SourceAnalysis::fromFileMaker(const QByteArray &bytes)
{
    const Element root = XMLToolkit::parse(bytes);
    if (root.name.toUpper() != QStringLiteral("FMPXMLRESULT"))
        throw BrevastolError(QStringLiteral("This is XML, but not a FileMaker export. Export from FileMaker with the FMPXMLRESULT grammar."));
    // An absent or empty ERRORCODE counts as success, just as "0" does.
    if (const auto error = root.child(QStringLiteral("ERRORCODE")); error && !error->text.isEmpty()
        && error->text != QStringLiteral("0"))
        throw BrevastolError(QStringLiteral("FileMaker recorded error %@ when this file was written. Export it again."),
                             {error->text});
    QString baseName = QStringLiteral("imported");
    std::optional<QString> datePattern, timePattern;
    if (const auto database = root.child(QStringLiteral("DATABASE"))) {
        // Only the last suffix is dropped: "Orders.2024.fmp12" becomes "Orders.2024", which
        // SafeName::table later turns into "orders2024".
        if (database->attributes.contains(QStringLiteral("NAME")))
            baseName = QFileInfo(database->attributes.value(QStringLiteral("NAME"))).completeBaseName();
        if (database->attributes.contains(QStringLiteral("DATEFORMAT")))
            datePattern = database->attributes.value(QStringLiteral("DATEFORMAT"));
        if (database->attributes.contains(QStringLiteral("TIMEFORMAT")))
            timePattern = database->attributes.value(QStringLiteral("TIMEFORMAT"));
    }
    const auto metadata = root.child(QStringLiteral("METADATA"));
    const QList<Element> fieldList = metadata ? metadata->childrenNamed(QStringLiteral("FIELD")) : QList<Element>();
    if (fieldList.isEmpty())
        throw BrevastolError(QStringLiteral("This FileMaker export has no field list in it."));

    Result result;
    for (qsizetype i = 0; i < fieldList.size(); ++i) {
        const Element &declaration = fieldList.at(i);
        const QString name = declaration.attributes.value(QStringLiteral("NAME"));
        // A nameless field makes no column, but i still moves on. Each later column keeps its true
        // position, so cellOf reads the right COL; counting the columns made so far instead would
        // shift every cell after the gap.
        if (name.isEmpty())
            continue;
        const QString typeName = declaration.attributes.value(QStringLiteral("TYPE"), QStringLiteral("TEXT"));
        const FieldType type = fieldType(typeName);
        if (const auto repeats = wholeNumber(declaration.attributes.value(QStringLiteral("MAXREPEAT")));
            repeats && *repeats > 1)
            result.warnings.append(QStringLiteral("“") + name + QStringLiteral("” is a repeating field with ")
                                   + QString::number(*repeats)
                                   + QStringLiteral(" repetitions. Only the first is imported — a repeating field is a small table of its own, and it belongs in one."));
        // CONTAINER is not known to fieldType, so the column has already become text here; this
        // only tells the user why.
        if (typeName.toUpper() == QStringLiteral("CONTAINER"))
            result.warnings.append(QStringLiteral("“") + name
                                   + QStringLiteral("” is a container. FileMaker's XML export writes only the file name, not the contents, so it comes across as text."));
        std::optional<QString> dateFormat;
        if (type == FieldType::date)
            dateFormat = datePattern;
        else if (type == FieldType::time)
            dateFormat = timePattern;
        else if (type == FieldType::timestamp) {
            // A timestamp's pattern is the date pattern, a space and the time pattern. With only
            // one of them declared, that one stands alone, and with neither the join gives an
            // empty string, which is cleared below.
            QStringList parts;
            if (datePattern)
                parts.append(*datePattern);
            if (timePattern)
                parts.append(*timePattern);
            dateFormat = parts.join(u' ');
        }
        // From here on, no pattern is told by an unset optional, not by an empty string.
        if (dateFormat && dateFormat->isEmpty())
            dateFormat.reset();
        // The columns made so far are passed in, so the new field's name can be kept apart from
        // theirs. This has to come before the append.
        Field field = proposedField(name, type, result.columns);
        // Only an explicit NO makes the field required; a missing EMPTYOK leaves it optional.
        field.required = declaration.attributes.value(QStringLiteral("EMPTYOK")).toUpper() == QStringLiteral("NO");
        result.columns.append(Column(name, i, field, true, dateFormat));
    }

    const auto resultSet = root.child(QStringLiteral("RESULTSET"));
    const QList<Element> rows = resultSet ? resultSet->childrenNamed(QStringLiteral("ROW")) : QList<Element>();
    // Number columns become integer when the values of all rows fit, not just those of the
    // preview: 3, 7 and 12 do, while a single 7.5 keeps the column decimal. Cells without DATA are
    // not counted as values.
    for (Column &column : result.columns) {
        if (column.field.type != FieldType::decimal)
            continue;
        QStringList values;
        for (const Element &row : rows) {
            bool hasData = false;
            if (const auto cell = cellOf(row, column.sourceIndex, &hasData); cell && hasData)
                values.append(*cell);
        }
        if (shape(values).type == FieldType::integer) {
            // Both types are set together, because typeWasChanged() compares them and would
            // otherwise report a change the user never made.
            column.field.type = FieldType::integer;
            column.proposedType = FieldType::integer;
        }
    }
    // At most five rows are shown. A row with too few COLs simply lacks those keys, unlike the
    // JSON preview, where every name is present.
    for (qsizetype r = 0; r < rows.size() && r < 5; ++r) {
        QMap<QString, QString> cells;
        for (const Column &column : std::as_const(result.columns)) {
            if (const auto cell = cellOf(rows.at(r), column.sourceIndex))
                cells.insert(column.sourceName, *cell);
        }
        result.preview.append(cells);
    }
    const bool hasDates = std::any_of(result.columns.begin(), result.columns.end(), [](const Column &column) {
        return column.field.type == FieldType::date || column.field.type == FieldType::timestamp;
    });
    // A time column does not count here, since the message quotes the date pattern alone.
    if (hasDates && datePattern)
        result.warnings.append(QStringLiteral("Dates in this file are written as “") + *datePattern
                               + QStringLiteral("” and are converted to Brevastol's own form on the way in."));
    result.suggestedTableName = SafeName::table(baseName);
    result.rowCount = rows.size();
    result.source = Source::fileMakerXML;
    return result;
}

// Finds the list of records first, then gathers the column names over all of them, and only then
// guesses each column's type from its values. Unlike the FileMaker reader it has no declared types
// to go by, so warnings about how dates are read can come from shape().
SourceAnalysis::Result SourceAnalysis::fromJSON(const QByteArray &bytes, const QString &fileName)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QList<QJsonObject> records;
    if (error.error == QJsonParseError::NoError) {
        if (document.isArray() && isArrayOfObjects(document.array())) {
            for (const QJsonValue &value : document.array())
                records.append(value.toObject());
        } else if (document.isObject()) {
            const QJsonObject object = document.object();
            std::optional<QJsonArray> longest;
            for (auto it = object.begin(); it != object.end(); ++it) {
                // In a wrapping object the longest array of objects is taken as the table: with 2
                // entries under "meta" and 40 under "orders", the 40 are read. The strict
                // comparison keeps the earlier key on a tie. If no member qualifies, the object
                // itself becomes the single record.
                if (isArrayOfObjects(it.value()) && (!longest || it.value().toArray().size() > longest->size()))
                    longest = it.value().toArray();
            }
            if (longest) {
                for (const QJsonValue &value : *longest)
                    records.append(value.toObject());
            } else {
                records.append(object);
            }
        }
    }
    // Input that does not parse arrives here as well, since it leaves the records empty, and gets
    // the same message.
    if (records.isEmpty())
        throw BrevastolError(QStringLiteral("This JSON does not hold a list of records. Brevastol expects an array of objects, which is what an export of one table looks like."));

    QStringList names;
    QSet<QString> seen;
    for (const QJsonObject &record : std::as_const(records)) {
        // Records may have different keys, so names are collected from every one, in code point
        // order within a record and in order of first appearance across them. {name, city}
        // followed by {age, name} gives city, name, age.
        QStringList keys = record.keys();
        std::sort(keys.begin(), keys.end(),
                  [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        for (const QString &key : std::as_const(keys)) {
            if (!seen.contains(key)) {
                seen.insert(key);
                names.append(key);
            }
        }
    }
    Result result;
    for (qsizetype p = 0; p < names.size(); ++p) {
        const QString &name = names.at(p);
        QStringList values;
        bool nested = false;
        for (const QJsonObject &record : std::as_const(records)) {
            // A record without the key adds no value, whereas an explicit null adds an empty one.
            if (!record.contains(name))
                continue;
            const QJsonValue value = record.value(name);
            nested = nested || value.isArray() || value.isObject();
            values.append(textOf(value));
        }
        if (nested)
            result.warnings.append(QStringLiteral("“") + name
                                   + QStringLiteral("” holds a list or a nested object. It comes across as text; a repeating value belongs in a table of its own."));
        // Every record's value takes part in the guess, not just the five shown in the preview.
        const Shape found = shape(values);
        result.columns.append(Column(name, p, proposedField(name, found.type, result.columns), true, found.dateFormat));
        result.warnings += found.warnings(name);
    }
    for (qsizetype r = 0; r < records.size() && r < 5; ++r) {
        QMap<QString, QString> cells;
        for (const QString &name : std::as_const(names))
            cells.insert(name, textOf(records.at(r).value(name)));
        result.preview.append(cells);
    }
    result.suggestedTableName = SafeName::table(fileName);
    result.rowCount = records.size();
    result.source = Source::json;
    return result;
}

} // namespace brevastol
