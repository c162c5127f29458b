/*
 * Builds random query conditions side by side with a C++ predicate of the same meaning, and holds
 * the query compiler and a real SQLite database to that predicate. comparisonOn makes the leaves
 * and tree joins them into groups, so a Generated carries the condition for the database and the
 * oracle for the rows kept in memory. The test stores hostile texts, remembers them under the
 * returned ids, then inspects the SQL and compares the ids found. All draws come from one
 * generator in turn, so adding or moving a draw shifts the cases after it.
 */
#include "Data/Queries/Query.h"
#include "Data/Queries/QueryCompiler.h"
#include "ShopDatabase.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Pieces of hostile text. "§" never occurs in generated SQL, so finding it there would
// mean a value entered the SQL text.
const QStringList pieces{QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("_"),
                         QStringLiteral("\\"), QString(QChar(0)), QStringLiteral("a"), QStringLiteral("B"),
                         QStringLiteral("ü"), QStringLiteral("--"), QStringLiteral(";"), QStringLiteral("?"),
                         QStringLiteral(" "), QStringLiteral("§"), QStringLiteral("');DROP TABLE \"It\"\"em\";--")};

// Joins zero to four random pieces, so an unmarked text can be empty. A marked text has a § put in
// anywhere from before its first character to after its last, and so is never empty. An unmarked
// one may hold § too, since it is one of the pieces.
QString hostileText(QRandomGenerator &random, bool marked)
{
    QString text;
    const int count = random.bounded(0, 5);
    for (int i = 0; i < count; ++i)
        text += pieces.at(random.bounded(pieces.size()));
    if (marked)
        text.insert(random.bounded(text.size() + 1), QStringLiteral("§"));
    return text;
}

struct Row {
    std::optional<QString> label;
    qint64 n;
    std::optional<QString> groupName;
};

// SQLite's LIKE by default ignores case for ASCII letters alone, so "B" equals "b" here while "ü"
// and "Ü" stay different. Lowering the whole text would make the oracle match rows the database
// does not.
QString asciiLower(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    return text;
}

// LIKE reads text only up to a NUL character.
QString beforeNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

using Oracle = std::function<bool(const Row &)>;

// exact says whether holds may be compared with the database's answer. It and empty have defaults
// because a leaf on the number column sets neither.
struct Generated {
    QueryCondition condition;
    Oracle holds;
    bool exact = true;
    // A group with nothing in it is left out of the SQL altogether, also inside an
    // "any", where it therefore does not make every row match.
    bool empty = false;
};

Generated comparisonOn(QRandomGenerator &random)
{
    static const QList<QueryOperator> textOperators{
        QueryOperator::equals,   QueryOperator::notEquals,    QueryOperator::contains,   QueryOperator::beginsWith,
        QueryOperator::matches,  QueryOperator::doesNotMatch, QueryOperator::isEmpty,    QueryOperator::isNotEmpty,
        QueryOperator::greaterThan, QueryOperator::lessThanOrEqual};
    const int which = random.bounded(3);
    if (which == 1) {
        const qint64 value = random.bounded(-3, 4);
        const bool greater = random.bounded(2) == 0;
        return {QueryCondition::comparison(QStringLiteral("n"), greater ? QueryOperator::greaterThan : QueryOperator::equals,
                                           QVariant(value)),
                [=](const Row &row) { return greater ? row.n > value : row.n == value; }};
    }
    // The second path goes through the relationship to the group's field, so a row without a group
    // reads as null there.
    const QString path = which == 0 ? QStringLiteral("la'bel") : QStringLiteral("gr\"oup.na%me");
    const QueryOperator operation = textOperators.at(random.bounded(textOperators.size()));
    const QString given = hostileText(random, true);
    // Text is bound whole, a NUL included; only LIKE stops reading at a NUL.
    const QString value = given;
    const bool hasNul = given.contains(QChar(0));
    const auto column = [which](const Row &row) { return which == 0 ? row.label : row.groupName; };
    Oracle oracle;
    switch (operation) {
    case QueryOperator::equals:
        oracle = [=](const Row &row) { return column(row) == value; };
        break;
    // An optional without a value differs from every text, so a null row counts as not equal, and
    // equals above needs no null check.
    case QueryOperator::notEquals:
        oracle = [=](const Row &row) { return column(row) != value; };
        break;
    // Order is by UTF-8 bytes, not by a language's rules: "B" (0x42) comes before "a" (0x61), and
    // "ü" (0xC3 0xBC) after both. Null fails here and in lessThanOrEqual.
    case QueryOperator::greaterThan:
        oracle = [=](const Row &row) { return column(row) && column(row)->toUtf8() > value.toUtf8(); };
        break;
    case QueryOperator::lessThanOrEqual:
        oracle = [=](const Row &row) { return column(row) && column(row)->toUtf8() <= value.toUtf8(); };
        break;
    // % and _ in the value are plain characters to the oracle, so a pattern that let them act as
    // wildcards could find too many rows.
    case QueryOperator::contains:
        oracle = [=](const Row &row) { return column(row) && asciiLower(beforeNul(*column(row))).contains(asciiLower(value)); };
        break;
    case QueryOperator::beginsWith:
        oracle = [=](const Row &row) { return column(row) && asciiLower(beforeNul(*column(row))).startsWith(asciiLower(value)); };
        break;
    case QueryOperator::matches:
        oracle = [=](const Row &row) { return column(row) && asciiLower(beforeNul(*column(row))) == asciiLower(value); };
        break;
    case QueryOperator::doesNotMatch:
        oracle = [=](const Row &row) { return !column(row) || asciiLower(beforeNul(*column(row))) != asciiLower(value); };
        break;
    // Null and the empty text both count as empty; the given value plays no part.
    case QueryOperator::isEmpty:
        oracle = [=](const Row &row) { return !column(row) || column(row)->isEmpty(); };
        break;
    default:
        oracle = [=](const Row &row) { return column(row) && !column(row)->isEmpty(); };
        break;
    }
    const bool likeOperator = operation == QueryOperator::contains || operation == QueryOperator::beginsWith
        || operation == QueryOperator::matches || operation == QueryOperator::doesNotMatch;
    // A NUL inside a LIKE pattern cuts the pattern short; such trees are only run.
    return {QueryCondition::comparison(path, operation, QVariant(given)), oracle, !(likeOperator && hasNul)};
}

Generated tree(QRandomGenerator &random, int depth)
{
    // Depth falls by one per level and ends the recursion at 0; above that, about one call in
    // three still gives a leaf.
    if (depth == 0 || random.bounded(3) == 0)
        return comparisonOn(random);
    const bool any = random.bounded(2) == 0;
    QList<QueryCondition> members;
    QList<Oracle> oracles;
    bool exact = true;
    const int count = random.bounded(0, 4);
    for (int i = 0; i < count; ++i) {
        Generated member = tree(random, depth - 1);
        // An empty member still goes into the condition but adds no oracle. With "any" over an
        // empty group and n > 2, a row with n = 1 must not match.
        members.append(member.condition);
        if (!member.empty)
            oracles.append(member.holds);
        exact = exact && member.exact;
    }
    // Stops at the first member that settles the group: a true one for "any", a false one for
    // "every". If none does, the answer is the opposite, so "every" over true and true gives true.
    // The captures are copies, because the lambda outlives this call.
    Oracle holds = [=](const Row &row) {
        if (oracles.isEmpty())
            return true;
        for (const Oracle &oracle : oracles) {
            if (oracle(row) == any)
                return any;
        }
        return !any;
    };
    // A group holding nothing but empty groups is empty as well, so emptiness passes upwards.
    return {any ? QueryCondition::any(members) : QueryCondition::every(members), holds, exact, oracles.isEmpty()};
}

Schema hostileSchema()
{
    Schema schema;
    schema.tables = {makeTable(QStringLiteral("Gr'oup"), {makeField(QStringLiteral("na%me"))}),
                     makeTable(QStringLiteral("It\"em"),
                               {makeField(QStringLiteral("la'bel")), makeField(QStringLiteral("n"), FieldType::integer),
                                referenceField(QStringLiteral("groupId"), QStringLiteral("g"))})};
    schema.relationships = {oneToMany(QStringLiteral("g"), QStringLiteral("Gr'oup"), QStringLiteral("It\"em"),
                                      QStringLiteral("items"), QStringLiteral("gr\"oup"), QStringLiteral("groupId"))};
    return schema;
}

} // namespace

// Random condition trees over hostile texts: the values never reach the SQL text, every
// statement runs on a real database, and each finds exactly the rows a plain C++
// reading of the conditions finds.
TEST(QueryCompilerFuzz, HostileTextsStayOutOfTheSqlAndFindTheRightRows)
{
    QRandomGenerator random(20261216);
    const auto database = TestDatabase::make(hostileSchema());
    // The first entry stands for "no group": its missing name makes the row store a null reference
    // and the oracle see a null group name.
    QList<std::pair<QUuid, std::optional<QString>>> groups{{QUuid(), std::nullopt}};
    for (int i = 0; i < 6; ++i) {
        const QString name = hostileText(random, random.bounded(2) == 0);
        groups.append({database->insert(QStringLiteral("Gr'oup"), {{QStringLiteral("na%me"), text(name)}}), name});
    }
    QHash<QUuid, Row> rows;
    for (int i = 0; i < 80; ++i) {
        Row row;
        if (random.bounded(8) != 0)
            row.label = hostileText(random, random.bounded(3) == 0);
        row.n = random.bounded(-3, 4);
        const auto &group = groups.at(random.bounded(groups.size()));
        row.groupName = group.second;
        QHash<QString, SQLiteValue> values{{QStringLiteral("la'bel"), row.label ? text(*row.label) : SQLiteValue()},
                                           {QStringLiteral("n"), integer(row.n)},
                                           {QStringLiteral("groupId"), group.second ? idValue(group.first) : SQLiteValue()}};
        rows.insert(database->insert(QStringLiteral("It\"em"), values), row);
    }

    int checked = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        const Generated generated = tree(random, 3);
        Query query = Query(QStringLiteral("It\"em")).adding(generated.condition);
        // Sorting must not change which rows are found. A row without a group has to stay in the
        // result even when the sort goes through the relationship.
        if (random.bounded(2) == 0)
            query = query.ordered(QStringLiteral("gr\"oup.na%me"), random.bounded(2) == 0).ordered(QStringLiteral("la'bel"));
        // Compiled separately to inspect the text; the run below hands the query itself to the
        // database.
        const auto compiled = QueryCompiler::compile(query, database->schema());
        ASSERT_FALSE(compiled.sql.contains(QStringLiteral("§"))) << compiled.sql.toStdString();
        ASSERT_FALSE(compiled.sql.contains(QChar(0))) << compiled.sql.toStdString();
        ASSERT_FALSE(compiled.sql.contains(QStringLiteral("DROP"))) << compiled.sql.toStdString();
        ASSERT_EQ(compiled.sql.count(QLatin1Char('?')), compiled.bindings.size());

        QSet<QUuid> found;
        // Runs before the exact check, so trees the oracle cannot judge still have to execute
        // without an error.
        ASSERT_NO_THROW({
            for (const RecordPointer &record : database->records(query))
                found.insert(record->id());
        }) << compiled.sql.toStdString();
        if (!generated.exact)
            continue;
        QSet<QUuid> expected;
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (generated.holds(it.value()))
                expected.insert(it.key());
        }
        ASSERT_EQ(found, expected) << "iteration " << iteration << ": " << compiled.sql.toStdString();
        ++checked;
    }
    // Keeps the test from passing with hardly any comparison made, should too many trees turn out
    // inexact.
    EXPECT_GT(checked, 300);
    // All 80 rows are still there, so no DROP TABLE text was executed.
    EXPECT_EQ(database->connection().scalar(QStringLiteral("SELECT count(*) FROM \"It\"\"em\"")), integer(80));
}
