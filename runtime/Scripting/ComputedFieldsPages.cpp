// Working every record of a table out again a page of rows at a time, as part of the
// computed-field engine: each expression runs in one script call per page over plain
// column values, and the rows that no record stands for are saved as rows.
#include "Scripting/ComputedFields.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Schema/ComputationOrder.h"
#include "Schema/Schema.h"
#include "Schema/TextComparison.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "SQLite/UUIDStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <JavaScriptCore/JavaScript.h>
#include <algorithm>
#include <array>

namespace brevastol {

namespace {

const QString idColumn = QStringLiteral("id");

// An expression that holds one of these can reach columns it does not name: through the
// argument object, a direct eval, a caller's arguments, or a name spelt with escapes.
bool readsEveryColumn(const QString &expression)
{
    static const QStringList ways{QStringLiteral("__computed"), QStringLiteral("arguments"), QStringLiteral("eval"),
                                  QStringLiteral("caller"), QStringLiteral("\\")};
    return std::any_of(ways.cbegin(), ways.cend(), [&](const QString &way) { return expression.contains(way); });
}

// The text as a script string literal.
QString scriptString(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

bool holdsFiles(const Field &field)
{
    return field.type == FieldType::image || field.type == FieldType::file;
}

} // namespace

struct ComputedFields::Page {
    QStringList columns;
    QList<SQLiteRow> rows;
    // For each row, the indexes of the columns whose values changed.
    QList<QList<qsizetype>> changed;
    // Rows saved through their record (a live record stands for them), as they were read.
    QHash<qsizetype, SQLiteRow> throughRecords;
};

QList<Field> ComputedFields::pageColumns(const KnownOrder &order, const QString &expression, const Field &field)
{
    const bool everything = readsEveryColumn(expression);
    QList<Field> columns;
    for (const Field &column : order.columns) {
        if (column.name != field.name && (everything || (expression.contains(column.name) && isBindable(column.name))))
            columns.append(column);
    }
    // In the order the record's own map of columns gives them to an expression.
    std::sort(columns.begin(), columns.end(), [](const Field &a, const Field &b) { return a.name < b.name; });
    return columns;
}

bool ComputedFields::worksInPages(const Table &table, const KnownOrder &order)
{
    if (!order.order || m_session.savesRowsThroughRecords(table.name))
        return false;
    for (const Field &field : *order.order) {
        if (!field.computation)
            continue;
        // An aggregate is a query of its own for every record whatever the script costs.
        const auto *expression = std::get_if<QString>(&field.computation->source);
        if (!expression || holdsFiles(field))
            return false;
        // A computed foreign key would move the record to other parents.
        for (const Relationship &relationship : m_session.schema().relationships) {
            if (relationship.foreignKeyField && *relationship.foreignKeyField == field.name
                && sameText(relationship.tableB, table.name))
                return false;
        }
        // File contents are not part of a row as read.
        const QList<Field> columns = pageColumns(order, *expression, field);
        if (std::any_of(columns.cbegin(), columns.cend(), holdsFiles))
            return false;
    }
    return true;
}

void ComputedFields::recomputeRows(const Table &table, qint64 total, const std::function<void(qint64, qint64)> &progress)
{
    qint64 done = 0;
    std::optional<QUuid> last;
    bool wroteRows = false;
    while (true) {
        Page page;
        m_session.storedRows(pageAfter(table.name, last), [&](const QStringList &columns, const SQLiteRow &row) {
            if (page.columns.isEmpty())
                page.columns = columns;
            page.rows.append(row);
        });
        if (page.rows.isEmpty())
            break;
        const qsizetype idIndex = page.columns.indexOf(idColumn);
        last = idIndex < 0 ? std::nullopt : UUIDStorage::uuid(page.rows.last().at(idIndex));
        wroteRows = workPage(table, page) || wroteRows;
        done += page.rows.size();
        if (progress)
            progress(done, total);
        if (done >= total || !last)
            break;
    }
    // Once for every row written without a record, as an import tells it.
    if (wroteRows && m_session.rowsWrittenStraight)
        m_session.rowsWrittenStraight(table.name);
}

bool ComputedFields::workPage(const Table &table, Page &page)
{
    bool wroteRows = false;
    const qsizetype count = page.rows.size();
    page.changed.resize(count);
    const qsizetype idIndex = page.columns.indexOf(idColumn);
    for (qsizetype row = 0; row < count; ++row) {
        const std::optional<QUuid> id = idIndex < 0 ? std::nullopt : UUIDStorage::uuid(page.rows.at(row).at(idIndex));
        if (!id || m_session.isLive(table.name, *id))
            page.throughRecords.insert(row, page.rows.at(row));
    }
    const bool hasParents = !ComputationOrder::tablesAffected(table.name, m_session.schema()).isEmpty();
    const auto save = [&](qsizetype row) {
        if (const auto kept = page.throughRecords.constFind(row); kept != page.throughRecords.constEnd()) {
            // Worked out from what the record holds, unsaved edits included.
            m_session.save(m_session.materialise(table.name, page.columns, *kept));
            return;
        }
        const SQLiteRow &values = page.rows.at(row);
        if (!m_session.saveStoredRow(table, page.columns, page.rows[row], page.changed.at(row)))
            return;
        wroteRows = true;
        if (hasParents)
            staleParents(
                table.name,
                [&](const QString &name) -> const SQLiteValue * {
                    const qsizetype index = page.columns.indexOf(name);
                    return index < 0 ? nullptr : &values.at(index);
                },
                {});
    };

    qsizetype first = 0;
    while (first < count) {
        std::optional<BrevastolError> failure;
        const qsizetype end = evaluatePage(table, page, first, failure);
        for (qsizetype row = first; row < end; ++row)
            save(row);
        if (!failure) {
            first = end;
            continue;
        }
        // A row with a record is worked out from the record, which may hold other values.
        if (!page.throughRecords.contains(end))
            throw *failure;
        save(end);
        first = end + 1;
    }
    return wroteRows;
}

qsizetype ComputedFields::evaluatePage(const Table &table, Page &page, qsizetype first,
                                      std::optional<BrevastolError> &failure)
{
    KnownOrder &order = known(table);
    qsizetype end = page.rows.size();
    for (const Field &field : *order.order) {
        if (!field.computation)
            continue;
        std::optional<BrevastolError> fieldFailure;
        const qsizetype reached = evaluateField(order, table, field, page, first, end, fieldFailure);
        // The first failing record counts, and within it the first failing field; rows a
        // call left for later are worked out by the next round, failure and all.
        if (fieldFailure)
            failure = std::move(fieldFailure);
        else if (reached < end)
            failure.reset();
        end = reached;
    }
    return end;
}

qsizetype ComputedFields::evaluateField(KnownOrder &order, const Table &table, const Field &field, Page &page,
                                        qsizetype first, qsizetype end, std::optional<BrevastolError> &failure)
{
    if (first >= end)
        return first;
    const qsizetype target = page.columns.indexOf(field.name);
    const QString &expression = std::get<QString>(field.computation->source);
    ScriptValue function;
    try {
        function = expressionFunction(order, expression, table, field);
    } catch (const BrevastolError &error) {
        failure = notWorkedOut(field, expression, error);
        return first;
    }
    const KnownOrder::PageFunction &made = pageFunction(order, expression, table, field);
    JSContextRef context = m_script->context();
    // At most a page per call: a longer run comes back for the rest like a call that used up its slice.
    const qsizetype count = std::min<qsizetype>(end - first, pageSize);

    // One array of values per column. The values wait on this stack, where the collector
    // sees them, until their array is made, and each array is held as soon as it is.
    std::array<JSValueRef, pageSize> values{};
    const ScriptValue inputs(context, JSObjectMakeArray(context, 0, nullptr, nullptr));
    for (qsizetype column = 0; column < made.columns.size(); ++column) {
        const Field &source = made.columns.at(column);
        const qsizetype index = page.columns.indexOf(source.name);
        for (qsizetype row = 0; row < count; ++row) {
            const QVariant value =
                index < 0 ? QVariant() : FieldCodec::javaScriptValue(page.rows.at(first + row).at(index), source);
            values[size_t(row)] = ScriptConversion::fromVariant(context, value.isValid() ? value : FieldCodec::nullObject());
        }
        JSObjectSetPropertyAtIndex(context, inputs.object(), unsigned(column),
                                   JSObjectMakeArray(context, size_t(count), values.data(), nullptr), nullptr);
    }
    const ScriptValue results(context, JSObjectMakeArray(context, 0, nullptr, nullptr));

    std::optional<BrevastolError> stopped;
    try {
        const ScriptValue thrown = m_script->call(made.function, {QVariant::fromValue(function), QVariant::fromValue(inputs),
                                                                  double(count), QVariant::fromValue(results)});
        if (thrown.isObject())
            stopped = notWorkedOut(field, expression,
                                   ScriptContext::errorFromThrownValue(
                                       context, JSObjectGetPropertyAtIndex(context, thrown.object(), 0, nullptr)));
    } catch (const BrevastolError &error) {
        // Stopped by the time limit or a cancellation while working a row out.
        stopped = notWorkedOut(field, expression, error);
    }
    const qsizetype done = std::min<qsizetype>(qsizetype(results.property(QStringLiteral("length")).toNumber()), count);

    for (qsizetype row = 0; row < done; ++row) {
        QVariant value;
        try {
            JSValueRef result = JSObjectGetPropertyAtIndex(context, results.object(), unsigned(row), nullptr);
            // A number, the most common result, as the conversion gives it, without its walk.
            value = JSValueIsNumber(context, result) ? QVariant(JSValueToNumber(context, result, nullptr))
                                                     : ScriptConversion::toVariant(context, result);
        } catch (const BrevastolError &error) {
            failure = notWorkedOut(field, expression, error);
            return first + row;
        } catch (const ScriptContext::ThrownValue &thrown) {
            // Reading the result ran script that threw (a getter of the object it gave).
            failure = notWorkedOut(field, expression, ScriptContext::errorFromThrownValue(context, thrown.value.value()));
            return first + row;
        }
        SQLiteValue stored;
        try {
            stored = storedForm(value, field, table);
        } catch (const BrevastolError &error) {
            failure = error;
            return first + row;
        }
        if (target >= 0) {
            SQLiteValue &held = page.rows[first + row][target];
            if (!(held == stored)) {
                held = stored;
                if (!page.changed.at(first + row).contains(target))
                    page.changed[first + row].append(target);
            }
        }
        if (isNotANumber(value)) {
            failure = notANumber(field);
            return first + row;
        }
    }
    if (stopped)
        failure = std::move(stopped);
    return first + done;
}

const ComputedFields::KnownOrder::PageFunction &ComputedFields::pageFunction(KnownOrder &order, const QString &expression,
                                                                             const Table &table, const Field &field)
{
    if (const auto made = order.pageFunctions.constFind(field.name);
        made != order.pageFunctions.constEnd() && made->expression == expression)
        return *made;
    // The expression's own function gets each row as the object of its columns; a call
    // hands back after the row that passes the time slice, and stops at the first row
    // that throws, with what it threw.
    const QList<Field> columns = pageColumns(order, expression, field);
    QString inputs, members;
    for (qsizetype index = 0; index < columns.size(); ++index) {
        const QString name = QStringLiteral("__c") + QString::number(index);
        inputs += QStringLiteral("const ") + name + QStringLiteral(" = __inputs[") + QString::number(index)
            + QStringLiteral("];\n");
        if (index > 0)
            members += QStringLiteral(", ");
        members += scriptString(columns.at(index).name) + QStringLiteral(": ") + name + QStringLiteral("[__row]");
    }
    const QString source = QStringLiteral("(function() {\nconst __now = Date.now;\n"
                                          "return function(__expression, __inputs, __count, __results) {\n")
        + inputs
        + QStringLiteral("const __started = __now();\n"
                         "for (let __row = 0; __row < __count; ++__row) {\n"
                         "try {\n__results[__row] = __expression({")
        + members
        + QStringLiteral("});\n} catch (__thrown) {\nreturn [__thrown];\n}\n"
                         "if (__now() - __started >= ")
        + QString::number(pageCallMilliseconds)
        + QStringLiteral(")\nreturn;\n}\n};\n})()");
    const QString name = QStringLiteral("computed/") + table.name + QLatin1Char('.') + field.name + QStringLiteral(".js");
    const ScriptValue function = m_script->evaluate(source, name);
    return *order.pageFunctions.insert(field.name, KnownOrder::PageFunction{expression, columns, function});
}

} // namespace brevastol
