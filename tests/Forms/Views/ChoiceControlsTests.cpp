// The choice and adjustment controls of a form window on the offscreen platform: what a
// pick, a step or a keystroke reaches (the window's state, the record, the save), what
// onValidate may refuse, and what the value watch reports.

#include "ControlsViewFixture.h"

#include "Forms/Views/Controls/PopupMenuControl.h"
#include "Forms/Views/Controls/RadioGroupControl.h"
#include "Forms/Views/Controls/SearchFieldControl.h"
#include "Forms/Views/Controls/SegmentedControl.h"
#include "Forms/Views/Controls/SliderControl.h"
#include "Kit/Views/SoftPopup.h"
#include "Kit/Views/SoftSegments.h"
#include "Forms/Views/Controls/StepperControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>

namespace brevastol::test {
namespace {

// Works on one form, the shop, whose controls write their actions to a shared log. The tests
// compare that log as a whole, so it pins down the order of the scripts and also what did not run,
// such as a save after a refusal.
class ChoiceControlsTest : public ControlsViewTest {
protected:
    // Object names and field names cross here. The radio group "size" is bound to the field title,
    // and the slider "amount" to the field size, so instance->value("size") is the group's choice
    // while stored("size") is the slider's number. The search field is bound to title as well, and
    // the stepper to nothing. With newRecord the form opens on a record not saved yet.
    void openShop(bool newRecord = false)
    {
        FormObject colour = object(QStringLiteral("colour"), FormObjectKind::popupMenu, {20, 20, 200, 24},
                                   QStringLiteral("colour"));
        colour.settings.choicesFromTable = QStringLiteral("Colour");
        colour.settings.placeholder = QStringLiteral("Pick a colour");
        FormObject size = object(QStringLiteral("size"), FormObjectKind::radioGroup, {20, 60, 200, 80},
                                 QStringLiteral("title"));
        size.settings.choices = QStringList{QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("l")};
        size.settings.choiceLabels = QStringList{QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
        FormObject finish = object(QStringLiteral("finish"), FormObjectKind::segmented, {240, 20, 200, 24},
                                   QStringLiteral("tab"));
        finish.settings.choices = QStringList{QStringLiteral("matt"), QStringLiteral("gloss")};
        FormObject amount = object(QStringLiteral("amount"), FormObjectKind::slider, {240, 60, 200, 24},
                                   QStringLiteral("size"));
        FormObject count = object(QStringLiteral("count"), FormObjectKind::stepper, {240, 100, 120, 24});
        count.settings.minimumValue = 1;
        count.settings.maximumValue = 5;
        FormObject find = object(QStringLiteral("find"), FormObjectKind::searchField, {20, 160, 200, 26},
                                 QStringLiteral("title"));
        find.text = QStringLiteral("Search orders");
        for (const QString &name : {QStringLiteral("colour"), QStringLiteral("size"), QStringLiteral("finish"),
                                    QStringLiteral("amount"), QStringLiteral("count"), QStringLiteral("find")}) {
            logs(name + QStringLiteral(".onChanged.js"), QStringLiteral("'%1 changed'").arg(name));
            // refuse is a script variable shared by the whole form: once a test sets it to true,
            // each onValidate still logs its question but answers false. The log thus shows that a
            // control asked, even when nothing changed.
            logs(name + QStringLiteral(".onValidate.js"), QStringLiteral("'%1 validates ' + event.value").arg(name),
                 QStringLiteral("return !refuse;"));
        }
        logs(QStringLiteral("form.onSaved.js"), QStringLiteral("'saved'"));
        open({colour, size, finish, amount, count, find}, {460, 200}, true, newRecord);
    }

    // Picks the menu item of that title, as the user would.
    static void pick(SoftPopup *popup, const QString &title)
    {
        // The menu is built anew for each pick and never opened; trigger() runs the item's action
        // at once, so the result can be checked as soon as pick() returns.
        const std::unique_ptr<QMenu> menu = popup->makeMenu();
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << title.toStdString();
    }
    static QStringList titles(SoftPopup *popup)
    {
        QStringList all;
        const std::unique_ptr<QMenu> menu = popup->makeMenu();
        for (QAction *action : menu->actions())
            all.append(action->text());
        return all;
    }
};

// MARK: Popup menu

TEST_F(ChoiceControlsTest, APopupOffersTheTablesRecordsAndAPickLandsInTheRecord)
{
    // Written in the order Teal, Amber, while the menu is expected to list Amber first, so the
    // choices are sorted and do not follow the order of entry.
    colour(QStringLiteral("Teal"));
    const RecordPointer amber = colour(QStringLiteral("Amber"));
    openShop();
    SoftPopup *popup = control<PopupMenuControl>(QStringLiteral("colour"))->popup();
    EXPECT_EQ(popup->shownText(), QStringLiteral("Pick a colour"));
    EXPECT_EQ(titles(popup), (QStringList{" ", "Amber", "Teal"}));

    pick(popup, QStringLiteral("Amber"));
    // The state and the record hold the id of the chosen record as text; the name is only looked
    // up for showing.
    EXPECT_EQ(instance->value(QStringLiteral("colour")), FormValue(idText(amber)));
    EXPECT_EQ(popup->shownText(), QStringLiteral("Amber"));
    // Asked first, stored, reported by the write and by the watch, then saved through.
    EXPECT_EQ(log(), QStringLiteral("colour validates %1 | colour changed | colour changed | saved").arg(idText(amber)));
    EXPECT_FALSE(order->hasUnsavedChanges());
    EXPECT_EQ(stored(QStringLiteral("colour")).textValue(), idText(amber));

    // The one-space item clears the value.
    clearLog();
    pick(popup, QStringLiteral(" "));
    EXPECT_EQ(instance->value(QStringLiteral("colour")), FormValue(QString()));
    EXPECT_EQ(popup->shownText(), QStringLiteral("Pick a colour"));
}

TEST_F(ChoiceControlsTest, APopupShowsRecordsWrittenSinceItWasDrawn)
{
    openShop();
    SoftPopup *popup = control<PopupMenuControl>(QStringLiteral("colour"))->popup();
    EXPECT_EQ(titles(popup), (QStringList{" "}));
    const RecordPointer added = colour(QStringLiteral("Violet"));
    // Pressing on the popup opens a menu made from the table as it now is (a right
    // press, which opens no menu, so the test is not held up by one).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), popup->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    EXPECT_EQ(titles(popup), (QStringList{" ", "Violet"}));
    // The value is set from outside and the popup still finds the name for the id, although the
    // record did not exist when the form was opened.
    instance->setValue(QStringLiteral("colour"), FormValue(idText(added)));
    EXPECT_EQ(popup->shownText(), QStringLiteral("Violet"));
}

TEST_F(ChoiceControlsTest, ARefusedPickLeavesEverythingAsItWas)
{
    const RecordPointer amber = colour(QStringLiteral("Amber"));
    openShop();
    evaluated(*runtime, QStringLiteral("refuse = true"));
    SoftPopup *popup = control<PopupMenuControl>(QStringLiteral("colour"))->popup();
    pick(popup, QStringLiteral("Amber"));
    EXPECT_TRUE(instance->value(QStringLiteral("colour")).isNothing());
    EXPECT_EQ(popup->value(), QString());
    EXPECT_EQ(popup->shownText(), QStringLiteral("Pick a colour"));
    // The log stops at the question. A stored value would have added "colour changed" and a save
    // "saved", so their absence shows that the refusal came before both.
    EXPECT_EQ(log(), QStringLiteral("colour validates %1").arg(idText(amber)));
}

TEST_F(ChoiceControlsTest, TheWatchReportsAScriptsChangeOnceAndTheFirstValueNever)
{
    openShop();
    EXPECT_EQ(log(), QString()) << "nothing is reported when the controls first appear";
    for (const QString &name : {QStringLiteral("colour"), QStringLiteral("size"), QStringLiteral("finish"),
                                QStringLiteral("amount"), QStringLiteral("count"), QStringLiteral("find")})
        instance->setValue(name, FormValue(QStringLiteral("3")));
    // One report for each control, against two after a user's pick: a value set from outside
    // passes only the watch, while a pick is also reported by the write itself. No onValidate is
    // logged either, as only the user's actions are asked about.
    EXPECT_EQ(log(), QStringLiteral("colour changed | size changed | finish changed | amount changed | count changed | "
                                    "find changed"));
    clearLog();
    // A number the same as the text before shows the same, so the watch stays quiet.
    instance->setValue(QStringLiteral("colour"), FormValue(3.0));
    EXPECT_EQ(log(), QString());
}

// MARK: Radio group and segments

TEST_F(ChoiceControlsTest, ARadioGroupStandsInAColumnAndChoosesByValue)
{
    openShop();
    RadioGroupControl *group = control<RadioGroupControl>(QStringLiteral("size"));
    const QList<QRadioButton *> buttons = group->buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Medium"));
    EXPECT_EQ(buttons[0]->x(), buttons[2]->x());
    EXPECT_LT(buttons[0]->y(), buttons[1]->y());
    EXPECT_EQ(buttons[0]->geometry().topLeft(), QPoint(0, 0)) << "from the top leading corner";
    for (QRadioButton *button : buttons)
        EXPECT_FALSE(button->isChecked());

    click(buttons[2]);
    EXPECT_EQ(instance->value(QStringLiteral("size")), FormValue(QStringLiteral("l")));
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(stored(QStringLiteral("title")).textValue(), QStringLiteral("l"));
    // The two reports stand between the question and the save: the first comes from the control's
    // write, the second from the watch. A script that runs on either one still sees the record
    // before it is saved.
    EXPECT_EQ(log(), QStringLiteral("size validates l | size changed | size changed | saved"));

    // A value no choice has leaves every button off; the value itself stays.
    instance->setValue(QStringLiteral("size"), FormValue(QStringLiteral("xl")));
    for (QRadioButton *button : buttons)
        EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(instance->value(QStringLiteral("size")), FormValue(QStringLiteral("xl")));

    evaluated(*runtime, QStringLiteral("refuse = true"));
    click(buttons[0]);
    // A QRadioButton checks itself when clicked, so the control has to undo that after a refusal.
    // The old value here is "xl", which no button has, so going back means that all buttons are
    // off, not that an earlier one is checked again.
    EXPECT_FALSE(buttons[0]->isChecked()) << "a refused choice shows the old value again";
    EXPECT_EQ(instance->value(QStringLiteral("size")), FormValue(QStringLiteral("xl")));
}

TEST_F(ChoiceControlsTest, ARadioGroupOfANewRecordChangesItWithoutSavingIt)
{
    openShop(true);
    click(control<RadioGroupControl>(QStringLiteral("size"))->buttons()[0]);
    EXPECT_EQ(stored(QStringLiteral("title")).textValue(), QStringLiteral("s"));
    EXPECT_TRUE(order->isNew);
    // The entry "saved" is missing: the choice has reached the record's field, but a record that
    // is still new is not saved by a single control.
    EXPECT_EQ(log(), QStringLiteral("size validates s | size changed | size changed"));
}

TEST_F(ChoiceControlsTest, AHorizontalRadioGroupStandsInARow)
{
    FormObject size = object(QStringLiteral("size"), FormObjectKind::radioGroup, {20, 20, 300, 24});
    size.settings.choices = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    size.settings.isHorizontal = true;
    open({size});
    const QList<QRadioButton *> buttons = control<RadioGroupControl>(QStringLiteral("size"))->buttons();
    EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
    EXPECT_LT(buttons[0]->geometry().right(), buttons[1]->x());
}

TEST_F(ChoiceControlsTest, ASegmentClickChoosesItsValue)
{
    openShop();
    SoftSegments *bar = control<SegmentedControl>(QStringLiteral("finish"))->segments();
    EXPECT_EQ(bar->values(), (QStringList{"matt", "gloss"}));
    // The object sets no choiceLabels, so the values themselves serve as labels.
    EXPECT_EQ(bar->labels(), (QStringList{"matt", "gloss"}));
    click(bar, bar->segmentRect(1).center().toPoint());
    EXPECT_EQ(instance->value(QStringLiteral("finish")), FormValue(QStringLiteral("gloss")));
    EXPECT_EQ(bar->value(), QStringLiteral("gloss"));
    EXPECT_EQ(log(), QStringLiteral("finish validates gloss | finish changed | finish changed | saved"));

    evaluated(*runtime, QStringLiteral("refuse = true"));
    click(bar, bar->segmentRect(0).center().toPoint());
    EXPECT_EQ(bar->value(), QStringLiteral("gloss"));
    EXPECT_EQ(instance->value(QStringLiteral("finish")), FormValue(QStringLiteral("gloss")));
}

// MARK: Slider and stepper

TEST_F(ChoiceControlsTest, ASliderShowsItsNumberWithinTheRangeAndWritesWithoutAsking)
{
    openShop();
    SliderControl *amount = control<SliderControl>(QStringLiteral("amount"));
    instance->setValue(QStringLiteral("amount"), FormValue(250.0));
    EXPECT_EQ(amount->shownNumber(), 100) << "the knob stands at the upper bound";
    EXPECT_EQ(instance->value(QStringLiteral("amount")), FormValue(250.0)) << "the state keeps its number";
    clearLog();
    // Refusal is switched on to prove that the slider does not ask: had it run onValidate, the log
    // would show the question and the 40 would not have arrived.
    evaluated(*runtime, QStringLiteral("refuse = true"));
    // QSlider emits valueChanged for setValue() just as for a drag, so this takes the same way
    // through the control. With the default range of 0 to 100, position 40 is the number 40.
    amount->slider()->setValue(40);
    EXPECT_EQ(instance->value(QStringLiteral("amount")), FormValue(40.0));
    EXPECT_EQ(stored(QStringLiteral("size")).doubleValue(), 40.0);
    EXPECT_EQ(log(), QStringLiteral("amount changed | amount changed")) << "no onValidate and no save";
    EXPECT_TRUE(order->hasUnsavedChanges());
}

TEST_F(ChoiceControlsTest, SliderScalesFollowTheRangeAndTheStep)
{
    // Builds a scale from the three optional settings through ObjectSettings::range(), so the
    // defaults and corrections made for missing or reversed bounds are tested along with it.
    const auto scale = [](std::optional<double> lower, std::optional<double> upper, std::optional<double> step) {
        ObjectSettings settings;
        settings.minimumValue = lower;
        settings.maximumValue = upper;
        settings.step = step;
        return SliderControl::Scale(settings.range());
    };
    const SliderControl::Scale standard = scale(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(standard.positions, 100);
    EXPECT_EQ(standard.number(37), 37);
    // Bounds in the wrong order are not swapped: the lower one stands and the range becomes one
    // unit wide, 7 to 8.
    const SliderControl::Scale reversed = scale(7, 3, std::nullopt);
    EXPECT_EQ(reversed.number(0), 7);
    EXPECT_EQ(reversed.number(reversed.positions), 8);
    // QSlider knows only whole positions, so a scale maps them to numbers. With step 3 from 0 to
    // 10 the stops are 0, 3, 6, 9 and 10: positions is 4, the highest position counted from 0, and
    // the last step is cut short at the bound instead of reaching 12. The number 8 goes to
    // position 3, because 9 is nearer than 6.
    const SliderControl::Scale uneven = scale(0, 10, 3);
    EXPECT_EQ(uneven.positions, 4);
    EXPECT_EQ(uneven.number(3), 9);
    EXPECT_EQ(uneven.number(4), 10) << "the upper bound can be reached";
    EXPECT_EQ(uneven.position(8), 3);
    // A step of 0 means no fixed step. The slider still has whole positions, so 0.25 only has to
    // come back to within a thousandth.
    const SliderControl::Scale smooth = scale(0, 1, 0);
    EXPECT_NEAR(smooth.number(smooth.position(0.25)), 0.25, 1e-3);
}

TEST_F(ChoiceControlsTest, AStepperStepsWithinItsRangeAskingEachTime)
{
    openShop();
    StepperControl *count = control<StepperControl>(QStringLiteral("count"));
    EXPECT_EQ(count->shownNumber(), 1) << "no value is the lower bound";
    EXPECT_FALSE(count->canStepDown());
    EXPECT_TRUE(count->stepUp());
    EXPECT_EQ(instance->value(QStringLiteral("count")), FormValue(2.0));
    EXPECT_EQ(count->label()->text(), QStringLiteral("2"));
    // The stepper is bound to nothing, so the record has nothing to save.
    EXPECT_EQ(log(), QStringLiteral("count validates 2 | count changed | count changed"));

    instance->setValue(QStringLiteral("count"), FormValue(9.0));
    EXPECT_FALSE(count->canStepUp()) << "9 shows as the upper bound 5";
    // The step starts from the number shown, not from the one in the state: 9 shows as 5, so one
    // step down gives 4 and not 8.
    EXPECT_TRUE(count->stepDown());
    EXPECT_EQ(instance->value(QStringLiteral("count")), FormValue(4.0));

    evaluated(*runtime, QStringLiteral("refuse = true"));
    clearLog();
    EXPECT_FALSE(count->stepDown());
    EXPECT_EQ(instance->value(QStringLiteral("count")), FormValue(4.0));
    // The question carries the number the step would lead to, 4 - 1 = 3, and stepDown() returns
    // false when it is refused.
    EXPECT_EQ(log(), QStringLiteral("count validates 3"));
    // Pressing the upper arrow steps too.
    evaluated(*runtime, QStringLiteral("refuse = false"));
    // Three pixels from the top is in the half of the upper arrow, so the click steps from 4 to 5.
    click(count->arrows(), QPoint(count->arrows()->width() / 2, 3));
    EXPECT_EQ(instance->value(QStringLiteral("count")), FormValue(5.0));
}

// MARK: Search field

TEST_F(ChoiceControlsTest, ASearchFieldReportsEveryKeystrokeTwiceAndKeepsItsTextInTheWindow)
{
    openShop();
    QLineEdit *field = control<SearchFieldControl>(QStringLiteral("find"))->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search orders"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(instance->value(QStringLiteral("find")), FormValue(QStringLiteral("ab")));
    EXPECT_FALSE(stored(QStringLiteral("title")).textValue()) << "a search never reaches the record";
    // Two keys with two reports each, one from the write and one from the watch, make four
    // entries. There is no question yet: onValidate waits until the field is left.
    EXPECT_EQ(log(), QStringLiteral("find changed | find changed | find changed | find changed"));
    clearLog();
    QTest::keyClick(field, Qt::Key_Tab);
    // Leaving the field asks once about the whole text. Neither a change nor a save follows, since
    // each keystroke has already put its text into the state.
    EXPECT_EQ(log(), QStringLiteral("find validates ab"));
    instance->setValue(QStringLiteral("find"), FormValue(QStringLiteral("paint")));
    EXPECT_EQ(field->text(), QStringLiteral("paint"));
}

} // namespace
} // namespace brevastol::test
