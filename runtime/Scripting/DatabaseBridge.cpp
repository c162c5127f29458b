#include "Scripting/DatabaseBridge.h"

#include "Data/DatabaseSession.h"
#include "Data/FieldCodec.h"
#include "Data/Query.h"
#include "Data/RecordReference.h"
#include "Data/StoredFile.h"
#include "SQLite/SQLiteConnection.h"
#include "Schema/SchemaBuilder.h"
#include "Scripting/IntelligenceAPI.h"
#include "Scripting/LanguageAPI.h"
#include "Scripting/NativeCall.h"
#include "Scripting/NativeFunction.h"
#include "Scripting/QueryDescriptor.h"
#include "Scripting/SecurityAPI.h"
#include "Scripting/SystemAPI.h"
#include "Scripting/ScriptContext.h"
#include "Scripting/ScriptConversion.h"
#include "Scripting/ScriptString.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"
#include "Support/UUIDStorage.h"
#include "Transfer/TransferEncoding.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <JavaScriptCore/JavaScript.h>

namespace brevastol {

namespace {

using Neutral = NativeFunction::Neutral;

// The native record behind a record object's `__record`: an object of this class whose
// private data is a RecordPointer the engine owns until it collects the handle.
JSClassRef handleClass()
{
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
    if (!value || !JSValueIsObjectOfClass(context, value, handleClass()))
        return nullptr;
    auto *held = static_cast<RecordPointer *>(JSObjectGetPrivate(const_cast<JSObjectRef>(value)));
    return held ? *held : nullptr;
}

BrevastolError notARecord()
{
    return BrevastolError(QStringLiteral("A record was expected here, but something else was given."));
}

JSValueRef makeArray(JSContextRef context, const QList<JSValueRef> &elements)
{
    JSObjectRef array = JSObjectMakeArray(context, 0, nullptr, nullptr);
    unsigned index = 0;
    for (JSValueRef element : elements)
        JSObjectSetPropertyAtIndex(context, array, index++, element, nullptr);
    return array;
}

void setHidden(JSContextRef context, JSObjectRef object, const QString &name, JSValueRef value)
{
    const ScriptString key(name);
    JSObjectSetProperty(context, object, key.get(), value, kJSPropertyAttributeDontEnum, nullptr);
}

QString fileDescription(const StoredFile &file)
{
    return (file.name.isEmpty() ? QStringLiteral("file") : file.name) + QStringLiteral(", ") + file.readableSize();
}

QString prelude()
{
    QFile file(QStringLiteral(":/Scripting/brevastol.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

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
    installNativeHooks();
    m_script->evaluate(prelude(), preludeSourceName());
    m_script->callFunction(QStringLiteral("__defineRecordPrototypes"), {prototypeSpecification()});

    QStringList tableNames;
    const ScriptValue prototypes = m_script->global(QStringLiteral("__recordPrototypes"));
    for (const Table &table : m_session->schema().visibleTables()) {
        tableNames.append(table.name);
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
        if (m_script->global(name).isFunction())
            m_script->callFunction(name, {QVariant::fromValue(database), tableNames});
    }
}

void DatabaseBridge::installNativeHooks()
{
    installReadHooks();
    installWriteHooks();
}

// Places for the groups that come with their own subsystems: files, import, export and
// XML; the backup and encryption functions on `database`; and the
// saved-search natives with their prelude ("brevastolSearch.js", whose evaluation
// error is ignored).
void DatabaseBridge::installTransferAPI() {}
void DatabaseBridge::installBackupAPI() {}
void DatabaseBridge::installEncryptionAPI() {}
void DatabaseBridge::installSearchAPI() {}

void DatabaseBridge::installLanguageAPI()
{
    LanguageAPI::install(*m_script, m_lifetime, [this](const QString &sentence) -> std::optional<QString> {
        const auto found = scriptTexts.constFind(sentence);
        return found == scriptTexts.constEnd() ? std::nullopt : std::optional(*found);
    });
}

void DatabaseBridge::installSecurityAPI()
{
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
            for (const QString &name : {relationship.nameFromA, relationship.nameFromB}) {
                const auto step = schema.relationshipStep(table.name, name);
                if (!step)
                    continue;
                if (step->isToOne) {
                    toOne.insert(name, QVariantMap{{QStringLiteral("target"), step->targetTable}});
                    continue;
                }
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

void DatabaseBridge::installReadHooks()
{
    ScriptContext &script = *m_script;
    const std::weak_ptr<const void> owner = m_lifetime;
    // Every body below runs only while the bridge lives (NativeFunction checks the owner).
    auto define = [&](const QString &name, Neutral neutral, NativeFunction::Body body) {
        script.defineFunction(name, owner, std::move(body), neutral);
    };

    define(QStringLiteral("__recordGet"), Neutral::nullValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        return call.make(readField(call.text(1), target));
    });
    define(QStringLiteral("__recordSet"), Neutral::undefinedValue, [this](NativeCall &call) {
        const RecordPointer target = record(call.argument(0));
        writeField(call.text(1), target, call.variant(2));
        return call.undefined();
    });
    define(QStringLiteral("__recordGetRelated"), Neutral::nullValue, [this](NativeCall &call) {
        const RecordPointer owner = record(call.argument(0));
        const QString name = call.text(1);
        const auto step = m_session->schema().relationshipStep(owner->tableName(), name);
        if (!step)
            throw BrevastolError(QStringLiteral("“%@” has no relationship called “%@”."), {owner->tableName(), name});
        return objectValue(call.context(), m_session->relatedRecord(*owner, *step));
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
        return holder ? call.make(*holder) : call.null();
    });
    define(QStringLiteral("__tableFind"), Neutral::nullValue, [this](NativeCall &call) {
        return objectValue(call.context(), m_session->find(call.text(0), call.text(1)));
    });
    define(QStringLiteral("__queryRun"), Neutral::emptyArray, [this](NativeCall &call) {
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
        return result.isValid() ? call.make(result) : call.null();
    });
}

// The hooks that change data: __recordSetRelated, __recordSave, __recordDelete,
// __tableCreate, __tableInsertMany, __linkAdd, __linkRemove, __linkHas and
// __transaction. They come with the session's saving, deletion and links; until then
// the prelude's calls to them fail as calls of an unknown function.
void DatabaseBridge::installWriteHooks() {}

JSValueRef DatabaseBridge::objectValue(JSContextRef context, const RecordPointer &record)
{
    if (!record)
        return JSValueMakeNull(context);
    const ScriptValue object = javaScriptObject(record);
    return object.isValid() ? object.value() : JSValueMakeNull(context);
}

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
    if (value.metaType() == QMetaType::fromType<StoredFile>())
        return QVariant::fromValue(javaScriptObject(value.value<StoredFile>()));
    return value;
}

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

QList<RecordPointer> DatabaseBridge::relatedRecords(const RecordPointer &owner, const QString &property)
{
    const Schema &schema = m_session->schema();
    const auto step = schema.relationshipStep(owner->tableName(), property);
    if (!step)
        throw BrevastolError(QStringLiteral("“%@” has no relationship called “%@”."), {owner->tableName(), property});
    if (step->isToOne) {
        const RecordPointer related = m_session->relatedRecord(*owner, *step);
        return related ? QList<RecordPointer>{related} : QList<RecordPointer>{};
    }
    const Relationship &relationship = step->relationship;
    if (relationship.kind == Relationship::Kind::oneToMany) {
        if (!step->foreignKeyColumn)
            return {};
        const Query query = Query(step->targetTable)
                                .adding(QueryCondition::comparison(
                                    *step->foreignKeyColumn, QueryOperator::equals,
                                    QVariant::fromValue(RecordReference(owner->tableName(), owner->id()))))
                                .ordered(QStringLiteral("createdAt"));
        return m_session->records(query);
    }
    // Many-to-many: the link table names the other side's records.
    if (!relationship.joinTable || !relationship.joinColumnA || !relationship.joinColumnB)
        return {};
    const bool fromA = owner->tableName() == relationship.tableA && property == relationship.nameFromA;
    const QString &ownerColumn = fromA ? *relationship.joinColumnA : *relationship.joinColumnB;
    const QString &targetColumn = fromA ? *relationship.joinColumnB : *relationship.joinColumnA;
    const QList<SQLiteRow> rows = m_session->connection().query(
        QStringLiteral("SELECT ") + quoteIdentifier(targetColumn) + QStringLiteral(" FROM ")
            + quoteIdentifier(*relationship.joinTable) + QStringLiteral(" WHERE ") + quoteIdentifier(ownerColumn)
            + QStringLiteral(" = ? ORDER BY rowid"),
        {UUIDStorage::value(owner->id())});
    QList<RecordPointer> result;
    for (const SQLiteRow &row : rows) {
        if (row.isEmpty())
            continue;
        if (const auto id = UUIDStorage::uuid(row.first())) {
            if (RecordPointer found = m_session->find(step->targetTable, *id))
                result.append(found);
        }
    }
    return result;
}

// MARK: Records and files as script objects

ScriptValue DatabaseBridge::javaScriptObject(const RecordPointer &record)
{
    if (!record)
        return {};
    if (const auto known = m_objectsInScope.constFind(record.get()); known != m_objectsInScope.constEnd())
        return *known;
    JSGlobalContextRef context = m_script->context();
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    if (!object)
        return {};
    JSObjectRef handle = JSObjectMake(context, handleClass(), new RecordPointer(record));
    const ScriptString key(QStringLiteral("__record"));
    JSObjectSetProperty(context, object, key.get(), handle, kJSPropertyAttributeNone, nullptr);
    if (const auto prototype = m_prototypes.constFind(record->tableName()); prototype != m_prototypes.constEnd())
        JSObjectSetPrototype(context, object, prototype->value());
    ScriptValue kept(context, object);
    m_objectsInScope.insert(record.get(), kept);
    m_recordsInScope.append(record);
    return kept;
}

ScriptValue DatabaseBridge::javaScriptObject(const StoredFile &file)
{
    JSGlobalContextRef context = m_script->context();
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    auto set = [&](const QString &name, const QVariant &value) {
        ScriptConversion::setProperty(context, object, name, ScriptConversion::fromVariant(context, value));
    };
    auto date = [](const std::optional<QDateTime> &value) {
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
        if (!define) {
            if (kind == QLatin1String("value"))
                setHidden(context, object, name, value);
            return;
        }
        try {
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
        return call.make(QDesktopServices::openUrl(QUrl::fromLocalFile(*path)));
    });
    function(QStringLiteral("textAs"), Neutral::nullValue, [file](NativeCall &call) {
        const std::optional<QString> text = textAs(file, call.text(0));
        return text ? call.make(*text) : call.null();
    });
    const QString description = fileDescription(file);
    for (const QString &name : {QStringLiteral("brevastolDescription"), QStringLiteral("toString")})
        function(name, Neutral::emptyText, [description](NativeCall &call) { return call.make(description); });

    JSObjectRef getter = NativeFunction::make(context, QStringLiteral("text"), [file](NativeCall &call) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brevastol-XXXXXX"));
    if (!folder.isValid())
        return std::nullopt;
    const QString path = folder.filePath(name);
    QFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly) || output.write(file.bytes) != file.bytes.size()) {
        return std::nullopt;
    }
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
    if (*encoding == TransferEncoding::utf8WithBOM && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return encoding->toText(bytes);
}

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
    for (const RecordPointer &each : std::as_const(m_recordsInScope)) {
        each->resolvedRelationships.clear();
        each->relationshipsBuiltAt = -1;
    }
}

void DatabaseBridge::endAccessScope()
{
    for (const RecordPointer &each : std::as_const(m_recordsInScope))
        each->resolvedRelationships.clear();
    m_recordsInScope.clear();
    m_objectsInScope.clear();
}

ScriptValue DatabaseBridge::run(const QString &script, const QString &name)
{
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
    if (!result.isValid() || result.isUndefined() || result.isNull())
        return std::nullopt;
    return ScriptContext::describe(result);
}

} // namespace brevastol
