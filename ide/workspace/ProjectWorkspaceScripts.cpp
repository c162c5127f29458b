/*
 * Keeps the scripts of the application, its forms and its tables, and tells what is wrong with
 * them. Form and table scripts share one map keyed by full path, while application scripts have
 * their own map keyed by bare file name; scriptSource brings both under one kind of path. The
 * check in faults takes a script's text together with the model, its form and the row counts, and
 * keeps the result per path. The problem lists and summaries are built from that result and from
 * the recorded run errors.
 */
#include "workspace/ProjectWorkspace.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "FormModel/FormDefinition.h"
#include "Menus/ApplicationMenu.h"
#include "Project/BrevastolProject.h"
#include "workspace/MenuScriptNames.h"
#include "Forms/Application/ApplicationDialogs.h"

#include <QFile>
#include <algorithm>

namespace brevastol {

namespace {

const QString applicationFolder = QStringLiteral("app/");

QString formFolder(const QString &form)
{
    return QStringLiteral("forms/") + form + QLatin1Char('/');
}

// A file that cannot be opened gives empty text rather than an error.
QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// What a new application script of a well-known name starts with; none for other names.
std::optional<QString> wellKnownStart(const QString &name)
{
    // The names are compared with their ending, so addApplicationScript must add .js before it
    // asks.
    if (name == QLatin1String("app.onStart.js"))
        return QStringLiteral("// Runs when the application starts. Open the first window here.\n\n");
    if (name == QLatin1String("app.onQuit.js"))
        return QStringLiteral("// Runs when the application is asked to quit. Return false to stop it.\n\n");
    if (name == QLatin1String("app.onError.js") || name == QLatin1String("app.onDatabaseMigration.js"))
        return resourceText(QStringLiteral(":/ide/Templates/") + name);
    return std::nullopt;
}

// The 1-based line of a place in a text counted in UTF-16 units.
int lineOf(const QString &text, qsizetype location)
{
    const qsizetype end = std::clamp<qsizetype>(location, 0, text.size());
    return int(QStringView(text).first(end).count(QLatin1Char('\n'))) + 1;
}

} // namespace

// Tells whether a text holds anything besides blank lines and lines starting with two slashes. It
// does not parse the script: a line inside a block comment counts as code, and so does a statement
// with a comment after it.
bool ProjectWorkspace::hasCode(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A carriage return of a line written on another system counts as blank too.
        qsizetype begin = 0;
        qsizetype end = line.size();
        const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r'); };
        while (begin < end && isBlank(line[begin]))
            ++begin;
        while (end > begin && isBlank(line[end - 1]))
            --end;
        // The begin < end test skips lines made of blanks only. For the rest, an indented comment
        // is recognised because the blanks before it have been passed over.
        if (begin < end && !QStringView(line).sliced(begin, end - begin).startsWith(QLatin1String("//")))
            return true;
    }
    return false;
}

// A script that does not exist and one holding only its comments both give false.
bool ProjectWorkspace::scriptHasCode(const QString &form, const QString &file) const
{
    const auto found = formScripts().constFind(formFolder(form) + file);
    return found != formScripts().cend() && hasCode(*found);
}

bool ProjectWorkspace::tableScriptHasCode(const QString &table, TableEvent event) const
{
    const auto found = formScripts().constFind(event.fileName(table));
    return found != formScripts().cend() && hasCode(*found);
}

QStringList ProjectWorkspace::scriptedEventNames(const QString &form, const QString &object) const
{
    return scriptedEventNames(formScripts(), form, object);
}

// Returns the sorted events for which an object has a script with code. The map is passed in, so
// the same search also works on a set of scripts other than the current one.
QStringList ProjectWorkspace::scriptedEventNames(const QMap<QString, QString> &formScripts, const QString &form,
                                                 const QString &object)
{
    // The closing dot keeps an object called ok from picking up the scripts of ok2.
    const QString prefix = formFolder(form) + object + QLatin1Char('.');
    QStringList names;
    // Keys are in order, so those with the prefix lie side by side: the search starts at the first
    // and stops at the first that differs.
    for (auto it = formScripts.lowerBound(prefix); it != formScripts.cend() && it.key().startsWith(prefix); ++it) {
        // For forms/Orders/ok.click.js and the object ok, cutting the prefix leaves click.js, and
        // dropping three characters leaves click.
        if (it.key().endsWith(QLatin1String(".js")) && hasCode(it.value()))
            names.append(it.key().mid(prefix.size()).chopped(3));
    }
    // Key order is not quite name order, because the keys still carry .js. A hyphen sorts before a
    // dot, so a-b.js comes before a.js, yet a belongs before a-b.
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the script of an event, creating it with starter code on first use. Without an object the
// file belongs to the form itself and its name begins with form.
void ProjectWorkspace::openEventScript(FormEvent event, const QString &form, const std::optional<QString> &object)
{
    const QString file = object.value_or(QStringLiteral("form")) + QLatin1Char('.') + event.rawValue() + QStringLiteral(".js");
    const QString path = formFolder(form) + file;
    // Only a missing script gets starter code; inserting without this test would overwrite what
    // has been written.
    if (!formScripts().contains(path)) {
        QMap<QString, QString> scripts = formScripts();
        scripts.insert(path, event.starterCode(object));
        setFormScripts(std::move(scripts));
    }
    openTab(EditorTab::formScript(form, file));
}

void ProjectWorkspace::openTableEventScript(TableEvent event, const QString &table)
{
    const QString path = event.fileName(table);
    if (!formScripts().contains(path)) {
        QMap<QString, QString> scripts = formScripts();
        scripts.insert(path, event.starterCode(table));
        setFormScripts(std::move(scripts));
    }
    openTab(EditorTab::tableScript(table, event.rawValue() + QStringLiteral(".js")));
}

// Returns the name the script was stored under, which may differ from the one typed. A blank name
// gives none without a message, while a forbidden character or a name already in use shows an
// error.
std::optional<QString> ProjectWorkspace::addApplicationScript(const QString &named)
{
    QString name = trimmedOfSpaces(named);
    if (name.isEmpty())
        return std::nullopt;
    // Comes before the duplicate test, so typing report is recognised as the existing report.js.
    // The ending must be in small letters: report.JS becomes report.JS.js.
    if (!name.endsWith(QLatin1String(".js")))
        name += QStringLiteral(".js");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':'))) {
        showError(BrevastolError(QStringLiteral("A script's name cannot contain “/” or “:”.")));
        return std::nullopt;
    }
    if (applicationScripts().contains(name)) {
        showError(BrevastolError(QStringLiteral("There is already a script called “%@”."), {name}));
        return std::nullopt;
    }
    // Well-known names get their own opening text and others get a one-line comment. For a new
    // report.js, that comment is not code by the measure of hasCode, so deleting the untouched
    // script asks nothing.
    const QString start = wellKnownStart(name).value_or(
        QStringLiteral("// ") + name + QStringLiteral(" — run it from the editor with Run Script.\n\n"));
    QMap<QString, QString> scripts = applicationScripts();
    scripts.insert(name, start);
    setApplicationScripts(std::move(scripts));
    markProjectEdited();
    openTab(EditorTab::script(name));
    return name;
}

// Returns false only when the deletion was not confirmed. A script without code goes without a
// question, and an unknown name also ends in true.
bool ProjectWorkspace::removeApplicationScript(const QString &named)
{
    // Undo does not hold application scripts, so code is only thrown away on request.
    const auto found = applicationScripts().constFind(named);
    if (found != applicationScripts().cend() && hasCode(*found)) {
        AlertRequest request;
        request.style = AlertRequest::Style::warning;
        request.message = QStringLiteral("Delete the script “%1”?").arg(named);
        request.informativeText = QStringLiteral("Its code will be gone. This cannot be undone.");
        request.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
        request.escapeButton = 1;
        request.destructiveButton = 0;
        const std::optional<qsizetype> answer =
            m_windowSystem.dialogs ? m_windowSystem.dialogs->runAlert(request).button : std::nullopt;
        // Button 0 is Delete. Cancel gives 1, and with no dialogs or no button chosen the answer
        // is empty; neither equals 0, so the script stays.
        if (answer != 0)
            return false;
    }
    QMap<QString, QString> scripts = applicationScripts();
    scripts.remove(named);
    setApplicationScripts(std::move(scripts));
    closeTab(EditorTab::script(named));
    markProjectEdited();
    return true;
}

// The form scripts are passed along so that the name found is not one already taken there.
QString ProjectWorkspace::menuScriptFileName(const QString &forTitle) const
{
    return MenuScriptNames::freeFileName(forTitle, formScripts());
}

std::optional<QString> ProjectWorkspace::scriptFile(const QString &forMenuItem) const
{
    return MenuScriptNames::fileOfItem(forMenuItem, menuBar(), previousScriptFiles());
}

// Finds a script's text by path. For app/report.js the prefix is cut off and report.js is looked
// up; other paths are used whole. None means there is no such script, whereas an existing empty
// script gives empty text.
std::optional<QString> ProjectWorkspace::scriptSource(const QString &atPath) const
{
    if (atPath.startsWith(applicationFolder)) {
        const auto found = applicationScripts().constFind(atPath.mid(applicationFolder.size()));
        return found == applicationScripts().cend() ? std::nullopt : std::optional<QString>(*found);
    }
    const auto found = formScripts().constFind(atPath);
    return found == formScripts().cend() ? std::nullopt : std::optional<QString>(*found);
}

void ProjectWorkspace::jumpToScript(const QString &path, int line)
{
    const std::optional<EditorTab> tab = editorTab(path);
    if (!tab)
        return;
    openTab(*tab);
    QMap<QString, int> locations = jumpLocations();
    // Replaces a line still noted for this path, so the latest jump wins.
    locations.insert(path, line);
    setJumpLocations(std::move(locations));
}

// None covers both a tab that has no script and a script without a recorded error.
std::optional<int> ProjectWorkspace::errorLine(const EditorTab &in) const
{
    const std::optional<QString> path = in.scriptPath();
    if (!path || !errorLocations().contains(*path))
        return std::nullopt;
    return errorLocations().value(*path);
}

std::optional<QString> ProjectWorkspace::errorMessage(const EditorTab &in) const
{
    const std::optional<QString> path = in.scriptPath();
    if (!path || !errorMessages().contains(*path))
        return std::nullopt;
    return errorMessages().value(*path);
}

// Returns the errors found in a script, without the warnings. It is not const because it fills the
// cache and, through rowCounts, may open a session. The result also depends on the schema, the
// form, the variables and the row counts, so a change to one of these makes a kept entry out of
// date, not just a change to the script.
QList<ScriptNameCheck::Problem> ProjectWorkspace::faults(const QString &forScript)
{
    // An empty list is kept as well, so a script without errors is not analysed again.
    if (const auto cached = faultsByScript().constFind(forScript); cached != faultsByScript().cend())
        return *cached;
    const std::optional<QString> source = scriptSource(forScript);
    // Not cached, so a script added later under this path is still analysed.
    if (!source)
        return {};

    std::optional<FormDefinition> form;
    if (forScript.startsWith(QLatin1String("forms/"))) {
        // The second part of the path is the form: forms/Orders/ok.click.js gives Orders.
        const QString name = forScript.section(QLatin1Char('/'), 1, 1);
        if (const auto found = forms().constFind(name); found != forms().cend())
            form = *found;
    }
    // Left unset for a script that has no form, which differs from an empty list: that stands for
    // a form which exists but has no objects or variables.
    std::optional<QStringList> objects;
    std::optional<QString> table;
    std::optional<QStringList> formVariables;
    QList<VariableDeclaration> declaredForm;
    if (form) {
        objects = QStringList();
        for (const FormObject &object : form->objects)
            objects->append(object.name);
        table = form->boundTable;
        declaredForm = form->variables.value_or(QList<VariableDeclaration>());
        formVariables = QStringList();
        for (const VariableDeclaration &variable : declaredForm)
            formVariables->append(variable.name);
    }
    QStringList applicationVariables;
    for (const VariableDeclaration &variable : this->applicationVariables())
        applicationVariables.append(variable.name);
    ScriptNameCheck::RowCounts counts;
    const QMap<QString, qint64> rows = rowCounts();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        counts.insert(it.key(), it.value());

    const ScriptNameCheck::Analysis analysis = ScriptNameCheck::analyse(
        *source, schema(), objects, table, {}, ScriptNameCheck::isTopLevelScript(forScript), counts, formVariables,
        applicationVariables, declaredForm, this->applicationVariables());
    QList<ScriptNameCheck::Problem> errors;
    for (const ScriptNameCheck::Problem &problem : analysis.problems) {
        if (!problem.isWarning)
            errors.append(problem);
    }
    QMap<QString, QList<ScriptNameCheck::Problem>> cache = faultsByScript();
    cache.insert(forScript, errors);
    setFaultsByScript(std::move(cache));
    return errors;
}

// Puts the line where the last run failed first, then the errors from faults. Each entry starts
// with the bare file name, so lines from several scripts can stand in one list.
QStringList ProjectWorkspace::problemLines(const QString &forScript)
{
    const QString file = forScript.section(QLatin1Char('/'), -1);
    QStringList lines;
    if (const auto failed = errorLocations().constFind(forScript); failed != errorLocations().cend())
        lines.append(file + QStringLiteral(": did not run last time — line ") + QString::number(*failed) + QLatin1Char('.'));
    if (const std::optional<QString> source = scriptSource(forScript)) {
        // The analysis gives a place in the text, which lineOf turns into a line number. That is
        // why the source is needed here as well.
        for (const ScriptNameCheck::Problem &problem : faults(forScript))
            lines.append(file + QStringLiteral(": ") + problem.message + QStringLiteral(" (line ")
                         + QString::number(lineOf(*source, problem.location)) + QLatin1Char(')'));
    }
    return lines;
}

std::optional<QString> ProjectWorkspace::summary(const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    // At most four lines are shown and the rest are counted: six lines give the first four and
    // then “… and 2 more.”
    QString text = lines.mid(0, 4).join(QLatin1Char('\n'));
    if (lines.size() > 4)
        text += QStringLiteral("\n… and ") + QString::number(lines.size() - 4) + QStringLiteral(" more.");
    return text;
}

std::optional<QString> ProjectWorkspace::problemSummary(const QString &forScript)
{
    return summary(problemLines(forScript));
}

// The lines of the form's event scripts are gathered before they are cut short, so the limit of
// four applies to the whole form and not to each script.
std::optional<QString> ProjectWorkspace::problemSummaryForForm(const QString &form)
{
    const auto found = forms().constFind(form);
    if (found == forms().cend())
        return std::nullopt;
    const QStringList paths = found->eventScriptPaths();
    QStringList lines;
    for (const QString &path : paths)
        lines += problemLines(path);
    return summary(lines);
}

bool ProjectWorkspace::formHasProblems(const QString &form)
{
    const auto found = forms().constFind(form);
    if (found == forms().cend())
        return false;
    const QStringList paths = found->eventScriptPaths();
    // The recorded run errors are looked up first, since that costs less than an analysis, and the
    // search stops at the first script with a problem.
    return std::any_of(paths.cbegin(), paths.cend(),
                       [&](const QString &path) { return errorLocations().contains(path) || !faults(path).isEmpty(); });
}

// Counts the rows again only when the session's write generation has moved since the last count.
// Without a session the result is empty, and the counts kept from before stay as they are.
QMap<QString, qint64> ProjectWorkspace::rowCounts()
{
    const std::shared_ptr<DatabaseSession> session = ensureSession();
    if (!session)
        return {};
    if (session->writeGeneration() == countedAtWriteGeneration())
        return countedRows();
    setCountedAtWriteGeneration(session->writeGeneration());
    setCountedRows(countRows(*session));
    return countedRows();
}

} // namespace brevastol
