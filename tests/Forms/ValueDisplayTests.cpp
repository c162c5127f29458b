// How objects show their values and read typed numbers, in two locales.

#include "FormStateTestSupport.h"
#include "SchemaFixtures.h"

#include "Forms/FormWindows/ValueDisplay.h"
#include "Schema/Schema.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Locales write a narrow or plain no-break space before a currency sign; the tables
// below write a plain space.
QString plainSpaces(QString text)
{
    // The text is passed by value, so the replacements change a copy and the caller's string stays
    // fit for parsing.
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

// Gives the tests a table with one field for each kind of number handling, a form bound to that
// table, and a way to switch the locale the display code works in.
class ValueDisplayTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so a test that left its own behind would
    // change the results of later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static void inLocale(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

    ValueDisplayTest()
    {
        Table item = table(QStringLiteral("Item"), {QStringLiteral("price"), QStringLiteral("weight"),
                                                    QStringLiteral("count"), QStringLiteral("name"),
                                                    QStringLiteral("day"), QStringLiteral("paid")});
        // Fields are reached by position, so these lines depend on the order of the names above: 0
        // is price, 1 weight, 2 count, 4 day and 5 paid. Name, at 3, keeps the type that table()
        // gives it. A new name belongs at the end.
        item.fields[0].type = FieldType::amount;
        item.fields[0].scale = 0;
        item.fields[1].type = FieldType::decimal;
        item.fields[1].scale = 3;
        item.fields[2].type = FieldType::integer;
        item.fields[4].type = FieldType::date;
        item.fields[5].type = FieldType::boolean;
        schema.tables = {item};
        form = formWith({}, QStringLiteral("Item"));
    }

    // The object is called "o" whatever it is bound to, so the field can only be found through the
    // binding and not through the object's name.
    FormObject bound(const QString &binding, FormObjectKind kind = FormObjectKind::numberField) const
    {
        return formObject(QStringLiteral("o"), kind, binding);
    }
    std::optional<Field> fieldOf(const FormObject &object) const
    {
        return ValueDisplay::boundField(object, form, schema);
    }

    Schema schema;
    FormDefinition form;
};

} // namespace

TEST_F(ValueDisplayTest, BoundFieldMoneyAndScale)
{
    FormObject price = bound(QStringLiteral("price"));
    // An amount is money even when the object says it is not.
    price.settings.isCurrency = false;
    EXPECT_TRUE(ValueDisplay::isMoney(price, fieldOf(price)));
    // A scale of 0 is a real answer, meaning no decimals. The integer and the text field below
    // have no scale at all, which leaves the choice of digits to the object's settings.
    EXPECT_EQ(ValueDisplay::boundFieldScale(fieldOf(price)), 0);
    EXPECT_EQ(ValueDisplay::boundFieldScale(fieldOf(bound(QStringLiteral("weight")))), 3);
    EXPECT_EQ(ValueDisplay::boundFieldScale(fieldOf(bound(QStringLiteral("count")))), std::nullopt);
    EXPECT_EQ(ValueDisplay::boundFieldScale(fieldOf(bound(QStringLiteral("name")))), std::nullopt);
    EXPECT_EQ(fieldOf(bound(QStringLiteral("nowhere"))), std::nullopt);
    FormObject unbound = formObject(QStringLiteral("o"), FormObjectKind::numberField);
    unbound.settings.isCurrency = true;
    // Without a field, the object's own setting decides whether it is money.
    EXPECT_TRUE(ValueDisplay::isMoney(unbound, std::nullopt));
    // Without a bound table nothing is bound.
    EXPECT_EQ(ValueDisplay::boundField(price, formWith({}), schema), std::nullopt);
}

TEST_F(ValueDisplayTest, NumberFieldFormats)
{
    // A format is a money flag followed by the number of decimals. The bound scale comes first,
    // then the object's decimals, and last a default of 2 for money and 0 for other numbers. So
    // price shows 0 decimals although money defaults to 2, and count, having no scale, takes the 2
    // from its settings.
    const auto formatOf = [&](FormObject object) { return ValueDisplay::numberFieldFormat(object, fieldOf(object)); };
    FormObject weight = bound(QStringLiteral("weight"));
    weight.settings.decimals = 1;
    EXPECT_EQ(formatOf(weight), (ValueDisplay::NumberFormat{false, 3})) << "the bound scale wins over decimals";
    EXPECT_EQ(formatOf(bound(QStringLiteral("price"))), (ValueDisplay::NumberFormat{true, 0}));
    FormObject currency = formObject(QStringLiteral("o"), FormObjectKind::numberField);
    currency.settings.isCurrency = true;
    EXPECT_EQ(formatOf(currency), (ValueDisplay::NumberFormat{true, 2}));
    EXPECT_EQ(formatOf(formObject(QStringLiteral("o"), FormObjectKind::numberField)),
              (ValueDisplay::NumberFormat{false, 0}));
    FormObject decimals = bound(QStringLiteral("count"));
    decimals.settings.decimals = 2;
    EXPECT_EQ(formatOf(decimals), (ValueDisplay::NumberFormat{false, 2}));
}

TEST_F(ValueDisplayTest, NumbersAndMoneyBothWaysInTwoLocales)
{
    struct Case {
        const char *locale;
        double number;
        ValueDisplay::NumberFormat format;
        const char *shown;
    };
    const Case cases[] = {
        {"en_US", 1234.5, {false, 2}, "1,234.50"},
        {"en_US", 1234.56, {false, 0}, "1,235"},
        {"en_US", -0.125, {false, 3}, "-0.125"},
        {"en_US", 1234.5, {true, 2}, "$1,234.50"},
        {"en_US", 7, {true, 0}, "$7"},
        {"de_DE", 1234.5, {false, 2}, "1.234,50"},
        {"de_DE", 1234.56, {false, 0}, "1.235"},
        {"de_DE", 1234.5, {true, 2}, "1.234,50 €"},
        {"de_DE", -3, {true, 2}, "-3,00 €"},
    };
    for (const Case &each : cases) {
        inLocale(each.locale);
        const QString shown = ValueDisplay::text(each.number, each.format);
        // Only the comparison uses plain spaces. The parser below gets the text as shown, so it
        // has to accept the no-break space before the euro sign.
        EXPECT_EQ(plainSpaces(shown), QString::fromUtf8(each.shown)) << each.locale << ' ' << each.number;
        // What is shown reads back as the number it shows.
        const std::optional<double> read = ValueDisplay::parse(shown, each.format);
        ASSERT_TRUE(read) << each.shown;
        // The expected number is the one rounded to the digits shown: 1234.56 with none appears as
        // "1,235" and reads back as 1235. Exact halves are kept out of the table, because
        // std::round takes them away from zero, while DisplayedText expects 1234.5 at scale 0 to
        // show as "$1,234".
        EXPECT_DOUBLE_EQ(*read, std::round(each.number * std::pow(10, each.format.fractionDigits))
                                    / std::pow(10, each.format.fractionDigits))
            << each.shown;
    }
}

TEST_F(ValueDisplayTest, TypedNumbersAreReadInTheUsersLocale)
{
    struct Case {
        const char *locale;
        const char *typed;
        bool isMoney;
        std::optional<double> read;
    };
    // A separator in the wrong place refuses the whole text: "2,5" is not read as 25 in en_US, nor
    // "2.5" in de_DE. Blanks around a number are ignored, and money may come with its sign, its
    // currency code or neither.
    const Case cases[] = {
        {"en_US", "2.5", false, 2.5},
        {"en_US", "1,234.567", false, 1234.567},
        {"en_US", "  42 ", false, 42},
        {"en_US", "$1,234.50", true, 1234.5},
        {"en_US", "1234.5", true, 1234.5},
        {"en_US", "2,5", false, std::nullopt},
        {"en_US", "", false, std::nullopt},
        {"en_US", "twelve", false, std::nullopt},
        {"en_US", "12abc", false, std::nullopt},
        {"de_DE", "2,5", false, 2.5},
        {"de_DE", "1.234,5", false, 1234.5},
        {"de_DE", "1.234,50 €", true, 1234.5},
        {"de_DE", "12,5 EUR", true, 12.5},
        {"de_DE", "2.5", false, std::nullopt},
    };
    for (const Case &each : cases) {
        inLocale(each.locale);
        // The two decimals of the format do not round what was typed, as "1,234.567" reads as
        // 1234.567.
        EXPECT_EQ(ValueDisplay::parse(QString::fromUtf8(each.typed), {each.isMoney, 2}), each.read)
            << each.locale << " \"" << each.typed << '"';
    }
}

TEST_F(ValueDisplayTest, DatesAreAbbreviatedWithoutTheTime)
{
    // Late in the evening UTC: a day later east of Greenwich, the same day in UTC.
    const QDateTime moment(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc());
    inLocale("en_US");
    // The 5th is the day in UTC. In a zone one hour ahead the clock already reads 00:30 on the
    // 6th, so taking the local day would fail there.
    EXPECT_EQ(ValueDisplay::abbreviatedDate(moment, true), QStringLiteral("Mar 5, 2024"));
    inLocale("de_DE");
    EXPECT_EQ(ValueDisplay::abbreviatedDate(moment, true), QStringLiteral("5. März 2024"));
    EXPECT_EQ(ValueDisplay::abbreviatedDate(QDateTime(), true), QString());
}

TEST_F(ValueDisplayTest, DisplayedText)
{
    inLocale("en_US");
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc());
    FormObject plain = formObject(QStringLiteral("o"), FormObjectKind::label);
    FormObject twoDecimals = plain;
    twoDecimals.settings.decimals = 2;
    FormObject currency = plain;
    currency.settings.isCurrency = true;
    const FormObject price = bound(QStringLiteral("price"), FormObjectKind::label);
    const FormObject weight = bound(QStringLiteral("weight"), FormObjectKind::label);
    const FormObject onDay = bound(QStringLiteral("day"), FormObjectKind::label);
    struct Case {
        const char *what;
        FormValue value;
        // A reference to one of the objects declared above, which therefore have to outlive the
        // table.
        const FormObject &object;
        QString shown;
    };
    // A number is grouped and given the locale's marks only when decimals, currency or a bound
    // field ask for it; otherwise it keeps plain digits. At scale 0 the half in 1234.5 goes down
    // to "$1,234". The field's day is midnight UTC, which is still the 4th on clocks west of
    // Greenwich, so the bound date must be read in UTC.
    const Case cases[] = {
        {"text as it is", FormValue(QStringLiteral("a, b")), plain, QStringLiteral("a, b")},
        {"plain digits, no grouping", FormValue(1234.5), plain, QStringLiteral("1234.5")},
        {"a whole number", FormValue(42.0), plain, QStringLiteral("42")},
        {"a yes as 1", FormValue(true), plain, QStringLiteral("1")},
        {"a no as 0", FormValue(false), plain, QStringLiteral("0")},
        {"with decimals", FormValue(1234.5), twoDecimals, QStringLiteral("1,234.50")},
        {"money", FormValue(1234.5), currency, QStringLiteral("$1,234.50")},
        {"an amount of scale 0", FormValue(1234.5), price, QStringLiteral("$1,234")},
        {"the bound scale", FormValue(2.0), weight, QStringLiteral("2.000")},
        {"a date without its time", FormValue(day.addSecs(13 * 3600)), plain, QStringLiteral("Mar 5, 2024")},
        {"a date field's day", FormValue(day), onDay, QStringLiteral("Mar 5, 2024")},
        {"nothing", FormValue(), plain, QString()},
        {"bytes", FormValue(QByteArray("x")), plain, QString()},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ValueDisplay::displayedText(each.value, each.object, fieldOf(each.object)), each.shown) << each.what;
}

TEST_F(ValueDisplayTest, PlainDescriptionsAndFormattedNumbers)
{
    // German is set to show that the plain descriptions ignore the locale: 1234.5 keeps its point,
    // while formattedNumber writes "1.234,5". A yes is "true" here, where displayedText gives "1".
    inLocale("de_DE");
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue(1234.5)), QStringLiteral("1234.5"));
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue(true)), QStringLiteral("true"));
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), QTimeZone::utc()))),
              QStringLiteral("2024-03-05 08:09:10 +0000"));
    // An empty text counts as no text, so a caller has one case to handle for both this and
    // nothing.
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue(QString())), std::nullopt);
    EXPECT_EQ(ValueDisplay::displayedTextOrNil(FormValue()), std::nullopt);
    EXPECT_EQ(ValueDisplay::formattedNumber(FormValue(1234.5), 1), QStringLiteral("1.234,5"));
    // Text is read with a decimal point even in a German locale, and without a number of decimals
    // none are shown, so "7.25" becomes "7". Nothing counts as 0 and still gets its two decimals.
    EXPECT_EQ(ValueDisplay::formattedNumber(FormValue(QStringLiteral("7.25")), std::nullopt), QStringLiteral("7"));
    EXPECT_EQ(ValueDisplay::formattedNumber(FormValue(), 2), QStringLiteral("0,00"));
}
