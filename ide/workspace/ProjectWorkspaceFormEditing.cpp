/*
 * Adds, generates, duplicates, renames and deletes the project's forms and reports, finds free
 * names for them and tells whether one differs from its saved state. Adding, renaming and deleting
 * record an undo step first, then change the project, then bring the editor tabs in line. Changes
 * that need the project's own logic go through withProject, while a finished definition is put in
 * by copying the whole map, changing the copy and setting it back. Generated forms are registered
 * with the project under their name before their content replaces the registered form.
 */
#include "workspace/ProjectWorkspace.h"

#include "FormModel/FormDefinition.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "workspace/FormGeneration.h"
#include "workspace/ScriptsDocument.h"

#include "Schema/SchemaBuilder.h"

namespace brevastol {

namespace {

// The stem for the name of a new object, before firstFree makes it unique. Some stems differ from
// the kind's own name, such as “choice” for a radio group and “trend” for a sparkline. A kind
// without a case gets “object”.
QString baseName(FormObjectKind kind)
{
    switch (kind) {
    case FormObjectKind::textField: return QStringLiteral("field");
    case FormObjectKind::passwordField: return QStringLiteral("password");
    case FormObjectKind::textArea: return QStringLiteral("textArea");
    case FormObjectKind::numberField: return QStringLiteral("numberField");
    case FormObjectKind::dateField: return QStringLiteral("dateField");
    case FormObjectKind::checkbox: return QStringLiteral("checkbox");
    case FormObjectKind::popupMenu: return QStringLiteral("popup");
    case FormObjectKind::recordField: return QStringLiteral("recordField");
    case FormObjectKind::label: return QStringLiteral("label");
    case FormObjectKind::image: return QStringLiteral("image");
    case FormObjectKind::button: return QStringLiteral("button");
    case FormObjectKind::list: return QStringLiteral("list");
    case FormObjectKind::box: return QStringLiteral("box");
    case FormObjectKind::tabs: return QStringLiteral("tabs");
    case FormObjectKind::radioGroup: return QStringLiteral("choice");
    case FormObjectKind::segmented: return QStringLiteral("segmented");
    case FormObjectKind::progress: return QStringLiteral("progress");
    case FormObjectKind::timer: return QStringLiteral("timer");
    case FormObjectKind::separator: return QStringLiteral("separator");
    case FormObjectKind::slider: return QStringLiteral("slider");
    case FormObjectKind::stepper: return QStringLiteral("stepper");
    case FormObjectKind::searchField: return QStringLiteral("searchField");
    case FormObjectKind::fileWell: return QStringLiteral("file");
    case FormObjectKind::chart: return QStringLiteral("chart");
    case FormObjectKind::card: return QStringLiteral("card");
    case FormObjectKind::sparkline: return QStringLiteral("trend");
    case FormObjectKind::calendar: return QStringLiteral("planner");
    }
    return QStringLiteral("object");
}

// The base name when it is free, else the base with 2, 3, … appended.
template <typename IsTaken>
QString firstFree(const QString &base, IsTaken isTaken)
{
    if (!isTaken(base))
        return base;
    // Counting starts at 2 because the bare name stands for the first: with “field” and “field2”
    // taken, the result is “field3”. The loop has no upper limit, so isTaken has to turn false for
    // some number, as it does for a finite set of names.
    for (int number = 2;; ++number) {
        const QString candidate = base + QString::number(number);
        if (!isTaken(candidate))
            return candidate;
    }
}

// The closing slash belongs to the prefix: without it, the scripts of “OrderList” would also match
// the folder of “Order”.
QString formFolder(const QString &form)
{
    return QStringLiteral("forms/") + form + QLatin1Char('/');
}

// The names in curly quotes, joined with " and ".
QString quotedNames(const QList<FormDefinition> &forms)
{
    QStringList names;
    for (const FormDefinition &form : forms)
        names.append(QStringLiteral("“") + form.name + QStringLiteral("”"));
    return names.join(QStringLiteral(" and "));
}

} // namespace

// A form that does not exist is passed on as null and so counts as a form without objects.
QString ProjectWorkspace::uniqueObjectName(FormObjectKind kind, const QString &inForm) const
{
    const auto form = forms().constFind(inForm);
    return uniqueObjectName(kind, form != forms().cend() ? &*form : nullptr);
}

// Names need to be unique within one form only. Without a form the plain base name comes back.
QString ProjectWorkspace::uniqueObjectName(FormObjectKind kind, const FormDefinition *inForm)
{
    QSet<QString> names;
    if (inForm) {
        for (const FormObject &object : inForm->objects)
            names.insert(object.name);
    }
    return firstFree(baseName(kind), [&](const QString &name) { return names.contains(name); });
}

// Forms are checked against forms and reports against reports, and any kind other than report is
// treated as a form. If the singular of the table is “customer”, the first form is “CustomerForm”
// and the next “CustomerForm2”; without a table it is “NewForm”.
QString ProjectWorkspace::unusedName(NewNavigatorItem::Kind kind, const std::optional<QString> &table) const
{
    QString stem = QStringLiteral("New");
    if (table) {
        stem = SchemaBuilder::singular(*table);
        // An empty stem has no first character to change, and indexing it would be invalid.
        if (!stem.isEmpty())
            stem[0] = stem[0].toUpper();
    }
    const bool isReport = kind == NewNavigatorItem::Kind::report;
    return firstFree(stem + (isReport ? QStringLiteral("Report") : QStringLiteral("Form")), [&](const QString &name) {
        return isReport ? reports().contains(name) : forms().contains(name);
    });
}

// An empty result means the project refused the form and the failure has already been shown, so
// the caller need not report it again.
std::optional<FormDefinition> ProjectWorkspace::addForm(const QString &named, const std::optional<QString> &boundTable)
{
    recordUndo(QStringLiteral("Add ") + named);
    if (!registerForm(named, boundTable))
        return std::nullopt;
    openTab(EditorTab::form(named));
    // Read back from the workspace, so the caller gets the form as the project made it.
    return forms().value(named);
}

// Records no undo step and opens no tab; that is left to the callers, so that addBuiltForms can
// register several forms under a single step.
bool ProjectWorkspace::registerForm(const QString &named, const std::optional<QString> &boundTable)
{
    try {
        withProject([&](BrevastolProject &project) { project.addForm(named, boundTable, WindowType::document); });
        return true;
    } catch (...) {
        showCurrentFailure();
        return false;
    }
}

// Inserts or overwrites under the form's own name without any check. The callers register the name
// first, which gives the project the chance to refuse it.
void ProjectWorkspace::storeForm(const FormDefinition &form)
{
    QMap<QString, FormDefinition> forms = this->forms();
    forms.insert(form.name, form);
    setForms(std::move(forms));
}

std::optional<FormDefinition> ProjectWorkspace::addFormFromTable(const QString &named, const QString &table)
{
    const std::optional<Table> found = schema().table(table);
    // This comes before recordUndo because addForm records a step of its own; the other way round,
    // one action would leave two steps.
    if (!found)
        return addForm(named, table);
    recordUndo(QStringLiteral("Add ") + named);
    if (!registerForm(named, table))
        return std::nullopt;
    // Replaces the form that registerForm has just created with one laid out from the table's
    // fields.
    const FormDefinition form = FormBuilder::basicForm(named, *found, schema());
    storeForm(form);
    openTab(EditorTab::form(named));
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("“") + named + QStringLiteral("” built from ") + table
                                                         + QStringLiteral(" — ") + QString::number(form.objects.size())
                                                         + QStringLiteral(" objects."));
    return form;
}

std::optional<FormDefinition> ProjectWorkspace::addListFromTable(const QString &named, const QString &table)
{
    const std::optional<Table> found = schema().table(table);
    if (!found)
        return addForm(named, table);
    recordUndo(QStringLiteral("Add ") + named);
    // Unlike a form built for a table, the list form is registered without a bound table.
    if (!registerForm(named, std::nullopt))
        return std::nullopt;
    const FormDefinition form = FormBuilder::listForm(named, *found, schema(), 6);
    storeForm(form);
    openTab(EditorTab::form(named));
    qsizetype columns = 0;
    // The number for the console comes from the first object's column settings; it stays 0 when
    // the form has no objects or the first one has no columns.
    if (!form.objects.isEmpty() && form.objects.first().settings.columns)
        columns = form.objects.first().settings.columns->size();
    appendConsole(ConsoleMessage::Kind::information, QStringLiteral("“") + named + QStringLiteral("” lists ") + table
                                                         + QStringLiteral(" — ") + QString::number(columns)
                                                         + QStringLiteral(" columns."));
    return form;
}

// The forms are built completely from the current schema before the workspace is changed, so a
// failure while building leaves nothing behind.
QList<FormDefinition> generateForms(ProjectWorkspace &workspace, const FormBuilder::Recipe &recipe, const Table &table)
{
    const FormBuilder::GeneratedForms generated = FormBuilder::build(recipe, table, workspace.schema());
    return workspace.addBuiltForms(generated.forms, generated.scripts, table.name);
}

// All the forms share one undo step, named after the form when there is just one. An empty list
// records nothing, and an empty result otherwise means that a form was refused.
QList<FormDefinition> ProjectWorkspace::addBuiltForms(const QList<FormDefinition> &forms,
                                                      const QMap<QString, QString> &scripts, const QString &fromTable)
{
    if (forms.isEmpty())
        return {};
    recordUndo(forms.size() == 1 ? QStringLiteral("Add ") + forms.first().name : QStringLiteral("Generate Forms"));
    for (const FormDefinition &form : forms) {
        // A refusal leaves the forms registered before it; undo takes them back.
        if (!registerForm(form.name, form.boundTable))
            return {};
        storeForm(form);
    }
    // Scripts are written only after every form has been accepted, so a refusal half way leaves no
    // script without its form.
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it)
        m_formScripts->setPart(it.key(), it.value());
    markProjectEdited();
    openTab(EditorTab::form(forms.first().name));
    // Two forms with three scripts read “A” and “B” built from orders — 3 scripts written.
    QString line = quotedNames(forms) + QStringLiteral(" built from ") + fromTable;
    if (!scripts.isEmpty())
        line += QStringLiteral(" — ") + QString::number(scripts.size()) + QStringLiteral(" scripts written.");
    else
        line += QLatin1Char('.');
    appendConsole(ConsoleMessage::Kind::information, line);
    return forms;
}

// The project picks the name of the copy, so the tab is opened by the name that comes back.
void ProjectWorkspace::duplicateForm(const QString &named)
{
    recordUndo(QStringLiteral("Duplicate ") + named);
    try {
        const FormDefinition copy =
            withProject([&](BrevastolProject &project) { return project.duplicateForm(named); });
        openTab(EditorTab::form(copy.name));
    } catch (...) {
        showCurrentFailure();
    }
}

void ProjectWorkspace::deleteForm(const QString &named)
{
    recordUndo(QStringLiteral("Delete ") + named);
    withProject([&](BrevastolProject &project) { project.removeForm(named); });
    removeTabsAndKeepOneActive([&](const EditorTab &tab) {
        // The form's script tabs have to go as well, since they would edit scripts of a form that
        // no longer exists.
        return tab == EditorTab::form(named) || (tab.kind() == EditorTab::Kind::formScript && tab.form() == named);
    });
}

void ProjectWorkspace::renameForm(const QString &from, const QString &to)
{
    // The wider scope is needed because a rename also changes references outside the form itself,
    // and undo has to bring those back too.
    recordUndo(QStringLiteral("Rename ") + from, Snapshot::Scope::designAndApplication);
    int updated = 0;
    try {
        // Gives the number of references that were changed to the new name.
        updated = withProject([&](BrevastolProject &project) { return project.renameForm(from, to); });
    } catch (...) {
        showCurrentFailure();
        return;
    }
    // Only after the rename has succeeded, so a refused one leaves the open tabs on the old name.
    retargetTabs(from, to);
    // The closing quote is missing here on purpose of layout: both branches below begin with it.
    QString line = QStringLiteral("Renamed “") + from + QStringLiteral("” to “") + to;
    if (updated > 0)
        line += QStringLiteral("” and updated ") + QString::number(updated) + QStringLiteral(" reference")
              + (updated == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to it.");
    else
        line += QStringLiteral("” — nothing else named it.");
    appendConsole(ConsoleMessage::Kind::information, line);
}

void ProjectWorkspace::addReport(const QString &named, const QString &table)
{
    recordUndo(QStringLiteral("Add ") + named);
    try {
        withProject([&](BrevastolProject &project) { project.addReport(named, table); });
    } catch (...) {
        showCurrentFailure();
        return;
    }
    // The test keeps operator[] from adding an empty report under a name the project has not
    // stored.
    if (reports().contains(named)) {
        QMap<QString, ReportDefinition> reports = this->reports();
        reports[named].bands = ReportDefinition::startingBands(table, schema());
        setReports(std::move(reports));
    }
    openTab(EditorTab::report(named));
}

// Works on the map alone, where removing an unknown name changes nothing.
void ProjectWorkspace::deleteReport(const QString &named)
{
    recordUndo(QStringLiteral("Delete ") + named);
    QMap<QString, ReportDefinition> reports = this->reports();
    reports.remove(named);
    setReports(std::move(reports));
    removeTabsAndKeepOneActive([&](const EditorTab &tab) { return tab == EditorTab::report(named); });
}

// Records no undo step and catches nothing: both are up to the caller, who also gets the report of
// what was renamed.
SchemaRename::Report ProjectWorkspace::renameFormVariable(const QString &inForm, const QString &from,
                                                          const QString &to)
{
    return withProject([&](BrevastolProject &project) { return project.renameFormVariable(inForm, from, to); });
}

SchemaRename::Report ProjectWorkspace::renameApplicationVariable(const QString &from, const QString &to)
{
    return withProject([&](BrevastolProject &project) { return project.renameApplicationVariable(from, to); });
}

// A form counts as edited when it was added or removed since saving, when its definition changed,
// or when one of its scripts did.
bool ProjectWorkspace::isFormEdited(const QString &name) const
{
    const auto now = forms().constFind(name);
    const auto saved = savedForms().constFind(name);
    const bool isNow = now != forms().cend();
    const bool wasSaved = saved != savedForms().cend();
    // Both iterators are read only when the form exists on both sides: the first test has already
    // settled the cases where just one does.
    if (isNow != wasSaved || (isNow && !(*now == *saved)))
        return true;
    const QString prefix = formFolder(name);
    const auto differs = [&](const QMap<QString, QString> &one, const QMap<QString, QString> &other) {
        // The map is sorted by key, so the form's scripts lie next to each other: the walk starts
        // at the first key not below the folder and stops at the first one outside it.
        for (auto it = one.lowerBound(prefix); it != one.cend() && it.key().startsWith(prefix); ++it) {
            const auto match = other.constFind(it.key());
            if (match == other.cend() || *match != it.value())
                return true;
        }
        return false;
    };
    // One direction is not enough, because differs looks only at the keys of its first map. A
    // script deleted since saving is found by the second call, a new one by the first.
    return differs(formScripts(), savedFormScripts()) || differs(savedFormScripts(), formScripts());
}

// The same comparison as for forms, without the scripts: present on one side only, or present on
// both with different content.
bool ProjectWorkspace::isReportEdited(const QString &name) const
{
    const auto now = reports().constFind(name);
    const auto saved = savedReports().constFind(name);
    const bool isNow = now != reports().cend();
    const bool wasSaved = saved != savedReports().cend();
    return isNow != wasSaved || (isNow && !(*now == *saved));
}

} // namespace brevastol
