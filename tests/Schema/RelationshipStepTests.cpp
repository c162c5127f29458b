/*
 * Tests how a data model resolves names on a table: a relationship seen from one side, a stored
 * field, the list of property names and a dotted path through several tables. The tests build
 * their model through the same helper, which uses SchemaBuilder so that foreign keys and the link
 * table are present as well. Lookups never change the model; the one test that needs a clash
 * appends a relationship by hand. Misses are expected as empty results, not as exceptions.
 */
#include "Schema/RelationshipStep.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace brevastol;
using brevastol::test::table;

namespace {

// Customers 1—n Invoices (customer / invoices), Students n—m Courses, Employees 1—n Employees (manager / reports).
Schema model()
{
    // Each call builds a new model, so a test may change its copy without affecting the others.
    Schema schema;
    // The tables must be in place before the relationships, because SchemaBuilder refuses a table
    // name it cannot find.
    schema.tables = {table(QStringLiteral("Customers"), {QStringLiteral("name")}),
                     table(QStringLiteral("Invoices"), {QStringLiteral("total")}),
                     table(QStringLiteral("Students")), table(QStringLiteral("Courses"), {QStringLiteral("title")}),
                     table(QStringLiteral("Employees"), {QStringLiteral("name")})};
    // Has to stay the first relationship, since tests below read it as relationships[0]. Its name,
    // Invoices.customer, is derived from the many table and the key.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), Relationship::DeleteRule::prevent, false);
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Students"), QStringLiteral("Courses"), QStringLiteral("courses"),
                                 QStringLiteral("students"));
    // Both ends are the same table, so Employees gets the key field manager and also answers to
    // reports.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Employees"), QStringLiteral("Employees"), QStringLiteral("manager"),
                                QStringLiteral("reports"), Relationship::DeleteRule::nullify, false);
    return schema;
}

} // namespace

TEST(RelationshipStep, OneToManyFromBothSides)
{
    const Schema schema = model();
    const auto toOne = schema.relationshipStep(QStringLiteral("Invoices"), QStringLiteral("customer"));
    ASSERT_TRUE(toOne);
    // Seen from the table that holds the key, the step is to-one: it leads to Customers, and the
    // column to follow is the key itself.
    EXPECT_EQ(*toOne, (RelationshipStep{schema.relationships[0], QStringLiteral("customer"), true, QStringLiteral("Customers"),
                                        QStringLiteral("customer")}));
    const auto toMany = schema.relationshipStep(QStringLiteral("Customers"), QStringLiteral("invoices"));
    ASSERT_TRUE(toMany);
    EXPECT_FALSE(toMany->isToOne);
    EXPECT_EQ(toMany->targetTable, QStringLiteral("Invoices"));
    // The key column is named from this side too, but it lies in the target table, Invoices, and
    // not in Customers where the step starts.
    EXPECT_EQ(toMany->foreignKeyColumn, QStringLiteral("customer"));
    // A name counts only on its own side: customer belongs to Invoices, so Customers does not know
    // it. The next two lines show that case matters and that an unknown table gives an empty
    // result.
    EXPECT_FALSE(schema.relationshipStep(QStringLiteral("Customers"), QStringLiteral("customer")));
    EXPECT_FALSE(schema.relationshipStep(QStringLiteral("Invoices"), QStringLiteral("Customer")));
    EXPECT_FALSE(schema.relationshipStep(QStringLiteral("Nope"), QStringLiteral("customer")));
}

TEST(RelationshipStep, ManyToManyAndSelfRelationships)
{
    const Schema schema = model();
    // Neither end of a many-to-many relationship holds a key, so both directions are to-many and
    // have no foreign key column.
    for (const auto &[from, property, target] : {std::tuple{"Students", "courses", "Courses"}, std::tuple{"Courses", "students", "Students"}}) {
        const auto step = schema.relationshipStep(QLatin1String(from), QLatin1String(property));
        ASSERT_TRUE(step) << from;
        EXPECT_FALSE(step->isToOne);
        EXPECT_EQ(step->targetTable, QLatin1String(target));
        EXPECT_FALSE(step->foreignKeyColumn);
    }
    // With the same table on both ends, only the property name can tell the direction: manager
    // goes to one record, reports to many.
    const auto manager = schema.relationshipStep(QStringLiteral("Employees"), QStringLiteral("manager"));
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isToOne);
    const auto reports = schema.relationshipStep(QStringLiteral("Employees"), QStringLiteral("reports"));
    ASSERT_TRUE(reports);
    EXPECT_FALSE(reports->isToOne);
    EXPECT_EQ(reports->targetTable, QStringLiteral("Employees"));
}

TEST(RelationshipStep, EarlierRelationshipWins)
{
    Schema schema = model();
    // The copy keeps tableB and nameFromB, so customer on Invoices now matches two relationships.
    // The new name shows which one was found; taking the later one would also lead to Students
    // instead of Customers.
    Relationship duplicate = schema.relationships[0];
    duplicate.name = QStringLiteral("second");
    duplicate.tableA = QStringLiteral("Students");
    schema.relationships.append(duplicate);
    EXPECT_EQ(schema.relationshipStep(QStringLiteral("Invoices"), QStringLiteral("customer"))->relationship.name,
              QStringLiteral("Invoices.customer"));
}

TEST(RelationshipStep, StoredFields)
{
    const Schema schema = model();
    // System fields are found before the table matters, so even an unknown table has createdAt,
    // while total on the same table has no answer.
    EXPECT_EQ(schema.storedField(QStringLiteral("Nope"), QStringLiteral("createdAt")), Schema::systemFields()[1]);
    // A foreign key made by a relationship counts as a stored field, with the uuid type.
    EXPECT_EQ(schema.storedField(QStringLiteral("Invoices"), QStringLiteral("customer"))->type, FieldType::uuid);
    EXPECT_EQ(schema.storedField(QStringLiteral("Invoices"), QStringLiteral("total"))->id, QStringLiteral("f.total"));
    EXPECT_FALSE(schema.storedField(QStringLiteral("Invoices"), QStringLiteral("Total")));
    EXPECT_FALSE(schema.storedField(QStringLiteral("Nope"), QStringLiteral("total")));
}

TEST(RelationshipStep, PropertyNames)
{
    const Schema schema = model();
    EXPECT_TRUE(schema.propertyNames(QStringLiteral("Nope")).isEmpty());
    // Four system names come first, then the table's own fields, then relationship names. The name
    // customer is both a key field and a relationship, yet it is listed once.
    EXPECT_EQ(schema.propertyNames(QStringLiteral("Invoices")),
              (QStringList{QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                           QStringLiteral("revision"), QStringLiteral("total"), QStringLiteral("customer")}));
    // Skipping the four system names leaves name, reports, manager. The key field manager does not
    // follow name directly; it appears with its relationship, where the name from side A comes
    // before the one from side B.
    EXPECT_EQ(schema.propertyNames(QStringLiteral("Employees")).mid(4),
              (QStringList{QStringLiteral("name"), QStringLiteral("reports"), QStringLiteral("manager")}));
    EXPECT_EQ(schema.propertyNames(QStringLiteral("Courses")).mid(4), (QStringList{QStringLiteral("title"), QStringLiteral("students")}));
}

TEST(RelationshipStep, FollowingPaths)
{
    const Schema schema = model();
    // Empty path segments are skipped, so customer..name equals customer.name, but a path with no
    // segments left finds nothing. A path that ends on a to-one relationship gives its key field.
    // Nothing is found when a step is to-many, when a plain field such as total is followed
    // further, or when a name or table is unknown. The route manager.manager.name shows that the
    // same relationship may be followed twice.
    struct Case {
        const char *path;
        const char *from;
        std::optional<QString> fieldId;
    } cases[] = {
        {"customer.name", "Invoices", QStringLiteral("f.name")},
        {"customer..name", "Invoices", QStringLiteral("f.name")},
        {".customer.name.", "Invoices", QStringLiteral("f.name")},
        {"customer", "Invoices", QStringLiteral("relationship.Invoices.customer.key")},
        {"customer.id", "Invoices", QStringLiteral("system.id")},
        {"total", "Invoices", QStringLiteral("f.total")},
        {"manager.manager.name", "Employees", QStringLiteral("f.name")},
        {"invoices.total", "Customers", std::nullopt},
        {"invoices", "Customers", std::nullopt},
        {"courses.title", "Students", std::nullopt},
        {"", "Invoices", std::nullopt},
        {"...", "Invoices", std::nullopt},
        {"total.name", "Invoices", std::nullopt},
        {"customer.nope", "Invoices", std::nullopt},
        {"customer.invoices", "Invoices", std::nullopt},
        {"name", "Nope", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto found = schema.field(QLatin1String(c.path), QLatin1String(c.from));
        EXPECT_EQ(found.has_value(), c.fieldId.has_value()) << c.path;
        // Both sides are checked before they are read, so a wrong result is reported for this path
        // and the loop goes on.
        if (found && c.fieldId) {
            EXPECT_EQ(found->id, *c.fieldId) << c.path;
        }
    }
}
