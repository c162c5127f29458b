#include "Data/DatabaseSession.h"

#include "Data/ComputedFieldEngine.h"
#include "Data/EditDistance.h"
#include "Data/FieldCodec.h"
#include "Data/Query.h"
#include "Data/QueryCompiler.h"
#include "Data/DatabaseMetadata.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/SQLiteStatement.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"
#include "SQLite/UUIDStorage.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <algorithm>
#include <chrono>
#include <mutex>

namespace brevastol {

size_t qHash(const DatabaseSession::LiveKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.tableName, key.id);
}

namespace {

bool isAmount(const std::optional<Field> &field)
{
    return field && field->type == FieldType::amount;
}

std::optional<Field> fieldForPath(const Schema &schema, const QString &rootTable, const QString &path)
{
    try {
        return QueryCompiler(schema, rootTable).fieldForPath(path);
    } catch (const BrevastolError &) {
        return std::nullopt;
    }
}

// The category of a group when no field tells how to read it.
QVariant plainCategory(const SQLiteValue &value)
{
    const std::optional<QString> text = FieldCodec::plainText(value);
    return text ? QVariant(*text) : QVariant();
}

} // namespace

// MARK: Query reports

QJsonObject DatabaseSession::QueryReport::toJson() const
{
    QJsonObject json{{QStringLiteral("table"), table},
                     {QStringLiteral("kind"), kind},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("seconds"), seconds}};
    if (origin)
        json.insert(QStringLiteral("origin"), *origin);
    return json;
}

DatabaseSession::QueryReport DatabaseSession::QueryReport::fromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue table = object.value(QStringLiteral("table"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    const QJsonValue rows = object.value(QStringLiteral("rows"));
    const QJsonValue seconds = object.value(QStringLiteral("seconds"));
    const QJsonValue origin = object.value(QStringLiteral("origin"));
    if (!json.isObject() || !table.isString() || !kind.isString() || !rows.isDouble() || !seconds.isDouble()
        || !(origin.isUndefined() || origin.isNull() || origin.isString()))
        throw BrevastolError(QStringLiteral("This query report could not be read: it needs a table, a kind, a number of rows and seconds."),
                             {}, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    QueryReport report;
    report.table = table.toString();
    report.kind = kind.toString();
    report.rows = rows.toInteger();
    report.seconds = seconds.toDouble();
    if (origin.isString())
        report.origin = origin.toString();
    return report;
}

// MARK: Core

DatabaseSession::DatabaseSession(std::unique_ptr<SQLiteConnection> connection, Schema schema)
    : m_connection(std::move(connection)), m_schema(std::move(schema))
{
    if (!m_connection)
        throw BrevastolError(QStringLiteral("The database is not open."));
    // The data model is fixed for the session's life, so these are worked out once.
    for (const Table &table : m_schema.tables) {
        if (!m_tables.contains(table.name))
            m_tables.insert(table.name, TableColumns{table, Schema::allColumns(table)});
    }
    m_hasComputedFields = std::any_of(m_schema.tables.cbegin(), m_schema.tables.cend(), [](const Table &table) {
        return std::any_of(table.fields.cbegin(), table.fields.cend(), [](const Field &f) { return f.isComputed(); });
    });
}

std::shared_ptr<DatabaseSession> DatabaseSession::make(std::unique_ptr<SQLiteConnection> connection, Schema schema)
{
    return std::make_shared<DatabaseSession>(std::move(connection), std::move(schema));
}

DatabaseSession::~DatabaseSession()
{
    // The engine refers back to this session: it goes before anything it could reach.
    m_installedComputedFields.reset();
    computedFieldsMaker = nullptr;
}

std::weak_ptr<RecordSession> DatabaseSession::weakSelf()
{
    return std::weak_ptr<RecordSession>(weak_from_this());
}

// MARK: Data updates

void DatabaseSession::finishDataUpdate()
{
    DatabaseMetadata(*m_connection).finishDataUpdate(m_schema.version);
    m_pendingDataUpdate.reset();
}

QSet<QString> DatabaseSession::appliedDataUpdates()
{
    return DatabaseMetadata(*m_connection).appliedDataUpdates();
}

void DatabaseSession::markDataUpdateApplied(const QString &name)
{
    DatabaseMetadata(*m_connection).addAppliedDataUpdate(name);
}

ComputedFieldEngine *DatabaseSession::computedFields()
{
    if (m_installedComputedFields)
        return m_installedComputedFields.get();
    if (!m_hasComputedFields)
        return nullptr;
    ComputedFieldsMaker maker = computedFieldsMaker ? computedFieldsMaker : defaultComputedFieldsMaker();
    if (!maker)
        throw BrevastolError(QStringLiteral("This program cannot work out computed fields."));
    m_installedComputedFields = maker(*this);
    return m_installedComputedFields.get();
}

void DatabaseSession::recomputeStaleFields(const StaleProgress &progress)
{
    ComputedFieldEngine *engine = computedFields();
    if (!engine)
        return;
    const QList<ComputationChanges::Work> work = std::exchange(m_staleComputations, {});
    for (qsizetype index = 0; index < work.size(); ++index) {
        const ComputationChanges::Work &item = work[index];
        std::function<void(qint64, qint64)> tableProgress;
        if (progress)
            tableProgress = [&](qint64 done, qint64 total) { progress(item.tableName, done, total); };
        engine->recomputeAll(item.tableName, tableProgress);

        // Taken off the file's list only now that it is done.
        DatabaseMetadata metadata(*m_connection);
        QList<ComputationChanges::Work> owed;
        bool readable = true;
        try {
            owed = metadata.staleComputations();
        } catch (const BrevastolError &) {
            // Opening read an unreadable list as every table; what is still owed of that is
            // the rest of this list.
            owed = work.mid(index + 1);
            readable = false;
        }
        const qsizetype before = owed.size();
        owed.removeIf([&](const ComputationChanges::Work &w) { return w.tableName == item.tableName; });
        if (!readable || owed.size() != before)
            metadata.setStaleComputations(owed);
    }
    if (!work.isEmpty())
        DatabaseMetadata(*m_connection).finishStaleComputations(m_schema);
}

namespace {

std::mutex g_defaultMakerLock;
DatabaseSession::ComputedFieldsMaker g_defaultMaker;

} // namespace

void DatabaseSession::setDefaultComputedFieldsMaker(ComputedFieldsMaker maker)
{
    const std::lock_guard<std::mutex> lock(g_defaultMakerLock);
    g_defaultMaker = std::move(maker);
}

DatabaseSession::ComputedFieldsMaker DatabaseSession::defaultComputedFieldsMaker()
{
    const std::lock_guard<std::mutex> lock(g_defaultMakerLock);
    return g_defaultMaker;
}

void DatabaseSession::setComputedFields(std::shared_ptr<ComputedFieldEngine> engine)
{
    m_installedComputedFields = std::move(engine);
}

double DatabaseSession::clockReading()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DatabaseSession::report(const QString &table, const QString &kind, qint64 rows, double seconds)
{
    if (!queryObserver)
        return;
    QueryReport report{table, kind, rows, seconds, std::nullopt};
    if (currentScriptLocation)
        report.origin = currentScriptLocation();
    queryObserver(report);
}

QString DatabaseSession::singularName(const QString &tableName)
{
    return SchemaBuilder::singular(tableName);
}

// MARK: Live records

QString DatabaseSession::key(const QString &tableName, const QUuid &id)
{
    return tableName + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper();
}

void DatabaseSession::remember(const RecordPointer &record)
{
    if (!record)
        return;
    if (m_liveRecords.size() >= m_pruneAt) {
        // A long-running server would otherwise keep one dead entry per row it ever read.
        m_liveRecords.removeIf([](const auto &entry) { return entry.value().expired(); });
        m_pruneAt = std::max<qsizetype>(1024, m_liveRecords.size() * 2);
    }
    m_liveRecords.insert(LiveKey{record->tableName(), record->id()}, record);
}

void DatabaseSession::forget(const BrevastolRecord &record)
{
    m_liveRecords.remove(LiveKey{record.tableName(), record.id()});
}

qsizetype DatabaseSession::liveRecordCount()
{
    m_liveRecords.removeIf([](const auto &entry) { return entry.value().expired(); });
    return m_liveRecords.size();
}

RecordPointer DatabaseSession::liveRecord(const QString &tableName, const QUuid &id)
{
    const auto found = m_liveRecords.constFind(LiveKey{tableName, id});
    if (found == m_liveRecords.constEnd())
        return nullptr;
    return found->lock();
}

// MARK: Creating and finding

const QList<Field> &DatabaseSession::columnsOf(const Table &table) const
{
    return m_tables.find(table.name)->columns;
}

const Table &DatabaseSession::requireTable(const QString &name) const
{
    if (const auto found = m_tables.constFind(name); found != m_tables.constEnd() && !found->table.managedByRelationship)
        return found->table;
    QStringList names;
    for (const Table &table : m_schema.visibleTables())
        names.append(table.name);
    std::sort(names.begin(), names.end());
    // Composed with its hint, so it has no arguments.
    const QString sentence =
        QStringLiteral("There is no table called “") + name + QStringLiteral("”.") + didYouMeanHint(name, names);
    throw BrevastolError(sentence);
}

RecordPointer DatabaseSession::create(const QString &tableName)
{
    const Table &table = requireTable(tableName);
    const QUuid id = QUuid::createUuid();
    QHash<QString, SQLiteValue> values;
    for (const Field &field : columnsOf(table))
        values.insert(field.name, SQLiteValue::null());
    values.insert(QStringLiteral("id"), UUIDStorage::value(id));
    auto record = std::make_shared<BrevastolRecord>(tableName, id, std::move(values), true, weakSelf());
    remember(record);
    if (recordCreated)
        recordCreated(record);
    return record;
}

bool DatabaseSession::discardChanges(BrevastolRecord &record)
{
    if (!record.isNew && record.changedColumns.isEmpty())
        return false;
    if (record.isDeleted)
        return false;
    record.forgetRelationships();
    if (record.isNew) {
        forget(record);
        return true;
    }
    record.changedColumns.clear();
    try {
        uncountedFind(record.tableName(), record.id());
    } catch (const BrevastolError &) {
        // The edits are gone either way; the record keeps the values it held.
    }
    return true;
}

RecordPointer DatabaseSession::find(const QString &tableName, const QUuid &id)
{
    if (RecordPointer live = liveRecord(tableName, id); live && !live->isDeleted)
        return live;
    return reported(
        tableName, QStringLiteral("find"), [&] { return uncountedFind(tableName, id); },
        [](const RecordPointer &found) { return found ? 1 : 0; });
}

RecordPointer DatabaseSession::uncountedFind(const QString &tableName, const QUuid &id)
{
    auto sql = m_findStatements.constFind(tableName);
    if (sql == m_findStatements.constEnd()) {
        requireTable(tableName);
        sql = m_findStatements.insert(tableName, QStringLiteral("SELECT ")
                                                     + QueryCompiler::recordColumns(tableName, m_schema)
                                                     + QStringLiteral(" FROM ") + quoteIdentifier(tableName)
                                                     + QStringLiteral(" WHERE \"id\" = ?"));
    }
    // Cached: the text is fixed per table, and nothing runs between stepping and reading
    // the one row, so the shared statement cannot be re-entered.
    const auto statement = m_connection->prepare(*sql, true);
    RecordPointer record;
    try {
        statement->bind({UUIDStorage::value(id)});
        if (statement->step())
            record = materialise(tableName, statement->columnNames(), statement->row());
    } catch (...) {
        statement->reset();
        throw;
    }
    statement->reset();
    return record;
}

RecordPointer DatabaseSession::find(const QString &tableName, const QString &identifierText)
{
    const auto id = UUIDStorage::uuidFromText(identifierText);
    if (!id)
        throw BrevastolError(
            QStringLiteral("“%@” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”."),
            {identifierText});
    return find(tableName, *id);
}

RecordPointer DatabaseSession::materialise(const QString &tableName, const QStringList &columns, const SQLiteRow &row)
{
    QHash<QString, SQLiteValue> values;
    const qsizetype shared = std::min(columns.size(), row.size());
    values.reserve(shared);
    for (qsizetype i = 0; i < shared; ++i)
        values.insert(columns.at(i), row.at(i));

    const auto idValue = values.constFind(QStringLiteral("id"));
    const std::optional<QUuid> id =
        idValue == values.constEnd() ? std::nullopt : UUIDStorage::uuid(*idValue);
    if (!id)
        return std::make_shared<BrevastolRecord>(tableName, QUuid::createUuid(), std::move(values), false, weakSelf());

    if (RecordPointer live = liveRecord(tableName, *id); live && !live->isDeleted) {
        // Unsaved edits win over what was read.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!live->changedColumns.contains(it.key()))
                live->values.insert(it.key(), it.value());
        }
        return live;
    }
    auto record = std::make_shared<BrevastolRecord>(tableName, *id, std::move(values), false, weakSelf());
    remember(record);
    return record;
}

// MARK: Queries, counts and aggregates

QList<RecordPointer> DatabaseSession::records(const Query &query)
{
    return reported(
        query.table, QStringLiteral("records"),
        [&] {
            const auto compiled = QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::records());
            // Kept prepared: the same query shape comes back with other values (a key looked
            // up for every imported row, a list refreshed).
            const auto statement = m_connection->prepare(compiled.sql, true);
            // A kept statement left halfway would hold its read open until its next use.
            const auto finish = qScopeGuard([&statement] { statement->reset(); });
            if (!compiled.bindings.isEmpty())
                statement->bind(compiled.bindings);
            const QStringList columns = statement->columnNames();
            QList<RecordPointer> found;
            while (statement->step())
                found.append(materialise(query.table, columns, statement->row()));
            return found;
        },
        [](const QList<RecordPointer> &found) { return found.size(); });
}

qint64 DatabaseSession::count(const Query &query)
{
    return reported(
        query.table, QStringLiteral("count"),
        [&] {
            const auto compiled = QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::count());
            return qint64(m_connection->scalar(compiled.sql, compiled.bindings).integerValue().value_or(0));
        },
        [](qint64) { return 1; });
}

QVariant DatabaseSession::aggregate(const QString &function, const QString &path, const Query &query)
{
    static const QStringList accepted{QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("min"),
                                      QStringLiteral("max")};
    if (!accepted.contains(function))
        throw BrevastolError(QStringLiteral("“%@” is not an aggregate that can be worked out. Use sum, avg, min or max."),
                             {function});
    return reported(
        query.table, function, [&] { return uncountedAggregate(function, path, query); },
        [](const QVariant &) { return 1; });
}

QVariant DatabaseSession::uncountedAggregate(const QString &function, const QString &path, const Query &query)
{
    const auto compiled =
        QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::aggregate(function, path));
    const SQLiteValue result = m_connection->scalar(compiled.sql, compiled.bindings);
    const bool isSum = function == QLatin1String("sum");
    if (result.isNull())
        return isSum ? QVariant::fromValue<qint64>(0) : FieldCodec::nullObject();
    const std::optional<Field> field = fieldForPath(m_schema, query.table, path);
    if (!field) {
        if (const auto number = result.doubleValue())
            return *number;
        return QVariant();
    }
    if (isSum || function == QLatin1String("avg")) {
        const auto number = result.doubleValue();
        if (!number)
            return FieldCodec::nullObject();
        return isAmount(field) ? *number / FieldCodec::factor(*field) : *number;
    }
    return FieldCodec::javaScriptValue(result, *field);
}

QList<DatabaseSession::GroupedValue> DatabaseSession::groupedAggregate(AggregateFunction function,
                                                                       const std::optional<QString> &valuePath,
                                                                       const QString &groupPath, const Query &query)
{
    return reported(
        query.table, QStringLiteral("groupedAggregate"),
        [&] {
            QString word;
            std::optional<QString> path = valuePath;
            switch (function) {
            case AggregateFunction::sum:
                word = QStringLiteral("total");
                break;
            case AggregateFunction::count:
                word = QStringLiteral("count");
                path.reset();
                break;
            case AggregateFunction::average:
                word = QStringLiteral("avg");
                break;
            }
            const auto compiled =
                QueryCompiler::compile(query, m_schema, QueryCompiler::Selection::grouped(word, path, groupPath));
            const std::optional<Field> groupField = fieldForPath(m_schema, query.table, groupPath);
            const std::optional<Field> valueField =
                path ? fieldForPath(m_schema, query.table, *path) : std::optional<Field>();
            const double divisor =
                function != AggregateFunction::count && isAmount(valueField) ? FieldCodec::factor(*valueField) : 1.0;

            const auto statement = m_connection->prepare(compiled.sql);
            if (!compiled.bindings.isEmpty())
                statement->bind(compiled.bindings);
            QList<GroupedValue> groups;
            while (statement->step()) {
                const SQLiteRow row = statement->row();
                if (row.size() < 2)
                    continue;
                const SQLiteValue &group = row.at(0);
                QVariant category;
                // An empty group has no category, whatever its field.
                if (!group.isNull()) {
                    if (groupField)
                        category = FieldCodec::javaScriptValue(group, *groupField);
                    if (!category.isValid() || FieldCodec::isNullObject(category))
                        category = plainCategory(group);
                }
                groups.append(GroupedValue{category, row.at(1).doubleValue().value_or(0) / divisor});
            }
            return groups;
        },
        [](const QList<GroupedValue> &groups) { return groups.size(); });
}

// MARK: Locks and transactions

bool DatabaseSession::lock(const BrevastolRecord &)
{
    return true;
}

void DatabaseSession::unlock(const BrevastolRecord &) {}

std::optional<QString> DatabaseSession::lockHolder(const BrevastolRecord &)
{
    return std::nullopt;
}

void DatabaseSession::transaction(const std::function<void()> &body)
{
    bool began = false;
    try {
        m_connection->transaction([&] {
            began = true;
            m_journaling = true;
            ComputedFieldEngine *engine = computedFields();
            if (engine)
                engine->beginCollecting();
            try {
                body();
            } catch (...) {
                if (engine)
                    engine->stopCollecting();
                throw;
            }
            if (ComputedFieldEngine *flushing = computedFields())
                flushing->flush();
        });
    } catch (...) {
        // A refused nested transaction leaves the running one and its records alone.
        if (began) {
            m_journaling = false;
            undoJournal();
        }
        throw;
    }
    m_journaling = false;
    m_journal.clear();
}

} // namespace brevastol
