#pragma once

// A running application over a small stock-keeping data model (items of owners, tagged),
// with a window that shows a list of items, and a recording stand-in for the list's view.
// Bulk rows go straight into the file through SQL, so a fixture of ten thousand records
// costs nothing the tests measure.

#include "Data/DatabaseSession.h"
#include "Data/RecordValueReader.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Lists/ListController.h"
#include "Forms/Application/SearchWindows.h"
#include "Forms/Application/TransferWindows.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "SQLite/SQLiteConnection.h"
#include "SQLite/UUIDStorage.h"
#include "FakeWindowSystem.h"
#include "../Data/ShopDatabase.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace brevastol::test {

// Three tables with one link of each sort: an Item points to one Owner through its ownerId column,
// while Items and Tags are joined many to many.
inline Schema stockSchema()
{
    Schema schema;
    Field position = makeField(QStringLiteral("position"), FieldType::integer);
    Field code = makeField(QStringLiteral("code"));
    // Set on a named variable because makeField() is not given uniqueness here. Neither item() nor
    // bulkItems() fills this field, so a test that needs a code sets it itself.
    code.unique = true;
    schema.tables = {
        makeTable(QStringLiteral("Owner"), {makeField(QStringLiteral("name"))}),
        makeTable(QStringLiteral("Item"),
                  {makeField(QStringLiteral("name")), makeField(QStringLiteral("number"), FieldType::integer),
                   makeField(QStringLiteral("price"), FieldType::amount, 2),
                   makeField(QStringLiteral("weight"), FieldType::decimal, 1),
                   makeField(QStringLiteral("done"), FieldType::boolean),
                   makeField(QStringLiteral("placed"), FieldType::timestamp),
                   makeField(QStringLiteral("day"), FieldType::date), position, code,
                   makeField(QStringLiteral("picture"), FieldType::image),
                   referenceField(QStringLiteral("ownerId"), QStringLiteral("Item.owner"))}),
        makeTable(QStringLiteral("Tag"), {makeField(QStringLiteral("label"))}),
    };
    // The name "Item.owner" and the field "ownerId" repeat what referenceField() was given in the
    // Item table above; rename them in both places or the reference and the relationship no longer
    // match.
    schema.relationships = {oneToMany(QStringLiteral("Item.owner"), QStringLiteral("Owner"), QStringLiteral("Item"),
                                      QStringLiteral("items"), QStringLiteral("owner"), QStringLiteral("ownerId"))};
    // Comes after the two assignments above, since each of those replaces a whole list and would
    // discard whatever this call had added to it.
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Item"), QStringLiteral("Tag"), QStringLiteral("tags"),
                                 QStringLiteral("items"));
    return schema;
}

// The column's id is built from its path, so "name" becomes "column.name"; two columns over the
// same path in one list would share an id.
inline ListColumn column(const QString &path, std::optional<ListColumnSummary> summary = std::nullopt,
                         std::optional<bool> editable = std::nullopt)
{
    return ListColumn(QStringLiteral("column.") + path, path, std::nullopt, 100, summary, std::nullopt, editable);
}

// The list draws on the Item table directly and has no binding. A list of related records starts
// from the same object, then clears listTable and sets a binding, as the ListTest constructor
// does. Name and number are marked editable, while price leaves the choice unset.
inline FormObject listObject(const QString &name = QStringLiteral("items"))
{
    FormObject object(QStringLiteral("object.") + name, name, FormObjectKind::list, 10, 10, 460, 300, Anchors{});
    object.settings.listTable = QStringLiteral("Item");
    object.settings.columns = QList<ListColumn>{column(QStringLiteral("name"), std::nullopt, true),
                                                column(QStringLiteral("number"), std::nullopt, true),
                                                column(QStringLiteral("price"))};
    return object;
}

// What the list asks of its view, kept for the test to read.
class RecordingListContainer : public ListContainer {
public:
    // Filled by the test, not by the controller: shownColumns() hands it back as it stands, and
    // columnsRebuilt() only counts. Until a test puts columns in, the view claims to show none.
    QList<ShownColumn> shown;
    int rebuilds = 0;
    bool footerShown = false;
    QHash<QString, QString> footerTexts;
    QHash<QString, Qt::Alignment> footerAlignments;
    // Counts every showFooter() call, including one that brings the same texts again, so a test
    // can notice needless updates that the stored texts would hide.
    int footerUpdates = 0;
    QList<RowAction> actions;
    RowActionEdge edge;
    // Kept so that a test can call it as the view would when a row action is chosen.
    ActionHandler handler;
    // Stays without a value until updateEnabled() is called, which keeps "never told" apart from
    // "told there is no selection".
    std::optional<bool> hasSelection;
    std::optional<QString> emptyText;
    bool multipleSelection = false;
    // Grows by one entry a call, in call order and with repeats, so a test sees each request and
    // not just the last.
    QList<qint64> scrolledTo;
    // Each entry is a row followed by a column, so editCell(3, 1) is recorded as {3, 1}.
    QList<QPair<qint64, int>> edited;

    QList<ShownColumn> shownColumns() const override { return shown; }
    void columnsRebuilt() override { ++rebuilds; }
    bool showsFooter() const override { return footerShown; }
    void setShowsFooter(bool shows) override { footerShown = shows; }
    void showFooter(const QHash<QString, QString> &texts, const QHash<QString, Qt::Alignment> &alignments) override
    {
        footerTexts = texts;
        footerAlignments = alignments;
        ++footerUpdates;
    }
    void setActions(const QList<RowAction> &newActions, RowActionEdge newEdge, ActionHandler newHandler) override
    {
        actions = newActions;
        edge = newEdge;
        handler = std::move(newHandler);
    }
    void updateEnabled(bool selection) override { hasSelection = selection; }
    void setEmptyText(const std::optional<QString> &text) override { emptyText = text; }
    void setAllowsMultipleSelection(bool allows) override { multipleSelection = allows; }
    void scrollToRow(qint64 row) override { scrolledTo.append(row); }
    void editCell(qint64 row, int column) override { edited.append({row, column}); }
};

// The find, sort, import and export windows, answering what the test set up.
class FakeRecordWindows : public SearchWindows, public TransferWindows {
public:
    // One entry a call in the order the calls came, made of the action and the table, such as
    // "find Item" or "export Item". One object can serve as both kinds of window, so the order
    // holds across all four actions.
    QStringList calls;
    // Without a value unless the test sets one, and run() returns it unchanged; an empty list is a
    // different answer, a search that ended with no records.
    std::optional<QList<RecordPointer>> found;
    std::optional<SavedSearch> starting;
    std::optional<QList<RecordPointer>> sortedRecords;
    std::optional<ImportResult> imported;
    // Shared by sorting and exporting, so it holds the records of whichever ran last. Read it
    // before triggering the other.
    QList<RecordPointer> handed;

    std::optional<QList<RecordPointer>> run(ApplicationRuntime &, const QString &table,
                                            const std::optional<SavedSearch> &start) override
    {
        calls.append(QStringLiteral("find ") + table);
        // Overwritten on each find, and emptied when the find is opened without a search to start
        // from.
        starting = start;
        return found;
    }
    std::optional<QList<RecordPointer>> runSort(ApplicationRuntime &, const QString &table,
                                                const QList<RecordPointer> &records) override
    {
        calls.append(QStringLiteral("sort ") + table);
        handed = records;
        return sortedRecords;
    }
    std::optional<ImportResult> runImport(ApplicationRuntime &, const QString &table) override
    {
        calls.append(QStringLiteral("import ") + table);
        return imported;
    }
    bool runExport(ApplicationRuntime &, const QString &table, const QList<RecordPointer> &records) override
    {
        calls.append(QStringLiteral("export ") + table);
        handed = records;
        // Exporting has no settable answer, unlike the other three actions: it reports success
        // whatever it is handed.
        return true;
    }
};

// Each test gets its own database, forms and fakes, since googletest builds a new fixture object
// for every test.
class ListTest : public ::testing::Test {
protected:
    // Stops short of creating the runtime, so a test can still add scripts, forms or shipped
    // searches before start() hands them over.
    ListTest()
    {
        session = DatabaseSession::open(folder.filePath(QStringLiteral("stock.sqlite")), stockSchema());
        FormDefinition items(QStringLiteral("Items"), std::nullopt, WindowType::document, 480, 320, true);
        items.objects = {listObject()};
        forms.insert(items.name, items);
        FormDefinition owner(QStringLiteral("Owner"), std::nullopt, WindowType::document, 480, 320, true);
        owner.boundTable = QStringLiteral("Owner");
        FormObject owned = listObject(QStringLiteral("owned"));
        // listObject() names the Item table; clearing it leaves the binding as the only source of
        // rows, here the "items" side of the Item.owner relationship.
        owned.settings.listTable.reset();
        owned.binding = QStringLiteral("items");
        owner.objects = {owned};
        forms.insert(owner.name, owner);
        FormDefinition tag(QStringLiteral("Tag"), std::nullopt, WindowType::document, 480, 320, true);
        tag.boundTable = QStringLiteral("Tag");
        FormObject tagged = listObject(QStringLiteral("tagged"));
        tagged.settings.listTable.reset();
        // The same word as in the owner form but another link: this is the last name passed to
        // addManyToMany() in stockSchema().
        tagged.binding = QStringLiteral("items");
        tag.objects = {tagged};
        forms.insert(tag.name, tag);
        // Has a bound table but no objects, so it can be opened with window() but must not go to
        // list(), which takes the first object.
        FormDefinition item(QStringLiteral("Item"), std::nullopt, WindowType::document, 480, 320, true);
        item.boundTable = QStringLiteral("Item");
        forms.insert(item.name, item);
    }

    // Call once the maps are filled. The windows and handlers are in place before prepare(), so
    // anything prepare() reports already reaches the test.
    void start()
    {
        runtime = std::make_unique<ApplicationRuntime>(
            session, forms, scripts, QMap<QString, QByteArray>{}, QMap<QString, ReportDefinition>{},
            shippedSearches, MenuBar{}, StyleSheet::empty(), folder.filePath(QStringLiteral("Reports")),
            folder.filePath(QStringLiteral("Searches")), QStringLiteral("com.example.Stock"), QStringLiteral("1.0"),
            QList<VariableDeclaration>{});
        WindowSystem system = fakes.windowSystem();
        // The same object takes both roles, which is what puts finds, sorts, imports and exports
        // into one call log.
        system.searchWindows = recordWindows;
        system.transferWindows = recordWindows;
        runtime->setWindowSystem(system);
        // Keeps only the message text, so tests compare errors as strings in the order they were
        // raised.
        runtime->errorHandler = [this](const BrevastolError &error) { reported.append(error.message()); };
        runtime->logHandler = [](const QString &) {};
        runtime->prepare();
        // Attached after prepare() so that the queries made while starting up are not counted;
        // reads holds only what follows.
        session->queryObserver = [this](const DatabaseSession::QueryReport &report) { reads.append(report); };
    }

    // The caller owns the window. A name that is not in forms does not fail here: QMap::value()
    // then yields a default-built definition.
    std::unique_ptr<FormInstance> window(const QString &form = QStringLiteral("Items"), const RecordPointer &record = {})
    {
        return std::make_unique<FormInstance>(forms.value(form), record, runtime.get());
    }

    // A controller over the window's first object, attached to the recording container.
    std::unique_ptr<ListController> list(FormInstance &instance, bool dispatchesEvents = true)
    {
        // Takes the definition's first object, so the form must have at least one; first() may not
        // be called on an empty list.
        auto controller = std::make_unique<ListController>(instance.definition().objects.first(), instance, *runtime,
                                                           dispatchesEvents);
        // All controllers made here share the fixture's one container, so with two of them alive
        // their requests mix in the same counters and lists.
        controller->attach(&container);
        return controller;
    }

    // Fills the fields in memory and saves once at the end, so a new item reaches the database
    // complete. Arguments left out are not written at all: item("Pen", 3) sets name and number and
    // leaves position and owner untouched.
    RecordPointer item(const QString &name, std::optional<qint64> number = std::nullopt,
                       const RecordPointer &owner = {}, std::optional<qint64> position = std::nullopt)
    {
        RecordPointer record = session->create(QStringLiteral("Item"));
        record->setStoredValue(SQLiteValue::text(name), QStringLiteral("name"));
        if (number)
            record->setStoredValue(SQLiteValue::integer(*number), QStringLiteral("number"));
        if (position)
            record->setStoredValue(SQLiteValue::integer(*position), QStringLiteral("position"));
        // The link is stored as the owner's id, in the encoding UUIDStorage uses, so it can be
        // compared with the id column.
        if (owner)
            record->setStoredValue(UUIDStorage::value(owner->id()), QStringLiteral("ownerId"));
        session->save(record);
        return record;
    }

    // For tables where one text field is enough, as in named("Tag", "label", "red").
    RecordPointer named(const QString &table, const QString &field, const QString &value)
    {
        RecordPointer record = session->create(table);
        record->setStoredValue(SQLiteValue::text(value), field);
        session->save(record);
        return record;
    }

    // Items "Item 00000" … with number i, price i cents and weight i / 10, written in one go.
    void bulkItems(int count)
    {
        SQLiteConnection &connection = session->connection();
        // Every row carries this one moment, so the creation and modification times cannot be used
        // to tell bulk rows apart or to order them.
        const SQLiteValue now = SQLiteValue::text(QStringLiteral("2026-01-01T00:00:00.000Z"));
        // One transaction around the loop spares SQLite a commit for each row, which is where the
        // time would go with thousands of inserts.
        connection.transaction([&] {
            for (int i = 0; i < count; ++i) {
                // The number is padded to five digits so that text order matches number order: row
                // 42 is "Item 00042", with number 42 and weight 4.2. From row 100000 on the names
                // have six digits and the match ends. Owner, position, code and the remaining
                // fields are not named in the statement, so the rows come without them.
                connection.execute(
                    QStringLiteral("INSERT INTO \"Item\" (\"id\", \"createdAt\", \"modifiedAt\", \"revision\", \"name\", "
                                   "\"number\", \"price\", \"weight\") VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
                    {UUIDStorage::value(QUuid::createUuid()), now, now,
                     SQLiteValue::text(QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'))),
                     SQLiteValue::integer(i), SQLiteValue::integer(i), SQLiteValue::real(i / 10.0)},
                    true);
            }
        });
    }

    // Matches the kind exactly and counts from start() onwards. To measure a single step, clear
    // reads just before it or compare the count before and after.
    qint64 readsOf(const QString &kind) const
    {
        qint64 count = 0;
        for (const DatabaseSession::QueryReport &report : reads)
            count += report.kind == kind ? 1 : 0;
        return count;
    }

    QStringList names(const QList<RecordPointer> &records) const
    {
        QStringList result;
        // A null pointer becomes "(none)" instead of being skipped, so the result has as many
        // entries as the list and positions still line up.
        for (const RecordPointer &record : records)
            result.append(record ? RecordValueReader::value(QStringLiteral("name"), *record, *session).toString()
                                 : QStringLiteral("(none)"));
        return result;
    }

    // Walks the controller's rows in order and reads column 0, which holds the names only as long
    // as name is the first column, as in listObject().
    QStringList shownNames(ListController &controller) const
    {
        QStringList result;
        for (int row = 0; row < controller.rowCount(); ++row)
            result.append(controller.data(controller.index(row, 0)).toString());
        return result;
    }

    // Asks the database itself and not the record object, so the answer reflects what was really
    // saved. It looks in Item only, and gives -1 when the query yields no integer.
    qint64 revision(const RecordPointer &record) const
    {
        return session->connection()
            .scalar(QStringLiteral("SELECT \"revision\" FROM \"Item\" WHERE \"id\" = ?"),
                    {UUIDStorage::value(record->id())})
            .integerValue()
            .value_or(-1);
    }

    // Declared first and therefore destroyed last, after the session and the runtime whose files
    // lie inside it.
    TemporaryFolder folder;
    std::shared_ptr<DatabaseSession> session;
    QMap<QString, FormDefinition> forms;
    QMap<QString, QString> scripts;
    FakeWindowSystem fakes;
    QMap<QString, SavedSearch> shippedSearches;
    // Exists from construction on, so a test can set its answers before or after start().
    std::shared_ptr<FakeRecordWindows> recordWindows = std::make_shared<FakeRecordWindows>();
    // Null until start() has run.
    std::unique_ptr<ApplicationRuntime> runtime;
    RecordingListContainer container;
    QStringList reported;
    QList<DatabaseSession::QueryReport> reads;
};

} // namespace brevastol::test
