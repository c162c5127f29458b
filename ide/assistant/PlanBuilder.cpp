/*
 * Builds a project in memory from a Plan and writes it to a new folder as the last step. build()
 * makes the data model first, then adds relationships, generated forms, the Start window, reports
 * and planned scripts, and later steps look things up in the Schema or BrevastolProject that
 * earlier ones filled. A form therefore has to be in project.forms before the Start window can
 * offer a button for it or a planned script can be attached to it. The steps for relationships,
 * reports and scripts return complaints, which build() joins into its result.
 */
#include "assistant/PlanBuilder.h"

#include "Data/Presets/SavedSearch.h"
#include "FormModel/JavaScriptLiteral.h"
#include "Menus/MenuBar.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportBuilder.h"
#include "Reports/ReportDefinition.h"
#include "Schema/SchemaBuilder.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptSyntax.h"
#include "Support/BrevastolError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace brevastol {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The name goes through JavaScriptLiteral::string instead of being pasted between quotes, because
// it becomes part of script source.
QString opening(const QString &form)
{
    return QStringLiteral("forms.open(") + JavaScriptLiteral::string(form) + QStringLiteral(");");
}

// The second piece of a script path, empty pieces not counted.
QString formOfPath(const QString &path)
{
    // "forms/Start/buttonOrders.onClick.js" gives "Start". A path with fewer than two pieces gives
    // an empty string, since value(1) does not fail when the index is out of range.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(1);
}

// A name the project's reports folder could not keep as one folder of its own. "/", "." and
// ".." would lead out of it; an empty name, a hidden one or one holding a control character
// would not survive the next save or opening, so the developer is told rather than left to
// find the report gone.
bool leavesReportsFolder(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..");
}

// Control characters are found by Unicode category, so a tab or a line break anywhere in the name
// is enough to refuse it.
bool isLostInReportsFolder(const QString &name)
{
    return name.isEmpty() || name.startsWith(QLatin1Char('.'))
        || std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A BrevastolError carries its own text; any other exception is read through what() as UTF-8. The
// cast is made on a pointer, so a failure of another type yields null here instead of throwing
// again.
QString message(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const BrevastolError *>(&failure))
        return error->message();
    return QString::fromUtf8(failure.what());
}

FormObject startObject(const QString &name, FormObjectKind kind, QRectF frame, Anchors anchors, const QString &text)
{
    FormObject object(newId(), name, kind, frame.x(), frame.y(), frame.width(), frame.height(), anchors);
    object.text = text;
    return object;
}

} // namespace

// The start script opens "Start", the same literal that startWindow() gives its form. The two have
// to change together, or the application would start by opening a form that is not in the project.
QMap<QString, QString> PlanBuilder::applicationScripts()
{
    return {
        {QStringLiteral("app.onStart.js"),
         QStringLiteral("// Runs once when the application starts.\n") + opening(QStringLiteral("Start"))
             + QLatin1Char('\n')},
        {QStringLiteral("app.onQuit.js"), QStringLiteral("// Return false to keep the application open.\nreturn true;\n")},
    };
}

// Both refusals are thrown before any work is done, and project.save() comes last. An exception
// from a step in between therefore leaves this function before the project is saved.
PlanBuilder::Built PlanBuilder::build(const Plan &plan, const QString &name, const QString &bundleIdentifier,
                                      const QString &parentFolder)
{
    const QString folder = name + QLatin1Char('.') + BrevastolProject::fileExtension();
    const QString url = QDir(parentFolder).filePath(folder);
    const QFileInfo existing(url);
    // exists() follows a link and answers false when its target is gone, so the link itself is
    // tested as well. Otherwise a dangling link would pass for a free name.
    if (existing.exists() || existing.isSymLink())
        throw BrevastolError(QStringLiteral("“%@” already exists at this location."), {folder});
    if (plan.tables.isEmpty())
        throw BrevastolError(QStringLiteral("The plan has no tables in it — nothing to build."));

    Schema model = schema(plan);
    // Changes the model in place. It has to run before the project is constructed from the model
    // and before the forms are generated, so that both see the relationships.
    QStringList complaints = addRelationships(plan, model);

    // The year is taken in UTC: half an hour after New Year in a zone one hour ahead, it is still
    // the old year.
    const QString year = QString::number(QDateTime::currentDateTimeUtc().date().year());
    const ProjectSettings settings(name, bundleIdentifier, QStringLiteral("1.0"), 1, QStringLiteral("© ") + year,
                                   QString(), std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt);
    BrevastolProject project(url, settings, model, applicationScripts(), {}, {}, {}, {}, {}, MenuBar::standard(),
                             StyleSheet::empty(), QString());

    // Has to come before startWindow(), which looks in project.forms to decide which lists get a
    // button.
    addGeneratedForms(plan, model, project);
    const StartWindow start = startWindow(name, plan, project);
    project.forms.insert(start.form.name, start.form);
    for (auto script = start.scripts.cbegin(); script != start.scripts.cend(); ++script)
        project.formScripts.insert(script.key(), script.value());
    complaints += addReports(plan, model, project);
    // Scripts come once the forms, Start included, are in the project, because each is checked
    // against its form's event paths and objects. A planned script that passes takes the place of
    // a generated one with the same path.
    complaints += addScripts(plan, model, project);
    project.save();
    return {url, complaints};
}

// Table and field ids are drawn anew on each call, so two schemas made from the same plan agree in
// names but not in ids. Keep using one result instead of calling again where ids have to match.
Schema PlanBuilder::schema(const Plan &plan)
{
    Schema model;
    model.version = 1;
    for (qsizetype i = 0; i < plan.tables.size(); ++i) {
        const PlannedTable &planned = plan.tables.at(i);
        Table table;
        table.id = newId();
        table.name = planned.name;
        // Four tables to a row, 260 apart across and 220 down, starting at 80. The sixth table (i
        // = 5) lands at x = 1 * 260 + 80 = 340 and y = 1 * 220 + 80 = 300. The division by 4 is
        // done on integers, before the conversion, so that a row shares one y.
        table.canvasPosition = CanvasPoint{double(i % 4) * 260 + 80, double(i / 4) * 220 + 80};
        for (const PlannedField &plannedField : planned.fields) {
            Field field;
            field.id = newId();
            field.name = plannedField.name;
            // Tables read by PlanReading hold only types that FieldType lists. For a plan filled
            // in another way, an unknown type becomes text instead of stopping the build.
            field.type = FieldType::fromRawValue(plannedField.type).value_or(FieldType::text);
            field.required = plannedField.required;
            field.unique = plannedField.unique;
            field.indexed = false;
            field.scale = 2;
            table.fields.append(std::move(field));
        }
        model.tables.append(std::move(table));
    }
    return model;
}

// The try block sits inside the loop, so one refused relationship costs a complaint and not the
// rest of the list.
QStringList PlanBuilder::addRelationships(const Plan &plan, Schema &schema)
{
    QStringList complaints;
    for (const PlannedRelationship &relationship : plan.relationships) {
        try {
            // The delete rule is fixed to prevent; nothing in the planned relationship is
            // consulted for it. The name seen from the many side goes before the one seen from the
            // one side, and as both are strings the compiler would not notice a swap.
            SchemaBuilder::addOneToMany(schema, relationship.one, relationship.many, relationship.nameFromMany,
                                        relationship.nameFromOne, Relationship::DeleteRule::prevent, false);
        } catch (const std::exception &failure) {
            complaints.append(message(failure));
        }
    }
    return complaints;
}

// Works for one window at a time and knows the others only through `entryForms`, which is how a
// list learns the form it should open.
FormBuilder::Recipe PlanBuilder::recipe(const PlannedWindow &window, const QStringList &fields,
                                        const QMap<QString, QString> &entryForms)
{
    const bool isList = window.shape == PlannedWindow::Shape::list;
    FormBuilder::Recipe recipe;
    recipe.shape = isList ? FormBuilder::Recipe::Shape::list : FormBuilder::Recipe::Shape::entry;
    recipe.entryName = entryForms.value(window.table, window.name);
    // A list window uses its own name; a sheet window called "Order" passes "OrderList".
    recipe.listName = isList ? window.name : window.name + QStringLiteral("List");
    recipe.header = FormBuilder::Header{window.name,
                                        (isList ? QStringLiteral("Every ") : QStringLiteral("One of ")) + window.table,
                                        FormBuilder::Header::symbol(window.table), QString::fromLatin1(accentColor)};
    recipe.edgeToEdgeHeader = true;
    recipe.groups = {FormBuilder::Group{std::nullopt, fields}};
    // A list shows at most the first six fields, and mid() simply returns them all when there are
    // fewer. The group above still receives the complete set.
    recipe.listFields = isList ? fields.mid(0, 6) : QStringList();
    recipe.paging = FormBuilder::Paging::frames;
    recipe.rowActions = true;
    recipe.searchBox = true;
    // Tested with contains() because value() would answer an empty name for a table without a
    // sheet. In that case opensForm keeps its default.
    if (isList && entryForms.contains(window.table))
        recipe.opensForm = entryForms.value(window.table);
    return recipe;
}

// Runs over the windows twice. The sheets are collected first because a list may stand before its
// sheet in the plan and still needs that sheet's name.
QList<FormBuilder::GeneratedForms> PlanBuilder::generatedForms(const Plan &plan, const Schema &schema)
{
    QMap<QString, QString> entryForms;
    for (const PlannedWindow &window : plan.windows) {
        // The contains() test makes the first sheet win; insert() alone would leave the last one
        // in place.
        if (window.shape == PlannedWindow::Shape::sheet && !entryForms.contains(window.table))
            entryForms.insert(window.table, window.name);
    }
    QList<FormBuilder::GeneratedForms> generated;
    for (const PlannedWindow &window : plan.windows) {
        const std::optional<Table> table = schema.table(window.table);
        if (!table)
            continue;
        QStringList fields;
        for (const Field &field : table->visibleFields())
            fields.append(field.name);
        // A window needs a table in the schema with at least one visible field. A list and the
        // sheet it opens share their table, so both pass these tests or both fail.
        if (fields.isEmpty())
            continue;
        generated.append(FormBuilder::build(recipe(window, fields, entryForms), *table, schema));
    }
    return generated;
}

void PlanBuilder::addGeneratedForms(const Plan &plan, const Schema &schema, BrevastolProject &project)
{
    for (const FormBuilder::GeneratedForms &generated : generatedForms(plan, schema)) {
        for (const FormDefinition &form : generated.forms)
            project.forms.insert(form.name, form);
        for (auto script = generated.scripts.cbegin(); script != generated.scripts.cend(); ++script)
            project.formScripts.insert(script.key(), script.value());
    }
}

// Relies on recipe() naming a list form after its window. Asked before addGeneratedForms() has
// filled the project, it finds none of the planned lists.
bool PlanBuilder::isListedOnStart(const PlannedWindow &window, const BrevastolProject &project)
{
    return window.shape == PlannedWindow::Shape::list && project.forms.contains(window.name);
}

// Only reads the project; build() inserts the returned form and scripts. Without any listed window
// the result is still a complete form with header and introduction, just without buttons.
PlanBuilder::StartWindow PlanBuilder::startWindow(const QString &named, const Plan &plan,
                                                  const BrevastolProject &project)
{
    QList<PlannedWindow> listed;
    for (const PlannedWindow &window : plan.windows) {
        if (isListedOnStart(window, project))
            listed.append(window);
    }

    QList<FormObject> objects;
    // The header is 620 wide, the width the form opens with, so it reaches both edges. The label
    // below is inset by 28 on each side: 28 + 564 + 28 = 620.
    FormObject header = startObject(QStringLiteral("header"), FormObjectKind::card, {0, 0, 620, 96},
                                    Anchors(true, true, true, false), named);
    header.settings.symbolName = QStringLiteral("sparkles");
    header.settings.placeholder =
        plan.summary.isEmpty() ? QStringLiteral("Your application. Nobody else's.") : plan.summary;
    header.settings.backgroundColor = QString::fromLatin1(accentColor);
    header.settings.cornerRadius = 0;
    objects.append(header);

    // Both numbers are taken from the plan, not counted from the generated forms.
    const QString introduction = QStringLiteral("A starting point, not an answer. ") + QString::number(plan.tables.size())
        + QStringLiteral(" tables and ") + QString::number(plan.windows.size())
        + QStringLiteral(" windows are there to be renamed, rearranged and ")
        + QStringLiteral("thrown away — that is the part no model does for you.");
    FormObject intro = startObject(QStringLiteral("introLabel"), FormObjectKind::label, {28, 122, 564, 60},
                                   Anchors(true, true, true, false), introduction);
    intro.settings.fontSize = 13;
    objects.append(intro);

    StartWindow start;
    // Three buttons to a row, 190 apart across and 42 down. The fifth (k = 4) has x = 28 + 190 * 1
    // = 218 and y = 200 + 42 * 1 = 242. With a width of 176 the third column ends at 584, inside
    // the 620 of the form.
    for (qsizetype k = 0; k < listed.size(); ++k) {
        const QString button = QStringLiteral("button") + listed.at(k).name;
        objects.append(startObject(button, FormObjectKind::button,
                                   {28 + 190 * double(k % 3), 200 + 42 * double(k / 3), 176, 30},
                                   Anchors(true, true, false, false), listed.at(k).name));
        // The path repeats the form name and the object name, so it has to follow when either
        // changes. A list "Orders" gives the object "buttonOrders" and the script
        // "forms/Start/buttonOrders.onClick.js".
        start.scripts.insert(QStringLiteral("forms/Start/") + button + QStringLiteral(".onClick.js"),
                             opening(listed.at(k).name) + QLatin1Char('\n'));
    }

    // Rounds up to whole rows: no list gives 0, three give 5 / 3 = 1 and four give 6 / 3 = 2.
    const qsizetype rows = (listed.size() + 2) / 3;
    // Three rows need 240 + 126 = 366 and stay at the least height of 400; four need 408 and get
    // it. Once the form grows, 52 remain below the last button.
    start.form = FormDefinition(QStringLiteral("Start"), named, WindowType::document, 620,
                                std::max<double>(400, 240 + 42 * double(rows)), true, objects);
    start.form.minimumWidth = 460;
    start.form.minimumHeight = 340;
    return start;
}

// Nothing is caught here, unlike in addRelationships(): an exception from ReportBuilder would end
// the build before the project is saved.
QStringList PlanBuilder::addReports(const Plan &plan, const Schema &schema, BrevastolProject &project)
{
    QStringList complaints;
    for (const PlannedReport &report : plan.reports) {
        if (leavesReportsFolder(report.name))
            continue;
        // Tested before the table, so a report with both troubles gets one complaint, the one
        // about its name.
        if (isLostInReportsFolder(report.name)) {
            complaints.append(
                QStringLiteral("The report “%1” has a name the project folder cannot hold — left out.").arg(report.name));
            continue;
        }
        if (!schema.table(report.table)) {
            complaints.append(QStringLiteral("The report “%1” names a table that is not there — left out.").arg(report.name));
            continue;
        }
        project.reports.insert(report.name,
                               ReportBuilder::list(report.name, report.table, report.title, report.columns,
                                                   report.groupBy, report.sortBy, report.totals, report.landscape,
                                                   schema));
    }
    return complaints;
}

// The tests run from cheap to costly, form, path, syntax, names, and a script stops at the first
// it fails, so it adds one complaint at most.
QStringList PlanBuilder::addScripts(const Plan &plan, const Schema &schema, BrevastolProject &project)
{
    QStringList complaints;
    // Made when the first script reaches the syntax test and then shared by the later ones. A plan
    // without such a script never creates an engine context.
    std::optional<ScriptContext> context;
    for (const PlannedScript &script : plan.scripts) {
        const QString form = formOfPath(script.path);
        // The iterator stays valid for the whole pass, because the loop inserts into formScripts
        // and leaves forms alone.
        const auto found = project.forms.constFind(form);
        if (found == project.forms.cend()) {
            complaints.append(QStringLiteral("“%1” — there is no form called “%2”.").arg(script.path, form));
            continue;
        }
        // formOfPath() overlooks doubled slashes, but here the path has to match one of the form's
        // own paths exactly.
        if (!found->eventScriptPaths().contains(script.path)) {
            complaints.append(QStringLiteral("“%1” is not one of %2's own event files, so saving would throw it away.")
                                  .arg(script.path, form));
            continue;
        }
        if (!context)
            context.emplace();
        if (const std::optional<QString> problem = ScriptSyntax::functionBodyProblem(*context, script.source)) {
            complaints.append(QStringLiteral("“%1” does not parse: %2.").arg(script.path, *problem));
            continue;
        }
        // Object names come from this one form, so they are gathered anew for each script.
        QStringList objects;
        for (const FormObject &object : found->objects)
            objects.append(object.name);
        const QList<ScriptNameCheck::Problem> problems =
            ScriptNameCheck::analyse(script.source, schema, objects, std::nullopt, {},
                                     ScriptNameCheck::isTopLevelScript(script.path))
                .problems;
        if (!problems.isEmpty()) {
            // Only the first problem is reported. Path and message go into one arg() call, so a
            // "%2" inside the path is not mistaken for a placeholder.
            complaints.append(QStringLiteral("“%1” — %2").arg(script.path, problems.first().message));
            continue;
        }
        project.formScripts.insert(script.path, script.source);
    }
    return complaints;
}

} // namespace brevastol
