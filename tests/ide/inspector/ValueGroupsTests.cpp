/*
 * Checks the functions that work out what an inspector shows for an object's value settings and
 * what gets stored when they are edited. They are called directly with plain settings, lists and
 * schemas. NumberShop supplies two related tables and a form bound to Orders, so a binding has a
 * path to follow from the form to a field. The range, choice and list tests instead write through
 * a function and compare what comes back. Some tests carry one settings object through several
 * steps, so the order of those steps matters.
 */
#include "InspectorTestSupport.h"

#include "inspector/ValueGroups.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace value_groups_tests {

// The id is built from the name, so two fields with the same name also share an id. The scale is
// set for every type, which lets a test give a text field a scale and see that it is ignored.
Field field(const QString &name, FieldType type, qint64 scale)
{
    Field made;
    made.id = QStringLiteral("f.") + name;
    made.name = name;
    made.type = type;
    made.scale = scale;
    return made;
}

// Customers (price, count, note; a to-one "customer" from Orders) and Orders.
struct NumberShop {
    Schema schema;
    FormDefinition form;
    NumberShop()
    {
        Table customers;
        customers.id = QStringLiteral("t.c");
        customers.name = QStringLiteral("Customers");
        // The scales 3, 1 and 0 cover the plural, the singular and the zero wording of the note.
        // The text field has scale 2 so that a scale alone is not enough for a field to decide the
        // decimals.
        customers.fields = {field(QStringLiteral("price"), FieldType::decimal, 3),
                            field(QStringLiteral("rate"), FieldType::amount, 1),
                            field(QStringLiteral("whole"), FieldType::decimal, 0),
                            field(QStringLiteral("count"), FieldType::integer, 0),
                            field(QStringLiteral("note"), FieldType::text, 2)};
        Table orders;
        orders.id = QStringLiteral("t.o");
        orders.name = QStringLiteral("Orders");
        orders.fields = {field(QStringLiteral("number"), FieldType::text, 0)};
        schema.tables = {customers, orders};
        // The two tables are named here by their titles, so they have to be in the schema before
        // this call. The name "customer" is the step from Orders to Customers that the bindings
        // below begin with.
        SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Orders"),
                                    QStringLiteral("customer"), QStringLiteral("orders"),
                                    Relationship::DeleteRule::prevent, false);
        // Binding paths start at the form's table: customer.price goes from Orders over the
        // relationship to Customers and ends at its price field.
        form.name = QStringLiteral("OrderSheet");
        form.boundTable = QStringLiteral("Orders");
    }
    // Builds a fresh object for each call, so a test can change its settings without affecting
    // another. An empty optional leaves the object unbound.
    FormObject number(std::optional<QString> binding) const
    {
        FormObject object = designObject(QStringLiteral("n"), QStringLiteral("total"), FormObjectKind::numberField,
                                         {0, 0, 100, 22});
        object.binding = std::move(binding);
        return object;
    }
};

TEST(ValueGroups, TheNumberGroupSaysWhoDecidesTheDecimals)
{
    const NumberShop shop;
    struct Case {
        std::optional<QString> binding;
        ValueGroups::Decimals decides;
        QString valueText;
        // Only the start of the note is compared, so a case may stop as soon as its wording is
        // settled, as "1 decimal place. Showing" does for the singular.
        QString noteStart;
    };
    const QString unbound = QStringLiteral("How the number is written on screen.");
    // Decimal and amount fields decide the decimals themselves, even with scale 0. An integer
    // field, a text field, a path to a field that does not exist and a missing binding all fall
    // back to the stepper, with an empty value text and the general note.
    const QList<Case> cases{
        {QStringLiteral("customer.price"), ValueGroups::Decimals::field, QStringLiteral("3 — from the field"),
         QStringLiteral("“price” stores 3 decimal places. Showing more would invent precision the data has not got.")},
        {QStringLiteral("customer.rate"), ValueGroups::Decimals::field, QStringLiteral("1 — from the field"),
         QStringLiteral("“rate” stores 1 decimal place. Showing")},
        {QStringLiteral("customer.whole"), ValueGroups::Decimals::field, QStringLiteral("0 — from the field"),
         QStringLiteral("“whole” stores 0 decimal places.")},
        {QStringLiteral("customer.count"), ValueGroups::Decimals::stepper, QString(), unbound},
        {QStringLiteral("customer.note"), ValueGroups::Decimals::stepper, QString(), unbound},
        {QStringLiteral("customer.gone"), ValueGroups::Decimals::stepper, QString(), unbound},
        {std::nullopt, ValueGroups::Decimals::stepper, QString(), unbound},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.binding.value_or(QStringLiteral("(none)")).toStdString());
        const ValueGroups::NumberRows rows = ValueGroups::numberRows(shop.number(each.binding), &shop.form, shop.schema);
        EXPECT_EQ(rows.decides, each.decides);
        EXPECT_EQ(rows.valueText, each.valueText);
        EXPECT_TRUE(rows.note.startsWith(each.noteStart)) << rows.note.toStdString();
    }
    // Without a form, or a form without a table, the stepper decides.
    EXPECT_EQ(ValueGroups::numberRows(shop.number(QStringLiteral("customer.price")), nullptr, shop.schema).decides,
              ValueGroups::Decimals::stepper);
}

TEST(ValueGroups, TheCurrencyOverridesEverythingAndTheStepperStaysInItsRange)
{
    const NumberShop shop;
    // The object is bound to a field with 3 decimals and also stores 4 of its own, so both other
    // deciders are present when the currency wins.
    FormObject amount = shop.number(QStringLiteral("customer.price"));
    amount.settings.isCurrency = true;
    amount.settings.decimals = 4;
    const ValueGroups::NumberRows currency = ValueGroups::numberRows(amount, &shop.form, shop.schema);
    EXPECT_EQ(currency.decides, ValueGroups::Decimals::currency);
    EXPECT_TRUE(currency.note.startsWith(QStringLiteral("The currency decides the decimals")));

    FormObject plain = shop.number(std::nullopt);
    EXPECT_EQ(ValueGroups::numberRows(plain, &shop.form, shop.schema).stepperLabel, QStringLiteral("Decimals: 0"));
    // The stepper shows values from 0 to 6. A stored 9 is shown as 6 and a stored -3 as 0, while 2
    // and 6 pass unchanged.
    for (const auto &[stored, shown] : QList<std::pair<qint64, qint64>>{{2, 2}, {6, 6}, {9, 6}, {-3, 0}}) {
        plain.settings.decimals = stored;
        EXPECT_EQ(ValueGroups::numberRows(plain, &shop.form, shop.schema).stepperValue, shown) << stored;
    }
}

TEST(ValueGroups, TheNotesNameTheObjectsScriptPath)
{
    // The two names differ so that the notes prove which one the script path uses: form.pin.value
    // comes from "pin", not from "p".
    FormObject pin = designObject(QStringLiteral("p"), QStringLiteral("pin"), FormObjectKind::passwordField, {0, 0, 9, 9});
    EXPECT_TRUE(ValueGroups::passwordNote(pin).contains(QStringLiteral("read form.pin.value and store security.hashPassword(...)")));
    EXPECT_TRUE(ValueGroups::searchNote(pin).contains(QStringLiteral("onChanged with form.pin.value and filter")));
    EXPECT_TRUE(ValueGroups::progressNote(pin).startsWith(QStringLiteral("form.pin.value = 0.4 — a number from 0 to 1.")));
    // A moving stripe has no value to show, so the script path disappears from the note.
    pin.settings.isIndeterminate = true;
    EXPECT_EQ(ValueGroups::progressNote(pin), QStringLiteral("Shows a moving stripe. Nothing to set from code."));

    std::optional<bool> flag = true;
    // Switching off clears the optional instead of storing false, so a setting that was turned on
    // and off again equals one that was never touched.
    ValueGroups::setTrueOrUnset(flag, false);
    EXPECT_FALSE(flag.has_value());
    ValueGroups::setTrueOrUnset(flag, true);
    EXPECT_EQ(flag, std::optional<bool>(true));
}

TEST(ValueGroups, RangeValuesAreShownReadAndStoredInTheLocale)
{
    ObjectSettings settings;
    using End = ValueGroups::RangeEnd;
    // Nothing has been stored yet, so these are the defaults: 0 to 100 in steps of 1.
    EXPECT_EQ(ValueGroups::rangeValue(settings, End::minimum), 0);
    EXPECT_EQ(ValueGroups::rangeValue(settings, End::maximum), 100);
    EXPECT_EQ(ValueGroups::rangeValue(settings, End::step), 1);

    struct Case {
        End end;
        double typed;
        double stored;
    };
    // All cases write to the same settings. A step of 0 or -4 is raised to 0.0001, so a step is
    // never zero or negative. The maximum of 5 is accepted while the minimum is still 10.
    for (const Case &each : QList<Case>{{End::step, 0, 0.0001}, {End::step, -4, 0.0001}, {End::step, 2.5, 2.5},
                                        {End::minimum, 10, 10}, {End::maximum, 5, 5}, {End::minimum, -3, -3}}) {
        ValueGroups::setRangeValue(settings, each.end, each.typed);
        EXPECT_EQ(ValueGroups::rangeValue(settings, each.end), each.stored) << each.typed;
    }
    // The ends are not checked against each other.
    EXPECT_EQ(settings.minimumValue, -3);
    EXPECT_EQ(settings.maximumValue, 5);

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ValueGroups::shownNumber(2.5, german), QStringLiteral("2,5"));
    EXPECT_EQ(ValueGroups::shownNumber(2.5, english), QStringLiteral("2.5"));
    // Thousands are not grouped. With grouping the German text would be "12.000".
    EXPECT_EQ(ValueGroups::shownNumber(12000, german), QStringLiteral("12000"));
    // The smallest step is written out in full and not in exponent form.
    EXPECT_EQ(ValueGroups::shownNumber(0.0001, english), QStringLiteral("0.0001"));
    EXPECT_EQ(ValueGroups::readNumber(QStringLiteral("2,5"), german), 2.5);
    // Spaces around the number are ignored when it is read.
    EXPECT_EQ(ValueGroups::readNumber(QStringLiteral(" 7 "), german), 7);
    EXPECT_EQ(ValueGroups::readNumber(QStringLiteral("2.5"), english), 2.5);
    EXPECT_FALSE(ValueGroups::readNumber(QStringLiteral("abc"), german));
    EXPECT_FALSE(ValueGroups::readNumber(QString(), german));
}

TEST(ValueGroups, ChoicesComeFromATableOrAFixedList)
{
    const NumberShop shop;
    // The title passed in heads the list with an empty second value. Handing an empty table name
    // to setChoicesTable is what clears the table further down.
    EXPECT_EQ(ValueGroups::tableEntries(shop.schema, QStringLiteral("None")),
              (QList<ValueGroups::Entry>{{QStringLiteral("None"), QString()},
                                         {QStringLiteral("Customers"), QStringLiteral("Customers")},
                                         {QStringLiteral("Orders"), QStringLiteral("Orders")}}));
    // The key field a relationship manages is not offered.
    QStringList fields;
    for (const ValueGroups::Entry &entry : ValueGroups::labelFieldEntries(*shop.schema.table(QStringLiteral("Orders"))))
        fields.append(entry.tag);
    EXPECT_EQ(fields, QStringList{QStringLiteral("number")});

    ObjectSettings settings;
    settings.choicesLabelField = QStringLiteral("number");
    ValueGroups::setChoicesTable(settings, QStringLiteral("Orders"));
    EXPECT_EQ(ValueGroups::choicesTable(settings, shop.schema)->name, QStringLiteral("Orders"));
    // Clearing the table leaves the label field alone, so the two settings are independent.
    ValueGroups::setChoicesTable(settings, QString());
    EXPECT_FALSE(settings.choicesFromTable);
    EXPECT_EQ(settings.choicesLabelField, QStringLiteral("number"));
    // A table since renamed keeps its stored name and offers no fields.
    settings.choicesFromTable = QStringLiteral("Purchases");
    EXPECT_FALSE(ValueGroups::choicesTable(settings, shop.schema));

    ValueGroups::setChoices(settings, {QStringLiteral("High")});
    EXPECT_EQ(settings.choices, QStringList{QStringLiteral("High")});
    // An empty list is stored as no list at all, so settings.choices holds a value only when there
    // is a choice in it.
    ValueGroups::setChoices(settings, {});
    EXPECT_FALSE(settings.choices);
}

TEST(ValueGroups, TheFixedListIsEditedAsTyped)
{
    struct Case {
        QString typed;
        std::optional<QString> added;
    };
    // Space separators and tabs are cut from both ends, but line breaks stay, which rules out
    // QString::trimmed. Text that is blank after that adds nothing. A choice already in the list
    // is added a second time.
    const QList<Case> cases{
        {QStringLiteral("  High "), QStringLiteral("High")},
        {QStringLiteral("\tLow\u00a0\u2003"), QStringLiteral("Low")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral(" two\nlines\n"), QStringLiteral("two\nlines\n")},
        {QStringLiteral("Low"), QStringLiteral("Low")},
    };
    const QStringList start{QStringLiteral("Low")};
    for (const Case &each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        const std::optional<QStringList> added = ValueGroups::addingChoice(start, each.typed);
        if (!each.added) {
            EXPECT_FALSE(added);
            // There is no expected text to read in this case, so the comparison below must not be
            // reached.
            continue;
        }
        ASSERT_TRUE(added);
        EXPECT_EQ(*added, (QStringList{QStringLiteral("Low"), *each.added}));
    }
    const QStringList twice{QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("Low")};
    // Choices are removed by position, not by text: position 2 takes the last "Low" and leaves the
    // first. A position past the end returns the list unchanged.
    EXPECT_EQ(ValueGroups::removingChoice(twice, 2), (QStringList{QStringLiteral("Low"), QStringLiteral("Mid")}));
    EXPECT_EQ(ValueGroups::removingChoice(twice, 5), twice);
    // Replacing keeps the text exactly as given, including empty text and outer spaces, unlike
    // adding.
    EXPECT_EQ(ValueGroups::replacingChoice(twice, 1, QString()),
              (QStringList{QStringLiteral("Low"), QString(), QStringLiteral("Low")}));
    EXPECT_EQ(ValueGroups::replacingChoice(twice, 0, QStringLiteral(" Lo ")).first(), QStringLiteral(" Lo "));
    EXPECT_TRUE(ValueGroups::removingChoice({QStringLiteral("Only")}, 0).isEmpty());
}

} // namespace
} // namespace brevastol::test
