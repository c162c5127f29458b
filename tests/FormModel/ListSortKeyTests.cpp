/*
 * Checks how a cell value becomes a sort key, how two keys compare, and how whole rows are ordered
 * by several keys. Keys of different kinds are neither before nor after each other, so much of the
 * work lies in showing that sorting still gives one stable, repeatable order. The small tests
 * trace fixed rows by hand, while the larger ones draw random columns from fixed seeds. Keys are
 * passed row by row in one flat list, and the sort answers with row positions, not values. The
 * tests run under one fixed locale.
 */
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "FormModel/Lists/ListSortKey.h"
#include "Support/StableMergeSort.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace brevastol;

namespace {

// Texts are compared by the rules of a locale, so US English is made the default for each test.
// Expected orders then do not depend on the machine.
class ListSortKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() is the current default, so it has to be stored before the next line replaces
        // it.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    // The default found before the test, handed back in TearDown().
    QLocale m_locale;
};

// Lets the tests write plain numbers, texts and dates, which turn into a QVariant on the way in.
ListSortKey key(const QVariant &value)
{
    return ListSortKey(value);
}

} // namespace

TEST_F(ListSortKeyTest, KindsOfValues)
{
    const QDateTime moment(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(key(moment).kind(), ListSortKey::date);
    // A date is kept as milliseconds since the epoch in a double, which is exact for such moments.
    EXPECT_EQ(key(moment).numberValue(), double(moment.toMSecsSinceEpoch()));
    EXPECT_EQ(key(QVariant::fromValue<qint64>(7)).kind(), ListSortKey::number);
    EXPECT_EQ(key(2.5).numberValue(), 2.5);
    EXPECT_EQ(key(true).numberValue(), 1);
    EXPECT_EQ(key(false), ListSortKey::makeNumber(0));
    EXPECT_EQ(key(QStringLiteral("a")).kind(), ListSortKey::text);
    // Five ways of having no value give the same kind: an invalid variant, the null object, a null
    // text, an invalid date and a file without content.
    for (const QVariant &nothing : {QVariant(), FieldCodec::nullObject(), QVariant(QString()), QVariant(QDateTime()),
                                    QVariant::fromValue(StoredFile())})
        EXPECT_EQ(key(nothing).kind(), ListSortKey::empty);
    // The field type changes nothing.
    EXPECT_EQ(ListSortKey(QVariant(3), FieldType::text), ListSortKey(QVariant(3)));
}

// Equality is stricter than the order. "Abc" and "abc" are unequal, yet neither sorts before the
// other. This matters with several fields, since only equal keys let the next field decide.
TEST_F(ListSortKeyTest, EqualityIsExact)
{
    EXPECT_EQ(key(QStringLiteral("Abc")), key(QStringLiteral("Abc")));
    EXPECT_FALSE(key(QStringLiteral("Abc")) == key(QStringLiteral("abc")));
    EXPECT_FALSE(key(1) == key(QStringLiteral("1")));
    EXPECT_EQ(key(QVariant()), key(QString()));
    EXPECT_EQ(key(2), key(2.0));
}

TEST_F(ListSortKeyTest, Ordering)
{
    // "less" is the answer to left < right and "greater" to right < left. Both false means that
    // the order does not separate the two, whether they are equal or not.
    struct Case {
        QVariant left;
        QVariant right;
        bool less;
        bool greater;
    };
    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime late(QDate(2021, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Digits within texts count as numbers, so "file 9" comes before "File 10", and case is
    // ignored.
    const QList<Case> cases{
        {1, 2, true, false},
        {-1.5, -1.5, false, false},
        {early, late, true, false},
        {QStringLiteral("apple"), QStringLiteral("Banana"), true, false},
        {QStringLiteral("file 9"), QStringLiteral("File 10"), true, false},
        {QStringLiteral("abc"), QStringLiteral("ABC"), false, false},
        {QStringLiteral("e"), QStringLiteral("\u00e9"), true, false},
        // Every value comes before no value; no value is never first.
        {1, QVariant(), true, false},
        {QStringLiteral("z"), QString(), true, false},
        {QVariant(), QVariant(), false, false},
        // Different kinds are not ordered either way.
        {1, QStringLiteral("1"), false, false},
        {early, 5, false, false},
        {QStringLiteral("x"), late, false, false},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(key(test.left) < key(test.right), test.less) << test.left.toString().toStdString() << " < "
                                                               << test.right.toString().toStdString();
        EXPECT_EQ(key(test.right) < key(test.left), test.greater) << test.right.toString().toStdString() << " < "
                                                                  << test.left.toString().toStdString();
    }
}

// The other operators are derived from < alone: a <= b means that b < a is false. For a number and
// a text, both <= and >= are therefore true although the keys are not equal, so these operators
// must not be used to test for equality.
TEST_F(ListSortKeyTest, TheOtherComparisonsFollowFromLess)
{
    struct Case {
        QVariant left;
        QVariant right;
        bool lessOrEqual;
        bool greater;
        bool greaterOrEqual;
    };
    const QList<Case> cases{
        {1, 2, true, false, false},
        {2, 2, true, false, true},
        {QVariant(), 1, false, true, true},
        {QVariant(), QVariant(), true, false, true},
        // A number and a text are neither before nor after each other.
        {1, QStringLiteral("a"), true, false, true},
    };
    for (const Case &test : cases) {
        const ListSortKey left = key(test.left);
        const ListSortKey right = key(test.right);
        EXPECT_EQ(left <= right, test.lessOrEqual) << test.left.toString().toStdString();
        EXPECT_EQ(left > right, test.greater) << test.left.toString().toStdString();
        EXPECT_EQ(left >= right, test.greaterOrEqual) << test.left.toString().toStdString();
    }
}

namespace {

// Sorts a single column: one key per row, then the values are fetched in the order of the returned
// positions. Working with positions keeps apart values whose keys are equal, such as an invalid
// variant and a null text.
QVariantList sortedColumn(const QVariantList &column, bool descending = false)
{
    std::vector<ListSortKey> keys;
    for (const QVariant &value : column)
        keys.emplace_back(value);
    QVariantList sorted;
    for (const qsizetype position : ListSortKey::sortedPositions(column.size(), keys, {descending}))
        sorted.append(column.at(position));
    return sorted;
}

} // namespace

TEST_F(ListSortKeyTest, OneKindSortsByValueAndKeepsEqualRowsInOrder)
{
    EXPECT_EQ(sortedColumn({3, 1.5, QVariant(), 2, QString()}), (QVariantList{1.5, 2, 3, QVariant(), QString()}));
    // Descending turns the empties to the front as well, but the invalid variant stays before the
    // null text, as in the input.
    EXPECT_EQ(sortedColumn({3, 1.5, QVariant(), 2, QString()}, true), (QVariantList{QVariant(), QString(), 3, 2, 1.5}));
    EXPECT_EQ(sortedColumn({QStringLiteral("file 10"), QStringLiteral("File 9"), QStringLiteral("apple")}),
              (QVariantList{QStringLiteral("apple"), QStringLiteral("File 9"), QStringLiteral("file 10")}));

    // Equal keys keep their rows in input order, whatever the direction: row numbers
    // in the second field tell them apart.
    std::vector<ListSortKey> keys;
    // Rows 1 and 3 hold the 1 and rows 0, 2 and 4 the 2, so stability can be read off the
    // positions: 1, 3, 0, 2, 4 ascending and 0, 2, 4, 1, 3 descending.
    const QList<int> firsts{2, 1, 2, 1, 2};
    for (qsizetype row = 0; row < firsts.size(); ++row) {
        keys.emplace_back(firsts.at(row));
        // This key is empty in every row and so never separates two rows; it must be there because
        // each row takes two places in the flat list.
        keys.emplace_back(QVariant());
    }
    EXPECT_EQ(ListSortKey::sortedPositions(firsts.size(), keys, {false, false}), (std::vector<qsizetype>{1, 3, 0, 2, 4}));
    EXPECT_EQ(ListSortKey::sortedPositions(firsts.size(), keys, {true, true}), (std::vector<qsizetype>{0, 2, 4, 1, 3}));
}

TEST_F(ListSortKeyTest, LaterFieldsDecideOnlyBetweenEqualKeys)
{
    // Rows: (1, "b"), (1, "a"), (2, "a"), (0, "z").
    const std::vector<ListSortKey> keys{key(1), key(QStringLiteral("b")), key(1), key(QStringLiteral("a")),
                                        key(2), key(QStringLiteral("a")), key(0), key(QStringLiteral("z"))};
    // Row 3 leads with 0 and row 2 ends with 2. Rows 0 and 1 share the 1, so "a" in row 1 goes
    // before "b" in row 0. In the next line only the second field is descending, and just these
    // two change places.
    EXPECT_EQ(ListSortKey::sortedPositions(4, keys, {false, false}), (std::vector<qsizetype>{3, 1, 0, 2}));
    EXPECT_EQ(ListSortKey::sortedPositions(4, keys, {false, true}), (std::vector<qsizetype>{3, 0, 1, 2}));
    // No fields: rows keep their order. Keys missing at the end count as empty.
    EXPECT_EQ(ListSortKey::sortedPositions(3, keys, {}), (std::vector<qsizetype>{0, 1, 2}));
    // Seven rows of two fields need 14 keys and there are eight. Rows 4 to 6 count as empty and
    // follow at the end in their own order.
    EXPECT_EQ(ListSortKey::sortedPositions(7, keys, {false, false}), (std::vector<qsizetype>{3, 1, 0, 2, 4, 5, 6}));

    // A text and a number in the first field leave the rows as they came; the second
    // field is not asked.
    const std::vector<ListSortKey> mixed{key(QStringLiteral("x")), key(QStringLiteral("b")), key(1),
                                         key(QStringLiteral("a"))};
    // Asking the second field would put row 1 first, as "a" is before "b". The first keys are
    // unordered but not equal, so the comparison ends there.
    EXPECT_EQ(ListSortKey::sortedPositions(2, mixed, {false, false}), (std::vector<qsizetype>{0, 1}));
}

TEST_F(ListSortKeyTest, AMixedColumnSortsCompletelyAndPutsEmptiesLast)
{
    // Keys of different kinds are unordered, which no standard sort may be given. The
    // merge sort keeps such neighbours in their input order and still sorts what it can.
    EXPECT_EQ(sortedColumn({2, QStringLiteral("b"), 1, QStringLiteral("a")}),
              (QVariantList{1, 2, QStringLiteral("a"), QStringLiteral("b")}));

    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QVariantList palette{QVariant(), 3, QStringLiteral("b"), QString(), early, 1.5, QStringLiteral("A"), true,
                               early.addDays(-1), QStringLiteral("a 10"), -4, QStringLiteral("a 9")};
    // The fixed seed gives the same columns in each run. The remainder is used below because the
    // standard distributions may differ between libraries.
    std::mt19937 generator(47);
    // Includes no row and one row, small sizes, and larger ones that are not all powers of two.
    for (const int count : {0, 1, 2, 5, 64, 1000, 4099}) {
        QVariantList column;
        for (int i = 0; i < count; ++i)
            column.append(palette.at(qsizetype(generator() % palette.size())));
        for (const bool descending : {false, true}) {
            const QVariantList sorted = sortedColumn(column, descending);
            ASSERT_EQ(sorted.size(), column.size());
            // Every row comes back once.
            QStringList before, after;
            // The type name goes in front because an invalid variant and a null text both read as
            // empty text and would otherwise be counted as the same value.
            for (const QVariant &value : column)
                before.append(QString::fromLatin1(value.metaType().name()) + u':' + value.toString());
            for (const QVariant &value : sorted)
                after.append(QString::fromLatin1(value.metaType().name()) + u':' + value.toString());
            before.sort();
            after.sort();
            EXPECT_EQ(before, after) << count;
            // Empty values form one block: after all others, or before them when descending.
            qsizetype firstEmpty = sorted.size(), lastFilled = -1, lastEmpty = -1, firstFilled = sorted.size();
            // The starting values make the checks below hold when one group is missing: without
            // empties, firstEmpty stays at the size and lastEmpty at -1.
            for (qsizetype i = 0; i < sorted.size(); ++i) {
                if (key(sorted.at(i)).kind() == ListSortKey::empty) {
                    firstEmpty = std::min(firstEmpty, i);
                    lastEmpty = i;
                } else {
                    firstFilled = std::min(firstFilled, i);
                    lastFilled = i;
                }
            }
            if (descending)
                EXPECT_LT(lastEmpty, firstFilled) << count;
            else
                EXPECT_LT(lastFilled, firstEmpty) << count;
            // The same input always gives the same order.
            EXPECT_EQ(sortedColumn(column, descending), sorted);
        }
    }
}

TEST_F(ListSortKeyTest, SortingSeveralFieldsAnswersAsComparingTheKeysThemselves)
{
    // Texts that collate alike but are spelt differently, numbers equal to texts' ranks,
    // dates, not-a-number and gaps, over three fields: the order must be the one the keys'
    // own comparisons give, row by row.
    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    // 1 and true give equal keys and pass on to the next field, while "abc" and "ABC" are unequal
    // but unordered and end the comparison.
    const QVariantList palette{QVariant(), 0, 1, 2.5, std::nan(""), QStringLiteral("abc"), QStringLiteral("ABC"),
                               QStringLiteral("b"), QStringLiteral("a 10"), QStringLiteral("a 9"), early,
                               early.addDays(1), QString(), true};
    std::mt19937 generator(43);
    for (const int rows : {2, 3, 17, 500, 3001}) {
        std::vector<ListSortKey> keys;
        for (int i = 0; i < rows * 3; ++i)
            keys.emplace_back(palette.at(qsizetype(generator() % palette.size())));
        for (const QList<bool> &descending : {QList<bool>{false, false, false}, QList<bool>{true, false, true}}) {
            // Starts as 0, 1, 2 and so on, the input order, which ties must keep.
            std::vector<qsizetype> expected(static_cast<size_t>(rows));
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = qsizetype(i);
            // The reference order comes from the same kind of merge sort. With unordered pairs the
            // result depends on which keys meet, and std::stable_sort requires a consistent order
            // that these keys do not give.
            stableMergeSort(expected, [&](qsizetype a, qsizetype b) {
                for (qsizetype field = 0; field < 3; ++field) {
                    const ListSortKey &keyA = keys[size_t(a * 3 + field)];
                    const ListSortKey &keyB = keys[size_t(b * 3 + field)];
                    if (keyA == keyB)
                        continue;
                    // Descending swaps the operands. Negating the result instead would make
                    // unordered keys come before each other in both directions and lose the input
                    // order.
                    return descending.at(field) ? keyB < keyA : keyA < keyB;
                }
                // All three fields are equal, so neither row goes first.
                return false;
            });
            EXPECT_EQ(ListSortKey::sortedPositions(rows, keys, descending), expected) << rows;
        }
    }
}
