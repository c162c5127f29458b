/*
 * Checks DataBrowserModel without any widgets: placeholders for new records, count texts,
 * deletion, the lock, searches and the hand-over to import and export. Each test that needs data
 * builds its own Shop, makes a model over it with browser(), and compares the model's totals and
 * texts with what was stored. Model and session share one database, yet a row written through the
 * session shows in the model's total only after a reload or recount. Reload counts are compared
 * with an earlier reading, so their starting value does not matter.
 */
#include "BrowserFixture.h"
#include "UsEnglishLocale.h"
#include "databrowser/DataBrowserModel.h"
#include "Schema/CanonicalFormat.h"
#include "SQLite/UUIDStorage.h"
#include "workspace/SchemaDocument.h"
#include "workspace/TransferState.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

std::unique_ptr<DataBrowserModel> browser(Shop &shop, const QString &table)
{
    // The error callback keeps a reference to the workspace, so shop must outlive the model.
    // Errors it receives are what the tests look for in the workspace's console.
    ProjectWorkspace &workspace = *shop.workspace;
    return std::make_unique<DataBrowserModel>(
        workspace.developmentDatabase(), workspace.schemaDocument(), workspace.transfer(),
        [&workspace](const std::exception &error) { workspace.showError(error); }, table);
}

QList<RecordPointer> customersByCode(Shop &shop)
{
    // Sorted by code so that rows have a fixed order; placeholders count up from 0, which puts the
    // first added record at index 0.
    return shop.session()->records(Query(QStringLiteral("Customers"), {}, {QueryOrder(QStringLiteral("code"))}));
}

SQLiteValue stored(const RecordPointer &record, const QString &name)
{
    return record->storedValue(name);
}

} // namespace

TEST(DataBrowserModel, PlaceholderValuesByType)
{
    // The 89 milliseconds show that a time placeholder is cut to whole seconds, 05:06:07.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc());
    struct Case {
        FieldType type;
        int index;
        SQLiteValue value;
        bool dependsOnIndex;
    };
    // Text counts from one and leaves the first number out: index 0 gives the bare dash, index 1
    // the dash with 2. Integers and amounts use the index itself. Where the last column is false,
    // another index gives the same value, so there is no second placeholder to try.
    const QList<Case> cases{
        {FieldType::text, 0, SQLiteValue::text(QStringLiteral("\u2014")), true},
        {FieldType::text, 1, SQLiteValue::text(QStringLiteral("\u2014 2")), true},
        {FieldType::text, 2, SQLiteValue::text(QStringLiteral("\u2014 3")), true},
        {FieldType::integer, 0, SQLiteValue::integer(0), true},
        {FieldType::integer, 7, SQLiteValue::integer(7), true},
        {FieldType::amount, 3, SQLiteValue::integer(3), true},
        {FieldType::decimal, 2, SQLiteValue::real(2), true},
        {FieldType::date, 9, SQLiteValue::text(QStringLiteral("2026-03-04")), false},
        {FieldType::time, 9, SQLiteValue::text(QStringLiteral("05:06:07")), false},
        {FieldType::timestamp, 0, SQLiteValue::text(CanonicalFormat::timestampText(now)), false},
        {FieldType::boolean, 4, SQLiteValue::integer(0), false},
        {FieldType::image, 0, SQLiteValue(), false},
        {FieldType::file, 1, SQLiteValue(), false},
        {FieldType::uuid, 2, SQLiteValue(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DataBrowserModel::placeholderValue(c.type, c.index, now), c.value) << c.type.rawValue().toStdString();
        EXPECT_EQ(DataBrowserModel::placeholderDependsOnIndex(c.type), c.dependsOnIndex) << c.type.rawValue().toStdString();
    }
}

TEST(DataBrowserModel, CountTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        qint64 total;
        qsizetype selected;
        QString text;
    };
    // Singular or plural follows the total alone, and the selection is mentioned from two records
    // up: 5 with 1 selected reads like 5 with none, 5 with 3 adds the count.
    const QList<Case> cases{
        {0, 0, QStringLiteral("0 records")},
        {1, 0, QStringLiteral("1 record")},
        {1, 1, QStringLiteral("1 record")},
        {1234, 0, QStringLiteral("1,234 records")},
        {5, 1, QStringLiteral("5 records")},
        {5, 3, QStringLiteral("5 records \u00B7 3 selected")},
        {1234567, 12, QStringLiteral("1,234,567 records \u00B7 12 selected")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataBrowserModel::countText(c.total, c.selected, english), c.text);
}

TEST(DataBrowserModel, AddGivesRequiredFieldsFreePlaceholders)
{
    UsEnglishLocale english;
    Shop shop;
    const auto model = browser(shop, QStringLiteral("Customers"));
    model->recount();
    EXPECT_EQ(model->countText(), QStringLiteral("0 records"));
    model->setUnlocked(true);
    const qint64 before = model->reloadCount();
    for (int i = 0; i < 3; ++i)
        model->addRecord();
    EXPECT_EQ(model->totalRows(), 3);
    EXPECT_EQ(model->reloadCount(), before + 3);
    // An empty console means that no add was refused, although name and code are required and
    // unique.
    EXPECT_TRUE(shop.workspace->console().isEmpty());

    const QList<RecordPointer> rows = customersByCode(shop);
    ASSERT_EQ(rows.size(), 3);
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const QStringList names{QStringLiteral("\u2014"), QStringLiteral("\u2014 2"), QStringLiteral("\u2014 3")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored(rows[i], QStringLiteral("name")), SQLiteValue::text(names[i]));
        // Each add takes the first number not yet used, so the codes are 0, 1 and 2, and sorting
        // by code gives the order of adding. That is why names[i] fits rows[i].
        EXPECT_EQ(stored(rows[i], QStringLiteral("code")), SQLiteValue::integer(i));
        EXPECT_EQ(stored(rows[i], QStringLiteral("since")), SQLiteValue::text(today));
        // The time depends on when the add ran, so only its form is checked.
        EXPECT_TRUE(QTime::fromString(stored(rows[i], QStringLiteral("at")).asText(), QStringLiteral("HH:mm:ss")).isValid());
        EXPECT_EQ(stored(rows[i], QStringLiteral("active")), SQLiteValue::integer(0));
        // Not unique: every row takes the first placeholder.
        EXPECT_EQ(stored(rows[i], QStringLiteral("rank")).doubleValue(), 0.0);
        EXPECT_EQ(stored(rows[i], QStringLiteral("note")).kind(), SQLiteValue::Kind::null);
    }
}

TEST(DataBrowserModel, DeleteIsOneTransactionAndARefusalKeepsEverything)
{
    UsEnglishLocale english;
    Shop shop;
    // free could be deleted on its own; it is selected together with held to show that its
    // deletion is undone when the other is refused.
    const RecordPointer free = shop.addCustomer(QStringLiteral("Free"), 1);
    const RecordPointer held = shop.addCustomer(QStringLiteral("Held"), 2);
    const RecordPointer order = shop.session()->create(QStringLiteral("Orders"));
    order->setStoredValue(UUIDStorage::value(held->id()), QStringLiteral("customer"));
    shop.session()->save(order);

    const auto model = browser(shop, QStringLiteral("Customers"));
    model->recount();
    model->setUnlocked(true);
    model->setSelection({free, held});
    EXPECT_EQ(model->countText(), QStringLiteral("2 records \u00B7 2 selected"));
    // The order holds its customer back, and with it the whole deletion.
    model->deleteSelection();
    EXPECT_EQ(shop.session()->count(Query(QStringLiteral("Customers"))), 2);
    EXPECT_EQ(model->selection().size(), 2);
    EXPECT_EQ(model->totalRows(), 2);
    ASSERT_FALSE(shop.workspace->console().isEmpty());
    EXPECT_EQ(shop.workspace->console().last().kind, ConsoleMessage::Kind::error);

    model->setSelection({free});
    // Read after the refused deletion, so that the difference of one belongs to the successful
    // one.
    const qint64 reloads = model->reloadCount();
    model->deleteSelection();
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(model->totalRows(), 1);
    EXPECT_EQ(model->reloadCount(), reloads + 1);
}

TEST(DataBrowserModel, TheLockGuardsAddAndDeleteAndAnotherTableStartsAfresh)
{
    Shop shop;
    const auto model = browser(shop, QStringLiteral("Customers"));
    EXPECT_FALSE(model->canAdd());
    EXPECT_FALSE(model->canDelete());
    EXPECT_EQ(model->lockTitle(), QStringLiteral("Read only"));
    EXPECT_EQ(model->lockSymbol(), QStringLiteral("lock"));
    const qint64 reloads = model->reloadCount();
    model->setUnlocked(true);
    EXPECT_EQ(model->reloadCount(), reloads + 1);
    EXPECT_EQ(model->lockTitle(), QStringLiteral("Editing"));
    EXPECT_TRUE(model->canAdd());
    // An open lock alone does not allow deleting; there must be a selection too.
    EXPECT_FALSE(model->canDelete());
    model->addRecord();
    model->setSelection(customersByCode(shop));
    EXPECT_TRUE(model->canDelete());
    // A search without any rule still counts as finding, which gives the change of table something
    // to reset.
    model->applySearch(SavedSearch(QStringLiteral("Mine"), QStringLiteral("Customers")));
    ASSERT_TRUE(model->finding());

    // Lock, search and selection belong to the table shown, so all three must be gone after this.
    // Carried over, the selection would hold customers while the model shows orders.
    model->setTableName(QStringLiteral("Orders"));
    EXPECT_FALSE(model->isUnlocked());
    EXPECT_FALSE(model->finding());
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(model->totalRows(), 0);
    EXPECT_EQ(model->currentQuery(), Query(QStringLiteral("Orders"), {}, {QueryOrder(QStringLiteral("createdAt"), true)}));
}

TEST(DataBrowserModel, FindingNarrowsTheCountUntilEverythingIsShownAgain)
{
    Shop shop;
    for (int i = 0; i < 4; ++i)
        shop.addCustomer(QStringLiteral("C%1").arg(i), i);
    const auto model = browser(shop, QStringLiteral("Customers"));
    model->recount();
    EXPECT_EQ(model->totalRows(), 4);
    SavedSearch::Block block;
    // Of the codes 0 to 3, two are greater than 1.
    block.rules.append(SavedSearch::Rule(QStringLiteral("code"), QueryOperator::greaterThan, SavedSearch::Value::number(1)));
    const SavedSearch search(QStringLiteral(""), QStringLiteral("Customers"), {block});
    model->applySearch(search);
    EXPECT_EQ(model->currentQuery(), search.query());
    EXPECT_EQ(model->totalRows(), 2);
    model->showEverything();
    EXPECT_EQ(model->totalRows(), 4);
    EXPECT_FALSE(model->finding());
}

TEST(DataBrowserModel, ImportAndExportRaiseTheWorkspaceSheets)
{
    Shop shop;
    TransferState &transfer = shop.workspace->transfer();
    const auto model = browser(shop, QStringLiteral("Customers"));
    model->recount();
    EXPECT_EQ(model->exportHelp(), QStringLiteral("Write this table out as a file."));
    model->startExport();
    EXPECT_TRUE(transfer.isExporting());
    EXPECT_EQ(transfer.transferTable(), QStringLiteral("Customers"));
    EXPECT_TRUE(transfer.exportSelection().isEmpty());
    transfer.setIsExporting(false);

    const RecordPointer one = shop.addCustomer(QStringLiteral("A"), 1);
    model->setSelection({one});
    EXPECT_EQ(model->exportHelp(), QStringLiteral("Write the selection or the whole table out as a file."));
    model->startExport();
    EXPECT_EQ(transfer.exportSelection(), QList<RecordPointer>{one});

    model->startImport();
    EXPECT_TRUE(transfer.isImporting());
    // One customer exists by now, but nothing has made the model count again since the first
    // recount.
    EXPECT_EQ(model->totalRows(), 0);
    const qint64 reloads = model->reloadCount();
    // The row written meanwhile shows once the import sheet has closed.
    transfer.setIsImporting(false);
    EXPECT_EQ(model->totalRows(), 1);
    EXPECT_EQ(model->reloadCount(), reloads + 1);
}

TEST(DataBrowserModel, ACountThatFailsIsShownInsteadOfTheTable)
{
    Shop shop;
    // The database has to be open before the schema changes, so that it is made without the table
    // Later.
    ASSERT_TRUE(shop.session());
    // A table of the edited data model that the development database does not have yet.
    Schema edited = shop.workspace->schema();
    edited.tables.append(tableOf(QStringLiteral("Later"), {field(QStringLiteral("x"), FieldType::text)}));
    shop.workspace->schemaDocument().set(edited);
    const auto model = browser(shop, QStringLiteral("Later"));
    model->recount();
    ASSERT_TRUE(model->loadError());
    EXPECT_FALSE(model->loadError()->isEmpty());

    // Nowhere is missing from the schema as well. Here the add does nothing and leaves no load
    // error, unlike the count of a table that the schema has and the database lacks.
    const auto missing = browser(shop, QStringLiteral("Nowhere"));
    EXPECT_FALSE(missing->tableExists());
    missing->setUnlocked(true);
    missing->addRecord();
    EXPECT_FALSE(missing->loadError());
    EXPECT_EQ(missing->totalRows(), 0);
}
