// Reading script query descriptors into native queries.

#include "Data/FieldCodec.h"
#include "Data/Queries/Query.h"
#include "Data/RecordReference.h"
#include "Scripting/QueryDescriptor.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptingTestSupport.h"

#include <QUuid>

namespace brevastol::test {
namespace {

// A descriptor as the engine hands it over: written in JavaScript, converted.
QVariant descriptor(const QString &javaScript)
{
    // The context lives only for this call, so the script value is turned into a QVariant before
    // the context goes away.
    ScriptContext context;
    // The parentheses make a leading brace start an object literal. Without them `{ table: 5 }`
    // would parse as a block holding a label, and the evaluation would answer 5.
    return context.evaluate(QStringLiteral("(") + javaScript + QStringLiteral(")"), QStringLiteral("descriptor.js")).toVariant();
}

// Gives the English message of the refusal. A descriptor that is read without complaint yields the
// placeholder text, which matches no expected message, so a missing refusal shows up as a failed
// comparison.
QString failureOf(const QString &javaScript)
{
    try {
        QueryDescriptor::query(descriptor(javaScript));
    } catch (const BrevastolError &error) {
        return error.englishMessage();
    }
    return QStringLiteral("(no error)");
}

// One descriptor mixes written-out parts, parts left to their defaults and parts to be skipped,
// and the whole query is compared at once, so a part that is lost or invented fails the test.
TEST(QueryDescriptor, ReadsEveryPartOfADescriptor)
{
    const QUuid id = QUuid::createUuid();
    const QString idText = id.toString(QUuid::WithoutBraces);
    const Query query = QueryDescriptor::query(descriptor(
        QStringLiteral("{ table: 'Order', conditions: [{ kind: 'comparison', path: 'total', operation: '>', value: 5 },"
                       " { kind: 'any', conditions: [{ path: 'note', value: 'x' }, { kind: 'every', conditions: [] }] },"
                       " { path: 'customer', operation: '=', value: { __recordReference: true, table: 'Customer', id: '%1' } },"
                       " { path: 'note', operation: 'isEmpty' }, { path: 'city', value: null }],"
                       " orders: [{ descending: true }, 7, { path: 'name' }, { path: 'total', descending: 1 }],"
                       " limit: 2.9, search: 'möller' }")
            .arg(idText)));
    // The expected query is built by hand. A condition without a `kind` reads as a comparison, one
    // without an `operation` as equals, and a script null as FieldCodec::nullObject(). An empty
    // `every` group is kept, and isEmpty carries no value.
    Query expected(QStringLiteral("Order"));
    expected.conditions = {
        QueryCondition::comparison(QStringLiteral("total"), QueryOperator::greaterThan, QVariant(5.0)),
        QueryCondition::any({QueryCondition::comparison(QStringLiteral("note"), QueryOperator::equals, QStringLiteral("x")),
                             QueryCondition::every({})}),
        QueryCondition::comparison(QStringLiteral("customer"), QueryOperator::equals,
                                   QVariant::fromValue(RecordReference(QStringLiteral("Customer"), id))),
        QueryCondition::comparison(QStringLiteral("note"), QueryOperator::isEmpty),
        QueryCondition::comparison(QStringLiteral("city"), QueryOperator::equals, FieldCodec::nullObject()),
    };
    // Two of the four orders survive: `{ descending: true }` has no path and 7 is no object, so
    // both are dropped. A `descending` of 1 counts as true.
    expected.orders = {QueryOrder(QStringLiteral("name")), QueryOrder(QStringLiteral("total"), true)};
    // The fraction is cut off, not rounded: 2.9 becomes 2, not 3.
    expected.limit = 2;
    expected.searchText = QStringLiteral("möller");
    EXPECT_EQ(query, expected);
}

// Optional parts of the wrong type are treated as absent and raise no error. This tolerance covers
// the part as a whole: once `conditions` is a list, an entry in it that is no object is refused,
// as RefusesWhatCannotBeRead shows.
TEST(QueryDescriptor, MissingOrOddPartsAreLeftOut)
{
    EXPECT_EQ(QueryDescriptor::query(descriptor(QStringLiteral("{ table: 'Customer' }"))), Query(QStringLiteral("Customer")));
    // The limit '3' is text and is not converted to a number, so the query ends up without a
    // limit.
    EXPECT_EQ(QueryDescriptor::query(descriptor(
                  QStringLiteral("{ table: 'Customer', conditions: 5, orders: 'name', limit: '3', search: 7 }"))),
              Query(QStringLiteral("Customer")));
    EXPECT_EQ(QueryDescriptor::query(descriptor(QStringLiteral("{ table: 'Customer', limit: null, search: null }"))),
              Query(QStringLiteral("Customer")));
}

TEST(QueryDescriptor, RefusesWhatCannotBeRead)
{
    // An undefined descriptor, an array and a table that is not text all end in this one message.
    const QString noTable = QStringLiteral("Internal error: a query without a table reached the database.");
    // Nested groups are checked like the top level: the null inside `any` gives the same message
    // as the bare 'x'. Operators must match exactly, including case, so 'Contains' is refused
    // although `contains` is known.
    const struct {
        QString descriptor;
        QString message;
    } cases[] = {
        {QStringLiteral("undefined"), noTable},
        {QStringLiteral("[]"), noTable},
        {QStringLiteral("{ table: 5 }"), noTable},
        {QStringLiteral("{ table: 'A', conditions: ['x'] }"), QStringLiteral("Internal error: a malformed condition reached the database.")},
        {QStringLiteral("{ table: 'A', conditions: [{ kind: 'any', conditions: [null] }] }"),
         QStringLiteral("Internal error: a malformed condition reached the database.")},
        {QStringLiteral("{ table: 'A', conditions: [{ operation: '=' }] }"), QStringLiteral("A condition needs a field name.")},
        {QStringLiteral("{ table: 'A', conditions: [{ path: 'x', operation: '==' }] }"),
         QStringLiteral("“==” is not a comparison Brevastol knows. Use one of: =, !=, >, >=, <, <=, contains, beginsWith, matches, doesNotMatch, isEmpty, isNotEmpty.")},
        {QStringLiteral("{ table: 'A', conditions: [{ path: 'x', operation: 'Contains' }] }"),
         QStringLiteral("“Contains” is not a comparison Brevastol knows. Use one of: =, !=, >, >=, <, <=, contains, beginsWith, matches, doesNotMatch, isEmpty, isNotEmpty.")},
    };
    for (const auto &each : cases) {
        // All cases share one assertion, so the trace is what names the failing descriptor.
        SCOPED_TRACE(each.descriptor.toStdString());
        EXPECT_EQ(failureOf(each.descriptor), each.message);
    }
}

TEST(QueryDescriptor, OnlyWellFormedRecordReferencesBecomeReferences)
{
    // An id that is no UUID raises no error; the map comes back unchanged as ordinary data. The
    // same holds below for a map without a table.
    const QVariant notAnId = descriptor(QStringLiteral("{ __recordReference: true, table: 'Customer', id: 'abc' }"));
    EXPECT_EQ(QueryDescriptor::value(notAnId), notAnId);
    const QVariant noTable = descriptor(QStringLiteral("{ __recordReference: 1, id: '%1' }").arg(QUuid::createUuid().toString()));
    EXPECT_EQ(QueryDescriptor::value(noTable), noTable);
    EXPECT_EQ(QueryDescriptor::value(QStringLiteral("text")), QVariant(QStringLiteral("text")));
    const QUuid id = QUuid::createUuid();
    // Having the `__recordReference` key is enough: its value is false here and the map still
    // becomes a reference. The upper-case id parses to the same QUuid.
    EXPECT_EQ(QueryDescriptor::value(descriptor(QStringLiteral("{ __recordReference: false, table: 'T', id: '%1' }")
                                                    .arg(id.toString(QUuid::WithoutBraces).toUpper()))),
              QVariant::fromValue(RecordReference(QStringLiteral("T"), id)));
}

} // namespace
} // namespace brevastol::test
