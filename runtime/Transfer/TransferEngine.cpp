#include "Transfer/TransferEngine.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/RecordInserter.h"
#include "Data/RecordKeyLookup.h"
#include "Data/Queries/Query.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Transfer/Formats/CellParsing.h"
#include "Transfer/Formats/DelimitedText.h"
#include "Transfer/Formats/SQLDump.h"
#include "Transfer/TransferCancelled.h"
#include "Transfer/TransferFiles.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brevastol {

namespace {

// What the row procedure needs to know of a row to report it when it fails.
struct RowOutcome {
    qint64 line = 0;
    QStringList values;
    // A record found by its key: its unsaved changes are dropped when the row fails.
    RecordPointer matched;
};

// The row procedure shared by every format. `fetch` brings the row at a position from
// its source; it fails the whole import, as the file changing underneath it would. The
// body answers nothing for a skipped row, true for a record found by its key and false
// for a new one; it throws for a failed row, and leaves nothing of it behind (see
// inSavepoint). A cancellation is no row's problem: it takes back the whole import.
template <typename Fetch, typename Body>
void runRows(DatabaseSession &session, qint64 count, const TransferOptions &options,
             const TransferEngine::Progress &onProgress, ImportResult &result, Fetch &&fetch, Body &&body)
{
    for (qint64 position = 1; position <= count; ++position) {
        if (onProgress && !onProgress(position, count))
            throw TransferCancelled();
        CancelToken::checkHere();
        fetch(position);
        RowOutcome outcome;
        std::optional<bool> updated;
        try {
            updated = body(position, outcome);
        } catch (const OperationCancelled &) {
            throw;
        } catch (const BrevastolError &error) {
            if (outcome.matched)
                session.discardChanges(*outcome.matched);
            result.problems.append({outcome.line, error.message(), outcome.values});
            if (options.stopsAtFirstProblem)
                throw;
            continue;
        }
        if (!updated)
            continue;
        if (*updated)
            ++result.updatedCount;
        else
            ++result.importedCount;
    }
}

// Runs a row's body inside a savepoint of the import's transaction, so that a row that
// fails after part of it reached the database (a hook refusing after the insert) leaves
// nothing of itself behind while the other rows stay.
template <typename Body>
std::optional<bool> inSavepoint(DatabaseSession &session, Body &&body)
{
    std::optional<bool> answer;
    session.savepoint([&] { answer = body(); });
    return answer;
}

// For the formats whose rows are all at hand already.
const auto rowAtHand = [](qint64) {};

QVariant scriptValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        // A whole number arrives as a 64-bit integer, exactly as the file writes it.
        return value.toVariant();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return value.toArray().toVariantList();
    case QJsonValue::Object:
        return value.toObject().toVariantMap();
    }
    return QVariant();
}

bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isObject(); });
}

[[noreturn]] void unreadableJSON()
{
    throw BrevastolError(QStringLiteral("This is not a JSON file Brevastol can read. It expects an array of objects, one per record, with the field names as keys."));
}

// The record array: the top-level array of objects, or the longest array of objects
// among the members of a top-level object.
QJsonArray recordArray(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        unreadableJSON();
    if (document.isArray()) {
        if (!isArrayOfObjects(document.array()))
            unreadableJSON();
        return document.array();
    }
    if (!document.isObject())
        unreadableJSON();
    std::optional<QJsonArray> longest;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isArrayOfObjects(it.value()) && (!longest || it.value().toArray().size() > longest->size()))
            longest = it.value().toArray();
    }
    if (!longest)
        unreadableJSON();
    return *longest;
}

// A text the source analysis proposes as yes/no, a number or a time must import under
// that type, also when a JSON file writes it as a string ("yes", "3,5", "9:30"); the
// codec alone takes only its own stored forms. Dates keep the codec's strictness: their
// pattern comes with the mapping.
bool readsLeniently(FieldType type)
{
    return type == FieldType::boolean || type == FieldType::integer || type == FieldType::decimal
        || type == FieldType::time;
}

bool isBlankRow(const QStringList &row)
{
    return std::all_of(row.begin(), row.end(), [](const QString &cell) { return cell.isEmpty(); });
}

QStringList madeUpColumnNames(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 1; i <= count; ++i)
        names.append(QStringLiteral("Column ") + QString::number(i));
    return names;
}

// The column names of delimited text: its header row, or names made up for as many cells
// as the first row has. Reads the whole file through the reader, so that a file that is
// not text in its encoding fails before anything is imported; answers how many rows of
// records there are.
qint64 readColumnNames(DelimitedText::FileReader &reader, const TransferOptions &options, QStringList &names)
{
    DelimitedText::Row first;
    names.clear();
    if (!reader.next(&first))
        return 0;
    if (options.hasHeaderRow) {
        names = first;
        return reader.count();
    }
    names = madeUpColumnNames(first.size());
    return 1 + reader.count();
}

// A file whose rows are read twice, counted and then imported, must not change between.
[[noreturn]] void changedWhileImporting(const QString &path)
{
    throw BrevastolError(QStringLiteral("“%@” changed while it was being imported, so nothing was imported. Import it again once nothing else is writing to it."),
                         {path});
}

// The lookup of the records that an import's key field matches; none without a key field.
std::unique_ptr<RecordKeyLookup> keyLookup(DatabaseSession &session, const QString &tableName,
                                           const std::optional<QString> &keyField)
{
    if (!keyField || keyField->isEmpty())
        return nullptr;
    return std::make_unique<RecordKeyLookup>(session, tableName, *keyField);
}

// The record whose key the cell of a delimited row holds: none for an empty cell or a row
// too short to have one.
RecordPointer matchingRecord(RecordKeyLookup &lookup, qint64 keyColumn, const QStringList &row)
{
    if (keyColumn < 0 || keyColumn >= row.size())
        return nullptr;
    const QString &cell = row.at(keyColumn);
    if (cell.isEmpty())
        return nullptr;
    return lookup.first(cell);
}

// The record whose key a statement of an SQL dump sets: none for a null or a blob.
RecordPointer matchingRecord(RecordKeyLookup &lookup, const QString &keyField, const SQLDump::Statement &statement)
{
    const qsizetype index = statement.columns.indexOf(keyField);
    if (index < 0 || index >= statement.values.size())
        return nullptr;
    const SQLiteValue &value = statement.values.at(index);
    switch (value.kind()) {
    case SQLiteValue::Kind::integer:
        return lookup.first(QVariant::fromValue<qint64>(value.asInteger()));
    case SQLiteValue::Kind::real:
        return lookup.first(value.asReal());
    case SQLiteValue::Kind::text:
        return lookup.first(value.asText());
    case SQLiteValue::Kind::blob:
    case SQLiteValue::Kind::null:
        return nullptr;
    }
    return nullptr;
}

QString previewText(const SQLiteValue &value)
{
    if (value.kind() == SQLiteValue::Kind::blob)
        return QStringLiteral("<") + QString::number(value.asBlob().size()) + QStringLiteral(" bytes>");
    return FieldCodec::plainText(value).value_or(QString());
}

} // namespace

TransferEngine::Preview TransferEngine::Preview::empty(TransferEncoding encoding)
{
    Preview preview;
    preview.encoding = encoding;
    return preview;
}

QString TransferEngine::loosened(const QString &name)
{
    QString result;
    for (const char32_t c : name.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

QList<TransferEngine::ColumnMapping> TransferEngine::suggestMapping(const QStringList &columnNames,
                                                                    const QString &tableName) const
{
    QHash<QString, QString> exact;
    QHash<QString, QString> loose;
    if (const auto table = m_session.schema().table(tableName)) {
        for (const Field &field : table->visibleFields()) {
            if (!exact.contains(field.name))
                exact.insert(field.name, field.name);
            const QString key = loosened(field.name);
            if (!loose.contains(key))
                loose.insert(key, field.name);
        }
    }
    QList<ColumnMapping> mapping;
    for (qsizetype i = 0; i < columnNames.size(); ++i) {
        const QString &name = columnNames.at(i);
        ColumnMapping entry{i, name, std::nullopt, std::nullopt};
        if (const auto found = exact.constFind(name); found != exact.constEnd())
            entry.fieldName = *found;
        else if (const auto near = loose.constFind(loosened(name)); near != loose.constEnd())
            entry.fieldName = *near;
        mapping.append(entry);
    }
    return mapping;
}

ImportResult TransferEngine::importRecords(const QString &tableName, const QString &path, const TransferOptions &options,
                                           const std::optional<QList<ColumnMapping>> &mapping,
                                           const Progress &givenProgress, const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    Progress onProgress = givenProgress;
    if (cancelToken)
        onProgress = [&](qint64 position, qint64 count) {
            cancelToken->report(position, count);
            return !givenProgress || givenProgress(position, count);
        };
    m_session.requireTable(tableName);
    if (options.format == TransferFormat::text || options.format == TransferFormat::csv)
        return importDelimited(path, tableName, options, mapping, onProgress);
    const QByteArray bytes = TransferFiles::read(path);
    switch (options.format) {
    case TransferFormat::text:
    case TransferFormat::csv:
        break;
    case TransferFormat::json:
        return importJSON(bytes, tableName, options, mapping, onProgress);
    case TransferFormat::xml:
        return importXML(bytes, tableName, options, onProgress);
    case TransferFormat::sql:
        return importSQL(bytes, tableName, options, onProgress);
    }
    return {};
}

ImportResult TransferEngine::importDelimited(const QString &path, const QString &tableName,
                                             const TransferOptions &options,
                                             const std::optional<QList<ColumnMapping>> &givenMapping,
                                             const Progress &onProgress)
{
    // The file is read twice, a chunk at a time, and never held whole: once to count its
    // rows and check its text before the database is touched, then row by row as the rows
    // are imported.
    QStringList columnNames;
    qint64 rowCount = 0;
    {
        DelimitedText::FileReader counting(path, options);
        rowCount = readColumnNames(counting, options, columnNames);
    }
    DelimitedText::FileReader reader(path, options);
    const qint64 headerLines = options.hasHeaderRow ? 1 : 0;
    if (options.hasHeaderRow && !reader.next(nullptr))
        changedWhileImporting(path);
    const QList<ColumnMapping> mapping = givenMapping ? *givenMapping : suggestMapping(columnNames, tableName);

    // The data model does not change during an import: each entry's field is found once.
    struct Target {
        qint64 columnIndex;
        QString fieldName;
        Field field;
        std::optional<QString> dateFormat;
        // Where the value goes in a row written straight by the inserter.
        std::optional<qsizetype> position;
    };
    // New records go straight in as rows when their saves would do nothing but write them;
    // a value for a system field leaves it to the save what to keep of it.
    std::unique_ptr<RecordInserter> inserter = RecordInserter::make(m_session, tableName);
    QList<Target> targets;
    for (const ColumnMapping &entry : mapping) {
        if (!entry.fieldName)
            continue;
        const auto field = m_session.schema().storedField(tableName, *entry.fieldName);
        if (!field)
            continue;
        if (Schema::systemFieldNames().contains(field->name))
            inserter.reset();
        targets.append({entry.columnIndex, *entry.fieldName, *field, entry.sourceDateFormat,
                        inserter ? inserter->position(*entry.fieldName) : std::nullopt});
    }
    const auto cellValue = [&](const Target &target, const QString &cell) {
        return cell.isEmpty() ? SQLiteValue::null() : CellParsing::parse(cell, target.field, tableName, target.dateFormat);
    };
    const auto inRow = [](const Target &target, const DelimitedText::Row &row) {
        return target.columnIndex >= 0 && target.columnIndex < row.size();
    };
    // Rows are matched on the first column mapped to the key field.
    const std::unique_ptr<RecordKeyLookup> lookup = keyLookup(m_session, tableName, options.keyField);
    qint64 keyColumn = -1;
    if (lookup) {
        const auto entry = std::find_if(mapping.begin(), mapping.end(), [&](const ColumnMapping &candidate) {
            return candidate.fieldName == *options.keyField;
        });
        if (entry != mapping.end())
            keyColumn = entry->columnIndex;
    }

    ImportResult result;
    m_session.transaction([&] {
        DelimitedText::Row row;
        const auto fetch = [&](qint64) {
            if (!reader.next(&row))
                changedWhileImporting(path);
        };
        runRows(m_session, rowCount, options, onProgress, result, fetch,
                [&](qint64 position, RowOutcome &outcome) -> std::optional<bool> {
                    outcome.line = position + headerLines;
                    outcome.values = row;
                    if (isBlankRow(row))
                        return std::nullopt;
                    RecordPointer record = lookup ? matchingRecord(*lookup, keyColumn, row) : nullptr;
                    // One statement writes the row or fails whole: it needs no savepoint.
                    if (!record && inserter) {
                        QList<SQLiteValue> values = inserter->emptyRow();
                        for (const Target &target : std::as_const(targets)) {
                            if (!inRow(target, row))
                                continue;
                            SQLiteValue value = cellValue(target, row.at(target.columnIndex));
                            if (target.position)
                                values[*target.position] = std::move(value);
                        }
                        inserter->insert(values);
                        return false;
                    }
                    const bool found = record != nullptr;
                    if (found)
                        outcome.matched = record;
                    return inSavepoint(m_session, [&]() -> std::optional<bool> {
                        if (!record)
                            record = m_session.create(tableName);
                        for (const Target &target : std::as_const(targets)) {
                            if (inRow(target, row))
                                record->setStoredValue(cellValue(target, row.at(target.columnIndex)), target.fieldName);
                        }
                        m_session.save(record);
                        return found;
                    });
                });
        if (reader.next(nullptr))
            changedWhileImporting(path);
    });
    return result;
}

ImportResult TransferEngine::importJSON(const QByteArray &bytes, const QString &tableName,
                                        const TransferOptions &options,
                                        const std::optional<QList<ColumnMapping>> &mapping,
                                        const Progress &onProgress)
{
    const QJsonArray records = recordArray(bytes);
    QHash<QString, ColumnMapping> byColumn;
    if (mapping) {
        for (const ColumnMapping &entry : *mapping) {
            if (!byColumn.contains(entry.columnName))
                byColumn.insert(entry.columnName, entry);
        }
    }
    const Schema &schema = m_session.schema();
    ImportResult result;
    m_session.transaction([&] {
        runRows(m_session, records.size(), options, onProgress, result, rowAtHand,
                [&](qint64 position, RowOutcome &outcome) {
                    return inSavepoint(m_session, [&]() -> std::optional<bool> {
                        outcome.line = position;
                        const QJsonObject object = records.at(position - 1).toObject();
                        RecordPointer record = m_session.create(tableName);
                        for (auto it = object.begin(); it != object.end(); ++it) {
                            QString target = it.key();
                            std::optional<QString> dateFormat;
                            if (mapping) {
                                const auto entry = byColumn.constFind(it.key());
                                if (entry == byColumn.constEnd() || !entry->fieldName)
                                    continue;
                                target = *entry->fieldName;
                                dateFormat = entry->sourceDateFormat;
                            }
                            if (Schema::systemFieldNames().contains(target))
                                continue;
                            const auto field = schema.storedField(tableName, target);
                            if (!field)
                                continue;
                            SQLiteValue value;
                            if (dateFormat && it.value().isString()) {
                                const QString text = it.value().toString();
                                value = text.isEmpty() ? SQLiteValue::null()
                                                       : CellParsing::parse(text, *field, tableName, dateFormat);
                            } else if (it.value().isString() && readsLeniently(field->type)) {
                                const QString text = it.value().toString();
                                value = text.isEmpty() ? SQLiteValue::null() : CellParsing::parse(text, *field, tableName);
                            } else {
                                value = FieldCodec::storageValue(scriptValue(it.value()), *field, tableName,
                                                                 FieldCodec::ValueSource::elsewhere);
                            }
                            record->setStoredValue(value, target);
                        }
                        m_session.save(record);
                        return false;
                    });
                });
    });
    return result;
}

ImportResult TransferEngine::importXML(const QByteArray &bytes, const QString &tableName,
                                       const TransferOptions &options, const Progress &onProgress)
{
    const XMLToolkit::Element root = XMLToolkit::parse(bytes);
    const Schema &schema = m_session.schema();
    ImportResult result;
    m_session.transaction([&] {
        runRows(m_session, root.children.size(), options, onProgress, result, rowAtHand,
                [&](qint64 position, RowOutcome &outcome) {
                    return inSavepoint(m_session, [&]() -> std::optional<bool> {
                        outcome.line = position;
                        const XMLToolkit::Element &row = root.children.at(position - 1);
                        RecordPointer record = m_session.create(tableName);
                        for (const XMLToolkit::Element &cell : row.children) {
                            if (Schema::systemFieldNames().contains(cell.name))
                                continue;
                            const auto field = schema.storedField(tableName, cell.name);
                            if (!field)
                                continue;
                            record->setStoredValue(cell.text.isEmpty()
                                                       ? SQLiteValue::null()
                                                       : CellParsing::parse(cell.text, *field, tableName),
                                                   cell.name);
                        }
                        m_session.save(record);
                        return false;
                    });
                });
    });
    return result;
}

ImportResult TransferEngine::importSQL(const QByteArray &bytes, const QString &tableName,
                                       const TransferOptions &options, const Progress &onProgress)
{
    const SQLDump::Reading reading = SQLDump::read(DelimitedText::decode(bytes, TransferEncoding::utf8));
    ImportResult result;
    for (const SQLDump::Problem &problem : reading.problems)
        result.problems.append({problem.line, problem.message, {}});
    QList<SQLDump::Statement> statements;
    for (const SQLDump::Statement &statement : reading.statements) {
        if (statement.table.compare(tableName, Qt::CaseInsensitive) == 0)
            statements.append(statement);
        else
            result.problems.append({statement.line,
                                    QStringLiteral("This row is for “") + statement.table + QStringLiteral("”, not for “")
                                        + tableName + QStringLiteral("”."),
                                    {}});
    }
    const Schema &schema = m_session.schema();
    const std::unique_ptr<RecordKeyLookup> lookup = keyLookup(m_session, tableName, options.keyField);
    m_session.transaction([&] {
        runRows(m_session, statements.size(), options, onProgress, result, rowAtHand,
                [&](qint64 position, RowOutcome &outcome) {
                    return inSavepoint(m_session, [&]() -> std::optional<bool> {
                        const SQLDump::Statement &statement = statements.at(position - 1);
                        outcome.line = statement.line;
                        RecordPointer record =
                            lookup ? matchingRecord(*lookup, *options.keyField, statement) : nullptr;
                        const bool found = record != nullptr;
                        if (found)
                            outcome.matched = record;
                        else
                            record = m_session.create(tableName);
                        for (qsizetype i = 0; i < statement.columns.size() && i < statement.values.size(); ++i) {
                            const QString &column = statement.columns.at(i);
                            if (Schema::systemFieldNames().contains(column) || !schema.storedField(tableName, column))
                                continue;
                            record->setStoredValue(statement.values.at(i), column);
                        }
                        m_session.save(record);
                        return found;
                    });
                });
    });
    return result;
}

TransferEngine::Preview TransferEngine::preview(const QString &path, const TransferOptions &options,
                                                qint64 sampleSize) const
{
    const qint64 samples = std::max<qint64>(0, sampleSize);
    Preview preview;
    if (options.format == TransferFormat::sql) {
        const QByteArray bytes = TransferFiles::read(path);
        preview.encoding = TransferEncoding::utf8;
        const SQLDump::Reading reading = SQLDump::read(DelimitedText::decode(bytes, TransferEncoding::utf8));
        if (!reading.statements.isEmpty())
            preview.columnNames = reading.statements.first().columns;
        for (qsizetype i = 0; i < reading.statements.size() && i < samples; ++i) {
            QStringList row;
            for (const SQLiteValue &value : reading.statements.at(i).values)
                row.append(previewText(value));
            preview.sampleRows.append(row);
        }
        preview.totalRows = reading.statements.size();
        return preview;
    }
    preview.encoding = options.encoding;
    DelimitedText::FileReader counting(path, options);
    preview.totalRows = readColumnNames(counting, options, preview.columnNames);
    DelimitedText::FileReader reader(path, options);
    if (options.hasHeaderRow)
        reader.next(nullptr);
    DelimitedText::Row row;
    while (preview.sampleRows.size() < samples && reader.next(&row))
        preview.sampleRows.append(row);
    return preview;
}

TransferEncoding TransferEngine::detectEncoding(const QString &path) const
{
    return TransferEncoding::detected(TransferFiles::read(path));
}

} // namespace brevastol
