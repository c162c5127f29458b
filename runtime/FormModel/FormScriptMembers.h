#pragma once

#include <QSet>
#include <QString>

namespace brevastol {

// The members of the script object `form`. Scripts reach a form's objects as
// form.‹object›, so an object named after one of these is hidden behind it: form.name is
// the form's name, never an object called "name".
namespace FormScriptMembers {

// "record", "name", "close", "load", "validate", "missingFields", "variable" and
// "brevastolDescription"; case counts.
const QSet<QString> &names();

} // namespace FormScriptMembers

} // namespace brevastol
