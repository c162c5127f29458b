/*
 * Pins down how the default text of a declared variable becomes the value a script starts with,
 * and which names a variable may have. A table drives javaScriptDefault and defaultIsReadable
 * through the same declaration, because a text that cannot be read yields the same value as a
 * blank one and only the flag tells them apart. Special numbers and the current day have tests of
 * their own, since a fixed table cannot hold them. The rest covers merging declarations into one
 * map of starting values, the order of the naming rules, and the round trip through JSON.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "FormModel/Variables/VariableName.h"

#include <QDate>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using Kind = VariableDeclaration::Kind;

// Each call draws a new id, so two declarations made from the same arguments still have different
// ids. The name matters only to the test of starting values; the others keep "v".
VariableDeclaration declared(Kind kind, std::optional<QString> defaultText, QString name = QStringLiteral("v"))
{
    return VariableDeclaration(QUuid::createUuid(), std::move(name), kind, std::move(defaultText));
}

// This variant holds a std::nullptr_t and is therefore valid. A default-constructed QVariant has
// no type at all, and isNull below answers false for it.
QVariant null() { return QVariant::fromValue(nullptr); }

// Compares the stored type instead of asking QVariant::isNull, which is also true for a variant
// that holds nothing.
bool isNull(const QVariant &value) { return value.metaType() == QMetaType::fromType<std::nullptr_t>(); }

} // namespace

TEST(VariableDeclaration, KindsAndTheirEmptyValues)
{
    // Collected in the order of allCases, so the comparison below fixes the order of the kinds as
    // well as their wording.
    QStringList labels;
    for (const Kind kind : Kind::allCases()) {
        labels.append(kind.label());
        EXPECT_EQ(kind.summary(), kind.label());
    }
    EXPECT_EQ(labels, (QStringList{"Text", "Number", "Yes/No", "Date", "List", "Object"}));

    // The type is checked apart from the text because toString also gives an empty string for a
    // variant without any value.
    EXPECT_EQ(Kind(Kind::text).emptyDefault().metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(Kind(Kind::text).emptyDefault().toString(), QString());
    EXPECT_EQ(Kind(Kind::number).emptyDefault(), QVariant(0.0));
    EXPECT_EQ(Kind(Kind::yesNo).emptyDefault(), QVariant(false));
    // There is no neutral date, so the empty value of this kind is a null, while the other kinds
    // start with a real value of their type.
    EXPECT_TRUE(isNull(Kind(Kind::date).emptyDefault()));
    EXPECT_EQ(Kind(Kind::list).emptyDefault(), QVariant(QVariantList()));
    EXPECT_EQ(Kind(Kind::object).emptyDefault(), QVariant(QVariantMap()));
}

TEST(VariableDeclaration, DefaultsPerKind)
{
    // startOfDay uses the local time zone, so the expected moment depends on the machine just as
    // the tested one does.
    const QDateTime march = QDate(2024, 3, 1).startOfDay();
    const QVariant emptyText = QString();
    // The flag is needed beside the value: "12 kg" and a blank text both give 0.0, but only the
    // blank one is readable.
    struct Case {
        Kind kind;
        std::optional<QString> text;
        QVariant value;
        bool readable;
    };
    // A text of blanks alone becomes the empty text, yet blanks around other characters stay. For
    // numbers "1,5" gives 0.0 and not 1.0, because a reading that stops at the comma does not
    // count in part. "2024-02-30" has the right shape but names no day, and "42" is no list
    // although it is a number.
    const QList<Case> cases{
        // Absent or blank: the kind's empty value, and readable.
        {Kind::number, std::nullopt, 0.0, true},
        {Kind::number, QString(), 0.0, true},
        {Kind::number, QStringLiteral(" \n\t"), 0.0, true},
        {Kind::text, QStringLiteral("   "), emptyText, true},
        {Kind::yesNo, QStringLiteral(" "), false, true},
        {Kind::date, QString(), null(), true},
        {Kind::list, std::nullopt, QVariantList(), true},
        {Kind::object, QStringLiteral("\n"), QVariantMap(), true},
        // Text keeps its blanks.
        {Kind::text, QStringLiteral("  hello "), QStringLiteral("  hello "), true},
        // Numbers as C reads them, the whole text.
        {Kind::number, QStringLiteral(" 42 "), 42.0, true},
        {Kind::number, QStringLiteral("-1.5e3"), -1500.0, true},
        {Kind::number, QStringLiteral("0x10"), 16.0, true},
        {Kind::number, QStringLiteral("+.5"), 0.5, true},
        {Kind::number, QStringLiteral("12 kg"), 0.0, false},
        {Kind::number, QStringLiteral("1,5"), 0.0, false},
        {Kind::number, QStringLiteral("twelve"), 0.0, false},
        // Yes/no: only "true" in any case is true; "false" is the other readable word.
        {Kind::yesNo, QStringLiteral("TRUE"), true, true},
        {Kind::yesNo, QStringLiteral(" True "), true, true},
        {Kind::yesNo, QStringLiteral("False"), false, true},
        {Kind::yesNo, QStringLiteral("yes"), false, false},
        {Kind::yesNo, QStringLiteral("1"), false, false},
        // Dates.
        {Kind::date, QStringLiteral("2024-03-01"), march, true},
        {Kind::date, QStringLiteral(" 2024-03-01\n"), march, true},
        {Kind::date, QStringLiteral("01.03.2024"), null(), false},
        {Kind::date, QStringLiteral("2024-02-30"), null(), false},
        {Kind::date, QStringLiteral("2024-03-01T10:00"), null(), false},
        {Kind::date, QStringLiteral("yesterday"), null(), false},
        // Lists and objects from JSON.
        {Kind::list, QStringLiteral("[1, \"a\", null]"), QVariantList{1, QStringLiteral("a"), null()}, true},
        {Kind::list, QStringLiteral("{\"a\": 1}"), QVariantList(), false},
        {Kind::list, QStringLiteral("[1,"), QVariantList(), false},
        {Kind::list, QStringLiteral("42"), QVariantList(), false},
        {Kind::object, QStringLiteral("{\"a\": 1}"), QVariantMap{{QStringLiteral("a"), 1}}, true},
        {Kind::object, QStringLiteral("[1, 2]"), QVariantMap(), false},
        {Kind::object, QStringLiteral("{a: 1}"), QVariantMap(), false},
    };
    for (const Case &c : cases) {
        const VariableDeclaration declaration = declared(c.kind, c.text);
        // Names the kind and the text in each failure of this round; "<absent>" keeps a default
        // that was not given apart from an empty one.
        SCOPED_TRACE(c.kind.rawValue().toStdString() + " " + c.text.value_or(QStringLiteral("<absent>")).toStdString());
        const QVariant value = declaration.javaScriptDefault();
        // The expected value picks the comparison. Nulls are matched by type, and lists and
        // objects go through JSON, where numbers compare by value, so the int 1 of the table
        // matches however the parsed 1 is stored.
        if (isNull(c.value))
            EXPECT_TRUE(isNull(value)) << value.typeName();
        else if (c.kind == Kind::list || c.kind == Kind::object)
            EXPECT_EQ(QJsonValue::fromVariant(value), QJsonValue::fromVariant(c.value));
        else
            EXPECT_EQ(value, c.value) << value.toString().toStdString();
        EXPECT_EQ(declaration.defaultIsReadable(), c.readable);
    }

    // The last element of the list is a null, not a missing value.
    const QVariantList list = declared(Kind::list, QStringLiteral("[1, \"a\", null]")).javaScriptDefault().toList();
    // Stops the test here if the list is shorter, since the next line reads index 2.
    ASSERT_EQ(list.size(), 3);
    EXPECT_TRUE(isNull(list[2]));
}

TEST(VariableDeclaration, NumbersIncludeWhatCReads)
{
    // These stand outside the table because NaN is unequal even to itself, so comparing values
    // could not confirm it.
    EXPECT_TRUE(std::isinf(declared(Kind::number, QStringLiteral("inf")).javaScriptDefault().toDouble()));
    EXPECT_TRUE(std::isnan(declared(Kind::number, QStringLiteral("nan")).javaScriptDefault().toDouble()));
    EXPECT_TRUE(declared(Kind::number, QStringLiteral("-Infinity")).defaultIsReadable());
    // A NUL character inside ends C's reading early, so the whole text is not a number.
    EXPECT_FALSE(declared(Kind::number, QStringLiteral("1") + QChar(0) + QStringLiteral("2")).defaultIsReadable());
}

TEST(VariableDeclaration, TodayIsTheStartOfTheCurrentDay)
{
    for (const QString &text : {QStringLiteral("today"), QStringLiteral("ToDaY"), QStringLiteral("  TODAY\t")}) {
        // The date is read before and after the call because midnight may pass in between; the
        // result then has to match one of the two days.
        const QDate before = QDate::currentDate();
        const QVariant value = declared(Kind::date, text).javaScriptDefault();
        const QDate after = QDate::currentDate();
        // Asserted first, since toDateTime on a variant of another type would give an invalid
        // moment and hide the real cause.
        ASSERT_EQ(value.metaType(), QMetaType::fromType<QDateTime>()) << text.toStdString();
        const QDateTime midnight = value.toDateTime();
        EXPECT_TRUE(midnight == before.startOfDay() || midnight == after.startOfDay());
        EXPECT_TRUE(declared(Kind::date, text).defaultIsReadable());
    }
    EXPECT_EQ(VariableDeclaration::day(QStringLiteral("2024-12-31")), QDate(2024, 12, 31).startOfDay());
    // Only the form with hyphens is a day. An unreadable text answers no value here, where
    // javaScriptDefault would answer a null.
    EXPECT_FALSE(VariableDeclaration::day(QStringLiteral("2024/12/31")).has_value());
    EXPECT_FALSE(VariableDeclaration::day(QString()).has_value());
}

TEST(VariableDeclaration, StartingValues)
{
    // Five declarations leave three values: the one without a name is dropped, and the two called
    // "label" share one entry.
    const QList<VariableDeclaration> declarations{
        declared(Kind::number, QStringLiteral("1"), QStringLiteral("count")),
        declared(Kind::text, QStringLiteral("x"), QString()),
        declared(Kind::text, QStringLiteral("first"), QStringLiteral("label")),
        declared(Kind::yesNo, QStringLiteral("true"), QStringLiteral(" spaced ")),
        declared(Kind::text, QStringLiteral("second"), QStringLiteral("label")),
    };
    const QVariantMap values = VariableDeclaration::startingValues(declarations);
    // QVariantMap sorts its keys, and a blank sorts before letters, so " spaced " comes first. Its
    // blanks are part of the key and are not trimmed.
    EXPECT_EQ(values.keys(), (QStringList{" spaced ", "count", "label"}));
    // With a name declared twice the later declaration wins, so "second" replaces "first".
    EXPECT_EQ(values.value(QStringLiteral("label")), QVariant(QStringLiteral("second")));
    EXPECT_EQ(values.value(QStringLiteral("count")), QVariant(1.0));
    EXPECT_EQ(values.value(QStringLiteral(" spaced ")), QVariant(true));
    EXPECT_TRUE(VariableDeclaration::startingValues({}).isEmpty());
}

TEST(VariableName, Problems)
{
    struct Case {
        QString name;
        QStringList existing;
        std::optional<QString> problem;
    };
    const QString lettersAndDigits = QStringLiteral(
        "A name holds letters and digits, nothing else — a script says form.variable.%1 and has to be able to.");
    // The rules run in a fixed order and the first one broken is the answer. "-x" breaks two and
    // is told about its first character, not about the hyphen. Reserved words are compared without
    // surrounding blanks, as " toString " shows, and both reserved and declared names are compared
    // with their case: "total" may stand beside "Total".
    const QList<Case> cases{
        {QString(), {}, QStringLiteral("A variable needs a name.")},
        {QStringLiteral(" \t"), {}, QStringLiteral("A variable needs a name.")},
        {QStringLiteral("value"), {}, QStringLiteral("\"value\" already means something here. Choose another name.")},
        {QStringLiteral(" toString "), {},
         QStringLiteral("\"toString\" already means something here. Choose another name.")},
        {QStringLiteral("Value"), {}, QStringLiteral("Names start lowercase here: value.")},
        {QStringLiteral("Élan"), {}, QStringLiteral("Names start lowercase here: élan.")},
        {QStringLiteral("2nd"), {}, QStringLiteral("A name starts with a letter.")},
        {QStringLiteral("-x"), {}, QStringLiteral("A name starts with a letter.")},
        {QStringLiteral("my name"), {}, lettersAndDigits.arg(QStringLiteral("my name"))},
        {QStringLiteral("a-b"), {}, lettersAndDigits.arg(QStringLiteral("a-b"))},
        {QStringLiteral("total"), {QStringLiteral("total")}, QStringLiteral("\"total\" is declared twice.")},
        // Declared twice wins over the later rules.
        {QStringLiteral("Bad name"), {QStringLiteral("Bad name")}, QStringLiteral("\"Bad name\" is declared twice.")},
        {QStringLiteral("total"), {QStringLiteral("Total")}, std::nullopt},
        {QStringLiteral("_count"), {}, std::nullopt},
        {QStringLiteral("été"), {}, std::nullopt},
        {QStringLiteral("e\u0301te\u0301"), {}, std::nullopt},  // accents as combining marks
        {QStringLiteral("x2"), {}, std::nullopt},
        {QStringLiteral("x²"), {}, std::nullopt},
        {QStringLiteral("ж"), {}, std::nullopt},
        {QStringLiteral("\U0001D44E"), {}, std::nullopt},  // a letter outside the basic plane
    };
    for (const Case &c : cases)
        EXPECT_EQ(VariableName::problem(c.name, c.existing), c.problem) << c.name.toStdString();

    // The count makes adding or removing a reserved word a deliberate change here too. "Value" is
    // not among them, which is why it gets the advice about lowercase above.
    EXPECT_EQ(VariableName::reserved().size(), 14);
    EXPECT_TRUE(VariableName::reserved().contains(QStringLiteral("hasOwnProperty")));
    EXPECT_FALSE(VariableName::reserved().contains(QStringLiteral("Value")));
}

TEST(VariableDeclaration, JsonLeavesOutAbsentTexts)
{
    const VariableDeclaration full(QUuid::createUuid(), QStringLiteral("n"), Kind::date, QStringLiteral("today"),
                                   QStringLiteral("when"));
    EXPECT_EQ(VariableDeclaration::fromJson(full.toJson()), full);
    // Without a default and without the last text, both keys are left out of the JSON instead of
    // being written as null or empty, and reading it back has to give an equal declaration.
    const VariableDeclaration bare(QUuid::createUuid(), QStringLiteral("n"), Kind::object);
    EXPECT_EQ(bare.toJson().keys(), (QStringList{"id", "kind", "name"}));
    EXPECT_EQ(VariableDeclaration::fromJson(bare.toJson()), bare);
}
