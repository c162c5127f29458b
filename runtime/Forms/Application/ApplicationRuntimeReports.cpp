// The `reports` object of scripts: printing, PDF files and the report manager.

#include "Forms/Application/ApplicationRuntime.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ReportWindows.h"
#include "Reports/Layout/ReportLayoutEngine.h"
#include "Reports/Layout/ReportPrinter.h"
#include "Reports/ReportStore.h"
#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Support/BrevastolError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Holds what a script may choose for one print run. The initial values apply to each option left
// out: show the dialog, print on paper, one copy.
struct PrintOptions {
    bool showDialog = true;
    std::optional<QString> toPDF;
    qint64 copies = 1;
};

// A value of another type than the one asked for counts as absent, so a cancelled save
// panel's null prints on paper instead of writing a file.
PrintOptions printOptions(const QJsonValue &value)
{
    PrintOptions options;
    // Anything but an object turns into an empty map here, so no lookup below matches and the
    // defaults stand.
    const QJsonObject map = value.toObject();
    const QJsonValue showDialog = map.value(QStringLiteral("showDialog"));
    if (showDialog.isBool())
        options.showDialog = showDialog.toBool();
    else if (showDialog.isDouble())
        options.showDialog = showDialog.toDouble() != 0 && !std::isnan(showDialog.toDouble());
    const QJsonValue toPDF = map.value(QStringLiteral("toPDF"));
    if (toPDF.isString())
        options.toPDF = toPDF.toString();
    const QJsonValue copies = map.value(QStringLiteral("copies"));
    if (copies.isDouble() && std::isfinite(copies.toDouble()))
        options.copies = qint64(std::clamp(std::trunc(copies.toDouble()), -1.0, 1e6));
    return options;
}

} // namespace

// Copies the entries of m_assets into a QHash under the same keys. printReport builds it once per
// run, so layout and output work from the same set.
QHash<QString, QByteArray> ApplicationRuntime::reportAssets() const
{
    QHash<QString, QByteArray> assets;
    assets.reserve(m_assets.size());
    for (auto asset = m_assets.constBegin(); asset != m_assets.constEnd(); ++asset)
        assets.insert(asset.key(), asset.value());
    return assets;
}

// Turns the JSON form of a script's collection, a table name plus a list of ids, into the records
// themselves. They keep the order of the ids, and a malformed collection or id throws before
// anything is laid out or shown.
ReportContext ApplicationRuntime::context(const QJsonValue &recordContext)
{
    const QJsonObject object = recordContext.toObject();
    const QJsonValue table = object.value(QStringLiteral("table"));
    const QJsonValue ids = object.value(QStringLiteral("ids"));
    const auto allTexts = [](const QJsonArray &list) {
        // True for an empty list as well, so a collection without records is accepted and still
        // carries its table name.
        return std::all_of(list.begin(), list.end(), [](const QJsonValue &id) { return id.isString(); });
    };
    if (!recordContext.isObject() || !table.isString() || !ids.isArray() || !allTexts(ids.toArray())) {
        throw BrevastolError(QStringLiteral(
            "A collection of records was expected here, for example database.invoices.where(\"paid\", \"=\", false).all()."));
    }
    ReportContext result;
    result.table = table.toString();
    for (const QJsonValue &id : ids.toArray()) {
        const QString text = id.toString();
        // Only the plain form: no braces, no other spelling a reader might also accept.
        const QUuid identifier = text.size() == 36 ? QUuid::fromString(text) : QUuid();
        // Text that is not 36 characters long is never parsed, and 36 characters that do not parse
        // also give a null id, so both end in this error. The braced form, at 38 characters, is
        // refused by its length.
        if (identifier.isNull()) {
            throw BrevastolError(
                QStringLiteral("“%@” is not a record identifier. An identifier looks like “3f2504e0-4f89-41d3-9a0c-0305e82c3301”."),
                {text});
        }
        // An id whose record is not found is skipped without an error, so the result can hold
        // fewer records than the list had ids.
        if (RecordPointer record = m_session->find(result.table, identifier))
            result.records.append(std::move(record));
    }
    return result;
}

// Checks the name and table first, then lays out all pages, and only then hands them to the
// printer with the chosen options. An unknown report or a wrong table therefore throws before any
// output starts.
void ApplicationRuntime::printReport(const QString &name, const ReportContext &context, const QJsonValue &options)
{
    const std::optional<ReportDefinition> report = m_reports->report(name);
    if (!report)
        throw BrevastolError(QStringLiteral("There is no report called “%@”."), {name});
    // The names must match exactly, even for an empty collection: a report about invoices given
    // customers is refused.
    if (report->table != context.table) {
        throw BrevastolError(QStringLiteral("“%@” is a report about %@, but it was given %@."),
                             {name, report->table, context.table});
    }
    const QHash<QString, QByteArray> assets = reportAssets();
    const ReportLayoutEngine engine(*report, m_session, assets);
    const QList<ReportLayoutEngine::Page> pages = engine.layout(context.records);
    const PrintOptions chosen = printOptions(options);
    ReportPrinter::output(pages, *report, assets, styles, {chosen.showDialog, chosen.toPDF, chosen.copies});
}

void ApplicationRuntime::showReportManager(const std::optional<ReportContext> &context,
                                           const std::optional<QString> &editing)
{
    // The window system may come without report windows, so the pointer is checked before use and
    // the caller gets an error instead.
    if (!m_windowSystem.reportWindows)
        throw BrevastolError(QStringLiteral("This program cannot show the report window."));
    m_windowSystem.reportWindows->showManager(*this, context, editing);
}

// Defines the native functions before evaluating the script, so they already exist while it runs.
// Each one captures this as a raw pointer and must not run once the runtime is gone; m_lifetime,
// the token formDidClose also watches for its posted work, is passed along with each.
void ApplicationRuntime::installReportAPI()
{
    m_script->defineFunction(QStringLiteral("__openReportManager"), m_lifetime, [this](NativeCall &call) -> JSValueRef {
        showReportManager(std::nullopt, std::nullopt);
        return call.undefined();
    });
    m_script->defineFunction(QStringLiteral("__openReportEditor"), m_lifetime, [this](NativeCall &call) -> JSValueRef {
        const ReportContext records = context(call.json(0));
        // A second argument that is not a string counts as no name, so the manager opens with the
        // records but no report to edit.
        const std::optional<QString> name = call.isString(1) ? std::optional(call.text(1)) : std::nullopt;
        showReportManager(records, name);
        return call.undefined();
    });
    m_script->defineFunction(QStringLiteral("__printReport"), m_lifetime, [this](NativeCall &call) -> JSValueRef {
        // The collection first: a bad one is reported before a name that does not exist.
        const ReportContext records = context(call.json(1));
        printReport(call.text(0), records, call.json(2));
        return call.undefined();
    });

    QFile file(QStringLiteral(":/Scripting/brevastolReports.js"));
    // If the resource cannot be opened, the native functions stay defined but the script that
    // follows is not evaluated.
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        m_script->evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("brevastolReports.js"));
    } catch (const std::exception &) {
        // Scripts then find no `reports` and say so when they use it; preparing goes on.
    }
}

} // namespace brevastol
