// The running application's windows: opening forms, stopping, the menus, the about and
// backup windows, and the requests that only the host can carry out.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/EditDistance.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/AuxiliaryWindows.h"
#include "Forms/FormWindows/FormTimers.h"
#include "Forms/FormWindows/FormWindowController.h"
#include "Forms/FormWindows/FormWindowHost.h"
#include "Forms/Application/KeptGlobals.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Application/MenuInstaller.h"
#include "Forms/Application/ReportWindows.h"
#include "FormModel/ScriptFileName.h"
#include "Menus/MenuItem.h"
#include "Schema/Schema.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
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
        const QString sentence = otherTableSentence(name, *definition.boundTable, record->tableName());
        throw BrevastolError(sentence);
    }

    const auto form = std::make_shared<FormInstance>(definition, record, this);
    m_openForms.append(form);
    const auto controller = std::make_shared<FormWindowController>(form, *this);
    m_windowControllers.insert(form->id(), controller);
    // A document or palette window is on screen before its scripts run; a modal window
    // or sheet shows only in its modal run, once they have run.
    controller->show();

    FormTimers &formTimers = timers(*form);
    dispatch(FormEvent::onOpen, *form);
    if (form->record())
        dispatch(FormEvent::onRecordLoaded, *form);
    // A window its opening scripts closed has no timers left to start.
    if (!form->isClosed())
        formTimers.start();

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

// MARK: Stopping

void ApplicationRuntime::stop()
{
    if (const std::shared_ptr<AuxiliaryWindows> auxiliary = m_windowSystem.auxiliaryWindows) {
        for (const AuxiliaryWindow window : {AuxiliaryWindow::about, AuxiliaryWindow::backups}) {
            if (auxiliary->isOpen(window))
                auxiliary->close(window);
        }
    }
    if (const std::shared_ptr<ReportWindows> reports = m_windowSystem.reportWindows; reports && reports->isManagerOpen())
        reports->closeManager();
    const QList<std::shared_ptr<FormWindowController>> controllers = m_windowControllers.values();
    for (const std::shared_ptr<FormWindowController> &each : controllers) {
        each->isForceClosing = true;
        each->finish();
    }
    m_windowControllers.clear();
    m_openForms.clear();
    for (const std::shared_ptr<FormTimers> &each : std::as_const(m_timers))
        each->stopAll();
    m_timers.clear();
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
    auxiliary->openAbout(aboutDetails());
}

AboutDetails ApplicationRuntime::aboutDetails() const
{
    return {m_applicationName, m_applicationVersion, m_applicationBuild, applicationBuiltAt,
            m_applicationCopyright, applicationAboutText, m_session->schema().version, iconImage};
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
