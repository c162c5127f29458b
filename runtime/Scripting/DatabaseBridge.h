#pragma once

#include "Data/BrevastolRecord.h"
#include "Schema/RelationshipStep.h"
#include "Scripting/Engine/ScriptEngineTypes.h"
#include "Scripting/Engine/ScriptValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brevastol {

class BackupService;
class DatabaseSession;
class IntelligenceAPI;
class IntelligenceProvider;
class ScriptContext;
class SearchStore;
struct SavedSearch;
struct FilePanelRequest;
struct StoredFile;
namespace DatabaseBackup {
struct Info;
}

// Joins one database session to one script context: installs the native data hooks,
// the data prelude ("brevastol.js") with its record prototypes and the global
// `database`, then the other script objects, in one fixed order. It also keeps the
// script object of every record handed out while one script runs, so that a record
// has exactly one object in that run.
//
// The hooks hold the bridge weakly: once it is gone they answer their neutral value.
// Used by one thread at a time, like its context.
class DatabaseBridge {
public:
    using RecordCheck = std::function<bool(const RecordPointer &)>;
    using RecordNotice = std::function<void(const RecordPointer &)>;

    DatabaseBridge(std::shared_ptr<DatabaseSession> session, std::shared_ptr<ScriptContext> script);
    ~DatabaseBridge();
    DatabaseBridge(const DatabaseBridge &) = delete;
    DatabaseBridge &operator=(const DatabaseBridge &) = delete;

    DatabaseSession &session() const { return *m_session; }
    ScriptContext &script() const { return *m_script; }

    // Host hooks and facts, filled in before install().
    RecordCheck willSave = [](const RecordPointer &) { return true; };
    RecordNotice didSave = [](const RecordPointer &) {};
    std::function<std::optional<QString>(const QString &backupLocation, const std::optional<QString> &password)>
        restoreRequest;
    // Opens or brings forward the backup window; the request itself waits for the
    // current script to end.
    std::function<void()> showBackupsRequest;
    std::function<std::optional<QString>(bool encrypt)> encryptionRequest;
    std::function<bool()> encryptionState;
    // Installs `files`, `application`, `forms`, `xml` and the import and export functions
    // where install() puts the transfer group, first among the groups. That group works
    // on the transfer layer above this one, so whoever installs the bridge hands it in
    // (TransferAPI::install); without it the context has none of those objects.
    std::function<void(DatabaseBridge &bridge)> transferInstaller;
    // Read at every call of the backup functions; without one they answer null.
    std::shared_ptr<BackupService> backupService;
    std::shared_ptr<SearchStore> searchStore;
    // Until the host sets its own: the identifier every new bridge starts with.
    static QString placeholderIdentifier() { return QStringLiteral("app.brevastol.application"); }
    QString applicationIdentifier = placeholderIdentifier();
    QHash<QString, QString> scriptTexts;
    // Shows a file panel modally and answers the chosen path; none when cancelled. Without
    // it (a server, a program without windows) files.chooseOpen and chooseSave answer null.
    std::function<std::optional<QString>(const FilePanelRequest &request)> chooseFile;
    std::function<std::optional<QByteArray>(const QString &name)> assetNamed;
    std::function<QStringList()> assetNames;
    QString applicationName;
    QString applicationVersion;
    QString applicationCopyright;
    QString builtWithBrevastol;
    qint64 applicationBuild = 0;

    // The model the `ai` object asks; the choice a script makes with ai.use lands here too.
    IntelligenceProvider intelligenceProvider() const;
    void setIntelligenceProvider(const IntelligenceProvider &provider);

    // Installs everything; an error of the data prelude or of its set-up functions
    // ends the installation at that step and reaches the caller.
    void install();

    // The one script object of a record in the current access scope; undefined when
    // the engine cannot make one.
    ScriptValue javaScriptObject(const RecordPointer &record);
    // A snapshot of a file value with its facts and functions.
    ScriptValue javaScriptObject(const StoredFile &file);
    // What a script learns of a backup package: name, path, created, size, version,
    // records and needsPassword.
    static QVariantMap javaScriptObject(const DatabaseBackup::Info &backup);
    // The record behind a record object, its handle, or a native record; anything
    // else is refused with "A record was expected here, but something else was given.".
    RecordPointer record(JSValueRef value) const;
    RecordPointer record(const QVariant &value) const;

    // Forgets the record objects of the current access scope.
    void endAccessScope();
    void forgetCachedRelationships();
    // Evaluates a script and ends the access scope, whether it succeeded or not.
    ScriptValue run(const QString &script, const QString &name);
    std::optional<QString> runAndDescribeResult(const QString &script, const QString &name);

    // The record prototype of each visible table, as the prelude built it.
    const QHash<QString, ScriptValue> &prototypes() const { return m_prototypes; }
    qsizetype objectsInScopeCount() const { return m_recordsInScope.size(); }

    // The prototype specification of the session's data model, the argument of
    // __defineRecordPrototypes.
    QVariantMap prototypeSpecification() const;

    // The stored file written into a fresh private folder under the last component of
    // its name; none when it cannot be written. The folder stays for the application
    // that opens the file.
    static std::optional<QString> writeTemporaryCopy(const StoredFile &file);
    // The bytes as text in one of the transfer encodings by its raw name; none for any
    // other name or for bytes that are not text in it.
    static std::optional<QString> textAs(const StoredFile &file, const QString &encodingName);

    static QString preludeSourceName();

    // The saved search as the data prelude's query descriptor ("table", "conditions",
    // "orders", "limit", "search"): the same query SavedSearch::query() makes, so a saved
    // search finds the same records in a window and in a script.
    static QVariantMap descriptor(const SavedSearch &search);

    // Held weakly by every native function of the bridge's groups, which answer their
    // neutral value once it is gone.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    // The value a script's transaction work threw, carried out of the session's
    // transaction (which rolls back) and handed back to the script unchanged.
    struct TransactionAborted;

    void installNativeHooks();
    void installRecordHooks();
    void installTableHooks();
    void installLinkHooks();
    void installTransferAPI();
    void installSecurityAPI();
    void installLanguageAPI();
    void installIntelligenceAPI();
    void installSystemAPI();
    void installBackupAPI();
    void installEncryptionAPI();
    void installSearchAPI();

    JSValueRef objectValue(JSContextRef context, const RecordPointer &record);
    QVariant readField(const QString &name, const RecordPointer &record);
    void writeField(const QString &name, const RecordPointer &record, const QVariant &value);
    QList<RecordPointer> relatedRecords(const RecordPointer &record, const QString &property);
    RelationshipStep relationshipStep(const BrevastolRecord &record, const QString &property) const;
    std::pair<RecordPointer, RelationshipStep> linkContext(JSValueRef owner, const QString &property) const;
    qsizetype insertMany(const QString &tableName, JSValueRef rows);

    std::shared_ptr<DatabaseSession> m_session;
    std::shared_ptr<ScriptContext> m_script;
    std::unique_ptr<IntelligenceAPI> m_intelligence;
    QHash<QString, ScriptValue> m_prototypes;
    QHash<const BrevastolRecord *, ScriptValue> m_objectsInScope;
    QList<RecordPointer> m_recordsInScope;
    std::shared_ptr<const void> m_lifetime;
};

} // namespace brevastol
