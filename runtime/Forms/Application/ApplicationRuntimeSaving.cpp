// What becomes of a window's record: values written into it, the required objects
// checked before it is saved, the save after the user left a field, the question about
// unsaved changes when the window closes, the bookkeeping after it has closed, and the
// save checks of the windows that show a record a script saves.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/FormWindows/FormTimers.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/Application/MainLoop.h"
#include "FormModel/PagePath.h"
#include "Schema/Field.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

namespace brevastol {

// MARK: Closing forms

void ApplicationRuntime::closeWindow(const FormInstance &form)
{
    if (const std::shared_ptr<FormWindowController> found = controller(form)) {
        found->wasClosedByScript = true;
        found->finish();
    }
}

bool ApplicationRuntime::formMayClose(const std::shared_ptr<FormInstance> &form)
{
    form->setCloseWasRefused(false);
    if (!dispatch(FormEvent::onClose, *form))
        return false;
    return unsavedChangesMayBeLeftBehind(*form);
}

bool ApplicationRuntime::unsavedChangesMayBeLeftBehind(FormInstance &form)
{
    if (!form.hasUnsavedRecord())
        return true;
    // A window a script closed keeps its record's values as they are: neither saved nor lost.
    if (const std::shared_ptr<FormWindowController> found = controller(form); found && found->wasClosedByScript)
        return true;
    // A new record gets its save here, even when nothing was typed into it.
    const std::optional<BrevastolError> failure = attemptWriteThrough(form, true);
    const RecordPointer record = form.record();
    if (!record || !record->hasUnsavedChanges() || record->isDeleted)
        return true;

    if (!m_windowSystem.dialogs)
        return false;
    // Composed in English: it names the designer's own objects and tables.
    const QString singular = SchemaBuilder::singular(record->tableName());
    const QList<FormObject> missing = FormValidation::missingObjects(form, m_session->schema());
    const QString message = missing.isEmpty()
                                ? QStringLiteral("This ") + singular + QStringLiteral(" could not be saved.")
                                : QStringLiteral("“") + FormValidation::label(missing.first())
                                      + QStringLiteral("” is empty, so this ") + singular
                                      + QStringLiteral(" cannot be saved.");
    const QString closingLosesIt = QStringLiteral("Closing now loses what you have typed.");
    const QString informative = failure ? failure->message() + QStringLiteral("\n\n") + closingLosesIt : closingLosesIt;
    if (m_windowSystem.dialogs->askAboutUnsavedChanges(message, informative)
        != ApplicationDialogs::UnsavedChangesAnswer::closeAndLoseIt)
        return false;

    m_session->discardChanges(*record);
    // Another window on the same record object lost the changes too: it shows the record
    // as it now is, and it keeps the lock for whatever it edits next.
    const QList<std::shared_ptr<FormInstance>> others = formsShowing(record);
    bool shownElsewhere = false;
    for (const std::shared_ptr<FormInstance> &other : others) {
        if (other.get() == &form)
            continue;
        shownElsewhere = true;
        other->loadValuesFromRecord();
    }
    if (!shownElsewhere)
        releaseLock(record);
    return true;
}

void ApplicationRuntime::formDidClose(const std::shared_ptr<FormInstance> &form)
{
    const std::shared_ptr<FormWindowController> closing = controller(*form);
    const bool closedByScript = closing && closing->wasClosedByScript;
    if (const auto found = m_timers.constFind(form->id()); found != m_timers.constEnd()) {
        // Taken out first: a timer that fires while the others stop finds nothing to run.
        const std::shared_ptr<FormTimers> timers = *found;
        m_timers.remove(form->id());
        timers->stopAll();
    }
    try {
        m_script->callFunction(QStringLiteral("__forgetFormVariables"), {form->idText()});
    } catch (const std::exception &) {
        // Variables that cannot be forgotten are forgotten with the context; the window still closes.
    }
    form->markClosed();
    m_openForms.removeIf([&](const std::shared_ptr<FormInstance> &each) { return each->id() == form->id(); });
    m_windowControllers.remove(form->id());
    m_rereadsOwed.remove(form->id());

    // The lock stays while another window still shows the record object.
    if (const RecordPointer record = form->record(); record && formsShowing(record).isEmpty())
        releaseLock(record);

    // Closing the last window by hand ends the application, once the event that closed
    // it is over and unless something opened a window meanwhile. A script that closes
    // its window on the way to the next one ends nothing. Windows that close together
    // (all of them, when the application stops) share one check, so the host hears of
    // the end once.
    if (closedByScript || m_lastWindowCheckIsPending)
        return;
    m_lastWindowCheckIsPending = true;
    const std::weak_ptr<const void> alive = m_lifetime;
    m_windowSystem.mainLoop->post([alive, this] {
        if (!alive.lock())
            return;
        m_lastWindowCheckIsPending = false;
        if (m_openForms.isEmpty() && didFinishHandler)
            didFinishHandler();
    });
}

void ApplicationRuntime::formActivationChanged(const std::shared_ptr<FormInstance> &form, bool isActive)
{
    if (!form || form->isClosed())
        return;
    if (isActive) {
        refreshIfSomethingWasWritten(*form);
        // Bringing it up to date may have found its record gone and closed it.
        if (form->isClosed())
            return;
    }
    dispatch(isActive ? FormEvent::onActivated : FormEvent::onDeactivated, *form);
}

std::optional<QByteArray> ApplicationRuntime::imageData(const QString &name) const
{
    const auto found = m_assets.constFind(name);
    if (found == m_assets.constEnd())
        return std::nullopt;
    return *found;
}

// MARK: Another record in a window

QString ApplicationRuntime::otherTableSentence(const QString &formName, const QString &boundTable,
                                               const QString &recordTable)
{
    // Composed in English: it names the designer's own form and tables.
    return QStringLiteral("“") + formName + QStringLiteral("” shows a ") + SchemaBuilder::singular(boundTable)
           + QStringLiteral(", but was given a ") + SchemaBuilder::singular(recordTable) + QLatin1Char('.');
}

void ApplicationRuntime::loadRecord(FormInstance &form, const RecordPointer &record)
{
    const std::optional<QString> &boundTable = form.definition().boundTable;
    if (record && boundTable && record->tableName() != *boundTable) {
        const QString sentence = otherTableSentence(form.definition().name, *boundTable, record->tableName());
        throw BrevastolError(sentence);
    }
    const RecordPointer previous = form.record();
    // Without a record the objects keep what they showed.
    if (record)
        form.replaceRecord(record);
    else
        form.setRecord({});
    // The record shown before is no longer edited here; its lock goes unless another
    // window still shows it.
    if (previous && previous != record && formsShowing(previous).isEmpty())
        releaseLock(previous);
    dispatch(FormEvent::onRecordLoaded, form);
}

// MARK: Saving from windows

std::optional<BrevastolError> ApplicationRuntime::attemptWriteThrough(FormInstance &form, bool includingNew)
{
    const RecordPointer record = form.record();
    if (!record || !record->hasUnsavedChanges() || record->isDeleted)
        return std::nullopt;
    // New records are saved on closing, or by a script.
    if (record->isNew && !includingNew)
        return std::nullopt;
    if (!requirementsAreMet(form, false) || !dispatch(FormEvent::onBeforeSave, form))
        return std::nullopt;
    try {
        m_session->save(record);
    } catch (const std::exception &error) {
        return asBrevastolError(error);
    }
    releaseLock(record);
    dispatch(FormEvent::onSaved, form);
    return std::nullopt;
}

bool ApplicationRuntime::requirementsAreMet(FormInstance &form, bool leadingTheWay)
{
    const QList<FormObject> missing = FormValidation::missingObjects(form, m_session->schema());
    if (missing.isEmpty()) {
        form.clearProblems();
        return true;
    }
    for (const FormObject &object : missing)
        form.mark(object.name, FormValidation::message(object));
    if (leadingTheWay) {
        reveal(missing.first().name, form);
        form.putCursor(missing.first().name);
    }
    return false;
}

bool ApplicationRuntime::reveal(const QString &objectName, FormInstance &form)
{
    // A tab control may itself lie on a page of another one, which has to come forward
    // too; the walk stops at a control met before.
    QSet<QString> visited;
    bool changed = false;
    QString name = objectName;
    while (!visited.contains(name)) {
        visited.insert(name);
        const std::optional<FormObject> object = form.definition().object(name);
        const std::optional<PagePath> path = object && object->page ? PagePath::parse(*object->page) : std::nullopt;
        if (!path || !path->hasPage())
            break;
        const std::optional<FormObject> tabs = form.definition().object(path->tabsName);
        if (!tabs || tabs->kind != FormObjectKind::tabs)
            break;
        if (form.currentPage(path->tabsName) != path->pageName) {
            form.setValue(path->tabsName, FormValue(path->pageName));
            changed = true;
        }
        name = path->tabsName;
    }
    return changed;
}

// MARK: Writing into a window's record

void ApplicationRuntime::writeBoundValue(const FormValue &value, const QString &binding, const RecordPointer &record)
{
    // A path through a relationship shows another record's field; the form never writes there.
    if (!record || binding.contains(QLatin1Char('.')))
        return;
    const std::optional<Field> field = m_session->schema().storedField(record->tableName(), binding);
    if (!field)
        return;
    // A related record is kept as its id, in the lower-case text form of the field.
    const QVariant given = value.kind() == FormValue::record
                               ? QVariant(value.asRecord()->id().toString(QUuid::WithoutBraces).toLower())
                               : value.toVariant();
    try {
        record->setStoredValue(
            FieldCodec::storageValue(given, *field, record->tableName(), FieldCodec::ValueSource::scriptOrForm),
            binding);
    } catch (const std::exception &error) {
        report(asBrevastolError(error));
    }
}

// MARK: Saving from scripts

QList<std::shared_ptr<FormInstance>> ApplicationRuntime::formsShowing(const RecordPointer &record) const
{
    QList<std::shared_ptr<FormInstance>> result;
    for (const std::shared_ptr<FormInstance> &form : m_openForms) {
        if (record && form->record().get() == record.get())
            result.append(form);
    }
    return result;
}

bool ApplicationRuntime::recordMayBeSaved(const RecordPointer &record)
{
    const QList<std::shared_ptr<FormInstance>> showing = formsShowing(record);
    // Every window makes its check, so that every one marks its own missing entries.
    bool requirementsMet = true;
    for (const std::shared_ptr<FormInstance> &form : showing)
        requirementsMet = requirementsAreMet(*form, true) && requirementsMet;
    if (!requirementsMet)
        return false;
    bool accepted = true;
    for (const std::shared_ptr<FormInstance> &form : showing)
        accepted = dispatch(FormEvent::onBeforeSave, *form) && accepted;
    return accepted;
}

void ApplicationRuntime::recordWasSaved(const RecordPointer &record)
{
    for (const std::shared_ptr<FormInstance> &form : formsShowing(record))
        dispatch(FormEvent::onSaved, *form);
}

} // namespace brevastol
