/*
 * Checks that renaming a table, field, form or variable follows its references through schema,
 * forms, reports, searches, menus, translations and scripts, and leaves lookalike names alone.
 * Most tests start from shop(), an in-memory project planted with near misses such as
 * OrdersArchive and price2, and compare both the returned report or count and the definitions
 * afterwards. Refusal tests compare a Snapshot taken before the call with one taken after it. The
 * text functions that do the rewriting are tested first on their own. Two tests go through save
 * and open, because a rename reaches the disk only with the next save.
 */
#include "Project/BrevastolProject.h"
#include "SchemaFixtures.h"
#include "TestSupport.h"
#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/WindowType.h"
#include "Project/SchemaRename.h"
#include "Reports/ReportDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::TemporaryFolder;

namespace {

// The foreign key field belongs to table B. In customerOrders, for example, Orders holds
// customerId; a customer reaches its orders through "orders", and an order reaches its customer
// through "customer".
Relationship relationship(const QString &name, const QString &a, const QString &b, const QString &fromA,
                          const QString &fromB, const QString &foreignKey)
{
    Relationship r;
    r.id = QStringLiteral("r.") + name;
    r.name = name;
    r.tableA = a;
    r.tableB = b;
    r.nameFromA = fromA;
    r.nameFromB = fromB;
    r.foreignKeyField = foreignKey;
    return r;
}

// Lists and pickers are made as text fields too. What a rename looks at in these tests is the
// binding and the settings, so the kind does not matter.
FormObject object(const QString &name, std::optional<QString> binding = std::nullopt, ObjectSettings settings = {})
{
    return FormObject(QStringLiteral("id.") + name, name, FormObjectKind::textField, 0, 0, 100, 20, Anchors(),
                      std::nullopt, std::nullopt, std::nullopt, std::move(binding), std::nullopt, true, true,
                      std::move(settings));
}

// No title is passed on purpose: such a form takes a new title when it is renamed, while one with
// a title of its own keeps it.
FormDefinition form(const QString &name, std::optional<QString> boundTable, QList<FormObject> objects = {})
{
    FormDefinition definition(name, std::nullopt, WindowType::document, 400, 300, true, std::move(objects));
    definition.boundTable = std::move(boundTable);
    return definition;
}

// Sort ids are built from their paths, so the paths passed for one report should differ.
ReportDefinition report(const QString &name, const QString &table, std::optional<QString> groupPath,
                        const QStringList &sortPaths = {})
{
    QList<ReportSort> sorts;
    for (const QString &path : sortPaths)
        sorts.append(ReportSort(QStringLiteral("s.") + path, path, false));
    return ReportDefinition(name, table, std::nullopt, PaperSize::a4, Orientation::portrait, PageMargins(48, 48, 48, 48),
                            ReportPageLayout::makeContinuous(), std::move(groupPath), sorts, std::nullopt);
}

// Builds a row action that refers to a form by name, which is the reference a form rename has to
// find.
RowAction opening(const QString &formName)
{
    return RowAction(QUuid::createUuid(), RowAction::Kind::new_, std::nullopt, std::nullopt, true, true, formName);
}

// A small shop: customers with orders, orders with lines and with follow-up orders of their
// own, and an archive table whose name begins with the orders table's name.
BrevastolProject shop(const QString &url = QStringLiteral("/nonexistent/Shop.brevastol"))
{
    // The default path need not exist, since the project is put together in memory. Tests that
    // save pass a path in a temporary folder.
    Schema schema;
    schema.tables = {test::table("Customers", {"name", "city"}),
                     test::table("Orders", {"status", "total", "customerId", "parentId"}),
                     test::table("OrdersArchive", {"note"}),
                     test::table("Lines", {"amount", "price", "quantity", "price2", "subtotal", "orderId"})};
    // The sum adds up the amounts of an order's lines and counts only those above 0. It names
    // amount twice, as the field and in the condition, so renaming that field must change both.
    Field sum;
    sum.id = QStringLiteral("f.sum");
    sum.name = QStringLiteral("sum");
    FieldComputation::Aggregate aggregate;
    aggregate.relationship = QStringLiteral("lines");
    aggregate.field = QStringLiteral("amount");
    aggregate.conditions = {FieldComputation::Condition{QStringLiteral("amount"), QStringLiteral(">"),
                                                        FieldComputation::Condition::Value::number(0)}};
    sum.computation = FieldComputation::makeAggregate(aggregate);
    // Index 1 is Orders, and 3 with field 4 below is Lines.subtotal. Reordering the tables or
    // fields above would attach the computations elsewhere.
    schema.tables[1].fields.append(sum);
    // price2 is there as a lookalike: a rename of price must change the first word of the
    // expression and not the last.
    schema.tables[3].fields[4].computation = FieldComputation::makeExpression("price * quantity + price2");
    // followUps joins Orders to itself, so a rename of that table has to change both ends of one
    // relationship.
    schema.relationships = {relationship("customerOrders", "Customers", "Orders", "orders", "customer", "customerId"),
                            relationship("orderLines", "Orders", "Lines", "lines", "order", "orderId"),
                            relationship("followUps", "Orders", "Orders", "followUps", "parent", "parentId")};

    // This list names Orders as its own table, so its column paths start there; "customer.city"
    // then crosses over to Customers.
    ObjectSettings list;
    list.listTable = QStringLiteral("Orders");
    list.reorderField = QStringLiteral("status");
    list.columns = QList<ListColumn>{ListColumn("c1", "total", std::nullopt, 80),
                                     ListColumn("c2", "customer.city", std::nullopt, 80),
                                     ListColumn("c3", "customer.name", std::nullopt, 80)};
    list.rowActions = QList<RowAction>{opening("OrderEntry"), opening("CustomerCard")};
    // The picker has no binding and refers to Customers only through its settings.
    ObjectSettings picker;
    picker.choicesFromTable = QStringLiteral("Customers");
    picker.choicesLabelField = QStringLiteral("name");
    // Without a list table the column is read from the form's bound table. On CustomerCard that is
    // Customers, so this "total" does not mean Orders.total.
    ObjectSettings plainList;
    plainList.columns = QList<ListColumn>{ListColumn("c4", "total", std::nullopt, 80)};
    plainList.rowActions = QList<RowAction>{opening("OrderEntry")};

    QMap<QString, FormDefinition> forms;
    forms.insert("OrderEntry", form("OrderEntry", "Orders",
                                    {object("customerName", "customer.name"), object("statusField", "status"),
                                     object("list", std::nullopt, list), object("picker", std::nullopt, picker)}));
    forms.insert("CustomerCard", form("CustomerCard", "Customers",
                                      {object("nameField", "name"), object("followUps", std::nullopt, plainList)}));
    forms.insert("ArchiveView", form("ArchiveView", "OrdersArchive", {object("noteField", "note")}));
    // The title differs from the form's name, so a later rename of the form must leave it alone.
    forms["CustomerCard"].title = QStringLiteral("Customer details");

    QMap<QString, ReportDefinition> reports;
    // One report groups by a field of its own table and sorts through a relationship, which gives
    // both direct and crossing paths to follow.
    reports.insert("OrdersByStatus", report("OrdersByStatus", "Orders", "status", {"customer.city", "total"}));
    reports.insert("CustomersByCity", report("CustomersByCity", "Customers", "city"));

    QMap<QString, SavedSearch> searches;
    searches.insert("open", SavedSearch("open", "Orders"));
    searches.insert("old", SavedSearch("old", "OrdersArchive"));

    QMap<QString, QString> applicationScripts;
    // The script names Orders in four ways: as a table access to rewrite, as the start of
    // OrdersArchive, inside a string and in a comment. Only the first is rewritten by a table
    // rename.
    applicationScripts.insert("app.onStart.js", "const all = database.Orders.find();\n"
                                                "const old = database.OrdersArchive.find();\n"
                                                "log(\"Orders loaded\"); // Orders\n"
                                                "forms.open(\"OrderEntry\");\n");
    QMap<QString, QString> formScripts;
    // Orders_x is a longer name and must stay. "mydatabase.Orders" is still rewritten, because the
    // text before a match is not examined.
    formScripts.insert("forms/OrderEntry/form.onOpen.js", "database.Orders_x;\nmydatabase.Orders.y;\n"
                                                          "forms.close('OrderEntry');\n");
    // No form of this name is defined; the entry is here because its path and text begin like
    // those of OrderEntry.
    formScripts.insert("forms/OrderEntryOld/form.onOpen.js", "forms.open(\"OrderEntryOld\");\n");
    formScripts.insert("tables/Orders/onValidate.js", "if (!record.status) throw new Error(\"status\");\n");
    formScripts.insert("tables/Orders/onSaved.js", "database.Orders.count();\n");
    formScripts.insert("tables/OrdersArchive/onSaved.js", "log('archived');\n");

    MenuBar menuBar = MenuBar::standard();
    MenuItem item;
    item.id = MenuItem::freshId();
    item.title = QStringLiteral("Orders…");
    item.kind = MenuItemKind::openForm("OrderEntry");
    // The item is appended to the second menu of the standard bar, so it is the last one there,
    // where the form rename test looks for it. Its title is display text and not a reference.
    menuBar.menus[1].items.append(item);

    ProjectSettings settings;
    settings.name = QStringLiteral("Shop");
    return BrevastolProject(url, settings, schema, applicationScripts, forms, formScripts, {}, reports, searches,
                            menuBar, StyleSheet(), QString());
}

// An empty result means nothing was thrown, so a case that should be refused but goes through
// fails the comparison with its message.
QString errorMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QString();
}

// Everything a rename may touch, to prove a refused one touched nothing.
struct Snapshot {
    Schema schema;
    QMap<QString, FormDefinition> forms;
    QMap<QString, ReportDefinition> reports;
    QMap<QString, SavedSearch> searches;
    QMap<QString, QString> applicationScripts;
    QMap<QString, QString> formScripts;
    MenuBar menuBar;
    ProjectTranslations translations;

    // The members are copies, so later changes to the project do not show up in an earlier
    // snapshot.
    explicit Snapshot(const BrevastolProject &p)
        : schema(p.schema), forms(p.forms), reports(p.reports), searches(p.searches),
          applicationScripts(p.applicationScripts), formScripts(p.formScripts), menuBar(p.menuBar),
          translations(p.translations)
    {
    }
    // The generated comparison covers each member. A part added to the struct is compared without
    // further work once the constructor copies it.
    bool operator==(const Snapshot &) const = default;
};

} // namespace

// --- The shared machinery

TEST(SchemaRenameTest, SummaryCountsChangesAndListsAtMostThreeMentions)
{
    // A report has two lists: what was rewritten, and where a script mentions the name without a
    // rewrite. The summary chooses between singular and plural for each list separately.
    SchemaRename::Report report;
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(report.summary("a", "b"), QStringLiteral("Renamed “a” to “b” — nothing else named it."));

    report.changed = {"the table"};
    report.toCheck = {"app.onStart.js:1"};
    EXPECT_FALSE(report.isEmpty());
    EXPECT_EQ(report.summary("a", "b"),
              QStringLiteral("Renamed “a” to “b” and updated 1 reference. 1 more mentions it in a script, where a "
                             "rewrite would have been a guess: app.onStart.js:1"));

    report.changed = {"x", "y", "z"};
    report.toCheck = {"a.js:1", "b.js:2", "c.js:3"};
    EXPECT_EQ(report.summary("Orders", "Invoices"),
              QStringLiteral("Renamed “Orders” to “Invoices” and updated 3 references. 3 more mention it in a script, "
                             "where a rewrite would have been a guess: a.js:1, b.js:2, c.js:3"));
    // Five mentions are now listed, but the text names the first three and ends in an ellipsis.
    report.toCheck << "d.js:4" << "e.js:5";
    EXPECT_TRUE(report.summary("Orders", "Invoices").endsWith(QStringLiteral("a.js:1, b.js:2, c.js:3, …")));

    EXPECT_EQ(SchemaRename::Report::fromJson(report.toJson()), report);
    // A value of the wrong type is read as an empty list and not as an error, so the result equals
    // a fresh report.
    EXPECT_EQ(SchemaRename::Report::fromJson(QJsonObject{{"changed", 3}}), SchemaRename::Report());
}

TEST(SchemaRenameTest, NameRuleTakesLettersAndNumbersOfAnyScript)
{
    // A name may start with a digit or be a single underscore. The last example carries combining
    // accents, which count as part of their letters.
    for (const char *good : {"Bestellungen_2024", "Aufträge", "2024", "_", "Заказы", "注文", "e\u0301t\u0301e"})
        EXPECT_TRUE(SchemaRename::isAcceptableName(QString::fromUtf8(good))) << good;
    // The empty name, punctuation, a dollar sign and a no-break space are refused; the last looks
    // like a space but is a different character.
    for (const char *bad : {"", "order lines", "Bestellungen!", "a-b", "a.b", "$a", "a\u00a0b"})
        EXPECT_FALSE(SchemaRename::isAcceptableName(QString::fromUtf8(bad))) << bad;
    // The fraction sign is a number character in Unicode though not a digit, and the rule accepts
    // it.
    EXPECT_TRUE(SchemaRename::isIdentifierCharacter(QStringLiteral("½")));
    // This letter takes two UTF-16 units, so the function receives a string; a single QChar could
    // not hold it.
    EXPECT_TRUE(SchemaRename::isIdentifierCharacter(QString::fromUcs4(U"\U0001D400")));
    EXPECT_FALSE(SchemaRename::isIdentifierCharacter(QStringLiteral("😀")));
}

TEST(SchemaRenameTest, QualifiedRewriteStopsWhereTheNameGoesOn)
{
    // A match counts only if the name ends there. In "database.Orders2" the digit continues the
    // name, so nothing happens, while "$" and "-" are not name characters and end it.
    const struct {
        const char *text;
        const char *expected;
        qsizetype count;
    } cases[] = {
        {"database.Orders.find(); database.Orders;", "database.Invoices.find(); database.Invoices;", 2},
        {"database.Orders2 database.OrdersArchive database.Orders_x", "database.Orders2 database.OrdersArchive "
                                                                      "database.Orders_x", 0},
        {"mydatabase.Orders.x", "mydatabase.Invoices.x", 1},
        {"x = database.Orders", "x = database.Invoices", 1},
        {"database.Orders$ database.Orders-1", "database.Invoices$ database.Invoices-1", 2},
        // A combining accent belongs to the last letter, so the name goes on.
        {"database.Orders\u0301 database.Ordersé", "database.Orders\u0301 database.Ordersé", 0},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        // The call returns the new text together with the number of replacements, which is the
        // number shown in brackets in a rename report.
        const auto [text, count] = BrevastolProject::rewriting(QString::fromUtf8(c.text), "database.Orders",
                                                               "database.Invoices");
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    // An empty search text would match at every position, so it leaves the text alone and counts
    // nothing.
    EXPECT_EQ(BrevastolProject::rewriting("abc", "", "x"), std::make_pair(QString("abc"), qsizetype(0)));
}

TEST(SchemaRenameTest, WholeWordLinesCountEveryMentionStringsAndCommentsIncluded)
{
    EXPECT_EQ(BrevastolProject::wholeWordLines("Orders", "let Orders = 1;\nOrdersList; $Orders; Orders.x"),
              (QList<int>{1, 2, 2}));
    EXPECT_EQ(BrevastolProject::wholeWordLines("Orders", "a\n\"Orders\" // Orders\n/* Orders */ xOrders Orders1"),
              (QList<int>{2, 2, 3}));
    EXPECT_EQ(BrevastolProject::wholeWordLines("Orders", "a\r\nb\r\nOrders"), (QList<int>{3}));
    // Accented letters and combining accents on either side belong to a word, so none of these
    // three is a mention.
    EXPECT_EQ(BrevastolProject::wholeWordLines("Orders", "éOrders e\u0301Orders Orders\u0301"), QList<int>());
    // Each half touches a letter of the other, so neither stands alone.
    EXPECT_EQ(BrevastolProject::wholeWordLines("Orders", "OrdersOrders"), QList<int>());
    EXPECT_EQ(BrevastolProject::wholeWordLines("", "text"), QList<int>());
}

TEST(SchemaRenameTest, WholeWordRewriteAndPathSteps)
{
    // Here both sides of a match are checked, unlike in the qualified rewrite, which looks only at
    // what follows.
    EXPECT_EQ(BrevastolProject::rewriteWholeWord("price * quantity + price2", "price", "cost"),
              QStringLiteral("cost * quantity + price2"));
    EXPECT_EQ(BrevastolProject::rewriteWholeWord("OrdersOrders", "Orders", "Invoices"), QStringLiteral("OrdersOrders"));
    // A dot is no name character, so the word after it counts as whole and "record.price" is
    // changed too.
    EXPECT_EQ(BrevastolProject::rewriteWholeWord("record.price+price", "price", "cost"),
              QStringLiteral("record.cost+cost"));

    EXPECT_EQ(BrevastolProject::rewriteLastStep("customer.name", "fullName"), QStringLiteral("customer.fullName"));
    EXPECT_EQ(BrevastolProject::rewriteLastStep("", "fullName"), QString());
    // Empty steps between dots are dropped, so "a..b" has the steps a and b, and replacing the
    // last one gives "a.c".
    EXPECT_EQ(BrevastolProject::rewriteLastStep("a..b", "c"), QStringLiteral("a.c"));
    EXPECT_EQ(BrevastolProject::rewriteFirstStep("customer.city", "client"), QStringLiteral("client.city"));
    // A leading dot is skipped for the same reason, and a path of nothing but dots has no first
    // step.
    EXPECT_EQ(BrevastolProject::firstStep(".total"), QStringLiteral("total"));
    EXPECT_EQ(BrevastolProject::firstStep(".."), QString());
}

// --- Tables

TEST(ProjectRenameTest, TableRenameReachesEveryDefinitionAndLeavesLookalikes)
{
    BrevastolProject project = shop();
    // Copies are kept because the menu bar and the translations must come out of a table rename
    // unchanged.
    const MenuBar menuBar = project.menuBar;
    const ProjectTranslations translations = project.translations;
    const SchemaRename::Report report = project.renameTable("Orders", "Invoices");

    // The list follows the order of the work: schema, forms, reports, searches, then scripts with
    // their number of replacements. followUps appears twice because both of its ends were Orders,
    // and the last script is already listed under its new path.
    EXPECT_EQ(report.changed,
              (QStringList{"the table", "relationship “customerOrders”", "relationship “orderLines”",
                           "relationship “followUps”", "relationship “followUps”", "“OrderEntry” ▸ list",
                           "window “OrderEntry”", "report “OrdersByStatus”", "saved search “open”",
                           "app.onStart.js (1)", "forms/OrderEntry/form.onOpen.js (1)",
                           "tables/Invoices/onSaved.js (1)"}));
    // The quoted name and the comment on line 3 are left for the developer.
    EXPECT_EQ(report.toCheck, (QStringList{"app.onStart.js:3", "app.onStart.js:3"}));

    EXPECT_TRUE(project.schema.table("Invoices"));
    EXPECT_FALSE(project.schema.table("Orders"));
    // OrdersArchive begins with the old name, so it would go wrong if names were compared by their
    // beginning.
    EXPECT_TRUE(project.schema.table("OrdersArchive"));
    EXPECT_EQ(project.schema.relationships[0].tableB, QStringLiteral("Invoices"));
    EXPECT_EQ(project.schema.relationships[2].tableA, QStringLiteral("Invoices"));
    EXPECT_EQ(project.schema.relationships[2].tableB, QStringLiteral("Invoices"));
    EXPECT_EQ(project.forms["OrderEntry"].boundTable, QStringLiteral("Invoices"));
    EXPECT_EQ(project.forms["OrderEntry"].objects[2].settings.listTable, QStringLiteral("Invoices"));
    EXPECT_EQ(project.forms["ArchiveView"].boundTable, QStringLiteral("OrdersArchive"));
    EXPECT_EQ(project.reports["OrdersByStatus"].table, QStringLiteral("Invoices"));
    EXPECT_EQ(project.searches["open"].table, QStringLiteral("Invoices"));
    EXPECT_EQ(project.searches["old"].table, QStringLiteral("OrdersArchive"));

    // The first line is changed and the second is not, because "Archive" continues the name. The
    // string and the comment are left for a person to judge.
    EXPECT_EQ(project.applicationScripts["app.onStart.js"],
              QStringLiteral("const all = database.Invoices.find();\nconst old = database.OrdersArchive.find();\n"
                             "log(\"Orders loaded\"); // Orders\nforms.open(\"OrderEntry\");\n"));
    // The same two rules meet here: Orders_x is a longer name, while the access through mydatabase
    // matches.
    EXPECT_EQ(project.formScripts["forms/OrderEntry/form.onOpen.js"],
              QStringLiteral("database.Orders_x;\nmydatabase.Invoices.y;\nforms.close('OrderEntry');\n"));

    // The table's event scripts go with it; the archive's stay where they are.
    EXPECT_EQ(project.formScripts.keys(),
              (QStringList{"forms/OrderEntry/form.onOpen.js", "forms/OrderEntryOld/form.onOpen.js",
                           "tables/Invoices/onSaved.js", "tables/Invoices/onValidate.js",
                           "tables/OrdersArchive/onSaved.js"}));
    // This script moved with the table's folder, but its text never named the table and so is not
    // listed as changed.
    EXPECT_EQ(project.formScripts["tables/Invoices/onValidate.js"],
              QStringLiteral("if (!record.status) throw new Error(\"status\");\n"));

    // Paths relative to the table keep their texts; the menu bar and the translations too.
    EXPECT_EQ(project.forms["OrderEntry"].objects[0].binding, QStringLiteral("customer.name"));
    EXPECT_EQ(project.reports["OrdersByStatus"].groupPath, QStringLiteral("status"));
    EXPECT_EQ(project.menuBar, menuBar);
    EXPECT_EQ(project.translations, translations);
}

// Giving the same name twice is settled before the table is looked up. That is why even "Nowhere",
// which does not exist, gives an empty report and no error.
TEST(ProjectRenameTest, TableRenameToItsOwnNameDoesNothing)
{
    BrevastolProject project = shop();
    const Snapshot before(project);
    EXPECT_TRUE(project.renameTable("Orders", "Orders").isEmpty());
    EXPECT_TRUE(project.renameTable("Nowhere", "Nowhere").isEmpty());
    EXPECT_TRUE(Snapshot(project) == before);
}

TEST(ProjectRenameTest, TableRenameRefusalsChangeNothing)
{
    const QString nameRule = QStringLiteral("A table's name is used in code, so it can only contain letters, digits "
                                            "and underscores — “orderLines”, not “order lines”.");
    // The cases cover an unknown table, a taken name, a name with characters that code cannot use,
    // and a word that scripts already use on database.
    const struct {
        const char *from;
        const char *to;
        QString message;
    } cases[] = {
        {"Nowhere", "Elsewhere", QStringLiteral("There is no table called “Nowhere”.")},
        {"Orders", "Customers",
         QStringLiteral("There is already a table called “Customers”. Give the new one another name.")},
        {"Orders", "order lines", nameRule},
        {"Orders", "", nameRule},
        {"Orders", "Bestellungen!", nameRule},
        {"Orders", "transaction",
         QStringLiteral("A table cannot be called “transaction”: database.transaction already means something else, "
                        "so this one could never be reached from a script.")},
    };
    for (const auto &c : cases) {
        // Each case gets a project of its own, so a rename that went through by mistake cannot
        // affect the next one.
        BrevastolProject project = shop();
        const Snapshot before(project);
        EXPECT_EQ(errorMessage([&] { project.renameTable(QString::fromUtf8(c.from), QString::fromUtf8(c.to)); }),
                  c.message)
            << c.to;
        EXPECT_TRUE(Snapshot(project) == before) << c.to;
    }
    // "orders" differs from "Orders" only in case and is accepted, so it does not count as the
    // name already taken.
    for (const char *good : {"Bestellungen_2024", "Aufträge", "orders"}) {
        BrevastolProject project = shop();
        EXPECT_NO_THROW(project.renameTable("Orders", QString::fromUtf8(good))) << good;
    }
}

TEST(ProjectRenameTest, RenamedTableKeepsItsEventScriptsOnDisk)
{
    TemporaryFolder folder;
    const QString url = folder.filePath("Shop.brevastol");
    // A real project folder is created first and then given the shop's schema and scripts, because
    // shop() builds its project only in memory.
    BrevastolProject created = BrevastolProject::create(url, "Shop", "com.example.Shop");
    BrevastolProject fixture = shop(url);
    created.schema = fixture.schema;
    created.formScripts = fixture.formScripts;
    created.save();

    BrevastolProject project = BrevastolProject::open(url);
    project.renameTable("Orders", "Invoices");
    // The rename has changed the maps but not the disk, so the old folder must still be there
    // until save.
    EXPECT_TRUE(QFileInfo::exists(url + "/tables/Orders/onValidate.js"));
    project.save();

    // Saving removes the old folder as a whole. If it stayed, the next open could read the event
    // scripts of a table that no longer exists.
    EXPECT_FALSE(QFileInfo::exists(url + "/tables/Orders"));
    QFile validation(url + "/tables/Invoices/onValidate.js");
    ASSERT_TRUE(validation.open(QIODevice::ReadOnly));
    EXPECT_EQ(validation.readAll(), QByteArray("if (!record.status) throw new Error(\"status\");\n"));
    // The archive's folder begins with the same name and must survive that removal.
    EXPECT_TRUE(QFileInfo::exists(url + "/tables/OrdersArchive/onSaved.js"));

    const BrevastolProject reopened = BrevastolProject::open(url);
    // Opening again proves that the rewritten text was saved, not only that the file moved: the
    // script now counts Invoices.
    EXPECT_EQ(reopened.formScripts.value("tables/Invoices/onSaved.js"), QStringLiteral("database.Invoices.count();\n"));
    EXPECT_TRUE(reopened.schema.table("Invoices"));
}

// --- Fields

TEST(ProjectRenameTest, FieldRenameFollowsPathsThatReachTheTable)
{
    BrevastolProject project = shop();
    const SchemaRename::Report report = project.renameField("name", "Customers", "fullName");
    // The field is found in four ways: bound directly on a Customers form, through "customer" from
    // a form on Orders, in a column of a list on Orders, and as the label of a picker.
    // CustomerCard comes first because forms are visited in key order.
    EXPECT_EQ(report.changed, (QStringList{"the field", "“CustomerCard” ▸ nameField", "“OrderEntry” ▸ customerName",
                                           "“OrderEntry” ▸ list", "“OrderEntry” ▸ picker"}));
    EXPECT_TRUE(report.toCheck.isEmpty());
    const FormDefinition &entry = project.forms["OrderEntry"];
    EXPECT_EQ(entry.objects[0].binding, QStringLiteral("customer.fullName"));
    // The third column is "customer.name". Its first step stays and only the last is replaced.
    EXPECT_EQ((*entry.objects[2].settings.columns)[2].path, QStringLiteral("customer.fullName"));
    EXPECT_EQ(entry.objects[3].settings.choicesLabelField, QStringLiteral("fullName"));
    EXPECT_EQ(project.forms["CustomerCard"].objects[0].binding, QStringLiteral("fullName"));
}

TEST(ProjectRenameTest, FieldRenameOfTheBoundTableLeavesOtherTablesPaths)
{
    BrevastolProject project = shop();
    // A field of Orders called city would not be customer.city.
    project.schema.tables[1].fields.append(test::table("x", {"city"}).fields.front());
    // "customer.city" starts at Orders but ends at a field of Customers. It must stay although
    // Orders has a city too, so a path is followed through its relationships and not compared by
    // its last word.
    SchemaRename::Report report = project.renameField("city", "Orders", "town");
    EXPECT_EQ(report.changed, QStringList{"the field"});
    EXPECT_EQ((*project.forms["OrderEntry"].objects[2].settings.columns)[1].path, QStringLiteral("customer.city"));

    // Only the first step of a report's paths is compared.
    report = project.renameField("city", "Customers", "town");
    EXPECT_EQ(report.changed, (QStringList{"the field", "“OrderEntry” ▸ list", "report “CustomersByCity”"}));
    // Customers is the report's own table, so the plain path "city" means the renamed field.
    EXPECT_EQ(project.reports["CustomersByCity"].groupPath, QStringLiteral("town"));
    EXPECT_EQ(project.reports["OrdersByStatus"].sorts[0].path, QStringLiteral("customer.city"));
}

TEST(ProjectRenameTest, FieldRenameOfOrdersReachesListsReportsAggregatesAndForeignKeys)
{
    // One project is used for all the renames below, so each starts from the names the previous
    // one left.
    BrevastolProject project = shop();
    SchemaRename::Report report = project.renameField("total", "Orders", "grandTotal");
    // A column without a list table of its own follows the form's bound table (Customers).
    EXPECT_EQ(report.changed, (QStringList{"the field", "“OrderEntry” ▸ list", "report “OrdersByStatus”"}));
    EXPECT_EQ((*project.forms["OrderEntry"].objects[2].settings.columns)[0].path, QStringLiteral("grandTotal"));
    // The path "total" on CustomerCard is read from Customers, which has no such field, so it must
    // not follow the one in Orders.
    EXPECT_EQ((*project.forms["CustomerCard"].objects[1].settings.columns)[0].path, QStringLiteral("total"));
    EXPECT_EQ(project.reports["OrdersByStatus"].sorts[1].path, QStringLiteral("grandTotal"));

    report = project.renameField("status", "Orders", "state");
    // The list is named here because of its reorder field, although none of its columns shows the
    // status.
    EXPECT_EQ(report.changed, (QStringList{"the field", "“OrderEntry” ▸ statusField", "“OrderEntry” ▸ list",
                                           "report “OrdersByStatus”"}));
    // The setting is a plain field name of the list's own table, so it follows the rename like a
    // one-step path.
    EXPECT_EQ(project.forms["OrderEntry"].objects[2].settings.reorderField, QStringLiteral("state"));
    EXPECT_EQ(project.reports["OrdersByStatus"].groupPath, QStringLiteral("state"));
    // Scripts are never rewritten by a field rename, only pointed out.
    EXPECT_EQ(report.toCheck, (QStringList{"tables/Orders/onValidate.js:1", "tables/Orders/onValidate.js:1"}));
    EXPECT_EQ(project.formScripts["tables/Orders/onValidate.js"],
              QStringLiteral("if (!record.status) throw new Error(\"status\");\n"));

    // The foreign key field belongs to Orders, the B side, so renaming it there has to reach
    // customerOrders. Otherwise the relationship would name a field that no longer exists.
    report = project.renameField("customerId", "Orders", "clientId");
    EXPECT_EQ(report.changed, (QStringList{"the field", "relationship “customerOrders”"}));
    EXPECT_EQ(project.schema.relationships[0].foreignKeyField, QStringLiteral("clientId"));

    // The sum over an order's lines follows the amount field of Lines.
    report = project.renameField("amount", "Lines", "netAmount");
    EXPECT_EQ(report.changed, (QStringList{"the field", "computed field “sum”"}));
    // The sum is a field of Orders, but what it adds up lies in Lines, reached through the "lines"
    // relationship.
    const auto aggregate = project.schema.table("Orders")->field("sum")->computation->aggregate();
    ASSERT_TRUE(aggregate);
    EXPECT_EQ(aggregate->field, QStringLiteral("netAmount"));
    // The condition is checked separately from the field, because either could be missed on its
    // own.
    EXPECT_EQ(aggregate->conditions[0].path, QStringLiteral("netAmount"));

    // The expression names fields of its own table as whole words, so "price * quantity + price2"
    // changes only at the start.
    report = project.renameField("price", "Lines", "cost");
    EXPECT_EQ(report.changed, (QStringList{"the field", "computed field “subtotal”"}));
    EXPECT_EQ(project.schema.table("Lines")->field("subtotal")->computation->expression(),
              QStringLiteral("cost * quantity + price2"));
}

TEST(ProjectRenameTest, FieldRenameReachesWhatReportBandsPrint)
{
    BrevastolProject project = shop();
    // Builds a report object with a value path and, for a chart, a second path for its categories.
    const auto printed = [](const QString &name, ReportObjectKind kind, std::optional<QString> binding,
                            std::optional<QString> category = std::nullopt) {
        ReportObject object;
        object.id = QStringLiteral("o.") + name;
        object.name = name;
        object.kind = kind;
        object.binding = std::move(binding);
        object.categoryPath = std::move(category);
        return object;
    };
    ReportDefinition orders = report("OrderList", "Orders", std::nullopt);
    // A new report already has its bands, so the objects are put into the existing detail band and
    // the others stay as they are.
    for (ReportBand &band : orders.bands) {
        if (band.kind == BandKind::detail)
            band.objects = {printed("customer", ReportObjectKind::field, "customer.name"),
                            printed("chart", ReportObjectKind::chart, "total", "customer.name"),
                            printed("own", ReportObjectKind::field, "status")};
    }
    project.reports.insert("OrderList", orders);

    // Orders is the report's table and the field belongs to Customers, so only paths that cross
    // over through "customer" may change.
    const SchemaRename::Report report = project.renameField("name", "Customers", "fullName");

    EXPECT_TRUE(report.changed.contains(QStringLiteral("report “OrderList”")));
    const QList<ReportObject> detail = project.reports["OrderList"].band(BandKind::detail)->objects;
    EXPECT_EQ(detail[0].binding, QStringLiteral("customer.fullName"));
    // "total" and "status" are fields of Orders and must stay as they are, even though the chart
    // they share a band with is changed.
    EXPECT_EQ(detail[1].binding, QStringLiteral("total"));
    // The chart's category path is followed apart from its binding: here the category changes and
    // the binding does not.
    EXPECT_EQ(detail[1].categoryPath, QStringLiteral("customer.fullName"));
    EXPECT_EQ(detail[2].binding, QStringLiteral("status"));
}

TEST(ProjectRenameTest, FieldRenameRefusalsChangeNothing)
{
    // A new name may clash with a field or with a relationship seen from either end. For Orders,
    // "customer" is the name from the B side and "followUps" one from the A side. "save" and
    // "createdAt" are refused because records already use them.
    const struct {
        const char *field;
        const char *table;
        const char *to;
        QString message;
    } cases[] = {
        {"name", "Nowhere", "x", QStringLiteral("There is no table called “Nowhere”.")},
        {"nothing", "Customers", "x", QStringLiteral("“Customers” has no field called “nothing”.")},
        {"name", "Customers", "city",
         QStringLiteral("“Customers” already has something called “city”. Relationship and field names share one "
                        "namespace, because that is what a record's properties are.")},
        {"status", "Orders", "customer",
         QStringLiteral("“Orders” already has something called “customer”. Relationship and field names share one "
                        "namespace, because that is what a record's properties are.")},
        {"status", "Orders", "followUps",
         QStringLiteral("“Orders” already has something called “followUps”. Relationship and field names share one "
                        "namespace, because that is what a record's properties are.")},
        {"status", "Orders", "save",
         QStringLiteral("A field cannot be called “save”: record.save already means something else, so this one "
                        "could never be reached from a script.")},
        {"status", "Orders", "createdAt",
         QStringLiteral("A field cannot be called “createdAt”: record.createdAt already means something else, so "
                        "this one could never be reached from a script.")},
    };
    for (const auto &c : cases) {
        // A fresh project per case keeps the cases independent and lets the snapshot prove that
        // the refusal came before the first change.
        BrevastolProject project = shop();
        const Snapshot before(project);
        EXPECT_EQ(errorMessage([&] { project.renameField(c.field, c.table, c.to); }), c.message) << c.to;
        EXPECT_TRUE(Snapshot(project) == before) << c.to;
    }
    // No character rule of its own, and a change of case is a new name.
    BrevastolProject project = shop();
    EXPECT_NO_THROW(project.renameField("status", "Orders", "Status"));
    // This relies on the line above having made "Status" the current name; the same name again
    // gives an empty report.
    EXPECT_TRUE(project.renameField("Status", "Orders", "Status").isEmpty());
}

// --- Forms

TEST(ProjectRenameTest, FormRenameMovesScriptsAndCountsEveryReference)
{
    BrevastolProject project = shop();
    // The translation is stored under a key that contains the form's name, so it would be lost to
    // the form if the key were not moved along.
    project.translations.set(ProjectTranslations::Entry{"Orders…", "Aufträge…", ProjectTranslations::Provenance::manual},
                             RuntimeText::Language::german, "forms/OrderEntry.title");
    // The first three calls count, with the one already in the script making four. The last three
    // do not: one has a longer name, one has a space after the bracket and one uses backticks.
    // With one call in the form's own script, two row actions and one menu item, the sum is 4 + 1
    // + 2 + 1 = 8.
    project.applicationScripts["app.onStart.js"] +=
        "forms.open('OrderEntry', record);\nforms.isOpen(\"OrderEntry\");\nforms.window(\"OrderEntry\").x;\n"
        "forms.open(\"OrderEntryOld\");\nforms.open( \"OrderEntry\");\nforms.bringToFront(`OrderEntry`);\n";

    // Scripts: 4 in app.onStart.js and one in the form's own script; row actions: 2; menu: 1.
    EXPECT_EQ(project.renameForm("OrderEntry", "Invoices"), 8);

    // Both the key in the map and the name inside the form have to change; the next line checks
    // the second.
    EXPECT_FALSE(project.forms.contains("OrderEntry"));
    EXPECT_EQ(project.forms["Invoices"].name, QStringLiteral("Invoices"));
    // The form was made without a title, so its title follows the new name.
    EXPECT_EQ(project.forms["Invoices"].title, QStringLiteral("Invoices"));
    // Only the folder of this very form moves. The scripts of OrderEntryOld and of the tables keep
    // their paths.
    EXPECT_EQ(project.formScripts.keys(),
              (QStringList{"forms/Invoices/form.onOpen.js", "forms/OrderEntryOld/form.onOpen.js",
                           "tables/Orders/onSaved.js", "tables/Orders/onValidate.js",
                           "tables/OrdersArchive/onSaved.js"}));
    EXPECT_EQ(project.formScripts["forms/Invoices/form.onOpen.js"],
              QStringLiteral("database.Orders_x;\nmydatabase.Orders.y;\nforms.close('Invoices');\n"));
    EXPECT_EQ(project.formScripts["forms/OrderEntryOld/form.onOpen.js"], QStringLiteral("forms.open(\"OrderEntryOld\");\n"));
    // These three lines must come out exactly as they went in.
    EXPECT_TRUE(project.applicationScripts["app.onStart.js"].contains(
        "forms.open(\"OrderEntryOld\");\nforms.open( \"OrderEntry\");\nforms.bringToFront(`OrderEntry`);"));
    // The renamed form opens itself from its own list, so even references inside it are rewritten.
    // The second action names another form and stays.
    EXPECT_EQ((*project.forms["Invoices"].objects[2].settings.rowActions)[0].formName, QStringLiteral("Invoices"));
    EXPECT_EQ((*project.forms["Invoices"].objects[2].settings.rowActions)[1].formName, QStringLiteral("CustomerCard"));
    EXPECT_EQ(project.menuBar.menus[1].items.back().kind, MenuItemKind::openForm("Invoices"));
    // The entry is found under the new key and, on the next line, no longer under the old one.
    EXPECT_TRUE(project.translations.entry(RuntimeText::Language::german, "forms/Invoices.title"));
    EXPECT_FALSE(project.translations.entry(RuntimeText::Language::german, "forms/OrderEntry.title"));

    // A title of its own stays; a form named nowhere else counts nothing.
    EXPECT_EQ(project.renameForm("CustomerCard", "Clients"), 1);
    // The one reference counted for this form was the row action in the list of the form renamed
    // first.
    EXPECT_EQ(project.forms["Clients"].title, QStringLiteral("Customer details"));
    EXPECT_EQ(project.renameForm("ArchiveView", "Archive"), 0);
    // Renaming a form to its present name counts nothing and raises no error.
    EXPECT_EQ(project.renameForm("Archive", "Archive"), 0);
}

TEST(ProjectRenameTest, FormRenameRefusalsChangeNothing)
{
    const QString nameRule = QStringLiteral("A form's name is used in code, so it can only contain letters, digits "
                                            "and underscores — “CustomerDetail”, not “Customer detail”.");
    // An unknown form, a taken name and the character rule each have their own message; an empty
    // name falls under the character rule.
    const struct {
        const char *from;
        const char *to;
        QString message;
    } cases[] = {
        {"Nowhere", "Elsewhere", QStringLiteral("There is no form called “Nowhere”.")},
        {"OrderEntry", "CustomerCard", QStringLiteral("There is already a form called “CustomerCard”.")},
        {"OrderEntry", "Customer detail", nameRule},
        {"OrderEntry", "", nameRule},
    };
    for (const auto &c : cases) {
        BrevastolProject project = shop();
        const Snapshot before(project);
        EXPECT_EQ(errorMessage([&] { project.renameForm(c.from, c.to); }), c.message) << c.to;
        EXPECT_TRUE(Snapshot(project) == before) << c.to;
    }
    // Form names are not checked against the names scripts reserve, and case counts.
    BrevastolProject project = shop();
    // A table may not be called "transaction", but a form may, since the reserved words are not
    // checked for forms.
    EXPECT_NO_THROW(project.renameForm("OrderEntry", "transaction"));
    // This starts from the name given one line above. A change of case alone counts as a new name
    // and not as a clash.
    EXPECT_NO_THROW(project.renameForm("transaction", "Transaction"));
}

TEST(ProjectRenameTest, FormRenameReachesDiskOnlyWhenSaved)
{
    TemporaryFolder folder;
    const QString url = folder.filePath("Shop.brevastol");
    BrevastolProject created = BrevastolProject::create(url, "Shop", "com.example.Shop");
    const BrevastolProject fixture = shop(url);
    // Replacing the whole map also drops the Start form that create added, so only the shop's
    // forms are saved.
    created.forms = fixture.forms;
    created.formScripts = fixture.formScripts;
    created.save();

    BrevastolProject project = BrevastolProject::open(url);
    project.renameForm("OrderEntry", "Invoices");
    // Before the save the disk still shows the old folder and has no new one, so a rename that is
    // not saved leaves the stored project whole.
    EXPECT_TRUE(QFileInfo::exists(url + "/forms/OrderEntry/form.json"));
    EXPECT_FALSE(QFileInfo::exists(url + "/forms/Invoices"));
    project.save();
    // The save writes the form under its new name and takes the old folder away; otherwise the
    // form would be there twice at the next open.
    EXPECT_FALSE(QFileInfo::exists(url + "/forms/OrderEntry"));
    EXPECT_TRUE(QFileInfo::exists(url + "/forms/Invoices/form.json"));
    // The script has to arrive beside the form's definition, because both lie in the folder named
    // after the form.
    EXPECT_TRUE(QFileInfo::exists(url + "/forms/Invoices/form.onOpen.js"));
}

// --- Variables

TEST(ProjectRenameTest, ApplicationVariableRenameRewritesEveryScript)
{
    BrevastolProject project = shop();
    // Declaring the variable makes the rename change the settings as well as the scripts.
    project.settings.setVariables({VariableDeclaration(QUuid::createUuid(), "signedInPerson", VariableKind::text)});
    // signedInPersonName begins with the variable's name and must not be changed.
    project.applicationScripts["app.onStart.js"] =
        "application.variable.signedInPerson = 1;\nlog(application.variable.signedInPersonName);\n";
    // The second argument is the bare word without its "application.variable." prefix. It could be
    // a local name, so only the qualified access is rewritten.
    project.formScripts["forms/OrderEntry/form.onOpen.js"] = "x(application.variable.signedInPerson, signedInPerson)";

    SchemaRename::Report report = project.renameApplicationVariable("signedInPerson", "currentPerson");
    EXPECT_EQ(report.changed,
              (QStringList{"Application → Variables", "app.onStart.js (1)", "forms/OrderEntry/form.onOpen.js (1)"}));
    // The bare word is still in the script, yet nothing is listed: this rename does not point out
    // loose mentions as a table rename does.
    EXPECT_TRUE(report.toCheck.isEmpty());
    EXPECT_EQ(project.settings.variables().front().name, QStringLiteral("currentPerson"));
    EXPECT_EQ(project.applicationScripts["app.onStart.js"],
              QStringLiteral("application.variable.currentPerson = 1;\nlog(application.variable.signedInPersonName);\n"));
    EXPECT_EQ(project.formScripts["forms/OrderEntry/form.onOpen.js"],
              QStringLiteral("x(application.variable.currentPerson, signedInPerson)"));

    // Undeclared: scripts are still rewritten.
    project.applicationScripts["app.onStart.js"] = "application.variable.other;";
    report = project.renameApplicationVariable("other", "another");
    // Nothing was declared under this name, so the settings entry is missing from the list and
    // only the script is reported.
    EXPECT_EQ(report.changed, QStringList{"app.onStart.js (1)"});

    // An empty name on either side gives an empty report and leaves the scripts as they are.
    const QMap<QString, QString> before = project.applicationScripts;
    EXPECT_TRUE(project.renameApplicationVariable("", "x").isEmpty());
    EXPECT_TRUE(project.renameApplicationVariable("another", "").isEmpty());
    EXPECT_EQ(project.applicationScripts, before);
}

TEST(ProjectRenameTest, FormVariableRenameStaysWithItsForm)
{
    BrevastolProject project = shop();
    // The variable belongs to this form, so the name "filter" may be used by other forms with a
    // different meaning.
    project.forms["OrderEntry"].variables =
        QList<VariableDeclaration>{VariableDeclaration(QUuid::createUuid(), "filter", VariableKind::text)};
    // Within a form's own script the variable is reached through "form.variable"; filterText is
    // the longer lookalike that must stay.
    project.formScripts["forms/OrderEntry/form.onOpen.js"] = "form.variable.filter = form.variable.filterText;";
    project.formScripts["forms/CustomerCard/form.onOpen.js"] = "form.variable.filter = 2;";
    // From outside, the variable is reached through the form's window. The three calls cover both
    // quote styles and a second form whose variable has the same name.
    project.applicationScripts["app.onStart.js"] =
        "forms.window('OrderEntry').variable.filter;\nforms.window(\"OrderEntry\").variable.filter;\n"
        "forms.window(\"CustomerCard\").variable.filter;\n";

    const SchemaRename::Report report = project.renameFormVariable("OrderEntry", "filter", "search");
    // app.onStart.js is listed twice with one replacement each, because the two quote styles are
    // reported separately and not added up to 2.
    EXPECT_EQ(report.changed, (QStringList{"OrderEntry → Variables", "forms/OrderEntry/form.onOpen.js (1)",
                                           "app.onStart.js (1)", "app.onStart.js (1)"}));
    EXPECT_TRUE(report.toCheck.isEmpty());
    EXPECT_EQ(project.forms["OrderEntry"].variables->front().name, QStringLiteral("search"));
    EXPECT_EQ(project.formScripts["forms/OrderEntry/form.onOpen.js"],
              QStringLiteral("form.variable.search = form.variable.filterText;"));
    // "form.variable.filter" means another variable in this script, since "form" is CustomerCard
    // here.
    EXPECT_EQ(project.formScripts["forms/CustomerCard/form.onOpen.js"], QStringLiteral("form.variable.filter = 2;"));
    EXPECT_EQ(project.applicationScripts["app.onStart.js"],
              QStringLiteral("forms.window('OrderEntry').variable.search;\nforms.window(\"OrderEntry\").variable.search;"
                             "\nforms.window(\"CustomerCard\").variable.filter;\n"));

    // A form that does not exist still has its window calls rewritten.
    project.applicationScripts["app.onStart.js"] = "forms.window(\"Ghost\").variable.a;";
    EXPECT_EQ(project.renameFormVariable("Ghost", "a", "b").changed, QStringList{"app.onStart.js (1)"});
    // An empty new name is ignored, so the script keeps the "b" that the line above gave it.
    EXPECT_TRUE(project.renameFormVariable("Ghost", "b", "").isEmpty());
}
