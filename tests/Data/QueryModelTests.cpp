/*
 * Fixes the behaviour of the small query types: operator names, JSON forms and refusals, the
 * copying builders of Query, and the edit distance behind name suggestions. The JSON tests send a
 * value out and back, then feed in damaged input and look at the refusal. The tests need no
 * database and share nothing that changes, so they can run in any order. Where a sentence is
 * spelled out it is compared whole, so rewording it means changing it here too.
 */
#include "Data/Queries/EditDistance.h"
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryOperator.h"
#include "Data/Queries/QueryOrder.h"
#include "Data/RecordReference.h"
#include "Support/BrevastolError.h"

#include <QJsonDocument>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The order counts: it is that of allCases(), and the refusal sentence lists the names the same
// way.
const QString allNames = QStringLiteral("=, !=, >, >=, <, <=, contains, beginsWith, matches, doesNotMatch, isEmpty, isNotEmpty");

// Gives the English text of a BrevastolError, or a fixed marker if the action ends normally. Other
// exception types are not caught here and fail the test, so they cannot pass for a refusal.
QString refusalOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(accepted)");
}

// The brackets let a bare value such as 3 or null be parsed as the first element of an array. Text
// that does not parse gives an undefined value and no error, so a typing slip in a literal would
// look like bad input.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace

TEST(QueryOperator, NamesAndOrder)
{
    QStringList names;
    for (const QueryOperator operation : QueryOperator::allCases()) {
        names.append(operation.rawValue());
        EXPECT_EQ(QueryOperator::fromRawValue(operation.rawValue()), operation);
        EXPECT_EQ(QueryOperator::fromJson(operation.toJson()), operation);
        EXPECT_EQ(operation.needsValue(), operation != QueryOperator::isEmpty && operation != QueryOperator::isNotEmpty);
    }
    EXPECT_EQ(names.join(QStringLiteral(", ")), allNames);
    EXPECT_EQ(QueryOperator::named(QStringLiteral("!=")), QueryOperator::notEquals);
    // fromRawValue answers an unknown name with nothing, where named throws. Case matters, and
    // "<>" is no second spelling of "!=".
    EXPECT_EQ(QueryOperator::fromRawValue(QStringLiteral("<>")), std::nullopt);
    EXPECT_EQ(QueryOperator::fromRawValue(QStringLiteral("Contains")), std::nullopt);
}

TEST(QueryOperator, UnknownNamesAreRefusedWithTheList)
{
    // The name is not trimmed: " =" is refused, and the message shows it with its space. An empty
    // name gives empty quotation marks.
    for (const QString &name : {QStringLiteral("Contains"), QStringLiteral("<>"), QString(), QStringLiteral(" =")}) {
        EXPECT_EQ(refusalOf([&] { QueryOperator::named(name); }),
                  QStringLiteral("“") + name + QStringLiteral("” is not a comparison Brevastol knows. Use one of: ") + allNames
                      + QStringLiteral("."));
    }
    EXPECT_NE(refusalOf([] { QueryOperator::fromJson(json("\"like\"")); }), QStringLiteral("(accepted)"));
    EXPECT_NE(refusalOf([] { QueryOperator::fromJson(json("3")); }), QStringLiteral("(accepted)"));
    EXPECT_NE(refusalOf([] { QueryOperator::fromJson(json("null")); }), QStringLiteral("(accepted)"));
}

TEST(QueryOrder, Json)
{
    const QueryOrder order(QStringLiteral("customer.name"), true);
    EXPECT_EQ(QueryOrder::fromJson(order.toJson()), order);
    EXPECT_EQ(order.toJson(), json(R"({"path": "customer.name", "descending": true})").toObject());
    // Reading skips a key it does not know, and false equals the constructor's default direction.
    EXPECT_EQ(QueryOrder::fromJson(json(R"({"path": "a", "descending": false, "other": 1})")), QueryOrder(QStringLiteral("a")));

    const QString sentence =
        QStringLiteral("This sort order could not be read: it needs a “path” text and a “descending” yes or no.");
    // Both keys are required, although the constructor has a default for the direction. Wrong
    // types are not converted, so the text "yes" is no boolean.
    for (const char *bad : {R"({"path": "a"})", R"({"descending": true})", R"({"path": 1, "descending": true})",
                            R"({"path": "a", "descending": "yes"})", R"(["a", true])", "null"}) {
        EXPECT_EQ(refusalOf([&] { QueryOrder::fromJson(json(bad)); }), sentence) << bad;
    }
}

TEST(RecordReference, Json)
{
    const RecordReference reference(QStringLiteral("Customer"), QUuid::createUuid());
    EXPECT_EQ(RecordReference::fromJson(reference.toJson()), reference);
    // In turn: no id, an id that is not a UUID, no table name, and no object at all.
    for (const char *bad : {R"({"tableName": "A"})", R"({"tableName": "A", "id": "nope"})", R"({"id": "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"})", "7"}) {
        EXPECT_EQ(refusalOf([&] { RecordReference::fromJson(json(bad)); }),
                  QStringLiteral("This record reference could not be read: it needs a table name and a record id."))
            << bad;
    }
}

TEST(Query, BuildersReturnCopies)
{
    const Query base(QStringLiteral("Order"));
    // skipping works on the copy that limited returned; the checks on base show that nothing was
    // written back to it.
    const Query paged = base.limited(10).skipping(30);
    EXPECT_EQ(paged.limit, 10);
    EXPECT_EQ(paged.offset, 30);
    EXPECT_EQ(base.limit, std::nullopt);
    EXPECT_EQ(base.offset, std::nullopt);

    const QueryCondition first = QueryCondition::comparison(QStringLiteral("a"), QueryOperator::equals, QVariant(1));
    const Query built = base.adding(first).ordered(QStringLiteral("b"), true).searching(QStringLiteral("  x  "));
    EXPECT_EQ(built.conditions, QList<QueryCondition>{first});
    EXPECT_EQ(built.orders, QList<QueryOrder>{QueryOrder(QStringLiteral("b"), true)});
    EXPECT_EQ(built.searchText, QStringLiteral("  x  ")) << "the search text is kept as typed";
    EXPECT_TRUE(base.conditions.isEmpty());
    EXPECT_TRUE(base.orders.isEmpty());
    EXPECT_FALSE(base.searchText);
    EXPECT_EQ(built, Query(QStringLiteral("Order"), {first}, {QueryOrder(QStringLiteral("b"), true)}, std::nullopt,
                           std::nullopt, QStringLiteral("  x  ")));
    EXPECT_NE(built, base);
}

TEST(EditDistance, Table)
{
    struct Pair {
        QString a;
        QString b;
        int distance;
    };
    // An edit adds, removes or replaces one character or swaps two neighbours, and case is
    // ignored. "kitten" to "sitting" takes three: k to s, e to i, and g added. "ca" to "abc" is 3
    // and not 2, because nothing may be put between two letters once they are swapped. "STRASSE"
    // is 2 from "straße", as ß is not widened to ss: one s is replaced and one removed.
    const QList<Pair> pairs{
        {QString(), QStringLiteral("abc"), 3},
        {QStringLiteral("abc"), QString(), 3},
        {QStringLiteral("Name"), QStringLiteral("name"), 0},
        {QStringLiteral("ab"), QStringLiteral("BA"), 1},
        {QStringLiteral("ab"), QStringLiteral("ba"), 1},
        {QStringLiteral("ca"), QStringLiteral("abc"), 3},
        {QStringLiteral("kitten"), QStringLiteral("sitting"), 3},
        {QStringLiteral("nmae"), QStringLiteral("name"), 1},
        // é written as one character and as e with a combining accent is one equal character.
        {QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), 0},
        // A flag is one character to a reader, though it is four UTF-16 units.
        {QStringLiteral("🇩🇪x"), QStringLiteral("x"), 1},
        {QStringLiteral("STRASSE"), QStringLiteral("straße"), 2},
    };
    for (const Pair &pair : pairs) {
        EXPECT_EQ(editDistance(pair.a, pair.b), pair.distance) << pair.a.toStdString() << " / " << pair.b.toStdString();
        EXPECT_EQ(editDistance(pair.b, pair.a), pair.distance) << pair.b.toStdString() << " / " << pair.a.toStdString();
    }
}

TEST(EditDistance, DidYouMeanHint)
{
    EXPECT_EQ(didYouMeanHint(QStringLiteral("titl"), {QStringLiteral("title"), QStringLiteral("tile")}),
              QStringLiteral(" Did you mean “title”?"));
    // title and tilt are both one edit away; the earlier candidate wins either way round.
    EXPECT_EQ(didYouMeanHint(QStringLiteral("titl"), {QStringLiteral("tile"), QStringLiteral("title")}),
              QStringLiteral(" Did you mean “title”?")) << "tile is two edits away";
    EXPECT_EQ(didYouMeanHint(QStringLiteral("titl"), {QStringLiteral("tilt"), QStringLiteral("title")}),
              QStringLiteral(" Did you mean “tilt”?"));
    EXPECT_EQ(didYouMeanHint(QStringLiteral("abcd"), {QStringLiteral("wxyz")}), QString()) << "four edits away";
    // c to x, d to y and an added z make three edits, which still earns a hint, while wxyz needs
    // four.
    EXPECT_EQ(didYouMeanHint(QStringLiteral("abcd"), {QStringLiteral("abxyz"), QStringLiteral("wxyz")}),
              QStringLiteral(" Did you mean “abxyz”?")) << "three edits";
    // With nothing to suggest the text is empty. A hint brings its own leading space, so either
    // result can follow a sentence as it is.
    EXPECT_EQ(didYouMeanHint(QStringLiteral("x"), {}), QString());
    // The answer has the candidate's spelling, not the one asked for.
    EXPECT_EQ(closestName(QStringLiteral("CITY"), {QStringLiteral("name"), QStringLiteral("city")}), QStringLiteral("city"));
}
