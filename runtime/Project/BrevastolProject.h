#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Menus/MenuBar.h"
#include "Project/ProjectSettings.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Translations/ProjectTranslations.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

class ApplicationRuntime;
class DatabaseSession;
class WindowType;
struct FormDefinition;
struct MigrationPlan;
struct ReportDefinition;
struct SavedSearch;
namespace SchemaRename {
struct Report;
}
namespace TranslatableTexts {
struct Text;
}

// A project folder ("‹name›.brevastol") held in memory while the development
// environment edits it: read once by open, changed through the fields, written back
// whole by save. Nothing is written in between, and no file is kept open.
//
// Two promises keep a project's files safe from a save:
// - a file that open found but could not carry into memory (unreadable, damaged, or
//   a second form, report or search of a name already taken) is listed in
//   `unreadableFiles` and is neither rewritten nor removed while it is listed;
// - a save removes only files whose content this object read or wrote, so a folder
//   holding anything else is never swept away.
class BrevastolProject {
public:
    // A file left as it was because its content is not in memory.
    struct UnreadableFile {
        // Relative to the project folder, components joined by "/".
        QString path;
        BrevastolError problem;
    };

    static QString fileExtension() { return QStringLiteral("brevastol"); }

    BrevastolProject(QString url, ProjectSettings settings, Schema schema, QMap<QString, QString> applicationScripts,
                     QMap<QString, FormDefinition> forms, QMap<QString, QString> formScripts,
                     QMap<QString, QByteArray> assets, QMap<QString, ReportDefinition> reports,
                     QMap<QString, SavedSearch> searches, MenuBar menuBar, StyleSheet styles,
                     QString navigatorSettingsJSON);
    // Out of line, so that this header needs only the declarations of the definitions it holds.
    BrevastolProject(const BrevastolProject &other);
    BrevastolProject(BrevastolProject &&other) noexcept;
    BrevastolProject &operator=(const BrevastolProject &other);
    BrevastolProject &operator=(BrevastolProject &&other) noexcept;
    ~BrevastolProject();

    // The folder, exactly as given; never changes.
    const QString &url() const { return m_url; }

    ProjectSettings settings;
    Schema schema;
    // Bare file name in "app" → source.
    QMap<QString, QString> applicationScripts;
    QMap<QString, FormDefinition> forms;
    // "forms/‹form›/‹file›.js", "tables/‹table›/‹file›.js" and "menus/‹file›.js" → source.
    // A form's scripts are keyed by the form's name, whatever its folder is called.
    QMap<QString, QString> formScripts;
    // Path relative to "assets", components joined by "/" → bytes.
    QMap<QString, QByteArray> assets;
    QMap<QString, ReportDefinition> reports;
    QMap<QString, SavedSearch> searches;
    MenuBar menuBar;
    StyleSheet styles;
    // "navigator.json" as stored; empty when there is none.
    QString navigatorSettingsJSON;
    ProjectTranslations translations;
    // Filled by open. Take an entry out to let the next save replace or remove that file.
    QList<UnreadableFile> unreadableFiles;
    // Filled by open: definitions it did read whose names cannot become a file or folder
    // (a hand-edited file may hold a "/" or a NUL). They stay usable, but a save refuses
    // them until they are renamed.
    QList<BrevastolError> nameProblems;

    // The names a save would refuse, in the order it looks at them.
    QStringList unsafeNames() const;

    // The folder name without its extension.
    QString displayName() const;

    QString settingsURL() const;
    QString schemaFolderURL() const;
    QString schemaURL() const;
    QString formsFolderURL() const;
    QString reportsFolderURL() const;
    QString searchesFolderURL() const;
    QString applicationFolderURL() const;
    QString menusFolderURL() const;
    QString stylesURL() const;
    QString assetsFolderURL() const;
    QString developmentFolderURL() const;
    QString developmentDatabaseURL() const;
    QString startingDataURL() const;
    QString backupsFolderURL() const;

    // Every text of forms, menu bar, reports and scripts that a translation may replace;
    // application scripts count under "app/‹file›".
    QList<TranslatableTexts::Text> translatableTexts() const;

    // Reads a project folder. Only a missing or damaged "project.json", a damaged data
    // model, form or report stop it; everything else that cannot be read is skipped and
    // listed in `unreadableFiles`. Throws BrevastolError; changes nothing on disk.
    static BrevastolProject open(const QString &url);
    // Every file below the folder outside hidden folders, by relative path. Never fails.
    static QMap<QString, QByteArray> readAssets(const QString &folder);

    // Writes the project into its folder; a file is written only when its bytes change,
    // and then atomically. Names that would lead a file outside its folder are refused
    // before anything is written. Throws BrevastolError; there is no rollback.
    void save();

    // A new project folder with the starter contents, already saved. Throws BrevastolError
    // when anything exists at the path or the identifier is not valid.
    static BrevastolProject create(const QString &url, const QString &name, const QString &bundleIdentifier);

    // The text of ".gitignore".
    static QByteArray gitIgnoreText();

    // --- The development database and its starting state, in "dev"

    // A new session of "development.sqlite", brought to the settings' encryption and
    // migrated to the data model; a needed migration runs without asking, and
    // `noteMigration`, when given, is told its plan first. The caller owns the session.
    // Throws the folder's, the conversion's, the opening's or the migration's error.
    std::shared_ptr<DatabaseSession>
    openDevelopmentDatabase(const std::function<void(const MigrationPlan &)> &noteMigration = {}) const;
    // Without the starting state: clears the development data (its files database stays).
    // From it: replaces the development data, files database included, by the starting
    // state. Callers drop their own session of the development database first.
    void resetDevelopmentDatabase(bool fromSeed) const;
    // Makes the current development data the starting state. The new copy is made and
    // checked before it replaces the old one, so a failure keeps the old starting state.
    void markCurrentDataAsSeed() const;
    bool hasSeed() const;
    // The project running inside the development environment over a freshly opened
    // development database, not yet started. Throws the opening's error.
    std::unique_ptr<ApplicationRuntime> makeRuntime() const;

    // --- Forms and reports, in memory until the next save

    // An empty form of 620 × 440 points. Throws when the name is taken or not a name of code.
    FormDefinition addForm(const QString &named, const std::optional<QString> &boundTable, WindowType windowType);
    // A copy with fresh object and variable ids under the next free "‹name›Copy…", with
    // copies of the form's scripts.
    FormDefinition duplicateForm(const QString &named);
    // The form and its scripts; an absent name changes nothing.
    void removeForm(const QString &named);
    // An empty continuous A4 report over a table of the data model.
    ReportDefinition addReport(const QString &named, const QString &table);
    void removeReport(const QString &named);
    // The empty text when there is no such script.
    QString script(const QString &forForm, const QString &file) const;
    // An empty text is stored, not removed.
    void setScript(const QString &text, const QString &forForm, const QString &file);

    // --- Renames. They change the project in memory only; save writes the result. A rename
    // to the same name does nothing; a refused one throws BrevastolError and changes nothing.

    // Renames a table in the data model, forms, reports, saved searches and scripts, and
    // moves its event scripts ("tables/‹table›/…") along with it.
    SchemaRename::Report renameTable(const QString &from, const QString &to);
    // Renames a field of a table in the data model, forms, reports and computed fields;
    // scripts are not rewritten, only their mentions of the old name listed.
    SchemaRename::Report renameField(const QString &name, const QString &inTable, const QString &to);
    // Renames a form with its scripts and translations, and the references that open it by
    // name (quoted in script calls, row actions, menu items). Answers how many it updated.
    int renameForm(const QString &from, const QString &to);
    // Variable renames never throw; an empty name on either side does nothing.
    SchemaRename::Report renameApplicationVariable(const QString &from, const QString &to);
    SchemaRename::Report renameFormVariable(const QString &inForm, const QString &from, const QString &to);

    // The text with every `needle` replaced whose end is not continued by an identifier
    // character, and how many were replaced.
    static std::pair<QString, qsizetype> rewriting(const QString &text, const QString &needle,
                                                   const QString &replacement);
    // "‹receiver›.‹from›" becomes "‹receiver›.‹to›" in every script that has it.
    void rewriteScripts(const QString &receiver, const QString &from, const QString &to,
                        SchemaRename::Report &report);
    // Lists every whole-word mention of the name in any script; changes nothing.
    void noteRemainingMentions(const QString &name, SchemaRename::Report &report) const;
    // The 1-based line of each whole-word occurrence, strings and comments included.
    static QList<int> wholeWordLines(const QString &word, const QString &text);
    static QString rewriteWholeWord(const QString &text, const QString &from, const QString &to);
    // Dotted paths, split at "." with empty steps dropped.
    static QString firstStep(const QString &path);
    static QString rewriteFirstStep(const QString &path, const QString &to);
    static QString rewriteLastStep(const QString &path, const QString &to);
    // Every script below one folder ("tables/‹name›/", "forms/‹name›/") goes below the other.
    void moveScripts(const QString &oldFolder, const QString &newFolder);

private:
    // Removes the file and its "-wal" and "-shm" companions; missing ones are no error.
    static void removeDatabaseFiles(const QString &path);
    bool pathReaches(const QString &path, const std::optional<QString> &start, const QString &table) const;
    static FormDefinition startWindow(const QString &named);
    QString path(const QString &relative) const;
    bool isProtected(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes);
    void removeCarried(const QString &area, const QSet<QString> &keep);
    void makeFolders() const;

    QString m_url;
    // Files whose content this object read or wrote, relative to the folder.
    QSet<QString> m_carried;
    // The bytes each definition file would have had for its record as it was read or last
    // written; a record left unchanged keeps its file as it is, keys of newer versions included.
    QHash<QString, QByteArray> m_encodedAsRead;
};

} // namespace brevastol
