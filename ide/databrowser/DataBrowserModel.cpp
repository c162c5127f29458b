/*
 * Keeps the state behind one table's data tab and turns user actions into session calls. Each
 * action that may touch rows ends in afterRowsChanged, which counts again, raises the reload count
 * and emits changed, so a listener can tell a new set of rows from a mere redraw. Failed counts
 * are kept as the load error and shown in place of the rows, while failed adds and deletes go to
 * the error callback. Import and export are only started here, by filling the shared
 * TransferState. The table is looked up by name in the schema each time, so schema edits take
 * effect without telling the model.
 */
#include "databrowser/DataBrowserModel.h"

#include "Data/DatabaseSession.h"
#include "Data/Queries/QueryCondition.h"
#include "Data/SendableBox.h"
#include "Schema/CanonicalFormat.h"
#include "Schema/Schema.h"
#include "Support/BrevastolError.h"
#include "workspace/DevelopmentDatabase.h"
#include "workspace/SchemaDocument.h"
#include "workspace/TransferState.h"

#include <QLocale>
#include <QRandomGenerator>

namespace brevastol {

namespace {

// The placeholder as a query value: what the uniqueness probe compares with.
std::optional<SendableBox> queryValue(const SQLiteValue &value)
{
    // Only the kinds a placeholder can have while it is being probed are turned into a value. The
    // null placeholders of images, files and uuids never get here, because their types do not
    // depend on the try.
    switch (value.kind()) {
    case SQLiteValue::Kind::integer: return SendableBox(QVariant::fromValue(qint64(value.asInteger())));
    case SQLiteValue::Kind::real: return SendableBox(QVariant(value.asReal()));
    case SQLiteValue::Kind::text: return SendableBox(QVariant(value.asText()));
    default: return std::nullopt;
    }
}

} // namespace

DataBrowserModel::DataBrowserModel(DevelopmentDatabase &database, SchemaDocument &schema, TransferState &transfer,
                                   std::function<void(const std::exception &)> showError, QString tableName,
                                   QObject *parent)
    : QObject(parent), m_database(database), m_schema(schema), m_transfer(transfer), m_showError(std::move(showError)),
      m_tableName(std::move(tableName))
{
    // Whatever the import wrote shows once its sheet has closed.
    connect(&m_transfer, &TransferState::isImportingChanged, this, [this] {
        // The signal tells of a change either way, and startImport itself causes the one to true.
        // Only the change back to false can mean new rows.
        if (!m_transfer.isImporting())
            importEnded();
    });
}

Query DataBrowserModel::currentQuery() const
{
    // The search brings its own conditions and order, so the newest-first order on createdAt
    // applies only without one.
    if (m_finding)
        return m_finding->query();
    return Query(m_tableName, {}, {QueryOrder(QStringLiteral("createdAt"), true)});
}

QString DataBrowserModel::countText(qint64 total, qsizetype selected, const QLocale &locale)
{
    // Only exactly 1 takes the singular, so an empty table reads "0 records". A selection is
    // mentioned from two rows on: 5 rows with 1 chosen stay "5 records", with 2 chosen they become
    // "5 records · 2 selected".
    QString text = total == 1 ? QStringLiteral("1 record") : locale.toString(total) + QStringLiteral(" records");
    if (selected >= 2)
        text += QStringLiteral(" \u00B7 ") + QString::number(selected) + QStringLiteral(" selected");
    return text;
}

QString DataBrowserModel::countText() const
{
    return countText(m_totalRows, m_selection.size(), QLocale());
}

bool DataBrowserModel::tableExists() const
{
    return m_schema.value().table(m_tableName).has_value();
}

QString DataBrowserModel::lockTitle() const
{
    return m_isUnlocked ? QStringLiteral("Editing") : QStringLiteral("Read only");
}

QString DataBrowserModel::lockSymbol() const
{
    return m_isUnlocked ? QStringLiteral("lock.open") : QStringLiteral("lock");
}

QString DataBrowserModel::lockHelp() const
{
    return m_isUnlocked ? QStringLiteral("Cells can be typed in, rows added and deleted. Table rules still apply.")
                        : QStringLiteral("Looking only. Click to allow changes.");
}

QString DataBrowserModel::exportHelp() const
{
    return m_selection.isEmpty() ? QStringLiteral("Write this table out as a file.")
                                 : QStringLiteral("Write the selection or the whole table out as a file.");
}

void DataBrowserModel::setSelection(QList<RecordPointer> selection)
{
    m_selection = std::move(selection);
    emit changed();
}

void DataBrowserModel::setTableName(const QString &tableName)
{
    // Showing the same table again must not close the lock or drop the search and the selection,
    // so it ends here.
    if (tableName == m_tableName)
        return;
    m_tableName = tableName;
    // All of these belong to the old table. The search has to go before recount, because
    // currentQuery would otherwise count the new table's tab with the old table's search.
    m_selection.clear();
    m_isUnlocked = false;
    m_finding.reset();
    recount();
    ++m_reloadCount;
    emit changed();
}

void DataBrowserModel::setUnlocked(bool unlocked)
{
    if (unlocked == m_isUnlocked)
        return;
    m_isUnlocked = unlocked;
    // The records table is built again with its columns open or closed to typing.
    ++m_reloadCount;
    emit changed();
}

void DataBrowserModel::recount()
{
    // Without a session or a table there is nothing to count, and the method then returns without
    // emitting changed. Callers that need a redraw in that case ask for one themselves.
    const std::shared_ptr<DatabaseSession> session = m_database.ensureSession();
    if (!session || !tableExists())
        return;
    try {
        // The total is assigned only once the count has succeeded, so a failing query keeps the
        // last number and sets the error instead. The next count that works clears the error.
        m_totalRows = session->count(currentQuery());
        m_loadError.reset();
    } catch (const BrevastolError &error) {
        m_loadError = error.message();
    } catch (const std::exception &error) {
        m_loadError = QString::fromUtf8(error.what());
    }
    emit changed();
}

void DataBrowserModel::afterRowsChanged()
{
    // A count that runs emits changed on its own, before the reload count has risen. The second
    // signal below is the one that makes the view load its rows again, so both lines after the
    // recount are needed.
    recount();
    ++m_reloadCount;
    emit changed();
}

void DataBrowserModel::reload()
{
    afterRowsChanged();
}

void DataBrowserModel::fail(const std::exception &error)
{
    if (m_showError)
        m_showError(error);
}

bool DataBrowserModel::placeholderDependsOnIndex(FieldType type)
{
    // This must agree with placeholderValue: a type belongs in the true group exactly when its
    // value there is built from the index. A type wrongly listed as true would be probed up to
    // uniqueTries times with the same value.
    switch (type) {
    case FieldType::text:
    case FieldType::integer:
    case FieldType::amount:
    case FieldType::decimal: return true;
    default: return false;
    }
}

SQLiteValue DataBrowserModel::placeholderValue(FieldType type, int index, const QDateTime &now)
{
    // Date and time are cut out of this one text, so all three types come from the same moment.
    // The date is its first 10 characters, the time the 8 characters from position 11, with the
    // separator at position 10 left out.
    const QString timestamp = CanonicalFormat::timestampText(now);
    switch (type) {
    case FieldType::text:
        // The first try is a bare dash and later ones carry a number counted from one: index 0
        // gives "—", index 1 gives "— 2", index 2 gives "— 3".
        return SQLiteValue::text(index == 0 ? QStringLiteral("\u2014")
                                            : QStringLiteral("\u2014 ") + QString::number(index + 1));
    case FieldType::integer:
    case FieldType::amount: return SQLiteValue::integer(index);
    case FieldType::decimal: return SQLiteValue::real(index);
    case FieldType::date: return SQLiteValue::text(timestamp.left(10));
    case FieldType::time: return SQLiteValue::text(timestamp.mid(11, 8));
    case FieldType::timestamp: return SQLiteValue::text(timestamp);
    case FieldType::boolean: return SQLiteValue::integer(0);
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid: return SQLiteValue();
    }
    return SQLiteValue();
}

void DataBrowserModel::addRecord()
{
    const std::shared_ptr<DatabaseSession> session = m_database.ensureSession();
    const std::optional<Table> table = m_schema.value().table(m_tableName);
    if (!session || !table)
        return;
    try {
        // Taken once for the whole record, so that several required date or time fields of one row
        // agree.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const RecordPointer record = session->create(m_tableName);
        // Only required fields are filled, since an empty one would keep the new row from being
        // saved. The others stay as create left them for the user to type in.
        for (const Field &field : table->visibleFields()) {
            if (!field.required)
                continue;
            std::optional<SQLiteValue> value;
            // A value that is the same at every try is taken as it is: counting it again
            // and again could only end at the random fallback, which gives the same value.
            if (!field.unique || !placeholderDependsOnIndex(field.type))
                value = placeholderValue(field.type, 0, now);
            // Takes the first candidate no row holds yet. With 0 and 1 present in a unique integer
            // field, indexes 0 and 1 each count one row and index 2 counts none, so the record
            // gets 2. A value already set above skips the loop.
            for (int index = 0; !value && index < uniqueTries; ++index) {
                const SQLiteValue candidate = placeholderValue(field.type, index, now);
                const Query taken(m_tableName,
                                  {QueryCondition::comparison(field.name, QueryOperator::equals, queryValue(candidate))});
                if (session->count(taken) == 0)
                    value = candidate;
            }
            // Reached only when every try was taken. The index then lies between 1000 and 99999,
            // clear of the 0 to 499 already probed.
            if (!value)
                value = placeholderValue(field.type, 1000 + int(QRandomGenerator::global()->bounded(99000)), now);
            record->setStoredValue(*value, field.name);
        }
        session->save(record);
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    afterRowsChanged();
}

void DataBrowserModel::deleteSelection()
{
    const std::shared_ptr<DatabaseSession> session = m_database.ensureSession();
    if (!session)
        return;
    try {
        // A copy, because setSelection may replace m_selection while the rows are being deleted,
        // and the loop must not lose its list.
        const QList<RecordPointer> chosen = m_selection;
        session->transaction([&] {
            for (const RecordPointer &record : chosen)
                session->deleteRecord(record);
        });
    } catch (const std::exception &error) {
        fail(error);
        return;
    }
    // Reached only after the whole transaction went through. On failure the selection stays, so
    // the user can try again with the same rows.
    m_selection.clear();
    afterRowsChanged();
}

void DataBrowserModel::applySearch(const SavedSearch &search)
{
    m_finding = search;
    afterRowsChanged();
}

void DataBrowserModel::showEverything()
{
    m_finding.reset();
    afterRowsChanged();
}

void DataBrowserModel::startImport()
{
    // The table is set before the flag, since raising the flag is what sets off its listeners and
    // they need to find the right name.
    m_transfer.setTransferTable(m_tableName);
    m_transfer.setIsImporting(true);
}

void DataBrowserModel::startExport()
{
    m_transfer.setTransferTable(m_tableName);
    // Handed over even when it is empty, so that a selection left from an earlier export cannot be
    // taken for this one.
    m_transfer.setExportSelection(m_selection);
    m_transfer.setIsExporting(true);
}

void DataBrowserModel::importEnded()
{
    afterRowsChanged();
}

} // namespace brevastol

#include "moc_DataBrowserModel.cpp"
