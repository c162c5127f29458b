#pragma once

#include "FormModel/FormObject.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorGroup.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevastol {

// The Chart group of a chart object: its shape, where its records come from, what it
// groups by, and what it computes over which field.
namespace ChartGroup {

ChartKind shapeShown(const ObjectSettings &settings);
AggregateFunction valueShown(const ObjectSettings &settings);
// No table stands for the record the form shows, which stores no table.
void setRecordsFrom(ObjectSettings &settings, const std::optional<QString> &table);
// The index of "Records from" among "The record on show" and the tables; none for a
// stored table that is not offered (it stays stored until another entry is chosen).
std::optional<int> recordsFromIndex(const ObjectSettings &settings, const QStringList &tables);
// Empty text stores nothing; anything else, also blanks, is stored as typed.
void setGroupedBy(ObjectSettings &settings, const QString &text);
void setFieldToAddUp(FormObject &object, const QString &text);
// Only sums and averages add up a field.
bool showsFieldToAddUp(const ObjectSettings &settings);

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID);

} // namespace ChartGroup

} // namespace brevastol
