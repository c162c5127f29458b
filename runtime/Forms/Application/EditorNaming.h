#pragma once

#include <QString>
#include <exception>

namespace brevastol {

class ApplicationRuntime;

// What the find and sort editors share when they name and save: the question asked
// before saving over another item that shares the file, and the sentence of a failure.
namespace EditorNaming {

// Asks before saving `name` over `otherName` (of `otherTable`): another table's item
// of the same name, or one whose name gives the same file name. True when the user
// chose to replace it; without the application's dialogs nothing is replaced.
bool confirmReplacing(ApplicationRuntime &runtime, const QString &name, const QString &otherName,
                      const QString &otherTable);

// A BrevastolError's sentence in the interface language, else the error's own description.
QString messageOf(const std::exception &error);

} // namespace EditorNaming

} // namespace brevastol
