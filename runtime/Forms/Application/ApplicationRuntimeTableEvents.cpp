// The scripts of tables: what happens to a record of a table, wherever it happens (a
// form, a list, a script, an import), runs the table's script of that event through
// the session's record hooks.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/Backups/BackupService.h"
#include "Data/DatabaseSession.h"
#include "Forms/Application/KeptGlobals.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QScopeGuard>
#include <QVariantMap>

namespace brevastol {

size_t qHash(const ApplicationRuntime::TableEventKey &key, size_t seed)
{
    return qHashMulti(seed, int(TableEvent::Case(key.event)), key.record);
}

void ApplicationRuntime::installTableEvents()
{
    const std::weak_ptr<const void> alive = m_lifetime;
    const std::weak_ptr<BackupService> backups = m_backups;
    const auto noteChange = [backups] {
        if (const std::shared_ptr<BackupService> service = backups.lock())
            service->noteChange();
    };
    // Hooks another part of the program set on the session before are kept and told first.
    const DatabaseSession::RecordHook created = m_session->recordCreated;
    const DatabaseSession::RecordHook willSave = m_session->recordWillSave;
    const DatabaseSession::RecordHook didSave = m_session->recordDidSave;
    const DatabaseSession::RecordHook willDelete = m_session->recordWillDelete;
    const bool hookedBefore = created || willSave || didSave;
    const auto idleBefore = m_session->recordHooksIdleFor;
    const DatabaseSession::TableHook writtenBefore = m_session->rowsWrittenStraight;

    m_session->recordCreated = [alive, this, created](const RecordPointer &record) {
        if (created)
            created(record);
        if (alive.lock())
            dispatch(TableEvent::onNewRecord, record);
    };
    m_session->recordWillSave = [alive, this, willSave](const RecordPointer &record) {
        if (willSave)
            willSave(record);
        if (!alive.lock())
            return;
        dispatch(TableEvent::onValidate, record);
        dispatch(TableEvent::onSaving, record);
    };
    m_session->recordDidSave = [alive, this, didSave, noteChange](const RecordPointer &record) {
        if (didSave)
            didSave(record);
        // Every save makes the automatic backup at quit due.
        noteChange();
        if (!alive.lock())
            return;
        refreshComputedValues(record);
        // The save stands whatever its script does afterwards.
        try {
            dispatch(TableEvent::onSaved, record);
        } catch (const std::exception &error) {
            report(asBrevastolError(error));
        }
    };
    m_session->recordWillDelete = [alive, this, willDelete, noteChange](const RecordPointer &record) {
        if (willDelete)
            willDelete(record);
        if (alive.lock())
            dispatch(TableEvent::onDeleting, record);
        noteChange();
    };
    // Rows written without records skip the hooks above. That is sound only where those
    // hooks would run no script; refreshing the computed values a window shows has nothing
    // to do, since only rows that no record stands for are written so and a window holds
    // the record it shows. The backup notice is then the one thing owed, and once is as
    // good as once a row.
    m_session->recordHooksIdleFor = [alive, this, hookedBefore, idleBefore](const QString &tableName) {
        if (hookedBefore && !(idleBefore && idleBefore(tableName)))
            return false;
        return !alive.lock() || savesRunNoTableScript(tableName);
    };
    m_session->rowsWrittenStraight = [writtenBefore, noteChange](const QString &tableName) {
        if (writtenBefore)
            writtenBefore(tableName);
        noteChange();
    };
}

bool ApplicationRuntime::savesRunNoTableScript(const QString &tableName) const
{
    for (const TableEvent event : {TableEvent::onNewRecord, TableEvent::onValidate, TableEvent::onSaving, TableEvent::onSaved}) {
        if (scriptSource(event.fileName(tableName)))
            return false;
    }
    return true;
}

void ApplicationRuntime::dispatch(TableEvent event, const RecordPointer &record)
{
    if (!record)
        return;
    const QString path = event.fileName(record->tableName());
    const QString *found = scriptSource(path);
    if (!found)
        return;
    // A script that causes its own event on its own record does not run itself again.
    const TableEventKey key{event, record.get()};
    if (m_runningTableEvents.contains(key))
        return;
    m_runningTableEvents.insert(key);
    const auto running = qScopeGuard([&] { m_runningTableEvents.remove(key); });
    const QString source = *found;
    const bool wasRunning = m_isRunningScript;

    // Table scripts nest (a save inside "onDeleting"): the one interrupted gets its own
    // `record` and `event` back.
    const KeptGlobals kept(*m_script, {QStringLiteral("record"), QStringLiteral("event")});
    // Started outside every script (a window saving its record): its record objects end with it.
    const auto scopeEnds = qScopeGuard([&] {
        if (!wasRunning)
            m_bridge->endAccessScope();
    });
    try {
        m_script->setGlobal(valueForJavaScript(FormValue(record)), QStringLiteral("record"));
        m_script->setGlobal(QVariantMap{{QStringLiteral("name"), event.rawValue()},
                                        {QStringLiteral("table"), record->tableName()}},
                            QStringLiteral("event"));
        // Top-level code: a script refuses by throwing, never by what it returns.
        evaluateScript(source, path, false);
    } catch (const BrevastolError &error) {
        if (!event.canRefuse())
            throw;
        // The refusal's sentence as the user reads it, with the table script's place.
        const QString shown = error.message();
        throw BrevastolError(shown, {}, std::nullopt, path, error.scriptLine());
    }
}

} // namespace brevastol
