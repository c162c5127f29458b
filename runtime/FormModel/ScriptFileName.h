#pragma once

#include <QString>

namespace brevastol {

// The names of forms, objects and scripts become the names of script files and folders.
// A name that would say something else as part of a path has no script file: nothing is
// ever looked up, run or written under it.
namespace ScriptFileName {

// False for a name containing "/", "\" or NUL, and for "." and "..".
bool isUsable(const QString &name);

} // namespace ScriptFileName

} // namespace brevastol
