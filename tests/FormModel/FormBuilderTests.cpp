#include "FormModel/FormBuilder.h"
#include "FormModel/FormScriptMembers.h"
#include "FormModel/JavaScriptLiteral.h"
#include "FormModel/Lists/RowAction.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Schema/Table.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/Engine/ScriptValue.h"
#include "Support/BrevastolError.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using Group = FormBuilder::Group;
using Paging = FormBuilder::Paging;

// The id equals the name, so expectations can use one readable word for both.
Field field(const QString &name, FieldType type = FieldType::text, bool required = false)
{
    Field f;
    f.id = name;
    f.name = name;
    f.type = type;
    f.required = required;
    return f;
}

Table table(const QString &name, const QList<Field> &fields)
{
    Table t;
    t.id = name;
    t.name = name;
    t.fields = fields;
    return t;
}

// The customers member is a copy of the table inside the schema, so a later change to the schema
// does not reach it.
struct Fixture {
    Schema schema;
    Table customers;
};

// customers (name, city, email, notes, active, balance) belonging to a company (name).
Fixture shop()
{
    Fixture f;
    f.schema.tables = {table(QStringLiteral("companies"), {field(QStringLiteral("name"), FieldType::text, true)}),
                       table(QStringLiteral("customers"),
                             {field(QStringLiteral("name")), field(QStringLiteral("city")),
                              field(QStringLiteral("email")), field(QStringLiteral("notes")),
                              field(QStringLiteral("active"), FieldType::boolean),
                              field(QStringLiteral("balance"), FieldType::amount)})};
    SchemaBuilder::addOneToMany(f.schema, QStringLiteral("companies"), QStringLiteral("customers"),
                                QStringLiteral("company"), QStringLiteral("customers"),
                                Relationship::DeleteRule::nullify, false);
    // Copied after addOneToMany has changed the schema, because the tests lay out the company link
    // from this copy.
    f.customers = *f.schema.table(QStringLiteral("customers"));
    return f;
}

// Keeps the order of the form's objects, so one comparison checks both the positions and the
// sequence of the rows.
QList<double> ys(const FormDefinition &form, FormObjectKind kind)
{
    QList<double> result;
    for (const FormObject &object : form.objects)
        if (object.kind == kind)
            result << object.y;
    return result;
}

// Lower case and without braces; QUuid::toString() adds braces by default, and an id written that
// way would not match.
const QRegularExpression lowerUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

} // namespace

// Each capital starts a new word and is lowered, so customerID falls apart into "Customer i d",
// while underscores stay. Symbols are picked by the table name: the German Kunden gets the symbol
// for people, and a name that fits nothing gets tablecells.
TEST(FormBuilder, CaptionsAndSymbols)
{
    EXPECT_EQ(FormBuilder::caption(QStringLiteral("firstName")), QStringLiteral("First name"));
    EXPECT_EQ(FormBuilder::caption(QStringLiteral("customerID")), QStringLiteral("Customer i d"));
    EXPECT_EQ(FormBuilder::caption(QStringLiteral("first_name")), QStringLiteral("First_name"));
    EXPECT_EQ(FormBuilder::caption(QString()), QString());
    EXPECT_EQ(FormBuilder::caption(QStringLiteral("überTrag")), QStringLiteral("Über trag"));
    EXPECT_EQ(FormBuilder::Header::symbol(QStringLiteral("orderlines")), QStringLiteral("cart.fill"));
    EXPECT_EQ(FormBuilder::Header::symbol(QStringLiteral("Kunden")), QStringLiteral("person.2.fill"));
    EXPECT_EQ(FormBuilder::Header::symbol(QStringLiteral("things")), QStringLiteral("tablecells"));
}

TEST(FormBuilder, TwoCaptionedGroupsStackInBoxes)
{
    Schema schema;
    schema.tables = {table(QStringLiteral("things"),
                           {field(QStringLiteral("a")), field(QStringLiteral("b")), field(QStringLiteral("c")),
                            field(QStringLiteral("d")), field(QStringLiteral("e")), field(QStringLiteral("f"))})};
    const Table people = schema.tables.first();
    // With three text rows a box is 191 high. The first runs from 20 to 211, and a gap of 14 puts
    // the second at 225. Fields start 30 below the top of their box and follow each other every
    // 51: 50, 101, 152 and then 255, 306, 357. The second box ends at 416 and the form 34 lower,
    // at 450.
    const QList<Group> groups{{QStringLiteral("One"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
                              {QStringLiteral("Two"), {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}}};
    const FormDefinition framed =
        FormBuilder::form(QStringLiteral("f"), people, schema, std::nullopt, groups, {}, {}, std::nullopt, Paging::frames);
    EXPECT_EQ(ys(framed, FormObjectKind::box), (QList<double>{20, 225}));
    EXPECT_EQ(ys(framed, FormObjectKind::textField), (QList<double>{50, 101, 152, 255, 306, 357}));
    EXPECT_EQ(framed.object(QStringLiteral("box2"))->height, 191);
    EXPECT_EQ(framed.height, 450);
    // The height computed in advance must agree with that of the form actually built, or a
    // decision based on it would be wrong.
    EXPECT_EQ(FormBuilder::stackedHeight(groups, people, schema, false), 450);
    EXPECT_EQ(framed.title, QStringLiteral("Thing"));
    EXPECT_EQ(framed.boundTable, QStringLiteral("things"));
    EXPECT_EQ(framed.minimumHeight, 320);

    const FormDefinition automatic = FormBuilder::form(QStringLiteral("f"), people, schema, std::nullopt, groups, {},
                                                       {}, std::nullopt, Paging::automatic);
    // The same height as the framed form: two groups of three fields are still stacked when the
    // paging is left to the builder.
    EXPECT_EQ(automatic.height, 450);

    const FormDefinition tabbed =
        FormBuilder::form(QStringLiteral("f"), people, schema, std::nullopt, groups, {}, {}, std::nullopt, Paging::tabs);
    const FormObject strip = *tabbed.object(QStringLiteral("tabs"));
    EXPECT_EQ(strip.y, 20);
    // Both pages share the same space, so the strip needs the height of one group: it runs from 20
    // to 237 and the form ends 20 lower, at 257. Fields on a page keep coordinates of the form,
    // not of the page, which is why field a sits at 56.
    EXPECT_EQ(strip.height, 217);
    EXPECT_EQ(strip.settings.pages->size(), 2);
    EXPECT_EQ(strip.settings.pages->at(0).name, QStringLiteral("one"));
    EXPECT_EQ(tabbed.height, 257);
    EXPECT_EQ(tabbed.object(QStringLiteral("a"))->y, 56);
    EXPECT_EQ(tabbed.object(QStringLiteral("a"))->x, 28);
    // A page is addressed as the strip's name, a slash and the page's name, which is the caption
    // in lower case.
    EXPECT_EQ(tabbed.object(QStringLiteral("d"))->page, QStringLiteral("tabs/two"));
}

TEST(FormBuilder, UnknownAndRepeatedNamesAndRowKinds)
{
    const Fixture f = shop();
    QStringList unknown;
    // Neither name in the first group exists, so the group leaves no box behind. The second has no
    // caption and lists name twice; its six entries give five objects.
    const QList<Group> groups{{QStringLiteral("Gone"), {QStringLiteral("x"), QStringLiteral("y")}},
                              {std::nullopt,
                               {QStringLiteral("name"), QStringLiteral("notes"), QStringLiteral("name"),
                                QStringLiteral("active"), QStringLiteral("company"), QStringLiteral("city")}}};
    // Four choices turn city into a radio group. Company is a link to another table, so its
    // choices given here are passed over and the records of companies are offered.
    const QMap<QString, QStringList> choices{
        {QStringLiteral("city"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
        {QStringLiteral("company"), {QStringLiteral("A"), QStringLiteral("B")}}};
    // The last argument is filled by the call with the names the table does not have, in the order
    // in which they were met.
    const FormDefinition form = FormBuilder::form(QStringLiteral("f"), f.customers, f.schema, std::nullopt, groups, {},
                                                  choices, std::nullopt, Paging::frames, unknown);
    EXPECT_EQ(unknown, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(form.object(QStringLiteral("box")));
    ASSERT_EQ(form.objects.size(), 5);
    const FormObject notes = *form.object(QStringLiteral("notes"));
    EXPECT_EQ(notes.kind, FormObjectKind::textArea);
    EXPECT_EQ(notes.height, 91);
    const FormObject active = *form.object(QStringLiteral("active"));
    EXPECT_EQ(active.kind, FormObjectKind::checkbox);
    EXPECT_EQ(active.x, 128);
    // The text area is 91 high and the next row follows after a gap of 8, hence 99.
    EXPECT_EQ(active.y, notes.y + 99);
    const FormObject company = *form.object(QStringLiteral("company"));
    EXPECT_EQ(company.kind, FormObjectKind::recordField);
    EXPECT_EQ(company.settings.choicesFromTable, QStringLiteral("companies"));
    EXPECT_FALSE(company.settings.choices);
    EXPECT_EQ(company.y, active.y + 32);
    const FormObject city = *form.object(QStringLiteral("city"));
    EXPECT_EQ(city.kind, FormObjectKind::radioGroup);
    EXPECT_EQ(city.height, 103);
    EXPECT_TRUE(lowerUuid.match(city.id).hasMatch());
}

TEST(FormBuilder, FieldsNamedLikeMembersOfFormGetObjectsScriptsCanReach)
{
    struct Case {
        const char *field;
        FieldType type;
        const char *object;
    };
    // Scripts reach an object as form.<name>, so an object named like a member of form could not
    // be reached. Such a field gets the suffix Field on its object, while its binding and caption
    // keep the field's own name.
    const Case cases[] = {
        {"name", FieldType::text, "nameField"},
        {"record", FieldType::text, "recordField"},
        {"close", FieldType::date, "closeField"},
        {"load", FieldType::integer, "loadField"},
        {"validate", FieldType::boolean, "validateField"},
        {"missingFields", FieldType::text, "missingFieldsField"},
        {"variable", FieldType::text, "variableField"},
        {"brevastolDescription", FieldType::text, "brevastolDescriptionField"},
        // Only the exact member names: case counts, and other names stay as they are.
        {"Name", FieldType::text, "Name"},
        {"names", FieldType::text, "names"},
        {"title", FieldType::text, "title"},
    };
    for (const Case &c : cases) {
        Schema schema;
        schema.tables = {table(QStringLiteral("things"), {field(QString::fromUtf8(c.field), c.type)})};
        const FormDefinition form = FormBuilder::basicForm(QStringLiteral("thing"), schema.tables.first(), schema);
        const std::optional<FormObject> object = form.object(QString::fromUtf8(c.object));
        ASSERT_TRUE(object) << c.field;
        EXPECT_EQ(object->binding, QString::fromUtf8(c.field)) << c.field;
        // Depending on the kind of object the caption is stored in caption or in text, so the test
        // looks in the first and falls back to the second.
        EXPECT_EQ(object->caption.value_or(object->text.value_or(QString())), FormBuilder::caption(QString::fromUtf8(c.field)))
            << c.field;
        // Covers the buttons and other objects as well, not just the one made for the field.
        for (const FormObject &each : form.objects)
            EXPECT_FALSE(FormScriptMembers::names().contains(each.name)) << c.field << ": " << each.name.toStdString();
    }

    // A field that already has the name the object would take keeps it; the other moves on.
    Schema schema;
    // The object for name would become nameField, then nameField2, but both belong to real fields
    // that come later in the table. It ends as nameField3, which requires the names of later
    // fields to be known before the first object is named.
    schema.tables = {table(QStringLiteral("things"),
                           {field(QStringLiteral("name")), field(QStringLiteral("nameField")), field(QStringLiteral("nameField2"))})};
    const FormDefinition form = FormBuilder::basicForm(QStringLiteral("thing"), schema.tables.first(), schema);
    QStringList names;
    for (const FormObject &object : form.objects) {
        // Buttons have no binding and are skipped here.
        if (object.binding)
            names << object.name + QLatin1Char('=') + *object.binding;
    }
    EXPECT_EQ(names, (QStringList{"nameField3=name", "nameField=nameField", "nameField2=nameField2"}));
}

TEST(FormBuilder, BasicFormFooterAndResizing)
{
    Schema schema;
    schema.tables = {table(QStringLiteral("empty"), {})};
    // A table without fields leaves just the footer, which shows its measures: buttons at 32 in a
    // form 72 high, with the minimum height equal to the height.
    const FormDefinition basic = FormBuilder::basicForm(QStringLiteral("e"), schema.tables.first(), schema);
    ASSERT_EQ(basic.objects.size(), 2);
    EXPECT_EQ(basic.height, 72);
    EXPECT_EQ(basic.minimumHeight, 72);
    EXPECT_EQ(basic.objects[0].name, QStringLiteral("buttonCancel"));
    // Buttons are 96 wide with gaps of 10, and the last ends at 600. Two of them start at 600 - 96
    // * 2 - 10 = 398 and at 504.
    EXPECT_EQ(basic.objects[0].x, 398);
    EXPECT_EQ(basic.objects[0].y, 32);
    EXPECT_EQ(basic.objects[0].settings.isCancelButton, true);
    EXPECT_EQ(basic.objects[1].x, 504);
    EXPECT_EQ(basic.objects[1].settings.isDefaultButton, true);

    // The labels come in mixed order with Save twice. Cancel moves to the front and the two Save
    // buttons to the end, and the second gets a 2 so that the names stay unique.
    const FormDefinition three =
        FormBuilder::form(QStringLiteral("e"), schema.tables.first(), schema, std::nullopt, {},
                          {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Print"),
                           QStringLiteral("Save")},
                          {}, std::nullopt, Paging::frames);
    QStringList names;
    QList<double> xs;
    for (const FormObject &o : three.objects) {
        names << o.name;
        xs << o.x;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("buttonCancel"), QStringLiteral("buttonPrint"),
                                  QStringLiteral("buttonSave"), QStringLiteral("buttonSave2")}));
    // Four buttons and three gaps of 10, counted back from the right edge at 600, give 186.
    EXPECT_EQ(xs.first(), 600 - 96 * 4 - 30);
    EXPECT_EQ(three.objects[2].settings.isDefaultButton, true);
    // Two default buttons would compete for the same key, so the second Save must not be marked.
    EXPECT_FALSE(three.objects[3].settings.isDefaultButton);

    // Without a new width or height the form comes back equal, minimum sizes included.
    EXPECT_EQ(FormBuilder::resized(basic, std::nullopt, std::nullopt), basic);
    FormDefinition narrow(QStringLiteral("n"), std::nullopt, WindowType::document, 300, 200, true,
                          {FormObject(QStringLiteral("a"), QStringLiteral("a"), FormObjectKind::label, 0, 0, 50, 20,
                                      Anchors(true, true, true, false))});
    narrow.minimumWidth = 250;
    // The form loses 100 in width and the label is anchored so that it shrinks along. 50 - 100
    // would be negative, so the width is held at 20. The minimum width of 250 drops to 200, since
    // it may not exceed the new width.
    const FormDefinition shrunk = FormBuilder::resized(narrow, 200, std::nullopt);
    EXPECT_EQ(shrunk.objects[0].width, 20);
    EXPECT_EQ(shrunk.minimumWidth, 200);
}

TEST(FormBuilder, EntryRecipe)
{
    const Fixture f = shop();
    FormBuilder::Recipe recipe;
    recipe.shape = FormBuilder::Recipe::Shape::entry;
    recipe.entryName = QStringLiteral("customer");
    // The second text is replaced in an entry form: the subtitle becomes "One customer", made from
    // the table's name.
    recipe.header = FormBuilder::Header{QStringLiteral("Customers"), QStringLiteral("ignored"),
                                        QStringLiteral("person.2.fill"), QStringLiteral("#112233")};
    recipe.edgeToEdgeHeader = true;
    // The unknown name is dropped without failing the build, so the form ends up with two objects,
    // the header and one field.
    recipe.groups = {{std::nullopt, {QStringLiteral("name"), QStringLiteral("nothing")}}};
    recipe.paging = Paging::frames;
    recipe.windowWidth = 800;
    const FormBuilder::GeneratedForms made = FormBuilder::build(recipe, f.customers, f.schema);
    ASSERT_EQ(made.forms.size(), 1);
    EXPECT_TRUE(made.scripts.isEmpty());
    const FormDefinition form = made.forms.first();
    EXPECT_EQ(form.title, QStringLiteral("Customer"));
    EXPECT_EQ(form.width, 800);
    EXPECT_EQ(form.minimumWidth, 420);
    EXPECT_EQ(form.edgeToEdgeHeader, true);
    const FormObject header = *form.object(QStringLiteral("header"));
    EXPECT_EQ(header.settings.placeholder, QStringLiteral("One customer"));
    // An edge-to-edge header takes the full 800, while the field below keeps margins of 20 on both
    // sides and is 760 wide.
    EXPECT_EQ(header.width, 800);
    // form.name is the form's own name, so the field's object is called nameField.
    EXPECT_FALSE(form.object(QStringLiteral("name")));
    // The field is 580 wide at the default window width and grows by the 180 that the recipe adds
    // to reach 800.
    EXPECT_EQ(form.object(QStringLiteral("nameField"))->width, 580 + 180);
    EXPECT_EQ(form.object(QStringLiteral("nameField"))->y, 92);
    EXPECT_EQ(form.object(QStringLiteral("nameField"))->binding, QStringLiteral("name"));
    EXPECT_EQ(form.objects.size(), 2);

    recipe.header.reset();
    // The recipe still asks for an edge-to-edge header, but without a header the flag must not
    // reach the form.
    EXPECT_FALSE(FormBuilder::build(recipe, f.customers, f.schema).forms.first().edgeToEdgeHeader);
}

TEST(FormBuilder, ListRecipeLayoutColumnsAndActions)
{
    const Fixture f = shop();
    FormBuilder::Recipe recipe;
    recipe.shape = FormBuilder::Recipe::Shape::list;
    recipe.listName = QStringLiteral("customerList");
    // The unknown field is left out, so three columns remain. A link shows the name of the linked
    // record through the path company.name, and an amount gets a sum.
    recipe.listFields = {QStringLiteral("name"), QStringLiteral("company"), QStringLiteral("balance"),
                         QStringLiteral("missing")};
    recipe.rowActions = true;
    recipe.opensForm = QStringLiteral("customer");
    FormBuilder::GeneratedForms made = FormBuilder::build(recipe, f.customers, f.schema);
    FormDefinition form = made.forms.first();
    EXPECT_EQ(form.width, 640);
    EXPECT_EQ(form.title, QStringLiteral("Customers"));
    FormObject list = *form.object(QStringLiteral("list"));
    EXPECT_EQ(list.y, 20);
    // The list ends at 540, and it does so again in the second layout, where it starts at 128 and
    // is 412 high. What stands above the list is taken from its height, not added to the form.
    EXPECT_EQ(list.height, 520);
    EXPECT_EQ(list.width, 600);
    EXPECT_EQ(list.settings.emptyText, QStringLiteral("No customers yet."));
    const QList<ListColumn> columns = *list.settings.columns;
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[1].path, QStringLiteral("company.name"));
    EXPECT_EQ(columns[1].title, QStringLiteral("Company"));
    EXPECT_EQ(columns[1].width, 160);
    EXPECT_EQ(columns[2].summary, ListColumnSummary::sum);
    EXPECT_EQ(columns[2].width, 110);
    const QList<RowAction> actions = *list.settings.rowActions;
    ASSERT_EQ(actions.size(), 3);
    // The first two actions open the entry form named in the recipe; the third deletes and
    // therefore carries no form.
    EXPECT_EQ(actions[0].formName, QStringLiteral("customer"));
    EXPECT_EQ(actions[1].formName, QStringLiteral("customer"));
    EXPECT_EQ(actions[2].symbolName, QStringLiteral("trash"));
    EXPECT_FALSE(actions[2].formName);
    // The map is sorted by path. Without a search box there is nothing to search or count, so two
    // scripts are enough: one to fill the list and one to open the row.
    EXPECT_EQ(made.scripts.keys(), (QStringList{QStringLiteral("forms/customerList/form.onOpen.js"),
                                                QStringLiteral("forms/customerList/list.onRowDoubleClick.js")}));

    recipe.rowActions = false;
    recipe.searchBox = true;
    recipe.header = FormBuilder::Header{QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("x"),
                                        QStringLiteral("#000000")};
    // Eight list fields widen the form from 640 to 1180. The search field lies below the header at
    // 92 and the list 36 further down.
    recipe.listFields = QStringList(8, QStringLiteral("name"));
    made = FormBuilder::build(recipe, f.customers, f.schema);
    form = made.forms.first();
    EXPECT_EQ(form.width, 1180);
    list = *form.object(QStringLiteral("list"));
    EXPECT_FALSE(list.settings.rowActions);
    EXPECT_EQ(list.y, 128);
    EXPECT_EQ(list.height, 412);
    EXPECT_EQ(form.object(QStringLiteral("searchField"))->y, 92);
    EXPECT_EQ(form.object(QStringLiteral("searchField"))->settings.placeholder, QStringLiteral("Search\u2026"));
    EXPECT_EQ(form.object(QStringLiteral("countLabel"))->y, 95);
    EXPECT_EQ(form.object(QStringLiteral("countLabel"))->x, 1180 - 240);
    // The search box adds two scripts to the earlier two: one for a changed search text and one
    // that refreshes the count when the rows change.
    EXPECT_EQ(made.scripts.size(), 4);
}

TEST(FormBuilder, ListScriptsText)
{
    const Fixture f = shop();
    // The flag stands for the search box and the last argument for the form a double click opens.
    // With neither, filling the list on opening is the sole script.
    const QMap<QString, QString> plain =
        FormBuilder::listScripts(QStringLiteral("list"), f.customers, false, std::nullopt);
    EXPECT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.value(QStringLiteral("forms/list/form.onOpen.js")),
              QStringLiteral("form.list.show(database.customers.orderBy(\"name\"));\n"));

    const QMap<QString, QString> full =
        FormBuilder::listScripts(QStringLiteral("list"), f.customers, true, QStringLiteral("customer"));
    EXPECT_EQ(full.value(QStringLiteral("forms/list/form.onOpen.js")),
              QStringLiteral("form.list.show(database.customers.orderBy(\"name\"));\n"
                             "form.countLabel.value = database.customers.count() + \" customers\";\n"));
    // An empty search shows the whole table again and returns early. That return is legal because
    // a script's text is run as the body of a function, which is also how the test of generated
    // scripts wraps it.
    EXPECT_EQ(full.value(QStringLiteral("forms/list/searchField.onChanged.js")),
              QStringLiteral("const term = String(form.searchField.value || \"\").trim();\n"
                             "if (term.length === 0) {\n"
                             "    form.list.show(database.customers.orderBy(\"name\"));\n"
                             "    form.countLabel.value = database.customers.count() + \" customers\";\n"
                             "    return;\n"
                             "}\n"
                             "const found = database.customers.where(\"name\", \"contains\", term);\n"
                             "form.list.show(found);\n"
                             "form.countLabel.value = found.count() + \" of \" + database.customers.count();\n"));
    EXPECT_EQ(full.value(QStringLiteral("forms/list/list.onRowDoubleClick.js")),
              QStringLiteral("const chosen = form.list.value;\nif (chosen) {\n    forms.open(\"customer\", chosen);\n}\n"));

    // A searchable table is asked through search(term), not through a contains filter on one
    // field.
    Table searchable = f.customers;
    searchable.isSearchable = true;
    EXPECT_TRUE(FormBuilder::listScripts(QStringLiteral("l"), searchable, true, std::nullopt)
                    .value(QStringLiteral("forms/l/searchField.onChanged.js"))
                    .contains(QStringLiteral("const found = database.customers.search(term);\n")));
    // With no text field to sort by, the rows are ordered by createdAt.
    const Table numbers = table(QStringLiteral("numbers"), {field(QStringLiteral("n"), FieldType::integer)});
    EXPECT_EQ(FormBuilder::listScripts(QStringLiteral("l"), numbers, false, std::nullopt)
                  .value(QStringLiteral("forms/l/form.onOpen.js")),
              QStringLiteral("form.list.show(database.numbers.orderBy(\"createdAt\"));\n"));
}

TEST(JavaScriptLiteral, QuotesEverythingThatWouldBreakAString)
{
    struct Case {
        QString text;
        QString literal;
    };
    // U+2028 is escaped because older JavaScript engines treat it as a line end, which would cut
    // the string in two. Control characters get a numeric escape, while umlauts are harmless and
    // stay readable.
    const QList<Case> cases{
        {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
        {QStringLiteral("o\"brien"), QStringLiteral("\"o\\\"brien\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("two\nlines\r"), QStringLiteral("\"two\\nlines\\r\"")},
        {QStringLiteral("sep\u2028x"), QStringLiteral("\"sep\\u2028x\"")},
        {QStringLiteral("Kündenäß"), QStringLiteral("\"Kündenäß\"")},
        {QString(QChar(0x01)), QStringLiteral("\"\\u0001\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JavaScriptLiteral::string(c.text), c.literal) << c.text.toStdString();
    EXPECT_EQ(JavaScriptLiteral::member(QStringLiteral("database"), QStringLiteral("orders")),
              QStringLiteral("database.orders"));
    // The word new is reserved and a name with a space is no identifier, so both go into brackets
    // as quoted strings.
    EXPECT_EQ(JavaScriptLiteral::member(QStringLiteral("database"), QStringLiteral("new")),
              QStringLiteral("database[\"new\"]"));
    EXPECT_EQ(JavaScriptLiteral::member(QStringLiteral("database"), QStringLiteral("my table")),
              QStringLiteral("database[\"my table\"]"));
}

// Every generated script parses, and with hostile names still reaches the table, the
// field and the form it names: the scripts run here against stand-ins of the script API.
TEST(FormBuilder, GeneratedScriptsParseAndNameWhatTheyMean)
{
    // Each name would break a script if pasted in unquoted: quotes, a backslash, line ends, a
    // space, a reserved word. The last would even close the call and run a throw statement of its
    // own.
    const QStringList names{QStringLiteral("customers"), QStringLiteral("o\"brien's"), QStringLiteral("back\\slash"),
                            QStringLiteral("two\nlines"), QStringLiteral("Kunden Übersicht"), QStringLiteral("new"),
                            QStringLiteral("x\u2028y"), QStringLiteral("\"); throw 1; (\"")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        for (bool searchable : {false, true}) {
            Table t = table(name, {field(name + QStringLiteral(" \"field\""))});
            t.isSearchable = searchable;
            // The table's name also serves as the name of the form to open, so one global is
            // enough to check both.
            const QMap<QString, QString> scripts = FormBuilder::listScripts(QStringLiteral("f"), t, true, name);
            ASSERT_EQ(scripts.size(), 4);
            for (auto it = scripts.begin(); it != scripts.end(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                // A new context for each script, so that neither the log nor the label carries
                // over from the one before.
                ScriptContext context;
                context.setGlobal(QVariant(name), QStringLiteral("tableName"));
                context.setGlobal(QVariant(t.fields.first().name), QStringLiteral("fieldName"));
                // The table counts 12 records and a search finds 3, so the label tells which of
                // the two was counted. The search text has blanks around it to show that the
                // script trims it.
                context.evaluate(QStringLiteral(R"(
var log = [];
var database = {};
database[tableName] = {
    orderBy: function (f) { log.push("orderBy " + (f === fieldName)); return "all"; },
    count: function () { return 12; },
    search: function (t) { log.push("search " + t); return { count: function () { return 3; } }; },
    where: function (f, op, t) { log.push("where " + (f === fieldName) + " " + op + " " + t);
                                 return { count: function () { return 3; } }; }
};
var form = { list: { show: function (r) { log.push("show"); }, value: "record" },
             countLabel: { value: "" }, searchField: { value: " abc " } };
var forms = { open: function (n, r) { log.push("open " + (n === tableName) + " " + r); } };
)"),
                                 QStringLiteral("standIns.js"));
                // The wrapper makes the early return legal. A syntax error in the script surfaces
                // here as an exception.
                EXPECT_NO_THROW(context.evaluate(QStringLiteral("(function () {\n") + it.value() +
                                                     QStringLiteral("})();"),
                                                 it.key()));
                // The calls joined by a bar, then #, then the label. Opening the form for
                // customers gives "orderBy true|show#12 customers": true means that the sort field
                // arrived unchanged.
                const QString log =
                    context.evaluate(QStringLiteral("log.join('|') + '#' + form.countLabel.value"), QStringLiteral("q"))
                        .toVariant()
                        .toString();
                QString expected;
                if (it.key().endsWith(QStringLiteral("form.onOpen.js")))
                    expected = QStringLiteral("orderBy true|show#12 ") + name;
                else if (it.key().endsWith(QStringLiteral("list.onRowsChanged.js")))
                    expected = QStringLiteral("#12 ") + name;
                else if (it.key().endsWith(QStringLiteral("searchField.onChanged.js")))
                    expected = (searchable ? QStringLiteral("search abc") : QStringLiteral("where true contains abc")) +
                               QStringLiteral("|show#3 of 12");
                else
                    expected = QStringLiteral("open true record#");
                EXPECT_EQ(log, expected);
            }
        }
    }
}

TEST(RowAction, DerivedValues)
{
    // A title that is present but empty is kept as it is; the default title appears only when
    // there is none, as with remove below.
    RowAction titled(QUuid::createUuid(), RowAction::Kind::refresh, QString(), std::nullopt, true, true);
    EXPECT_EQ(titled.effectiveTitle(), QString());
    EXPECT_EQ(titled.effectiveSymbol(), QStringLiteral("arrow.clockwise"));
    titled.needsSelection = true;
    // The argument tells whether a row is selected. The same action needs no selection until
    // needsSelection is set.
    EXPECT_FALSE(titled.isEnabled(false));
    RowAction remove(QUuid::createUuid(), RowAction::Kind::delete_, std::nullopt, std::nullopt, true, true);
    EXPECT_EQ(remove.effectiveTitle(), QStringLiteral("Delete"));
    EXPECT_TRUE(remove.asksBeforeDeleting());
    // Deleting needs a selection and asks first by default; both can be switched off for a single
    // action, as the next lines do.
    EXPECT_FALSE(remove.isEnabled(false));
    remove.needsSelection = false;
    remove.asks = false;
    EXPECT_TRUE(remove.isEnabled(false));
    EXPECT_FALSE(remove.asksBeforeDeleting());
    EXPECT_FALSE(RowAction(QUuid(), RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt,
                           QString())
                     .scriptFile(QStringLiteral("orders")));

    const QList<RowAction> standard = RowAction::standard();
    ASSERT_EQ(standard.size(), 3);
    EXPECT_EQ(standard[2].kind, RowAction::Kind::delete_);
    // The ids are created anew with each call, so two lists given the standard actions do not
    // share them.
    EXPECT_NE(standard[0].id, RowAction::standard()[0].id);

    // The enumerators are wrapped in their types to reach the derived values.
    EXPECT_EQ(RowActionKind(RowActionKind::find).railGroup(), 1);
    EXPECT_TRUE(RowActionKind(RowActionKind::exportRecords).isEditor());
    EXPECT_EQ(RowActionKind(RowActionKind::script).defaultSymbol(), QStringLiteral("play"));
    EXPECT_TRUE(RowActionEdge(RowActionEdge::leading).isVertical());
    EXPECT_FALSE(RowActionEdge(RowActionEdge::trailing).showsWords());
    EXPECT_EQ(RowActionEdge(RowActionEdge::top).symbolName(), QStringLiteral("rectangle.topthird.inset.filled"));
}

TEST(RowAction, ColumnsToCopy)
{
    Field number = field(QStringLiteral("number"), FieldType::integer);
    number.unique = true;
    Field total = field(QStringLiteral("total"), FieldType::amount);
    // An empty computation is enough to mark the field as computed.
    total.computation = FieldComputation{};
    const Table t = table(QStringLiteral("orders"), {number, total, field(QStringLiteral("memo")),
                                                      field(QStringLiteral("revision"), FieldType::integer)});
    Schema schema;
    schema.tables = {t};
    // A copied record must not repeat a unique number, and a computed total is worked out again,
    // so neither is copied. The revision is left out too, although it is neither unique nor
    // computed, and memo alone remains.
    EXPECT_EQ(RowAction::columnsToCopy(t, schema), QStringList{QStringLiteral("memo")});
}
