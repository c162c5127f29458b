/*
 * Tests reading and writing the data model as JSON. One large model goes out and back to show that
 * nothing is lost, while a small fixed document is read as it stands and then damaged in many ways
 * to check the reason given for each refusal. The written text is compared byte for byte, so
 * member order, spacing and the omission of empty optional members are part of what must hold. The
 * remaining tests cover values JSON cannot express and records read outside a whole document.
 */
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Support/BrevastolError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;

namespace {

// Expected as the message of each failed read; what was wrong in particular is in the technical
// detail.
const QString unreadable = QStringLiteral(
    "The data model file could not be read. It may have been edited by hand or written by a newer version of Brevastol.");

// Sets only what differs between the test fields and leaves the rest at the defaults. The id is
// derived from the name, so total gets field.total.
Field jsonField(const QString &name, FieldType type)
{
    Field f;
    f.id = QStringLiteral("field.") + name;
    f.name = name;
    f.type = type;
    return f;
}

// Every field type, both relationship kinds with their foreign key and link table,
// computed fields of both kinds and every optional member of a table.
Schema representativeModel()
{
    Schema schema;
    // Differs from the default of 1, so a version lost on the way would show in the comparison.
    schema.version = 7;
    Table customers;
    customers.id = QStringLiteral("t-customers");
    customers.name = QStringLiteral("Customers");
    // A fraction and a negative whole number, to cover both ways a coordinate can look in the
    // text.
    customers.canvasPosition = CanvasPoint{12.5, -40};
    customers.colorLabel = QStringLiteral("teal");
    // Mixes characters that JSON has to escape (backslash, tab, newline) with a slash and
    // non-ASCII letters, which are expected to be written as they are.
    customers.note = QStringLiteral("People we sell to / “VIP” \\ tabs\there\nnewline ünïcødé");
    customers.isSearchable = true;
    // Adds one field per type and sets each flag on a single type: required on text, unique on
    // uuid, indexed on date. Scale is 3 on amount and 2 elsewhere. Swapped or dropped members
    // would therefore make the comparison fail.
    for (FieldType type : FieldType::allCases()) {
        Field f = jsonField(QStringLiteral("a_") + type.rawValue(), type);
        f.required = type == FieldType::text;
        f.unique = type == FieldType::uuid;
        f.indexed = type == FieldType::date;
        f.scale = type == FieldType::amount ? 3 : 2;
        customers.fields.append(f);
    }
    Field noted = jsonField(QStringLiteral("withNote"), FieldType::text);
    noted.note = QStringLiteral("a note");
    customers.fields.append(noted);

    Table invoices;
    invoices.id = QStringLiteral("t-invoices");
    invoices.name = QStringLiteral("Invoices");
    // Set to false here, to true on Customers and left alone on the other tables, so all three
    // states go through the file.
    invoices.isSearchable = false;
    Field total = jsonField(QStringLiteral("total"), FieldType::amount);
    // The four conditions cover a text, a number, a boolean and no value at all, as isEmpty has
    // nothing to compare with.
    total.computation = FieldComputation::makeAggregate(FieldComputation::Aggregate{
        FieldComputation::Aggregate::Function::sum, QStringLiteral("lines"), QStringLiteral("amount"),
        {FieldComputation::Condition{QStringLiteral("status"), QStringLiteral("="),
                                     FieldComputation::Condition::Value::text(QStringLiteral("open"))},
         FieldComputation::Condition{QStringLiteral("qty"), QStringLiteral(">"), FieldComputation::Condition::Value::number(2.5)},
         FieldComputation::Condition{QStringLiteral("paid"), QStringLiteral("="), FieldComputation::Condition::Value::boolean(false)},
         FieldComputation::Condition{QStringLiteral("note"), QStringLiteral("isEmpty"), std::nullopt}}});
    Field doubled = jsonField(QStringLiteral("doubled"), FieldType::decimal);
    doubled.computation = FieldComputation::makeExpression(QStringLiteral("total * 2"));
    invoices.fields = {total, doubled};

    Table lines;
    lines.id = QStringLiteral("t-lines");
    lines.name = QStringLiteral("Lines/Items");
    lines.fields = {jsonField(QStringLiteral("amount"), FieldType::amount)};

    Table tags;
    tags.id = QStringLiteral("t-tags");
    tags.name = QStringLiteral("Tags");
    // The tables go in before the relationships, because SchemaBuilder looks them up by name and
    // adds key fields to the copies held by the model, not to the local variables above.
    schema.tables = {customers, invoices, lines, tags};

    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), Relationship::DeleteRule::cascade, true);
    // Carries a name of its own, lines, where the others use derived ones. The target's name
    // contains a slash, which has to survive writing.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Invoices"), QStringLiteral("Lines/Items"), QStringLiteral("invoice"),
                                QStringLiteral("lines"), Relationship::DeleteRule::nullify, false, QStringLiteral("lines"));
    // Comes third, so the last test can pick it as relationships[2]; it is the one with join
    // members.
    SchemaBuilder::addManyToMany(schema, QStringLiteral("Invoices"), QStringLiteral("Tags"), QStringLiteral("tags"),
                                 QStringLiteral("invoices"));
    return schema;
}

// Returns the technical detail of a refused document after checking the general message. If the
// document is read after all, a failure is recorded and the empty result makes the caller's text
// check fail too.
QString failureDetail(const QByteArray &bytes)
{
    try {
        Schema::fromJSON(bytes);
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishFormat(), unreadable);
        EXPECT_TRUE(error.arguments().isEmpty());
        return error.technicalDetail().value_or(QString());
    }
    ADD_FAILURE() << "read without failure: " << bytes.toStdString();
    return {};
}

// The spelling matters, down to the space after each colon: the tests below damage this text by
// searching for exact pieces of it. It holds the required members and none of the optional ones.
const char *minimalDocument =
    R"({"relationships": [], "tables": [{"fields": [{"id": "f1", "indexed": false, "name": "title", "required": true, "scale": 2, "type": "text", "unique": false}], "id": "t1", "name": "Orders"}], "version": 1})";

} // namespace

TEST(SchemaJson, RoundTripsARepresentativeDataModel)
{
    const Schema schema = representativeModel();
    // Four tables were built by hand, and the many-to-many relationship added its link table as
    // the fifth. The assertion also guards the later comparisons against a model that was put
    // together wrongly.
    ASSERT_EQ(schema.tables.size(), 5);
    ASSERT_EQ(schema.relationships.size(), 3);
    const QByteArray bytes = schema.jsonData();
    const Schema read = Schema::fromJSON(bytes);
    EXPECT_EQ(read, schema);
    // Writing the model just read gives the same bytes, so opening and saving a file does not
    // alter it.
    EXPECT_EQ(read.jsonData(), bytes);
    EXPECT_EQ(schema.jsonText().toUtf8(), bytes);
    // The slash is written without a backslash, and there is a space on both sides of the colon.
    EXPECT_TRUE(bytes.contains("\"name\" : \"Lines/Items\""));
    EXPECT_TRUE(bytes.contains("ünïcødé"));
    // Optional members without a value are left out instead of being written as null.
    EXPECT_FALSE(bytes.contains(": null"));
}

TEST(SchemaJson, WritesTheExactLayout)
{
    // The version, the field's type and its scale are not set anywhere in this test, so the
    // expected text also fixes their defaults: 1, text and 2.
    Schema schema;
    Table orders;
    orders.id = QStringLiteral("t1");
    orders.name = QStringLiteral("Orders/2024");
    // A whole coordinate is written without a decimal point, 10 and not 10.0, while 20.5 keeps its
    // fraction.
    orders.canvasPosition = CanvasPoint{10, 20.5};
    Field title;
    title.id = QStringLiteral("f1");
    title.name = QStringLiteral("title");
    title.required = true;
    orders.fields = {title};
    Table empty;
    empty.id = QStringLiteral("t2");
    empty.name = QStringLiteral("Empty");
    schema.tables = {orders, empty};
    // Members are sorted by name, each level is indented by two spaces, an empty list stays on one
    // line and no newline follows the last brace. A change to any of these would alter files whose
    // content is the same.
    const QByteArray expected = "{\n"
                                "  \"relationships\" : [],\n"
                                "  \"tables\" : [\n"
                                "    {\n"
                                "      \"canvasPosition\" : {\n"
                                "        \"x\" : 10,\n"
                                "        \"y\" : 20.5\n"
                                "      },\n"
                                "      \"fields\" : [\n"
                                "        {\n"
                                "          \"id\" : \"f1\",\n"
                                "          \"indexed\" : false,\n"
                                "          \"name\" : \"title\",\n"
                                "          \"required\" : true,\n"
                                "          \"scale\" : 2,\n"
                                "          \"type\" : \"text\",\n"
                                "          \"unique\" : false\n"
                                "        }\n"
                                "      ],\n"
                                "      \"id\" : \"t1\",\n"
                                "      \"name\" : \"Orders/2024\"\n"
                                "    },\n"
                                "    {\n"
                                "      \"fields\" : [],\n"
                                "      \"id\" : \"t2\",\n"
                                "      \"name\" : \"Empty\"\n"
                                "    }\n"
                                "  ],\n"
                                "  \"version\" : 1\n"
                                "}";
    EXPECT_EQ(schema.jsonData(), expected);
    // Encoding the JSON value directly must give the same text as jsonData().
    EXPECT_EQ(Schema::makeEncoder().encode(schema.toJson()), expected);
}

TEST(SchemaJson, ReadsTheMinimalDocument)
{
    const Schema schema = Schema::fromJSON(minimalDocument);
    EXPECT_EQ(schema.version, 1);
    ASSERT_EQ(schema.tables.size(), 1);
    const Table &table = schema.tables[0];
    // Optional members that do not appear in the document stay without a value.
    EXPECT_FALSE(table.canvasPosition || table.colorLabel || table.note || table.isSearchable);
    ASSERT_EQ(table.fields.size(), 1);
    EXPECT_FALSE(table.fields[0].computation);
    // Compares parsed documents, because the spacing of the fixed text differs from what the
    // writer produces.
    EXPECT_EQ(QJsonDocument::fromJson(schema.jsonData()), QJsonDocument::fromJson(minimalDocument));
}

TEST(SchemaJson, UnknownMembersAreIgnoredAndNotKept)
{
    QByteArray document(minimalDocument);
    // Splices a member that the reader does not know into the field, right after one that it does.
    document.replace("\"unique\": false", "\"unique\": false, \"comment\": \"x\"");
    // For an optional member, null means the same as leaving it out. A required one is refused
    // when null, as the test of malformed documents shows.
    document.replace("\"name\": \"Orders\"", "\"name\": \"Orders\", \"isSearchable\": null, \"colorLabel\": null");
    const Schema schema = Schema::fromJSON(document);
    EXPECT_FALSE(schema.tables[0].isSearchable);
    EXPECT_FALSE(schema.tables[0].colorLabel);
    // What was not understood on reading is gone on writing, and the null members are not written
    // back.
    const QByteArray written = schema.jsonData();
    EXPECT_FALSE(written.contains("comment"));
    EXPECT_FALSE(written.contains("isSearchable"));
    EXPECT_FALSE(written.contains("colorLabel"));
}

TEST(SchemaJson, MalformedDocumentsAreRefusedWithTheReason)
{
    const QByteArray good(minimalDocument);
    // Makes a damaged copy of the good document. If the piece searched for no longer occurs,
    // nothing is replaced, and the check reports that instead of letting an intact document pass
    // for a broken one.
    const auto with = [&](const char *from, const char *to) {
        QByteArray document = good;
        document.replace(from, to);
        EXPECT_NE(document, good) << from;
        return document;
    };
    // The details are parts of the full text, often with the path to the fault. A wrong value is
    // reported at the member itself, so 2.5 for scale names tables[0].fields[0].scale, while a
    // missing member is reported at the object that lacks it, tables[0].fields[0]. Putting 3 in
    // front of the first table makes the number tables[0]. The entry that opens an extra brace
    // after fields never closes it, so it fails as JSON before any member is looked at.
    struct Case {
        QByteArray document;
        const char *detail;
    } cases[] = {
        {"{}", "\"relationships\" is missing"},
        {R"({"relationships": [], "tables": []})", "\"version\" is missing"},
        {"[]", "The top level is not an object."},
        {"", "not valid JSON"},
        {good.left(good.size() / 2), "not valid JSON"},
        {"not json at all", "not valid JSON"},
        {with("\"scale\": 2", "\"scale\": 2.5"), "tables[0].fields[0].scale: Expected a whole number but found 2.5."},
        {with("\"scale\": 2, ", ""), "tables[0].fields[0]: The required member \"scale\" is missing."},
        {with("\"scale\": 2", "\"scale\": null"), "The required member \"scale\" is null."},
        {with("\"scale\": 2", "\"scale\": \"2\""), "Expected a whole number but found a string."},
        {with("\"type\": \"text\"", "\"type\": \"money\""), "tables[0].fields[0].type: “money” is not a field type."},
        {with("\"type\": \"text\"", "\"type\": \"Text\""), "“Text” is not a field type."},
        {with("\"required\": true", "\"required\": 1"), "Expected true or false but found a number."},
        {with("\"version\": 1", "\"version\": \"1\""), "version: Expected a whole number but found a string."},
        {with("\"version\": 1", "\"version\": 1.5"), "Expected a whole number"},
        {with("\"tables\": [", "\"tables\": [3, "), "tables[0]: Expected an object but found a number."},
        {with("\"fields\": [", "\"fields\": {\"a\": ["), "not valid JSON"},
        {with("\"name\": \"Orders\"", "\"name\": \"Orders\", \"canvasPosition\": {\"x\": 1}"), "tables[0].canvasPosition: The required member \"y\" is missing."},
        {with("\"name\": \"Orders\"", "\"name\": \"Orders\", \"isSearchable\": \"yes\""), "tables[0].isSearchable: Expected true or false"},
        {with("\"relationships\": []", R"("relationships": [{"id": "r", "name": "r", "kind": "OneToMany", "tableA": "A", "tableB": "B", "nameFromA": "bs", "nameFromB": "a", "deleteRule": "prevent"}])"),
         "relationships[0].kind: “OneToMany” is not a relationship kind."},
        {with("\"relationships\": []", R"("relationships": [{"id": "r", "name": "r", "kind": "oneToMany", "tableA": "A", "tableB": "B", "nameFromA": "bs", "nameFromB": "a", "deleteRule": "restrict"}])"),
         "relationships[0].deleteRule: “restrict” is not a delete rule."},
        {with("\"relationships\": []", R"("relationships": [{"id": "r", "name": "r", "kind": "oneToMany", "tableA": "A", "nameFromA": "bs", "nameFromB": "a", "deleteRule": "prevent"}])"),
         "relationships[0]: The required member \"tableB\" is missing."},
        {with("\"unique\": false", R"("unique": false, "computation": {"source": {"expression": {"_0": "a"}, "aggregate": {"_0": {}}}})"),
         "tables[0].fields[0].computation.source: Invalid number of keys found, expected one."},
    };
    for (const Case &c : cases) {
        const QString detail = failureDetail(c.document);
        // Looks for the expected part anywhere in the detail, and prints the document and the full
        // answer on a mismatch, as many entries share this one check.
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.detail))) << c.document.toStdString() << "\n  gave: " << detail.toStdString();
    }
}

TEST(SchemaJson, EqualModelsGiveIdenticalBytes)
{
    // Both tables get the same values, assigned in a different order, which must not show in the
    // text.
    Table a;
    a.id = QStringLiteral("t");
    a.name = QStringLiteral("T");
    a.note = QStringLiteral("n");
    a.colorLabel = QStringLiteral("red");
    Table b;
    b.colorLabel = QStringLiteral("red");
    b.name = QStringLiteral("T");
    b.note = QStringLiteral("n");
    b.id = QStringLiteral("t");
    Schema one;
    one.tables = {a};
    Schema two;
    two.tables = {b};
    EXPECT_EQ(one, two);
    EXPECT_EQ(one.jsonData(), two.jsonData());
}

TEST(SchemaJson, NonFiniteCanvasPositionsCannotBeWritten)
{
    Schema schema;
    Table t;
    t.id = QStringLiteral("t");
    t.name = QStringLiteral("T");
    // JSON has no way to write infinity or NaN, so writing has to fail instead of producing a file
    // that could not be read again.
    t.canvasPosition = CanvasPoint{std::numeric_limits<double>::infinity(), 0};
    schema.tables = {t};
    EXPECT_THROW(schema.jsonData(), BrevastolError);
    // Puts the bad value in y this time and asks for text instead of bytes, so both coordinates
    // and both ways of writing are covered.
    schema.tables[0].canvasPosition = CanvasPoint{0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_THROW(schema.jsonText(), BrevastolError);
}

TEST(SchemaJson, RecordsReadOnTheirOwnReportTheSameWay)
{
    // These readers take a parsed JSON value, unlike fromJSON, which takes bytes. Called directly,
    // they throw the same error type for a missing member and for a value of the wrong kind.
    EXPECT_THROW(Field::fromJson(QJsonObject{}), BrevastolError);
    EXPECT_THROW(Table::fromJson(QJsonValue(3)), BrevastolError);
    EXPECT_THROW(Relationship::fromJson(QJsonObject{}), BrevastolError);
    // Only y is missing, so a point with one coordinate is refused and not filled up with zero.
    EXPECT_THROW(CanvasPoint::fromJson(QJsonObject{{QStringLiteral("x"), 1}}), BrevastolError);
    EXPECT_THROW(Schema::fromJson(QJsonValue(QStringLiteral("x"))), BrevastolError);
    const Schema model = representativeModel();
    EXPECT_EQ(Schema::fromJson(model.toJson()), model);
    // Uses the many-to-many relationship, so the link table and its two columns must survive the
    // way through JSON as well.
    EXPECT_EQ(Relationship::fromJson(model.relationships[2].toJson()), model.relationships[2]);
}
