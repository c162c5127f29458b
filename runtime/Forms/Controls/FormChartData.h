#pragma once

#include "Data/BrevastolRecord.h"
#include "FormModel/FormObject.h"
#include "Reports/Charts/ChartData.h"

#include <QList>

namespace brevastol {

class DatabaseSession;
class FormInstance;

// What a chart object of a form shows: the figures a script handed it, else its
// records aggregated, either every record of its own table or the records the form's
// record reaches through a relationship. Worked out afresh at every call; nothing here
// throws, every complaint is the chart's problem text.
namespace FormChartData {

ChartData chartData(const FormObject &object, const FormInstance &instance, DatabaseSession &session);
// The related records of the form's record that a chart without a table of its own
// covers: through the relationship named by `choicesFromTable`, else by the first piece
// of the binding. None without a record, a relationship or a readable answer.
QList<RecordPointer> chartRecords(const FormObject &object, const FormInstance &instance, DatabaseSession &session);

} // namespace FormChartData
} // namespace brevastol
