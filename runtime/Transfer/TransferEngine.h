#pragma once

#include "Data/BrevastolRecord.h"
#include "SQLite/SQLiteValue.h"
#include "Transfer/Import/ColumnMapping.h"
#include "Transfer/Import/ImportResult.h"
#include "Data/Presets/TransferEncoding.h"
#include "Data/Presets/TransferOptions.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class CancelToken;
class DatabaseSession;
struct Field;
struct Schema;
struct SQLiteValue;

namespace SourceAnalysis {
struct Result;
}

// Where a file of records becomes records of a table, and records become a file. Every
// write goes through the session, in one transaction per import, so table events,
// computed fields and validation run as for any other save.
class TransferEngine {
public:
    using ColumnMapping = brevastol::ColumnMapping;
    // (1-based position, total); answering false cancels with TransferCancelled.
    using Progress = std::function<bool(qint64, qint64)>;

    // What a dialog shows of a file before importing it.
    struct Preview {
        TransferEncoding encoding = TransferEncoding::utf8;
        QStringList columnNames;
        QList<QStringList> sampleRows;
        qint64 totalRows = 0;

        static Preview empty(TransferEncoding encoding);
        bool operator==(const Preview &other) const = default;
    };

    // The session is shared with the caller and must outlive the engine.
    explicit TransferEngine(DatabaseSession &session) : m_session(session) {}
    DatabaseSession &session() const { return m_session; }

    // Cancelling the token takes back the whole import, as a progress callback that answers
    // no does; the token hears the same progress.
    ImportResult importRecords(const QString &tableName, const QString &path, const TransferOptions &options,
                               const std::optional<QList<ColumnMapping>> &mapping = std::nullopt,
                               const Progress &onProgress = {}, const std::shared_ptr<CancelToken> &cancelToken = {});
    QList<ColumnMapping> suggestMapping(const QStringList &columnNames, const QString &tableName) const;
    Preview preview(const QString &path, const TransferOptions &options, qint64 sampleSize) const;
    TransferEncoding detectEncoding(const QString &path) const;

    void exportRecords(const QList<RecordPointer> &records, const QString &tableName, const QString &path,
                       const TransferOptions &options, const std::optional<QStringList> &fields = std::nullopt,
                       const Progress &onProgress = {});

    // A new table for the included columns of an analysis, appended to the data model.
    static Schema schemaAdding(const SourceAnalysis::Result &result, const QString &tableName, const Schema &schema);
    ImportResult importAnalyzed(const SourceAnalysis::Result &result, const QString &path, const QString &tableName,
                                const TransferOptions &options, const std::shared_ptr<CancelToken> &cancelToken = {});

    // A name lower-cased with only its letters and digits kept: how loosely column names
    // find fields.
    static QString loosened(const QString &name);
    // One stored value as delimited text and XML write it, and as JSON writes it.
    static QString exportText(const SQLiteValue &value, const Field &field);
    static QJsonValue exportJSONValue(const SQLiteValue &value, const Field &field);

private:
    ImportResult importDelimited(const QString &path, const QString &tableName, const TransferOptions &options,
                                 const std::optional<QList<ColumnMapping>> &mapping, const Progress &onProgress);
    ImportResult importJSON(const QByteArray &bytes, const QString &tableName, const TransferOptions &options,
                            const std::optional<QList<ColumnMapping>> &mapping, const Progress &onProgress);
    ImportResult importXML(const QByteArray &bytes, const QString &tableName, const TransferOptions &options,
                           const Progress &onProgress);
    ImportResult importSQL(const QByteArray &bytes, const QString &tableName, const TransferOptions &options,
                           const Progress &onProgress);
    ImportResult importFileMaker(const QByteArray &bytes, const QString &tableName, const QList<ColumnMapping> &mapping);

    DatabaseSession &m_session;
};

} // namespace brevastol
