// The Timer group: the interval's floor, what is stored for the two switches, the note;
// and the group on screen.

#include "KindSettingsTestSupport.h"
#include "inspector/TimerGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

TEST(TimerGroupRules, TheShortestIntervalIsATenthOfASecond)
{
    // Pairs of entered and stored seconds. Values under the floor, such as -1 and 0.05, become
    // 0.1, while 0.11 stays 0.11: nothing is rounded to whole tenths.
    const std::pair<double, double> cases[] = {{0, 0.1}, {-1, 0.1}, {0.1, 0.1}, {0.05, 0.1}, {2.5, 2.5}, {0.11, 0.11}};
    for (const auto &[entered, stored] : cases)
        EXPECT_EQ(TimerGroup::storedInterval(entered), stored) << entered;
    // An interval that was not set shows as one second, not as the floor.
    EXPECT_EQ(TimerGroup::intervalShown(ObjectSettings()), 1);
}

TEST(TimerGroupRules, RepeatingIsStoredBothWaysStartingOnlyWhenOn)
{
    // The two switches have opposite defaults. Unset repeats reads as on, so off has to be stored
    // as an explicit false; unset startsAutomatically means off, so turning it off clears the
    // value.
    ObjectSettings settings;
    EXPECT_TRUE(TimerGroup::repeatsShown(settings));
    TimerGroup::setRepeats(settings, false);
    EXPECT_EQ(settings.repeats, false);
    EXPECT_FALSE(TimerGroup::repeatsShown(settings));
    TimerGroup::setRepeats(settings, true);
    EXPECT_EQ(settings.repeats, true);
    TimerGroup::setStartsWithForm(settings, true);
    EXPECT_EQ(settings.startsAutomatically, true);
    TimerGroup::setStartsWithForm(settings, false);
    EXPECT_FALSE(settings.startsAutomatically.has_value());
}

TEST(TimerGroupRules, TheNoteNamesTheObjectAsScriptsReachIt)
{
    // The object's name becomes part of the script path, so "ticker" gives form.ticker.enabled.
    EXPECT_EQ(TimerGroup::note(QStringLiteral("ticker")),
              QStringLiteral("Invisible while the application runs. Start and stop it with form.ticker.enabled = true. "
                             "It never interrupts a script that is already running, and it stops with the window."));
}

TEST(TimerGroupView, TwoAndAHalfSecondsStartingWithTheForm)
{
    KindInspector bench(kindObject(QStringLiteral("tm"), QStringLiteral("ticker"), FormObjectKind::timer), QStringLiteral("tm"));
    auto *interval = bench.find<QLineEdit>(QStringLiteral("interval"));
    ASSERT_TRUE(interval);
    // The expected texts are built with the field's own locale, so the test passes with a decimal
    // comma as well as a point.
    EXPECT_EQ(interval->text(), interval->locale().toString(1.0, 'g', 12));
    EXPECT_TRUE(bench.find<QCheckBox>(QStringLiteral("repeats"))->isChecked());
    EXPECT_FALSE(bench.find<QCheckBox>(QStringLiteral("startsAutomatically"))->isChecked());

    interval->setText(interval->locale().toString(0.0, 'g', 12));
    // setText does not emit editingFinished, so the end of typing is signalled by hand. Zero is
    // raised to 0.1, and the field has to show the stored value, not the typed one.
    emit interval->editingFinished();
    EXPECT_EQ(bench.object().settings.interval, 0.1);
    EXPECT_EQ(interval->text(), interval->locale().toString(0.1, 'g', 12));
    interval->setText(interval->locale().toString(2.5, 'g', 12));
    emit interval->editingFinished();
    EXPECT_EQ(bench.object().settings.interval, 2.5);
    // Text that is no number leaves the stored 2.5 alone, and the field returns to it.
    interval->setText(QStringLiteral("soon"));
    emit interval->editingFinished();
    EXPECT_EQ(bench.object().settings.interval, 2.5);
    EXPECT_EQ(interval->text(), interval->locale().toString(2.5, 'g', 12));

    bench.find<QCheckBox>(QStringLiteral("startsAutomatically"))->click();
    EXPECT_EQ(bench.object().settings.startsAutomatically, true);
    // The box starts checked, so one click turns repeating off and must store false.
    bench.find<QCheckBox>(QStringLiteral("repeats"))->click();
    EXPECT_EQ(bench.object().settings.repeats, false);
    grabKindGroup(bench.inspector.get(), QStringLiteral("timer-group"));
}
