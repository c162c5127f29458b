/*
 * Connects script calls to the native recogniser, scorer and translation driver. Each hook reads
 * its arguments by position from the call, hands them to one of these, and turns the result back
 * into a script value. The two translation hooks are defined with the owner, while the sentence
 * hook captures it and checks it itself. The bundled script is evaluated last, because it builds
 * on hooks that must already exist.
 */
#include "Scripting/Intelligence/LanguageAPI.h"

#include "Scripting/Intelligence/LanguageRecognizer.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptString.h"
#include "Scripting/Intelligence/SentimentScorer.h"
#include "Scripting/Intelligence/TranslationDriver.h"
#include "Support/BrevastolError.h"

#include <QFile>
#include <QVariantList>

#include <JavaScriptCore/JavaScript.h>

namespace brevastol::LanguageAPI {

namespace {

QString prelude()
{
    // A resource that cannot be opened gives an empty script rather than an error, so installation
    // carries on with the hooks alone.
    QFile file(QStringLiteral(":/Scripting/brevastolLanguage.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The placeholder object's properties in their own order, each value as String() gives
// it, so 42 fills in as "42" and 1.5 as "1.5".
QList<std::pair<QString, QString>> placeholdersOf(NativeCall &call, size_t index)
{
    QList<std::pair<QString, QString>> result;
    // A missing or non-object argument means no placeholders, and the sentence then passes through
    // unfilled.
    if (!call.isObject(index))
        return result;
    JSContextRef context = call.context();
    auto *object = const_cast<JSObjectRef>(call.argument(index));
    // The copied name array belongs to this function, so it has to be released on the normal path
    // and on the throwing one alike.
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    const size_t count = JSPropertyNameArrayGetCount(names);
    try {
        for (size_t position = 0; position < count; ++position) {
            const QString name = ScriptString::toQString(JSPropertyNameArrayGetNameAtIndex(names, position));
            // Reading a property or converting it to text can run script code such as a getter or
            // toString, which is why an exception may surface halfway through the loop.
            JSValueRef value = ScriptConversion::property(context, object, name);
            result.append({name, ScriptConversion::toText(context, value)});
        }
    } catch (...) {
        JSPropertyNameArrayRelease(names);
        throw;
    }
    JSPropertyNameArrayRelease(names);
    return result;
}

QStringList textsOf(const QVariant &value)
{
    QStringList texts;
    // Only a list counts: a lone string gives no texts at all. An element without a text form
    // becomes an empty string, so positions still match the input.
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : value.toList())
            texts.append(element.toString());
    }
    return texts;
}

} // namespace

QString fillPlaceholders(QString text, const QList<std::pair<QString, QString>> &placeholders)
{
    // Replacements run one after another over the text filled so far, so order matters: with a =
    // "{b}" followed by b = "x", "{a}" ends as "x". A name that is not in the list stays in its
    // braces.
    for (const auto &[name, value] : placeholders)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

void install(ScriptContext &context, std::weak_ptr<const void> owner, ScriptTextLookup scriptTexts)
{
    using Neutral = NativeFunction::Neutral;

    context.defineFunction(QStringLiteral("__detectLanguage"), [](NativeCall &call) {
        const std::optional<QString> code = LanguageRecognizer::dominantLanguage(call.text(0));
        return code ? call.make(*code) : call.null();
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__sentimentScore"), [](NativeCall &call) {
        return call.make(SentimentScorer::score(call.text(0)));
    }, Neutral::zero);

    // Not bound to the bridge: without it the sentence stays as written, and its
    // placeholders are still filled in.
    context.defineFunction(QStringLiteral("__languageText"), [owner, scriptTexts](NativeCall &call) {
        QString text = call.text(0);
        if (!owner.expired() && scriptTexts) {
            if (const std::optional<QString> translated = scriptTexts(text))
                text = *translated;
        }
        // Filling comes after the lookup because the lookup is keyed by the sentence with its
        // braces intact: "Hello {name}" is looked up first and only then receives the name.
        return call.make(fillPlaceholders(text, placeholdersOf(call, 1)));
    }, Neutral::emptyText);

    context.defineFunction(QStringLiteral("__canTranslate"), owner, [](NativeCall &call) {
        const QString source = call.text(0);
        const QString target = call.text(1);
        const std::optional<TranslationDriver::Status> status = TranslationDriver::status(source, target);
        // No answer is kept apart from "unsupported": the first raises an error, the second is an
        // ordinary result returned as text.
        if (!status)
            throw BrevastolError(QStringLiteral("The system did not answer whether %@→%@ can be translated."), {source, target});
        return call.make(TranslationDriver::rawValue(*status));
    }, Neutral::nullValue);

    context.defineFunction(QStringLiteral("__translateMany"), owner, [](NativeCall &call) {
        const QStringList texts = textsOf(call.variant(0));
        // Anything but a string here, such as null or undefined, leaves the source open, and the
        // driver then recognises it from the texts.
        const std::optional<QString> source = call.isString(1) ? std::optional(call.text(1)) : std::nullopt;
        TranslationDriver::Result result = TranslationDriver::translate(texts, source, call.text(2));
        // The driver hands failures back as values; they become exceptions only here, where a
        // script is waiting for the outcome.
        if (auto *failure = std::get_if<BrevastolError>(&result))
            throw *failure;
        return call.make(QVariant(std::get<QStringList>(result)));
    }, Neutral::nullValue);

    // The object is a convenience over the hooks: a prelude that fails leaves the
    // hooks in place and the rest of the installation goes on.
    try {
        context.evaluate(prelude(), QStringLiteral("brevastolLanguage.js"));
    } catch (const BrevastolError &) {
    }
}

} // namespace brevastol::LanguageAPI
