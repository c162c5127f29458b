/*
 * Gives a script context its AI functions: install() defines native functions that check their
 * arguments, then pass the work to the on-device model or, for another provider, to
 * IntelligenceTransport. The chosen provider lives in a State shared with those functions through
 * weak pointers, so they can outlast this object and then fall back to neutral answers. The
 * prelude script is evaluated after the functions are defined.
 */
#include "Scripting/Intelligence/IntelligenceAPI.h"

#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptString.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

#include <QFile>
#include <QJsonObject>
#include <algorithm>

namespace brevastol {

struct IntelligenceAPI::State {
    explicit State(std::shared_ptr<OnDeviceModel> model) : onDeviceModel(std::move(model)) {}

    // Written and read only by the thread that runs the context's scripts, one call at a time.
    IntelligenceProvider provider;
    std::shared_ptr<OnDeviceModel> onDeviceModel;
};

namespace {

using Neutral = NativeFunction::Neutral;

// A member of an options object when it is a text; anything else counts as missing.
std::optional<QString> textOption(const NativeCall &call, size_t index, const QString &name)
{
    if (!call.isObject(index))
        return std::nullopt;
    // Reading the property can run a getter; what it throws passes through here to the script.
    JSValueRef value = ScriptConversion::property(call.context(), call.argument(index), name);
    if (!JSValueIsString(call.context(), value))
        return std::nullopt;
    return ScriptConversion::toText(call.context(), value);
}

// Works like textOption, but for numbers: a temperature of 0.7 is taken, while the text "0.7"
// counts as missing.
std::optional<double> numberOption(const NativeCall &call, size_t index, const QString &name)
{
    if (!call.isObject(index))
        return std::nullopt;
    JSValueRef value = ScriptConversion::property(call.context(), call.argument(index), name);
    if (!JSValueIsNumber(call.context(), value))
        return std::nullopt;
    // No exception slot is needed, since the value is already known to be a number.
    return JSValueToNumber(call.context(), value, nullptr);
}

// Treats an empty text like a missing one, so a key of "" is refused where a key is required.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Builds the provider without touching the state. Each refusal leaves by exception before the
// caller assigns, so the earlier choice stays in force after a failed call.
IntelligenceProvider chosenProvider(const QString &word, const NativeCall &call)
{
    // All three options are read before the word is looked at, so their getters run for any
    // provider, even "apple".
    const auto key = textOption(call, 1, QStringLiteral("key"));
    const auto model = textOption(call, 1, QStringLiteral("model"));
    const auto endpoint = textOption(call, 1, QStringLiteral("endpoint"));
    if (word == QLatin1String("apple"))
        return IntelligenceProvider::apple();
    if (word == QLatin1String("anthropic")) {
        if (!present(key) || !present(model))
            throw BrevastolError(QStringLiteral("ai.use(\"anthropic\", …) needs { key, model } — for example { key: security.loadSecret(\"aiKey\"), model: \"claude-sonnet-4-5\" }."));
        return IntelligenceProvider::anthropic(*key, *model);
    }
    if (word == QLatin1String("openai")) {
        if (!present(key) || !present(model))
            throw BrevastolError(QStringLiteral("ai.use(\"openai\", …) needs { key, model }."));
        // The address is fixed for this word; an endpoint given in the options has no effect here.
        return IntelligenceProvider::openAICompatible(IntelligenceProvider::openAIBaseAddress(), *key, *model);
    }
    if (word == QLatin1String("custom")) {
        if (!present(endpoint) || !present(model))
            throw BrevastolError(QStringLiteral("ai.use(\"custom\", …) needs { endpoint, model } — any OpenAI-compatible service, a key only if it wants one."));
        // The key is handed on as an optional, unlike in the branches above, because a service of
        // the script's own choosing may work without one.
        return IntelligenceProvider::openAICompatible(*endpoint, key, *model);
    }
    throw BrevastolError(QStringLiteral("ai.use knows \"apple\", \"anthropic\", \"openai\" and \"custom\" — not “%@”."),
                         {word});
}

// Shared by the checks in requestedFields; [[noreturn]] tells the compiler that nothing after a
// call to it is reached.
[[noreturn]] void refuseFields()
{
    throw BrevastolError(QStringLiteral("ai.extract needs the fields as an object, for example { name: \"text\", betrag: \"number\", bezahlt: \"boolean\" }."));
}

// The fields of ai.extract in the order the script wrote them.
OnDeviceModel::FieldList requestedFields(const NativeCall &call, size_t index)
{
    JSContextRef context = call.context();
    JSValueRef value = call.argument(index);
    // Arrays and functions are objects to the engine too, so they have to be ruled out by name.
    if (!JSValueIsObject(context, value) || JSValueIsArray(context, value) || call.isFunction(index))
        refuseFields();
    auto object = const_cast<JSObjectRef>(value);
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    const size_t count = JSPropertyNameArrayGetCount(names);
    // The names are copied out and the engine's array released before any property is read,
    // because a throwing getter would otherwise skip the release.
    QStringList keys;
    for (size_t position = 0; position < count; ++position)
        keys.append(ScriptString::toQString(JSPropertyNameArrayGetNameAtIndex(names, position)));
    JSPropertyNameArrayRelease(names);

    OnDeviceModel::FieldList fields;
    for (const QString &name : keys) {
        JSValueRef type = ScriptConversion::property(context, value, name);
        if (!JSValueIsString(context, type))
            refuseFields();
        fields.append({name, ScriptConversion::toText(context, type)});
    }
    if (fields.isEmpty())
        refuseFields();
    // The type words are checked only once every field has been read. So { a: "date", b: 5 } fails
    // on b with the general message, while { a: "date" } alone gets the one that names the field
    // and its type.
    for (const auto &[name, type] : fields) {
        if (type != QLatin1String("text") && type != QLatin1String("number") && type != QLatin1String("boolean"))
            throw BrevastolError(QStringLiteral("ai.extract knows the types \"text\", \"number\" and \"boolean\" — “%@” was given “%@”."),
                                 {name, type});
    }
    return fields;
}

// Answers at least two texts or throws. A value that is no array, a list that is too short and a
// list with a member that is not a text all end in the same error. Repeated labels are kept and
// counted as they stand.
QStringList offeredLabels(const NativeCall &call, size_t index)
{
    JSContextRef context = call.context();
    JSValueRef value = call.argument(index);
    QStringList labels;
    if (JSValueIsArray(context, value)) {
        const double length = ScriptConversion::toNumber(
            context, ScriptConversion::property(context, value, QStringLiteral("length")));
        for (unsigned position = 0; position < length; ++position) {
            JSValueRef label = ScriptConversion::property(context, value, QString::number(position));
            if (!JSValueIsString(context, label)) {
                // Dropping what was gathered makes the size check below fail; otherwise ["a", "b",
                // 5] would pass as two labels.
                labels.clear();
                break;
            }
            labels.append(ScriptConversion::toText(context, label));
        }
    }
    if (labels.size() < 2)
        throw BrevastolError(QStringLiteral("ai.classify needs at least two labels, for example [\"Beschwerde\", \"Bestellung\"]."));
    return labels;
}

QJsonObject plainValues(const QMap<QString, OnDeviceModel::ExtractedValue> &values)
{
    QJsonObject object;
    // The visitor inserts whichever alternative the variant holds, so each value keeps its own
    // JSON type instead of becoming text.
    for (auto it = values.begin(); it != values.end(); ++it)
        std::visit([&](const auto &value) { object.insert(it.key(), value); }, it.value());
    return object;
}

// An unreadable resource gives an empty text, so install() then evaluates an empty script.
QString readPrelude()
{
    QFile file(IntelligenceAPI::preludeResource());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Without a model from the caller, the system's own is used.
IntelligenceAPI::IntelligenceAPI(std::shared_ptr<OnDeviceModel> onDeviceModel)
    : m_state(std::make_shared<State>(onDeviceModel ? std::move(onDeviceModel) : OnDeviceModel::system()))
{
}

IntelligenceAPI::~IntelligenceAPI() = default;

IntelligenceProvider IntelligenceAPI::provider() const
{
    return m_state->provider;
}

void IntelligenceAPI::setProvider(const IntelligenceProvider &provider)
{
    m_state->provider = provider;
}

QString IntelligenceAPI::preludeSourceName()
{
    return QStringLiteral("brevastolAI.js");
}

QString IntelligenceAPI::preludeResource()
{
    return QStringLiteral(":/Scripting/brevastolAI.js");
}

// Scripts receive these sentences as they are. The switch has no default, so a compiler can warn
// when a new kind is not handled; `other` leaves it to reach the text built from the model's own
// reason.
QString IntelligenceAPI::availabilityText(const OnDeviceModel::Availability &availability)
{
    switch (availability.kind) {
    case OnDeviceModel::AvailabilityKind::available:
        return QStringLiteral("available");
    case OnDeviceModel::AvailabilityKind::deviceNotEligible:
        return QStringLiteral("this computer does not support the on-device model");
    case OnDeviceModel::AvailabilityKind::switchedOff:
        return QStringLiteral("the on-device model is switched off in the system settings");
    case OnDeviceModel::AvailabilityKind::modelNotReady:
        return QStringLiteral("the model is still being downloaded — try again later");
    case OnDeviceModel::AvailabilityKind::other:
        break;
    }
    return QStringLiteral("unavailable (") + availability.reason + QLatin1Char(')');
}

void IntelligenceAPI::install(ScriptContext &context)
{
    // The functions hold the state weakly, so a context that lives on does not keep it alive. Each
    // call locks it for its own duration, which also keeps the state from vanishing halfway
    // through.
    const std::weak_ptr<State> weakState = m_state;
    const std::weak_ptr<const void> owner = std::static_pointer_cast<const void>(m_state);

    context.defineFunction(QStringLiteral("__aiUse"), owner, [weakState](NativeCall &call) -> JSValueRef {
        const auto state = weakState.lock();
        if (!state)
            return call.undefined();
        // Assigned only after chosenProvider returns, so a refused choice changes nothing.
        state->provider = chosenProvider(call.text(0), call);
        return call.undefined();
    });

    // Without a choice left to ask, the two availability questions speak for the system's
    // on-device model, so they belong to the context rather than to this object.
    const auto onDeviceState = [weakState]() -> std::optional<OnDeviceModel::Availability> {
        // Three cases: with another provider chosen there is no on-device answer to give
        // (nullopt); with Apple chosen the state's own model is asked; with the state gone, the
        // system's model is.
        const auto state = weakState.lock();
        if (state && !state->provider.isApple())
            return std::nullopt;
        return (state ? state->onDeviceModel : OnDeviceModel::system())->availability();
    };
    context.defineFunction(QStringLiteral("__aiAvailable"), [onDeviceState](NativeCall &call) -> JSValueRef {
        const auto availability = onDeviceState();
        // No availability means another provider was chosen, which counts as available without its
        // key or service being tried.
        return call.make(!availability || availability->kind == OnDeviceModel::AvailabilityKind::available);
    }, Neutral::falseValue);
    context.defineFunction(QStringLiteral("__aiAvailability"), [onDeviceState](NativeCall &call) -> JSValueRef {
        const auto availability = onDeviceState();
        // Answers the same word availabilityText uses for a ready model, so scripts can compare
        // with "available" whatever the provider.
        return call.make(availability ? availabilityText(*availability) : QStringLiteral("available"));
    }, Neutral::emptyText);

    context.defineFunction(QStringLiteral("__aiAsk"), owner, [weakState](NativeCall &call) -> JSValueRef {
        const auto state = weakState.lock();
        if (!state)
            return call.null();
        const QString question = call.text(0);
        const auto instructions = textOption(call, 1, QStringLiteral("instructions"));
        const auto temperature = numberOption(call, 1, QStringLiteral("temperature"));
        // The provider is copied first, so a script that changes it later cannot touch this call.
        const IntelligenceProvider provider = state->provider;
        // The on-device model is called directly; every other provider goes through the transport,
        // which needs the copied provider for its request.
        if (provider.isApple())
            return call.make(state->onDeviceModel->respond(question, instructions, temperature));
        return call.make(IntelligenceTransport::complete(question, instructions, temperature, provider, true));
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__aiExtract"), owner, [weakState](NativeCall &call) -> JSValueRef {
        const auto state = weakState.lock();
        if (!state)
            return call.null();
        const QString text = call.text(0);
        OnDeviceModel::FieldList fields = requestedFields(call, 1);
        // Sorting by name makes the request independent of the order the script wrote: name,
        // betrag, bezahlt becomes betrag, bezahlt, name. Both paths below receive this order.
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto &left, const auto &right) { return left.first < right.first; });
        const IntelligenceProvider provider = state->provider;
        if (provider.isApple())
            return call.make(QJsonValue(plainValues(state->onDeviceModel->extract(text, fields))));
        // The transport has its own list type, so the pairs are carried over one by one, in sorted
        // order.
        IntelligenceTransport::FieldList requested;
        for (const auto &[name, type] : fields)
            requested.append({name, type});
        return call.make(QJsonValue(IntelligenceTransport::extract(text, requested, provider)));
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__aiClassify"), owner, [weakState](NativeCall &call) -> JSValueRef {
        const auto state = weakState.lock();
        if (!state)
            return call.null();
        const QString text = call.text(0);
        // Checked before the provider is consulted, so an unusable list fails the same way for
        // each of them and no request is made.
        const QStringList labels = offeredLabels(call, 1);
        const IntelligenceProvider provider = state->provider;
        if (provider.isApple())
            return call.make(state->onDeviceModel->classify(text, labels));
        return call.make(IntelligenceTransport::classify(text, labels, provider));
    }, Neutral::nullValue);

    try {
        // Comes last, so the native functions are already in place when the prelude runs.
        context.evaluate(readPrelude(), preludeSourceName());
    } catch (const BrevastolError &) {
        // A context without `ai` is still a working context; its scripts learn of it when they use `ai`.
    }
}

} // namespace brevastol
