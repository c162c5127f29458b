/*
 * Checks where a pop-up menu's choices come from and how they are labelled and ordered. The tests
 * fill settings, save records through the fixture's session and compare what PopupChoices::of
 * returns for a menu built from those settings. A fixed list wins over a table; a table gives one
 * choice per record, with the record's id as value and a field's content as label. Records must be
 * saved before the call, since the choices are read at that moment.
 */
#include "ControlsFixture.h"

#include "Forms/Controls/PopupChoices.h"

namespace brevastol::test {
namespace {

using Choice = SoftControl::Choice;

class PopupChoicesTest : public ControlsTest {
protected:
    // The runtime has to be open before any test body runs, because choicesOf and the record
    // helpers need its session.
    void SetUp() override { openRuntime(); }

    // Builds a fresh menu object on each call, so changed settings or records show in the next
    // result without any reset.
    QList<Choice> choicesOf(const ObjectSettings &settings)
    {
        FormObject object = formObject(QStringLiteral("pick"), FormObjectKind::popupMenu);
        object.settings = settings;
        return PopupChoices::of(object, session());
    }
};

TEST_F(PopupChoicesTest, FixedChoicesTakeTheirLabelsByPosition)
{
    ObjectSettings settings;
    settings.choices = QStringList{QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("l")};
    // One label for three values: "m" and "l" have none at their position and show the value
    // itself.
    settings.choiceLabels = QStringList{QStringLiteral("Small")};
    settings.choicesFromTable = QStringLiteral("Colour");
    // A record the table could offer proves that the fixed list hides it.
    colour(QStringLiteral("Red"));
    EXPECT_EQ(choicesOf(settings), (QList<Choice>{{"Small", "s"}, {"m", "m"}, {"l", "l"}}));

    // Present but empty: no choices at all, the table is not looked at.
    settings.choices = QStringList{};
    EXPECT_TRUE(choicesOf(settings).isEmpty());
    EXPECT_TRUE(choicesOf(ObjectSettings()).isEmpty()) << "neither list nor table";
}

TEST_F(PopupChoicesTest, RecordsOfATableAreSortedAndLabelledByTheirFirstTextField)
{
    // Saved out of order on purpose, so the result shows sorting; the blank label comes first and
    // is kept.
    const RecordPointer teal = colour(QStringLiteral("Teal"));
    const RecordPointer amber = colour(QStringLiteral("Amber"));
    const RecordPointer blank = colour(QString());
    ObjectSettings settings;
    settings.choicesFromTable = QStringLiteral("Colour");
    EXPECT_EQ(choicesOf(settings),
              (QList<Choice>{{"", idText(blank)}, {"Amber", idText(amber)}, {"Teal", idText(teal)}}));
    // A record added since shows at the next call.
    const RecordPointer cyan = colour(QStringLiteral("Cyan"));
    // Cyan falls between Amber and Teal, after the blank one, hence position 2.
    EXPECT_EQ(choicesOf(settings).at(2), (Choice{"Cyan", idText(cyan)}));
}

TEST_F(PopupChoicesTest, NumbersLabelAsTheyAreStored)
{
    // As text "12" would sort before "3", so this pair tells the two orders apart.
    colour(QStringLiteral("a"), SQLiteValue::integer(3), SQLiteValue::real(3));
    colour(QStringLiteral("b"), SQLiteValue::integer(12), SQLiteValue::real(0.25));
    ObjectSettings settings;
    settings.choicesFromTable = QStringLiteral("Colour");
    settings.choicesLabelField = QStringLiteral("code");
    QStringList labels;
    for (const Choice &choice : choicesOf(settings))
        labels.append(choice.label);
    EXPECT_EQ(labels, (QStringList{"3", "12"})) << "sorted by the number, not its text";

    settings.choicesLabelField = QStringLiteral("weight");
    labels.clear();
    for (const Choice &choice : choicesOf(settings))
        labels.append(choice.label);
    EXPECT_EQ(labels, (QStringList{"0.25", "3.0"})) << "a real always shows it is one";
}

TEST_F(PopupChoicesTest, ATableWithoutTextFieldsIsLabelledByTheIds)
{
    // The label falls back to the id, so label and value are equal.
    RecordPointer gauge = session().create(QStringLiteral("Gauge"));
    session().save(gauge);
    ObjectSettings settings;
    settings.choicesFromTable = QStringLiteral("Gauge");
    // The ids' bytes cannot be read by anyone; their text can.
    EXPECT_EQ(choicesOf(settings), (QList<Choice>{{idText(gauge), idText(gauge)}}));
}

TEST_F(PopupChoicesTest, AtMostFiveHundredRecordsInLabelOrder)
{
    // 600 records exceed the limit. The numbers are padded to three digits so that text order
    // equals counting order.
    session().transaction([&] {
        for (int i = 0; i < 600; ++i)
            colour(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
    });
    ObjectSettings settings;
    settings.choicesFromTable = QStringLiteral("Colour");
    const QList<Choice> choices = choicesOf(settings);
    // Stops the test here on a wrong size, as first and last need a list that is not empty.
    ASSERT_EQ(choices.size(), PopupChoices::tableLimit);
    EXPECT_EQ(choices.first().label, QStringLiteral("c000"));
    EXPECT_EQ(choices.last().label, QStringLiteral("c499"));
}

TEST_F(PopupChoicesTest, AFailingQueryGivesNoChoicesAndNoMessage)
{
    ObjectSettings settings;
    settings.choicesFromTable = QStringLiteral("Nowhere");
    EXPECT_TRUE(choicesOf(settings).isEmpty());
    settings.choicesFromTable = QStringLiteral("Colour");
    settings.choicesLabelField = QStringLiteral("missing");
    // With a record present, the empty result comes from the unknown label field and not from an
    // empty table.
    colour(QStringLiteral("Red"));
    EXPECT_TRUE(choicesOf(settings).isEmpty());
    // Neither failure may be passed on to the user; the menu just stays empty.
    EXPECT_TRUE(handedOn.isEmpty());
}

} // namespace
} // namespace brevastol::test
