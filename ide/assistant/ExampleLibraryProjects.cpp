/*
 * Builds an example project, sample data included, from a folder holding example.json, script
 * files and perhaps a prepare.js. write() has the JSON's plan turned into a generated project,
 * reopens it, and lays windows, scripts, searches, menus and translations over it in memory. It
 * then saves, fills the development database, and reads the saved project back to compare it with
 * the sources. Complaints from the plan reader, the builder or the project's own readers end the
 * build with a BrevastolError instead of being passed over.
 */
#include "assistant/ExampleLibraryProjects.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/Lists/ListColumn.h"
#include "Menus/ApplicationMenu.h"
#include "Menus/MenuBar.h"
#include "Project/BrevastolProject.h"
#include "Project/StartingData.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "Transfer/SampleData/SampleData.h"
#include "Translations/TranslatableTexts.h"
#include "assistant/PlanBuilder.h"
#include "assistant/PlanReading.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

namespace brevastol::ExampleLibraryProjects {

namespace {

// The folders of scripts an example may carry, as a project files them.
const QStringList scriptFolders{QStringLiteral("app"), QStringLiteral("forms"), QStringLiteral("tables"),
                                QStringLiteral("menus")};

// For sources that could be read but whose content does not fit. Files that cannot be opened or
// parsed get the "could not be read" message instead, with the file's path in place of the
// folder's.
BrevastolError unusable(const QString &sourceFolder, const QString &detail)
{
    return BrevastolError(QStringLiteral("The example sources “%@” could not be used."), {sourceFolder}, detail);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be read."), {path}, file.errorString());
    return file.readAll();
}

QJsonObject description(const QString &sourceFolder)
{
    const QString path = QDir(sourceFolder).filePath(QStringLiteral("example.json"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contentsOf(path), &error);
    // A failed parse leaves a null document, so this one test catches broken JSON as well as JSON
    // whose top level is an array.
    if (!document.isObject())
        throw BrevastolError(QStringLiteral("The example sources “%@” could not be read."), {path}, error.errorString());
    return document.object();
}

// Scripts by their project path ("app/…" for the application's own).
QMap<QString, QString> scripts(const QString &sourceFolder)
{
    QMap<QString, QString> found;
    const QDir root(QFileInfo(sourceFolder).absoluteFilePath());
    for (const QString &top : scriptFolders) {
        // An example need not have all four folders; a missing one simply adds no scripts.
        if (!QFileInfo(root.filePath(top)).isDir())
            continue;
        QDirIterator walk(root.filePath(top), {QStringLiteral("*.js")}, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            // The key is the path below the sources, such as "forms/Main/open.js". Both write()
            // and check() rely on this form to tell application scripts from the others.
            found.insert(root.relativeFilePath(path), QString::fromUtf8(contentsOf(path)));
        }
    }
    return found;
}

// The same name gives the same id in every build, so the archives do not change for nothing.
QString stableId(const QString &name)
{
    // Every id derived here depends on this constant: changing it changes them all, even though no
    // name has changed.
    static const QUuid space(QStringLiteral("{5f1d3c2a-8b7e-4d61-9a0c-3e2f4b6d8a10}"));
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces);
}

// `over` laid onto `base`: its keys win, and objects under the same key are laid onto each
// other in turn (an object's settings and anchors keep what `over` leaves unsaid).
QJsonObject laidOver(QJsonObject base, const QJsonObject &over)
{
    // With {"left": true, "right": false} under "anchors" in `base` and {"right": true} in `over`,
    // the result has both true. Only objects are merged: an array in `over` replaces the one below
    // it whole, so a written "columns" list must name every column that is wanted. `base` is a
    // copy, so the caller's object stays as it was.
    for (auto entry = over.begin(); entry != over.end(); ++entry) {
        const QJsonValue below = base.value(entry.key());
        if (entry.value().isObject() && below.isObject())
            base.insert(entry.key(), laidOver(below.toObject(), entry.value().toObject()));
        else
            base.insert(entry.key(), entry.value());
    }
    return base;
}

// What a written object leaves out and the project's reader wants: its id, its anchors,
// whether it shows and can be used, its settings, and the ids and titles of its columns
// and row actions.
QJsonObject completed(QJsonObject object, const QString &form)
{
    const QString name = object.value(QStringLiteral("name")).toString();
    // Ids are derived from window and object name together, as in "Main/notes", so objects of the
    // same name in two windows get different ids.
    const QString place = form + QLatin1Char('/') + name;
    const QJsonObject defaults{
        {QStringLiteral("id"), stableId(place)},
        {QStringLiteral("anchors"), QJsonObject{{QStringLiteral("left"), true}, {QStringLiteral("top"), true},
                                                {QStringLiteral("right"), false}, {QStringLiteral("bottom"), false}}},
        {QStringLiteral("isVisible"), true},
        {QStringLiteral("isEnabled"), true},
        {QStringLiteral("settings"), QJsonObject()},
    };
    // The defaults lie underneath, so an object that came from the generated window keeps its id
    // and whatever else it already says. Renaming it therefore does not change its id.
    object = laidOver(defaults, object);
    QJsonObject settings = object.value(QStringLiteral("settings")).toObject();
    QJsonArray columns;
    for (const QJsonValue column : settings.value(QStringLiteral("columns")).toArray()) {
        QJsonObject filled = column.toObject();
        const QString path = filled.value(QStringLiteral("path")).toString();
        // The id follows from the column's path and not its position, so reordering columns keeps
        // their ids. Two columns of one object on the same path would share an id unless the
        // sources write one.
        if (!filled.contains(QStringLiteral("id")))
            filled.insert(QStringLiteral("id"), stableId(place + QStringLiteral("/column/") + path));
        if (!filled.contains(QStringLiteral("title")))
            filled.insert(QStringLiteral("title"), ListColumn::defaultTitle(path));
        if (!filled.contains(QStringLiteral("width")))
            filled.insert(QStringLiteral("width"), 120);
        columns.append(filled);
    }
    // Written back only where the key was there before: a missing list reads as an empty array,
    // and an object without columns must not gain an empty "columns" setting. The row actions
    // below follow the same rule.
    if (settings.contains(QStringLiteral("columns")))
        settings.insert(QStringLiteral("columns"), columns);
    QJsonArray actions;
    for (const QJsonValue action : settings.value(QStringLiteral("rowActions")).toArray()) {
        QJsonObject filled = action.toObject();
        // Derived from the action's kind, so two actions of the same kind in one object need ids
        // written in the sources to be told apart.
        if (!filled.contains(QStringLiteral("id")))
            filled.insert(QStringLiteral("id"), stableId(place + QStringLiteral("/action/")
                                                         + filled.value(QStringLiteral("kind")).toString()));
        actions.append(filled);
    }
    if (settings.contains(QStringLiteral("rowActions")))
        settings.insert(QStringLiteral("rowActions"), actions);
    object.insert(QStringLiteral("settings"), settings);
    return object;
}

// Each window of "windows" laid over the generated window of its name, or added whole.
void layWindows(BrevastolProject &project, const QJsonObject &windows, const QString &sourceFolder)
{
    for (auto window = windows.begin(); window != windows.end(); ++window) {
        const QString name = window.key();
        const QJsonObject over = window.value().toObject();
        const auto generated = project.forms.constFind(name);
        // A window the plan did not generate starts with nothing but its name; the sources must
        // supply whatever else FormDefinition::fromJson() requires.
        QJsonObject form = generated != project.forms.cend() ? generated->toJson() : QJsonObject{{QStringLiteral("name"), name}};
        QJsonArray objects = form.value(QStringLiteral("objects")).toArray();
        // The window's own keys are replaced whole, not merged as the keys of its objects are.
        // "objects" is held back because its entries are matched one by one below.
        for (auto key = over.begin(); key != over.end(); ++key) {
            if (key.key() != QLatin1String("objects"))
                form.insert(key.key(), key.value());
        }
        for (const QJsonValue written : over.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject object = written.toObject();
            const QString objectName = object.value(QStringLiteral("name")).toString();
            // Matches on the name the object has at this point. Once an entry has renamed an
            // object, later entries for the same window must use the new name.
            const auto same = std::find_if(objects.begin(), objects.end(), [&](const QJsonValueRef existing) {
                return existing.toObject().value(QStringLiteral("name")).toString() == objectName;
            });
            // An object without a counterpart is taken as written. "renameTo" is then removed in
            // either case, so it never reaches the form's reader.
            QJsonObject laid = same != objects.end() ? laidOver((*same).toObject(), object) : object;
            // A generated object may need another name, for one that scripts can reach.
            if (const QJsonValue renamed = laid.take(QStringLiteral("renameTo")); renamed.isString())
                laid.insert(QStringLiteral("name"), renamed);
            // completed() runs after the renaming, so ids it has to fill in for columns and row
            // actions are built from the new name.
            if (same != objects.end())
                *same = completed(laid, name);
            else
                objects.append(completed(laid, name));
        }
        form.insert(QStringLiteral("objects"), objects);
        try {
            project.forms.insert(name, FormDefinition::fromJson(form));
        } catch (const BrevastolError &error) {
            // The reader's error does not have to say which window it was reading, so the name is
            // put in front of its message and detail.
            throw unusable(sourceFolder, QStringLiteral("The window %1: %2 %3")
                                             .arg(name, error.message(), error.technicalDetail().value_or(QString())));
        }
    }
}

void addSearches(BrevastolProject &project, const QJsonArray &searches, const QString &sourceFolder)
{
    for (const QJsonValue written : searches) {
        try {
            const SavedSearch search = SavedSearch::fromJson(written);
            project.searches.insert(search.name, search);
        } catch (const BrevastolError &error) {
            // The technical detail is preferred because it is the more precise of the two; the
            // general message stands in when there is none.
            throw unusable(sourceFolder, error.technicalDetail().value_or(error.message()));
        }
    }
}

// The example's own menus, after the Edit menu (or last, without one).
void addMenus(BrevastolProject &project, const QJsonArray &menus, const QString &sourceFolder)
{
    QList<ApplicationMenu> &bar = project.menuBar.menus;
    const auto edit = std::find_if(bar.begin(), bar.end(),
                                   [](const ApplicationMenu &menu) { return menu.id == QLatin1String("menu.edit"); });
    // Worked out as an index before the first insertion, since inserting into the list invalidates
    // `edit`. With File, Edit, Window the Edit menu is at 1, so the first new menu goes to 2 and
    // the next to 3, which keeps their written order and pushes Window to 4.
    qsizetype at = edit == bar.end() ? bar.size() : (edit - bar.begin()) + 1;
    for (const QJsonValue written : menus) {
        QJsonObject menu = written.toObject();
        const QString id = menu.value(QStringLiteral("id")).toString();
        QJsonArray items;
        for (const QJsonValue item : menu.value(QStringLiteral("items")).toArray()) {
            QJsonObject filled = item.toObject();
            // The position is part of the id, so that items with the same title, or none, stay
            // distinct: the first item "Sort" of "menu.tools" is named "menu.tools/Sort0". Moving
            // or retitling an item therefore changes its id unless the sources write one.
            const QJsonObject defaults{
                {QStringLiteral("id"), stableId(id + QLatin1Char('/') + filled.value(QStringLiteral("title")).toString()
                                                + QString::number(items.size()))},
                {QStringLiteral("isChecked"), false},
                {QStringLiteral("isEnabled"), true},
                {QStringLiteral("title"), QString()},
            };
            items.append(laidOver(defaults, filled));
        }
        menu.insert(QStringLiteral("items"), items);
        try {
            bar.insert(at++, ApplicationMenu::fromJson(menu));
        } catch (const BrevastolError &error) {
            throw unusable(sourceFolder, error.technicalDetail().value_or(error.message()));
        }
    }
}

// A translation is written for every text of the project whose base text it names.
void addTranslations(BrevastolProject &project, const QJsonObject &languages, const QString &sourceFolder)
{
    // Collected once, from the project as it stands now. Texts added to it later would not be
    // found here.
    const QList<TranslatableTexts::Text> texts = project.translatableTexts();
    for (auto language = languages.begin(); language != languages.end(); ++language) {
        const std::optional<RuntimeText::Language> chosen = RuntimeText::languageFromRawValue(language.key());
        if (!chosen)
            throw unusable(sourceFolder, QStringLiteral("There is no language %1.").arg(language.key()));
        const QJsonObject translated = language.value().toObject();
        // Starts with every base text the sources translate; each one found in the project is
        // struck off, and whatever remains is reported below.
        QStringList unused = translated.keys();
        for (const TranslatableTexts::Text &text : texts) {
            const QJsonValue translation = translated.value(text.baseText);
            // A text without a translation is allowed and is passed over. A translation that is
            // not a string is passed over too, but stays in `unused` and so ends the build.
            if (!translation.isString())
                continue;
            // Stored under the text's key, not its wording: if two buttons both read "Save", one
            // line in the sources translates both.
            project.translations.set(ProjectTranslations::Entry{text.baseText, translation.toString(),
                                                                ProjectTranslations::Provenance::manual},
                                     *chosen, text.key);
            unused.removeAll(text.baseText);
        }
        // A translation of a text the project does not hold is a text that was changed.
        if (!unused.isEmpty())
            throw unusable(sourceFolder, QStringLiteral("No text of the project reads: ") + unused.join(QStringLiteral(" | ")));
    }
}

// Runs "prepare.js" once over the sample data, with the database object scripts know.
void prepare(const std::shared_ptr<DatabaseSession> &session, const QString &sourceFolder)
{
    const QString path = QDir(sourceFolder).filePath(QStringLiteral("prepare.js"));
    // The script is optional; an example without one keeps the sample data as it was filled in.
    if (!QFileInfo::exists(path))
        return;
    const auto script = std::make_shared<ScriptContext>();
    DatabaseBridge bridge(session, script);
    // The database object has to be in place before the script runs, because the script reaches
    // the data through it.
    bridge.install();
    try {
        bridge.run(QString::fromUtf8(contentsOf(path)), QStringLiteral("prepare.js"));
    } catch (const BrevastolError &error) {
        throw unusable(sourceFolder, QStringLiteral("prepare.js: ") + error.message() + QLatin1Char('\n')
                                         + error.technicalDetail().value_or(QString()));
    }
}

// The written project read back as a developer's copy will be: nothing left aside, and
// every script of the sources still there (saving drops a script no object can run).
void check(const QString &url, const QMap<QString, QString> &written, const QString &sourceFolder)
{
    const BrevastolProject project = BrevastolProject::open(url);
    // Problems are gathered and thrown together, so that one build shows them all and not just the
    // first.
    QStringList problems;
    for (const BrevastolProject::UnreadableFile &file : project.unreadableFiles)
        problems.append(file.path + QStringLiteral(": ") + file.problem.message());
    for (const BrevastolError &problem : project.nameProblems)
        problems.append(problem.message());
    for (auto script = written.cbegin(); script != written.cend(); ++script) {
        // "app/" is four characters, and application scripts are filed without it: "app/start.js"
        // is looked up as "start.js". Other scripts keep their whole path as key. This must mirror
        // the way write() files them. The text is compared too, so a script altered on the way
        // counts as lost.
        const bool kept = script.key().startsWith(QLatin1String("app/"))
            ? project.applicationScripts.value(script.key().mid(4)) == script.value()
            : project.formScripts.value(script.key()) == script.value();
        if (!kept)
            problems.append(script.key() + QStringLiteral(" belongs to no event of the project, so saving dropped it."));
    }
    if (!problems.isEmpty())
        throw unusable(sourceFolder, problems.join(u'\n'));
}

} // namespace

QMap<QString, qint64> plannedCounts(const QString &sourceFolder)
{
    QMap<QString, qint64> counts;
    // Without "counts" the map is empty, which write() takes to mean no sample data at all. A
    // count that is not a whole number reads as 0.
    const QJsonObject asked = description(sourceFolder).value(QStringLiteral("counts")).toObject();
    for (auto entry = asked.begin(); entry != asked.end(); ++entry)
        counts.insert(entry.key(), entry.value().toInteger());
    return counts;
}

QString write(const QString &sourceFolder, const QString &outputFolder)
{
    const QJsonObject example = description(sourceFolder);
    // Read before anything is built, so a complaint about the plan stops the work before the
    // builder is given the output folder.
    const PlanReading::Reading reading = PlanReading::readPlan(example.value(QStringLiteral("plan")).toObject(), std::nullopt);
    // The sources are ours: anything the plan reader or builder would leave out is a mistake in them.
    if (!reading.complaints.isEmpty())
        throw unusable(sourceFolder, reading.complaints.join(u'\n'));
    const PlanBuilder::Built built =
        PlanBuilder::build(reading.plan, example.value(QStringLiteral("name")).toString(),
                           example.value(QStringLiteral("bundleIdentifier")).toString(), outputFolder);
    if (!built.complaints.isEmpty())
        throw unusable(sourceFolder, built.complaints.join(u'\n'));

    // The builder's project is opened again from its folder, and the steps below change this copy
    // in memory. None of that is on disk until save().
    BrevastolProject project = BrevastolProject::open(built.url);
    layWindows(project, example.value(QStringLiteral("windows")).toObject(), sourceFolder);
    const QMap<QString, QString> written = scripts(sourceFolder);
    for (auto script = written.cbegin(); script != written.cend(); ++script) {
        if (script.key().startsWith(QLatin1String("app/")))
            project.applicationScripts.insert(script.key().mid(4), script.value());
        else
            project.formScripts.insert(script.key(), script.value());
    }
    addSearches(project, example.value(QStringLiteral("searches")).toArray(), sourceFolder);
    addMenus(project, example.value(QStringLiteral("menus")).toArray(), sourceFolder);
    // Comes after the windows and menus because it matches against the project's texts: a
    // translation for a menu title not yet added would count as unused and end the build.
    addTranslations(project, example.value(QStringLiteral("translations")).toObject(), sourceFolder);
    // An application built from the example starts with the example's data.
    if (example.value(QStringLiteral("startingData")).toString() == StartingData::rawValue(StartingData::Extent::everything))
        project.settings.setStartingData({StartingData::Extent::everything, {}});
    // Must come before check(), which opens the project from disk and would otherwise see only
    // what the builder wrote.
    project.save();

    SampleData::Plan data;
    data.counts = plannedCounts(sourceFolder);
    data.makesPictures = false;
    // The seed comes from the sources or from this default and is never drawn at random, so
    // repeated builds ask for the same data.
    data.seed = quint64(example.value(QStringLiteral("seed")).toInteger(20260826));
    // With no counts the development database is not opened here, and prepare.js does not run even
    // if it exists. Otherwise the tables are filled first, because the script works on the rows
    // that are there.
    if (!data.counts.isEmpty()) {
        const std::shared_ptr<DatabaseSession> session = project.openDevelopmentDatabase();
        SampleData::fill(*session, project.schema, data);
        prepare(session, sourceFolder);
    }
    check(built.url, written, sourceFolder);
    return built.url;
}

} // namespace brevastol::ExampleLibraryProjects
