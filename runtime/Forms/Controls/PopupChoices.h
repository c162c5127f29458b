#pragma once

#include "FormModel/FormObject.h"
#include "Kit/SoftControl.h"

#include <QList>

namespace brevastol {

class DatabaseSession;

// The choices a popup menu, a radio group or a segmented control offers: the object's
// fixed choices, or else the records of a table, labelled by one of their fields. Worked
// out afresh at every call, so a change of the table's records shows the next time a
// control asks.
namespace PopupChoices {

// At most this many records of a table are offered.
constexpr qint64 tableLimit = 500;

// Fixed `choices` win, even an empty list. Otherwise the first 500 records of
// `choicesFromTable` sorted on the label field, each chosen by its id (lower-case UUID
// text). A query that fails gives no choices and says nothing.
QList<SoftControl::Choice> of(const FormObject &object, DatabaseSession &session);

} // namespace PopupChoices
} // namespace brevastol
