/*
 * Checks how a sort key is made from a value and how two keys compare. A key has a kind (number,
 * date, text or empty), and equality and ordering both depend on it: ordering follows the
 * language's rules for text, while equality is exact. The tests share only a fixed default locale,
 * so they can run in any order.
 */
#include "Data/FieldCodec.h"
#include "Data/StoredFile.h"
#include "Forms/Model/ListSortKey.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Text order depends on the default locale, which belongs to the whole process. It is pinned here
// so the results do not vary by machine, and restored for the tests that follow.
class ListSortKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() copies the current default, so this has to run before setDefault() replaces
        // it.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

private:
    QLocale m_locale;
};

ListSortKey key(const QVariant &value)
{
    return ListSortKey(value);
}

} // namespace

TEST_F(ListSortKeyTest, KindsOfValues)
{
    const QDateTime moment(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(key(moment).kind(), ListSortKey::date);
    EXPECT_EQ(key(moment).numberValue(), double(moment.toMSecsSinceEpoch()));
    EXPECT_EQ(key(QVariant::fromValue<qint64>(7)).kind(), ListSortKey::number);
    EXPECT_EQ(key(2.5).numberValue(), 2.5);
    EXPECT_EQ(key(true).numberValue(), 1);
    EXPECT_EQ(key(false), ListSortKey::makeNumber(0));
    EXPECT_EQ(key(QStringLiteral("a")).kind(), ListSortKey::text);
    // A null string, an invalid date and a file without content count as no value, just as a null
    // variant does.
    for (const QVariant &nothing : {QVariant(), FieldCodec::nullObject(), QVariant(QString()), QVariant(QDateTime()),
                                    QVariant::fromValue(StoredFile())})
        EXPECT_EQ(key(nothing).kind(), ListSortKey::empty);
    // The field type changes nothing.
    EXPECT_EQ(ListSortKey(QVariant(3), FieldType::text), ListSortKey(QVariant(3)));
}

TEST_F(ListSortKeyTest, EqualityIsExact)
{
    EXPECT_EQ(key(QStringLiteral("Abc")), key(QStringLiteral("Abc")));
    EXPECT_FALSE(key(QStringLiteral("Abc")) == key(QStringLiteral("abc")));
    EXPECT_FALSE(key(1) == key(QStringLiteral("1")));
    EXPECT_EQ(key(QVariant()), key(QString()));
    // An int and a double make the same kind of key, so only the numeric value matters.
    EXPECT_EQ(key(2), key(2.0));
}

TEST_F(ListSortKeyTest, Ordering)
{
    struct Case {
        QVariant left;
        QVariant right;
        bool less;
        bool greater;
    };
    const QDateTime early(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime late(QDate(2021, 1, 1), QTime(0, 0), QTimeZone::utc());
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
    // Each pair is compared both ways round, which tells a tie (false, false) from a real order.
    for (const Case &test : cases) {
        EXPECT_EQ(key(test.left) < key(test.right), test.less) << test.left.toString().toStdString() << " < "
                                                               << test.right.toString().toStdString();
        EXPECT_EQ(key(test.right) < key(test.left), test.greater) << test.right.toString().toStdString() << " < "
                                                                  << test.left.toString().toStdString();
    }
}
