/*
 * Tests adding relationships to a data model, which alters more than the list of relationships:
 * one-to-many puts a key field on the many table, and many-to-many adds a link table with two
 * keys. Each test starts from a small set of tables without relationships and checks both the
 * returned relationship and what was added to the model. Refusals are compared by message and
 * arguments, and the model must then equal its earlier state. The last tests cover the two helpers
 * behind this, the set of taken property names and the rule that turns a plural table name into a
 * column name.
 */
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"
#include "SchemaFixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::table;
using DeleteRule = Relationship::DeleteRule;

namespace {

// Holds tables only, so a test decides which relationships exist. Students and Classes have
// regular plurals for the join column names, Courses an awkward one, and People none that the
// singular rule can shorten.
Schema shop()
{
    Schema schema;
    schema.tables = {table(QStringLiteral("Customers"), {QStringLiteral("name")}),
                     table(QStringLiteral("Invoices"), {QStringLiteral("total"), QStringLiteral("note")}),
                     table(QStringLiteral("Students")), table(QStringLiteral("Courses")), table(QStringLiteral("People")), table(QStringLiteral("Classes"))};
    return schema;
}

// Ids are random, so only their form can be checked: lower-case hex digits in groups of 8, 4, 4, 4
// and 12, without braces. The anchors make the whole string count.
const QRegularExpression lowerUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

} // namespace

TEST(SchemaBuilder, OneToManyAddsAForeignKeyField)
{
    Schema schema = shop();
    const Relationship relationship = SchemaBuilder::addOneToMany(
        schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
        QStringLiteral("invoices"), DeleteRule::cascade, true);
    // Without a name of its own, the relationship is called after the many table and the key:
    // Invoices and customer give Invoices.customer.
    EXPECT_EQ(relationship.name, QStringLiteral("Invoices.customer"));
    EXPECT_TRUE(lowerUuid.match(relationship.id).hasMatch()) << relationship.id.toStdString();
    EXPECT_EQ(relationship.kind, Relationship::Kind::oneToMany);
    EXPECT_EQ(relationship.tableA, QStringLiteral("Customers"));
    EXPECT_EQ(relationship.tableB, QStringLiteral("Invoices"));
    EXPECT_EQ(relationship.nameFromA, QStringLiteral("invoices"));
    EXPECT_EQ(relationship.nameFromB, QStringLiteral("customer"));
    EXPECT_EQ(relationship.foreignKeyField, QStringLiteral("customer"));
    EXPECT_EQ(relationship.deleteRule, DeleteRule::cascade);
    // Join members belong to many-to-many relationships and stay empty here.
    EXPECT_FALSE(relationship.joinTable || relationship.joinColumnA || relationship.joinColumnB);
    ASSERT_EQ(schema.relationships.size(), 1);
    // The returned value and the one kept in the model must be equal, generated id included.
    EXPECT_EQ(schema.relationships.last(), relationship);

    const Table invoices = *schema.table(QStringLiteral("Invoices"));
    // Invoices had total and note, so the key is the third field and stands last.
    ASSERT_EQ(invoices.fields.size(), 3);
    // Members not set here must keep their defaults, since the whole field is compared. The id and
    // the managing name both come from the relationship's name, which ties the key to it.
    Field expected;
    expected.id = QStringLiteral("relationship.Invoices.customer.key");
    expected.name = QStringLiteral("customer");
    expected.type = FieldType::uuid;
    expected.required = true;
    expected.scale = 2;
    expected.managedByRelationship = QStringLiteral("Invoices.customer");
    EXPECT_EQ(invoices.fields.last(), expected);

    // A second relationship between the same tables is allowed as long as its names are free. The
    // explicit name payments replaces the derived Invoices.payer, and the key's id follows it.
    const Relationship named = SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"),
                                                           QStringLiteral("payer"), QStringLiteral("paid"),
                                                           DeleteRule::nullify, false, QStringLiteral("payments"));
    EXPECT_EQ(named.name, QStringLiteral("payments"));
    EXPECT_EQ(schema.table(QStringLiteral("Invoices"))->fields.last().id, QStringLiteral("relationship.payments.key"));
    // Nullify needs a key that can be empty, so this one is added as not required.
    EXPECT_FALSE(schema.table(QStringLiteral("Invoices"))->fields.last().required);
    EXPECT_NE(named.id, relationship.id);
}

TEST(SchemaBuilder, ManyToManyAddsALinkTable)
{
    Schema schema = shop();
    const Relationship relationship = SchemaBuilder::addManyToMany(schema, QStringLiteral("Students"), QStringLiteral("Classes"),
                                                                   QStringLiteral("classes"), QStringLiteral("students"));
    EXPECT_EQ(relationship.name, QStringLiteral("Students.classes"));
    EXPECT_TRUE(lowerUuid.match(relationship.id).hasMatch());
    EXPECT_EQ(relationship.kind, Relationship::Kind::manyToMany);
    // The call takes no delete rule, so the relationship gets prevent.
    EXPECT_EQ(relationship.deleteRule, DeleteRule::prevent);
    EXPECT_FALSE(relationship.foreignKeyField);
    // Built from table A and the property on it: Students and classes give link_Students_classes.
    // An underscore stands where the relationship name has a dot.
    EXPECT_EQ(relationship.joinTable, QStringLiteral("link_Students_classes"));
    // Join columns are the singular forms of the table names, Student from Students and Class from
    // Classes.
    EXPECT_EQ(relationship.joinColumnA, QStringLiteral("Student"));
    EXPECT_EQ(relationship.joinColumnB, QStringLiteral("Class"));

    // The link table is appended after the existing tables, so last() finds it.
    const Table link = schema.tables.last();
    EXPECT_EQ(link.name, QStringLiteral("link_Students_classes"));
    EXPECT_EQ(link.id, QStringLiteral("relationship.Students.classes.link"));
    // Marks the table as belonging to the relationship, as the mark on its two fields does.
    EXPECT_EQ(link.managedByRelationship, QStringLiteral("Students.classes"));
    EXPECT_FALSE(link.canvasPosition || link.colorLabel || link.note || link.isSearchable);
    ASSERT_EQ(link.fields.size(), 2);
    // The keys are told apart by an ending on the relationship's name: index 0, for table A, gives
    // relationship.Students.classes.a, and index 1, for table B, ends in .b.
    const char *suffixes[] = {".a", ".b"};
    for (int i = 0; i < 2; ++i) {
        const Field &key = link.fields[i];
        EXPECT_EQ(key.id, QStringLiteral("relationship.Students.classes") + QLatin1String(suffixes[i]));
        EXPECT_EQ(key.type, FieldType::uuid);
        // A link row needs both ends, so neither key may be empty.
        EXPECT_TRUE(key.required);
        EXPECT_FALSE(key.unique || key.indexed || key.note || key.computation);
        EXPECT_EQ(key.scale, 2);
        EXPECT_EQ(key.managedByRelationship, QStringLiteral("Students.classes"));
    }
    EXPECT_EQ(link.fields[0].name, QStringLiteral("Student"));
    EXPECT_EQ(link.fields[1].name, QStringLiteral("Class"));

    // The singular rule is applied as it stands, so Courses gives Cours.
    EXPECT_EQ(SchemaBuilder::addManyToMany(schema, QStringLiteral("Students"), QStringLiteral("Courses"), QStringLiteral("courses"),
                                           QStringLiteral("students"))
                  .joinColumnB,
              QStringLiteral("Cours"));

    // Linking a table to itself would give two columns called People, since that name has no
    // shorter singular. The second gets a 2 to keep the names distinct.
    const Relationship self = SchemaBuilder::addManyToMany(schema, QStringLiteral("People"), QStringLiteral("People"),
                                                           QStringLiteral("friends"), QStringLiteral("friendOf"));
    EXPECT_EQ(self.joinColumnA, QStringLiteral("People"));
    EXPECT_EQ(self.joinColumnB, QStringLiteral("People2"));
}

TEST(SchemaBuilder, RefusalsLeaveTheDataModelAsItWas)
{
    // Shared starting point for the refusals: one existing relationship whose names can clash, and
    // below it an ordinary table that already bears the name of a would-be link table.
    Schema base = shop();
    SchemaBuilder::addOneToMany(base, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), DeleteRule::prevent, false);
    base.tables.append(table(QStringLiteral("link_Students_teachers")));

    // The placeholders stay unfilled, because the format and its arguments are compared
    // separately.
    const QString namespaceFormat = QStringLiteral(
        "“%@” already has something called “%@”. Relationship and field names share one namespace, because that is what a record's properties are.");
    // Each entry breaks one rule and keeps its other names free, so that the expected message is
    // the one that applies. The entry for the foreign key name passes the name other for this
    // reason: the derived name would be Invoices.customer, which is taken as well. In the entry
    // for the link table, Students.teachers is free as a relationship name, and it is the table
    // link_Students_teachers that clashes. The entry with invoices in lower case shows that table
    // names are matched with case.
    struct Case {
        const char *label;
        std::function<void(Schema &)> act;
        QString format;
        QStringList arguments;
    } cases[] = {
        {"missing one table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Nope"), QStringLiteral("Invoices"), QStringLiteral("x"), QStringLiteral("y"), DeleteRule::prevent, false); },
         QStringLiteral("There is no table called “%@”."), {QStringLiteral("Nope")}},
        {"missing many table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("invoices"), QStringLiteral("x"), QStringLiteral("y"), DeleteRule::prevent, false); },
         QStringLiteral("There is no table called “%@”."), {QStringLiteral("invoices")}},
        {"taken relationship name", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("x"), QStringLiteral("y"), DeleteRule::prevent, false, QStringLiteral("Invoices.customer")); },
         QStringLiteral("A relationship called “%@” already exists."), {QStringLiteral("Invoices.customer")}},
        {"field name on many table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("total"), QStringLiteral("y"), DeleteRule::prevent, false); },
         namespaceFormat, {QStringLiteral("Invoices"), QStringLiteral("total")}},
        {"system name on many table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("revision"), QStringLiteral("y"), DeleteRule::prevent, false); },
         namespaceFormat, {QStringLiteral("Invoices"), QStringLiteral("revision")}},
        {"foreign key name on many table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"), QStringLiteral("y"), DeleteRule::prevent, false, QStringLiteral("other")); },
         namespaceFormat, {QStringLiteral("Invoices"), QStringLiteral("customer")}},
        {"relationship name on one table", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("payer"), QStringLiteral("invoices"), DeleteRule::prevent, false); },
         namespaceFormat, {QStringLiteral("Customers"), QStringLiteral("invoices")}},
        {"required with nullify", [](Schema &s) { SchemaBuilder::addOneToMany(s, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("payer"), QStringLiteral("paid"), DeleteRule::nullify, true); },
         QStringLiteral("“%@.%@” is required, so it cannot be cleared when a %@ record is deleted. Choose Prevent or Cascade instead."),
         {QStringLiteral("Invoices"), QStringLiteral("payer"), QStringLiteral("Customers")}},
        {"many-to-many missing table", [](Schema &s) { SchemaBuilder::addManyToMany(s, QStringLiteral("Students"), QStringLiteral("Teachers"), QStringLiteral("teachers"), QStringLiteral("students")); },
         QStringLiteral("There is no table called “%@”."), {QStringLiteral("Teachers")}},
        {"many-to-many taken name", [](Schema &s) { SchemaBuilder::addManyToMany(s, QStringLiteral("Students"), QStringLiteral("Courses"), QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("Invoices.customer")); },
         QStringLiteral("A relationship called “%@” already exists."), {QStringLiteral("Invoices.customer")}},
        {"many-to-many used property on B", [](Schema &s) { SchemaBuilder::addManyToMany(s, QStringLiteral("Courses"), QStringLiteral("Customers"), QStringLiteral("buyers"), QStringLiteral("name")); },
         namespaceFormat, {QStringLiteral("Customers"), QStringLiteral("name")}},
        {"link table exists", [](Schema &s) { SchemaBuilder::addManyToMany(s, QStringLiteral("Students"), QStringLiteral("Courses"), QStringLiteral("teachers"), QStringLiteral("students")); },
         QStringLiteral("A relationship called “%@” already connects these tables."), {QStringLiteral("teachers")}},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps one accepted call from disturbing those after it.
        Schema schema = base;
        try {
            c.act(schema);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishFormat(), c.format) << c.label;
            EXPECT_EQ(error.arguments(), c.arguments) << c.label;
        }
        // Compares the whole model, so a key field or link table added before the refusal would be
        // noticed.
        EXPECT_EQ(schema, base) << c.label;
    }

    // Prevent and cascade are fine for a required key.
    for (DeleteRule rule : {DeleteRule::prevent, DeleteRule::cascade}) {
        // Copied anew for each rule, because the first call takes payer and paid and the second
        // would then be refused for its names.
        Schema schema = base;
        EXPECT_NO_THROW(SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"),
                                                    QStringLiteral("payer"), QStringLiteral("paid"), rule, true));
    }
}

TEST(SchemaBuilder, PropertyNamesCountForeignKeysAsTaken)
{
    Schema schema = shop();
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), DeleteRule::prevent, false);
    // The name customer comes from the key field and from the relationship, but a set holds it
    // once. The four system names count as taken too.
    EXPECT_EQ(SchemaBuilder::propertyNames(QStringLiteral("Invoices"), schema),
              (QSet<QString>{QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                             QStringLiteral("revision"), QStringLiteral("total"), QStringLiteral("note"), QStringLiteral("customer")}));
    // Customers stores no field called invoices, yet the name is taken, because a relationship is
    // reached through it from that side.
    EXPECT_TRUE(SchemaBuilder::propertyNames(QStringLiteral("Customers"), schema).contains(QStringLiteral("invoices")));
    // An unknown table is no error here; just the system names remain.
    EXPECT_EQ(SchemaBuilder::propertyNames(QStringLiteral("Nope"), schema), Schema::systemFieldNames());
    // Names are compared with case, so Total is free although Invoices has total.
    EXPECT_NO_THROW(SchemaBuilder::requireUnusedProperty(QStringLiteral("Total"), QStringLiteral("Invoices"), schema));
}

TEST(SchemaBuilder, Singular)
{
    // The pairs fix a spelling rule, not a dictionary. Categories turns ies into y; Addresses,
    // Taxes and Quizzes lose es, and so does Courses, which gives Cours. Invoices loses only its
    // s, and so does Bus. Glass stays because it ends in ss, and CATEGORIES because the endings
    // are matched in lower case. Names without such an ending and the empty string come back
    // unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Categories", "Category"}, {"Addresses", "Address"}, {"Taxes", "Tax"},     {"Quizzes", "Quizz"},
        {"Invoices", "Invoice"},    {"Bus", "Bu"},            {"Glass", "Glass"},   {"People", "People"},
        {"CATEGORIES", "CATEGORIES"}, {"Data", "Data"}, {"Courses", "Cours"},       {"", ""},
    };
    for (const auto &[name, singular] : cases)
        EXPECT_EQ(SchemaBuilder::singular(QString::fromUtf8(name)), QString::fromUtf8(singular)) << name;
}
