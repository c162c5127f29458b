/*
 * Turns a chart request into slices or into a problem sentence. Both main builds take the same
 * steps: setUpProblem, the type check of the value field, the grouping, and then finished, which
 * makes the checks that need the values. One build lets the database group, the other tallies
 * records in memory. The build for a report object translates it through request and then takes
 * the in-memory way.
 */
#include "Reports/Charts/ChartBuilder.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Data/RecordValueReader.h"
#include "Reports/ReportObject.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"

#include <QHash>

namespace brevastol {

namespace {

// Stands in for an empty category text, so that the slice still has something to read.
const QString emptyLabel = QStringLiteral("\u2014");

// Treats a missing path and an empty one alike.
bool isBlank(const std::optional<QString> &path)
{
    return !path || path->isEmpty();
}

// Carries the kind but neither caption nor slices; a problem found in finished keeps the caption.
ChartData refused(const ChartBuilder::Request &request, const QString &problem)
{
    ChartData data;
    data.kind = request.kind;
    data.problem = problem;
    data.valueType = FieldType::decimal;
    return data;
}

// The checks every build makes before grouping; the records build makes its own
// check for an empty list between the second and the third.
std::optional<QString> setUpProblem(const ChartBuilder::Request &request)
{
    // Chart sentences are English by design: they speak to the designer.
    if (isBlank(request.categoryPath))
        return QStringLiteral("This chart has no grouping field.");
    // Sum and average cannot go on without a value path. Because of this check, later code may
    // dereference valuePath for them.
    if (request.function != AggregateFunction::count && isBlank(request.valuePath)) {
        if (request.function == AggregateFunction::sum)
            return QStringLiteral("Sum needs a field to add up. Choose one, or switch the chart to Count.");
        return QStringLiteral("Average needs a field to add up. Choose one, or switch the chart to Count.");
    }
    return std::nullopt;
}

std::optional<Field> valueField(const ChartBuilder::Request &request, const Schema &schema, const QString &table)
{
    if (isBlank(request.valuePath))
        return std::nullopt;
    return schema.field(*request.valuePath, table);
}

std::optional<QString> valueFieldProblem(const ChartBuilder::Request &request, const std::optional<Field> &field)
{
    // A path that led to no field passes here, as there is no type to judge; the grouping step
    // then works with the path itself.
    if (request.function == AggregateFunction::count || !field)
        return std::nullopt;
    if (field->type == FieldType::integer || field->type == FieldType::decimal || field->type == FieldType::amount)
        return std::nullopt;
    return QStringLiteral("\u201C") + field->name + QStringLiteral("\u201D is ") + field->type.displayName()
           + QStringLiteral(" and cannot be added up. Choose a number field, or switch the chart to Count.");
}

ChartData finished(const ChartBuilder::Request &request, QList<ChartData::Slice> slices,
                   const std::optional<Field> &field)
{
    ChartData data;
    data.kind = request.kind;
    data.caption = request.caption;
    // Counts are whole numbers whatever field is set. Otherwise the field's own type applies, or
    // decimal when the path led to no field.
    if (request.function == AggregateFunction::count)
        data.valueType = FieldType::integer;
    else
        data.valueType = field ? field->type : FieldType(FieldType::decimal);

    // Shares of a whole need values that are not negative and a total above zero. Values 5 and -2
    // are stopped by the first check below, 0 and 0 by the second.
    if (request.kind.isProportional()) {
        bool negative = false;
        bool allZero = true;
        for (const ChartData::Slice &slice : slices) {
            negative = negative || slice.value < 0;
            allZero = allZero && slice.value == 0;
        }
        if (negative) {
            data.problem = QStringLiteral("A ") + request.kind.displayName().toLower()
                           + QStringLiteral(" cannot show negative values. Use columns for this.");
            return data;
        }
        // allZero starts as true and stays so without slices, so emptiness is tested too; a chart
        // without groups is no problem here.
        if (!slices.isEmpty() && allZero) {
            data.problem = QStringLiteral("Every value here is zero, so there are no slices to draw.");
            return data;
        }
    }
    data.slices = std::move(slices);
    // NaN and positive infinity get past both comparisons above and are caught here, for example a
    // sum that overflowed. The slices are cleared so that the problem stands alone.
    if (!data.hasFiniteValues()) {
        data.slices.clear();
        data.problem = ChartData::unusableValuesProblem();
    }
    return data;
}

QString sliceLabel(const QVariant &category, const std::optional<Field> &field)
{
    const QString label = RecordValueReader::describe(category, field);
    return label.isEmpty() ? emptyLabel : label;
}

} // namespace

ChartData ChartBuilder::build(const Request &request, const QString &tableName, const Query &query,
                              DatabaseSession &session)
{
    if (const auto problem = setUpProblem(request))
        return refused(request, *problem);
    const Schema &schema = session.schema();
    const std::optional<Field> field = valueField(request, schema, tableName);
    if (const auto problem = valueFieldProblem(request, field))
        return refused(request, *problem);

    const std::optional<Field> categoryField = schema.field(*request.categoryPath, tableName);
    QList<DatabaseSession::GroupedValue> groups;
    try {
        // For count, a value path left in the request is withheld, so it cannot influence the
        // query.
        const std::optional<QString> valuePath =
            request.function == AggregateFunction::count ? std::nullopt : request.valuePath;
        groups = session.groupedAggregate(request.function, valuePath, *request.categoryPath, query);
    } catch (const BrevastolError &error) {
        return refused(request, error.message());
    } catch (const std::exception &error) {
        return refused(request, QString::fromUtf8(error.what()));
    }

    QList<ChartData::Slice> slices;
    slices.reserve(groups.size());
    // One slice for each group, in the order the session returned them.
    for (const DatabaseSession::GroupedValue &group : groups)
        slices.append({sliceLabel(group.category, categoryField), group.value});
    return finished(request, std::move(slices), field);
}

ChartData ChartBuilder::build(const Request &request, const QList<RecordPointer> &records, RecordSession &session)
{
    if (const auto problem = setUpProblem(request))
        return refused(request, *problem);
    // Has to come before the field lookup, which takes the table name from the first record. The
    // result is an empty chart with its caption and without a problem.
    if (records.isEmpty()) {
        ChartData data;
        data.kind = request.kind;
        data.caption = request.caption;
        data.valueType = FieldType::decimal;
        return data;
    }
    const Schema &schema = session.schema();
    const std::optional<Field> field = valueField(request, schema, records.front()->tableName());
    if (const auto problem = valueFieldProblem(request, field))
        return refused(request, *problem);

    struct Tally {
        qint64 count = 0;
        // Records whose value is a usable number: only they count for an average.
        qint64 numbers = 0;
        double sum = 0;
    };
    // slices and tallies grow together, so one index fits both, and sliceOfLabel finds it by
    // label. The labels North, South, North lead to the indexes 0, 1, 0.
    QList<ChartData::Slice> slices;
    QList<Tally> tallies;
    QHash<QString, qsizetype> sliceOfLabel;
    // Records of one table share their category field; look it up once per table.
    QString fieldTable;
    std::optional<Field> categoryField;
    for (const RecordPointer &record : records) {
        if (!record)
            continue;
        // isNull() marks the first round. A null QString compares equal to an empty one, so for an
        // empty table name the comparison alone would skip the first lookup.
        if (fieldTable.isNull() || record->tableName() != fieldTable) {
            fieldTable = record->tableName();
            categoryField = schema.field(*request.categoryPath, fieldTable);
        }
        // Values that read the same share one slice, and records without a category text gather
        // under the dash.
        const QString label =
            sliceLabel(RecordValueReader::value(*request.categoryPath, *record, session), categoryField);
        auto found = sliceOfLabel.constFind(label);
        if (found == sliceOfLabel.constEnd()) {
            // slices.size() is read before the append, so it is the index the new slice is about
            // to get.
            found = sliceOfLabel.insert(label, slices.size());
            slices.append({label, 0});
            tallies.append(Tally());
        }
        Tally &tally = tallies[*found];
        tally.count += 1;
        if (request.function == AggregateFunction::count)
            continue;
        // A record without a number leaves sum and numbers alone: 4, none and 8 give a sum of 12
        // and an average of 12 / 2 = 6.
        if (const std::optional<double> number = RecordValueReader::number(*request.valuePath, *record, session)) {
            tally.sum += *number;
            tally.numbers += 1;
        }
    }
    for (qsizetype i = 0; i < slices.size(); ++i) {
        switch (request.function) {
        case AggregateFunction::sum: slices[i].value = tallies[i].sum; break;
        case AggregateFunction::count: slices[i].value = double(tallies[i].count); break;
        case AggregateFunction::average:
            // A group without a single number has no average; it shows as 0, as it would in a sum.
            slices[i].value = tallies[i].numbers > 0 ? tallies[i].sum / double(tallies[i].numbers) : 0;
            break;
        }
    }
    return finished(request, std::move(slices), field);
}

ChartBuilder::Request ChartBuilder::request(const ReportObject &object)
{
    Request request;
    request.kind = object.chartKind.value_or(ChartKind::column);
    request.function = object.function.value_or(AggregateFunction::count);
    request.categoryPath = object.categoryPath;
    request.valuePath = object.binding;
    if (object.text && !object.text->isEmpty()) {
        request.caption = *object.text;
        return request;
    }
    const QString binding = object.binding.value_or(QString());
    const QString category = object.categoryPath.value_or(QString());
    // An unset function became count above, so the caption has to treat it as count too. Grouping
    // by customer.region gives "Number of records by customer.region".
    if (!object.function || *object.function == AggregateFunction::count)
        request.caption = QStringLiteral("Number of records by ") + category;
    else if (*object.function == AggregateFunction::sum)
        request.caption = QStringLiteral("Sum of ") + binding + QStringLiteral(" by ") + category;
    else
        request.caption = QStringLiteral("Average ") + binding + QStringLiteral(" by ") + category;
    return request;
}

ChartData ChartBuilder::build(const ReportObject &object, const QList<RecordPointer> &records, RecordSession &session)
{
    return build(request(object), records, session);
}

} // namespace brevastol
