/*
 * Checks how a schema is looked up, listed and compared. Small helpers build fields, tables and
 * relationships with ids made from their names, and the tests put them into a Schema by plain
 * assignment. From there they read back single items by name or id, the columns a table ends up
 * with, and the lists that leave out what relationships manage. The last test changes one property
 * at a time and expects the copies to differ.
 */
#include "Schema/Schema.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The id comes from the name, so two fields built with the same name also share an id: title twice
// gives f.title twice. Tests that need to tell them apart vary the type.
Field plainField(const QString &name, FieldType type = FieldType::text)
{
    Field f;
    f.id = QStringLiteral("f.") + name;
    f.name = name;
    f.type = type;
    return f;
}

// The table id is made from the name as well, t.Orders for Orders, so a second table of the same
// name needs its id replaced by hand. What is not set here keeps the default of Table.
Table plainTable(const QString &name, QList<Field> fields = {})
{
    Table t;
    t.id = QStringLiteral("t.") + name;
    t.name = name;
    t.fields = std::move(fields);
    return t;
}

Relationship relationship(const QString &name, Relationship::Kind kind, const QString &a, const QString &b)
{
    Relationship r;
    r.id = name;
    r.name = name;
    r.kind = kind;
    r.tableA = a;
    r.tableB = b;
    r.nameFromA = QStringLiteral("many");
    r.nameFromB = QStringLiteral("one");
    return r;
}

} // namespace

TEST(Schema, EmptyDataModelIsVersionOne)
{
    const Schema empty;
    EXPECT_EQ(empty.version, 1);
    EXPECT_TRUE(empty.tables.isEmpty());
    EXPECT_TRUE(empty.relationships.isEmpty());
}

TEST(Schema, LookupsAreExactAndReturnTheFirstMatch)
{
    Schema schema;
    // Both fields have the same name and id and differ only in type, so a lookup that returns text
    // has taken the first one.
    Table first = plainTable(QStringLiteral("Orders"), {plainField(QStringLiteral("title")), plainField(QStringLiteral("title"), FieldType::integer)});
    Table second = plainTable(QStringLiteral("Orders"));
    second.id = QStringLiteral("t.second");
    schema.tables = {first, second, plainTable(QStringLiteral("Caf\u00e9"))};
    schema.relationships = {relationship(QStringLiteral("r"), Relationship::Kind::oneToMany, QStringLiteral("Orders"), QStringLiteral("Orders"))};

    EXPECT_EQ(schema.table(QStringLiteral("Orders"))->id, QStringLiteral("t.Orders"));
    EXPECT_FALSE(schema.table(QStringLiteral("orders")));
    EXPECT_FALSE(schema.table(QStringLiteral("Orders ")));
    // The table is stored with the single character U+00E9 and asked for as e followed by the
    // combining accent U+0301. It must be found, so exact means exact up to canonical equivalence,
    // while case and a trailing space still count.
    EXPECT_TRUE(schema.table(QStringLiteral("Cafe\u0301")));
    EXPECT_EQ(schema.tableWithId(QStringLiteral("t.second"))->name, QStringLiteral("Orders"));
    EXPECT_FALSE(schema.tableWithId(QStringLiteral("T.second")));
    EXPECT_TRUE(schema.relationship(QStringLiteral("r")));
    EXPECT_FALSE(schema.relationship(QStringLiteral("R")));

    EXPECT_EQ(first.field(QStringLiteral("title"))->type, FieldType::text);
    EXPECT_FALSE(first.field(QStringLiteral("Title")));
    EXPECT_FALSE(first.field(QStringLiteral("id")));
    EXPECT_EQ(first.fieldWithId(QStringLiteral("f.title"))->type, FieldType::text);
    // A relationship of a table with itself is listed once.
    EXPECT_EQ(schema.relationshipsInvolving(QStringLiteral("Orders")).size(), 1);
}

TEST(Schema, SystemFieldsAndColumns)
{
    const QList<Field> system = Schema::systemFields();
    ASSERT_EQ(system.size(), 4);
    const char *names[] = {"id", "createdAt", "modifiedAt", "revision"};
    const FieldType types[] = {FieldType::uuid, FieldType::timestamp, FieldType::timestamp, FieldType::integer};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(system[i].name, QLatin1String(names[i]));
        EXPECT_EQ(system[i].id, QStringLiteral("system.") + QLatin1String(names[i]));
        EXPECT_EQ(system[i].type, types[i]);
        EXPECT_TRUE(system[i].required);
        EXPECT_FALSE(system[i].unique || system[i].indexed || system[i].managedByRelationship || system[i].note || system[i].computation);
        EXPECT_EQ(system[i].scale, 2);
        EXPECT_TRUE(Schema::systemFieldNames().contains(QLatin1String(names[i])));
    }
    EXPECT_EQ(Schema::systemFieldNames().size(), 4);

    EXPECT_EQ(Schema::allColumns(plainTable(QStringLiteral("Empty"))), system);
    // The table declares a revision field of its own. Four system columns and three fields would
    // make seven, but six are expected: the text field gives way to the integer system column at
    // index 3, and a and b follow in their order.
    const Table withRevision = plainTable(QStringLiteral("T"), {plainField(QStringLiteral("a")), plainField(QStringLiteral("revision"), FieldType::text), plainField(QStringLiteral("b"))});
    const QList<Field> columns = Schema::allColumns(withRevision);
    ASSERT_EQ(columns.size(), 6);
    EXPECT_EQ(columns[3], system[3]);
    EXPECT_EQ(columns[4].name, QStringLiteral("a"));
    EXPECT_EQ(columns[5].name, QStringLiteral("b"));

    // A table that a relationship manages gets no system columns, so its columns are just its two
    // declared keys.
    Table link = plainTable(QStringLiteral("link_A_bs"), {plainField(QStringLiteral("A"), FieldType::uuid), plainField(QStringLiteral("B"), FieldType::uuid)});
    link.managedByRelationship = QStringLiteral("A.bs");
    EXPECT_EQ(Schema::allColumns(link), link.fields);
    EXPECT_TRUE(link.isHidden());
}

TEST(Schema, VisibleTablesAndFieldsLeaveOutWhatRelationshipsOwn)
{
    Schema schema;
    Field key = plainField(QStringLiteral("customer"), FieldType::uuid);
    key.managedByRelationship = QStringLiteral("Invoices.customer");
    Table invoices = plainTable(QStringLiteral("Invoices"), {plainField(QStringLiteral("total"), FieldType::amount), key});
    Table link = plainTable(QStringLiteral("link_Students_courses"));
    link.managedByRelationship = QStringLiteral("Students.courses");
    schema.tables = {plainTable(QStringLiteral("Customers")), invoices, link, plainTable(QStringLiteral("Students")), plainTable(QStringLiteral("Courses"))};
    Relationship manyToMany = relationship(QStringLiteral("Students.courses"), Relationship::Kind::manyToMany,
                                           QStringLiteral("Students"), QStringLiteral("Courses"));
    manyToMany.joinTable = link.name;
    schema.relationships = {manyToMany};

    QStringList visible;
    for (const Table &t : schema.visibleTables())
        visible.append(t.name);
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("Students"), QStringLiteral("Courses")}));
    ASSERT_EQ(invoices.visibleFields().size(), 1);
    EXPECT_EQ(invoices.visibleFields()[0].name, QStringLiteral("total"));
    EXPECT_EQ(invoices.fields.size(), 2);
    // Hiding a field does not drop its column: four system columns plus total and the managed
    // customer key make six.
    EXPECT_EQ(Schema::allColumns(invoices).size(), 6);
    EXPECT_TRUE(key.isSystemManaged());
    EXPECT_FALSE(key.isComputed());

    EXPECT_EQ(schema.relationshipsInvolving(QStringLiteral("Students")).size(), 1);
    EXPECT_EQ(schema.relationshipsInvolving(QStringLiteral("Courses")).size(), 1);
    // The join table is named by the relationship but is neither of its two sides, so asking for
    // it finds nothing.
    EXPECT_TRUE(schema.relationshipsInvolving(QStringLiteral("link_Students_courses")).isEmpty());
}

TEST(Schema, EqualityIgnoresNothing)
{
    Field a = plainField(QStringLiteral("a"));
    Field noted = a;
    noted.note = QStringLiteral("x");
    EXPECT_NE(a, noted);
    Field computed = a;
    computed.computation = FieldComputation::makeExpression(QStringLiteral("1"));
    EXPECT_NE(a, computed);

    Schema one;
    one.tables = {plainTable(QStringLiteral("A")), plainTable(QStringLiteral("B"))};
    Schema two = one;
    EXPECT_EQ(one, two);
    two.version = 2;
    EXPECT_NE(one, two);
    // The copy is reset before each further change, so every inequality rests on a single
    // difference. The swap that follows shows that the order of tables counts too.
    two = one;
    std::swap(two.tables[0], two.tables[1]);
    EXPECT_NE(one, two);
    two = one;
    two.tables[0].canvasPosition = CanvasPoint{10, 20};
    EXPECT_NE(one, two);
    two = one;
    two.tables[0].isSearchable = false;
    EXPECT_NE(one, two);
}
