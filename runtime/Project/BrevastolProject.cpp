/*
 * Loads a project folder into memory, saves it back and creates new ones. open() fills the object
 * from its files, lists in unreadableFiles what it had to leave out, and notes what it read in
 * m_carried and m_encodedAsRead. save() uses these records to skip unchanged files and to delete
 * files whose item is gone, and it keeps away from the paths listed as unreadable. unsafeNames()
 * serves both: open() turns its result into nameProblems, while save() refuses to start. create()
 * fills a new object and saves it at once.
 */
#include "Project/BrevastolProject.h"

#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "Project/SchemaRename.h"
#include "Reports/ReportDefinition.h"
#include "Translations/TranslatableTexts.h"

#include "Data/Presets/SearchStore.h"
#include "Schema/JsonReader.h"
#include "Support/JsonWriter.h"
#include "Translations/TranslationFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <vector>

namespace brevastol {

namespace {

// These paths are relative to the project folder, with forward slashes. The same spelling is used
// as key in m_carried and m_encodedAsRead, so a file must be named alike when it is read, written
// and removed.
const QString settingsFile = QStringLiteral("project.json");
const QString schemaFile = QStringLiteral("schema/schema.json");
const QString menuBarFile = QStringLiteral("menus/menubar.json");
const QString stylesFile = QStringLiteral("styles.json");
const QString navigatorFile = QStringLiteral("navigator.json");
const QString gitIgnoreFile = QStringLiteral(".gitignore");

QString lastComponent(const QString &path)
{
    // The path is cleaned first because a trailing slash would leave no file name: "/work/Shop/"
    // gives "Shop".
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// Names of the entries of a folder, in name order; a folder that cannot be listed has none.
QStringList list(const QString &folder, QDir::Filters kind)
{
    // The name order also settles which of several duplicates comes first in pickOnePerName(), so
    // opening the same folder twice gives the same choice.
    return QDir(folder).entryList(kind | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList subfolders(const QString &folder)
{
    QStringList names;
    for (const QString &name : list(folder, QDir::Dirs)) {
        // Folders starting with a dot, such as those of version control, are never taken for a
        // form, report or table.
        if (!name.startsWith(QLatin1Char('.')))
            names.append(name);
    }
    return names;
}

QStringList filesEnding(const QString &folder, const QString &suffix)
{
    QStringList names;
    for (const QString &name : list(folder, QDir::Files)) {
        if (name.endsWith(suffix))
            names.append(name);
    }
    return names;
}

// The whole file, or the reason it could not be read.
struct FileBytes {
    // Empty only after a failure: a file of zero length has a value here, an empty array.
    std::optional<QByteArray> bytes;
    QString reason;
};

FileBytes readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even when it stops early, so the error is checked afterwards;
    // otherwise half a file would pass for the whole.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {std::move(bytes), {}};
}

std::optional<QString> decodeText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// One component of a path that a save builds from a name: it must stay a single
// entry directly inside its folder.
bool isSafeComponent(const QString &name)
{
    // Examples: a form named ".." would put its form.json straight into the project folder, and
    // "a/b" would land one folder too deep, where open() does not look.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// A name as a person can read it: a NUL shows as the symbol for one.
QString shownName(QString name)
{
    return name.replace(QChar(u'\0'), QChar(0x2400));
}

// Never returns: it throws before save() has touched the disk, as its message promises.
[[noreturn]] void refuseName(const QString &name)
{
    throw BrevastolError(
        QStringLiteral("“%@” cannot be the name of a file or folder in the project, so nothing was saved."),
        {shownName(name)});
}

BrevastolError unreadable(const QString &relative, const QString &reason)
{
    // Returned, not thrown: open() collects these errors and goes on with the next file. The
    // reason becomes the technical detail.
    return BrevastolError(QStringLiteral("“%@” could not be read, so it is left as it is."), {relative}, reason);
}

BrevastolError duplicate(const QString &relative, const QString &name)
{
    return BrevastolError(
        QStringLiteral("“%@” was not opened because another file of the project already holds “%@”. It is left as it is."),
        {relative, name});
}

// Of several files that hold the same name, the one whose own name matches wins; else the first.
template <typename Candidate>
std::vector<Candidate> pickOnePerName(std::vector<Candidate> candidates, QList<BrevastolProject::UnreadableFile> &left)
{
    std::vector<Candidate> kept;
    for (Candidate &candidate : candidates) {
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const Candidate &k) { return k.name == candidate.name; });
        if (same == kept.end()) {
            kept.push_back(std::move(candidate));
            continue;
        }
        // Example: the folders "A" and "Orders" both hold a form named "Orders". "A" comes first
        // and is kept; then "Orders" matches its own name, the two are swapped, and candidate now
        // holds the loser "A". If neither matches, the first stays.
        Candidate *dropped = &candidate;
        if (candidate.matchesName && !same->matchesName) {
            std::swap(*same, candidate);
            dropped = &candidate;
        }
        // The entry does more than inform: isProtected() reads the same list, so a save neither
        // overwrites nor removes the file or folder that lost.
        left.append({dropped->location, duplicate(dropped->location, dropped->name)});
    }
    return kept;
}

} // namespace

// A copy takes the records of files read and written along with the content, so its save skips and
// removes files by the same knowledge as the original's.
BrevastolProject::BrevastolProject(const BrevastolProject &other) = default;
BrevastolProject::BrevastolProject(BrevastolProject &&other) noexcept = default;
BrevastolProject &BrevastolProject::operator=(const BrevastolProject &other) = default;
BrevastolProject &BrevastolProject::operator=(BrevastolProject &&other) noexcept = default;
BrevastolProject::~BrevastolProject() = default;

// Only fills the content and the folder's path, and reads nothing. The records start empty, so
// save() deletes no file until open() or an earlier save has noted it as carried.
BrevastolProject::BrevastolProject(QString url, ProjectSettings settings, Schema schema,
                                   QMap<QString, QString> applicationScripts, QMap<QString, FormDefinition> forms,
                                   QMap<QString, QString> formScripts, QMap<QString, QByteArray> assets,
                                   QMap<QString, ReportDefinition> reports, QMap<QString, SavedSearch> searches,
                                   MenuBar menuBar, StyleSheet styles, QString navigatorSettingsJSON)
    : settings(std::move(settings)), schema(std::move(schema)), applicationScripts(std::move(applicationScripts)),
      forms(std::move(forms)), formScripts(std::move(formScripts)), assets(std::move(assets)),
      reports(std::move(reports)), searches(std::move(searches)), menuBar(std::move(menuBar)),
      styles(std::move(styles)), navigatorSettingsJSON(std::move(navigatorSettingsJSON)), m_url(std::move(url))
{
}

QString BrevastolProject::displayName() const
{
    const QString name = lastComponent(m_url);
    const QString extension = QLatin1Char('.') + fileExtension();
    if (name.endsWith(extension) && name.size() > extension.size())
        return name.left(name.size() - extension.size());
    const QFileInfo info(name);
    // Only the last suffix is cut: "Shop.2.old" becomes "Shop.2".
    return info.suffix().isEmpty() ? name : info.completeBaseName();
}

QString BrevastolProject::path(const QString &relative) const
{
    return QDir(m_url).filePath(relative);
}

QString BrevastolProject::settingsURL() const { return path(settingsFile); }
QString BrevastolProject::schemaFolderURL() const { return path(QStringLiteral("schema")); }
QString BrevastolProject::schemaURL() const { return path(schemaFile); }
QString BrevastolProject::formsFolderURL() const { return path(QStringLiteral("forms")); }
QString BrevastolProject::reportsFolderURL() const { return path(QStringLiteral("reports")); }
// Saved searches live in the folder "views"; open() and save() spell the same name out as a
// prefix, so all of them have to change together.
QString BrevastolProject::searchesFolderURL() const { return path(QStringLiteral("views")); }
QString BrevastolProject::applicationFolderURL() const { return path(QStringLiteral("app")); }
QString BrevastolProject::menusFolderURL() const { return path(QStringLiteral("menus")); }
QString BrevastolProject::stylesURL() const { return path(stylesFile); }
QString BrevastolProject::assetsFolderURL() const { return path(QStringLiteral("assets")); }
// Everything below "dev" is kept out of version control by gitIgnoreText(), the databases and
// backups included.
QString BrevastolProject::developmentFolderURL() const { return path(QStringLiteral("dev")); }
QString BrevastolProject::developmentDatabaseURL() const { return path(QStringLiteral("dev/development.sqlite")); }
QString BrevastolProject::startingDataURL() const { return path(QStringLiteral("dev/startingData.sqlite")); }
QString BrevastolProject::backupsFolderURL() const { return path(QStringLiteral("dev/Backups")); }

QList<TranslatableTexts::Text> BrevastolProject::translatableTexts() const
{
    // The keys of formScripts are already paths such as "menus/x.js", while applicationScripts has
    // bare file names. The prefix brings both into one map without clashes.
    QMap<QString, QString> scripts = formScripts;
    for (auto it = applicationScripts.cbegin(); it != applicationScripts.cend(); ++it)
        scripts.insert(QStringLiteral("app/") + it.key(), it.value());
    return TranslatableTexts::collect(forms, menuBar, reports, scripts);
}

QByteArray BrevastolProject::gitIgnoreText()
{
    return QByteArrayLiteral("# Written by Brevastol. The development database belongs to this machine only.\n"
                             "dev/\n"
                             "\n"
                             "# What editors, file managers and network folders leave beside files.\n"
                             "*~\n"
                             ".directory\n"
                             ".Trash-*\n"
                             ".nfs*\n"
                             ".fuse_hidden*\n");
}

// --- Opening

QMap<QString, QByteArray> BrevastolProject::readAssets(const QString &folder)
{
    QMap<QString, QByteArray> assets;
    // Made absolute and clean so that it is a true prefix of the items found below, which are
    // cleaned the same way.
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(base).isDir())
        return assets;
    QDirIterator items(base, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QString item = QDir::cleanPath(items.next());
        if (!item.startsWith(base + QLatin1Char('/')))
            continue;
        // Example: with the base "/p/assets", 9 characters long, the item "/p/assets/img/a.png"
        // gets the key "img/a.png".
        const QString key = item.mid(base.size() + 1);
        const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // A dot at the start of any component hides the file: both ".cache/a.png" and "img/.a.png"
        // are passed over.
        if (std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.startsWith(QLatin1Char('.')); }))
            continue;
        if (QFileInfo(item).isDir())
            continue;
        // A file that cannot be read is left out without a word, as there is no list to report to
        // here; open() looks for such files itself.
        if (const FileBytes file = readBytes(item); file.bytes)
            assets.insert(parts.join(QLatin1Char('/')), *file.bytes);
    }
    return assets;
}

// Throws when project.json is missing or cannot be used, or when an existing data model file
// cannot be read. A script, saved search, menu bar or style sheet that fails is noted through
// leave() and the rest still opens.
BrevastolProject BrevastolProject::open(const QString &url)
{
    const QDir folder(url);
    const QString folderName = lastComponent(url);
    BrevastolProject project(url, {}, {}, {}, {}, {}, {}, {}, {}, MenuBar::standard(), StyleSheet::empty(), {});
    // Notes a file as belonging to this object, so a save may remove it, together with the bytes a
    // save would write for the content as it is now.
    const auto carry = [&project](const QString &relative, const QByteArray &encoded) {
        project.m_carried.insert(relative);
        project.m_encodedAsRead.insert(relative, encoded);
    };
    const auto leave = [&project](const QString &relative, const QString &reason) {
        project.unreadableFiles.append({relative, unreadable(relative, reason)});
    };
    // A script read as UTF-8 text; anything else is left where it is.
    const auto readScript = [&](const QString &relative) -> std::optional<QString> {
        const FileBytes file = readBytes(folder.filePath(relative));
        if (!file.bytes) {
            leave(relative, file.reason);
            return std::nullopt;
        }
        std::optional<QString> text = decodeText(*file.bytes);
        if (!text) {
            leave(relative, QStringLiteral("The file is not UTF-8 text."));
            return std::nullopt;
        }
        // For a script the file's own bytes are recorded, as the text goes back to UTF-8 unchanged
        // in save().
        carry(relative, *file.bytes);
        return text;
    };

    // Settings.
    if (!QFileInfo::exists(folder.filePath(settingsFile)))
        throw BrevastolError(QStringLiteral("“%@” is not a Brevastol project — it has no project.json."), {folderName});
    {
        const FileBytes file = readBytes(folder.filePath(settingsFile));
        if (!file.bytes)
            throw BrevastolError(QStringLiteral("The settings of “%@” could not be read."), {folderName}, file.reason);
        try {
            project.settings = ProjectSettings::fromJSON(*file.bytes);
        } catch (const JsonReader::Failure &failure) {
            throw BrevastolError(QStringLiteral("The settings of “%@” could not be read."), {folderName},
                                 failure.description);
        }
        // Records what the settings encode to now, not the bytes found on disk. A file formatted
        // by hand therefore stays untouched until a setting really changes. The other JSON files
        // are recorded the same way.
        carry(settingsFile, project.settings.jsonData());
    }

    // Data model.
    if (QFileInfo::exists(folder.filePath(schemaFile))) {
        // Without the file the project opens with an empty data model. A file that is there but
        // cannot be read ends the opening, because the next save would otherwise write the empty
        // model over it.
        const FileBytes file = readBytes(folder.filePath(schemaFile));
        if (!file.bytes) {
            throw BrevastolError(QStringLiteral("The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol."),
                                 {}, file.reason);
        }
        project.schema = Schema::fromJSON(*file.bytes);
        carry(schemaFile, project.schema.jsonData());
    }

    // Application scripts.
    for (const QString &name : filesEnding(project.applicationFolderURL(), QStringLiteral(".js"))) {
        if (auto text = readScript(QStringLiteral("app/") + name))
            project.applicationScripts.insert(name, *text);
    }

    // Forms, each with the scripts of its folder, keyed by the form's own name.
    struct FormCandidate {
        QString name;
        QString location;
        // True when the folder is named like the form inside it; pickOnePerName() decides between
        // duplicates by this.
        bool matchesName = false;
        FormDefinition form;
        QByteArray bytes;
    };
    std::vector<FormCandidate> formCandidates;
    for (const QString &entry : subfolders(project.formsFolderURL())) {
        const QString relative = QStringLiteral("forms/") + entry + QStringLiteral("/form.json");
        // A folder without form.json is no form. Nothing in it is recorded, so a save does not
        // remove its files.
        if (!QFileInfo::exists(folder.filePath(relative)))
            continue;
        const FileBytes file = readBytes(folder.filePath(relative));
        if (!file.bytes) {
            // The whole folder is listed, not just form.json, so the scripts beside it are
            // protected as well.
            project.unreadableFiles.append({QStringLiteral("forms/") + entry, unreadable(relative, file.reason)});
            continue;
        }
        FormDefinition form = FormDefinition::fromJSON(*file.bytes);
        // Taken out first, since the form itself is moved away in the next statement.
        const QString name = form.name;
        formCandidates.push_back({name, QStringLiteral("forms/") + entry, entry == name, std::move(form), {}});
    }
    // Scripts are read only for the forms that were kept; those of a dropped duplicate stay on
    // disk unread.
    for (FormCandidate &candidate : pickOnePerName(std::move(formCandidates), project.unreadableFiles)) {
        carry(candidate.location + QStringLiteral("/form.json"), candidate.form.jsonData());
        for (const QString &file : filesEnding(folder.filePath(candidate.location), QStringLiteral(".js"))) {
            // The file is recorded under the folder it lies in, but the script is keyed by the
            // form's name. For a form "Orders" found in "forms/A" the key starts with
            // "forms/Orders/", so the next save writes it there and then removes the carried files
            // of "forms/A".
            if (auto text = readScript(candidate.location + QLatin1Char('/') + file))
                project.formScripts.insert(QStringLiteral("forms/") + candidate.name + QLatin1Char('/') + file, *text);
        }
        project.forms.insert(candidate.name, std::move(candidate.form));
    }

    // Assets.
    {
        const QString base = QDir::cleanPath(QFileInfo(project.assetsFolderURL()).absoluteFilePath());
        project.assets = readAssets(base);
        for (auto it = project.assets.cbegin(); it != project.assets.cend(); ++it)
            carry(QStringLiteral("assets/") + it.key(), it.value());
        // Files that are there but could not be read are kept from being replaced.
        QDirIterator items(base, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // readAssets() gives no reasons, so whatever it did not take is read once more, just to
        // learn why it fails.
        while (items.hasNext()) {
            const QString item = QDir::cleanPath(items.next());
            const QString key = item.mid(base.size() + 1);
            if (!item.startsWith(base + QLatin1Char('/')) || project.assets.contains(key))
                continue;
            const FileBytes file = readBytes(item);
            if (!file.bytes)
                leave(QStringLiteral("assets/") + key, file.reason);
        }
    }

    // Navigator layout.
    if (QFileInfo::exists(folder.filePath(navigatorFile))) {
        // Kept as raw text and never parsed here; when it cannot be read the project has no layout
        // and the file stays protected.
        if (auto text = readScript(navigatorFile))
            project.navigatorSettingsJSON = *text;
    }

    // Saved searches.
    struct SearchCandidate {
        QString name;
        QString location;
        bool matchesName = false;
        SavedSearch search;
    };
    std::vector<SearchCandidate> searchCandidates;
    for (const QString &file : filesEnding(project.searchesFolderURL(), QStringLiteral(".json"))) {
        const QString relative = QStringLiteral("views/") + file;
        const FileBytes bytes = readBytes(folder.filePath(relative));
        if (!bytes.bytes) {
            leave(relative, bytes.reason);
            continue;
        }
        try {
            SavedSearch search = SavedSearch::fromJson(*bytes.bytes);
            const QString name = search.name;
            // The file name is compared with the one SearchStore would give this search, which is
            // also the name save() writes to.
            searchCandidates.push_back(
                {name, relative, SearchStore::fileName(name) == file, std::move(search)});
        } catch (const BrevastolError &error) {
            // The technical detail says more about what is wrong in the file; the general message
            // stands in when there is none.
            leave(relative, error.technicalDetail().value_or(error.englishMessage()));
        }
    }
    for (SearchCandidate &candidate : pickOnePerName(std::move(searchCandidates), project.unreadableFiles)) {
        carry(candidate.location, JsonWriter::encode(candidate.search.toJson()));
        project.searches.insert(candidate.name, std::move(candidate.search));
    }

    // Reports.
    struct ReportCandidate {
        QString name;
        QString location;
        bool matchesName = false;
        ReportDefinition report;
    };
    std::vector<ReportCandidate> reportCandidates;
    for (const QString &entry : subfolders(project.reportsFolderURL())) {
        const QString relative = QStringLiteral("reports/") + entry + QStringLiteral("/report.json");
        if (!QFileInfo::exists(folder.filePath(relative)))
            continue;
        const FileBytes file = readBytes(folder.filePath(relative));
        if (!file.bytes) {
            // As with forms, the entry covers the whole report folder.
            project.unreadableFiles.append({QStringLiteral("reports/") + entry, unreadable(relative, file.reason)});
            continue;
        }
        ReportDefinition report = ReportDefinition::fromJSON(*file.bytes);
        const QString name = report.name;
        reportCandidates.push_back({name, QStringLiteral("reports/") + entry, entry == name, std::move(report)});
    }
    for (ReportCandidate &candidate : pickOnePerName(std::move(reportCandidates), project.unreadableFiles)) {
        carry(candidate.location + QStringLiteral("/report.json"), candidate.report.jsonData());
        project.reports.insert(candidate.name, std::move(candidate.report));
    }

    // Menu bar and style sheet: a damaged file stands aside for the default, and stays as it is.
    if (QFileInfo::exists(folder.filePath(menuBarFile))) {
        const FileBytes file = readBytes(folder.filePath(menuBarFile));
        try {
            // Thrown inside the try so that a file that cannot be read and one that cannot be
            // parsed end in the same handler.
            if (!file.bytes)
                throw BrevastolError(QStringLiteral("“%@” could not be read, so it is left as it is."), {menuBarFile},
                                     file.reason);
            project.menuBar = MenuBar::fromJSON(*file.bytes).ensuringSystemItems();
            // Encoded after the system items were added. A menu bar that differs from its file
            // only by them does not count as changed, so a save leaves the file alone.
            carry(menuBarFile, project.menuBar.jsonData());
        } catch (const BrevastolError &error) {
            leave(menuBarFile, error.technicalDetail().value_or(error.englishMessage()));
        }
    }
    if (QFileInfo::exists(folder.filePath(stylesFile))) {
        const FileBytes file = readBytes(folder.filePath(stylesFile));
        try {
            if (!file.bytes)
                throw BrevastolError(QStringLiteral("“%@” could not be read, so it is left as it is."), {stylesFile},
                                     file.reason);
            project.styles = StyleSheet::fromJSON(*file.bytes);
            carry(stylesFile, project.styles.jsonData());
        } catch (const BrevastolError &error) {
            leave(stylesFile, error.technicalDetail().value_or(error.englishMessage()));
        }
    }

    // Table and menu scripts.
    for (const QString &table : subfolders(folder.filePath(QStringLiteral("tables")))) {
        // Table scripts are looked for exactly one folder deep, and their key is the path itself,
        // such as "tables/Customers/x.js". save() and unsafeNames() recognise them by that prefix.
        const QString tableFolder = QStringLiteral("tables/") + table;
        for (const QString &file : filesEnding(folder.filePath(tableFolder), QStringLiteral(".js"))) {
            const QString relative = tableFolder + QLatin1Char('/') + file;
            if (auto text = readScript(relative))
                project.formScripts.insert(relative, *text);
        }
    }
    for (const QString &file : filesEnding(project.menusFolderURL(), QStringLiteral(".js"))) {
        const QString relative = QStringLiteral("menus/") + file;
        if (auto text = readScript(relative))
            project.formScripts.insert(relative, *text);
    }

    project.translations = TranslationFiles::read(url);
    // Bad names do not stop the opening, because the project has to be open for them to be
    // changed; save() is where they are refused.
    for (const QString &name : project.unsafeNames())
        project.nameProblems.append(BrevastolError(
            QStringLiteral("“%@” cannot be the name of a file or folder in the project. Rename it, or the project cannot be saved."),
            {shownName(name)}));
    return project;
}

// --- Saving

bool BrevastolProject::isProtected(const QString &relative) const
{
    // The slash keeps neighbours apart: an entry "forms/Old" covers "forms/Old/form.json" but not
    // "forms/Older/form.json".
    return std::any_of(unreadableFiles.cbegin(), unreadableFiles.cend(), [&](const UnreadableFile &file) {
        return relative == file.path || relative.startsWith(file.path + QLatin1Char('/'));
    });
}

void BrevastolProject::write(const QString &relative, const QByteArray &bytes)
{
    // Returns without an error, so callers may offer every file; content meant for a protected
    // path stays in memory only.
    if (isProtected(relative))
        return;
    const QString target = path(relative);
    const bool exists = QFileInfo(target).isFile();
    const auto known = m_encodedAsRead.constFind(relative);
    // Nothing changed in memory since the file was read or written, so it is not touched, even if
    // someone has edited it on disk meanwhile. Such an edit survives a save of other things.
    if (exists && known != m_encodedAsRead.cend() && *known == bytes) {
        m_carried.insert(relative);
        return;
    }
    if (exists) {
        // The content is new to this object but already on disk: only the records are brought up
        // to date, and the file is not written again.
        if (const FileBytes current = readBytes(target); current.bytes && *current.bytes == bytes) {
            m_carried.insert(relative);
            m_encodedAsRead.insert(relative, bytes);
            return;
        }
    }
    try {
        writeFileAtomically(target, bytes);
    } catch (const BrevastolError &error) {
        throw BrevastolError(QStringLiteral("“%@” could not be saved."), {lastComponent(relative)},
                             error.technicalDetail());
    }
    // Recorded only after the write succeeded, so a failed file is tried again at the next save.
    m_carried.insert(relative);
    m_encodedAsRead.insert(relative, bytes);
}

namespace {

void makeFolder(const QString &folder)
{
    // mkpath() also succeeds when the folder is already there, so this can be called freely before
    // each write.
    if (!QDir().mkpath(folder))
        throw BrevastolError(QStringLiteral("The folder “%@” could not be created."), {lastComponent(folder)});
}

} // namespace

void BrevastolProject::makeFolders() const
{
    makeFolder(m_url);
    // The folders for menus, tables and saved searches are not in this list; save() makes them
    // where it needs them.
    for (const char *name : {"schema", "forms", "reports", "app", "assets", "dev"})
        makeFolder(path(QLatin1String(name)));
}

// Removes the files below an area that this object read or wrote and that the save
// did not write now, then the folders this leaves empty. Anything else stays.
void BrevastolProject::removeCarried(const QString &area, const QSet<QString> &keep)
{
    const QString prefix = area + QLatin1Char('/');
    QSet<QString> folders;
    // The loop runs over a copy because entries are taken out of m_carried on the way.
    const QSet<QString> carried = m_carried;
    for (const QString &relative : carried) {
        if (!relative.startsWith(prefix) || keep.contains(relative) || isProtected(relative))
            continue;
        const QString file = path(relative);
        // A file that is already gone counts as removed. One that cannot be deleted stays in the
        // records, so the next save tries again.
        if (!QFileInfo::exists(file) || QFile::remove(file)) {
            m_carried.remove(relative);
            m_encodedAsRead.remove(relative);
        }
        // Climbs from the file towards the area: "forms/A/b/c.js" adds "forms/A/b" and "forms/A",
        // then stops at "forms", which lacks the prefix's slash. The area's own folder is never
        // removed.
        for (QString folder = QFileInfo(relative).path(); folder.startsWith(prefix);
             folder = QFileInfo(folder).path())
            folders.insert(folder);
    }
    QStringList deepestFirst(folders.cbegin(), folders.cend());
    // More slashes mean deeper. An inner folder has to go first, or the outer one would not be
    // empty yet.
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const QString &a, const QString &b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    // rmdir() refuses a folder that still holds something, and that refusal is what spares files
    // this object does not know.
    for (const QString &folder : deepestFirst)
        QDir(m_url).rmdir(folder);
}

QStringList BrevastolProject::unsafeNames() const
{
    QStringList unsafe;
    const auto check = [&unsafe](const QString &name) {
        if (!isSafeComponent(name))
            unsafe.append(name);
    };
    // Checks every component of a path; a count of 0 allows any depth. Empty parts are kept by the
    // split, so "a//b" is refused. With a count of 2, "menus/x.js" passes and "menus/a/x.js" does
    // not.
    const auto checkPath = [&unsafe](const QString &relative, qsizetype components) {
        const QStringList parts = relative.split(QLatin1Char('/'));
        if ((components > 0 && parts.size() != components) || !std::all_of(parts.cbegin(), parts.cend(), isSafeComponent))
            unsafe.append(relative);
    };
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        check(it.key());
        for (const QString &file : it->eventFileNames())
            check(file);
        // A name that names no script file would have its scripts left unwritten and its
        // carried files removed; the designer renames it first.
        unsafe.append(it->unusableScriptNames());
    }
    for (auto it = reports.cbegin(); it != reports.cend(); ++it)
        check(it.key());
    for (auto it = applicationScripts.cbegin(); it != applicationScripts.cend(); ++it)
        check(it.key());
    for (auto it = assets.cbegin(); it != assets.cend(); ++it)
        checkPath(it.key(), 0);
    // Keys below "forms/" are not checked here: save() builds those paths from the form's key and
    // its event file names, both checked above.
    for (auto it = formScripts.cbegin(); it != formScripts.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("tables/")))
            checkPath(it.key(), 3);
        else if (it.key().startsWith(QLatin1String("menus/")))
            checkPath(it.key(), 2);
    }
    // The same bad name may belong to a form and a report; it is reported once.
    unsafe.removeDuplicates();
    return unsafe;
}

void BrevastolProject::save()
{
    // Every name that becomes part of a path is checked before anything is written.
    if (const QStringList unsafe = unsafeNames(); !unsafe.isEmpty())
        refuseName(unsafe.first());

    // From here on files change one by one. When a step throws, the earlier files are already
    // written and nothing is rolled back; a repeated save skips them, as their bytes are on
    // record.
    makeFolders();
    write(settingsFile, settings.jsonData());
    write(schemaFile, schema.jsonData());
    makeFolder(menusFolderURL());
    write(menuBarFile, menuBar.jsonData());

    if (styles.isEmpty()) {
        // Empty styles have no file, but only a file this object read or wrote is deleted. After a
        // damaged style sheet the styles are empty too, and there the protection keeps the file.
        if (m_carried.contains(stylesFile) && !isProtected(stylesFile)) {
            QFile::remove(stylesURL());
            m_carried.remove(stylesFile);
            m_encodedAsRead.remove(stylesFile);
        }
    } else {
        write(stylesFile, styles.jsonData());
    }

    // Scripts: a blank script has no file, so one deleted or emptied here does not come back.
    QSet<QString> menuScripts;
    QSet<QString> tableScripts;
    for (auto it = formScripts.cbegin(); it != formScripts.cend(); ++it) {
        const bool isMenu = it.key().startsWith(QLatin1String("menus/"));
        // Only menu and table scripts are written here; form scripts follow below, together with
        // their forms.
        if ((!isMenu && !it.key().startsWith(QLatin1String("tables/"))) || isBlank(it.value()))
            continue;
        if (!isMenu)
            makeFolder(QFileInfo(path(it.key())).path());
        write(it.key(), it.value().toUtf8());
        (isMenu ? menuScripts : tableScripts).insert(it.key());
    }
    QSet<QString> keptMenuFiles = menuScripts;
    // The menu bar lies in the same folder as the menu scripts and is carried as well, so without
    // this line the next one would delete it.
    keptMenuFiles.insert(menuBarFile);
    removeCarried(QStringLiteral("menus"), keptMenuFiles);
    removeCarried(QStringLiteral("tables"), tableScripts);

    QSet<QString> appScripts;
    for (auto it = applicationScripts.cbegin(); it != applicationScripts.cend(); ++it) {
        if (isBlank(it.value()))
            continue;
        const QString relative = QStringLiteral("app/") + it.key();
        write(relative, it.value().toUtf8());
        appScripts.insert(relative);
    }
    // A script that was renamed, emptied or taken out is missing from this set, and its old file
    // goes now.
    removeCarried(QStringLiteral("app"), appScripts);

    TranslationFiles::write(translations, translatableTexts(), m_url);

    QSet<QString> formFiles;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        const QString formFolder = QStringLiteral("forms/") + it.key();
        makeFolder(path(formFolder));
        write(formFolder + QStringLiteral("/form.json"), it->jsonData());
        formFiles.insert(formFolder + QStringLiteral("/form.json"));
        // The form decides which scripts exist: one in formScripts that none of its events names
        // is not written, and its carried file is removed below.
        for (const QString &file : it->eventFileNames()) {
            const QString relative = formFolder + QLatin1Char('/') + file;
            const auto script = formScripts.constFind(relative);
            if (script == formScripts.cend() || isBlank(*script))
                continue;
            write(relative, script->toUtf8());
            formFiles.insert(relative);
        }
    }
    // Removal comes after all forms are written. A renamed form is first saved in its new folder,
    // and only then does the old one go, so a failed write costs nothing.
    removeCarried(QStringLiteral("forms"), formFiles);

    QSet<QString> reportFiles;
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        const QString reportFolder = QStringLiteral("reports/") + it.key();
        makeFolder(path(reportFolder));
        write(reportFolder + QStringLiteral("/report.json"), it->jsonData());
        reportFiles.insert(reportFolder + QStringLiteral("/report.json"));
    }
    removeCarried(QStringLiteral("reports"), reportFiles);

    QSet<QString> searchFiles;
    for (auto it = searches.cbegin(); it != searches.cend(); ++it) {
        makeFolder(searchesFolderURL());
        // The file name comes from SearchStore and not straight from the search's name, which is
        // why unsafeNames() does not check searches.
        const QString relative = QStringLiteral("views/") + SearchStore::fileName(it.key());
        write(relative, JsonWriter::encode(it->toJson()));
        searchFiles.insert(relative);
    }
    removeCarried(QStringLiteral("views"), searchFiles);

    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        const QString relative = QStringLiteral("assets/") + it.key();
        const QString holder = QFileInfo(path(relative)).path();
        // makeFolders() has made "assets" already, so only an asset in a folder below it, such as
        // "img/a.png", needs one here.
        if (QDir::cleanPath(holder) != QDir::cleanPath(assetsFolderURL()))
            QDir().mkpath(holder);
        write(relative, it.value());
    }

    // An empty layout is not written, so an existing file keeps what it has.
    if (!navigatorSettingsJSON.isEmpty())
        write(navigatorFile, navigatorSettingsJSON.toUtf8());

    // This text is fixed and open() does not record the file, so the first save after opening puts
    // it back if it was edited.
    write(gitIgnoreFile, gitIgnoreText());
}

// --- Creating

FormDefinition BrevastolProject::startWindow(const QString &named)
{
    const auto object = [](const char *name, FormObjectKind kind, double x, double y, double width, double height,
                           Anchors anchors, const QString &text) {
        // Each object gets a fresh identifier: a random UUID in lower case, without braces.
        FormObject made(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), QLatin1String(name), kind, x, y,
                        width, height, anchors);
        made.text = text;
        return made;
    };
    FormObject header = object("header", FormObjectKind::card, 0, 0, 620, 96, Anchors(true, true, true, false), named);
    header.settings.symbolName = QStringLiteral("sparkles");
    header.settings.backgroundColor = QStringLiteral("#2F6BFF");
    header.settings.cornerRadius = 0;
    header.settings.placeholder = QStringLiteral("Your application. Nobody else's.");
    // The column starts at 28 and is 564 wide, so it ends at 592 and leaves the same 28 free at
    // the right of a window 620 wide. The labels below use the same two numbers.
    FormObject intro = object("introLabel", FormObjectKind::label, 28, 122, 564, 44, Anchors(true, true, true, false),
                              QStringLiteral("This window is a form like any other — and the first thing worth "
                                             "changing. Three places to look next:"));
    intro.settings.fontSize = 13;
    FormObject steps = object(
        "stepsLabel", FormObjectKind::label, 28, 176, 564, 110, Anchors(true, true, true, false),
        QStringLiteral("1.  Schema — add your first table. Every table can have a list and a sheet in two clicks, "
                       "and Data ▸ Fill with Sample Data gives it rows to design against.\n"
                       "2.  This window — open Forms ▸ Start in the designer and make it yours. Drag things about; "
                       "nothing here is special.\n"
                       "3.  app.onStart.js — decides which window opens first. It opens this one."));
    steps.settings.fontSize = 12;
    FormObject foot = object("footLabel", FormObjectKind::label, 28, 352, 564, 40, Anchors(true, false, true, true),
                             QStringLiteral("Press the Run button to run this, Ctrl+B to build it. What you build costs "
                                            "its users nothing — ever."));
    foot.settings.fontSize = 11;

    // The form is called "Start" whatever the application's name is, which serves as its title.
    // create() files it under this name and its start script opens it by this name, so the three
    // must agree.
    FormDefinition form(QStringLiteral("Start"), named, WindowType::document, 620, 420, true,
                        {header, intro, steps, foot});
    form.minimumWidth = 460;
    form.minimumHeight = 340;
    return form;
}

BrevastolProject BrevastolProject::create(const QString &url, const QString &name, const QString &bundleIdentifier)
{
    const QFileInfo place(url);
    // exists() follows links and says no for one whose target is gone, so links are asked about
    // separately.
    if (place.exists() || place.isSymLink())
        throw BrevastolError(QStringLiteral("“%@” already exists at this location."), {lastComponent(url)});
    if (!ProjectSettings::isValidBundleIdentifier(bundleIdentifier)) {
        // The name without white space completes the example in the message: "My Shop" gives
        // "com.yourcompany.MyShop".
        QString squeezed;
        for (const QChar c : name) {
            if (!c.isSpace())
                squeezed += c;
        }
        throw BrevastolError(QStringLiteral("“%@” is not a valid identifier. It looks like “com.yourcompany.%@” — letters, digits, hyphens and dots only."),
                             {bundleIdentifier, squeezed});
    }

    const int year = QDateTime::currentDateTimeUtc().date().year();
    ProjectSettings settings(name, bundleIdentifier, QStringLiteral("1.0"), 1,
                             QStringLiteral("© ") + QString::number(year),
                             QStringLiteral("Built with [Brevastol](https://brevastol.app).\n\n"
                                            "Replace this with your own note — a website, a support address, a "
                                            "short thank-you. Links and **bold** work."),
                             std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt);
    QMap<QString, QString> applicationScripts{
        {QStringLiteral("app.onStart.js"),
         QStringLiteral("// Runs once when the application starts. Open the first window here.\n"
                        "forms.open(\"Start\");")},
        {QStringLiteral("app.onQuit.js"),
         QStringLiteral("// Runs when the user quits. Return false to keep the application open,\n"
                        "// for example when something has not been saved yet.\n"
                        "return true;")}};
    BrevastolProject project(url, std::move(settings), Schema(), std::move(applicationScripts),
                             {{QStringLiteral("Start"), startWindow(name)}}, {}, {}, {}, {}, MenuBar::standard(),
                             StyleSheet::empty(), {});
    // Up to here nothing has touched the disk; save() makes the project folder itself and notes
    // every file, so the returned project can be edited and saved on.
    project.save();
    return project;
}

} // namespace brevastol
