// The running application's windows: opening and closing forms, the save checks of the
// windows that show a record, stopping, the menus, the about and backup windows, and the
// requests that only the host can carry out.

#include "Forms/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/EditDistance.h"
#include "Data/FieldCodec.h"
#include "Forms/ApplicationDialogs.h"
#include "Forms/AuxiliaryWindows.h"
#include "Forms/FormWindowController.h"
#include "Forms/FormWindowHost.h"
#include "Forms/KeptGlobals.h"
#include "Forms/MainLoop.h"
#include "Forms/MenuInstaller.h"
#include "Forms/Model/PagePath.h"
#include "Forms/Model/ScriptFileName.h"
#include "Menus/MenuItem.h"
#include "Schema/Field.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/NativeCall.h"
#include "Scripting/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QSet>
#include <QVariantMap>

namespace brevastol {

// MARK: Opening forms

FormValue ApplicationRuntime::openForm(const QString &name, const RecordPointer &record)
{
    const auto found = m_forms.constFind(name);
    if (found == m_forms.constEnd()) {
        // Composed in English: it names the designer's own forms.
        const QString sentence = QStringLiteral("There is no form called “") + name + QStringLiteral("”.")
                                 + didYouMeanHint(name, m_forms.keys());
        throw BrevastolError(sentence);
    }
    const FormDefinition &definition = *found;
    if (definition.boundTable && record && record->tableName() != *definition.boundTable) {
        const QString sentence = QStringLiteral("“") + name + QStringLiteral("” shows a ")
                                 + SchemaBuilder::singular(*definition.boundTable) + QStringLiteral(", but was given a ")
                                 + SchemaBuilder::singular(record->tableName()) + QLatin1Char('.');
        throw BrevastolError(sentence);
    }

    const auto form = std::make_shared<FormInstance>(definition, record, this);
    m_openForms.append(form);
    const auto controller = std::make_shared<FormWindowController>(form, *this);
    m_windowControllers.insert(form->id(), controller);
    // A document or palette window is on screen before its scripts run; a modal window
    // or sheet shows only in its modal run, once they have run.
    controller->show();

    dispatch(FormEvent::onOpen, *form);
    if (form->record())
        dispatch(FormEvent::onRecordLoaded, *form);

    if (!definition.windowType.blocksUntilAnswered())
        return {};
    // A window its open script already closed has answered without a modal run.
    if (controller->hasWindow())
        controller->runModal();
    return form->result();
}

std::shared_ptr<FormInstance> ApplicationRuntime::frontmostForm() const
{
    if (m_windowSystem.windows) {
        if (const std::optional<QUuid> active = m_windowSystem.windows->activeFormWindow()) {
            for (const std::shared_ptr<FormInstance> &form : m_openForms) {
                if (form->id() == *active)
                    return form;
            }
        }
    }
    return m_openForms.isEmpty() ? nullptr : m_openForms.last();
}

void ApplicationRuntime::installOpenForm()
{
    m_script->defineFunction(
        QStringLiteral("__openForm"), m_lifetime,
        [this](NativeCall &call) -> JSValueRef {
            RecordPointer record;
            if (!call.isUndefined(1) && !call.isNull(1))
                record = m_bridge->record(call.argument(1));
            const FormValue result = openForm(call.text(0), record);
            return call.make(valueForJavaScript(result));
        },
        NativeFunction::Neutral::nullValue);
}

// The natives behind `messages` and the progress handle are made together with the
// prelude members that call them.
void ApplicationRuntime::installDialogs() {}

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

void ApplicationRuntime::formDidClose(const std::shared_ptr<FormInstance> &form)
{
    const std::shared_ptr<FormWindowController> closing = controller(*form);
    const bool closedByScript = closing && closing->wasClosedByScript;
    try {
        m_script->callFunction(QStringLiteral("__forgetFormVariables"), {form->idText()});
    } catch (const std::exception &) {
        // Variables that cannot be forgotten are forgotten with the context; the window still closes.
    }
    form->markClosed();
    m_openForms.removeIf([&](const std::shared_ptr<FormInstance> &each) { return each->id() == form->id(); });
    m_windowControllers.remove(form->id());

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

bool ApplicationRuntime::unsavedChangesMayBeLeftBehind(FormInstance &form)
{
    if (!form.hasUnsavedRecord())
        return true;
    // A window a script closed keeps its record's values as they are: neither saved nor lost.
    if (const std::shared_ptr<FormWindowController> found = controller(form); found && found->wasClosedByScript)
        return true;
    const std::optional<BrevastolError> failure = attemptWriteThrough(form, true);
    const RecordPointer record = form.record();
    if (!record || !record->hasUnsavedChanges())
        return true;

    if (!m_windowSystem.dialogs)
        return false;
    const QString closingLosesIt = QStringLiteral("Closing now loses what you have typed.");
    const QString message =
        QStringLiteral("This ") + SchemaBuilder::singular(record->tableName()) + QStringLiteral(" could not be saved.");
    const QString informative = failure ? failure->message() + QStringLiteral("\n\n") + closingLosesIt : closingLosesIt;
    if (m_windowSystem.dialogs->askAboutUnsavedChanges(message, informative)
        != ApplicationDialogs::UnsavedChangesAnswer::closeAndLoseIt)
        return false;
    m_session->discardChanges(*record);
    return true;
}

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
    dispatch(FormEvent::onSaved, form);
    return std::nullopt;
}

// The check of required entries, with its marks, comes with saving from windows; until
// then nothing is missing.
bool ApplicationRuntime::requirementsAreMet(FormInstance &, bool)
{
    return true;
}

// MARK: Activation and tab pages

void ApplicationRuntime::formActivationChanged(const std::shared_ptr<FormInstance> &form, bool isActive)
{
    if (!form || form->isClosed())
        return;
    dispatch(isActive ? FormEvent::onActivated : FormEvent::onDeactivated, *form);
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

bool ApplicationRuntime::mayEdit(const RecordPointer &, FormInstance &, const QString &)
{
    return true;
}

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

// MARK: Stopping

void ApplicationRuntime::stop()
{
    if (const std::shared_ptr<AuxiliaryWindows> auxiliary = m_windowSystem.auxiliaryWindows) {
        for (const AuxiliaryWindow window : {AuxiliaryWindow::about, AuxiliaryWindow::backups}) {
            if (auxiliary->isOpen(window))
                auxiliary->close(window);
        }
    }
    const QList<std::shared_ptr<FormWindowController>> controllers = m_windowControllers.values();
    for (const std::shared_ptr<FormWindowController> &each : controllers) {
        each->isForceClosing = true;
        each->finish();
    }
    m_windowControllers.clear();
    m_openForms.clear();
    try {
        m_script->callFunction(QStringLiteral("__forgetAllFormVariables"));
    } catch (const std::exception &) {
        // The variables go with the context when the host drops the runtime.
    }
}

// MARK: Menus

void ApplicationRuntime::installMenu(const QString &applicationName)
{
    if (!m_windowSystem.menus)
        return;
    const std::weak_ptr<const void> alive = m_lifetime;
    m_windowSystem.menus->install(m_menuBar, applicationName, [alive, this](const MenuItem &item) {
        if (alive.lock())
            choose(item);
    });
}

void ApplicationRuntime::choose(const MenuItem &item)
{
    if (const std::optional<QString> formName = item.kind.formName()) {
        try {
            openForm(*formName);
        } catch (const std::exception &error) {
            report(asBrevastolError(error));
        }
        return;
    }
    if (const std::optional<QString> file = item.kind.scriptFile()) {
        runMenuScript(item, *file);
        return;
    }
    if (const std::optional<SystemMenuAction> action = item.kind.systemAction()) {
        if (*action == SystemMenuAction::about)
            showAboutWindow();
        else if (*action == SystemMenuAction::backups)
            showBackupWindow();
    }
}

void ApplicationRuntime::runMenuScript(const MenuItem &item, const QString &file)
{
    if (!ScriptFileName::isUsable(file)) {
        // Composed in English: it names the designer's own file.
        const QString sentence = QStringLiteral("The menu item “") + item.title + QStringLiteral("” names the script “")
                                 + file + QStringLiteral("”, which cannot be a file name, so it runs nothing.");
        report(BrevastolError(sentence));
        return;
    }
    const QString path = QStringLiteral("menus/") + file;
    const QString source = m_scripts.value(path);
    if (source.trimmed().isEmpty())
        return;
    // A menu can be chosen while a modal window's script waits; that script keeps its
    // `form` and `event`, as it does around a nested event script.
    const KeptGlobals kept(*m_script, {QStringLiteral("event"), QStringLiteral("form")});
    try {
        // With no window open, `form` stays as it is.
        if (const std::shared_ptr<FormInstance> front = frontmostForm())
            m_script->setGlobal(makeFormObject(*front), QStringLiteral("form"));
    } catch (const std::exception &error) {
        report(asBrevastolError(error));
        return;
    }
    try {
        m_script->setGlobal(QVariantMap{{QStringLiteral("name"), QStringLiteral("onSelect")},
                                        {QStringLiteral("item"), item.title}},
                            QStringLiteral("event"));
        evaluateScript(source, path, false);
    } catch (const std::exception &error) {
        m_bridge->endAccessScope();
        report(asBrevastolError(error));
        return;
    }
    m_bridge->endAccessScope();
}

// MARK: The about and backup windows

void ApplicationRuntime::showAboutWindow()
{
    const std::shared_ptr<AuxiliaryWindows> auxiliary = m_windowSystem.auxiliaryWindows;
    if (!auxiliary)
        return;
    if (auxiliary->isOpen(AuxiliaryWindow::about)) {
        auxiliary->bringToFront(AuxiliaryWindow::about);
        return;
    }
    auxiliary->openAbout({m_applicationName, m_applicationVersion, m_applicationBuild, applicationBuiltAt,
                          m_applicationCopyright, applicationAboutText, m_session->schema().version, iconImage});
}

void ApplicationRuntime::showBackupWindow()
{
    const std::shared_ptr<AuxiliaryWindows> auxiliary = m_windowSystem.auxiliaryWindows;
    if (!auxiliary)
        return;
    if (auxiliary->isOpen(AuxiliaryWindow::backups)) {
        auxiliary->bringToFront(AuxiliaryWindow::backups);
        return;
    }
    const std::weak_ptr<const void> alive = m_lifetime;
    auxiliary->openBackups(m_backups, [alive, this](const QString &location, const std::optional<QString> &password) {
        if (!alive.lock())
            return;
        if (const auto windows = m_windowSystem.auxiliaryWindows; windows && windows->isOpen(AuxiliaryWindow::backups))
            windows->close(AuxiliaryWindow::backups);
        requestRestore(location, password);
    });
}

// MARK: Requests only the host can carry out

std::optional<BrevastolError> ApplicationRuntime::requestRestore(const QString &backupLocation,
                                                                 const std::optional<QString> &password)
{
    if (!restoreHandler) {
        return BrevastolError(
            QStringLiteral("Restoring is only possible in a built application, where the whole of it can be closed and opened again around the change."));
    }
    // After the current script and event: the host closes the whole application around it.
    m_windowSystem.mainLoop->post(
        [handler = restoreHandler, backupLocation, password] { handler(backupLocation, password); });
    return std::nullopt;
}

std::optional<BrevastolError> ApplicationRuntime::requestEncryption(bool encrypt)
{
    if (!encryptionHandler) {
        return BrevastolError(
            QStringLiteral("Encrypting is only possible in a built application, where the whole of it can be closed and opened again around the change."));
    }
    m_windowSystem.mainLoop->post([handler = encryptionHandler, encrypt] { handler(encrypt); });
    return std::nullopt;
}

} // namespace brevastol
