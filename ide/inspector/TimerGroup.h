#pragma once

#include "FormModel/FormObject.h"
#include "inspector/FormObjectInspectorModel.h"
#include "inspector/InspectorGroup.h"

#include <QString>

namespace brevastol {

// The Timer group of a timer object: how often it fires, whether it repeats and whether
// it starts with the form.
namespace TimerGroup {

// Seconds shown while nothing is stored.
double intervalShown(const ObjectSettings &settings);
// The shortest interval is a tenth of a second; anything below it (and what is no
// number) is stored as a tenth.
double storedInterval(double entered);
bool repeatsShown(const ObjectSettings &settings);
// Off is stored as false; on as true.
void setRepeats(ObjectSettings &settings, bool repeats);
// On is stored as true; off leaves the setting absent.
void setStartsWithForm(ObjectSettings &settings, bool starts);
// How scripts drive the timer, with the object's name as scripts reach it.
QString note(const QString &objectName);

InspectorGroup::View body(FormObjectInspectorModel &model, const QString &objectID);

} // namespace TimerGroup

} // namespace brevastol
