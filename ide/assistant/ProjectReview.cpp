/*
 * Looks through a project for faults, placeholders and unfinished work and returns them as one
 * sorted list. findings runs a pass each for settings, data model, windows, scripts and
 * translations; the passes only read the project, share no state and do not depend on each other's
 * order. A finding carries its weight, a readable place and a sentence, and where there is one a
 * remedy, a script line and the editor tab to open. Asking a model about the result is a separate
 * step: advicePrompt turns findings into text, and advice sends it from a worker thread and
 * replies on the main thread.
 */
#include "assistant/ProjectReview.h"

#include "FormModel/FormDefinition.h"
#include "FormModel/FormObject.h"
#include "FormModel/FormObjectKind.h"
#include "FormModel/Lists/ListSource.h"
#include "FormModel/Lists/RowAction.h"
#include "FormModel/Variables/VariableName.h"
#include "Menus/MenuBar.h"
#include "Project/BrevastolProject.h"
#include "Project/ProjectSettings.h"
#include "ScriptTooling/ReservedNames.h"
#include "ScriptTooling/ScriptPattern.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Scripting/Intelligence/OnDeviceModel.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "preferences/AISettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <vector>

namespace brevastol {

namespace {

// Also used by placeName, so places in windows and in scripts are written alike and end up next to
// each other after sorting.
const QString separator = QStringLiteral(" · ");

QString quoted(const QString &text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

QString joined(const QString &first, const QString &second) { return first + separator + second; }

// Trims only the given characters from both ends.
QString trimmed(const QString &text, const QString &characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Both loops stop where the two ends meet, so a text made up of nothing but these characters
    // becomes empty.
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Names in code-point order.
QStringList codePointSorted(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), ProjectReview::placeLess);
    return names;
}

// The form a script belongs to: the name after "forms/" up to the first "/" or ".".
const FormDefinition *formOf(const QString &scriptPath, const BrevastolProject &project)
{
    // For “forms/Kundenliste/form.onOpen.js” the rest is “Kundenliste/form.onOpen.js” and the name
    // ends at the first slash, giving “Kundenliste”. Without a slash or dot the whole rest is the
    // name.
    static const QString prefix = QStringLiteral("forms/");
    if (!scriptPath.startsWith(prefix))
        return nullptr;
    const QString rest = scriptPath.mid(prefix.size());
    qsizetype end = rest.size();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == QLatin1Char('/') || rest.at(i) == QLatin1Char('.')) {
            end = i;
            break;
        }
    }
    // The result points into the project's own map, so it is valid only while the project exists
    // and its forms are not changed. Null means that the path is no form path or that no form has
    // this name.
    const auto found = project.forms.constFind(rest.left(end));
    return found == project.forms.cend() ? nullptr : &found.value();
}

// Keeps the full path twice, for the place in the script and for the tab, while `where` is the
// shortened name for the reader. A path that scriptTab does not recognise gives a finding without
// a tab.
ProjectReview::Finding scriptFinding(ProjectReview::Weight weight, const QString &path, const QString &where,
                                     const QString &what, int line, const std::optional<QString> &fix = std::nullopt)
{
    return {weight, where, what, fix, ConsoleMessage::Place{path, line}, ProjectReview::scriptTab(path)};
}

} // namespace

// The switch has no default, so a compiler can warn when a weight is added. `unfinished` leaves by
// the break and gets the sentence at the end.
QString ProjectReview::title(Weight weight)
{
    switch (weight) {
    case Weight::fault:
        return QStringLiteral("Faults");
    case Weight::placeholder:
        return QStringLiteral("Still to replace");
    case Weight::unfinished:
        break;
    }
    return QStringLiteral("Not finished yet");
}

// Built from what the developer reads. The line is not part of it, so an edit that only moves the
// spot up or down leaves the id as it was.
QString ProjectReview::Finding::id() const
{
    return QString::number(static_cast<int>(weight)) + QLatin1Char('|') + where_ + QLatin1Char('|') + what;
}

// Write new entries in lower case and without a trailing dot: settingsFindings lowers the
// project's identifier before comparing and adds the dot itself.
const QStringList &ProjectReview::placeholderIdentifiers()
{
    static const QStringList prefixes{QStringLiteral("com.example"), QStringLiteral("com.yourcompany"),
                                      QStringLiteral("com.mycompany"), QStringLiteral("com.company"),
                                      QStringLiteral("de.example")};
    return prefixes;
}

// --- The review

QList<ProjectReview::Finding> ProjectReview::findings(const BrevastolProject &project,
                                                      const std::optional<QList<TranslatableTexts::Text>> &texts,
                                                      const RowCounts &rowCounts)
{
    // The passes are simply strung together. Their order shows only where weight and place are
    // equal, because the sort is stable.
    QList<Finding> all = settingsFindings(project.settings);
    all += schemaFindings(project);
    all += windowFindings(project);
    all += scriptFindings(project, rowCounts);
    // A caller that has already collected the texts can pass them in and save a second collection.
    // They have to be the texts of this same project, since they are compared with its
    // translations.
    all += translationFindings(project, texts ? *texts : project.translatableTexts());
    sort(all);
    return all;
}

// Compares number by number, without regard to language or case: “Z” (U+005A) comes before “a”
// (U+0061), and “Kunde” before “Kunden”, because the shorter of two equal beginnings is the
// smaller.
bool ProjectReview::placeLess(const QString &left, const QString &right)
{
    // Not QString's own order: UTF-16 puts characters beyond the basic range before those
    // from U+E000 up.
    const QList<uint> a = left.toUcs4();
    const QList<uint> b = right.toUcs4();
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

// Sorts by weight, then by place in the order placeLess defines. Small keys are sorted instead of
// the findings themselves, and the findings are moved into their final order once at the end.
void ProjectReview::sort(QList<Finding> &findings)
{
    // Each place is turned into code points once, not at every comparison.
    struct Keyed {
        Weight weight;
        QList<uint> where;
        // The position in the unsorted list, which leads from the sorted key back to its finding.
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(findings.size());
    for (qsizetype i = 0; i < findings.size(); ++i)
        keyed.push_back({findings.at(i).weight, findings.at(i).where_.toUcs4(), i});
    // Stable, so several findings about one place keep the order in which the checks reported
    // them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &left, const Keyed &right) {
        // Goes by the numeric value of the enumerators, so reordering Weight changes the order of
        // the whole list.
        if (left.weight != right.weight)
            return left.weight < right.weight;
        return std::lexicographical_compare(left.where.cbegin(), left.where.cend(), right.where.cbegin(),
                                            right.where.cend());
    });
    QList<Finding> sorted;
    sorted.reserve(findings.size());
    // Each index occurs exactly once, so no finding is moved from twice. Until the assignment
    // below, `findings` holds emptied entries and must not be read.
    for (const Keyed &key : keyed)
        sorted.append(std::move(findings[key.index]));
    findings = std::move(sorted);
}

int ProjectReview::lineOf(qsizetype position, const QString &text)
{
    const qsizetype end = std::clamp<qsizetype>(position, 0, text.size());
    return 1 + static_cast<int>(QStringView(text).left(end).count(QLatin1Char('\n')));
}

// --- Settings and variables

QList<ProjectReview::Finding> ProjectReview::variableFindings(const QList<VariableDeclaration> &variables,
                                                              const QString &where,
                                                              const std::optional<EditorTab> &tab)
{
    // Serves the application's variables and those of a window alike; the caller supplies the
    // place and the tab. The three checks are independent, so one declaration can bring up to
    // three findings.
    QList<Finding> found;
    QSet<QString> seen;
    for (const VariableDeclaration &declaration : variables) {
        if (const std::optional<QString> problem = VariableName::problem(declaration.name, {}))
            found.append({Weight::unfinished, where, *problem, std::nullopt, std::nullopt, tab});
        // The first declaration of a name is remembered and each later one is reported, so a name
        // declared three times gives two findings. Names that differ only in case count as
        // different.
        if (seen.contains(declaration.name)) {
            found.append({Weight::fault, where, quoted(declaration.name) + QStringLiteral(" is declared twice."),
                          QStringLiteral("Only the first one is used — the second is dropped in silence, so its "
                                         "type and its starting value never take effect."),
                          std::nullopt, tab});
        } else {
            seen.insert(declaration.name);
        }
        // The starting value is stored as text and has to be readable as the declared kind.
        // value_or only guards the message against a declaration without any text.
        if (!declaration.defaultIsReadable()) {
            found.append({Weight::unfinished, where,
                          quoted(declaration.name) + QStringLiteral(" starts as ")
                              + quoted(declaration.defaultText.value_or(QString())) + QStringLiteral(", which is not a ")
                              + declaration.kind.label().toLower() + QLatin1Char('.'),
                          QStringLiteral("It will start out empty instead."), std::nullopt, tab});
        }
    }
    return found;
}

QList<ProjectReview::Finding> ProjectReview::settingsFindings(const ProjectSettings &settings)
{
    QList<Finding> found =
        variableFindings(settings.variables(), QStringLiteral("Application · Variables"), EditorTab::variables());
    // Only the comparison ignores case; the message quotes the identifier as the developer typed
    // it.
    const QString identifier = settings.bundleIdentifier.toLower();
    for (const QString &prefix : placeholderIdentifiers()) {
        // Matches whole parts between dots. “com.example” and “com.example.shop” are reported,
        // “com.examples.shop” is not, because the prefix must be the full text or be followed by a
        // dot.
        if (identifier == prefix || identifier.startsWith(prefix + QLatin1Char('.'))) {
            found.append({Weight::placeholder, QStringLiteral("Application · Identifier"),
                          QStringLiteral("The identifier is still the placeholder ") + quoted(settings.bundleIdentifier)
                              + QLatin1Char('.'),
                          QStringLiteral("It decides where the finished application keeps its data, and it must "
                                         "never change after the application has shipped — so it is worth getting "
                                         "right now."),
                          std::nullopt, EditorTab::applicationSettings()});
            // One finding about the identifier is enough, however many prefixes there are.
            break;
        }
    }
    if (const std::optional<QString> problem = ProjectSettings::nameProblem(settings.name))
        found.append({Weight::fault, QStringLiteral("Application · Name"), *problem, std::nullopt, std::nullopt,
                      EditorTab::applicationSettings()});
    // Only spaces and tabs are stripped, so a line of nothing but blanks counts as missing.
    if (trimmed(settings.copyright, QStringLiteral(" \t")).isEmpty())
        found.append({Weight::placeholder, QStringLiteral("Application · Copyright"),
                      QStringLiteral("No copyright line — the About window of every application you build will have "
                                     "a gap where your name belongs."),
                      std::nullopt, std::nullopt, EditorTab::applicationSettings()});
    return found;
}

// --- Data model

QList<ProjectReview::Finding> ProjectReview::schemaFindings(const BrevastolProject &project)
{
    // The tables an end user can get to see, gathered over all windows before any table is judged.
    // A table counts when a window is bound to it or an object in a window draws its records from
    // it.
    QSet<QString> shown;
    for (const FormDefinition &form : project.forms) {
        if (form.boundTable)
            shown.insert(*form.boundTable);
        for (const FormObject &object : form.objects) {
            // The source is worked out with the form and the schema at hand, not read off the
            // object alone. An object without a source of records answers `nothing` and adds no
            // table.
            const ListSource source = ListSource::of(object, form, project.schema);
            if (source.kind != ListSource::Kind::nothing)
                shown.insert(source.table);
        }
    }
    QList<Finding> found;
    for (const Table &table : project.schema.visibleTables()) {
        if (const std::optional<QString> problem = ReservedNames::problem(table.name, ReservedNames::Subject::table))
            found.append({Weight::fault, table.name, *problem,
                          QStringLiteral("Rename the table — nothing can reach it while it is called that."),
                          std::nullopt, EditorTab::schema()});
        bool hasOwnField = false;
        for (const Field &field : table.fields) {
            // A field that a relationship maintains is not the developer's to rename and does not
            // count as the table's own. A table holding only such fields is still reported as
            // having none.
            if (field.managedByRelationship)
                continue;
            hasOwnField = true;
            if (const std::optional<QString> problem =
                    ReservedNames::problem(field.name, ReservedNames::Subject::field))
                found.append({Weight::fault, joined(table.name, field.name), *problem,
                              QStringLiteral("Rename the field — record.") + field.name
                                  + QStringLiteral(" already means something every record has."),
                              std::nullopt, EditorTab::schema()});
        }
        // Either or: a table without fields of its own is not also reported as shown nowhere,
        // since there would be little to show yet. A problem with the table's name is reported
        // above in both cases.
        if (!hasOwnField)
            found.append({Weight::unfinished, table.name,
                          quoted(table.name) + QStringLiteral(" has no fields of its own yet."), std::nullopt,
                          std::nullopt, EditorTab::data(table.name)});
        else if (!shown.contains(table.name))
            found.append({Weight::unfinished, table.name,
                          QStringLiteral("Nothing shows ") + quoted(table.name)
                              + QStringLiteral(" — no window is about it and no list draws it."),
                          QStringLiteral("Fine for a lookup table a script fills; otherwise the end user cannot reach "
                                         "these records at all."),
                          std::nullopt, EditorTab::data(table.name)});
    }
    return found;
}

// --- Windows and menus

QList<ProjectReview::Finding> ProjectReview::windowFindings(const BrevastolProject &project)
{
    QList<Finding> found;
    for (const QString &formName : codePointSorted(project.forms.keys())) {
        // The name comes from the map's own keys, so the lookup cannot miss and the iterator may
        // be dereferenced directly.
        const FormDefinition &form = *project.forms.constFind(formName);
        const EditorTab tab = EditorTab::form(formName);
        for (const FormObject &object : form.objects) {
            if (const std::optional<QString> problem =
                    ReservedNames::problem(object.name, ReservedNames::Subject::formObject))
                found.append({Weight::fault, joined(formName, object.name), *problem,
                              QStringLiteral("Rename the object. Nothing else can reach it while it is called that — "
                                             "form.")
                                  + object.name + QStringLiteral(" answers with something else."),
                              std::nullopt, tab});
        }
        // A window without a variable list is treated like one whose list is empty.
        found += variableFindings(form.variables.value_or(QList<VariableDeclaration>()),
                                  joined(formName, QStringLiteral("Variables")), tab);
        for (const QString &problem : form.buriedObjectProblems())
            found.append({Weight::fault, formName, problem,
                          QStringLiteral("An object drawn under a list, chart, card or file well is an object nobody "
                                         "can click."),
                          std::nullopt, tab});
        if (form.objects.isEmpty())
            found.append({Weight::unfinished, formName, quoted(formName) + QStringLiteral(" is an empty window."),
                          std::nullopt, std::nullopt, tab});
        for (const FormObject &object : form.objects) {
            for (const RowAction &action : object.settings.rowActions.value_or(QList<RowAction>())) {
                const QString target = action.formName.value_or(QString());
                // An empty name means that no window has been chosen for the action, and that is
                // not reported here. Otherwise the name must match a window exactly, including
                // case, so renaming a window without its row actions shows up here.
                if (!target.isEmpty() && !project.forms.contains(target))
                    found.append({Weight::fault, joined(formName, object.name),
                                  QStringLiteral("A row action opens ") + quoted(target)
                                      + QStringLiteral(", and there is no such window."),
                                  std::nullopt, std::nullopt, tab});
            }
            // The kind is tested first, because for other kinds of object having no source of
            // records is nothing unusual.
            if (object.kind == FormObjectKind::list
                && ListSource::of(object, form, project.schema).kind == ListSource::Kind::nothing)
                found.append({Weight::unfinished, joined(formName, object.name),
                              QStringLiteral("This list does not say which records it shows."),
                              QStringLiteral("Set its table in the inspector, or bind it to a relationship — until "
                                             "then it is empty unless a script calls show()."),
                              std::nullopt, tab});
        }
    }
    for (const ApplicationMenu &menu : project.menuBar.menus) {
        for (const MenuItem &item : menu.items) {
            // There is no value for an item that does not open a window, and an empty one when the
            // window is not named. Both are passed over; only a name without a window is a fault.
            const std::optional<QString> target = item.kind.formName();
            if (target && !target->isEmpty() && !project.forms.contains(*target))
                found.append({Weight::fault, joined(menu.title, item.title),
                              QStringLiteral("This menu item opens ") + quoted(*target)
                                  + QStringLiteral(", and there is no such window."),
                              std::nullopt, std::nullopt, EditorTab::menu()});
        }
    }
    return found;
}

// --- Scripts

QMap<QString, QString> ProjectReview::allScripts(const BrevastolProject &project)
{
    // Form scripts come with their full path as key, while application scripts are keyed without a
    // folder. The “app/” put in front keeps the two apart and is the form scriptTab expects:
    // “start.js” becomes “app/start.js”.
    QMap<QString, QString> scripts = project.formScripts;
    for (auto it = project.applicationScripts.cbegin(); it != project.applicationScripts.cend(); ++it)
        scripts.insert(QStringLiteral("app/") + it.key(), it.value());
    return scripts;
}

// Drops the ending and the leading folder: “forms/Kundenliste/form.onOpen.js” becomes “Kundenliste
// · form.onOpen” and “app/start.js” becomes “start”.
QString ProjectReview::placeName(const QString &scriptPath)
{
    QString rest = scriptPath;
    if (rest.endsWith(QStringLiteral(".js")))
        rest.chop(3);
    QStringList parts = rest.split(QLatin1Char('/'));
    // Without a folder there is nothing to drop, and removing the first part would leave an empty
    // name.
    if (parts.size() < 2)
        return rest;
    parts.removeFirst();
    return parts.join(separator);
}

// Returns what the developer wrote after a marker, up to the end of that line. `markerEnd` is the
// position just behind the marker.
QString ProjectReview::markerNote(qsizetype markerEnd, const QString &text)
{
    qsizetype end = markerEnd;
    // A carriage return ends the line too, so a script with Windows line endings leaves none in
    // the note.
    while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
        ++end;
    return trimmed(text.mid(markerEnd, end - markerEnd), QStringLiteral(" \t:/*-"));
}

// No value and an empty list mean different things: the first says that the script belongs to no
// existing window, the second that its window has no objects.
std::optional<QStringList> ProjectReview::formObjectNames(const QString &scriptPath, const BrevastolProject &project)
{
    const FormDefinition *form = formOf(scriptPath, project);
    if (!form)
        return std::nullopt;
    QStringList names;
    for (const FormObject &object : form->objects)
        names.append(object.name);
    return names;
}

std::optional<QString> ProjectReview::formTable(const QString &scriptPath, const BrevastolProject &project)
{
    const FormDefinition *form = formOf(scriptPath, project);
    // No value covers two cases, a script outside any known window and a window that is bound to
    // no table.
    return form ? form->boundTable : std::nullopt;
}

QList<VariableDeclaration> ProjectReview::formVariables(const QString &scriptPath, const BrevastolProject &project)
{
    const FormDefinition *form = formOf(scriptPath, project);
    return form ? form->variables.value_or(QList<VariableDeclaration>()) : QList<VariableDeclaration>();
}

std::optional<QStringList> ProjectReview::formVariableNames(const QString &scriptPath,
                                                            const BrevastolProject &project)
{
    // Unlike formObjectNames this goes by the path alone. A script under “forms/” whose window
    // does not exist gets an empty list, and only a script from elsewhere gets no value.
    if (!scriptPath.startsWith(QStringLiteral("forms/")))
        return std::nullopt;
    QStringList names;
    for (const VariableDeclaration &declaration : formVariables(scriptPath, project))
        names.append(declaration.name);
    return names;
}

// Both the first folder and the number of parts have to fit. “forms/Kundenliste/form.onOpen.js”
// has three and opens that window's script with the file name “form.onOpen.js”, ending included; a
// path of any other shape has no tab.
std::optional<EditorTab> ProjectReview::scriptTab(const QString &scriptPath)
{
    const QStringList parts = scriptPath.split(QLatin1Char('/'));
    if (parts.size() == 2 && parts[0] == QLatin1String("app"))
        return EditorTab::script(parts[1]);
    if (parts.size() == 2 && parts[0] == QLatin1String("menus"))
        return EditorTab::menuScript(parts[1]);
    if (parts.size() == 3 && parts[0] == QLatin1String("forms"))
        return EditorTab::formScript(parts[1], parts[2]);
    if (parts.size() == 3 && parts[0] == QLatin1String("tables"))
        return EditorTab::tableScript(parts[1], parts[2]);
    return std::nullopt;
}

QList<ProjectReview::Finding> ProjectReview::scriptFindings(const BrevastolProject &project,
                                                            const RowCounts &rowCounts)
{
    // Finds a call to pause itself. The character before it may be neither a letter, digit,
    // underscore nor dot, so “form.pause()” and “unpause()” do not match. A line feed is allowed
    // there, which is why a call at the start of a later line is found. The Unicode option makes
    // letters such as “ü” count as letters too.
    static const QRegularExpression pauseCall(QStringLiteral("(^|[^\\w.])pause\\s*\\("),
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QStringList markers{QStringLiteral("TODO"), QStringLiteral("FIXME"), QStringLiteral("XXX")};
    QStringList applicationVariables;
    // Gathered once before the loop, because the application's variables are the same for each
    // script.
    const QList<VariableDeclaration> declaredApplication = project.settings.variables();
    for (const VariableDeclaration &declaration : declaredApplication)
        applicationVariables.append(declaration.name);

    const QMap<QString, QString> scripts = allScripts(project);
    QList<Finding> found;
    for (const QString &path : codePointSorted(scripts.keys())) {
        // Indexing a constant map returns a copy of the value, and the reference keeps that copy
        // alive until the end of the loop body.
        const QString &text = scripts[path];
        // A script of nothing but white space has nothing to check.
        if (text.trimmed().isEmpty())
            continue;
        const QString where = placeName(path);
        // The line feeds, found once: a script with many problems would count them again for each.
        QList<qsizetype> feeds;
        for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
            feeds.append(i);
        const auto lineAt = [&feeds](qsizetype position) {
            return 1 + static_cast<int>(std::lower_bound(feeds.cbegin(), feeds.cend(), position) - feeds.cbegin());
        };
        if (pauseCall.match(text).hasMatch()) {
            const qsizetype plain = text.indexOf(QStringLiteral("pause("));
            found.append(scriptFinding(Weight::fault, path, where,
                                       QStringLiteral("A forgotten pause() — the build refuses a project that has one."),
                                       plain < 0 ? 1 : lineAt(plain)));
        }
        for (const QString &marker : markers) {
            // Found through its first letter, which the library seeks many units at a time;
            // its search for a short text reads one unit at a time.
            const qsizetype at = ScriptPattern::placesOf(text, {marker}).value(0, -1);
            if (at >= 0)
                found.append(scriptFinding(Weight::unfinished, path, where,
                                           marker + QStringLiteral(": ") + markerNote(at + marker.size(), text),
                                           lineAt(at)));
        }
        // The names a script may use depend on where it lives. The path decides which objects,
        // table and window variables are handed over, and a script outside a window gets no value
        // for them instead of an empty list.
        const ScriptNameCheck::Analysis analysis = ScriptNameCheck::analyse(
            text, project.schema, formObjectNames(path, project), formTable(path, project), {},
            ScriptNameCheck::isTopLevelScript(path), rowCounts, formVariableNames(path, project), applicationVariables,
            formVariables(path, project), declaredApplication);
        // A warning becomes unfinished work and anything else a fault. The location is a position
        // in the text, so it goes through lineAt.
        for (const ScriptNameCheck::Problem &problem : analysis.problems)
            found.append(scriptFinding(problem.isWarning ? Weight::unfinished : Weight::fault, path, where,
                                       problem.message, lineAt(problem.location)));
    }
    return found;
}

// --- Translations

QList<ProjectReview::Finding> ProjectReview::translationFindings(const BrevastolProject &project,
                                                                 const QList<TranslatableTexts::Text> &texts)
{
    QList<Finding> found;
    const EditorTab translationsTab = EditorTab::translations();
    const auto plural = [](qsizetype count) { return count == 1 ? QString() : QStringLiteral("s"); };
    // Texts are counted per language and reported as at most two findings each, so a language with
    // hundreds of open texts does not flood the list.
    for (const RuntimeText::Language language : project.translations.languages()) {
        qsizetype untranslated = 0;
        qsizetype waiting = 0;
        for (const TranslatableTexts::Text &text : texts) {
            // The state is judged from the stored entry together with the current base text, so a
            // change to the base text shows here without anything being marked in the entry.
            switch (ProjectTranslations::state(project.translations.entry(language, text.key), text.baseText)) {
            case ProjectTranslations::State::missing:
            // A machine translation that has gone out of date is counted like a missing one. A
            // translation waiting for a person's approval has a count of its own, because the
            // developer has to do something different about it.
            case ProjectTranslations::State::staleAutomatic:
                ++untranslated;
                break;
            case ProjectTranslations::State::needsReview:
                ++waiting;
                break;
            case ProjectTranslations::State::automatic:
            case ProjectTranslations::State::manual:
                break;
            }
        }
        const QString name = RuntimeText::ownName(language);
        const QString where = QStringLiteral("Translations · ") + name;
        if (untranslated > 0)
            found.append({Weight::unfinished, where,
                          QString::number(untranslated) + QStringLiteral(" text") + plural(untranslated)
                              + QStringLiteral(" not translated into ") + name + QStringLiteral(" yet."),
                          QStringLiteral("Fill Missing Translations writes them all; a missing one falls back to the "
                                         "base language, so nothing is broken — it is simply not translated."),
                          std::nullopt, translationsTab});
        if (waiting > 0)
            found.append({Weight::unfinished, where,
                          QString::number(waiting) + QStringLiteral(" translation") + plural(waiting)
                              + QStringLiteral(" in ") + name
                              + QStringLiteral(" wait for your ✓ — the base text changed after a human translated "
                                               "them."),
                          std::nullopt, std::nullopt, translationsTab});
    }
    const QString base = RuntimeText::ownName(project.settings.baseLanguage());
    const QMap<QString, QString> scripts = allScripts(project);
    // Needs the source of the scripts and not the collected texts: a sentence that was never
    // marked is what this looks for. `sentence.line` is already a line number and is used as it
    // is.
    for (const QString &path : codePointSorted(scripts.keys())) {
        for (const TranslatableTexts::UnmarkedSentence &sentence : TranslatableTexts::unmarkedSentences(scripts[path]))
            found.append(scriptFinding(
                Weight::unfinished, path, placeName(path),
                quoted(sentence.text) + QStringLiteral(" is shown to the person but not marked for translation, so "
                                                       "it stays ")
                    + base + QStringLiteral(" in every language."),
                sentence.line, QStringLiteral("Wrap it: language.text(\"…\") — then it appears in this list and "
                                              "travels with the rest.")));
    }
    // These problems come as finished sentences for all languages together, so they stand under
    // the general heading and count as faults.
    for (const QString &problem : TranslatableTexts::placeholderProblems(project.translations, texts))
        found.append({Weight::fault, QStringLiteral("Translations"), problem, std::nullopt, std::nullopt,
                      translationsTab});
    return found;
}

// --- Advice

const QString &ProjectReview::adviceInstructions()
{
    // Goes with each request for advice as the system instruction; the findings travel in the
    // prompt.
    static const QString text = QStringLiteral(
        "You are reviewing the finished-ness of a small database application. You answer in plain prose — never "
        "JSON, never markdown fences, never a numbered list longer than four items. You are talking to the one "
        "developer who built it, who knows their project far better than you do, so you sort and warn rather than "
        "explain.");
    return text;
}

// Writes one line per finding, such as “- [Faults] Kundenliste · suchFeld: …”. The remedy, the
// script line and the tab are left out.
QString ProjectReview::advicePrompt(const QList<Finding> &findings, const QString &applicationName)
{
    QStringList lines;
    // Only the first adviceLines findings are included. With a list in the order findings()
    // returns, the cut falls on those sorted last; an unsorted list would lose arbitrary ones.
    for (qsizetype i = 0; i < std::min(findings.size(), adviceLines); ++i) {
        const Finding &finding = findings.at(i);
        lines.append(QStringLiteral("- [") + title(finding.weight) + QStringLiteral("] ") + finding.where_
                     + QStringLiteral(": ") + finding.what);
    }
    return QStringLiteral("A developer is finishing a database application called “") + applicationName
        + QStringLiteral("” built with Brevastol. This is what its own checks found:\n\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nAnswer in plain prose, no JSON, no markdown fences, at most 200 words. Say which of "
                         "these to do first and why, group the ones that are really one job, and name anything that "
                         "looks harmless but would embarrass them in front of a customer. If the list is short and "
                         "dull, say so in one sentence rather than inventing work.");
}

// Returns before the answer exists. `reply` runs later on the main thread, and only if the
// receiver is still there, so a null receiver means that it is never called.
void ProjectReview::advice(const QString &prompt, const AISettings &ai, QObject *receiver,
                           std::function<void(const AdviceReply &)> reply)
{
    // Copied before the worker starts, so the settings are not read from another thread and need
    // not outlive this call.
    const IntelligenceProvider provider = ai.intelligenceProvider();
    QPointer<QObject> guard(receiver);
    // The receiver is checked on the main thread, right before the call. It should live on that
    // thread, so that it cannot be destroyed between the check and the reply.
    const auto deliver = [guard, reply](const AdviceReply &answer) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, reply, answer] {
                if (guard)
                    reply(answer);
            },
            Qt::QueuedConnection);
    };
    // Runs on the worker for both kinds of provider and turns exceptions into a failure text,
    // because one that escaped the thread's function would end the program.
    const auto ask = [prompt, provider]() -> AdviceReply {
        AdviceReply answer;
        try {
            if (provider.isApple())
                answer.answer = OnDeviceModel::system()->respond(prompt, adviceInstructions(), adviceTemperature);
            else
                answer.answer =
                    IntelligenceTransport::complete(prompt, adviceInstructions(), adviceTemperature, provider, true);
        } catch (const BrevastolError &failure) {
            // Turned into text here on the worker, so nothing but plain strings crosses to the
            // main thread. This handler comes first because the general one below knows only
            // what().
            answer.failure = failure.englishMessage();
        } catch (const std::exception &failure) {
            answer.failure = QString::fromUtf8(failure.what());
        }
        return answer;
    };
    QThread *worker = QThread::create([ask, deliver] { deliver(ask()); });
    // Nothing else holds the thread, so it is deleted through its own signal once the answer has
    // been handed over.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace brevastol
