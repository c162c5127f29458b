/*
 * Gathers what a form's chart draws, trying its sources in a fixed order. A series held by the
 * form instance is used as it stands; otherwise a request goes to ChartBuilder, with a query on
 * the chart's own table or with the records chartRecords() finds through a relationship.
 */
#include "Forms/Controls/FormChartData.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Reports/Charts/ChartBuilder.h"
#include "Schema/Schema.h"

namespace brevastol {

namespace {

std::optional<QString> relationshipName(const FormObject &object)
{
    if (object.settings.choicesFromTable)
        return object.settings.choicesFromTable;
    if (!object.binding)
        return std::nullopt;
    // Returns in the first pass, so only the first non-empty piece counts: orders.total gives
    // orders. A binding without such a piece falls through to none.
    for (const QString &piece : object.binding->split(QLatin1Char('.'), Qt::SkipEmptyParts))
        return piece;
    return std::nullopt;
}

} // namespace

ChartData FormChartData::chartData(const FormObject &object, const FormInstance &instance, DatabaseSession &session)
{
    const ObjectSettings &settings = object.settings;
    const ChartKind kind = settings.chartKind.value_or(ChartKind::column);
    const QString caption = object.text.value_or(QString());
    // These figures win over table and relationship, even when the list is empty. They skip
    // ChartBuilder, so kind, caption and value type are filled in here.
    if (const std::optional<QList<ChartData::Slice>> series = instance.seriesOfChart(object.name)) {
        ChartData data;
        data.kind = kind;
        data.slices = *series;
        data.caption = caption;
        data.valueType = FieldType::decimal;
        return data;
    }
    ChartBuilder::Request request;
    request.kind = kind;
    request.function = settings.function.value_or(AggregateFunction::count);
    // Grouping comes from categoryPath and the figures from the binding; an object with no
    // function set counts.
    request.categoryPath = settings.categoryPath;
    request.valuePath = object.binding;
    request.caption = caption;
    if (settings.listTable && !settings.listTable->isEmpty())
        return ChartBuilder::build(request, *settings.listTable, Query(*settings.listTable), session);
    return ChartBuilder::build(request, chartRecords(object, instance, session), session);
}

QList<RecordPointer> FormChartData::chartRecords(const FormObject &object, const FormInstance &instance,
                                                 DatabaseSession &session)
{
    const RecordPointer record = instance.record();
    if (!record)
        return {};
    const std::optional<QString> property = relationshipName(object);
    if (!property)
        return {};
    // The step is looked up from the table of the form's record, so the name must be a
    // relationship of that table; otherwise the chart gets no records.
    const std::optional<RelationshipStep> step = session.schema().relationshipStep(record->tableName(), *property);
    if (!step)
        return {};
    try {
        return session.relatedRecords(*record, *step);
    } catch (const std::exception &) {
        // A chart that cannot read its records shows none; the chart says so itself.
        return {};
    }
}

} // namespace brevastol
