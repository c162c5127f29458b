/*
 * Lets scripts work with a database session. Installation puts native functions into the script
 * context, runs a script prelude and builds the global `database` object. A record crosses into
 * the script as an object whose `__record` member holds a native handle: objectValue wraps it on
 * the way out, and record() unwraps it on the way back in. Field and relationship hooks work
 * through the wrapped record and the session, and failures leave as exceptions for the hook guard
 * to turn into script errors. The bridge remembers the objects it made, so one record gives one
 * object until endAccessScope, which run() calls whether the script succeeded or threw.
 */
#include "Scripting/DatabaseBridge.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "Schema/SchemaBuilder.h"
#include "Scripting/Intelligence/IntelligenceAPI.h"
#include "Scripting/Intelligence/LanguageAPI.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/NativeFunction.h"
#include "Scripting/QueryDescriptor.h"
#include "Scripting/SecurityAPI.h"
#include "Scripting/SystemAPI.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptConversion.h"
#include "Scripting/Engine/ScriptString.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/JsonWriter.h"
#include "Data/Presets/TransferEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

using Neutral = NativeFunction::Neutral;

// The native record behind a record object's `__record`: an object of this class whose
// private data is a RecordPointer the engine owns until it collects the handle.
JSClassRef handleClass()
{
    // Made once and shared, because JavaScriptCore compares classes by identity: recordOfHandle
    // would not recognise a handle made from a second class, even one with the same definition.
    static const JSClassRef definedClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "BrevastolRecord";
        definition.finalize = [](JSObjectRef object) { delete static_cast<RecordPointer *>(JSObjectGetPrivate(object)); };
        return JSClassCreate(&definition);
    }();
    return definedClass;
}

RecordPointer recordOfHandle(JSContextRef context, JSValueRef value)
{
    // The class is checked before the private data is touched, since the cast below holds for
    // objects of this class and no other. Everything else, null included, answers an empty
    // pointer, which leaves record() free to try another reading of the value.
    if (!value || !JSValueIsObjectOfClass(context, value, handleClass()))
        return nullptr;
    auto *held = static_cast<RecordPointer *>(JSObjectGetPrivate(const_cast<JSObjectRef>(value)));
    return held ? *held : nullptr;
}

BrevastolError notARecord()
{
    return BrevastolError(QStringLiteral("A record was expected here, but something else was given."));
}

// The list keeps its values on the heap, where the collector does not look for them. The hooks
// that call this get their elements from objectValue, whose objects are held by m_objectsInScope
// meanwhile. A caller with freshly made values has to hold them in some such way.
JSValueRef makeArray(JSContextRef context, const QList<JSValueRef> &elements)
{
    JSObjectRef array = JSObjectMakeArray(context, 0, nullptr, nullptr);
    unsigned index = 0;
    for (JSValueRef element : elements)
        JSObjectSetPropertyAtIndex(context, array, index++, element, nullptr);
    return array;
}

// Sets a member that can be read by name but is left out of `for…in` and `Object.keys`. It is what
// file objects fall back on when Object.defineProperty cannot be used.
void setHidden(JSContextRef context, JSObjectRef object, const QString &name, JSValueRef value)
{
    const ScriptString key(name);
    JSObjectSetProperty(context, object, key.get(), value, kJSPropertyAttributeDontEnum, nullptr);
}

// A file without a name is described as "file", so the text does not begin with the comma.
QString fileDescription(const StoredFile &file)
{
    return (file.name.isEmpty() ? QStringLiteral("file") : file.name) + QStringLiteral(", ") + file.readableSize();
}

QString prelude()
{
    // A resource that cannot be opened gives an empty text, not an exception.
    QFile file(QStringLiteral(":/Scripting/brevastol.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// m_lifetime is a token whose value means nothing. The hooks get a weak pointer to it, so whether
// it has expired tells them whether the `this` they captured still exists.
DatabaseBridge::DatabaseBridge(std::shared_ptr<DatabaseSession> session, std::shared_ptr<ScriptContext> script)
    : m_session(std::move(session))
    , m_script(std::move(script))
    , m_intelligence(std::make_unique<IntelligenceAPI>())
    , m_lifetime(std::make_shared<int>(0))
{
}

DatabaseBridge::~DatabaseBridge()
{
    // The hooks see the bridge gone before any of its parts is.
    m_lifetime.reset();
}

IntelligenceProvider DatabaseBridge::intelligenceProvider() const
{
    return m_intelligence->provider();
}

void DatabaseBridge::setIntelligenceProvider(const IntelligenceProvider &provider)
{
    m_intelligence->setProvider(provider);
}

QString DatabaseBridge::preludeSourceName()
{
    return QStringLiteral("brevastol.js");
}

// MARK: Installation

void DatabaseBridge::install()
{
    // The steps build on each other: the prelude has run before __defineRecordPrototypes is called
    // by name, and that call comes before __recordPrototypes is read and cached below.
    installNativeHooks();
    m_script->evaluate(prelude(), preludeSourceName());
    m_script->callFunction(QStringLiteral("__defineRecordPrototypes"), {prototypeSpecification()});

    QStringList tableNames;
    const ScriptValue prototypes = m_script->global(QStringLiteral("__recordPrototypes"));
    for (const Table &table : m_session->schema().visibleTables()) {
        tableNames.append(table.name);
        // Cached by table name, so that javaScriptObject needs no script lookup for each record.
        // Removing the entry otherwise keeps a second install from leaving a prototype of the
        // first behind.
        const ScriptValue prototype = prototypes.isObject() ? prototypes.property(table.name) : ScriptValue();
        if (prototype.isObject())
            m_prototypes.insert(table.name, prototype);
        else
            m_prototypes.remove(table.name);
    }
    const ScriptValue database = m_script->callFunction(QStringLiteral("__defineDatabase"), {tableNames});
    m_script->setGlobal(database, QStringLiteral("database"));

    // `database` exists before these: the groups add members to it and to its tables.
    installTransferAPI();
    installSecurityAPI();
    installLanguageAPI();
    installIntelligenceAPI();
    installSystemAPI();
    installBackupAPI();
    installEncryptionAPI();
    installSearchAPI();

    // The transfer and search preludes put their members on every table object. Each
    // is called once its prelude is part of the installation above.
    for (const QString &name : {QStringLiteral("__installTransferOnTables"), QStringLiteral("__installSearchOnTables")}) {
        // Looked up by name and skipped when absent, so an installation without one of these
        // preludes still completes.
        if (m_script->global(name).isFunction())
            m_script->callFunction(name, {QVariant::fromValue(database), tableNames});
    }
}

// Files, import, export and XML come with the transfer layer (TransferAPI).
void DatabaseBridge::installTransferAPI()
{
    if (transferInstaller)
        transferInstaller(*this);
}

// The backup and encryption functions are in DatabaseBridgeBackups.cpp, the saved-search
// ones in DatabaseBridgeSearch.cpp.

void DatabaseBridge::installLanguageAPI()
{
    // The texts are looked up at each call, not copied at installation, so entries added to
    // scriptTexts later are found as well. A sentence without an entry answers nothing, which
    // leaves the choice of a replacement to the caller.
    LanguageAPI::install(*m_script, m_lifetime, [this](const QString &sentence) -> std::optional<QString> {
        const auto found = scriptTexts.constFind(sentence);
        return found == scriptTexts.constEnd() ? std::nullopt : std::optional(*found);
    });
}

void DatabaseBridge::installSecurityAPI()
{
    // Handed over as a function, so an identifier set after installation is the one that counts.
    SecurityAPI::install(*m_script, m_lifetime, [this] { return applicationIdentifier; });
}

void DatabaseBridge::installSystemAPI()
{
    SystemAPI::install(*m_script, m_lifetime);
}

void DatabaseBridge::installIntelligenceAPI()
{
    m_intelligence->install(*m_script);
}

// Describes each visible table for the prelude as plain data: its field names, system fields
// first, then its to-one and its to-many relationships by the name they have on this table.
QVariantMap DatabaseBridge::prototypeSpecification() const
{
    const Schema &schema = m_session->schema();
    QVariantMap specification;
    for (const Table &table : schema.visibleTables()) {
        QStringList fields;
        for (const Field &field : Schema::systemFields())
            fields.append(field.name);
        for (const Field &field : table.visibleFields())
            fields.append(field.name);
        QVariantMap toOne;
        QVariantMap toMany;
        for (const Relationship &relationship : schema.relationshipsInvolving(table.name)) {
            // Both names are tried, because the relationship may be seen from either side and,
            // where a table is related to itself, from both. A name that does not belong to this
            // table gives no step and is passed over.
            for (const QString &name : {relationship.nameFromA, relationship.nameFromB}) {
                const auto step = schema.relationshipStep(table.name, name);
                if (!step)
                    continue;
                if (step->isToOne) {
                    toOne.insert(name, QVariantMap{{QStringLiteral("target"), step->targetTable}});
                    continue;
                }
                // The name the same relationship has on the other side. For a relationship with
                // the names `invoices` and `customer`, the step found under `invoices` gets the
                // reverse `customer`.
                const QString reverse = step->relationship.nameFromA != name ? step->relationship.nameFromA
                                                                             : step->relationship.nameFromB;
                toMany.insert(name, QVariantMap{{QStringLiteral("kind"), Relationship::rawValue(step->relationship.kind)},
                                                {QStringLiteral("reverse"), reverse},
                                                {QStringLiteral("target"), step->targetTable},
                                                {QStringLiteral("targetSingular"), SchemaBuilder::singular(step->targetTable)}});
            }
        }
        specification.insert(table.name, QVariantMap{{QStringLiteral("fields"), fields},
                                                     {QStringLiteral("toOne"), toOne},
                                                     {QStringLiteral("toMany"), toMany}});
    }
    return specification;
}

// MARK: Hooks

// The 22 data hooks, in one fixed order. NativeFunction is their one failure guard: a
// BrevastolError reaches the script as an Error carrying its sentence in the interface
// language, a value the script itself threw (TransactionAborted included) goes back
// unchanged, and the hook answers its neutral value. Every body runs only while the
// bridge lives.
void DatabaseBridge::installNativeHooks()
{
    installRecordHooks();
    installTableHooks();
    installLinkHooks();
}

void DatabaseBridge::installRecordHooks()
{
    ScriptContext &script = *m_script;
    // Weak on purpose: a strong copy inside a hook would keep the token alive after the destructor
    // has reset it, and the hook would go on to use a bridge that is gone.
    const std::weak_ptr<const void> owner = m_lifetime;
    auto define = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        script.defineFunction(name, owner, std::move(body), neutral);
    };

    define(QStringLiteral("__recordGet"), Neutral::nullValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        return call.make(readField(call.text(1), target));
    });
    // Changes the record in memory only; the value goes to the session when the record is saved.
    define(QStringLiteral("__recordSet"), Neutral::undefinedValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        writeField(call.text(1), target, call.variant(2));
        return call.undefined();
    });
    define(QStringLiteral("__recordGetRelated"), Neutral::nullValue, [this](NativeCall &call) {
        const RecordPointer owner = record(call.argument(0));
        // The name is resolved against the table of the record itself, so the same property name
        // can mean different relationships on different tables.
        const RelationshipStep step = relationshipStep(*owner, call.text(1));
        return objectValue(call.context(), m_session->relatedRecord(*owner, step));
    });
    define(QStringLiteral("__recordSetRelated"), Neutral::undefinedValue, [this](NativeCall &call) {
        const RecordPointer owner = record(call.argument(0));
        const RelationshipStep step = relationshipStep(*owner, call.text(1));
        // The step is known before the other record is looked at, so a wrong name is
        // reported as such whatever was given with it.
        const RecordPointer target = call.isUndefined(2) || call.isNull(2) ? nullptr : record(call.argument(2));
        // A null target, which both null and undefined give, is passed on to the session as "no
        // related record".
        m_session->setRelatedRecord(target, *owner, step);
        return call.undefined();
    });
    define(QStringLiteral("__recordGetCollection"), Neutral::emptyArray, [this](NativeCall &call) {
        const RecordPointer owner = record(call.argument(0));
        const QList<RecordPointer> related = relatedRecords(owner, call.text(1));
        QList<JSValueRef> objects;
        objects.reserve(related.size());
        for (const RecordPointer &each : related)
            objects.append(objectValue(call.context(), each));
        return makeArray(call.context(), objects);
    });
    // The order matters: willSave may refuse before anything is written, and cached relationships
    // are dropped before didSave runs, so that its handler does not follow old ones. A save that
    // throws reaches neither of these last two steps. Rows written by insertMany do not pass
    // through here, so they call neither willSave nor didSave.
    define(QStringLiteral("__recordSave"), Neutral::falseValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        // A refusal by the application is not a failure: the record keeps its changes, and
        // the script learns of it from the answer.
        if (willSave && !willSave(target))
            return call.make(false);
        m_session->save(target);
        forgetCachedRelationships();
        if (didSave)
            didSave(target);
        return call.make(true);
    });
    define(QStringLiteral("__recordDelete"), Neutral::undefinedValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        m_session->deleteRecord(target);
        // Other records in scope may still have the deleted one among their resolved
        // relationships, so these are dropped for all of them.
        forgetCachedRelationships();
        return call.undefined();
    });
    // Never raises: asking whether a non-record is new answers false.
    define(QStringLiteral("__recordIsNew"), Neutral::falseValue, [this](NativeCall &call) {
        try {
            return call.make(record(call.argument(0))->isNew);
        } catch (const BrevastolError &) {
            return call.make(false);
        }
    });
    define(QStringLiteral("__recordDescribe"), Neutral::emptyText, [this](NativeCall &call) {
        return call.make(record(call.argument(0))->consoleDescription());
    });
    define(QStringLiteral("__recordLock"), Neutral::falseValue, [this](NativeCall &call) {
        return call.make(m_session->lock(*record(call.argument(0))));
    });
    define(QStringLiteral("__recordUnlock"), Neutral::undefinedValue, [this](NativeCall &call) {
        m_session->unlock(*record(call.argument(0)));
        return call.undefined();
    });
    define(QStringLiteral("__recordLockedBy"), Neutral::nullValue, [this](NativeCall &call) {
        const std::optional<QString> holder = m_session->lockHolder(*record(call.argument(0)));
        // A record nobody has locked answers null, so a script can tell it from one with a holder.
        return holder ? call.make(*holder) : call.null();
    });
}

void DatabaseBridge::installTableHooks()
{
    ScriptContext &script = *m_script;
    const std::weak_ptr<const void> owner = m_lifetime;
    auto define = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        script.defineFunction(name, owner, std::move(body), neutral);
    };

    define(QStringLiteral("__tableCreate"), Neutral::nullValue, [this](NativeCall &call) {
        return objectValue(call.context(), m_session->create(call.text(0)));
    });
    define(QStringLiteral("__tableInsertMany"), Neutral::zero, [this](NativeCall &call) {
        // Script numbers are doubles, so counts are converted before they are handed over; whole
        // numbers stay exact up to 2^53.
        return call.make(static_cast<double>(insertMany(call.text(0), call.argument(1))));
    });
    define(QStringLiteral("__tableFind"), Neutral::nullValue, [this](NativeCall &call) {
        return objectValue(call.context(), m_session->find(call.text(0), call.text(1)));
    });
    define(QStringLiteral("__queryRun"), Neutral::emptyArray, [this](NativeCall &call) {
        // The descriptor is turned into a query before the session is asked, so one that cannot be
        // read fails without touching the database. The objects keep the order in which the
        // session gave the records.
        const QList<RecordPointer> found = m_session->records(QueryDescriptor::query(call.variant(0)));
        QList<JSValueRef> objects;
        objects.reserve(found.size());
        for (const RecordPointer &each : found)
            objects.append(objectValue(call.context(), each));
        return makeArray(call.context(), objects);
    });
    define(QStringLiteral("__queryCount"), Neutral::zero, [this](NativeCall &call) {
        return call.make(static_cast<double>(m_session->count(QueryDescriptor::query(call.variant(0)))));
    });
    define(QStringLiteral("__queryAggregate"), Neutral::nullValue, [this](NativeCall &call) {
        const Query query = QueryDescriptor::query(call.variant(0));
        const QVariant result = m_session->aggregate(call.text(1), call.text(2), query);
        // An aggregate without a value becomes null in the script, not undefined or zero.
        return result.isValid() ? call.make(result) : call.null();
    });
}

// Adds nothing to the thrown value it carries. As a ThrownValue it is handled wherever one is
// caught, so the guard around the hooks needs no case of its own for it.
struct DatabaseBridge::TransactionAborted : ScriptContext::ThrownValue {
    using ThrownValue::ThrownValue;
};

void DatabaseBridge::installLinkHooks()
{
    ScriptContext &script = *m_script;
    const std::weak_ptr<const void> owner = m_lifetime;
    auto define = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        script.defineFunction(name, owner, std::move(body), neutral);
    };

    define(QStringLiteral("__linkAdd"), Neutral::undefinedValue, [this](NativeCall &call) {
        // Owner and relationship are settled before the third argument is read, so a wrong
        // relationship name is reported ahead of a wrong record. The other two link hooks do the
        // same.
        const auto [ownerRecord, step] = linkContext(call.argument(0), call.text(1));
        m_session->link(*record(call.argument(2)), *ownerRecord, step);
        return call.undefined();
    });
    define(QStringLiteral("__linkRemove"), Neutral::undefinedValue, [this](NativeCall &call) {
        const auto [ownerRecord, step] = linkContext(call.argument(0), call.text(1));
        m_session->unlink(*record(call.argument(2)), *ownerRecord, step);
        return call.undefined();
    });
    define(QStringLiteral("__linkHas"), Neutral::falseValue, [this](NativeCall &call) {
        const auto [ownerRecord, step] = linkContext(call.argument(0), call.text(1));
        return call.make(m_session->isLinked(*record(call.argument(2)), *ownerRecord, step));
    });
    define(QStringLiteral("__transaction"), Neutral::nullValue, [this](NativeCall &call) {
        // Runs the script's function inside a transaction of the session. The hooks it calls use
        // the same session, so their changes belong to that transaction, and the function's own
        // return value becomes the answer.
        const ScriptValue work = call.value(0);
        const ScriptValue result = m_session->transaction([&] {
            ScriptContext::CallResult outcome = m_script->callCatching(work);
            // Thrown out of the session's transaction so that it rolls back, then handed
            // to the script as the very value its work threw.
            if (auto *thrown = std::get_if<ScriptContext::ThrownValue>(&outcome))
                throw TransactionAborted(thrown->value);
            return std::get<ScriptValue>(std::move(outcome));
        });
        // A result that holds no value is answered as undefined, because the engine expects a
        // value here and not a null pointer.
        return result.isValid() ? result.value() : call.undefined();
    });
}

// Hands out a bare engine value although the local ScriptValue ends with the function. That works
// because javaScriptObject has put another reference in m_objectsInScope. A missing record and an
// object that could not be made both answer null.
JSValueRef DatabaseBridge::objectValue(JSContextRef context, const RecordPointer &record)
{
    if (!record)
        return JSValueMakeNull(context);
    const ScriptValue object = javaScriptObject(record);
    return object.isValid() ? object.value() : JSValueMakeNull(context);
}

// The field is looked up before the deleted flag, so a misspelt name is reported as such on a
// deleted record too. A deleted record refuses all its fields, system fields included.
QVariant DatabaseBridge::readField(const QString &name, const RecordPointer &record)
{
    const QString &table = record->tableName();
    const std::optional<Field> field = m_session->schema().storedField(table, name);
    if (!field)
        throw BrevastolError(QStringLiteral("“%@” has no field called “%@”."), {table, name});
    if (record->isDeleted)
        throw BrevastolError(QStringLiteral("This %@ has been deleted, so “%@” can no longer be read."),
                             {SchemaBuilder::singular(table), name});
    const QVariant value = FieldCodec::javaScriptValue(record->storedValue(name), *field);
    // File values need an object with methods, which the general conversion of values does not
    // build. A new one is made at each read, so two reads of the same field give two different
    // objects.
    if (value.metaType() == QMetaType::fromType<StoredFile>())
        return QVariant::fromValue(javaScriptObject(value.value<StoredFile>()));
    return value;
}

// The record is changed in the last line only, after the name, the state of the record and the
// conversion have passed, so a refused value leaves the old one in place. insertMany writes its
// fields through here as well, which means a system field among the members of a row makes that
// row fail.
void DatabaseBridge::writeField(const QString &name, const RecordPointer &record, const QVariant &value)
{
    const QString &table = record->tableName();
    const std::optional<Field> field = m_session->schema().storedField(table, name);
    if (!field)
        throw BrevastolError(QStringLiteral("“%@” has no field called “%@”."), {table, name});
    if (Schema::systemFieldNames().contains(name))
        throw BrevastolError(QStringLiteral("“%@” is maintained by Brevastol and cannot be changed."), {name});
    if (record->isDeleted)
        throw BrevastolError(QStringLiteral("This %@ has been deleted and can no longer be changed."),
                             {SchemaBuilder::singular(table)});
    const SQLiteValue stored = FieldCodec::storageValue(value, *field, table, FieldCodec::ValueSource::scriptOrForm);
    record->setStoredValue(stored, name);
}

// Throws for an unknown name instead of answering nothing, so callers can use the step without
// testing it.
RelationshipStep DatabaseBridge::relationshipStep(const BrevastolRecord &record, const QString &property) const
{
    std::optional<RelationshipStep> step = m_session->schema().relationshipStep(record.tableName(), property);
    if (!step)
        throw BrevastolError(QStringLiteral("“%@” has no relationship called “%@”."), {record.tableName(), property});
    return std::move(*step);
}

QList<RecordPointer> DatabaseBridge::relatedRecords(const RecordPointer &owner, const QString &property)
{
    const RelationshipStep step = relationshipStep(*owner, property);
    // A to-one name asked for as a collection answers a list of at most that one record.
    if (step.isToOne) {
        const RecordPointer related = m_session->relatedRecord(*owner, step);
        return related ? QList<RecordPointer>{related} : QList<RecordPointer>{};
    }
    return m_session->relatedRecords(*owner, step);
}

// Hands back the record pointer along with the step, so the caller holds the record while it works
// with a reference to it.
std::pair<RecordPointer, RelationshipStep> DatabaseBridge::linkContext(JSValueRef owner, const QString &property) const
{
    RecordPointer ownerRecord = record(owner);
    RelationshipStep step = relationshipStep(*ownerRecord, property);
    return {std::move(ownerRecord), std::move(step)};
}

namespace {

// What insertMany accepts as a row: an object holding fields, not an array, function,
// date, byte buffer or native record.
bool isPlainObject(JSContextRef context, JSValueRef value)
{
    // Null needs no test of its own: JavaScriptCore does not count it as an object.
    if (!value || !JSValueIsObject(context, value) || JSValueIsArray(context, value) || JSValueIsDate(context, value))
        return false;
    auto object = const_cast<JSObjectRef>(value);
    if (JSObjectIsFunction(context, object) || JSValueIsObjectOfClass(context, value, handleClass()))
        return false;
    JSValueRef thrown = nullptr;
    // An ArrayBuffer has a type here just like a view such as Uint8Array, so both are refused. If
    // the question itself raises an exception, the value counts as not plain.
    return JSValueGetTypedArrayType(context, value, &thrown) == kJSTypedArrayTypeNone && !thrown;
}

// The JavaScriptCore calls report an exception through an output argument. This turns it into a
// C++ exception that carries the very value thrown, so an error raised by a getter of the script
// goes back to the script as it was.
JSValueRef checkedRead(JSContextRef context, JSValueRef value, JSValueRef thrown)
{
    if (thrown)
        throw ScriptContext::ThrownValue(ScriptValue(context, thrown));
    return value ? value : JSValueMakeUndefined(context);
}

// One row's members in ascending order of their names, as a script would assign them;
// like any object handed to native code, members that are undefined or functions are
// left out.
using InsertRow = QList<std::pair<QString, ScriptValue>>;

InsertRow insertRowOf(JSContextRef context, JSObjectRef object)
{
    InsertRow row;
    // The copied name list is released by hand. Reading a member can run a getter that throws,
    // hence the release in the catch as well as at the end.
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    const size_t count = JSPropertyNameArrayGetCount(names);
    try {
        for (size_t index = 0; index < count; ++index) {
            JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, index);
            JSValueRef thrown = nullptr;
            JSValueRef read = JSObjectGetProperty(context, object, name, &thrown);
            JSValueRef member = checkedRead(context, read, thrown);
            // Null is kept, since it is a value that can be written, whereas undefined means the
            // member was not given. From `{ b: 1, a: null, c: undefined }` the row gets a and then
            // b.
            if (JSValueIsUndefined(context, member)
                || (JSValueIsObject(context, member) && JSObjectIsFunction(context, const_cast<JSObjectRef>(member))))
                continue;
            row.append({ScriptString::toQString(name), ScriptValue(context, member)});
        }
    } catch (...) {
        JSPropertyNameArrayRelease(names);
        throw;
    }
    JSPropertyNameArrayRelease(names);
    // QString compares by code unit, so capitals come before small letters: `Zip` is assigned
    // before `name`. With a fixed order, the first failing member of a row does not depend on how
    // the script wrote its object.
    std::sort(row.begin(), row.end(), [](const auto &left, const auto &right) { return left.first < right.first; });
    return row;
}

} // namespace

// Works in two passes: the whole list is read into `prepared` first, then created and saved in a
// single transaction, so a failing row undoes the ones before it. An empty list answers 0. The
// script gets the number of rows and no record objects.
qsizetype DatabaseBridge::insertMany(const QString &tableName, JSValueRef rows)
{
    JSGlobalContextRef context = m_script->context();
    const auto refuse = [&] {
        return BrevastolError(
            QStringLiteral("insertMany needs a list of objects, for example database.%@.insertMany([{ name: \"Möller GmbH\" }])."),
            {tableName});
    };
    if (!rows || !JSValueIsArray(context, rows))
        throw refuse();
    // Every row is read before anything is written, so a list with a wrong entry
    // changes nothing at all.
    auto array = const_cast<JSObjectRef>(rows);
    const double length = ScriptConversion::toNumber(context, ScriptConversion::property(context, rows, QStringLiteral("length")));
    // The length of an array is at most 2^32 − 1 and fits the unsigned type. The test keeps a
    // negative, infinite or not-a-number value away from the cast, which has no defined result for
    // them; such a length counts as 0.
    const auto count = static_cast<unsigned>(std::isfinite(length) && length > 0 ? length : 0);
    QList<InsertRow> prepared;
    prepared.reserve(count);
    for (unsigned index = 0; index < count; ++index) {
        JSValueRef thrown = nullptr;
        JSValueRef read = JSObjectGetPropertyAtIndex(context, array, index, &thrown);
        JSValueRef element = checkedRead(context, read, thrown);
        // A hole in the list reads as undefined and is refused here like any other wrong entry,
        // with the same sentence as an argument that is no list.
        if (!isPlainObject(context, element))
            throw refuse();
        prepared.append(insertRowOf(context, const_cast<JSObjectRef>(element)));
    }

    const Schema &schema = m_session->schema();
    const QString total = QString::number(prepared.size());
    m_session->transaction([&] {
        for (qsizetype index = 0; index < prepared.size(); ++index) {
            try {
                const RecordPointer created = m_session->create(tableName);
                for (const auto &[key, value] : prepared.at(index)) {
                    // A member named like a to-one relationship takes a record or null. Any other
                    // name, that of a to-many relationship included, goes to writeField, which
                    // refuses it unless the table has such a field.
                    const std::optional<RelationshipStep> step = schema.relationshipStep(tableName, key);
                    if (step && step->isToOne) {
                        const RecordPointer target = value.isNull() ? nullptr : record(value.value());
                        m_session->setRelatedRecord(target, *created, *step);
                    } else {
                        writeField(key, created, ScriptConversion::toVariant(context, value.value()));
                    }
                }
                m_session->save(created);
            } catch (const BrevastolError &error) {
                // Adds the position, counted from one: a failure at index 2 of 20 rows begins with
                // "Row 3 of 20". The new exception leaves the transaction in place of the first. A
                // value thrown by the script is not caught here and keeps its own form.
                throw BrevastolError(QStringLiteral("Row %@ of %@: %@"),
                                     {QString::number(index + 1), total, error.message()});
            }
        }
    });
    return prepared.size();
}

// MARK: Records and files as script objects

ScriptValue DatabaseBridge::javaScriptObject(const RecordPointer &record)
{
    if (!record)
        return {};
    // Asking again for a record in scope gives the object made before, so scripts can compare
    // records with `===`, and members they put on the object themselves are still there.
    if (const auto known = m_objectsInScope.constFind(record.get()); known != m_objectsInScope.constEnd())
        return *known;
    JSGlobalContextRef context = m_script->context();
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    if (!object)
        return {};
    // The handle gets a pointer of its own, which the finalizer of the class deletes. An object
    // the script keeps in a global therefore still has its record after the access scope has
    // ended.
    JSObjectRef handle = JSObjectMake(context, handleClass(), new RecordPointer(record));
    const ScriptString key(QStringLiteral("__record"));
    // Set before the table's prototype is in place, so the assignment cannot run into a setter
    // defined there.
    JSObjectSetProperty(context, object, key.get(), handle, kJSPropertyAttributeNone, nullptr);
    if (const auto prototype = m_prototypes.constFind(record->tableName()); prototype != m_prototypes.constEnd())
        JSObjectSetPrototype(context, object, prototype->value());
    ScriptValue kept(context, object);
    m_objectsInScope.insert(record.get(), kept);
    // The map above is keyed by the bare address of the record. Holding the record here keeps that
    // address from being used for another record while the entry exists; the two containers have
    // to be filled and cleared together.
    m_recordsInScope.append(record);
    return kept;
}

// Builds a script object from a copy of the file. Its functions capture that copy and not the
// bridge, so they need no lifetime token and go on working after the field was changed or its
// record deleted.
ScriptValue DatabaseBridge::javaScriptObject(const StoredFile &file)
{
    JSGlobalContextRef context = m_script->context();
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    auto set = [&](const QString &name, const QVariant &value) {
        ScriptConversion::setProperty(context, object, name, ScriptConversion::fromVariant(context, value));
    };
    auto date = [](const std::optional<QDateTime> &value) {
        // A missing date becomes null, so the member exists either way.
        return value ? QVariant(*value) : QVariant::fromValue(nullptr);
    };
    set(QStringLiteral("name"), file.name);
    set(QStringLiteral("type"), file.type);
    set(QStringLiteral("size"), static_cast<double>(file.size()));
    set(QStringLiteral("created"), date(file.created));
    set(QStringLiteral("modified"), date(file.modified));
    set(QStringLiteral("isImage"), file.isImage());

    // Members are defined with the engine's own Object.defineProperty, so that toString
    // too stays out of loops; should a script have replaced it, plain properties do.
    JSValueRef define = nullptr;
    try {
        JSValueRef objectConstructor =
            ScriptConversion::property(context, JSContextGetGlobalObject(context), QStringLiteral("Object"));
        define = ScriptConversion::property(context, objectConstructor, QStringLiteral("defineProperty"));
        if (!JSValueIsObject(context, define) || !JSObjectIsFunction(context, const_cast<JSObjectRef>(define)))
            define = nullptr;
    } catch (const std::exception &) {
        define = nullptr;
    }
    auto defineMember = [&](const QString &name, const QString &kind, JSValueRef value, bool enumerable) {
        // Without defineProperty, ordinary functions can still be set as hidden members, but the C
        // interface used here offers no way to add a getter to a single object, so `text` is left
        // out.
        if (!define) {
            if (kind == QLatin1String("value"))
                setHidden(context, object, name, value);
            return;
        }
        try {
            // `writable` is not given: together with `get` it would be refused, and with `value`
            // it defaults to false, so a plain assignment does not replace these members. Being
            // configurable, they can still be redefined or deleted.
            JSObjectRef descriptor = JSObjectMake(context, nullptr, nullptr);
            ScriptConversion::setProperty(context, descriptor, kind, value);
            ScriptConversion::setProperty(context, descriptor, QStringLiteral("enumerable"),
                                          JSValueMakeBoolean(context, enumerable));
            ScriptConversion::setProperty(context, descriptor, QStringLiteral("configurable"), JSValueMakeBoolean(context, true));
            const JSValueRef arguments[] = {object, ScriptConversion::fromText(context, name), descriptor};
            JSValueRef thrown = nullptr;
            JSObjectCallAsFunction(context, const_cast<JSObjectRef>(define), nullptr, 3, arguments, &thrown);
        } catch (const std::exception &) {
        }
    };
    auto function = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        defineMember(name, QStringLiteral("value"), NativeFunction::make(context, name, std::move(body), neutral), false);
    };
    function(QStringLiteral("saveTo"), Neutral::nullValue, [file](NativeCall &call) {
        QString path = call.text(0);
        // Expands the home folder as a shell would: "~/a.pdf" becomes the home path followed by
        // "/a.pdf", while "~other/a.pdf" stays as it is. The script gets the expanded path back,
        // or null when writing failed.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        try {
            writeFileAtomically(path, file.bytes);
        } catch (const std::exception &) {
            return call.null();
        }
        return call.make(path);
    });
    function(QStringLiteral("open"), Neutral::falseValue, [file](NativeCall &call) {
        const std::optional<QString> path = writeTemporaryCopy(file);
        if (!path)
            return call.make(false);
        return call.make(desktopHost()->openFile(*path));
    });
    function(QStringLiteral("textAs"), Neutral::nullValue, [file](NativeCall &call) {
        const std::optional<QString> text = textAs(file, call.text(0));
        return text ? call.make(*text) : call.null();
    });
    const QString description = fileDescription(file);
    // The text is worked out once and shared by both names. Through toString, a file joined to a
    // string in a script shows its name and size.
    for (const QString &name : {QStringLiteral("brevastolDescription"), QStringLiteral("toString")})
        function(name, Neutral::emptyText, [description](NativeCall &call) { return call.make(description); });

    JSObjectRef getter = NativeFunction::make(context, QStringLiteral("text"), [file](NativeCall &call) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode answers a result that is converted when it is assigned to the QString. Declared
        // with `auto`, the text would not be decoded yet when hasError is asked. The stateless
        // flag makes a sequence cut off at the end of the bytes count as an error, and text that
        // is not valid UTF-8 gives null.
        const QString text = decoder.decode(file.bytes);
        return decoder.hasError() ? call.null() : call.make(text);
    }, Neutral::nullValue);
    defineMember(QStringLiteral("text"), QStringLiteral("get"), getter, true);
    ScriptValue kept(context, object);
    return kept;
}

std::optional<QString> DatabaseBridge::writeTemporaryCopy(const StoredFile &file)
{
    // The name is record data: only its last component is used, and never one that
    // would leave the folder.
    QString name = file.name;
    // Backslashes become slashes first, so paths of both styles are cut at their last part:
    // "C:\docs\a.pdf" gives "a.pdf" and "../x" gives "x". A name ending in a slash leaves nothing
    // and becomes "file".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    // Has to come before the test below, because taking null characters out can turn a name into
    // ".." that was not one before.
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    // Each copy gets a new folder, so files of the same name do not meet and the copy can keep the
    // name its reader will see.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brevastol-XXXXXX"));
    if (!folder.isValid())
        return std::nullopt;
    const QString path = folder.filePath(name);
    QFile output(path);
    // A short write counts as a failure too. On this path the folder still removes itself when it
    // goes out of scope, together with the incomplete copy, which is why automatic removal is
    // switched off only after the file is complete.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly) || output.write(file.bytes) != file.bytes.size()) {
        return std::nullopt;
    }
    // Closing writes out what is still buffered, so the application that is given the path finds
    // the whole file.
    output.close();
    // The application that opens the copy reads it after this returns.
    folder.setAutoRemove(false);
    return path;
}

std::optional<QString> DatabaseBridge::textAs(const StoredFile &file, const QString &encodingName)
{
    const std::optional<TransferEncoding> encoding = TransferEncoding::fromRawValue(encodingName);
    if (!encoding)
        return std::nullopt;
    QByteArray bytes = file.bytes;
    // The three-byte mark is taken off before the conversion, so it is not part of what is
    // converted. The bytes are a copy; the stored file keeps its mark.
    if (*encoding == TransferEncoding::utf8WithBOM && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return encoding->toText(bytes);
}

// Accepts the native handle itself or an object that has one as `__record`. The answer is not
// null: anything else throws, so the hooks can dereference it at once.
RecordPointer DatabaseBridge::record(JSValueRef value) const
{
    JSGlobalContextRef context = m_script->context();
    if (RecordPointer direct = recordOfHandle(context, value))
        return direct;
    if (value && JSValueIsObject(context, value)) {
        if (RecordPointer held = recordOfHandle(context, ScriptConversion::property(context, value, QStringLiteral("__record"))))
            return held;
    }
    throw notARecord();
}

// The same for values that have already been converted: a record pointer, or a kept script value
// that is unwrapped by the overload above. A null pointer or an empty script value ends in the
// same error as a value of any other type.
RecordPointer DatabaseBridge::record(const QVariant &value) const
{
    if (value.metaType() == QMetaType::fromType<RecordPointer>()) {
        if (RecordPointer direct = value.value<RecordPointer>())
            return direct;
    }
    if (value.metaType() == QMetaType::fromType<ScriptValue>()) {
        const auto kept = value.value<ScriptValue>();
        if (kept.isValid())
            return record(kept.value());
    }
    throw notARecord();
}

// MARK: The access scope

void DatabaseBridge::forgetCachedRelationships()
{
    // A save or delete can change what other records are related to, so every record handed to the
    // script in this scope is reset, not just the one that was written. The list and its build
    // mark are reset together.
    for (const RecordPointer &each : std::as_const(m_recordsInScope)) {
        each->resolvedRelationships.clear();
        each->relationshipsBuiltAt = -1;
    }
}

// Forgets the objects handed out since the last scope. Those the script has kept stay usable
// through their handles, but the next time such a record is handed over it gets a new object,
// which is not `===` to the old one.
void DatabaseBridge::endAccessScope()
{
    for (const RecordPointer &each : std::as_const(m_recordsInScope))
        each->resolvedRelationships.clear();
    m_recordsInScope.clear();
    m_objectsInScope.clear();
}

ScriptValue DatabaseBridge::run(const QString &script, const QString &name)
{
    // The scope ends on both ways out, so a script that throws does not leave its records and
    // objects held until the next run. The result is a value of its own and outlasts the scope.
    try {
        ScriptValue result = m_script->evaluate(script, name);
        endAccessScope();
        return result;
    } catch (...) {
        endAccessScope();
        throw;
    }
}

std::optional<QString> DatabaseBridge::runAndDescribeResult(const QString &script, const QString &name)
{
    const ScriptValue result = run(script, name);
    // Undefined and null give no text at all, so the caller can tell a script without a result
    // from one whose result is described by an empty text.
    if (!result.isValid() || result.isUndefined() || result.isNull())
        return std::nullopt;
    return ScriptContext::describe(result);
}

} // namespace brevastol
