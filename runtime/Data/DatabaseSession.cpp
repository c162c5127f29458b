/*
 * Turns stored rows into shared live records and runs finds, queries, aggregates and transactions
 * over a RecordStore. Rows that are read end in materialise(), which looks in m_liveRecords first,
 * so a second read refreshes the object callers already hold. The table layouts in m_tables are
 * built once by the constructor and serve the later lookups. Computed fields come from an engine
 * made on first need; transaction() lets it collect work, flushes it while the transaction is
 * still open and undoes the journal on failure. Sessions are best made with make(), because
 * records take a weak pointer to their session.
 */
#include "Data/DatabaseSession.h"

#include "Data/ComputedFieldEngine.h"
#include "Data/Queries/EditDistance.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "Data/SQLiteRecordStore.h"
#include "SQLite/SQLiteConnection.h"
#include "Support/Check.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "SQLite/UUIDStorage.h"

#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <mutex>

namespace brevastol {

// Rows of different tables may carry the same id, so both parts of the key go into the hash.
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
    // The compiler throws for a path it cannot follow. Here that becomes no field, and the callers
    // fall back to reading the bare value.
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
    // The key is left out when there is no origin; fromJson() takes a missing key and a null
    // alike.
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
    // A missing key reads as undefined and so fails its type test, except for origin, which may be
    // absent. Anything that is not an object was read as an empty one above, hence the separate
    // test on json itself. Keys not named here are ignored.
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

namespace {

std::unique_ptr<RecordStore> storeOf(std::unique_ptr<SQLiteConnection> connection, const Schema &schema)
{
    // Checked here because a missing connection would otherwise be wrapped in a store that exists,
    // and the constructor's own test for a missing store would let it through.
    if (!connection)
        throw BrevastolError(QStringLiteral("The database is not open."));
    return std::make_unique<SQLiteRecordStore>(std::move(connection), schema);
}

} // namespace

// The schema is copied into the second argument, not moved: the order in which arguments are
// evaluated is not fixed, so a move could empty it before storeOf() has read it.
DatabaseSession::DatabaseSession(std::unique_ptr<SQLiteConnection> connection, Schema schema)
    : DatabaseSession(storeOf(std::move(connection), schema), schema)
{
}

DatabaseSession::DatabaseSession(std::unique_ptr<RecordStore> store, Schema schema)
    : m_store(std::move(store)), m_schema(std::move(schema))
{
    if (!m_store)
        throw BrevastolError(QStringLiteral("The database is not open."));
    // The data model is fixed for the session's life, so these are worked out once.
    for (const Table &table : m_schema.tables) {
        // When two tables share a name, the first one counts.
        if (m_tables.contains(table.name))
            continue;
        // The entry holds its own copy of the table. References given out by requireTable() point
        // into it, and columnsEntry() recognises a table by that address.
        TableColumns entry{table, Schema::allColumns(table)};
        for (const Field &field : std::as_const(entry.columns))
            entry.names.append(field.name);
        // This is -1 when the table has no id column, a case create() handles separately.
        entry.idAt = entry.names.lastIndexOf(QStringLiteral("id"));
        for (const Field &field : table.fields) {
            if (field.type == FieldType::image || field.type == FieldType::file)
                entry.files.append(field);
        }
        // System fields are left out, so a table whose only required columns are system fields
        // does not count as having any.
        const bool required = std::any_of(entry.columns.cbegin(), entry.columns.cend(), [](const Field &field) {
            return field.required && !Schema::systemFieldNames().contains(field.name);
        });
        // In a one-to-many relationship the foreign key lies on the B side: with Customer as
        // tableA and Order as tableB, it is Order that gets marked.
        const bool references =
            std::any_of(m_schema.relationships.cbegin(), m_schema.relationships.cend(), [&](const Relationship &each) {
                return each.kind == Relationship::Kind::oneToMany && each.tableB == table.name && each.foreignKeyField;
            });
        entry.checked = required || references;
        m_tables.insert(table.name, std::move(entry));
    }
    // Lets computedFields() answer at once, without asking for a maker, when the data model
    // computes nothing.
    m_hasComputedFields = std::any_of(m_schema.tables.cbegin(), m_schema.tables.cend(), [](const Table &table) {
        return std::any_of(table.fields.cbegin(), table.fields.cend(), [](const Field &f) { return f.isComputed(); });
    });
}

// Shared ownership matters here: weak_from_this() gives an empty pointer for a session that no
// shared_ptr owns, and its records would then find no session.
std::shared_ptr<DatabaseSession> DatabaseSession::make(std::unique_ptr<SQLiteConnection> connection, Schema schema)
{
    return std::make_shared<DatabaseSession>(std::move(connection), std::move(schema));
}

std::shared_ptr<DatabaseSession> DatabaseSession::make(std::unique_ptr<RecordStore> store, Schema schema)
{
    return std::make_shared<DatabaseSession>(std::move(store), std::move(schema));
}

// For work that needs SQLite itself. A store without a local connection makes this throw, so code
// meant for either kind of store should go through m_store.
SQLiteConnection &DatabaseSession::connection() const
{
    if (SQLiteConnection *local = m_store->localConnection())
        return *local;
    throw BrevastolError(QStringLiteral("The data is not kept on this computer, so this cannot be done here."), {},
                         QStringLiteral("connection"));
}

qint64 DatabaseSession::dataGeneration()
{
    // Both counts only grow, so their sum changes whenever either does.
    return m_writeGeneration + m_store->outsideChanges();
}

DatabaseSession::~DatabaseSession()
{
    // The engine refers back to this session: it goes before anything it could reach.
    m_installedComputedFields.reset();
    computedFieldsMaker = nullptr;
}

std::weak_ptr<RecordSession> DatabaseSession::weakSelf()
{
    // Records hold the session weakly, so a record that is still in use does not keep the session
    // and its store alive.
    return std::weak_ptr<RecordSession>(weak_from_this());
}

// MARK: Data updates

void DatabaseSession::finishDataUpdate()
{
    // The store is written first: if that throws, the update stays pending in this session too.
    m_store->finishDataUpdate(m_schema.version);
    m_pendingDataUpdate.reset();
}

QSet<QString> DatabaseSession::appliedDataUpdates()
{
    return m_store->appliedDataUpdates();
}

void DatabaseSession::markDataUpdateApplied(const QString &name)
{
    m_store->addAppliedDataUpdate(name);
}

// Records the version alone; unlike finishDataUpdate() it leaves m_pendingDataUpdate as it is, so
// steps on the way to the final version can be noted.
void DatabaseSession::setDataVersion(qint64 version)
{
    m_store->finishDataUpdate(version);
}

// An engine already installed is returned even when no table has computed fields. Otherwise one is
// made on first use, by the session's own maker if it is set and by the program-wide default if
// not. Null means there is nothing to compute; computed fields without any maker are an error.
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

// Works through the tables owed since opening, one at a time, and updates the stored list after
// each. A throw in the middle therefore loses only the table in progress: those finished before it
// are already off the list.
void DatabaseSession::recomputeStaleFields(const StaleProgress &progress, const std::shared_ptr<CancelToken> &cancelToken)
{
    ComputedFieldEngine *engine = computedFields();
    if (!engine)
        return;
    const CancelToken::Scope scope(cancelToken);
    // What is not finished stays owed in the file, for the next opening; a failure or a
    // cancellation is not tried again by this session.
    const QList<ComputationChanges::Work> work = std::exchange(m_staleComputations, {});
    for (qsizetype index = 0; index < work.size(); ++index) {
        CancelToken::checkHere();
        const ComputationChanges::Work &item = work[index];
        std::function<void(qint64, qint64)> tableProgress;
        // Without a listener the engine is given an empty function. The lambda refers to locals of
        // this loop, so it is valid only during the recomputeAll() call below.
        if (progress || cancelToken)
            tableProgress = [&](qint64 done, qint64 total) {
                if (progress)
                    progress(item.tableName, done, total);
                if (cancelToken)
                    cancelToken->report(done, total);
            };
        engine->recomputeAll(item.tableName, tableProgress);

        // Taken off the file's list only now that it is done.
        QList<ComputationChanges::Work> owed;
        bool readable = true;
        try {
            owed = m_store->staleComputations();
        } catch (const OperationCancelled &) {
            throw;
        } catch (const BrevastolError &) {
            // Opening read an unreadable list as every table; what is still owed of that is
            // the rest of this list.
            owed = work.mid(index + 1);
            readable = false;
        }
        // With A, B and C owed, finishing A leaves B and C to be written. A readable list that did
        // not name the table needs no write, while an unreadable one is always replaced, even if
        // nothing was removed.
        const qsizetype before = owed.size();
        owed.removeIf([&](const ComputationChanges::Work &w) { return w.tableName == item.tableName; });
        if (!readable || owed.size() != before)
            m_store->setStaleComputations(owed);
    }
    // Reached only when every table in the list went through, since any failure leaves by
    // exception. With nothing owed the snapshot is not looked at.
    if (!work.isEmpty())
        m_store->finishStaleComputations(m_schema);
}

namespace {

// The default maker is shared by all sessions of the program, so both setting and reading it take
// this lock.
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
    // Returns a copy, so the caller runs the maker after the lock has been released.
    return g_defaultMaker;
}

// Replaces whatever engine is installed. After a null one, the next computedFields() makes an
// engine again if the data model needs it.
void DatabaseSession::setComputedFields(std::shared_ptr<ComputedFieldEngine> engine)
{
    m_installedComputedFields = std::move(engine);
}

double DatabaseSession::clockReading()
{
    // A steady clock does not jump when the system time is set. Its starting point is arbitrary,
    // so only the difference between two readings means anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DatabaseSession::report(const QString &table, const QString &kind, qint64 rows, double seconds)
{
    // Leaves before the report is built, so without an observer the script location is not asked
    // for either.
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
    // Gives for example Customer/3F2504E0-4F89-41D3-9A0C-0305E82C3301: no braces, and the id in
    // capitals whatever its source.
    return tableName + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper();
}

void DatabaseSession::remember(const RecordPointer &record)
{
    if (!record)
        return;
    // Only a weak pointer is kept, so remembering a record does not keep it alive. An earlier
    // entry for the same table and id is replaced.
    liveSlot(record->tableName(), record->id()) = record;
}

// Finds the entry or makes an empty one. The reference points into the hash, so it must be used
// before anything else is added or removed; pruning comes before the lookup for the same reason.
std::weak_ptr<BrevastolRecord> &DatabaseSession::liveSlot(const QString &tableName, const QUuid &id)
{
    if (m_liveRecords.size() >= m_pruneAt) {
        // A long-running server would otherwise keep one dead entry per row it ever read.
        m_liveRecords.removeIf([](const auto &entry) { return entry.value().expired(); });
        // If 3000 entries survive, the next pruning waits for 6000; if 100 survive, it waits for
        // 1024. Doubling keeps a session with many live records from scanning them all on each
        // insertion.
        m_pruneAt = std::max<qsizetype>(1024, m_liveRecords.size() * 2);
    }
    return m_liveRecords[LiveKey{tableName, id}];
}

void DatabaseSession::forget(const BrevastolRecord &record)
{
    m_liveRecords.remove(LiveKey{record.tableName(), record.id()});
}

qsizetype DatabaseSession::liveRecordCount()
{
    // Dead entries are dropped first, since the size alone would count them too.
    m_liveRecords.removeIf([](const auto &entry) { return entry.value().expired(); });
    return m_liveRecords.size();
}

RecordPointer DatabaseSession::liveRecord(const QString &tableName, const QUuid &id)
{
    const auto found = m_liveRecords.constFind(LiveKey{tableName, id});
    if (found == m_liveRecords.constEnd())
        return nullptr;
    // Gives null as well when the entry is there but its record has been destroyed. The record may
    // be marked deleted, which callers have to test themselves.
    return found->lock();
}

// MARK: Creating and finding

const QList<Field> &DatabaseSession::columnsOf(const Table &table) const
{
    // The result of the lookup is not tested, so the table must be one of this session's data
    // model.
    return m_tables.find(table.name)->columns;
}

const DatabaseSession::TableColumns *DatabaseSession::columnsEntry(const Table &table) const
{
    const auto found = m_tables.constFind(table.name);
    // Compares addresses, not contents: only the table object held in m_tables, as requireTable()
    // returns it, gets its entry. A copy of it or a table from elsewhere gets null, even under the
    // same name.
    return found == m_tables.constEnd() || &found->table != &table ? nullptr : &*found;
}

const Table &DatabaseSession::requireTable(const QString &name) const
{
    // A table managed by a relationship is treated as unknown, so it cannot be reached by name
    // here, and the hint below is drawn from the visible tables only.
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

// Makes the record in memory only; no row is written here. It starts with every column null except
// the id, which is chosen now so that the record can be referred to before it is saved.
RecordPointer DatabaseSession::create(const QString &tableName)
{
    const Table &table = requireTable(tableName);
    const QUuid id = UUIDStorage::newId();
    // Named by the table's own list of names, which the insert of the record shares.
    const TableColumns &entry = *m_tables.constFind(table.name);
    SQLiteRow row(entry.names.size(), SQLiteValue::null());
    // Names and row run in parallel: for the columns id and name the row is the new id followed by
    // null. Without an id column the id is added by name further down.
    if (entry.idAt >= 0)
        row[entry.idAt] = UUIDStorage::value(id);
    RecordValues values(entry.names, std::move(row));
    if (entry.idAt < 0)
        values.insert(QStringLiteral("id"), UUIDStorage::value(id));
    auto record = std::make_shared<BrevastolRecord>(tableName, id, std::move(values), true, weakSelf());
    // Remembered before the callback runs, so that a lookup by id from inside it finds this same
    // object.
    remember(record);
    if (recordCreated)
        recordCreated(record);
    return record;
}

// Answers whether there was anything to discard. A deleted record is left as it is, and a new one
// is only taken out of the live records, because it has no row to read back.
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
    // This has to come before the reading: materialise() keeps the held value of any column still
    // marked as changed.
    record.changedColumns.clear();
    try {
        // The result is not needed. The record is found among the live ones, so reading its row
        // puts the stored values back into this very object.
        uncountedFind(record.tableName(), record.id());
    } catch (const BrevastolError &) {
        // The edits are gone either way; the record keeps the values it held.
    }
    return true;
}

RecordPointer DatabaseSession::find(const QString &tableName, const QUuid &id)
{
    // A live record is returned without going to the store, unsaved edits included. One marked
    // deleted is passed over and the store is asked instead.
    if (RecordPointer live = liveRecord(tableName, id); live && !live->isDeleted)
        return live;
    return reported(
        tableName, QStringLiteral("find"), [&] { return uncountedFind(tableName, id); },
        [](const RecordPointer &found) { return found ? 1 : 0; });
}

// Goes to the store even when the record is live, which is what discardChanges() needs. The first
// line is there for its error on an unknown table. When the store hands over no row, the result is
// null.
RecordPointer DatabaseSession::uncountedFind(const QString &tableName, const QUuid &id)
{
    requireTable(tableName);
    CancelToken::checkHere();
    RecordPointer record;
    m_store->find(tableName, id, [&](const QStringList &columns, const SQLiteRow &row) {
        record = materialise(tableName, columns, row);
    });
    return record;
}

RecordPointer DatabaseSession::find(const QString &tableName, const QString &identifierText)
{
    // Text that is no identifier is an error, whereas a proper identifier without a row simply
    // gives null.
    const auto id = UUIDStorage::uuidFromText(identifierText);
    if (!id)
        throw BrevastolError(
            QStringLiteral("“%@” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”."),
            {identifierText});
    return find(tableName, *id);
}

RecordValues DatabaseSession::rowValues(const QStringList &columns, const SQLiteRow &row)
{
    // Both lists are shared, not copied: the statement fills a fresh row buffer for its
    // next row once a record holds this one.
    return RecordValues(columns, row);
}

// The one place where a stored row becomes a record. A live record with the same table and id is
// refreshed and returned; otherwise a new one takes the slot.
RecordPointer DatabaseSession::materialise(const QString &tableName, const QStringList &columns, const SQLiteRow &row)
{
    RecordValues values = rowValues(columns, row);

    const auto idValue = values.constFind(QStringLiteral("id"));
    const std::optional<QUuid> id =
        idValue == values.constEnd() ? std::nullopt : UUIDStorage::uuid(*idValue);
    // A row without a readable id cannot be matched to a live record. It gets a made-up id and is
    // not remembered, so reading it again gives another object.
    if (!id)
        return std::make_shared<BrevastolRecord>(tableName, UUIDStorage::newId(), std::move(values), false, weakSelf());

    // One look into the live records finds the record or makes its place.
    std::weak_ptr<BrevastolRecord> &slot = liveSlot(tableName, *id);
    if (RecordPointer live = slot.lock(); live && !live->isDeleted) {
        // Unsaved edits win over what was read.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // If the name was edited to Ann and the row says Bob, Ann stays, while an unedited
            // phone number is overwritten. Columns absent from the row keep what they held.
            if (!live->changedColumns.contains(it.key()))
                live->values.insert(it.key(), it.value());
        }
        return live;
    }
    auto record = std::make_shared<BrevastolRecord>(tableName, *id, std::move(values), false, weakSelf());
    // The slot is still the reference from above, so nothing between the two may add to or remove
    // from m_liveRecords. It also takes over from a record that was marked deleted.
    slot = record;
    return record;
}

// MARK: Queries, counts and aggregates

QList<RecordPointer> DatabaseSession::records(const Query &query)
{
    return reported(
        query.table, QStringLiteral("records"),
        [&] {
            CancelToken::checkHere();
            QList<RecordPointer> found;
            m_store->records(query, [&](const QStringList &columns, const SQLiteRow &row) {
                found.append(materialise(query.table, columns, row));
            });
            return found;
        },
        [](const QList<RecordPointer> &found) { return found.size(); });
}

qint64 DatabaseSession::count(const Query &query)
{
    return reported(
        query.table, QStringLiteral("count"),
        [&] {
            CancelToken::checkHere();
            return m_store->count(query);
        },
        [](qint64) { return 1; });
}

QVariant DatabaseSession::aggregate(const QString &function, const QString &path, const Query &query)
{
    static const QStringList accepted{QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("min"),
                                      QStringLiteral("max")};
    // The name is passed to the store as text, so anything outside the four, including other
    // capitalisation, is turned away first.
    if (!accepted.contains(function))
        throw BrevastolError(QStringLiteral("“%@” is not an aggregate that can be worked out. Use sum, avg, min or max."),
                             {function});
    return reported(
        query.table, function, [&] { return uncountedAggregate(function, path, query); },
        [](const QVariant &) { return 1; });
}

QVariant DatabaseSession::uncountedAggregate(const QString &function, const QString &path, const Query &query)
{
    CancelToken::checkHere();
    const SQLiteValue result = m_store->aggregate(function, path, query);
    const bool isSum = function == QLatin1String("sum");
    // Nothing to work on gives 0 for a sum but the null object for avg, min and max.
    if (result.isNull())
        return isSum ? QVariant::fromValue<qint64>(0) : FieldCodec::nullObject();
    const std::optional<Field> field = fieldForPath(m_schema, query.table, path);
    // Without a known field only a number can be passed on as it is; other results become an
    // invalid value.
    if (!field) {
        if (const auto number = result.doubleValue())
            return *number;
        return QVariant();
    }
    if (isSum || function == QLatin1String("avg")) {
        const auto number = result.doubleValue();
        if (!number)
            return FieldCodec::nullObject();
        // Amounts are stored multiplied by the field's factor: with a factor of 100, a stored sum
        // of 1234 becomes 12.34. Results of min and max are single stored values and are left to
        // the codec below.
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
                // Counting needs no value column, so a path that was given is dropped here and
                // plays no part in the scaling either.
                path.reset();
                break;
            case AggregateFunction::average:
                word = QStringLiteral("avg");
                break;
            }
            CancelToken::checkHere();
            const QList<RecordStore::Group> stored = m_store->groupedAggregate(word, path, groupPath, query);
            const std::optional<Field> groupField = fieldForPath(m_schema, query.table, groupPath);
            const std::optional<Field> valueField =
                path ? fieldForPath(m_schema, query.table, *path) : std::optional<Field>();
            // A count must not be scaled even if it comes with an amount field. For an amount with
            // a factor of 100 a figure of 250000 is divided to 2500; all other figures are divided
            // by 1.
            const double divisor =
                function != AggregateFunction::count && isAmount(valueField) ? FieldCodec::factor(*valueField) : 1.0;

            QList<GroupedValue> groups;
            groups.reserve(stored.size());
            for (const auto &[group, figure] : stored) {
                QVariant category;
                // An empty group has no category, whatever its field.
                if (!group.isNull()) {
                    if (groupField)
                        category = FieldCodec::javaScriptValue(group, *groupField);
                    // Also the way out when the field is known but cannot make a value of what is
                    // stored: the category then shows the plain text, not an empty one.
                    if (!category.isValid() || FieldCodec::isNullObject(category))
                        category = plainCategory(group);
                }
                groups.append(GroupedValue{category, figure / divisor});
            }
            return groups;
        },
        [](const QList<GroupedValue> &groups) { return groups.size(); });
}

// MARK: Locks and transactions

bool DatabaseSession::lock(const BrevastolRecord &record)
{
    return m_store->lock(record.tableName(), record.id());
}

void DatabaseSession::unlock(const BrevastolRecord &record)
{
    m_store->unlock(record.tableName(), record.id());
}

std::optional<QString> DatabaseSession::lockHolder(const BrevastolRecord &record)
{
    return m_store->lockHolder(record.tableName(), record.id());
}

void DatabaseSession::savepoint(const std::function<void()> &body)
{
    // Passed straight to the store: unlike transaction(), it neither starts the journal nor makes
    // the engine collect.
    m_store->savepoint(body);
}

// Runs the body in a store transaction while the journal is on and stale parents are queued.
// Parents are worked out after the body but before the store's transaction ends, so their saves
// stand or fall with it. Any exception, from the body, the flush or the store, is passed on to the
// caller.
void DatabaseSession::transaction(const std::function<void()> &body)
{
    bool began = false;
    try {
        m_store->transaction([&] {
            // Set first thing inside, so the outer handler can tell a transaction that started
            // from one the store refused to begin.
            began = true;
            BREVASTOL_CHECK(!m_journaling && m_journal.isEmpty(),
                            "a transaction began while the changes of another one were still kept");
            m_journaling = true;
            ComputedFieldEngine *engine = computedFields();
            if (engine)
                engine->beginCollecting();
            try {
                body();
            } catch (...) {
                // The queued work is not run when the body failed; collecting is merely switched
                // off before the error travels on.
                if (engine)
                    engine->stopCollecting();
                throw;
            }
            // Asked for again because the body may have installed another engine in the meantime.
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
    // Reached only after the store's transaction returned without an error. Until then the journal
    // has to be kept, since a failure at the very end still needs it to undo the records.
    m_journaling = false;
    m_journal.clear();
}

} // namespace brevastol
