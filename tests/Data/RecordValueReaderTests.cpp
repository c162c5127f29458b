/*
 * Checks how RecordValueReader follows a dotted path from a record through its references to a
 * field, and how it turns the value found there into a number or a text. The fixture links order 7
 * to customer Ann in region North and leaves order 8 without a customer, so paths can be tried
 * with and without a reference to follow. The texts depend on Qt's default locale and ICU's
 * default time zone, both shared by the whole process, so tests that change them have to put them
 * back.
 */
#include "Data/FieldCodec.h"
#include "Data/RecordValueReader.h"
#include "Data/StoredFile.h"
#include "ShopDatabase.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unicode/timezone.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

class RecordValueReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so that TearDown() can restore it, which GoogleTest runs even after a failed
        // assertion. The expected texts, such as "1,234.568" and "5/1/2024", are in the US English
        // form set next.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        database = TestDatabase::make();
        north = database->insert(QStringLiteral("Region"), {{QStringLiteral("name"), text(QStringLiteral("North"))}});
        // The city holds digits on purpose, to test numbers read from a text field. The credit is
        // stored in hundredths: 1250 reads as 12.5.
        ann = database->insert(QStringLiteral("Customer"), {{QStringLiteral("name"), text(QStringLiteral("Ann"))},
                                                            {QStringLiteral("city"), text(QStringLiteral("12.5"))},
                                                            {QStringLiteral("vip"), integer(1)},
                                                            {QStringLiteral("credit"), integer(1250)},
                                                            {QStringLiteral("regionId"), idValue(north)}});
        database->insert(QStringLiteral("Order"), {{QStringLiteral("number"), integer(7)},
                                                   {QStringLiteral("customerId"), idValue(ann)}});
        database->insert(QStringLiteral("Order"), {{QStringLiteral("number"), integer(8)}});
        // Ordering by number settles which is which: 7, the order with a customer, comes first and
        // 8 second.
        const auto found = database->records(Query(QStringLiteral("Order")).ordered(QStringLiteral("number")));
        linked = found.at(0);
        unlinked = found.at(1);
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

    QVariant value(const QString &path, const RecordPointer &record) { return RecordValueReader::value(path, *record, *database); }

    std::shared_ptr<TestDatabase> database;
    QUuid north;
    QUuid ann;
    RecordPointer linked;
    RecordPointer unlinked;

private:
    QLocale m_locale;
};

QDateTime readerUtc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

TEST_F(RecordValueReaderTest, Paths)
{
    EXPECT_EQ(value(QStringLiteral("number"), linked), QVariant::fromValue<qint64>(7));
    EXPECT_EQ(value(QStringLiteral("customer.name"), linked), QVariant(QStringLiteral("Ann")));
    // Empty parts between dots are passed over, so this reads as customer.region.name.
    EXPECT_EQ(value(QStringLiteral(".customer..region.name."), linked), QVariant(QStringLiteral("North")));
    EXPECT_EQ(value(QStringLiteral("customer.credit"), linked), QVariant(12.5));
    // A field that exists but is empty gives the null object, while a path that leads nowhere
    // gives an invalid QVariant. The two must stay apart.
    EXPECT_TRUE(FieldCodec::isNullObject(value(QStringLiteral("note"), linked)));

    // Ways to lead nowhere: no part at all, a path that stops at a reference and not at a field,
    // one through a customer's many orders, and unknown names.
    for (const QString &nowhere : {QString(), QStringLiteral(".."), QStringLiteral("customer"), QStringLiteral("customer.region"),
                                   QStringLiteral("tags.label"), QStringLiteral("customer.orders.number"),
                                   QStringLiteral("nothing.name"), QStringLiteral("nothing")}) {
        EXPECT_FALSE(value(nowhere, linked).isValid()) << nowhere.toStdString();
    }
    EXPECT_FALSE(value(QStringLiteral("customer.name"), unlinked).isValid()) << "an empty reference leads nowhere";

    // Unsaved changes on the way are seen.
    linked->setStoredValue(SQLiteValue(), QStringLiteral("customerId"));
    EXPECT_FALSE(value(QStringLiteral("customer.name"), linked).isValid());
    linked->setStoredValue(text(QStringLiteral("a note")), QStringLiteral("note"));
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("note"), *linked, *database), QStringLiteral("a note"));
}

TEST_F(RecordValueReaderTest, Numbers)
{
    // Text counts as a number if it reads as one: the city "12.5" gives 12.5, the name "Ann" gives
    // nothing.
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("customer.city"), *linked, *database), 12.5);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("customer.vip"), *linked, *database), 1.0);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("number"), *linked, *database), 7.0);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("customer.credit"), *linked, *database), 12.5);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("customer.name"), *linked, *database), std::nullopt);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("note"), *linked, *database), std::nullopt);
    EXPECT_EQ(RecordValueReader::number(QStringLiteral("createdAt"), *linked, *database), std::nullopt) << "a date is no number";
    // Text must be a plain finite number from end to end. A space in front, a decimal comma or a
    // trailing letter spoils it, as do the words for infinity and not-a-number, and 1e400 is
    // beyond the range of a double.
    for (const QString &city : {QStringLiteral(" 12.5"), QStringLiteral("12,5"), QStringLiteral("12.5x"),
                                QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-Infinity"),
                                QStringLiteral("1e400")}) {
        database->connection().execute(QStringLiteral("UPDATE \"Customer\" SET \"city\" = ?"), {text(city)});
        // Order 7 may still hold the customer in its cache. Dropping that lets the query below
        // build the record from the row just written by SQL, not hand out the old object.
        linked->forgetRelationships();
        const auto customer = database->records(Query(QStringLiteral("Customer"))).first();
        EXPECT_EQ(RecordValueReader::number(QStringLiteral("city"), *customer, *database), std::nullopt) << city.toStdString();
    }
}

TEST_F(RecordValueReaderTest, TextsFollowTheField)
{
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("customer.credit"), *linked, *database), QStringLiteral("12.50"));
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("customer.vip"), *linked, *database), QStringLiteral("Yes"));
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("number"), *linked, *database), QStringLiteral("7"));
    // The path stops at a reference, which has no text of its own, so the result is empty and not
    // an id.
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("customer.region"), *linked, *database), QString());
    EXPECT_EQ(RecordValueReader::text(QStringLiteral("note"), *linked, *database), QString());
}

TEST_F(RecordValueReaderTest, DescribeByFieldType)
{
    // Wraps the field in an optional because the cases also use nullopt, for a value described
    // without knowing its field.
    const auto field = [](FieldType type, qint64 scale = 2) { return std::optional<Field>(makeField(QStringLiteral("f"), type, scale)); };
    struct Case {
        QVariant value;
        std::optional<Field> field;
        QString expected;
    };
    // Without a field the value's own type decides: 2.5 gets two decimals, the double -42.0 none,
    // and true becomes 1. With a field its type and scale decide. At scale 0, 12.5 gives 12 but
    // 13.5 gives 14, since a half goes to the even neighbour. The timestamp case expects 14:30 UTC
    // as 2:30 PM, so ICU's default zone must match UTC here.
    const QList<Case> cases{
        {QVariant(), std::nullopt, QString()},
        {FieldCodec::nullObject(), field(FieldType::text), QString()},
        {QVariant(QStringLiteral("Ann")), field(FieldType::integer), QStringLiteral("Ann")},
        {QVariant(3), std::nullopt, QStringLiteral("3")},
        {QVariant(2.5), std::nullopt, QStringLiteral("2.50")},
        {QVariant(-42.0), std::nullopt, QStringLiteral("-42")},
        {QVariant(1234567), std::nullopt, QStringLiteral("1234567")},
        {QVariant(1e15), std::nullopt, QStringLiteral("1,000,000,000,000,000.00")},
        {QVariant(12.5), field(FieldType::amount, 2), QStringLiteral("12.50")},
        {QVariant(12.5), field(FieldType::decimal, 0), QStringLiteral("12")},
        {QVariant(13.5), field(FieldType::decimal, 0), QStringLiteral("14")},
        {QVariant(1234.5678), field(FieldType::decimal, 3), QStringLiteral("1,234.568")},
        {QVariant(1), field(FieldType::boolean), QStringLiteral("Yes")},
        {QVariant(0), field(FieldType::boolean), QStringLiteral("No")},
        {QVariant(true), field(FieldType::boolean), QStringLiteral("Yes")},
        {QVariant(true), std::nullopt, QStringLiteral("1")},
        {QVariant(1), field(FieldType::integer), QStringLiteral("1")},
        {QVariant(readerUtc(2024, 5, 1, 14, 30)), field(FieldType::timestamp), QStringLiteral("5/1/2024, 2:30 PM")},
        {QVariant(readerUtc(2024, 5, 1, 14, 30)), field(FieldType::date), QStringLiteral("5/1/2024")},
        {QVariant(readerUtc(2024, 5, 1, 14, 30)), std::nullopt, QStringLiteral("5/1/2024")},
        {QVariant::fromValue(StoredFile{QStringLiteral("scan.pdf"), QStringLiteral("pdf"), {}, {}, "x", {}, {}}),
         field(FieldType::file), QStringLiteral("scan.pdf")},
    };
    for (const Case &c : cases) {
        // ICU writes a narrow no-break space before AM and PM in newer releases.
        QString described = RecordValueReader::describe(c.value, c.field);
        described.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(described.toStdString(), c.expected.toStdString()) << c.value.toString().toStdString();
    }
}

TEST_F(RecordValueReaderTest, LocaleAndTimeZone)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RecordValueReader::formatted(1234.5, 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(RecordValueReader::describe(QVariant(2.5)), QStringLiteral("2,50"));
    // 0.125 is exact in binary and so a true tie between 0.12 and 0.13; the even last digit wins.
    EXPECT_EQ(RecordValueReader::formatted(0.125, 2), QStringLiteral("0,12")) << "half to even";
    // A negative scale is taken as no decimals.
    EXPECT_EQ(RecordValueReader::formatted(7, -1), QStringLiteral("7"));

    // West of Greenwich a stored day stays that day; a moment moves to the local clock.
    std::unique_ptr<icu::TimeZone> previous(icu::TimeZone::createDefault());
    // ICU takes ownership of the zone passed in, so it must not be deleted here. The setting holds
    // for the whole process until it is put back below.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Midnight UTC on 1 May is 8 PM on 30 April in New York, four hours behind in summer. The date
    // field must still say 5/1, while the timestamp moves to the evening before.
    const QDateTime midnight = readerUtc(2024, 5, 1);
    EXPECT_EQ(RecordValueReader::describe(midnight, makeField(QStringLiteral("d"), FieldType::date)), QStringLiteral("5/1/2024"));
    QString moment = RecordValueReader::describe(midnight, makeField(QStringLiteral("t"), FieldType::timestamp));
    moment.replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(moment, QStringLiteral("4/30/2024, 8:00 PM"));
    // release() gives the saved zone back to ICU, which owns it from then on; otherwise the
    // unique_ptr would delete it as well. The checks above are EXPECTs, so a failed one still
    // reaches this line.
    icu::TimeZone::adoptDefault(previous.release());
}
