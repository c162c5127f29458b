// The find, sort, import and export windows as script functions: the natives that the
// search prelude wraps as findDialog, sortDialog, importDialog and exportDialog.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Data/Presets/SearchStore.h"
#include "Forms/Application/SearchWindows.h"
#include "Forms/Application/TransferWindows.h"
#include "Scripting/DatabaseBridge.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <QVariantList>

namespace brevastol {

namespace {

// A window opens only on the thread of the application's event loop; the server's
// table-event scripts run on its database lane and are told what the data browser is.
bool canOpenWindows()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

BrevastolError needsWindow(const QString &member)
{
    return BrevastolError(member + QStringLiteral(" needs a window — it works in a built application and under Run and Debug, not in the data browser."));
}

// The texts of an array of texts; anything else (null, a number, an array holding
// anything but texts) gives none.
QStringList identifierTexts(const QJsonValue &value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return {};
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

QList<RecordPointer> ApplicationRuntime::resolveRecords(const QString &table, const QStringList &identifiers)
{
    QList<RecordPointer> records;
    for (const QString &text : identifiers) {
        const QUuid id(text);
        if (id.isNull())
            continue;
        try {
            if (RecordPointer record = m_session->find(table, id))
                records.append(std::move(record));
        } catch (const BrevastolError &) {
            // An identifier that names nothing readable is skipped like one that names nothing.
        }
    }
    return records;
}

void ApplicationRuntime::installSearchDialog()
{
    using Neutral = NativeFunction::Neutral;
    const auto recordObjects = [this](NativeCall &call, const std::optional<QList<RecordPointer>> &records) {
        if (!records)
            return call.null();
        QVariantList objects;
        for (const RecordPointer &record : *records)
            objects.append(QVariant::fromValue(m_bridge->javaScriptObject(record)));
        return call.make(QVariant(objects));
    };

    m_script->defineFunction(QStringLiteral("__openSearchDialog"), m_lifetime, [this, recordObjects](NativeCall &call) {
        const std::shared_ptr<SearchWindows> windows = m_windowSystem.searchWindows;
        if (!windows || !canOpenWindows())
            throw needsWindow(QStringLiteral("findDialog"));
        const QString table = call.text(0);
        std::optional<SavedSearch> starting;
        if (call.isString(1)) {
            const QString name = call.text(1);
            starting = m_searches->search(name);
            if (!starting || starting->table != table)
                throw BrevastolError(QStringLiteral("There is no saved search called “%@” for %@."), {name, table});
        }
        return recordObjects(call, windows->run(*this, table, starting));
    }, Neutral::nullValue);

    m_script->defineFunction(QStringLiteral("__openSortDialog"), m_lifetime, [this, recordObjects](NativeCall &call) {
        const std::shared_ptr<SearchWindows> windows = m_windowSystem.searchWindows;
        if (!windows || !canOpenWindows())
            throw needsWindow(QStringLiteral("sortDialog"));
        const QString table = call.text(0);
        const QStringList identifiers = identifierTexts(call.json(1));
        const QList<RecordPointer> records = resolveRecords(table, identifiers);
        // Records were given and none of them is there any more: sorting them gives
        // nothing, not the whole table that an empty list would stand for.
        if (!identifiers.isEmpty() && records.isEmpty())
            return recordObjects(call, QList<RecordPointer>());
        return recordObjects(call, windows->runSort(*this, table, records));
    }, Neutral::nullValue);

    m_script->defineFunction(QStringLiteral("__openImportDialog"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<TransferWindows> windows = m_windowSystem.transferWindows;
        if (!windows || !canOpenWindows())
            throw needsWindow(QStringLiteral("importDialog"));
        const std::optional<ImportResult> result = windows->runImport(*this, call.text(0));
        if (!result)
            return call.null();
        QVariantList problems;
        for (const ImportResult::RowProblem &problem : result->problems) {
            problems.append(QVariantMap{{QStringLiteral("line"), double(problem.line)},
                                        {QStringLiteral("message"), problem.message},
                                        {QStringLiteral("values"), problem.values}});
        }
        return call.make(QVariant(QVariantMap{
            {QStringLiteral("added"), double(result->importedCount)},
            {QStringLiteral("updated"), double(result->updatedCount)},
            {QStringLiteral("summary"), result->summary()},
            {QStringLiteral("problems"), problems},
        }));
    }, Neutral::nullValue);

    m_script->defineFunction(QStringLiteral("__openExportDialog"), m_lifetime, [this](NativeCall &call) {
        const std::shared_ptr<TransferWindows> windows = m_windowSystem.transferWindows;
        if (!windows || !canOpenWindows())
            throw BrevastolError(QStringLiteral("exportDialog needs a window."));
        const QString table = call.text(0);
        const QStringList identifiers = identifierTexts(call.json(1));
        const QList<RecordPointer> records = resolveRecords(table, identifiers);
        // As for sorting: given records that are all gone export nothing rather than everything.
        if (!identifiers.isEmpty() && records.isEmpty())
            return call.make(false);
        return call.make(windows->runExport(*this, table, records));
    }, Neutral::falseValue);
}

} // namespace brevastol
