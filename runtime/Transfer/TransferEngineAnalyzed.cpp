// A new table made from an analysed source, and that source imported into it.
#include "Transfer/TransferEngine.h"

#include "Data/DatabaseSession.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Transfer/Formats/CellParsing.h"
#include "Transfer/Import/SourceAnalysis.h"
#include "Transfer/TransferFiles.h"
#include "Transfer/Formats/XMLToolkit.h"

#include <QUuid>

namespace brevastol {

// Works on a copy, so the caller's schema stays as it was and nothing reaches the database here. A
// taken name or an analysis without fields throws before a table is built.
Schema TransferEngine::schemaAdding(const SourceAnalysis::Result &result, const QString &tableName,
                                    const Schema &schema)
{
    if (schema.table(tableName))
        throw BrevastolError(QStringLiteral("There is already a table called “%@”. Give the new one another name."),
                             {tableName});
    const QList<Field> fields = result.fields();
    if (fields.isEmpty())
        throw BrevastolError(QStringLiteral("That file has no columns in it."));
    Table table;
    // The id is random and owes nothing to the table's name: “table.” and then a lower-case UUID
    // without braces.
    table.id = QStringLiteral("table.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    table.name = tableName;
    table.fields = fields;
    Schema changed = schema;
    changed.tables.append(table);
    return changed;
}

// Turns the included columns into a mapping and picks the importer by the kind of source. The
// table must already be in the session's schema, since the import looks it up by name.
ImportResult TransferEngine::importAnalyzed(const SourceAnalysis::Result &result, const QString &path,
                                            const QString &tableName, const TransferOptions &options,
                                            const std::shared_ptr<CancelToken> &cancelToken)
{
    const CancelToken::Scope scope(cancelToken);
    QList<ColumnMapping> mapping;
    for (const SourceAnalysis::Column &column : result.columns) {
        // Each entry keeps its index in the source, so leaving a column out does not shift the
        // others: with the second of three excluded, the indexes are 0 and 2.
        if (column.isIncluded)
            mapping.append({column.sourceIndex, column.sourceName, column.field.name, column.sourceDateFormat});
    }
    switch (result.source) {
    case SourceAnalysis::Source::delimited:
        return importRecords(tableName, path, options, mapping, {}, cancelToken);
    // The format is set on a copy, so the file is read as JSON whatever format the caller's
    // options name.
    case SourceAnalysis::Source::json: {
        TransferOptions json = options;
        json.format = TransferFormat::json;
        return importRecords(tableName, path, json, mapping, {}, cancelToken);
    }
    case SourceAnalysis::Source::fileMakerXML:
        return importFileMaker(TransferFiles::read(path), tableName, mapping);
    }
    return {};
}

ImportResult TransferEngine::importFileMaker(const QByteArray &bytes, const QString &tableName,
                                             const QList<ColumnMapping> &mapping)
{
    const Table table = m_session.requireTable(tableName);
    const XMLToolkit::Element root = XMLToolkit::parse(bytes);
    // Without a RESULTSET there are no rows, and the import ends with a count of zero instead of
    // an error.
    const auto resultSet = root.child(QStringLiteral("RESULTSET"));
    const QList<XMLToolkit::Element> rows =
        resultSet ? resultSet->childrenNamed(QStringLiteral("ROW")) : QList<XMLToolkit::Element>();
    ImportResult result;
    m_session.transaction([&] {
        for (qsizetype p = 0; p < rows.size(); ++p) {
            RecordPointer record = m_session.create(tableName);
            const QList<XMLToolkit::Element> cells = rows.at(p).childrenNamed(QStringLiteral("COL"));
            for (const ColumnMapping &entry : mapping) {
                // A row may have fewer cells than the mapping expects: with three COL elements,
                // index 3 is skipped and the field keeps what create gave it.
                if (!entry.fieldName || entry.columnIndex < 0 || entry.columnIndex >= cells.size())
                    continue;
                const auto field = table.field(*entry.fieldName);
                if (!field)
                    continue;
                const auto data = cells.at(entry.columnIndex).child(QStringLiteral("DATA"));
                const QString text = data ? data->text : QString();
                if (text.isEmpty())
                    continue;
                try {
                    record->setStoredValue(CellParsing::parse(text, *field, tableName, entry.sourceDateFormat),
                                           *entry.fieldName);
                } catch (const BrevastolError &error) {
                    // A value that cannot be parsed or set costs just its own field: it is noted
                    // under its row counted from 1, and the record is still saved.
                    result.problems.append({p + 1, field->name + QStringLiteral(": ") + error.message(), {text}});
                }
            }
            // Saving stands outside the try, so an error here is not noted as a problem but leaves
            // the transaction's body and ends the import.
            m_session.save(record);
            ++result.importedCount;
        }
    });
    return result;
}

} // namespace brevastol
