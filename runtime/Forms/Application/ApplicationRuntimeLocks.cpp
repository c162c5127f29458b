// Edit locks on the records that windows edit, and bringing open windows up to date
// with writes made behind their back: by another window, by a save's computed fields,
// by another client of the server, or while the connection to the server was lost.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/Application/MainLoop.h"
#include "Schema/Field.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

namespace brevastol {

namespace {

const QString lockMarkStart = QStringLiteral("Being edited");

} // namespace

// MARK: Edit locks

QString ApplicationRuntime::lockKey(const BrevastolRecord &record)
{
    return record.tableName() + QLatin1Char('/') + record.id().toString(QUuid::WithoutBraces).toUpper();
}

bool ApplicationRuntime::mayEdit(const RecordPointer &record, FormInstance &form, const QString &objectName)
{
    if (!record || record->isNew)
        return true;
    const QString key = lockKey(*record);
    if (m_heldLocks.contains(key))
        return true;

    bool granted = false;
    try {
        granted = m_session->lock(*record);
    } catch (const std::exception &) {
        // A lock that cannot be asked for (the server does not answer) is not held.
        granted = false;
    }
    if (granted) {
        m_heldLocks.insert(key);
        clearLockMarks(form);
        return true;
    }

    std::optional<QString> holder;
    try {
        holder = m_session->lockHolder(*record);
    } catch (const std::exception &) {
        holder.reset();
    }
    const QString reason = holder && !holder->isEmpty()
                               ? QStringLiteral("Being edited by ") + *holder + QLatin1Char('.')
                               : QStringLiteral("Being edited by somebody else.");
    Logbook::shared().info(record->tableName() + QStringLiteral(" record refused for editing — ") + reason,
                           QStringLiteral("locks"));
    // What the user typed goes; the stored value comes back and the cursor stays.
    form.mark(objectName, reason);
    form.reloadValues({objectName});
    form.putCursor(objectName);
    return false;
}

void ApplicationRuntime::releaseLock(const RecordPointer &record)
{
    if (!record || !m_heldLocks.remove(lockKey(*record)))
        return;
    m_session->unlock(*record);
}

void ApplicationRuntime::clearLockMarks(FormInstance &form)
{
    QStringList marked;
    for (auto it = form.states().cbegin(); it != form.states().cend(); ++it) {
        if (it->problem && it->problem->startsWith(lockMarkStart))
            marked.append(it.key());
    }
    for (const QString &name : std::as_const(marked))
        form.mark(name, std::nullopt);
}

void ApplicationRuntime::lockWasFreed(const QString &tableName, const QUuid &id)
{
    const QList<std::shared_ptr<FormInstance>> forms = m_openForms;
    for (const std::shared_ptr<FormInstance> &form : forms) {
        const RecordPointer &record = form->record();
        if (record && record->tableName() == tableName && record->id() == id)
            clearLockMarks(*form);
    }
}

// MARK: Refreshing

void ApplicationRuntime::refreshIfSomethingWasWritten(FormInstance &form)
{
    if (m_rereadsOwed.contains(form.id())) {
        // The last attempt to read the record again failed; this refresh tries once more.
        std::shared_ptr<FormInstance> held;
        for (const std::shared_ptr<FormInstance> &open : std::as_const(m_openForms)) {
            if (open.get() == &form)
                held = open;
        }
        if (held && (reread(held, nullptr) == Reread::gone || held->isClosed()))
            return;
    }
    const qint64 generation = m_session->writeGeneration();
    if (form.readAtWriteGeneration() == generation)
        return;
    form.setReadAtWriteGeneration(generation);
    form.requestReloadOfRecordReaders();
    form.loadValuesFromRecord();
}

void ApplicationRuntime::remoteDataChanged()
{
    const QList<std::shared_ptr<FormInstance>> forms = m_openForms;
    for (const std::shared_ptr<FormInstance> &form : forms) {
        if (!form->isClosed())
            refreshIfSomethingWasWritten(*form);
    }
}

void ApplicationRuntime::refreshAfterReconnect()
{
    // The server gave every lock of the lost connection back.
    m_heldLocks.clear();
    std::optional<BrevastolError> failure;
    const QList<std::shared_ptr<FormInstance>> forms = m_openForms;
    for (const std::shared_ptr<FormInstance> &form : forms) {
        if (form->isClosed())
            continue;
        const RecordPointer record = form->record();
        if (!record || record->isNew || record->isDeleted)
            continue;
        // What was typed while the connection was lost is not what the server holds now.
        record->changedColumns.clear();
        record->forgetLoadedAttachments();
        reread(form, failure ? nullptr : &failure);
    }
    // One report for the whole pass: every window failed for the same reason.
    if (failure)
        report(*failure);
    const QList<std::shared_ptr<FormInstance>> remaining = m_openForms;
    for (const std::shared_ptr<FormInstance> &form : remaining) {
        if (!form->isClosed())
            refreshIfSomethingWasWritten(*form);
    }
}

ApplicationRuntime::Reread ApplicationRuntime::reread(const std::shared_ptr<FormInstance> &form,
                                                      std::optional<BrevastolError> *failure)
{
    const RecordPointer record = form->record();
    if (!record || record->isNew || record->isDeleted) {
        m_rereadsOwed.remove(form->id());
        return Reread::skipped;
    }
    const Query query(record->tableName(),
                      {QueryCondition::comparison(QStringLiteral("id"), QueryOperator::equals,
                                                  QVariant(record->id().toString(QUuid::WithoutBraces).toLower()))},
                      {}, 1);
    QList<RecordPointer> found;
    try {
        found = m_session->records(query);
    } catch (const std::exception &error) {
        // Only an answer says the record is gone; a failed question keeps the window and
        // its record, and the next refresh asks again.
        m_rereadsOwed.insert(form->id());
        const BrevastolError converted = asBrevastolError(error);
        Logbook::shared().warning(QStringLiteral("A window's ") + record->tableName()
                                      + QStringLiteral(" record could not be read again: ") + converted.englishMessage(),
                                  QStringLiteral("connection"));
        if (failure)
            *failure = converted;
        return Reread::failed;
    }
    m_rereadsOwed.remove(form->id());
    if (!found.isEmpty()) {
        // The session keeps one object per row, so finding the row brought this one up to date.
        form->loadValuesFromRecord();
        return Reread::found;
    }

    record->isDeleted = true;
    record->forgetRelationships();
    Logbook::shared().info(QStringLiteral("A window closed after reconnecting: its ") + record->tableName()
                               + QStringLiteral(" record no longer exists."),
                           QStringLiteral("connection"));
    if (const std::shared_ptr<FormWindowController> closing = controller(*form)) {
        closing->wasClosedByScript = true;
        closing->finish();
    } else {
        formDidClose(form);
    }
    return Reread::gone;
}

// MARK: Computed values after a save

void ApplicationRuntime::refreshComputedValues(const RecordPointer &record)
{
    if (!record)
        return;
    const std::optional<Table> table = m_session->schema().table(record->tableName());
    if (!table)
        return;
    QList<std::pair<std::shared_ptr<FormInstance>, QStringList>> reloads;
    for (const std::shared_ptr<FormInstance> &form : formsShowing(record)) {
        const QStringList names = objectsShowingComputedFields(*table, form->definition());
        if (!names.isEmpty())
            reloads.append({form, names});
    }
    if (reloads.isEmpty())
        return;
    // After the save and the scripts around it have finished.
    m_windowSystem.mainLoop->post([reloads] {
        for (const auto &[form, names] : reloads) {
            if (!form->isClosed())
                form->reloadValues(names);
        }
    });
}

QStringList ApplicationRuntime::objectsShowingComputedFields(const Table &table, const FormDefinition &form)
{
    QSet<QString> computed;
    for (const Field &field : table.fields) {
        if (field.isComputed())
            computed.insert(field.name);
    }
    if (computed.isEmpty())
        return {};
    QStringList names;
    for (const FormObject &object : form.objects) {
        if (object.binding && computed.contains(*object.binding) && object.kind.isBindable())
            names.append(object.name);
    }
    return names;
}

} // namespace brevastol
