/*
 * Works out the computed fields of records, either by running a JavaScript expression over the
 * record's other columns or by an aggregate query over its child records. compute takes the fields
 * in dependency order from known, sends each through work to evaluate or measure, and stores the
 * result in the record. When a child changes, staleParents finds the parents to save again: at
 * once through recompute, or, between beginCollecting and flush, through a queue that holds each
 * parent once. recomputeAll does the same work for a whole table inside one transaction. Table
 * orders, compiled functions and name checks are cached between calls.
 */
#include "Scripting/ComputedFields.h"

#include "Data/BrevastolRecord.h"
#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Schema/ComputationOrder.h"
#include "Schema/Schema.h"
#include "Schema/TextComparison.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptString.h"
#include "SQLite/UUIDStorage.h"

#include <QRegularExpression>
#include <QStringList>
#include <JavaScriptCore/JavaScript.h>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

const QString computedGlobal = QStringLiteral("__computed");

// A key may be held as a 16-byte blob or as text; a value of another kind, null included, refers
// to no record.
std::optional<QUuid> referencedId(const SQLiteValue &value)
{
    if (value.kind() == SQLiteValue::Kind::blob && value.asBlob().size() == 16)
        return UUIDStorage::uuid(value);
    if (value.kind() == SQLiteValue::Kind::text)
        return UUIDStorage::uuidFromText(value.asText());
    return std::nullopt;
}

// Looks only at floating-point values. Text, integers and an invalid variant give false and are
// left to the other checks.
bool isNonFinite(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Double)
        return !std::isfinite(value.toDouble());
    if (type == QMetaType::Float)
        return !std::isfinite(value.toFloat());
    return false;
}

// An absent value stays absent rather than becoming a box around an invalid variant.
std::optional<SendableBox> conditionValue(const std::optional<FieldComputation::Condition::Value> &value)
{
    if (!value)
        return std::nullopt;
    return std::visit([](const auto &payload) { return SendableBox(QVariant::fromValue(payload)); }, value->payload);
}

} // namespace

ComputedFields::ComputedFields(DatabaseSession &session, std::unique_ptr<ScriptContext> script)
    : m_session(session), m_script(std::move(script))
{
    // A null script is replaced, so the other methods can use m_script without checking it.
    if (!m_script)
        m_script = std::make_unique<ScriptContext>();
}

std::shared_ptr<ComputedFields> ComputedFields::make(DatabaseSession &session)
{
    return std::make_shared<ComputedFields>(session, std::make_unique<ScriptContext>());
}

void ComputedFields::installAsDefault()
{
    DatabaseSession::setDefaultComputedFieldsMaker(
        [](DatabaseSession &session) -> std::shared_ptr<ComputedFieldEngine> { return make(session); });
}

ComputedFields::~ComputedFields() = default;

// MARK: Working a record out

void ComputedFields::compute(BrevastolRecord &record, const Table &table)
{
    // Held as a copy, because evaluate calls known again while the loop below is running, and that
    // call may replace the cached entry. No order means that the fields form a circle.
    const std::optional<QList<Field>> ordered = known(table).order;
    if (!ordered) {
        // Composed from its parts: the names are not placeholders of the sentence.
        const QString sentence = QStringLiteral("The computed fields of “") + table.name
            + QStringLiteral("” depend on each other in a circle: ")
            + ComputationOrder::cycle(table).join(QStringLiteral(", ")) + QLatin1Char('.');
        throw BrevastolError(sentence);
    }
    for (const Field &field : *ordered) {
        if (!field.computation)
            continue;
        const QVariant value = work(*field.computation, record, table, field);
        // Stored at once, because later fields read it from the record: with net = price * amount
        // and gross = net * 1.2, gross needs the net just worked out.
        record.setStoredValue(storedForm(value, field, table), field.name);
        // Thrown only after the null has been stored, so the record does not keep an outdated
        // number. The fields after this one are not worked out.
        if (isNotANumber(value))
            throw notANumber(field);
    }
}

SQLiteValue ComputedFields::storedForm(const QVariant &value, const Field &field, const Table &table)
{
    // Infinity and NaN become null here, as do a missing result and a null object; the other
    // values go through the field's codec.
    if (!value.isValid() || FieldCodec::isNullObject(value) || isNonFinite(value))
        return SQLiteValue::null();
    return FieldCodec::storageValue(value, field, table.name);
}

bool ComputedFields::isNotANumber(const QVariant &value)
{
    return isNonFinite(value);
}

BrevastolError ComputedFields::notANumber(const Field &field)
{
    return BrevastolError(
        QStringLiteral("“%@” worked out to something that is not a number (a division by zero?), so it was left empty."),
        {field.name});
}

BrevastolError ComputedFields::notWorkedOut(const Field &field, const QString &expression, const BrevastolError &error)
{
    return BrevastolError(QStringLiteral("“%@” could not be worked out: %@"), {field.name, error.message()}, expression);
}

ComputedFields::KnownOrder &ComputedFields::known(const Table &table)
{
    // The whole table definition is compared, not just its name. A changed table gets a new entry
    // without compiled functions, so none built for the old columns is used. Use the reference
    // only until the next call, which may insert.
    auto found = m_orders.find(table.name);
    if (found == m_orders.end() || !(found->table == table))
        found = m_orders.insert(table.name, KnownOrder{table, ComputationOrder::order(table), Schema::allColumns(table)});
    return *found;
}

ComputedFields::PreviewResult ComputedFields::preview(const FieldComputation &computation, BrevastolRecord &record,
                                                      const Field &field, const Table &table)
{
    // Nothing is stored and these errors are returned as the result instead of thrown. A result
    // that is not finite is handed back unchanged, unlike in compute.
    try {
        return work(computation, record, table, field);
    } catch (const BrevastolError &error) {
        return error;
    } catch (const std::exception &other) {
        return BrevastolError(QString::fromUtf8(other.what()));
    }
}

QVariant ComputedFields::work(const FieldComputation &computation, BrevastolRecord &record, const Table &table,
                              const Field &field)
{
    // The source holds either the text of an expression or an aggregate; only the expression needs
    // the field, for its name and to leave it out of its own inputs.
    if (const auto *expression = std::get_if<QString>(&computation.source))
        return evaluate(*expression, record, table, field);
    return measure(std::get<FieldComputation::Aggregate>(computation.source), record, table);
}

bool ComputedFields::isBindable(const QString &name)
{
    // The answer depends on the name alone, so one cache serves the columns of all tables.
    if (const auto known = m_bindable.constFind(name); known != m_bindable.constEnd())
        return *known;
    // Only a plain identifier is put into the script text, and only where the engine
    // accepts it as the name of a constant: reserved words such as class stay out.
    static const QRegularExpression identifier(
        QStringLiteral(R"(^[\p{L}\p{Nl}_$][\p{L}\p{Nl}\p{Mn}\p{Mc}\p{Nd}\p{Pc}_$]*$)"));
    // The argument's own name is refused, because a constant of that name would clash with the
    // parameter that the other constants are read from.
    bool bindable = name != computedGlobal && identifier.match(name).hasMatch();
    if (bindable) {
        // The text is only parsed, never run. A name such as "class" passes the pattern but fails
        // here.
        const ScriptString probe(QStringLiteral("(function() { const ") + name + QStringLiteral(" = 0; })"));
        bindable = JSCheckScriptSyntax(m_script->context(), probe.get(), nullptr, 1, nullptr);
    }
    m_bindable.insert(name, bindable);
    return bindable;
}

// Builds and caches the function for one field. For total = price * amount, the function holds
// "const price = __computed.price;", a like line for amount, and then "return (price * amount);".
// The columns are passed in at each call, so one function serves all records of the table.
ScriptValue ComputedFields::expressionFunction(KnownOrder &order, const QString &expression, const Table &table,
                                               const Field &field)
{
    // The expression is compared as well as the field name, because preview may try another
    // expression for the same field. The newer function then takes the older one's place.
    if (const auto made = order.functions.constFind(field.name);
        made != order.functions.constEnd() && made->first == expression)
        return made->second;
    // Every other column reaches the expression through the argument __computed, and as a
    // constant of its own name wherever that name can be one; a column such as
    // "unit price" or "class" is read as __computed["unit price"].
    QString prelude;
    for (const Field &column : std::as_const(order.columns)) {
        // The field itself gets no constant, and evaluate leaves it out of the argument too, so an
        // expression cannot build on its own previous result.
        if (column.name != field.name && isBindable(column.name))
            prelude += QStringLiteral("const ") + column.name + QStringLiteral(" = __computed.") + column.name
                + QStringLiteral(";\n");
    }
    // The closing parenthesis goes on a line of its own, so that an expression ending in
    // a // comment still closes.
    const QString source = QStringLiteral("(function(__computed) {\n") + prelude + QStringLiteral("return (") + expression
        + QStringLiteral("\n);\n})");
    // For a field total of a table orders this gives "computed/orders.total.js", the source name
    // handed to the script context.
    const QString name = QStringLiteral("computed/") + table.name + QLatin1Char('.') + field.name + QStringLiteral(".js");
    const ScriptValue function = m_script->evaluate(source, name);
    order.functions.insert(field.name, {expression, function});
    return function;
}

QVariant ComputedFields::evaluate(const QString &expression, BrevastolRecord &record, const Table &table,
                                  const Field &field)
{
    // Covers building the function as well as calling it, so an error raised in either step is
    // reported with the field's name and the expression.
    try {
        KnownOrder &order = known(table);
        const ScriptValue function = expressionFunction(order, expression, table, field);
        QVariantMap columns;
        for (const Field &column : std::as_const(order.columns)) {
            if (column.name == field.name)
                continue;
            // A column without a value is passed as a null object instead of being left out, so
            // its key is present in the argument.
            const QVariant value = FieldCodec::javaScriptValue(record.storedValue(column.name), column);
            columns.insert(column.name, value.isValid() ? value : FieldCodec::nullObject());
        }
        return m_script->call(function, {QVariant(columns)}).toVariant();
    } catch (const BrevastolError &error) {
        throw notWorkedOut(field, expression, error);
    } catch (const ScriptContext::ThrownValue &thrown) {
        // Reading the result ran script that threw (a getter of the object it gave).
        throw notWorkedOut(field, expression, ScriptContext::errorFromThrownValue(m_script->context(), thrown.value.value()));
    }
}

// Finds the field in the table from that holds the key of the table to, where to is the one side
// (tableA) and from the many side (tableB). The first matching relationship decides; if it names
// no key field, the result is empty as well.
std::optional<QString> ComputedFields::foreignKeyPointingBack(const QString &from, const QString &to) const
{
    for (const Relationship &relationship : m_session.schema().relationships) {
        if (relationship.kind == Relationship::Kind::oneToMany && sameText(relationship.tableB, from)
            && sameText(relationship.tableA, to))
            return relationship.foreignKeyField;
    }
    return std::nullopt;
}

QVariant ComputedFields::measure(const FieldComputation::Aggregate &aggregate, BrevastolRecord &record,
                                 const Table &table)
{
    const Schema &schema = m_session.schema();
    const std::optional<RelationshipStep> step = schema.relationshipStep(table.name, aggregate.relationship);
    if (!step)
        throw BrevastolError(QStringLiteral("“%@” has no relationship called “%@”."), {table.name, aggregate.relationship});
    // The relationship may have been named from this table's side, but the children can only be
    // selected through a key of their own that leads back here.
    const std::optional<QString> foreignKey = foreignKeyPointingBack(step->targetTable, table.name);
    if (!foreignKey)
        throw BrevastolError(
            QStringLiteral("“%@” does not lead to records that point back at “%@”, so it cannot be summed up."),
            {aggregate.relationship, table.name});

    Query query(step->targetTable);
    // Limits the query to the children of this record; the aggregate's own conditions are added to
    // this one.
    query.conditions.append(QueryCondition::comparison(
        *foreignKey, QueryOperator::equals, SendableBox(QVariant::fromValue(RecordReference(table.name, record.id())))));
    for (const FieldComputation::Condition &condition : aggregate.conditions) {
        const std::optional<QueryOperator> operation = QueryOperator::fromRawValue(condition.comparison);
        if (!operation)
            continue;
        query.conditions.append(QueryCondition::comparison(condition.path, *operation, conditionValue(condition.value)));
    }

    using Function = FieldComputation::Aggregate::Function;
    // Counting needs no field, so it is settled before the check for one.
    if (aggregate.function == Function::count)
        return QVariant::fromValue<qint64>(m_session.count(query));
    // An invalid result, which storedForm turns into null.
    if (!aggregate.field)
        return QVariant();
    QString function;
    switch (aggregate.function) {
    case Function::sum:
        function = QStringLiteral("sum");
        break;
    case Function::average:
        function = QStringLiteral("avg");
        break;
    case Function::minimum:
        function = QStringLiteral("min");
        break;
    case Function::maximum:
    // Listed so that the switch names each function; a count has already returned above.
    case Function::count:
        function = QStringLiteral("max");
        break;
    }
    return m_session.aggregate(function, *aggregate.field, query);
}

// MARK: Parents

void ComputedFields::parentsBecameStale(BrevastolRecord &record, const QList<RecordReference> &formerParents)
{
    // Passes a lookup instead of the values themselves. The pointer it gives leads into the
    // record's own values and is null for a field the record does not hold.
    staleParents(
        record.tableName(),
        [&](const QString &name) -> const SQLiteValue * {
            const auto held = record.values.constFind(name);
            return held == record.values.constEnd() ? nullptr : &*held;
        },
        formerParents);
}

void ComputedFields::staleParents(const QString &tableName,
                                  const std::function<const SQLiteValue *(const QString &)> &valueOf,
                                  const QList<RecordReference> &formerParents)
{
    const Schema &schema = m_session.schema();
    const QStringList affected = ComputationOrder::tablesAffected(tableName, schema);
    if (affected.isEmpty())
        return;
    QList<RecordReference> parents;
    for (const QString &parentTable : affected) {
        for (const Relationship &relationship : schema.relationships) {
            if (relationship.kind != Relationship::Kind::oneToMany || !sameText(relationship.tableB, tableName)
                || !sameText(relationship.tableA, parentTable))
                continue;
            if (relationship.foreignKeyField) {
                // A field that is absent and one that holds no usable id are treated alike: no
                // current parent is added.
                const SQLiteValue *reference = valueOf(*relationship.foreignKeyField);
                if (const auto id = reference ? referencedId(*reference) : std::nullopt)
                    parents.append(RecordReference(parentTable, *id));
            }
            // Only the first relationship between the two tables counts, the same one
            // foreignKeyPointingBack picks for measure. The parents marked here are thus found
            // through the key by which the children are summed up.
            break;
        }
        // A child that moved away, or was deleted, is no longer counted by the parent it
        // had: that parent is stale as well.
        for (const RecordReference &former : formerParents) {
            // A child that stayed with its parent shows up both by its current key and among the
            // former parents; the check keeps that parent from being saved twice.
            if (sameText(former.tableName, parentTable) && !parents.contains(RecordReference(parentTable, former.id)))
                parents.append(RecordReference(parentTable, former.id));
        }
    }
    for (const RecordReference &parent : std::as_const(parents)) {
        // While collecting, three changed children of one parent leave a single queued id and so
        // cost one later save instead of three.
        if (m_isCollecting)
            queue(parent.tableName, parent.id);
        else
            recompute(parent.tableName, {parent.id});
    }
}

void ComputedFields::recompute(const QString &tableName, const QList<QUuid> &ids)
{
    // A table that the schema does not have is passed over, as is an id for which no record is
    // found.
    if (!m_session.schema().table(tableName))
        return;
    for (const QUuid &id : ids) {
        // The save works the record out before it writes anything, and writes only
        // when a value changed.
        if (const RecordPointer record = m_session.find(tableName, id))
            m_session.save(record);
    }
}

// MARK: Collecting

void ComputedFields::queue(const QString &tableName, const QUuid &id)
{
    // The set answers quickly whether an id is already waiting, while the list keeps the order in
    // which ids arrived.
    QSet<QUuid> &seen = m_pendingSeen[tableName];
    if (seen.contains(id))
        return;
    seen.insert(id);
    // Has to come before the append below, which creates the table's entry and would make this
    // test fail. The table would then be missing from the list that flush walks.
    if (!m_pending.contains(tableName))
        m_pendingTables.append(tableName);
    m_pending[tableName].append(id);
}

qsizetype ComputedFields::pendingCount() const
{
    qsizetype count = 0;
    for (const QList<QUuid> &ids : m_pending)
        count += ids.size();
    return count;
}

void ComputedFields::beginCollecting()
{
    m_isCollecting = true;
}

void ComputedFields::stopCollecting()
{
    // Leaves the queue as it is: ids collected so far wait for the next flush.
    m_isCollecting = false;
}

void ComputedFields::flush()
{
    // Switched off first, so that parents which become stale during the saves below are worked out
    // at once instead of joining the queue being emptied.
    m_isCollecting = false;
    // The queue is moved out before any record is saved, so a nested call finds it empty and does
    // not repeat this work. If a save throws, the ids not yet reached are no longer queued.
    const QList<QString> tables = std::exchange(m_pendingTables, {});
    const QHash<QString, QList<QUuid>> pending = std::exchange(m_pending, {});
    m_pendingSeen.clear();
    // Tables are taken in the order in which they were first queued, which the hash alone would
    // not preserve.
    for (const QString &tableName : tables)
        recompute(tableName, pending.value(tableName));
}

// MARK: Whole tables

void ComputedFields::recomputeAll(const QString &tableName, const std::function<void(qint64, qint64)> &progress)
{
    const std::optional<Table> table = m_session.schema().table(tableName);
    // Without a computed field there is nothing to refresh, so no record is read.
    if (!table || std::none_of(table->fields.cbegin(), table->fields.cend(), [](const Field &f) { return f.isComputed(); }))
        return;
    const qint64 total = m_session.count(Query(tableName));
    if (total < 1)
        return;
    // The count was taken before the transaction and serves both ways of working as the total for
    // progress.
    m_session.transaction([&] {
        if (worksInPages(*table, known(*table)))
            recomputeRows(*table, total, progress);
        else
            recomputeRecords(tableName, total, progress);
    });
}

void ComputedFields::recomputeRecords(const QString &tableName, qint64 total,
                                      const std::function<void(qint64, qint64)> &progress)
{
    qint64 done = 0;
    // The id of the last record handled; unset until the first page is done.
    std::optional<QUuid> last;
    while (true) {
        const QList<RecordPointer> records = m_session.records(pageAfter(tableName, last));
        if (records.isEmpty())
            break;
        for (const RecordPointer &record : records)
            m_session.save(record);
        done += records.size();
        last = records.last()->id();
        if (progress)
            progress(done, total);
        // Saves asking for a final empty page. With 5 records and pages of 2, done goes 2, 4, 5
        // and the loop ends after the third page; the empty-page check above covers a table that
        // holds fewer records than were counted.
        if (done >= total)
            break;
    }
}

Query ComputedFields::pageAfter(const QString &tableName, const std::optional<QUuid> &last)
{
    // By key, not by offset: each page starts where the last one ended.
    Query page(tableName);
    // Strictly greater, so the last record of one page does not open the next. Without a last id
    // the page starts at the beginning.
    if (last)
        page.conditions.append(QueryCondition::comparison(QStringLiteral("id"), QueryOperator::greaterThan,
                                                          SendableBox(QVariant::fromValue(RecordReference(tableName, *last)))));
    // The order has to be by id, the same column the condition compares; in another order pages
    // would skip or repeat records.
    return page.ordered(QStringLiteral("id")).limited(pageSize);
}

} // namespace brevastol
