#pragma once

#include "inspector/FormObjectInspector.h"

#include <QString>

namespace brevastol {

class ProjectWorkspace;
class VariableRowsLogic;

// The form's Variables group: the form's declared variables in the compact variable rows,
// each edit an undo step, and a rename carried through the project's scripts.
class FormVariablesGroup {
public:
    // Connects the rows to the form's declarations, by the form's name.
    static void bind(VariableRowsLogic &logic, ProjectWorkspace &workspace, const QString &formName);
    // After the rows wrote the new name: the scripts follow and the console tells the outcome.
    // The undo step was recorded before the name was written (the rows ask for it), so
    // Undo puts the declaration and the scripts back together.
    static void renamed(ProjectWorkspace &workspace, const QString &formName, const QString &from, const QString &to);

    // Fills the "form.variables" group's body.
    static void addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context);
};

} // namespace brevastol
