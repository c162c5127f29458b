/*
 * Carries out the row actions of a list, such as adding, duplicating, deleting, finding, sorting,
 * printing and transferring records. A click in the bar or the row menu reaches begin, which hands
 * the action to the main loop, and perform then picks the method for its kind. Adding, duplicating
 * and deleting write through the database session, then reload the rows and announce the change,
 * while find and sort put a fixed set of records into the list. Exceptions thrown while records
 * are written are caught and reported through the runtime. The methods share the row window, the
 * selection and a flag that mutes selection handling while rows are being replaced.
 */
#include "Forms/Lists/ListController.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormEventDelivery.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Application/MainLoop.h"
#include "Forms/Application/SearchWindows.h"
#include "Forms/Application/TransferWindows.h"
#include "Schema/Schema.h"
#include "SQLite/UUIDStorage.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"

#include <exception>

namespace brevastol {

namespace {

// Absent and empty text count the same, so an action whose form name is empty opens no form.
bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

QList<RowAction> ListController::rowActions() const
{
    return m_object.settings.rowActions.value_or(QList<RowAction>());
}

void ListController::post(FormEvent event, const QVariantMap &extras)
{
    // The flag is checked here, so callers can post without asking first whether this list
    // delivers events.
    if (m_dispatchesEvents)
        FormEventDelivery::deliver(event, m_instance, m_object.name, std::nullopt, extras, m_runtime);
}

// MARK: The bar and the selection

void ListController::refreshActionBar()
{
    if (!m_container)
        return;
    QList<RowAction> inBar;
    for (const RowAction &action : rowActions()) {
        if (action.inBar)
            inBar.append(action);
    }
    // The callback can run long after this method has returned. A guarded pointer becomes null
    // when the controller is destroyed, so a late click then does nothing.
    const QPointer<ListController> self(this);
    m_container->setActions(inBar, m_object.settings.rowActionEdge.value_or(RowActionEdge::bottom),
                            [self](const RowAction &action) {
                                if (self)
                                    self->begin(action);
                            });
    // Fresh buttons need their enabled state now, because replacing them does not bring a
    // selection change that would set it.
    m_container->updateEnabled(!selectedRows().isEmpty());
}

void ListController::selectionDidChange()
{
    // While the controller replaces the rows itself, selection changes are a side effect and must
    // not reach the form's value or its scripts.
    if (m_isApplyingSelection || !m_container)
        return;
    const QList<RecordPointer> records = selectedRecords();
    // The instance is updated before the event goes out, so a script handling the event already
    // sees the new selection. With three rows selected, the selection holds three records and the
    // value is the first; with none, the value is an empty FormValue.
    m_instance.setListSelection(m_object.name, records);
    m_instance.setValue(m_object.name, records.isEmpty() ? FormValue() : FormValue(records.first()));
    m_container->updateEnabled(!selectedRows().isEmpty());
    post(FormEvent::onSelectionChange);
}

void ListController::rowDoubleClicked(qint64 row)
{
    // The row number serves this check alone and is not passed on with the event.
    if (!m_dispatchesEvents || !m_container || row < 0)
        return;
    post(FormEvent::onRowDoubleClick);
}

// MARK: Performing actions

void ListController::begin(const RowAction &action)
{
    // Hands the action to the main loop instead of performing it inside the click that asked for
    // it. Without a main loop the action is dropped.
    const std::shared_ptr<MainLoop> loop = m_runtime.windowSystem().mainLoop;
    if (!loop)
        return;
    // Both guards are tested when the posted call runs, since the controller may be gone by then.
    // The action is captured as a copy, because the caller's one may live in a local list, as in
    // rowActionFromMenu.
    const std::weak_ptr<const void> alive = m_lifetime;
    const QPointer<ListController> self(this);
    loop->post([alive, self, action] {
        if (!alive.expired() && self)
            self->perform(action);
    });
}

void ListController::perform(const RowAction &action)
{
    // An inert list can still be refreshed, but ignores the other kinds of action.
    if (isInert && action.kind != RowActionKind::refresh)
        return;
    switch (action.kind) {
    case RowActionKind::new_: addRecord(action); break;
    case RowActionKind::duplicate: duplicateSelection(); break;
    case RowActionKind::delete_: deleteSelection(action); break;
    case RowActionKind::refresh: reload(); break;
    case RowActionKind::find: openFindAndSort(); break;
    case RowActionKind::sort: openSort(); break;
    case RowActionKind::printRecords: openPrint(); break;
    case RowActionKind::importRecords: openImport(); break;
    case RowActionKind::exportRecords: openExport(); break;
    case RowActionKind::script:
        if (m_dispatchesEvents) {
            // scriptFile must give a file only for an action that has a script name, because the
            // name is dereferenced as soon as a file is found.
            if (const std::optional<QString> file = action.scriptFile(m_object.name))
                m_runtime.run(*file, m_instance, m_object.name, *action.scriptName, std::nullopt);
        }
        break;
    }
}

void ListController::reportNoTable(const QString &verbPhrase)
{
    // The phrase ends the sentence, so it has to bring its own preposition: “find in” gives “there
    // is nothing to find in.”
    m_runtime.report(BrevastolError(QStringLiteral("“%@” does not say which table it lists, so there is nothing to %@."),
                                    {m_object.name, verbPhrase}));
}

QList<RecordPointer> ListController::allRowRecords()
{
    // Rows without a record are skipped, so the result can be shorter than the row count and its
    // indexes are not row numbers.
    QList<RecordPointer> records;
    for (qint64 row = 0; row < m_rows.count(); ++row) {
        if (const RecordPointer record = m_rows.record(row))
            records.append(record);
    }
    return records;
}

QList<RecordPointer> ListController::recordsForPrintingOrExport()
{
    // A selection narrows the job. With 2 of 50 rows selected, two records are used; with no
    // selection, or no container to select in, the records of all rows are.
    QList<RecordPointer> records = m_container ? selectedRecords() : QList<RecordPointer>();
    return records.isEmpty() ? allRowRecords() : records;
}

void ListController::showFixed(const QList<RecordPointer> &records)
{
    // The flag must be up before the rows change, so that selectionDidChange returns early for
    // changes caused by the replacement. It is lowered before the announcement, so code reacting
    // to that can change the selection normally.
    m_isApplyingSelection = true;
    m_rows.show(records);
    rowsReplaced();
    m_isApplyingSelection = false;
    announceRowsChanged();
}

void ListController::openFindAndSort()
{
    const std::optional<QString> table = listTableName();
    if (!table)
        return reportNoTable(QStringLiteral("find in"));
    const std::shared_ptr<SearchWindows> windows = m_runtime.windowSystem().searchWindows;
    if (!windows)
        return m_runtime.report(BrevastolError(QStringLiteral("This program cannot show the find window.")));
    // No result leaves the rows as they are, whereas an empty list of found records is a result
    // and empties the list.
    if (const std::optional<QList<RecordPointer>> found = windows->run(m_runtime, *table, std::nullopt))
        showFixed(*found);
}

void ListController::openSort()
{
    const std::optional<QString> table = listTableName();
    if (!table)
        return reportNoTable(QStringLiteral("sort"));
    const std::shared_ptr<SearchWindows> windows = m_runtime.windowSystem().searchWindows;
    if (!windows)
        return m_runtime.report(BrevastolError(QStringLiteral("This program cannot show the sort window.")));
    // Sorting works on the rows now in the list and not on the whole table, so the outcome of an
    // earlier find is kept.
    if (const std::optional<QList<RecordPointer>> sortedRecords = windows->runSort(m_runtime, *table, allRowRecords()))
        showFixed(*sortedRecords);
}

void ListController::openPrint()
{
    const std::optional<QString> table = listTableName();
    if (!table)
        return reportNoTable(QStringLiteral("print from"));
    // Collecting the records and opening the report manager both happen inside the try, so a
    // failure in either is reported.
    try {
        m_runtime.showReportManager(ReportContext{*table, recordsForPrintingOrExport()}, std::nullopt);
    } catch (const std::exception &error) {
        report(error);
    }
}

void ListController::openExport()
{
    const std::optional<QString> table = listTableName();
    if (!table)
        return reportNoTable(QStringLiteral("export from"));
    const std::shared_ptr<TransferWindows> windows = m_runtime.windowSystem().transferWindows;
    if (!windows)
        return m_runtime.report(BrevastolError(QStringLiteral("This program cannot show the export window.")));
    windows->runExport(m_runtime, *table, recordsForPrintingOrExport());
}

void ListController::openImport()
{
    const std::optional<QString> table = listTableName();
    if (!table)
        return reportNoTable(QStringLiteral("import into"));
    const std::shared_ptr<TransferWindows> windows = m_runtime.windowSystem().transferWindows;
    if (!windows)
        return m_runtime.report(BrevastolError(QStringLiteral("This program cannot show the import window.")));
    // When the import returns false, rows and selection stay untouched and nothing is announced.
    if (windows->runImport(m_runtime, *table)) {
        reload();
        announceRowsChanged();
    }
}

// MARK: The row menu

ListController::ContextMenu ListController::contextMenu() const
{
    ContextMenu menu;
    const qsizetype selected = selectedRows().size();
    // No selected row and one selected row both give “Copy Row”; three give “Copy 3 Rows”.
    menu.copyTitle = selected < 2 ? QStringLiteral("Copy Row")
                                  : QStringLiteral("Copy ") + QString::number(selected) + QStringLiteral(" Rows");
    // Opening from the menu posts the double-click event, so the item is offered only if that
    // event would be delivered and has a script.
    menu.offersOpen = m_dispatchesEvents
        && m_runtime.hasScript(FormEvent::onRowDoubleClick, m_instance.definition().name, m_object.name);
    // The order here is a contract with rowActionFromMenu, which turns a menu position back into
    // an action by the same inMenu test.
    for (const RowAction &action : rowActions()) {
        if (action.inMenu)
            menu.actions.append({action.effectiveTitle(), action.effectiveSymbol(), action.isEnabled(selected > 0)});
    }
    return menu;
}

void ListController::openFromMenu()
{
    post(FormEvent::onRowDoubleClick);
}

void ListController::rowActionFromMenu(qsizetype index)
{
    // The index counts menu actions and not all row actions. If the first and third of three
    // actions are in the menu, index 1 means the third.
    QList<RowAction> inMenu;
    for (const RowAction &action : rowActions()) {
        if (action.inMenu)
            inMenu.append(action);
    }
    if (index >= 0 && index < inMenu.size())
        begin(inMenu.at(index));
}

// MARK: New, duplicate, delete

ListController::Attachment ListController::attachment()
{
    // Decides whether a new row has to be tied to the form's record. A list with its own table, a
    // list without a relationship and a form without a record all give an unattached result.
    if (m_object.settings.listTable || !relationshipStep())
        return {};
    const RecordPointer record = m_instance.record();
    if (!record)
        return {};
    // A parent that has been written can be referred to at once. An unsaved one leads to a message
    // and a refusal, on which the callers simply stop.
    if (!record->isNew)
        return {AttachmentKind::parent, record};
    const QString sentence = QStringLiteral("Save this ") + DatabaseSession::singularName(record->tableName())
        + QStringLiteral(" first — a row ") + QStringLiteral("can only belong to a record that has been written.");
    m_runtime.report(BrevastolError(sentence));
    return {AttachmentKind::refused, {}};
}

void ListController::attach(const RecordPointer &record, const RecordPointer &parent)
{
    // Ties a one-to-many row to its parent by setting the foreign key, so it has to run before the
    // row is saved. Callers can call both attach and link, because the relationship's kind lets at
    // most one of them act.
    if (!parent || m_object.settings.listTable)
        return;
    const std::optional<RelationshipStep> step = relationshipStep();
    if (!step || step->relationship.kind != Relationship::Kind::oneToMany || !step->foreignKeyColumn)
        return;
    record->setStoredValue(UUIDStorage::value(parent->id()), *step->foreignKeyColumn);
}

void ListController::link(const RecordPointer &record, const RecordPointer &parent)
{
    // The many-to-many counterpart of attach. The tie is made through the session, and both
    // callers do this after the new record has been saved.
    if (!parent || m_object.settings.listTable)
        return;
    const std::optional<RelationshipStep> step = relationshipStep();
    if (!step || step->relationship.kind != Relationship::Kind::manyToMany)
        return;
    m_runtime.session().link(*record, *parent, *step);
}

void ListController::addRecord(const RowAction &action)
{
    const std::optional<QString> table = listTableName();
    if (!table) {
        m_runtime.report(BrevastolError(
            QStringLiteral("“%@” does not say which records it lists, so there is nothing to add one to."),
            {m_object.name}));
        return;
    }
    // The parent is settled before a record is created, so a refusal leaves no half-made record
    // behind.
    const Attachment parent = attachment();
    if (parent.kind == AttachmentKind::refused)
        return;
    try {
        const RecordPointer record = m_runtime.session().create(*table);
        attach(record, parent.parent);
        // With a form, saving is left to that form, which opens with the parent's key already set.
        // Without one, the record is saved here as created.
        if (isSet(action.formName)) {
            m_runtime.openForm(*action.formName, record);
            // An ordinary window returns at once; a modal one closed without saving
            // leaves the record new. Either way the list has nothing to show yet.
            if (record->isNew)
                return;
        } else {
            m_runtime.session().save(record);
        }
        // From here on the record has been written, so it can be linked. The reload comes before
        // the selection because the new record needs a row before it can be selected.
        link(record, parent.parent);
        reload();
        selectAndEdit(record);
        announceRowsChanged();
    } catch (const std::exception &error) {
        report(error);
    }
}

void ListController::selectAndEdit(const RecordPointer &record)
{
    if (!m_container || !record || m_rows.count() == 0)
        return;
    // The record is looked up by id among the rows now loaded. If the list's query leaves it out,
    // nothing is selected and no cell is opened.
    const QList<qint64> found = rowsOf({record->id()});
    if (found.isEmpty())
        return;
    const qint64 row = found.first();
    selectRows({row});
    m_container->scrollToRow(row);
    // The list's own table wins over the target of its relationship.
    std::optional<QString> table;
    if (isSet(m_object.settings.listTable))
        table = m_object.settings.listTable;
    else if (const auto step = relationshipStep())
        table = step->targetTable;
    if (!table)
        return;
    const Schema &schema = m_runtime.session().schema();
    const QList<ListColumn> columns = definedColumns();
    // Opens the first editable column stored in the table itself. With “owner.name” and a stored
    // “title”, both editable, the dotted path is passed over and column 1 is opened.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ListColumn &column = columns.at(i);
        if (column.isEditable.value_or(false) && !column.path.contains(QLatin1Char('.'))
            && schema.storedField(*table, column.path)) {
            m_container->editCell(row, int(i));
            return;
        }
    }
}

void ListController::duplicateSelection()
{
    const std::optional<QString> tableName = listTableName();
    if (!m_container || !tableName)
        return;
    DatabaseSession &session = m_runtime.session();
    const std::optional<Table> table = session.schema().table(*tableName);
    if (!table)
        return;
    const QList<RecordPointer> sources = selectedRecords();
    if (sources.isEmpty())
        return;
    const Attachment parent = attachment();
    if (parent.kind == AttachmentKind::refused)
        return;
    const QStringList columns = RowAction::columnsToCopy(*table, session.schema());
    QList<RecordPointer> copies;
    try {
        // The copies share one transaction, so an exception at any source stops the rest, is
        // reported once and leaves the list without a reload.
        session.transaction([&] {
            for (const RecordPointer &source : sources) {
                const RecordPointer copy = session.create(*tableName);
                // A saved source reads its pictures and files through the session, so
                // the copies carry their bytes.
                for (const QString &column : columns)
                    copy->setStoredValue(source->storedValue(column), column);
                // Set after the columns are copied, so the form's record wins over a key taken
                // from the source. Saving follows, and linking comes last because it needs a
                // written record.
                attach(copy, parent.parent);
                session.save(copy);
                link(copy, parent.parent);
                copies.append(copy);
            }
        });
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    reload();
    // Several copies may have been made, but one cell can be edited at a time, so the first copy
    // is chosen.
    if (!copies.isEmpty())
        selectAndEdit(copies.first());
    announceRowsChanged();
}

void ListController::deleteSelection(const RowAction &action)
{
    if (!m_container)
        return;
    // Taken before the question is asked, so the records counted in the message are the ones
    // deleted.
    const QList<RecordPointer> records = selectedRecords();
    if (records.isEmpty())
        return;
    if (action.asksBeforeDeleting()) {
        const std::shared_ptr<ApplicationDialogs> dialogs = m_runtime.windowSystem().dialogs;
        // When a question is required but no dialogs exist to ask it, nothing is deleted.
        if (!dialogs)
            return;
        AlertRequest request;
        request.style = AlertRequest::Style::warning;
        request.message = records.size() == 1
            ? QStringLiteral("Delete this record?")
            : QStringLiteral("Delete these ") + QString::number(records.size()) + QStringLiteral(" records?");
        request.informativeText = T(QStringLiteral("This cannot be undone."));
        request.buttons = {T(QStringLiteral("Delete")), T(QStringLiteral("Cancel"))};
        // Buttons are known by their position: 0 is Delete and 1 is Cancel. Any answer other than
        // 0 keeps the records, so reordering the titles means changing these numbers too.
        request.escapeButton = 1;
        request.destructiveButton = 0;
        if (dialogs->runAlert(request).button != 0)
            return;
    }
    DatabaseSession &session = m_runtime.session();
    try {
        session.transaction([&] {
            for (const RecordPointer &record : records)
                session.deleteRecord(record);
        });
    } catch (const std::exception &error) {
        report(error);
        return;
    }
    reload();
    announceRowsChanged();
}

} // namespace brevastol
