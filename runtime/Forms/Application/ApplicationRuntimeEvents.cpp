// The scripts of form events: finding the script of a window's form, object and event,
// giving it its `form` and `event`, deciding whether it refused, and handing back the
// globals of the script it interrupted.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Forms/Application/KeptGlobals.h"
#include "FormModel/ScriptFileName.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QPointer>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

namespace brevastol {

namespace {

QString eventFileName(FormEvent event, const std::optional<QString> &objectName)
{
    return objectName.value_or(QStringLiteral("form")) + QLatin1Char('.') + event.rawValue() + QStringLiteral(".js");
}

// None when a name would say something else as part of the path: such a name has no script.
std::optional<QString> scriptPath(const QString &formName, const QString &fileName,
                                  const std::optional<QString> &objectName)
{
    if (!ScriptFileName::isUsable(formName) || !ScriptFileName::isUsable(fileName)
        || (objectName && !ScriptFileName::isUsable(*objectName)))
        return std::nullopt;
    return QStringLiteral("forms/") + formName + QLatin1Char('/') + fileName;
}

} // namespace

BrevastolError ApplicationRuntime::asBrevastolError(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const BrevastolError *>(&error))
        return *known;
    return BrevastolError(QString::fromUtf8(error.what()));
}

// MARK: Running a form event's script

bool ApplicationRuntime::run(const QString &fileName, FormInstance &instance, const std::optional<QString> &objectName,
                             const QString &eventName, const std::optional<FormEvent> &event,
                             const std::optional<FormValue> &proposedValue, const QVariantMap &extras)
{
    const QString &formName = instance.definition().name;
    const std::optional<QString> path = scriptPath(formName, fileName, objectName);
    if (!path)
        return true;
    const QString *found = scriptSource(*path);
    if (!found)
        return true;
    const QString source = *found;

    const bool wasRunning = m_isRunningScript;
    m_isRunningScript = true;
    m_scriptLevels.append(m_nestedRunLevel);
    bool errored = false;
    bool refused = false;
    // The script may close its own window, and whoever held it may let it go.
    const QPointer<FormInstance> window(&instance);
    {
        // Put back when this block ends, however it ends: the script this one
        // interrupted goes on with its own `form` and `event`.
        const KeptGlobals kept(*m_script, {QStringLiteral("event"), QStringLiteral("form")});
        bool scopeBegan = false;
        try {
            m_script->setGlobal(makeFormObject(instance), QStringLiteral("form"));
            scopeBegan = true;
            QVariantMap members{{QStringLiteral("name"), eventName},
                                {QStringLiteral("object"), objectName.value_or(formName)},
                                {QStringLiteral("form"), formName}};
            if (proposedValue || event == FormEvent::onValidate)
                members.insert(QStringLiteral("value"), valueForJavaScript(proposedValue.value_or(FormValue())));
            for (auto it = extras.cbegin(); it != extras.cend(); ++it)
                members.insert(it.key(), valueForJavaScript(it.value()));
            m_script->setGlobal(members, QStringLiteral("event"));

            const ScriptValue result = evaluateScript(source, *path, true);
            // Only the boolean false refuses; a text that reads "false" does not.
            if (event && event->canVeto() && result.isBoolean() && !result.toBool()) {
                refused = true;
                if (*event == FormEvent::onClose && window)
                    window->setCloseWasRefused(true);
            }
            m_bridge->endAccessScope();
        } catch (const std::exception &error) {
            errored = true;
            if (scopeBegan)
                m_bridge->endAccessScope();
            // A failed script never refuses.
            report(asBrevastolError(error));
        }
    }
    endScript(wasRunning, errored);
    return !refused;
}

bool ApplicationRuntime::dispatch(FormEvent event, FormInstance &instance, const std::optional<QString> &objectName,
                                  const std::optional<FormValue> &proposedValue, const QVariantMap &extras)
{
    return run(eventFileName(event, objectName), instance, objectName, event.rawValue(), event, proposedValue, extras);
}

bool ApplicationRuntime::hasScript(FormEvent event, const QString &formName,
                                   const std::optional<QString> &objectName) const
{
    const std::optional<QString> path = scriptPath(formName, eventFileName(event, objectName), objectName);
    if (!path)
        return false;
    return scriptSource(*path) != nullptr;
}

const QString *ApplicationRuntime::scriptSource(const QString &path) const
{
    const auto found = m_scripts.constFind(path);
    return found == m_scripts.constEnd() || found->trimmed().isEmpty() ? nullptr : &*found;
}

// MARK: Values between windows and scripts

QVariant ApplicationRuntime::valueForJavaScript(const FormValue &value)
{
    return valueForJavaScript(value.toVariant());
}

QVariant ApplicationRuntime::valueForJavaScript(const QVariant &value)
{
    if (!value.isValid())
        return FieldCodec::nullObject();
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<RecordPointer>()) {
        const RecordPointer record = value.value<RecordPointer>();
        return record ? QVariant::fromValue(m_bridge->javaScriptObject(record)) : FieldCodec::nullObject();
    }
    if (type == QMetaType::fromType<StoredFile>())
        return QVariant::fromValue(m_bridge->javaScriptObject(value.value<StoredFile>()));
    if (type == QMetaType::fromType<QVariantList>()) {
        QVariantList items;
        for (const QVariant &item : value.toList())
            items.append(valueForJavaScript(item));
        return items;
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        QVariantMap entries;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            entries.insert(it.key(), valueForJavaScript(it.value()));
        return entries;
    }
    if (type == QMetaType::fromType<QVariantHash>()) {
        QVariantMap entries;
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            entries.insert(it.key(), valueForJavaScript(it.value()));
        return entries;
    }
    return value;
}

FormValue ApplicationRuntime::valueFromJavaScript(const NativeCall &call, size_t index) const
{
    // A record object, or its handle, stays the record itself.
    if (call.isObject(index)) {
        try {
            if (const RecordPointer record = m_bridge->record(call.argument(index)))
                return FormValue(record);
        } catch (const BrevastolError &) {
            // Not a record: converted as any other value.
        }
    }
    return FormValue::fromVariant(call.variant(index));
}

} // namespace brevastol
