#pragma once

#include "Data/BrevastolRecord.h"
#include "Data/Queries/Query.h"
#include "Data/StoredFile.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObject.h"
#include "FormModel/Lists/ListColumn.h"
#include "FormModel/Lists/RowAction.h"
#include "FormModel/Lists/RowActionEdge.h"
#include "Forms/Application/RowWindow.h"
#include "Schema/Field.h"
#include "Schema/RelationshipStep.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <optional>

class QMimeData;

namespace brevastol {

class ApplicationRuntime;
class FormInstance;

// What a list's controller asks of the view that shows it. The controller never owns
// it; the view detaches itself when it goes, and from then on the controller does
// nothing that concerns a view.
class ListContainer {
public:
    using ActionHandler = std::function<void(const RowAction &)>;

    // One column as the user sees it: its model column and its width now.
    struct ShownColumn {
        int column = 0;
        double width = 0;
        bool operator==(const ShownColumn &) const = default;
    };

    virtual ~ListContainer() = default;

    // The columns in the order the user arranged them.
    virtual QList<ShownColumn> shownColumns() const = 0;
    // The columns were made again from the definition, or took its other settings: their
    // widths and order are the definition's now.
    virtual void columnsRebuilt() = 0;
    virtual bool showsFooter() const = 0;
    virtual void setShowsFooter(bool shows) = 0;
    // The footer's texts and alignments, by column path.
    virtual void showFooter(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments) = 0;
    virtual void setActions(const QList<RowAction> &actions, RowActionEdge edge, ActionHandler handler) = 0;
    // Buttons of actions that need a selection follow whether there is one.
    virtual void updateEnabled(bool hasSelection) = 0;
    // None or empty hides the empty text.
    virtual void setEmptyText(const std::optional<QString> &text) = 0;
    virtual void setAllowsMultipleSelection(bool allows) = 0;
    virtual void scrollToRow(qint64 row) = 0;
    // Starts typing into the cell, its text selected.
    virtual void editCell(qint64 row, int column) = 0;
};

// The object behind one list object of one open window: the table model of its view
// over the paged rows of a query, a relationship of the window's record or records in
// memory. It decides where the rows come from and in which order, keeps the user's
// selection (by record id) across reloads, answers what scripts ask through the window
// state, publishes the selection back there, writes typed cells, file cells, reordered
// rows, new, duplicated and deleted records, and hands the list's events to scripts.
//
// Qt's views ask it only for the rows they draw: rows are read in pages as they are
// first asked for, the count is one query, and sorting changes the query's order (or
// sorts the related records in memory). It owns the selection model the view shows.
//
// Failures never reach the caller: they are marked on the cell or reported through the
// running application. Main thread only.
class ListController : public QAbstractTableModel {
    Q_OBJECT
public:
    // The refusal of the last in-cell edit, marked on its cell.
    struct EditProblem {
        qint64 row = 0;
        QString column;
        QString message;
        bool operator==(const EditProblem &) const = default;
    };

    // The order a header click asked for.
    struct SortDescriptor {
        QString key;
        bool ascending = true;
        bool operator==(const SortDescriptor &) const = default;
    };

    // What a file cell shows and offers.
    struct FileCell {
        std::optional<StoredFile> file;
        // "Replace…"/"Choose…" and "Delete" are offered.
        bool mayChange = false;
        bool operator==(const FileCell &) const = default;
    };
    struct FileMenuItem {
        enum class Action { open, saveAs, replace, remove };
        Action action;
        QString title;
        bool separatorBefore = false;
        bool operator==(const FileMenuItem &) const = default;
    };

    // The row menu as its view builds it.
    struct ContextMenu {
        QString copyTitle;
        bool offersOpen = false;
        struct Item {
            QString title;
            QString symbol;
            bool isEnabled = true;
            bool operator==(const Item &) const = default;
        };
        // The actions of the menu, in the order of RowAction::forMenu.
        QList<Item> actions;
        bool operator==(const ContextMenu &) const = default;
    };

    enum Role {
        // The StoredFile of a file cell (invalid without one).
        FileRole = Qt::UserRole + 1,
        // Whether the cell is a file cell.
        IsFileCellRole,
    };

    ListController(FormObject object, FormInstance &instance, ApplicationRuntime &runtime, bool dispatchesEvents,
                   QObject *parent = nullptr);
    ~ListController() override;

    const FormObject &object() const { return m_object; }
    // The host's definition; the next answer to the window's requests acts on it.
    void setObject(const FormObject &object) { m_object = object; }
    FormInstance &instance() const { return m_instance; }
    ApplicationRuntime &runtime() const { return m_runtime; }
    bool dispatchesEvents() const { return m_dispatchesEvents; }
    RowWindow &rows() { return m_rows; }
    QItemSelectionModel &selectionModel() { return m_selection; }

    // Told when the user moved or resized columns, with the columns in their new order
    // and widths; only when given before attach().
    std::function<void(const QList<ListColumn> &)> columnsRearranged;
    // Told the path of a column whose header was clicked.
    std::function<void(const QString &)> columnHeaderClicked;
    // An inert list (a preview) performs no row action but refresh.
    bool isInert = false;

    // The window's counters as last answered.
    qint64 lastReloadCount = 0;
    qint64 lastSelectionRequestCount = 0;
    bool isApplyingSelection() const { return m_isApplyingSelection; }
    const std::optional<EditProblem> &editProblem() const { return m_editProblem; }

    // --- The view

    ListContainer *container() const { return m_container; }
    // Takes the view: builds the columns, shows or hides the footer, hands the bar its
    // actions and loads the rows.
    void attach(ListContainer *container);
    // The view is going: nothing more is asked of it.
    void detach() { m_container = nullptr; }

    // --- Where the rows come from and in which order

    // The `listTable` setting, else the target of the relationship the binding names
    // from the form's table; none otherwise.
    std::optional<QString> listTableName() const;
    // The relationship the binding names from the form's table.
    std::optional<RelationshipStep> relationshipStep() const;
    QList<QueryOrder> currentOrders() const;
    // A script's query (its order replaced by the given one when that is not empty), else
    // the list table's whole query; none for a relationship list or a list without table.
    std::optional<Query> scriptQueryOrTableQuery(const QList<QueryOrder> &orders) const;
    // The window record's related records read afresh, sorted in memory; none when the
    // list shows no relationship, shows its `listTable`, or the window has no record.
    std::optional<QList<RecordPointer>> relatedRecords(const QList<QueryOrder> &orders) const;
    // Stable, by the orders in turn; empty values last (first when descending).
    QList<RecordPointer> sorted(const QList<RecordPointer> &records, const QList<QueryOrder> &orders) const;

    // Reads the rows again and keeps the selected records selected where they still are.
    void reload();
    // After each update of the host: columns, multiple selection, bar, then a reload and a
    // selection request when their counters moved.
    void answerRequests(qint64 reloadCount, qint64 selectionRequestCount);
    void applySelectionRequest();
    // Publishes the selection to the window state, without an event.
    void pruneSelection();

    // Selected rows ascending, and their records (rows without one skipped).
    QList<qint64> selectedRows() const;
    QList<RecordPointer> selectedRecords();
    // Replaces the selection by exactly these rows.
    void selectRows(const QList<qint64> &rows);

    // --- Columns and sorting

    // The columns the table has, as last built from the definition.
    const QList<ListColumn> &columns() const { return m_columns; }
    QList<ListColumn> definedColumns() const;
    void buildColumns();
    // Whether the table's columns (count, paths, titles, the user's order) differ from the definition's.
    bool columnsChanged() const;
    // The same columns with other settings (editable, width, alignment, colour, summary):
    // taken over without making the columns again, so the view keeps its rows, its
    // selection and a drag of a column's edge that is still going on.
    void takeColumnSettings();
    // The view's columns moved or were resized.
    void columnsWereRearranged();
    const QList<SortDescriptor> &sortDescriptors() const { return m_sortDescriptors; }
    // A click on a column header: ascending, then descending, then unsorted.
    void headerClicked(int column);
    void setSortDescriptors(const QList<SortDescriptor> &descriptors);

    // --- The footer

    bool hasFooter() const;
    void refreshFooter();

    // --- Cells

    // The field a column's path reaches from the list's table.
    std::optional<Field> field(const ListColumn &column) const;
    bool isEditable(const ListColumn &column) const;
    // Writes typed text into the row's record and saves it; a refusal marks the cell.
    void commitEdit(const QString &text, const ListColumn &column, qint64 row);
    QString shownText(const ListColumn &column, BrevastolRecord &record) const;
    // The column type-to-select searches: the sorted column, else the first.
    std::optional<ListColumn> searchColumn() const;
    static QString describe(const QVariant &value, const std::optional<Field> &field);
    static QString plain(const QVariant &value, const std::optional<Field> &field);
    static Qt::Alignment alignment(const ListColumn &column, const std::optional<Field> &field);

    // --- File cells

    FileCell fileCell(const ListColumn &column, const RecordPointer &record) const;
    static QList<FileMenuItem> fileMenu(const FileCell &cell);
    // Runs one item of a file cell's menu.
    void performFileAction(FileMenuItem::Action action, const ListColumn &column, const RecordPointer &record);
    void openFile(const std::optional<StoredFile> &file);
    void saveFile(const std::optional<StoredFile> &file);
    void chooseFile(const ListColumn &column, const RecordPointer &record);
    void clearFile(const ListColumn &column, const RecordPointer &record);

    // --- Dragging, dropping, reordering, copying, type-to-select

    // The `reorderField` setting when it names an integer or decimal field of the list's table.
    std::optional<QString> reorderField() const;
    // Sorted by the reorder field ascending and by nothing else.
    bool mayReorder() const;
    // The drag of these rows: their indexes as text while the list can be reordered, and
    // the first record's reference; none when that leaves nothing to carry.
    QMimeData *dragData(const QList<qint64> &rows);
    // A drop between rows of text (from this list's own drag) may reorder now.
    bool validateDrop(const QMimeData &data, bool betweenRows) const;
    // Moves the selected rows before the drop row and writes the reorder field 1…n of
    // every record whose place changed, in one transaction.
    bool acceptDrop(qint64 dropRow);
    void announceRowsChanged();
    QString tabSeparatedText(const QList<qint64> &rows);
    // The first row from `after` + 1 on, wrapping round, whose search column text starts
    // with the prefix, ignoring case.
    std::optional<qint64> row(const QString &prefix, qint64 after);

    // --- Row actions

    void refreshActionBar();
    // The user changed the selection.
    void selectionDidChange();
    void rowDoubleClicked(qint64 row);
    // Performs the action once the current event is over.
    void begin(const RowAction &action);
    void perform(const RowAction &action);
    void openFindAndSort();
    void openSort();
    void openPrint();
    void openExport();
    void openImport();
    void reportNoTable(const QString &verbPhrase);
    ContextMenu contextMenu() const;
    void openFromMenu();
    void rowActionFromMenu(qsizetype index);

    // --- Record actions

    void addRecord(const RowAction &action);
    void duplicateSelection();
    void deleteSelection(const RowAction &action);
    // Selects the record's row, scrolls to it and starts typing into its first editable cell.
    void selectAndEdit(const RecordPointer &record);

    // --- The table model

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Typed text of the edit role commits an edit.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Refused: a view clearing the cells of rows it dragged away must not empty fields.
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    enum class AttachmentKind { none, parent, refused };
    struct Attachment {
        AttachmentKind kind = AttachmentKind::none;
        RecordPointer parent;
    };
    Attachment attachment();
    void attach(const RecordPointer &record, const RecordPointer &parent);
    void link(const RecordPointer &record, const RecordPointer &parent);

    // Tells the view the rows changed from the count it knew to the rows shown now.
    void rowsReplaced();
    void showFooterIfNeeded();
    void report(const std::exception &error);
    void post(FormEvent event, const QVariantMap &extras = {});
    QList<RecordPointer> allRowRecords();
    QList<RecordPointer> recordsForPrintingOrExport();
    QList<RowAction> rowActions() const;
    void showFixed(const QList<RecordPointer> &records);
    // The rows of the records with these ids, stopping once every id is found.
    QList<qint64> rowsOf(const QSet<QUuid> &ids);
    int modelColumn(const QString &path) const;

    FormObject m_object;
    FormInstance &m_instance;
    ApplicationRuntime &m_runtime;
    bool m_dispatchesEvents;
    RowWindow m_rows;
    QItemSelectionModel m_selection;
    ListContainer *m_container = nullptr;
    QList<ListColumn> m_columns;
    QList<SortDescriptor> m_sortDescriptors;
    // The row count the view knows.
    qint64 m_shownCount = 0;
    bool m_isApplyingSelection = false;
    std::optional<EditProblem> m_editProblem;
    // Expires with the controller; posted work holds it.
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

} // namespace brevastol
