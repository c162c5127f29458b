#pragma once

#include "FormModel/FormBuilder.h"

#include <QList>

namespace brevastol {

class ProjectWorkspace;

// Builds forms from a table with the form generator and adds them to the workspace, with
// their scripts, as one undo step; the first is opened. Empty after a refusal, which is
// shown. Apart from the workspace, so that its header needs none of the generator.
QList<FormDefinition> generateForms(ProjectWorkspace &workspace, const FormBuilder::Recipe &recipe, const Table &table);

} // namespace brevastol
