/*
 * Reads a model's JSON answer into a Plan, keeping what is usable and dropping the rest piece by
 * piece. The text is first cut down to one JSON object. Tables are settled before the other
 * sections, because relationships, windows and reports are judged by the table names that remain
 * and scripts by the windows. What is dropped often leaves a complaint, and a section that ends up
 * empty is taken from the previous plan if there is one. Several tests use German names so that
 * renaming and letters beyond ASCII are covered as well.
 */
#include "AssistantTestSupport.h"
#include "assistant/PlanReading.h"

#include <QJsonArray>
#include <QRandomGenerator>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Fills every section of the plan, so that a fallback to it can be seen in each of them. It serves
// as the earlier round both in the fallback test and in the random one.
Plan readingBase()
{
    Plan plan;
    plan.summary = QStringLiteral("Earlier");
    plan.tables = {{QStringLiteral("kunden"), {{QStringLiteral("name"), QStringLiteral("text"), true, false}}},
                   {QStringLiteral("rechnungen"), {{QStringLiteral("summe"), QStringLiteral("amount"), false, false}}}};
    plan.relationships = {{QStringLiteral("kunden"), QStringLiteral("rechnungen"), QStringLiteral("kunde"),
                           QStringLiteral("rechnungen")}};
    plan.windows = {{QStringLiteral("Kundenliste"), QStringLiteral("kunden"), PlannedWindow::Shape::list}};
    plan.reports = {{QStringLiteral("Umsatz"), QStringLiteral("rechnungen"), QStringLiteral("Umsatz"),
                     {QStringLiteral("summe")}, std::nullopt, std::nullopt, {}, false}};
    plan.scripts = {{QStringLiteral("forms/Kundenliste/form.onOpen.js"), QStringLiteral("log(1);")}};
    return plan;
}

PlanReading::Reading readText(const char *json, const std::optional<Plan> &previous = std::nullopt)
{
    // Checked with EXPECT, because an ASSERT cannot be used in a function that returns a value. If
    // no object is found, the reading goes on with an empty one and the test reports the text.
    const std::optional<QJsonObject> object = PlanReading::jsonObject(QString::fromUtf8(json));
    EXPECT_TRUE(object.has_value()) << json;
    return PlanReading::readPlan(object.value_or(QJsonObject()), previous);
}

} // namespace

TEST(PlanReading, FindsTheObjectBetweenTheFirstAndTheLastBrace)
{
    struct Case {
        const char *name;
        QString answer;
        bool found;
    };
    // Everything from the first opening to the last closing brace is taken as one piece. That is
    // why prose in front does no harm, while "{note}" after the object moves the end and draws the
    // words between into the JSON. The brackets of an array lie outside the braces and simply fall
    // away.
    const Case cases[] = {
        {"bare", QStringLiteral("{\"summary\": \"x\"}"), true},
        {"prose and a fence around it",
         QStringLiteral("Here it is:\n```json\n{\"summary\": \"x\", \"tables\": []}\n```\nHope it helps."), true},
        {"a brace in the prose after it", QStringLiteral("{\"summary\": \"x\"} — see {note}"), false},
        {"no brace", QStringLiteral("I cannot help with that."), false},
        {"the last brace before the first", QStringLiteral("} and {"), false},
        {"an opening brace only", QStringLiteral("{\"summary\": "), false},
        {"not JSON between them", QStringLiteral("{summary: x}"), false},
        {"an array holding the object", QStringLiteral("[{\"summary\": \"x\"}]"), true},
    };
    for (const Case &c : cases) {
        const std::optional<QJsonObject> object = PlanReading::jsonObject(c.answer);
        EXPECT_EQ(object.has_value(), c.found) << c.name;
        // Looks inside only where an object was expected, so that a wrong find is reported once,
        // by the line above.
        if (object && c.found) {
            EXPECT_EQ(object->value(QStringLiteral("summary")).toString(), QStringLiteral("x")) << c.name;
        }
    }
}

TEST(PlanReading, TablesAndFieldsAreRenamedAndDroppedWithTheirComplaints)
{
    const PlanReading::Reading reading = readText(R"({
        "tables": [
            {"name": "Kunden", "fields": [
                {"name": "name", "type": "Text", "required": true},
                {"name": "name", "unique": true},
                {"name": "ID", "type": "integer"},
                {"name": "id", "type": "uuid"},
                {"name": "Farbe", "type": "enum"},
                {"name": "Straße Nr", "type": "text"},
                {},
                {"type": "text"}
            ]},
            {"name": "kunden", "fields": [{"name": "revision", "type": "integer"}, {"name": "x", "type": "list"}]},
            {"name": "kunden", "fields": [{"name": "ort"}]},
            {},
            {"name": 7, "fields": [{"name": "a"}]}
        ]})");
    // Of the five tables two are left: the first and the third. The second loses both its fields,
    // and the last two have no usable name.
    ASSERT_EQ(reading.plan.tables.size(), 2);
    const PlannedTable &first = reading.plan.tables.at(0);
    EXPECT_EQ(first.name, QStringLiteral("kunden"));
    // The second "name" becomes "name2" and, having no type, is read as text. "ID" is not the
    // reserved "id" but would turn into it once its first letters are lowered, so it becomes
    // "idValue". "Straße Nr" loses its blank and keeps the ß. The entries without a name are
    // dropped without a complaint.
    const QList<PlannedField> expected{
        {QStringLiteral("name"), QStringLiteral("text"), true, false},
        {QStringLiteral("name2"), QStringLiteral("text"), false, true},
        {QStringLiteral("idValue"), QStringLiteral("integer"), false, false},
        {QStringLiteral("straßeNr"), QStringLiteral("text"), false, false},
    };
    EXPECT_EQ(first.fields, expected);
    // The dropped second "kunden" does not take the name: the third one gets "kunden2".
    EXPECT_EQ(reading.plan.tables.at(1).name, QStringLiteral("kunden2"));
    // The table appears under its new name but the field as the model wrote it, hence
    // "kunden.Farbe". The lines about "kunden2" speak of the second table, which held that name
    // only until it was dropped.
    const QStringList complaints{
        QStringLiteral("kunden.id is maintained by the database itself — left out."),
        QStringLiteral("kunden.Farbe wanted the type “enum”, which does not exist — left out."),
        QStringLiteral("kunden2.revision is maintained by the database itself — left out."),
        QStringLiteral("kunden2.x wanted the type “list”, which does not exist — left out."),
        QStringLiteral("The table “kunden2” came back with no usable field — left out."),
    };
    EXPECT_EQ(reading.complaints, complaints);
}

TEST(PlanReading, RelationshipsNeedTwoTablesOfThePlanAndTwoNames)
{
    // One entry for each way to fail: a blank name, a missing name, a table related to itself, a
    // table in other capitals, a list where text belongs, and nothing at all. The first and the
    // last are the ones to be kept.
    const PlanReading::Reading reading = readText(R"({
        "tables": [{"name": "kunden", "fields": [{"name": "name"}]},
                   {"name": "rechnungen", "fields": [{"name": "summe", "type": "amount"}]}],
        "relationships": [
            {"one": "kunden", "many": "rechnungen", "nameFromMany": "  kunde\t", "nameFromOne": "rechnungen"},
            {"one": "kunden", "many": "rechnungen", "nameFromMany": "kunde", "nameFromOne": " "},
            {"one": "kunden", "many": "rechnungen", "nameFromMany": "kunde"},
            {"one": "kunden", "many": "kunden", "nameFromMany": "a", "nameFromOne": "b"},
            {"one": "Kunden", "many": "rechnungen", "nameFromMany": "a", "nameFromOne": "b"},
            {"one": "kunden", "many": ["rechnungen"], "nameFromMany": "a", "nameFromOne": "b"},
            {},
            {"one": "kunden", "many": "rechnungen", "nameFromMany": "kunde\n", "nameFromOne": "alle"}
        ]})");
    // The blanks and the tab around "kunde" are gone. Names that have nothing left after trimming
    // count as missing, which is the case for " ".
    const QList<PlannedRelationship> expected{
        {QStringLiteral("kunden"), QStringLiteral("rechnungen"), QStringLiteral("kunde"), QStringLiteral("rechnungen")},
        // Only blanks are trimmed; a line break stays part of the name.
        {QStringLiteral("kunden"), QStringLiteral("rechnungen"), QStringLiteral("kunde\n"), QStringLiteral("alle")},
    };
    EXPECT_EQ(reading.plan.relationships, expected);
    const QString noNames = QStringLiteral(
        "The relationship between “kunden” and “rechnungen” came back without a name for both directions, so it was "
        "left out. Add it in the diagram and give it the names you want.");
    const QString notThere = QStringLiteral("A relationship named tables that are not there — left out.");
    // Two of the eight entries name usable tables but lack a name, and four fail on the tables. A
    // table related to itself gets the same complaint as one that does not exist.
    EXPECT_EQ(reading.complaints, (QStringList{noNames, noNames, notThere, notThere, notThere, notThere}));
}

TEST(PlanReading, WindowsKeepLettersAndDigitsAndKnownShapes)
{
    // Shapes are matched without regard to capitals, and words such as "Grid", "Formular" and
    // "MASKE" are understood. Blanks are not trimmed, though, so " list" is an unknown shape.
    // Table names must match exactly, which "Kunden" does not.
    const PlanReading::Reading reading = readText(R"({
        "tables": [{"name": "kunden", "fields": [{"name": "name"}]}],
        "windows": [
            {"name": "Kunden-Liste 2", "table": "kunden", "shape": "Grid"},
            {"name": "Blatt", "table": "kunden", "shape": "Formular"},
            {"name": "Maske", "table": "kunden", "shape": "MASKE"},
            {"name": "Blatt", "table": "kunden", "shape": "sheet"},
            {"name": "***", "table": "kunden", "shape": "list"},
            {"name": "Leer", "table": "kunden", "shape": " list"},
            {"name": "Ohne", "table": "kunden"},
            {"name": "Fremd", "table": "Kunden", "shape": "list"},
            {}
        ]})");
    // Two windows called "Blatt" both stay: unlike tables, windows are not renamed or dropped for
    // having the same name.
    const QList<PlannedWindow> expected{
        {QStringLiteral("KundenListe2"), QStringLiteral("kunden"), PlannedWindow::Shape::list},
        {QStringLiteral("Blatt"), QStringLiteral("kunden"), PlannedWindow::Shape::sheet},
        {QStringLiteral("Maske"), QStringLiteral("kunden"), PlannedWindow::Shape::sheet},
        {QStringLiteral("Blatt"), QStringLiteral("kunden"), PlannedWindow::Shape::sheet},
    };
    EXPECT_EQ(reading.plan.windows, expected);
    // Five of the nine entries are dropped but only four complaints are made, so one goes without
    // a word. A window with an unknown or missing shape gets the complaint about the table, too.
    EXPECT_EQ(reading.complaints, QStringList(4, QStringLiteral("A window named a table that is not there — left out.")));
}

TEST(PlanReading, LettersAndDigitsAreJudgedPerCodePoint)
{
    EXPECT_EQ(PlanReading::lettersAndDigits(QStringLiteral("Größe-Übersicht 2")), QStringLiteral("GrößeÜbersicht2"));
    // Digits of other scripts count as digits, so the Arabic three is kept while the blank goes.
    EXPECT_EQ(PlanReading::lettersAndDigits(QStringLiteral("قائمة ٣")), QStringLiteral("قائمة٣"));
    // A combining accent is no letter of its own: the base letter stays, the accent goes.
    EXPECT_EQ(PlanReading::lettersAndDigits(QStringLiteral("Cafe\u0301")), QStringLiteral("Cafe"));
    // A letter beyond the basic plane counts as the one letter it is.
    EXPECT_EQ(PlanReading::lettersAndDigits(QStringLiteral("\U0001D400 x")), QStringLiteral("\U0001D400x"));
    // With nothing usable the result is empty, which is how a window named "***" ends up without a
    // name.
    EXPECT_EQ(PlanReading::lettersAndDigits(QStringLiteral("🙂 — !")), QString());
}

TEST(PlanReading, ReportsKeepTheColumnsThatExist)
{
    // Seven columns are one more than fits the upright page by default, so the first three reports
    // test the border: seven usable ones, seven of which one does not exist, and seven with the
    // orientation stated.
    const PlanReading::Reading reading = readText(R"({
        "tables": [{"name": "rechnungen", "fields": [
            {"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}, {"name": "e"}, {"name": "f"}, {"name": "g"}]}],
        "reports": [
            {"name": "Sieben", "table": "rechnungen", "columns": ["a", "b", "c", "d", "e", "f", "g"]},
            {"name": "Sechs", "table": "rechnungen", "title": "Sechs Spalten",
             "columns": ["a", "b", "c", "d", "e", "farbe", "createdAt"]},
            {"name": "Aufrecht", "table": "rechnungen", "columns": ["a", "b", "c", "d", "e", "f", "g"], "landscape": false},
            {"name": "Pfade", "table": "rechnungen", "columns": ["kunde.name", "a", "a"], "groupBy": "farbe",
             "sortBy": "kunde.name", "totals": ["a", "farbe", "g"]},
            {"name": "Leer", "table": "rechnungen", "columns": ["farbe"]},
            {"name": "Fremd", "table": "kunden", "columns": ["a"]},
            {"name": "Gemischt", "table": "rechnungen", "columns": ["a", 3]},
            {}
        ]})");
    ASSERT_EQ(reading.plan.reports.size(), 4);
    const PlannedReport &seven = reading.plan.reports.at(0);
    // The answer says nothing about the orientation, so the seven columns decide it. The title is
    // missing as well and is taken from the name.
    EXPECT_TRUE(seven.landscape);
    EXPECT_EQ(seven.title, QStringLiteral("Sieben"));
    const PlannedReport &six = reading.plan.reports.at(1);
    // Counted after the unknown columns are gone: seven names were given, "farbe" is dropped, and
    // the six that are left stay upright.
    EXPECT_FALSE(six.landscape);
    EXPECT_EQ(six.title, QStringLiteral("Sechs Spalten"));
    // "createdAt" is accepted although the table lists no such field.
    EXPECT_EQ(six.columns, (QStringList{"a", "b", "c", "d", "e", "createdAt"}));
    // A stated value goes before the count: seven columns, yet upright.
    EXPECT_FALSE(reading.plan.reports.at(2).landscape);
    const PlannedReport &paths = reading.plan.reports.at(3);
    // A path through a relationship is kept even though this answer has no relationships, and a
    // column given twice stays twice.
    EXPECT_EQ(paths.columns, (QStringList{"kunde.name", "a", "a"}));
    // An unknown field to group by is dropped without a complaint and the report stays. The totals
    // are thinned out in the same way, from three names to "a" and "g".
    EXPECT_EQ(paths.groupBy, std::nullopt);
    EXPECT_EQ(paths.sortBy, QStringLiteral("kunde.name"));
    EXPECT_EQ(paths.totals, (QStringList{"a", "g"}));
    // "Gemischt" has one good column, but a list holding anything other than text is not used at
    // all, so it ends like a report without columns.
    EXPECT_EQ(reading.complaints,
              (QStringList{QStringLiteral("The report “Leer” had no column that exists — left out."),
                           QStringLiteral("A report named a table that is not there — left out."),
                           QStringLiteral("The report “Gemischt” had no column that exists — left out."),
                           QStringLiteral("A report named a table that is not there — left out.")}));
}

TEST(PlanReading, ScriptsBelongToPlannedWindows)
{
    const PlanReading::Reading reading = readText(R"({
        "tables": [{"name": "kunden", "fields": [{"name": "name"}]}],
        "windows": [{"name": "Kundenliste", "table": "kunden", "shape": "list"}],
        "scripts": [
            {"path": "app/app.onStart.js", "source": "x"},
            {"path": "forms/Kundenliste/notes.txt", "source": "x"},
            {"path": "forms/Kundenliste/form.onOpen.js", "source": "log(1);"},
            {"path": "forms//Kundenliste/button.onClick.js", "source": "log(2);"},
            {"path": "forms/Lager/form.onOpen.js", "source": "x"},
            {"path": "forms/Kundenliste/form.onClose.js", "source": 5},
            {}
        ]})");
    // The path with two slashes still finds its window, since the empty part between them is
    // passed over, but it is kept exactly as written.
    const QList<PlannedScript> expected{
        {QStringLiteral("forms/Kundenliste/form.onOpen.js"), QStringLiteral("log(1);")},
        {QStringLiteral("forms//Kundenliste/button.onClick.js"), QStringLiteral("log(2);")},
    };
    EXPECT_EQ(reading.plan.scripts, expected);
    // Only a script for an unknown window is complained about. One outside the forms, one with
    // another ending and those without a text as source are dropped silently.
    EXPECT_EQ(reading.complaints,
              QStringList{QStringLiteral("A script was written for “Lager”, which is not one of the windows — left out.")});
}

TEST(PlanReading, AnEmptySectionFallsBackToThePreviousPlan)
{
    const Plan previous = readingBase();

    // The answer has no tables, yet its window on "rechnungen" is accepted: the tables have
    // already been taken from the previous plan when the windows are judged. An empty list of
    // reports counts the same as a missing one.
    const PlanReading::Reading windowsOnly = readText(R"({
        "windows": [{"name": "Rechnungsblatt", "table": "rechnungen", "shape": "sheet"}],
        "reports": []})", previous);
    Plan expected = previous;
    expected.windows = {{QStringLiteral("Rechnungsblatt"), QStringLiteral("rechnungen"), PlannedWindow::Shape::sheet}};
    // The old script's window is gone from the answer, but scripts fall back whole.
    EXPECT_EQ(windowsOnly.plan, expected);
    EXPECT_TRUE(windowsOnly.complaints.isEmpty());

    // Both windows are unusable, the first for its table and the second for its missing shape. The
    // section is then empty and the old windows return, but the complaints about the new ones
    // stay. The new summary is kept.
    const PlanReading::Reading unusable = readText(R"({
        "summary": "Neu",
        "windows": [{"name": "X", "table": "lager", "shape": "list"}, {"name": "Y", "table": "kunden"}]})", previous);
    expected = previous;
    expected.summary = QStringLiteral("Neu");
    EXPECT_EQ(unusable.plan, expected);
    EXPECT_EQ(unusable.complaints, QStringList(2, QStringLiteral("A window named a table that is not there — left out.")));

    // A first round whose tables are all unusable has nothing to fall back on.
    const PlanReading::Reading first = readText(R"({"tables": [{"name": "leer", "fields": []}]})");
    // Without a previous plan the result is simply an empty plan; the complaint is all that tells
    // what happened.
    EXPECT_EQ(first.plan, Plan());
    EXPECT_EQ(first.complaints, QStringList{QStringLiteral("The table “leer” came back with no usable field — left out.")});
}

TEST(PlanReading, QuestionsNeedAnIdATextAndTwoOptions)
{
    const QList<PlanQuestion> questions = PlanReading::readQuestions(assistantJson(R"({"questions": [
        {"id": "vat", "text": "Where does VAT belong?", "options": ["1", "2", "3", "4", "5", "6"], "fallback": "7"},
        {"id": "one", "text": "Only one?", "options": ["a"]},
        {"text": "No id", "options": ["a", "b"]},
        {"id": "plain", "text": "Which?", "options": ["first", "second"]},
        {"id": "mixed", "text": "Mixed?", "options": ["a", 2]},
        {"id": 5, "text": "Number id", "options": ["a", "b"]}
    ]})"));
    // Six options are cut to the first four, while the fallback "7" is kept although it is none of
    // them. Where no fallback is given the first option takes its place. A number among the
    // options or as the id makes the question unusable.
    const QList<PlanQuestion> expected{
        {QStringLiteral("vat"), QStringLiteral("Where does VAT belong?"), {"1", "2", "3", "4"}, QStringLiteral("7")},
        {QStringLiteral("plain"), QStringLiteral("Which?"), {"first", "second"}, QStringLiteral("first")},
    };
    EXPECT_EQ(questions, expected);
    // Text where the list belongs gives no questions, not an error.
    EXPECT_TRUE(PlanReading::readQuestions(assistantJson(R"({"questions": "none"})")).isEmpty());
}

// Whatever kind of value a model puts under any key, reading keeps to its promises.
TEST(PlanReading, AnyKindOfValueUnderAnyKeyIsReadWithoutThrowing)
{
    // A fixed seed gives the same answers on every run, so a failing round can be repeated.
    QRandomGenerator random(20261218);
    // Held in a std::function because the lambda calls itself, which it could not do through an
    // auto variable.
    std::function<QJsonValue(int)> anyValue = [&](int depth) -> QJsonValue {
        // bounded() leaves out its upper end, so from depth 3 on only the cases 0 to 4 can come
        // up. None of these nests any further, which ends the recursion.
        switch (random.bounded(depth > 2 ? 5 : 8)) {
        case 0: return QJsonValue();
        case 1: return random.bounded(2) == 1;
        case 2: return double(random.bounded(-3, 9));
        // The name of a real table, so that some random values pass the first checks and get
        // deeper into the reading.
        case 3: return QStringLiteral("kunden");
        case 4: return QString();
        case 5: return QJsonArray{anyValue(depth + 1), anyValue(depth + 1)};
        case 6: return QJsonArray{QStringLiteral("a"), QStringLiteral("b")};
        default: return QJsonObject{{QStringLiteral("name"), anyValue(depth + 1)}};
        }
    };
    const QJsonObject good = assistantJson(R"({
        "summary": "s",
        "tables": [{"name": "kunden", "fields": [{"name": "name", "type": "text", "required": true, "unique": false}]}],
        "relationships": [{"one": "kunden", "many": "kunden2", "nameFromMany": "k", "nameFromOne": "r"}],
        "windows": [{"name": "Liste", "table": "kunden", "shape": "list"}],
        "reports": [{"name": "R", "table": "kunden", "title": "T", "columns": ["name"], "groupBy": "name",
                     "sortBy": "name", "totals": ["name"], "landscape": true}],
        "scripts": [{"path": "forms/Liste/form.onOpen.js", "source": "x"}],
        "questions": [{"id": "q", "text": "t", "options": ["a", "b"], "fallback": "a"}]})");
    // Walks through the good answer and swaps about one value in three for a random one; what is
    // not swapped is searched further down. The keys stay as they are, so the reader meets each
    // known key with values it does not expect.
    const std::function<QJsonValue(const QJsonValue &)> scramble = [&](const QJsonValue &value) -> QJsonValue {
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            // keys() returns a list of its own, so inserting into the object during the loop does
            // not disturb it. The keys exist already, so each insert replaces a value.
            for (const QString &key : object.keys())
                object.insert(key, random.bounded(3) == 0 ? anyValue(0) : scramble(object.value(key)));
            return object;
        }
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                array[i] = random.bounded(3) == 0 ? anyValue(0) : scramble(array.at(i));
            // About one array in four gets an extra element, so lists also grow beyond what the
            // good answer holds.
            if (random.bounded(4) == 0)
                array.append(anyValue(0));
            return array;
        }
        return value;
    };
    const std::optional<Plan> previous = readingBase();
    for (int round = 0; round < 400; ++round) {
        // The outermost value is always an object, because swapping happens only to values inside
        // one; toObject() therefore never has to make up an empty one here.
        const QJsonObject object = scramble(good).toObject();
        PlanReading::Reading reading;
        // Even rounds have a previous plan and odd ones have none, so the promises below are
        // tested with and without a fallback.
        ASSERT_NO_THROW(reading = PlanReading::readPlan(object, round % 2 == 0 ? previous : std::nullopt));
        ASSERT_NO_THROW(PlanReading::readQuestions(object));
        QStringList tables;
        // Whatever was read, each table has a field and a name of its own. The other sections
        // refer to tables by name, so a double name would make them ambiguous.
        for (const PlannedTable &table : reading.plan.tables) {
            EXPECT_FALSE(table.fields.isEmpty());
            EXPECT_FALSE(tables.contains(table.name));
            tables.append(table.name);
        }
        for (const PlannedWindow &window : reading.plan.windows)
            EXPECT_FALSE(window.name.isEmpty());
        for (const PlannedReport &report : reading.plan.reports)
            EXPECT_FALSE(report.columns.isEmpty());
        // Fewer than two options make a question unusable and more than four are cut, so each
        // question that comes through must lie between the two.
        for (const PlanQuestion &question : PlanReading::readQuestions(object)) {
            EXPECT_GE(question.options.size(), 2);
            EXPECT_LE(question.options.size(), 4);
        }
    }
}
