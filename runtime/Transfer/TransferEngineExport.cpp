// The export side of the transfer engine: records of one table written to one file.
#include "Transfer/TransferEngine.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "SQLite/UUIDStorage.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Support/NumberParsing.h"
#include "Transfer/Formats/SQLDump.h"
#include "Transfer/TransferCancelled.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace brevastol {

namespace {

// A value that has no integer reading counts as zero units.
qint64 unitsOf(const SQLiteValue &value)
{
    return value.integerValue().value_or(0);
}

// An amount as a JSON number where a double reads back as the same amount, and as its exact
// decimal text where it would lose digits (minor units beyond 2^53, or sixteen digits and
// more): the import reads that text back exactly.
QJsonValue amountJSON(const SQLiteValue &value, const Field &field)
{
    // The comparison is made against the untouched integer. With a factor of 100, 1999 units give
    // 19.99 and come back as 1999, so a number is written. For 9007199254740993 units the
    // conversion to double already yields 9007199254740992, which is the kind of loss the check is
    // there to find.
    const qint64 units = unitsOf(value);
    const double number = double(units) / FieldCodec::factor(field);
    if (FieldCodec::minorUnits(number, field.scale) == units)
        return number;
    return FieldCodec::amountText(units, field.scale);
}

// Only the bytes that StoredFile::read takes out of the stored value are exported. Base64 is plain
// ASCII, so reading it as Latin-1 loses nothing.
QString fileText(const QByteArray &stored)
{
    return QString::fromLatin1(StoredFile::read(stored).bytes.toBase64());
}

// An empty callback means no progress and no way to cancel. An answer of false throws, which
// unwinds the export before anything has been written to the path.
void reportProgress(const TransferEngine::Progress &onProgress, qint64 position, qint64 count)
{
    if (onProgress && !onProgress(position, count))
        throw TransferCancelled();
}

} // namespace

// Null becomes an empty string, so text output cannot tell it from a value whose text is empty;
// exportJSONValue keeps null apart.
QString TransferEngine::exportText(const SQLiteValue &value, const Field &field)
{
    if (value.isNull())
        return QString();
    const SQLiteValue::Kind kind = value.kind();
    switch (field.type) {
    case FieldType::amount:
        return FieldCodec::amountText(unitsOf(value), field.scale);
    case FieldType::boolean:
        // Any integer other than zero is true; a value without an integer reading is false.
        return value.integerValue().value_or(0) != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::image:
    case FieldType::file:
        if (kind == SQLiteValue::Kind::blob)
            return fileText(value.asBlob());
        if (kind == SQLiteValue::Kind::text)
            return fileText(value.asText().toUtf8());
        return QString();
    // Both storage forms, blob and text, are parsed and written again, so they come out in the
    // same spelling. A value that is not a UUID gives an empty string.
    case FieldType::uuid:
        if (kind == SQLiteValue::Kind::blob) {
            if (const auto id = UUIDStorage::uuid(value.asBlob()))
                return UUIDStorage::text(*id);
        } else if (kind == SQLiteValue::Kind::text) {
            if (const auto id = UUIDStorage::uuidFromText(value.asText()))
                return UUIDStorage::text(*id);
        }
        return QString();
    case FieldType::text:
    case FieldType::integer:
    case FieldType::decimal:
    case FieldType::date:
    case FieldType::time:
    case FieldType::timestamp:
        break;
    }
    return FieldCodec::plainText(value).value_or(QString());
}

// Integers, decimals, amounts and booleans get JSON types of their own, except that an amount may
// fall back to text. The other types become the same strings that exportText gives.
QJsonValue TransferEngine::exportJSONValue(const SQLiteValue &value, const Field &field)
{
    if (value.isNull())
        return QJsonValue::Null;
    switch (field.type) {
    case FieldType::integer:
        return QJsonValue(qint64(value.integerValue().value_or(0)));
    case FieldType::decimal:
        switch (value.kind()) {
        case SQLiteValue::Kind::integer:
            return double(value.asInteger());
        case SQLiteValue::Kind::real:
            return value.asReal();
        case SQLiteValue::Kind::text:
            return NumberParsing::wholeNumber(value.asText()).value_or(0);
        case SQLiteValue::Kind::blob:
        // Null has already returned at the top; the case is here to complete the switch.
        case SQLiteValue::Kind::null:
            return 0.0;
        }
        return 0.0;
    case FieldType::amount:
        return amountJSON(value, field);
    case FieldType::boolean:
        return value.integerValue().value_or(0) != 0;
    default:
        return exportText(value, field);
    }
}

// The whole output is built in memory and written in one step at the end, so memory use grows with
// the number of records.
void TransferEngine::exportRecords(const QList<RecordPointer> &records, const QString &tableName, const QString &path,
                                   const TransferOptions &options, const std::optional<QStringList> &fieldNames,
                                   const Progress &onProgress)
{
    const Table &table = m_session.requireTable(tableName);
    QStringList names;
    if (fieldNames) {
        names = *fieldNames;
    } else {
        for (const Field &field : Schema::allColumns(table))
            names.append(field.name);
    }
    QList<Field> columns;
    // The order of the names sets the order of the columns. A name for which storedField finds
    // nothing is dropped without an error.
    for (const QString &name : std::as_const(names)) {
        if (const auto field = m_session.schema().storedField(tableName, name))
            columns.append(*field);
    }
    const qint64 count = records.size();

    QByteArray bytes;
    switch (options.format) {
    case TransferFormat::text:
    case TransferFormat::csv: {
        QList<DelimitedText::Row> rows;
        // The extra place is for the header row.
        rows.reserve(records.size() + 1);
        if (options.hasHeaderRow) {
            DelimitedText::Row header;
            for (const Field &field : std::as_const(columns))
                header.append(field.name);
            rows.append(header);
        }
        for (qint64 i = 0; i < count; ++i) {
            // Positions count from 1, so three records report 1, 2 and 3 of 3, each before its
            // record is converted. An empty list reports nothing.
            reportProgress(onProgress, i + 1, count);
            BrevastolRecord &record = *records.at(i);
            DelimitedText::Row row;
            row.reserve(columns.size());
            for (const Field &field : std::as_const(columns))
                row.append(exportText(record.storedValue(field.name), field));
            rows.append(row);
        }
        bytes = DelimitedText::encode(DelimitedText::text(rows, options), options.encoding);
        break;
    }
    case TransferFormat::json: {
        QJsonArray array;
        for (qint64 i = 0; i < count; ++i) {
            reportProgress(onProgress, i + 1, count);
            BrevastolRecord &record = *records.at(i);
            QJsonObject object;
            // QJsonObject sorts its keys, so the column order is not kept here, and a name listed
            // twice gives one entry.
            for (const Field &field : std::as_const(columns)) {
                // Amounts that fell back to text and nulls are not doubles, so they pass the check
                // below.
                const QJsonValue value = exportJSONValue(record.storedValue(field.name), field);
                // JSON has no infinity and no not-a-number; such a file would not read back.
                if (value.isDouble() && !std::isfinite(value.toDouble()))
                    throw BrevastolError(QStringLiteral("“%@” holds a number that JSON cannot write (infinite or not a number)."),
                                         {field.name});
                object.insert(field.name, value);
            }
            array.append(object);
        }
        bytes = JsonWriter::encode(array);
        break;
    }
    case TransferFormat::xml: {
        // The root element bears the table's name and each record an element with its singular;
        // the fields are child elements, written even when their text is empty.
        XMLToolkit::Element root;
        root.name = tableName;
        const QString recordName = SchemaBuilder::singular(tableName);
        for (qint64 i = 0; i < count; ++i) {
            reportProgress(onProgress, i + 1, count);
            BrevastolRecord &record = *records.at(i);
            XMLToolkit::Element element;
            element.name = recordName;
            for (const Field &field : std::as_const(columns))
                element.children.append({field.name, exportText(record.storedValue(field.name), field), {}, {}});
            root.children.append(element);
        }
        // Both calls must get the same encoding, or text built for one would be written out in
        // another.
        bytes = DelimitedText::encode(XMLToolkit::build(root, options.encoding), options.encoding);
        break;
    }
    case TransferFormat::sql:
        // The dump is written as UTF-8 whatever encoding the options name.
        bytes = SQLDump::write(records, table, columns, options.writesCreateStatement, options.writesFileContents)
                    .toUtf8();
        break;
    }

    // All conversion is done by now, so a failure or a cancel further up leaves an existing file
    // untouched. The new error names the path and keeps the cause as its detail: the original
    // technical detail, or else the original message.
    try {
        writeFileAtomically(path, bytes);
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("“%@” could not be written."), {path},
                             error.technicalDetail().value_or(error.englishMessage()));
    }
}

} // namespace brevastol
