/*
 * Converts values between Qt types and the script engine in both directions. Qt values go in
 * through fromVariant and fromJson, which build engine values piece by piece or through JSON text;
 * script values come out through toVariant and toJson, which hand the work to one recursive Walker
 * made afresh for the call. Reading or setting a property can run script, so engine calls that
 * report an exception have it checked and turned into a C++ ScriptContext::ThrownValue that
 * unwinds the whole conversion. A cycle or too deep a nesting is instead reported as a
 * BrevastolError.
 */
#include "Scripting/Engine/ScriptConversion.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptString.h"
#include "Support/BrevastolError.h"

#include <JavaScriptCore/JavaScript.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include <limits>

namespace brevastol::ScriptConversion {

namespace {

// Keeps the thrown value itself, not just its message, so that whoever catches it can still hand
// the same value back to script.
[[noreturn]] void rethrow(JSContextRef context, JSValueRef thrown)
{
    throw ScriptContext::ThrownValue(ScriptValue(context, thrown));
}

// The engine call must be a statement of its own before this one. Written inside the argument
// list, it might run after `thrown` had already been copied, since C++ leaves the order of
// arguments open, and the exception would be missed. Callers with no result to pass on give
// nullptr and use only the throw.
JSValueRef checked(JSContextRef context, JSValueRef result, JSValueRef thrown)
{
    if (thrown)
        rethrow(context, thrown);
    return result;
}

// Only the instant survives, not the time zone: 12:00 at UTC+2 goes in as 10:00 UTC and dateFrom
// reads it back as that. An invalid date becomes a Date holding NaN, which dateFrom turns back
// into an invalid QDateTime.
JSValueRef makeDate(JSContextRef context, const QDateTime &date)
{
    const double milliseconds = date.isValid() ? static_cast<double>(date.toMSecsSinceEpoch())
                                               : std::numeric_limits<double>::quiet_NaN();
    JSValueRef argument = JSValueMakeNumber(context, milliseconds);
    JSValueRef thrown = nullptr;
    JSObjectRef result = JSObjectMakeDate(context, 1, &argument, &thrown);
    return checked(context, result, thrown);
}

JSValueRef makeBytes(JSContextRef context, const QByteArray &bytes)
{
    JSValueRef thrown = nullptr;
    JSObjectRef array = JSObjectMakeTypedArray(context, kJSTypedArrayTypeUint8Array,
                                               static_cast<size_t>(bytes.size()), &thrown);
    checked(context, array, thrown);
    // An empty array has nothing to copy, and its storage pointer may be null, which memcpy must
    // not be given even for zero bytes.
    if (!bytes.isEmpty()) {
        // The pointer is good only until the engine is entered again, so it is fetched right
        // before the copy and not kept.
        void *storage = JSObjectGetTypedArrayBytesPtr(context, array, &thrown);
        checked(context, nullptr, thrown);
        std::memcpy(storage, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return array;
}

// Elements are set one by one on an array that already exists: values waiting in a heap
// buffer would be invisible to the collector, which only sees the stack and the heap it owns.
template <typename List, typename Convert>
JSValueRef makeArray(JSContextRef context, const List &list, Convert &&convert)
{
    JSValueRef thrown = nullptr;
    JSObjectRef array = JSObjectMakeArray(context, 0, nullptr, &thrown);
    checked(context, array, thrown);
    unsigned index = 0;
    for (const auto &element : list) {
        // The element is converted before the engine call starts, so a failure inside `convert`
        // leaves by its own exception and `thrown` speaks only for setting this one index.
        JSObjectSetPropertyAtIndex(context, array, index++, convert(element), &thrown);
        checked(context, nullptr, thrown);
    }
    return array;
}

// Serves QVariantMap and QVariantHash alike, as both have iterators with key() and value(). Nested
// values recurse through fromVariant.
template <typename Map>
JSValueRef makeObject(JSContextRef context, const Map &map)
{
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    for (auto it = map.begin(); it != map.end(); ++it)
        setProperty(context, object, it.key(), fromVariant(context, it.value()));
    return object;
}

QDateTime dateFrom(JSContextRef context, JSValueRef date)
{
    // Converting a Date to a number asks the object itself, so script can run here and its
    // exception leaves through toNumber.
    const double milliseconds = toNumber(context, date);
    // NaN marks an invalid Date and has no integer form, so it must be caught before the cast
    // below.
    if (!std::isfinite(milliseconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
}

// The bytes of a typed array or ArrayBuffer; nullopt for every other value.
std::optional<QByteArray> bytesFrom(JSContextRef context, JSObjectRef object)
{
    JSValueRef thrown = nullptr;
    const JSTypedArrayType type = JSValueGetTypedArrayType(context, object, &thrown);
    checked(context, nullptr, thrown);
    // Nothing here means "not binary data", which is different from an empty result: a caller that
    // gets an empty QByteArray has still found bytes and must not go on to treat the object as a
    // plain one.
    if (type == kJSTypedArrayTypeNone)
        return std::nullopt;
    const char *base = nullptr;
    size_t length = 0;
    if (type == kJSTypedArrayTypeArrayBuffer) {
        base = static_cast<const char *>(JSObjectGetArrayBufferBytesPtr(context, object, &thrown));
        length = JSObjectGetArrayBufferByteLength(context, object, &thrown);
    } else {
        base = static_cast<const char *>(JSObjectGetTypedArrayBytesPtr(context, object, &thrown));
        length = JSObjectGetTypedArrayByteLength(context, object, &thrown);
    }
    checked(context, nullptr, thrown);
    // The bytes are copied because the engine owns the storage and may free or change it later. A
    // null pointer counts as no bytes, whatever the length says.
    return base ? QByteArray(base, static_cast<qsizetype>(length)) : QByteArray();
}

// Walks a script value for toVariant and toJson alike, refusing cycles and runaway nesting.
class Walker {
public:
    explicit Walker(JSContextRef context) : m_context(context) {}

    // Undefined, symbols and functions give an invalid QVariant, while null gives a valid one
    // holding nullptr. fromVariant relies on that difference to turn them back into undefined and
    // null. Numbers arrive as double, even whole ones.
    QVariant variant(JSValueRef value)
    {
        switch (JSValueGetType(m_context, value)) {
        case kJSTypeUndefined:
        case kJSTypeSymbol:
            return {};
        case kJSTypeNull:
            return QVariant::fromValue(nullptr);
        case kJSTypeBoolean:
            return JSValueToBoolean(m_context, value);
        case kJSTypeNumber:
            return toNumber(m_context, value);
        case kJSTypeString:
        // A BigInt is delivered as its decimal text, so 10n becomes "10"; the engine refuses to
        // turn one into a number implicitly, and a double could lose digits.
        case kJSTypeBigInt:
            return toText(m_context, value);
        case kJSTypeObject:
            break;
        }
        // The engine's object type is the non-const form of its value type, so this cast is valid
        // only because the switch has let nothing but objects through.
        auto object = const_cast<JSObjectRef>(value);
        if (JSObjectIsFunction(m_context, object))
            return {};
        if (JSValueIsDate(m_context, value))
            return dateFrom(m_context, value);
        if (auto bytes = bytesFrom(m_context, object))
            return *bytes;
        // Placed after functions, dates and bytes, which have no members to walk and so neither
        // count as a level nor need the cycle check.
        Visit visit(*this, object);
        if (JSValueIsArray(m_context, value)) {
            QVariantList list;
            // An invalid result is appended too, so that later elements keep their index: [1,
            // undefined, 3] gives three entries.
            forEachElement(object, [&](JSValueRef element) { list.append(variant(element)); });
            return list;
        }
        QVariantMap map;
        forEachMember(object, [&](const QString &name, JSValueRef member) {
            QVariant converted = variant(member);
            // A member that is undefined is left out, whereas one that is null stays. The map
            // sorts by key, so the order in which the script created its members is lost.
            if (converted.isValid())
                map.insert(name, std::move(converted));
        });
        return map;
    }

    // Follows the rules of JSON.stringify for values without a JSON form: left out as members,
    // null as array elements. It reads members directly and never calls a script's `toJSON`.
    QJsonValue json(JSValueRef value)
    {
        switch (JSValueGetType(m_context, value)) {
        case kJSTypeUndefined:
        case kJSTypeSymbol:
            return QJsonValue(QJsonValue::Undefined);
        case kJSTypeNull:
            return QJsonValue(QJsonValue::Null);
        case kJSTypeBoolean:
            return JSValueToBoolean(m_context, value);
        case kJSTypeNumber: {
            const double number = toNumber(m_context, value);
            // JSON has no NaN or infinity, so both become null.
            return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
        }
        case kJSTypeString:
        case kJSTypeBigInt:
            return toText(m_context, value);
        case kJSTypeObject:
            break;
        }
        auto object = const_cast<JSObjectRef>(value);
        if (JSObjectIsFunction(m_context, object))
            return QJsonValue(QJsonValue::Undefined);
        if (JSValueIsDate(m_context, value)) {
            const QDateTime date = dateFrom(m_context, value);
            // The date is in UTC, so its text ends in Z: 1500 milliseconds give
            // "1970-01-01T00:00:01.500Z".
            return date.isValid() ? QJsonValue(date.toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
        }
        if (auto bytes = bytesFrom(m_context, object)) {
            QJsonArray array;
            // Yields numbers from 0 to 255. Without the step through unsigned char, a byte of 0xFF
            // would become -1 wherever char is signed. The numbers are the raw bytes, not the
            // elements, of a typed array with wider elements.
            for (char byte : *bytes)
                array.append(static_cast<int>(static_cast<unsigned char>(byte)));
            return array;
        }
        Visit visit(*this, object);
        if (JSValueIsArray(m_context, value)) {
            QJsonArray array;
            forEachElement(object, [&](JSValueRef element) {
                QJsonValue converted = json(element);
                array.append(converted.isUndefined() ? QJsonValue(QJsonValue::Null) : converted);
            });
            return array;
        }
        QJsonObject result;
        forEachMember(object, [&](const QString &name, JSValueRef member) {
            QJsonValue converted = json(member);
            if (!converted.isUndefined())
                result.insert(name, converted);
        });
        return result;
    }

private:
    // Marks an object as being converted for as long as its members are.
    class Visit {
    public:
        Visit(Walker &walker, JSObjectRef object) : m_walker(walker)
        {
            // Only objects still open on the path are compared, so the same object may appear
            // twice side by side: with a shared `o`, [o, o] converts, but an `o` that holds itself
            // is refused.
            if (m_walker.m_path.contains(object))
                throw BrevastolError(QStringLiteral("The value contains itself and cannot be converted."));
            // The path may hold `maximumDepth` objects at once; the next one is refused. This
            // bounds the recursion, and with it the native stack, even when getters produce ever
            // new objects that the cycle check cannot recognize.
            if (m_walker.m_path.size() >= maximumDepth)
                throw BrevastolError(QStringLiteral("The value is nested more than %@ levels deep and cannot be converted."),
                                     {QString::number(maximumDepth)});
            // Appended last, after both checks: when the constructor throws, the destructor does
            // not run, so an earlier append would never be removed.
            m_walker.m_path.append(object);
        }
        // Visits end in the reverse order of their start, also while an exception unwinds, so the
        // last entry is this visit's own object.
        ~Visit() { m_walker.m_path.removeLast(); }
        Visit(const Visit &) = delete;
        Visit &operator=(const Visit &) = delete;

    private:
        Walker &m_walker;
    };

    template <typename Each>
    void forEachElement(JSObjectRef array, Each &&each)
    {
        // The length is read once. If a getter shortens the array during the loop, the missing
        // places read as undefined; elements added meanwhile are not visited.
        const double length = toNumber(m_context, property(m_context, array, QStringLiteral("length")));
        // NaN, infinite and negative lengths count as zero, since casting them to unsigned is
        // undefined behaviour.
        const auto count = static_cast<unsigned>(std::isfinite(length) && length > 0 ? length : 0);
        for (unsigned index = 0; index < count; ++index) {
            JSValueRef thrown = nullptr;
            JSValueRef element = JSObjectGetPropertyAtIndex(m_context, array, index, &thrown);
            each(checked(m_context, element, thrown));
        }
    }

    template <typename Each>
    void forEachMember(JSObjectRef object, Each &&each)
    {
        JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(m_context, object);
        // Frees the copied name list on every way out, including a getter that throws or a nested
        // conversion that fails.
        struct Release {
            JSPropertyNameArrayRef names;
            ~Release() { JSPropertyNameArrayRelease(names); }
        } release{names};
        const size_t count = JSPropertyNameArrayGetCount(names);
        for (size_t index = 0; index < count; ++index) {
            // This string belongs to the name list, so it is not released here and must not be
            // used after the list is gone.
            JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, index);
            JSValueRef thrown = nullptr;
            JSValueRef member = JSObjectGetProperty(m_context, object, name, &thrown);
            checked(m_context, member, thrown);
            // Methods are passed over before either conversion sees them. An object that holds
            // nothing but functions therefore converts to an empty one.
            if (JSValueIsObject(m_context, member) && JSObjectIsFunction(m_context, const_cast<JSObjectRef>(member)))
                continue;
            each(ScriptString::toQString(name), member);
        }
    }

    JSContextRef m_context;
    // The objects from the outermost down to the one being converted, kept in order by Visit. Its
    // length is the current depth, so the linear search in Visit stays short.
    QVarLengthArray<JSObjectRef, 16> m_path;
};

} // namespace

// Exact types are matched first by their type id; other types are then tried through the
// conversions Qt knows for them. What fits nowhere becomes undefined rather than an error.
JSValueRef fromVariant(JSContextRef context, const QVariant &value)
{
    if (!value.isValid())
        return JSValueMakeUndefined(context);
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return JSValueMakeNull(context);
    case QMetaType::Bool:
        return JSValueMakeBoolean(context, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        // Script numbers are doubles, so whole numbers are exact only up to 2^53: 9007199254740993
        // arrives as 9007199254740992.
        return JSValueMakeNumber(context, value.toDouble());
    case QMetaType::QString:
        return fromText(context, value.toString());
    case QMetaType::QChar:
        return fromText(context, QString(value.toChar()));
    case QMetaType::QUrl:
        return fromText(context, value.toUrl().toString());
    case QMetaType::QByteArray:
        return makeBytes(context, value.toByteArray());
    case QMetaType::QDateTime:
        return makeDate(context, value.toDateTime());
    case QMetaType::QDate:
        // A day becomes its midnight in UTC, whatever the local zone. Read back through toVariant
        // it is a QDateTime, not a QDate.
        return makeDate(context, value.toDate().startOfDay(Qt::UTC));
    case QMetaType::QStringList:
        return makeArray(context, value.toStringList(), [&](const QString &text) { return fromText(context, text); });
    case QMetaType::QVariantList:
        return makeArray(context, value.toList(), [&](const QVariant &element) { return fromVariant(context, element); });
    case QMetaType::QVariantMap:
        return makeObject(context, value.toMap());
    case QMetaType::QVariantHash:
        return makeObject(context, value.toHash());
    case QMetaType::QJsonValue:
        return fromJson(context, value.toJsonValue());
    case QMetaType::QJsonArray:
        return fromJson(context, value.toJsonArray());
    case QMetaType::QJsonObject:
        return fromJson(context, value.toJsonObject());
    case QMetaType::QJsonDocument: {
        const QJsonDocument document = value.toJsonDocument();
        if (document.isArray())
            return fromJson(context, document.array());
        if (document.isObject())
            return fromJson(context, document.object());
        // A document that is neither an array nor an object holds no value to convert.
        return JSValueMakeNull(context);
    }
    default:
        break;
    }
    // The id of ScriptValue is assigned at run time and cannot be a case label. The value goes
    // back in as itself, with its identity and its functions intact, instead of as a converted
    // copy.
    if (value.metaType() == QMetaType::fromType<ScriptValue>()) {
        const auto kept = value.value<ScriptValue>();
        return kept.isValid() ? kept.value() : JSValueMakeUndefined(context);
    }
    // Catches containers such as QList<int>. The converted value has exactly the type handled in
    // the switch above, so this recursion goes one step and no further. Structured forms are tried
    // before text, so that a type offering both keeps its structure.
    if (value.canConvert<QVariantList>())
        return fromVariant(context, value.value<QVariantList>());
    if (value.canConvert<QVariantMap>())
        return fromVariant(context, value.value<QVariantMap>());
    if (value.canConvert<QString>())
        return fromText(context, value.toString());
    return JSValueMakeUndefined(context);
}

JSValueRef fromJson(JSContextRef context, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
        return JSValueMakeUndefined(context);
    case QJsonValue::Null:
        return JSValueMakeNull(context);
    case QJsonValue::Bool:
        return JSValueMakeBoolean(context, value.toBool());
    case QJsonValue::Double:
        return JSValueMakeNumber(context, value.toDouble());
    case QJsonValue::String:
        return fromText(context, value.toString());
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // The engine's own JSON reader defines members directly, so nothing a script put on
    // Object.prototype (a throwing setter, say) can interfere with the conversion.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    const ScriptString text(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    JSValueRef result = JSValueMakeFromJSONString(context, text.get());
    // The reader reports failure by a null result, without an exception, so it is turned into
    // script null here.
    return result ? result : JSValueMakeNull(context);
}

JSValueRef fromText(JSContextRef context, const QString &text)
{
    const ScriptString string(text);
    return JSValueMakeString(context, string.get());
}

QVariant toVariant(JSContextRef context, JSValueRef value)
{
    // A null reference stands for "no value" and is treated like undefined; the engine calls in
    // Walker are not reached with it.
    if (!value)
        return {};
    return Walker(context).variant(value);
}

QJsonValue toJson(JSContextRef context, JSValueRef value)
{
    if (!value)
        return QJsonValue(QJsonValue::Undefined);
    return Walker(context).json(value);
}

// For an object this calls its own text conversion and so can run script. A symbol makes the
// engine throw, which is why Walker sorts symbols out before it gets here.
QString toText(JSContextRef context, JSValueRef value)
{
    JSValueRef thrown = nullptr;
    const ScriptString text = ScriptString::adopt(JSValueToStringCopy(context, value, &thrown));
    // Checked before the text is read, as the engine returns no string when the conversion threw.
    if (thrown)
        rethrow(context, thrown);
    return text.toQString();
}

double toNumber(JSContextRef context, JSValueRef value)
{
    JSValueRef thrown = nullptr;
    const double number = JSValueToNumber(context, value, &thrown);
    // The result cannot show a failure, because NaN is also the proper answer for text such as
    // "abc"; only `thrown` tells the two apart.
    if (thrown)
        rethrow(context, thrown);
    return number;
}

// Answers undefined for a value that is not an object, so callers can look up a name without
// testing the value first. A getter may run, and what it throws is passed on.
JSValueRef property(JSContextRef context, JSValueRef object, const QString &name)
{
    if (!JSValueIsObject(context, object))
        return JSValueMakeUndefined(context);
    const ScriptString key(name);
    JSValueRef thrown = nullptr;
    JSValueRef result = JSObjectGetProperty(context, const_cast<JSObjectRef>(object), key.get(), &thrown);
    return checked(context, result, thrown);
}

// An ordinary assignment, so a setter or a read-only property can make it fail with a script
// exception.
void setProperty(JSContextRef context, JSObjectRef object, const QString &name, JSValueRef value)
{
    const ScriptString key(name);
    JSValueRef thrown = nullptr;
    JSObjectSetProperty(context, object, key.get(), value, kJSPropertyAttributeNone, &thrown);
    checked(context, nullptr, thrown);
}

} // namespace brevastol::ScriptConversion
