#include "inspector/FormVariablesGroup.h"

#include "projecteditors/VariableRows.h"
#include "projecteditors/VariableRowsLogic.h"
#include "workspace/ProjectWorkspace.h"

#include <QVBoxLayout>

namespace brevastol {

void FormVariablesGroup::bind(VariableRowsLogic &logic, ProjectWorkspace &workspace, const QString &formName)
{
    logic.read = [&workspace, formName] {
        const auto form = workspace.forms().constFind(formName);
        return form == workspace.forms().cend() ? VariableRowsLogic::Variables()
                                                : form->variables.value_or(VariableRowsLogic::Variables());
    };
    // An empty list is stored as none, the same as a form that never declared any.
    logic.write = [&workspace, formName](const VariableRowsLogic::Variables &variables) {
        workspace.updateForm(formName, [&](FormDefinition &form) {
            form.variables = variables.isEmpty() ? std::nullopt : std::optional(variables);
        });
    };
    logic.willEdit = [&workspace](const QString &label) { workspace.recordUndo(label); };
    // Recorded while the declaration and the scripts both still say the old name, so that
    // Undo puts them back together.
    logic.willRename = [&workspace, formName](const QString &from, const QString &to) {
        if (from != to && workspace.forms().contains(formName))
            workspace.recordUndo(QStringLiteral("Rename ") + from);
    };
    logic.didRename = [&workspace, formName](const QString &from, const QString &to) {
        renamed(workspace, formName, from, to);
    };
}

void FormVariablesGroup::renamed(ProjectWorkspace &workspace, const QString &formName, const QString &from,
                                 const QString &to)
{
    if (from == to)
        return;
    const SchemaRename::Report report = workspace.renameFormVariable(formName, from, to);
    workspace.reportRename(report, from, to);
}

void FormVariablesGroup::addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context)
{
    FormObjectInspectorModel &model = context.model;
    if (!model.form())
        return;
    ProjectWorkspace &workspace = model.workspace();
    const QString formName = model.formName();
    // The rows keep their own widgets by the variables' ids; only the form's name decides
    // which list they edit.
    group.content.structure = formName;
    group.content.make = [&workspace, formName] {
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("formVariables"));
        auto *stack = new QVBoxLayout(holder);
        stack->setContentsMargins(12, 0, 12, 4);
        auto *rows = new VariableRows(true, holder);
        bind(rows->logic(), workspace, formName);
        stack->addWidget(rows);
        rows->refresh();
        return holder;
    };
    group.content.refresh = [](QWidget *made) {
        if (auto *rows = made->findChild<VariableRows *>())
            rows->refresh();
    };
}

} // namespace brevastol
