// The scripts of the application itself: evaluating them, reporting their errors, the
// data update with its one-off steps, and the quit question.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/KeptGlobals.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptTooling/ScriptDebugger.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QScopeGuard>
#include <QSet>
#include <QVariantMap>

namespace brevastol {

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// MARK: Evaluating

ScriptValue ApplicationRuntime::evaluateScript(const QString &source, const QString &file, bool wrappedInFunction)
{
    const bool wasRunning = m_isRunningScript;
    m_isRunningScript = true;
    m_scriptLevels.append(m_nestedRunLevel);
    bool failed = true;
    const auto cleanUp = qScopeGuard([&] { endScript(wasRunning, failed); });

    QString text = debugger ? debugger->prepare(source, file).source : source;
    if (wrappedInFunction)
        text = QStringLiteral("(function () {\n") + text + QStringLiteral("\n})();");
    try {
        ScriptValue result = m_script->evaluate(text, file);
        failed = false;
        return result;
    } catch (BrevastolError &error) {
        // The wrapper's first line is not the script's. Only lines of this very text move:
        // an error raised by a function another script declared keeps that script's line.
        if (wrappedInFunction && error.scriptFile() == file && error.scriptLine() && *error.scriptLine() > 1)
            error.setScriptLine(*error.scriptLine() - 1);
        throw;
    }
}

void ApplicationRuntime::endScript(bool wasRunning, bool failed)
{
    m_isRunningScript = wasRunning;
    if (!m_scriptLevels.isEmpty())
        m_scriptLevels.removeLast();
    if (wasRunning)
        return;
    // Only the outermost script cleans up: a nested one (a save that runs a form's
    // before-save script) returns into a script that still runs. After a failure the
    // debugger keeps the place for its post-mortem view.
    if (debugger)
        debugger->runEnded(failed);
    m_progressDialog.close();
}

std::optional<QString> ApplicationRuntime::evaluateAndDescribe(const QString &source, const QString &file,
                                                               bool wrappedInFunction)
{
    const ScriptValue result = evaluateScript(source, file, wrappedInFunction);
    if (!result.isValid() || result.isUndefined() || result.isNull())
        return std::nullopt;
    return ScriptContext::describe(result);
}

// MARK: Errors

void ApplicationRuntime::report(const BrevastolError &error)
{
    QString suffix;
    if (error.scriptFile()) {
        suffix = QStringLiteral(" [") + *error.scriptFile();
        if (error.scriptLine())
            suffix += QLatin1Char(':') + QString::number(*error.scriptLine());
        suffix += QLatin1Char(']');
    }
    Logbook::shared().error(error.englishMessage() + suffix, QStringLiteral("script"));

    const auto handOn = [&] {
        if (errorHandler)
            errorHandler(error);
    };
    if (m_isReportingError) {
        handOn();
        return;
    }
    const std::optional<QString> source = applicationScript(QStringLiteral("app.onError.js"));
    if (!source || isBlank(*source)) {
        handOn();
        return;
    }

    m_isReportingError = true;
    const auto reported = qScopeGuard([this] { m_isReportingError = false; });
    bool handled = false;
    {
        // The error script runs inside whatever script failed; that one keeps its own
        // `event` and `form` when it goes on.
        const KeptGlobals kept(*m_script, {QStringLiteral("event"), QStringLiteral("form")});
        try {
            m_script->setGlobal(QVariantMap{{QStringLiteral("name"), QStringLiteral("onError")},
                                            {QStringLiteral("message"), error.message()},
                                            {QStringLiteral("script"), error.scriptFile().value_or(QString())},
                                            {QStringLiteral("line"), error.scriptLine().value_or(0)}},
                                QStringLiteral("event"));
            const ScriptValue result = evaluateScript(*source, QStringLiteral("app/app.onError.js"), true);
            handled = result.isBoolean() && !result.toBool();
        } catch (const std::exception &) {
            // An error of the error script itself is dropped; the error it was given is
            // handed on below.
        }
        m_bridge->endAccessScope();
    }
    if (!handled)
        handOn();
}

// MARK: The data update

bool ApplicationRuntime::hasDataUpdateScript(const QMap<QString, QString> &scripts)
{
    if (const auto found = scripts.constFind(QStringLiteral("app/app.onDatabaseMigration.js"));
        found != scripts.constEnd())
        return !isBlank(*found);
    if (const auto found = scripts.constFind(QStringLiteral("app.onDatabaseMigration.js")); found != scripts.constEnd())
        return !isBlank(*found);
    return false;
}

void ApplicationRuntime::runDataUpdateIfPending()
{
    const std::optional<DataUpdate> pending = m_session->pendingDataUpdate();
    if (!hasDataUpdateScript(m_scripts)) {
        if (pending)
            m_session->finishDataUpdate();
        return;
    }
    const QString fileName = QStringLiteral("app/app.onDatabaseMigration.js");
    const QString source = *applicationScript(QStringLiteral("app.onDatabaseMigration.js"));

    // `event.once` is a function the script may keep; once the update is over it runs nothing.
    struct OnceSteps {
        QSet<QString> applied;
        QSet<QString> ranNow;
        bool isRunning = true;
    };
    const auto steps = std::make_shared<OnceSteps>();
    const auto over = qScopeGuard([&] { steps->isRunning = false; });
    const std::weak_ptr<const void> alive = m_lifetime;

    try {
        m_session->transaction([&] {
            steps->applied = m_session->appliedDataUpdates();
            const qint64 current = m_session->schema().version;
            m_script->setGlobal(QVariantMap{{QStringLiteral("name"), QStringLiteral("onDatabaseMigration")},
                                            {QStringLiteral("fromVersion"), pending ? pending->fromVersion : current},
                                            {QStringLiteral("toVersion"), pending ? pending->toVersion : current}},
                                QStringLiteral("event"));
            m_script->installOnce([steps, alive, this](const QString &key, const std::function<void()> &body) {
                if (!alive.lock() || !steps->isRunning)
                    return false;
                const QString name = key.trimmed();
                if (name.isEmpty()) {
                    throw BrevastolError(
                        QStringLiteral("A one-off update needs a name — `event.once(\"1.1 — fill the new field\", …)`."));
                }
                if (steps->applied.contains(name) || steps->ranNow.contains(name))
                    return false;
                body();
                // Written inside the update's transaction: a failure later on keeps none of them.
                m_session->markDataUpdateApplied(name);
                steps->ranNow.insert(name);
                Logbook::shared().info(QStringLiteral("One-off data update ran: ") + name + QLatin1Char('.'),
                                       QStringLiteral("data"));
                if (logHandler)
                    logHandler(QStringLiteral("One-off data update ran: “") + name + QStringLiteral("”."));
                return true;
            });
            const auto scopeEnds = qScopeGuard([this] { m_bridge->endAccessScope(); });
            evaluateScript(source, fileName, true);
            if (pending)
                m_session->finishDataUpdate();
        });
    } catch (const BrevastolError &error) {
        throw BrevastolError(
            QStringLiteral("The data update after the migration failed and was rolled back: %@ Nothing of it was kept, and it runs again at the next start."),
                             {error.message()}, error.technicalDetail(), error.scriptFile().value_or(fileName),
                             error.scriptLine());
    }
}

// MARK: Quitting and stopping

bool ApplicationRuntime::mayQuit()
{
    const std::optional<QString> source = applicationScript(QStringLiteral("app.onQuit.js"));
    if (!source)
        return true;
    const auto scopeEnds = qScopeGuard([this] { m_bridge->endAccessScope(); });
    try {
        const ScriptValue result = evaluateScript(*source, QStringLiteral("app/app.onQuit.js"), true);
        return !result.isBoolean() || result.toBool();
    } catch (const BrevastolError &error) {
        report(error);
    } catch (const std::exception &error) {
        report(BrevastolError(QString::fromUtf8(error.what())));
    }
    return true;
}

bool ApplicationRuntime::confirmQuit()
{
    if (!mayQuit())
        return false;
    // A window the user would be asked about on closing is asked about now, before stop()
    // closes every window without asking.
    const QList<std::shared_ptr<FormInstance>> forms = m_openForms;
    for (const std::shared_ptr<FormInstance> &form : forms) {
        if (!form->isClosed() && form->hasUnsavedRecord() && !unsavedChangesMayBeLeftBehind(*form))
            return false;
    }
    return true;
}

} // namespace brevastol
