/*
 * Checks saved searches as they are built, written to JSON, read back, summed up in a line and
 * turned into a Query. Rules of one block must all hold, blocks are alternatives, and unusable
 * rules drop out of queries and summaries. Ids are made anew on reading and take no part in
 * equality, so whole searches can be compared after a round trip. The JSON helpers change one
 * place in a full sample, which ties a reader's answer to that change. The last test runs the
 * built queries against a database with five customers and two orders.
 */
#include "Data/FieldCodec.h"
#include "Data/Presets/SavedSearch.h"
#include "ShopDatabase.h"
#include "Support/BrevastolError.h"
#include "Support/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace brevastol;
using Value = SavedSearch::Value;
using Rule = SavedSearch::Rule;
using Block = SavedSearch::Block;

namespace {

// Tells withMember and withFirstRuleMember to remove the key. QJsonValue::Null is different: it
// keeps the key and writes a JSON null, which the reader may treat in another way.
const QJsonValue missing(QJsonValue::Undefined);

Rule rule(const QString &path, QueryOperator comparison, Value value)
{
    return Rule(path, comparison, std::move(value));
}

QueryCondition comparison(const QString &path, QueryOperator operation, const QVariant &value)
{
    return QueryCondition::comparison(path, operation, value);
}

// A saved search with every kind of value, an order each way and a search text.
SavedSearch everything()
{
    // The name has a letter outside ASCII, an ampersand and a slash, so it also tries how strings
    // are written. The empty third block has to survive JSON, although a query leaves such a block
    // out.
    return SavedSearch(
        QStringLiteral("Möller & friends/2"), QStringLiteral("Customer"),
        {Block({rule(QStringLiteral("name"), QueryOperator::contains, Value::text(QStringLiteral("Möller"))),
                rule(QStringLiteral("credit"), QueryOperator::greaterThan, Value::number(2.5)),
                rule(QStringLiteral("vip"), QueryOperator::equals, Value::boolean(true))}),
         Block({rule(QStringLiteral("born"), QueryOperator::lessThan, Value::date(QStringLiteral("1990-01-01"))),
                rule(QStringLiteral("city"), QueryOperator::isEmpty, Value::none())}),
         Block()},
        {QueryOrder(QStringLiteral("name")), QueryOrder(QStringLiteral("createdAt"), true)}, QStringLiteral("moll"));
}

// Starts from JSON that reads without error and changes one top-level member, so a refusal can be
// put down to that member. An undefined value removes it.
QByteArray withMember(const QString &key, const QJsonValue &value)
{
    QJsonObject object = everything().toJson();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(object).toJson();
}

// The first block's first rule with the value object replaced.
QByteArray withFirstValue(const QJsonValue &value)
{
    // QJson's toObject and toArray return copies, so each changed level must be put back into its
    // parent, from the rule outwards. Leave out one of these steps and the unchanged sample is
    // returned.
    QJsonObject object = everything().toJson();
    QJsonArray blocks = object.value(QStringLiteral("blocks")).toArray();
    QJsonObject block = blocks.at(0).toObject();
    QJsonArray rules = block.value(QStringLiteral("rules")).toArray();
    QJsonObject first = rules.at(0).toObject();
    first.insert(QStringLiteral("value"), value);
    rules.replace(0, first);
    block.insert(QStringLiteral("rules"), rules);
    blocks.replace(0, block);
    object.insert(QStringLiteral("blocks"), blocks);
    return QJsonDocument(object).toJson();
}

// Works like withFirstValue, with the same writing back level by level, but for a member of the
// first rule chosen by its key, and with removal when the value is undefined.
QByteArray withFirstRuleMember(const QString &key, const QJsonValue &value)
{
    QJsonObject object = everything().toJson();
    QJsonArray blocks = object.value(QStringLiteral("blocks")).toArray();
    QJsonObject block = blocks.at(0).toObject();
    QJsonArray rules = block.value(QStringLiteral("rules")).toArray();
    QJsonObject first = rules.at(0).toObject();
    if (value.isUndefined())
        first.remove(key);
    else
        first.insert(key, value);
    rules.replace(0, first);
    block.insert(QStringLiteral("rules"), rules);
    blocks.replace(0, block);
    object.insert(QStringLiteral("blocks"), blocks);
    return QJsonDocument(object).toJson();
}

// Gives the stored shape of a value with a payload: the case name as the key and an inner object
// holding the payload under "_0", such as {"number": {"_0": 3}}.
QJsonObject caseObject(const QString &name, const QJsonValue &payload)
{
    return QJsonObject{{name, QJsonObject{{QStringLiteral("_0"), payload}}}};
}

} // namespace

TEST(SavedSearch, JsonRoundTripsWithFreshIds)
{
    const SavedSearch original = everything();
    const QByteArray bytes = JsonWriter::encode(original.toJson());
    const SavedSearch first = SavedSearch::fromJson(bytes);
    const SavedSearch second = SavedSearch::fromJson(bytes);
    EXPECT_EQ(first, original);
    EXPECT_EQ(second, first);
    // Reading makes new ids, so even the same bytes read twice give different ones. The equality
    // checks above therefore hold only because ids are left out of the comparison.
    EXPECT_NE(first.blocks.at(0).id, original.blocks.at(0).id);
    EXPECT_NE(first.blocks.at(0).rules.at(0).id, second.blocks.at(0).rules.at(0).id);
    EXPECT_FALSE(bytes.contains("\"id\"")) << "ids are never stored";

    // No search text and an empty one are kept apart in JSON. Without a text the key is left out,
    // and reading that gives no text again, which is not equal to the original with its "moll".
    SavedSearch withoutText = original;
    withoutText.searchText.reset();
    const QJsonObject json = withoutText.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("searchText")));
    EXPECT_EQ(SavedSearch::fromJson(QJsonValue(json)), withoutText);
    EXPECT_NE(SavedSearch::fromJson(QJsonValue(json)), original);

    // An empty text is written as an empty string and comes back as one, not as an unset text,
    // even though a query built from it searches for no text.
    SavedSearch emptyText = original;
    emptyText.searchText = QString();
    EXPECT_EQ(emptyText.toJson().value(QStringLiteral("searchText")), QJsonValue(QString()));
    EXPECT_EQ(SavedSearch::fromJson(QJsonValue(emptyText.toJson())), emptyText);

    const SavedSearch bare(QStringLiteral("All"), QStringLiteral("Customer"));
    const QJsonObject bareJson = bare.toJson();
    // Empty lists are written as [] and not left out, because the reader refuses a search without
    // "blocks" or "orders".
    EXPECT_EQ(bareJson.value(QStringLiteral("blocks")), QJsonValue(QJsonArray()));
    EXPECT_EQ(bareJson.value(QStringLiteral("orders")), QJsonValue(QJsonArray()));
}

TEST(SavedSearch, ValueObjectsHaveOneCaseKeyWithItsPayload)
{
    EXPECT_EQ(Value::text(QStringLiteral("Möller")).toJson(),
              caseObject(QStringLiteral("text"), QStringLiteral("Möller")));
    EXPECT_EQ(Value::number(3).toJson(), caseObject(QStringLiteral("number"), 3.0));
    EXPECT_EQ(Value::boolean(false).toJson(), caseObject(QStringLiteral("boolean"), false));
    // A date value is text as typed. "7.3." has no year and is still written unchanged, since
    // nothing at this stage parses it.
    EXPECT_EQ(Value::date(QStringLiteral("7.3.")).toJson(), caseObject(QStringLiteral("date"), QStringLiteral("7.3.")));
    // A value without a payload still gets its case key, with an empty object and no "_0" inside.
    EXPECT_EQ(Value::none().toJson(), (QJsonObject{{QStringLiteral("none"), QJsonObject()}}));

    const QJsonObject rule = Rule(QStringLiteral("name"), QueryOperator::notEquals, Value::none()).toJson();
    // The operator is stored by its raw value, here "!=" and not the name notEquals. Changing a
    // raw value would make searches already stored unreadable.
    EXPECT_EQ(rule.value(QStringLiteral("comparison")), QJsonValue(QStringLiteral("!=")));
    // QJsonObject returns its keys sorted, so this list is alphabetical; it also proves that the
    // rule writes nothing else, such as an id.
    EXPECT_EQ(rule.keys(), (QStringList{QStringLiteral("comparison"), QStringLiteral("path"), QStringLiteral("value")}));
}

TEST(SavedSearch, ReadingIsLenientOnlyWhereItMayBe)
{
    // Unknown keys, an "id" on a rule, 3 for 3.0 and a second key beside the case key.
    const SavedSearch read = SavedSearch::fromJson(withFirstValue(QJsonObject{
        {QStringLiteral("number"), QJsonObject{{QStringLiteral("_0"), 3}}}, {QStringLiteral("extra"), 1}}));
    // "extra" does not count as a second case key, because it names no kind of value. Two known
    // kinds side by side are refused, as the error cases below show.
    EXPECT_EQ(read.blocks.at(0).rules.at(0).value, Value::number(3.0));

    const SavedSearch withId = SavedSearch::fromJson(
        withFirstRuleMember(QStringLiteral("id"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    // An id found in the JSON is passed over and the rule gets a new one, so copies read from the
    // same bytes never share ids through the stored text.
    EXPECT_NE(withId.blocks.at(0).rules.at(0).id, QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
    EXPECT_EQ(withId, everything());

    EXPECT_EQ(SavedSearch::fromJson(withMember(QStringLiteral("colour"), QStringLiteral("red"))), everything());
    // The search text is optional: a missing key and a JSON null both leave it unset. The same
    // null for "name" is an error.
    EXPECT_FALSE(SavedSearch::fromJson(withMember(QStringLiteral("searchText"), missing)).searchText);
    EXPECT_FALSE(SavedSearch::fromJson(withMember(QStringLiteral("searchText"), QJsonValue::Null)).searchText);
    // For none only the presence of an object matters; what is in it is not looked at. With true
    // in place of the object the reader refuses.
    EXPECT_EQ(SavedSearch::fromJson(withFirstValue(QJsonObject{{QStringLiteral("none"), QJsonObject{{QStringLiteral("x"), 1}}}}))
                  .blocks.at(0)
                  .rules.at(0)
                  .value,
              Value::none());
}

TEST(SavedSearch, EveryReaderErrorRefusesTheWholeSearch)
{
    // Both keys name a known kind of value, so the reader cannot tell which one is meant and must
    // refuse rather than pick one.
    const QJsonObject bothKeys{{QStringLiteral("text"), QJsonObject{{QStringLiteral("_0"), QStringLiteral("a")}}},
                               {QStringLiteral("number"), QJsonObject{{QStringLiteral("_0"), 1}}}};
    // Each case holds a label for failure output, the bytes to read and a fragment expected in the
    // technical detail. Many fragments include the path to the bad member: a text as the direction
    // of the first order gives "orders[0].descending". Paths count from zero, and a missing member
    // is reported at the object that should hold it, here "orders[0]".
    const struct {
        const char *what;
        QByteArray bytes;
        const char *detail;
    } cases[] = {
        {"not JSON", "{\"name\": ", "not valid JSON"},
        {"an array", "[]", "top level"},
        {"no name", withMember(QStringLiteral("name"), missing), "\"name\" is missing"},
        {"name null", withMember(QStringLiteral("name"), QJsonValue::Null), "\"name\" is null"},
        {"name a number", withMember(QStringLiteral("name"), 4), "name: Expected a string"},
        {"no table", withMember(QStringLiteral("table"), missing), "\"table\" is missing"},
        {"no blocks", withMember(QStringLiteral("blocks"), missing), "\"blocks\" is missing"},
        {"blocks an object", withMember(QStringLiteral("blocks"), QJsonObject()), "blocks: Expected an array"},
        {"no orders", withMember(QStringLiteral("orders"), missing), "\"orders\" is missing"},
        {"order without direction",
         withMember(QStringLiteral("orders"), QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("name")}}}),
         "orders[0]: The required member \"descending\" is missing"},
        {"direction a text",
         withMember(QStringLiteral("orders"), QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("name")},
                                                                     {QStringLiteral("descending"), QStringLiteral("yes")}}}),
         "orders[0].descending: Expected true or false"},
        {"searchText a number", withMember(QStringLiteral("searchText"), 1), "searchText: Expected a string"},
        {"block without rules", withMember(QStringLiteral("blocks"), QJsonArray{QJsonObject()}), "blocks[0]"},
        {"rule without path", withFirstRuleMember(QStringLiteral("path"), missing), "\"path\" is missing"},
        {"rule without comparison", withFirstRuleMember(QStringLiteral("comparison"), missing),
         "\"comparison\" is missing"},
        {"unknown comparison", withFirstRuleMember(QStringLiteral("comparison"), QStringLiteral("==")),
         "“==” is not a comparison"},
        {"comparison in other case", withFirstRuleMember(QStringLiteral("comparison"), QStringLiteral("Contains")),
         "“Contains” is not a comparison"},
        {"rule without value", withFirstRuleMember(QStringLiteral("value"), missing), "\"value\" is missing"},
        {"two case keys", withFirstValue(bothKeys), "Invalid number of keys found, expected one."},
        {"no case key", withFirstValue(QJsonObject{{QStringLiteral("_0"), 1}}),
         "Invalid number of keys found, expected one."},
        {"value a text", withFirstValue(QStringLiteral("Möller")), "Expected an object"},
        {"payload missing", withFirstValue(QJsonObject{{QStringLiteral("text"), QJsonObject()}}), "\"_0\" is missing"},
        {"text payload a number", withFirstValue(caseObject(QStringLiteral("text"), 1)), "text._0: Expected a string"},
        {"number payload a text", withFirstValue(caseObject(QStringLiteral("number"), QStringLiteral("3"))),
         "number._0: Expected a number"},
        {"boolean payload a number", withFirstValue(caseObject(QStringLiteral("boolean"), 1)),
         "boolean._0: Expected true or false"},
        {"date payload null", withFirstValue(caseObject(QStringLiteral("date"), QJsonValue::Null)), "is null"},
        {"none not an object", withFirstValue(QJsonObject{{QStringLiteral("none"), true}}), "Expected an object"},
    };
    for (const auto &each : cases) {
        try {
            SavedSearch::fromJson(each.bytes);
            // Reached only when reading did not throw. Without this line a wrongly accepted input
            // would pass unnoticed, because the checks are in the catch block.
            ADD_FAILURE() << each.what << " was read";
        } catch (const BrevastolError &error) {
            // The message for the user is the same for all these cases; what went wrong and where
            // is found only in the technical detail.
            EXPECT_EQ(error.englishMessage(), QStringLiteral("This saved search could not be read.")) << each.what;
            // An error without a detail becomes an empty string here, which contains none of the
            // fragments, so it fails the check instead of being skipped.
            EXPECT_TRUE(error.technicalDetail().value_or(QString()).contains(QString::fromUtf8(each.detail)))
                << each.what << ": " << error.technicalDetail().value_or(QString()).toStdString();
        }
    }
}

TEST(SavedSearch, WhichRulesAreUsable)
{
    // A usable rule needs a path that is not empty. With isEmpty and isNotEmpty that is enough.
    // Other operators also need a value: none and an empty text do not count, while 0, false and
    // even an empty date do. Nothing is trimmed, so a single space counts both as a path and as a
    // text.
    const struct {
        Rule rule;
        bool usable;
    } cases[] = {
        {rule(QStringLiteral("name"), QueryOperator::isEmpty, Value::none()), true},
        {rule(QStringLiteral("name"), QueryOperator::isNotEmpty, Value::text(QString())), true},
        {rule(QStringLiteral("name"), QueryOperator::equals, Value::none()), false},
        {rule(QStringLiteral("name"), QueryOperator::equals, Value::text(QString())), false},
        {rule(QStringLiteral("name"), QueryOperator::contains, Value::text(QStringLiteral(" "))), true},
        {rule(QStringLiteral("born"), QueryOperator::equals, Value::date(QString())), true},
        {rule(QStringLiteral("credit"), QueryOperator::equals, Value::number(0)), true},
        {rule(QStringLiteral("vip"), QueryOperator::equals, Value::boolean(false)), true},
        {rule(QString(), QueryOperator::isEmpty, Value::none()), false},
        {rule(QString(), QueryOperator::equals, Value::text(QStringLiteral("x"))), false},
        {rule(QStringLiteral(" "), QueryOperator::equals, Value::text(QStringLiteral("x"))), true},
    };
    for (const auto &each : cases)
        EXPECT_EQ(each.rule.isUsable(), each.usable) << each.rule.path.toStdString() << " " << each.rule.comparison.rawValue().toStdString();

    // A rule's value goes into a query boxed. none has nothing to box, and a date stays the typed
    // text, so turning it into a real date is left to the step that knows the field.
    EXPECT_EQ(Value::none().boxed(), std::nullopt);
    EXPECT_EQ(Value::date(QStringLiteral("7.3.2024")).boxed(), SendableBox(QVariant(QStringLiteral("7.3.2024"))));
    EXPECT_EQ(Value::number(2.5).boxed(), SendableBox(QVariant(2.5)));
    EXPECT_EQ(Value::boolean(true).boxed(), SendableBox(QVariant(true)));
}

TEST(SavedSearch, QueriesItBuilds)
{
    const Rule nameAnn = rule(QStringLiteral("name"), QueryOperator::equals, Value::text(QStringLiteral("Ann")));
    const Rule rich = rule(QStringLiteral("credit"), QueryOperator::greaterThan, Value::number(100));
    const Rule vip = rule(QStringLiteral("vip"), QueryOperator::equals, Value::boolean(true));
    const Rule unusable = rule(QStringLiteral("city"), QueryOperator::equals, Value::none());
    const Rule noPath = rule(QString(), QueryOperator::equals, Value::text(QStringLiteral("x")));

    SavedSearch search(QStringLiteral("S"), QStringLiteral("Customer"));
    // A search without blocks, text or orders must equal the plain query for its table, with no
    // empty condition group added.
    EXPECT_EQ(search.query(), Query(QStringLiteral("Customer")));

    // An empty text would be a pointless filter, so the query gets no search text at all, just as
    // if it had never been set.
    search.searchText = QString();
    EXPECT_EQ(search.query().searchText, std::nullopt);
    search.searchText = QStringLiteral("moll");
    EXPECT_EQ(search.query().searchText, std::optional<QString>(QStringLiteral("moll")));

    // The rule without a path is dropped and the remaining one stands directly in the conditions,
    // without a group around it.
    search = SavedSearch(QStringLiteral("S"), QStringLiteral("Customer"), {Block({nameAnn, noPath})});
    EXPECT_EQ(search.query().conditions,
              QList<QueryCondition>{comparison(QStringLiteral("name"), QueryOperator::equals, QStringLiteral("Ann"))});

    search.blocks = {Block({nameAnn, rich})};
    EXPECT_EQ(search.query().conditions.size(), 2) << "one block's rules are top-level conditions";

    // The second block has only an unusable rule and the fourth has none, so two of the four
    // blocks remain. They become one "any" condition: name and credit inside an "every", vip on
    // its own because a single rule needs no group. An empty block kept as an always-true
    // alternative would let each customer through.
    search.blocks = {Block({nameAnn, rich}), Block({unusable}), Block({vip}), Block()};
    search.orders = {QueryOrder(QStringLiteral("name")), QueryOrder(QStringLiteral("createdAt"), true)};
    const Query query = search.query();
    EXPECT_EQ(query.table, QStringLiteral("Customer"));
    EXPECT_EQ(query.conditions,
              QList<QueryCondition>{QueryCondition::any(
                  {QueryCondition::every(
                       {comparison(QStringLiteral("name"), QueryOperator::equals, QStringLiteral("Ann")),
                        comparison(QStringLiteral("credit"), QueryOperator::greaterThan, 100.0)}),
                   comparison(QStringLiteral("vip"), QueryOperator::equals, true)})});
    EXPECT_EQ(query.orders, search.orders);
    // A saved search holds no paging, so limit and offset stay unset for the caller to decide.
    EXPECT_EQ(query.limit, std::nullopt);
    EXPECT_EQ(query.offset, std::nullopt);

    // An operator that needs no value gives a comparison built without one, not one with an empty
    // value.
    search.blocks = {Block({rule(QStringLiteral("city"), QueryOperator::isEmpty, Value::none())})};
    EXPECT_EQ(search.query().conditions,
              QList<QueryCondition>{QueryCondition::comparison(QStringLiteral("city"), QueryOperator::isEmpty)});
}

TEST(SavedSearch, SummaryLines)
{
    const Rule usable = rule(QStringLiteral("name"), QueryOperator::contains, Value::text(QStringLiteral("a")));
    const Rule unusable = rule(QStringLiteral("name"), QueryOperator::equals, Value::none());
    SavedSearch search(QStringLiteral("S"), QStringLiteral("Customer"));
    // The parts are joined by a middle dot in a fixed order: counts, conditions, text, sorting.
    // Counts appear only when both numbers are known, so 3 without a total and 9 without a match
    // count show nothing. Only usable rules are counted, and blocks are mentioned only if more
    // than one has such a rule: 2 + 1 + 0 gives "3 conditions in 2 blocks". The note about
    // everything appears when there is neither a usable rule nor a text.
    const struct {
        QList<Block> blocks;
        std::optional<QString> text;
        QList<QueryOrder> orders;
        std::optional<qint64> matching;
        std::optional<qint64> of;
        QString line;
    } cases[] = {
        {{}, std::nullopt, {}, std::nullopt, std::nullopt, QStringLiteral("no conditions — everything")},
        {{}, std::nullopt, {}, 5, 5, QStringLiteral("5 of 5 · no conditions — everything")},
        {{}, QStringLiteral("moll"), {}, std::nullopt, std::nullopt, QStringLiteral("text “moll”")},
        {{}, QString(), {}, 3, std::nullopt, QStringLiteral("no conditions — everything")},
        {{Block({usable, rule(QString(), QueryOperator::equals, Value::text(QStringLiteral("x")))})}, std::nullopt, {}, 12, 340,
         QStringLiteral("12 of 340 · 1 condition")},
        {{Block({usable, usable}), Block({usable}), Block({unusable})}, std::nullopt, {}, std::nullopt, std::nullopt,
         QStringLiteral("3 conditions in 2 blocks")},
        {{Block({usable, usable})}, QStringLiteral(" a b "), {}, std::nullopt, 9, QStringLiteral("2 conditions · text “ a b ”")},
        {{Block({unusable})},
         std::nullopt,
         {QueryOrder(QStringLiteral("name")), QueryOrder(QStringLiteral("createdAt"), true)},
         0,
         0,
         QStringLiteral("0 of 0 · no conditions — everything · sorted by name ↑, createdAt ↓")},
    };
    // One search object serves all the cases, so blocks, text and orders are each set every time;
    // otherwise a value from the case before would show up in the line.
    for (const auto &each : cases) {
        search.blocks = each.blocks;
        search.searchText = each.text;
        search.orders = each.orders;
        EXPECT_EQ(search.summary(each.matching, each.of), each.line);
    }
}

TEST(SavedSearch, DisplayTextAndEquality)
{
    // Whole numbers show no decimals and negative zero loses its sign. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so the literal is already 9007199254740992 before it is
    // displayed. 1e20 is beyond the range of a 64-bit integer and is shown with an exponent.
    const struct {
        Value value;
        QString text;
    } cases[] = {
        {Value::number(3), QStringLiteral("3")},
        {Value::number(-12), QStringLiteral("-12")},
        {Value::number(2.5), QStringLiteral("2.5")},
        {Value::number(0.1), QStringLiteral("0.1")},
        {Value::number(-0.0), QStringLiteral("0")},
        {Value::number(9007199254740993.0), QStringLiteral("9007199254740992")},
        {Value::number(1e20), QStringLiteral("1e+20")},
        {Value::number(std::numeric_limits<double>::infinity()), QStringLiteral("inf")},
        {Value::boolean(true), QStringLiteral("yes")},
        {Value::boolean(false), QStringLiteral("no")},
        {Value::none(), QString()},
        {Value::text(QStringLiteral(" Möller ")), QStringLiteral(" Möller ")},
        {Value::date(QStringLiteral("7.3.2024")), QStringLiteral("7.3.2024")},
    };
    for (const auto &each : cases)
        EXPECT_EQ(each.value.displayText(), each.text);

    // The kind takes part in equality: the same "1" as a text and as a date are two different
    // values.
    EXPECT_NE(Value::text(QStringLiteral("1")), Value::date(QStringLiteral("1")));
    // Numbers compare as doubles do, so NaN is not equal even to itself, and a rule holding it
    // would not equal its own copy.
    EXPECT_NE(Value::number(std::nan("")), Value::number(std::nan("")));
    EXPECT_EQ(Value::number(3), Value::number(3.0));
    EXPECT_EQ(Value::none(), Value::none());
    EXPECT_EQ(Rule(QStringLiteral("a"), QueryOperator::equals, Value::none()),
              Rule(QStringLiteral("a"), QueryOperator::equals, Value::none()))
        << "ids never take part";
    // The name serves as the id of a saved search, so two searches with the same name cannot be
    // told apart by id().
    EXPECT_EQ(everything().id(), everything().name);
}

// The query of a saved search, compiled for the shop's data model and run on a real
// database file.
TEST(SavedSearch, QueryRunsOnARealDatabase)
{
    const auto database = test::TestDatabase::make();
    const Schema &schema = database->schema();
    const Table customer = *schema.table(QStringLiteral("Customer"));
    // Turns a plain value into the form its field is stored in. The field lookup is dereferenced
    // at once, so the name must exist in the Customer table.
    auto stored = [&](const QString &field, const QVariant &value) {
        return FieldCodec::storageValue(value, *schema.storedField(QStringLiteral("Customer"), field),
                                        QStringLiteral("Customer"));
    };
    // Name and city go in as plain text, while vip, credit and born pass through the codec, so
    // that the stored rows have the form that fits their fields.
    auto add = [&](const QString &name, const QString &city, bool vip, double credit, const QString &born) {
        database->insert(QStringLiteral("Customer"), {{QStringLiteral("name"), SQLiteValue::text(name)},
                                                      {QStringLiteral("city"), SQLiteValue::text(city)},
                                                      {QStringLiteral("vip"), stored(QStringLiteral("vip"), vip)},
                                                      {QStringLiteral("credit"), stored(QStringLiteral("credit"), credit)},
                                                      {QStringLiteral("born"), stored(QStringLiteral("born"), born)}});
    };
    add(QStringLiteral("ann"), QStringLiteral("Berlin"), true, 500, QStringLiteral("1980-02-01"));
    add(QStringLiteral("Bob"), QStringLiteral("Berlin"), false, 900, QStringLiteral("1995-06-30"));
    add(QStringLiteral("Cleo"), QStringLiteral("Köln"), true, 50, QStringLiteral("1970-12-24"));
    add(QStringLiteral("Zoe"), QStringLiteral("Bonn"), false, 0, QStringLiteral("2001-01-01"));
    // The only customer without a city, which the isEmpty and isNotEmpty searches below depend on.
    add(QStringLiteral("Yann"), QString(), false, 10, QStringLiteral("1988-03-03"));

    // Runs the search and returns the names in the order of the result, so the comparisons check
    // the sorting as well as the selection.
    auto names = [&](const SavedSearch &search) {
        QStringList result;
        for (const RecordPointer &record : database->records(search.query()))
            result.append(record->storedValue(QStringLiteral("name")).textValue().value_or(QString()));
        return result;
    };

    // (Berlin and vip) or born before 1975, or a name that begins with Z; sorted by
    // name without regard to case, so "ann" comes first.
    SavedSearch search(
        QStringLiteral("Picked"), QStringLiteral("Customer"),
        {Block({rule(QStringLiteral("city"), QueryOperator::equals, Value::text(QStringLiteral("Berlin"))),
                rule(QStringLiteral("vip"), QueryOperator::equals, Value::boolean(true)),
                rule(QStringLiteral("city"), QueryOperator::equals, Value::none())}),
         Block({rule(QStringLiteral("born"), QueryOperator::lessThan, Value::date(QStringLiteral("1975-01-01")))}),
         Block({rule(QStringLiteral("name"), QueryOperator::beginsWith, Value::text(QStringLiteral("Z")))})},
        {QueryOrder(QStringLiteral("name"))});
    // ann is in Berlin and vip, Cleo was born in 1970 and Zoe begins with Z. Bob is in Berlin but
    // not vip, and Yann meets no block. The city rule with no value is dropped; as a real
    // condition it would compete with "Berlin" in the same block.
    EXPECT_EQ(names(search), (QStringList{QStringLiteral("ann"), QStringLiteral("Cleo"), QStringLiteral("Zoe")}));

    // Sorted by credit from high to low, the three stand at 500, 50 and 0, which gives the same
    // sequence as sorting by name.
    search.orders = {QueryOrder(QStringLiteral("credit"), true)};
    EXPECT_EQ(names(search), (QStringList{QStringLiteral("ann"), QStringLiteral("Cleo"), QStringLiteral("Zoe")}));

    // One block: every rule must hold; a number compares with an amount field.
    search.blocks = {Block({rule(QStringLiteral("credit"), QueryOperator::greaterThanOrEqual, Value::number(50)),
                            rule(QStringLiteral("city"), QueryOperator::isNotEmpty, Value::none())})};
    // Cleo's credit of exactly 50 meets the limit, while Zoe with 0 and Yann with 10 fall short.
    // The latest birth date comes first: Bob 1995, ann 1980, Cleo 1970.
    search.orders = {QueryOrder(QStringLiteral("born"), true)};
    EXPECT_EQ(names(search), (QStringList{QStringLiteral("Bob"), QStringLiteral("ann"), QStringLiteral("Cleo")}));

    search.blocks = {Block({rule(QStringLiteral("city"), QueryOperator::isEmpty, Value::none())})};
    EXPECT_EQ(names(search), QStringList{QStringLiteral("Yann")});

    // Only the blocks are cleared; the sorting by birth date stays, which does not matter for a
    // count.
    search.blocks.clear();
    EXPECT_EQ(names(search).size(), 5) << "no usable rule finds everything";

    // Through a to-one relationship: the orders of Berlin customers.
    const QUuid ann = database->records(Query(QStringLiteral("Customer"))
                                            .adding(comparison(QStringLiteral("name"), QueryOperator::equals,
                                                               QStringLiteral("ann"))))
                          .first()
                          ->id();
    // Only the first order points to a customer, through ann's id in storage form. The second has
    // no customerId, so it has no city to compare and must not turn up among the Berlin orders.
    database->insert(QStringLiteral("Order"), {{QStringLiteral("number"), SQLiteValue::integer(1)},
                                               {QStringLiteral("customerId"), UUIDStorage::value(ann)},
                                               {QStringLiteral("note"), SQLiteValue::text(QStringLiteral("blue paint"))}});
    database->insert(QStringLiteral("Order"), {{QStringLiteral("number"), SQLiteValue::integer(2)},
                                               {QStringLiteral("note"), SQLiteValue::text(QStringLiteral("red paint"))}});
    // Keep this after the last insert and before the text searches, so that the index can take in
    // the notes of both orders.
    SearchIndex::synchronise(schema, database->connection());
    const SavedSearch orders(
        QStringLiteral("Berlin orders"), QStringLiteral("Order"),
        {Block({rule(QStringLiteral("customer.city"), QueryOperator::equals, Value::text(QStringLiteral("Berlin")))})});
    EXPECT_EQ(database->records(orders.query()).size(), 1);

    // With no blocks the text alone selects: "paint" is in both notes, "blue" only in the first.
    SavedSearch painted(QStringLiteral("Paint"), QStringLiteral("Order"), {}, {QueryOrder(QStringLiteral("number"), true)},
                        QStringLiteral("paint"));
    EXPECT_EQ(database->records(painted.query()).size(), 2);
    painted.searchText = QStringLiteral("blue");
    EXPECT_EQ(database->records(painted.query()).size(), 1);

    // A value that does not suit its field is reported when the query is compiled.
    const SavedSearch wrong(
        QStringLiteral("Wrong"), QStringLiteral("Customer"),
        {Block({rule(QStringLiteral("born"), QueryOperator::equals, Value::date(QStringLiteral("not a date")))})});
    // isUsable does not check whether a date can be read, so this rule gets as far as the query
    // and the error comes from running it. Code that runs a saved search must be ready for the
    // exception.
    EXPECT_THROW(database->records(wrong.query()), BrevastolError);
    const SavedSearch unknown(
        QStringLiteral("Unknown"), QStringLiteral("Customer"),
        {Block({rule(QStringLiteral("shoeSize"), QueryOperator::equals, Value::number(42))})});
    // A field unknown to the table throws as well and is not dropped like an unusable rule;
    // dropping it would silently widen the result to all customers.
    EXPECT_THROW(database->records(unknown.query()), BrevastolError);
    (void)customer;
}
