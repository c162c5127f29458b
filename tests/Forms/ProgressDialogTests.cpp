/*
 * Checks the progress dialog's options, values, delay, throttling, time estimate, cancelling and
 * closing. The dialog is driven through show, set, read and close, while a fake panel records each
 * paint and counts builds and tear-downs. Time comes from a number the tests move by hand, so no
 * test waits and each delay is exact. A write may change a value without painting at once, so
 * tests of paints move the clock first and tests of values use read.
 */
#include "Forms/Application/ProgressDialog.h"
#include "QtPrinting.h"
#include "FakeProgressPanel.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// Joins one dialog to the fake panel and the hand-set clock before each test.
class ProgressDialogTest : public ::testing::Test {
protected:
    ProgressDialogTest()
    {
        dialog.setPanel(panel);
        // The dialog asks for the time through this function, so adding to now is all it takes to
        // let seconds pass.
        dialog.setClock([this] { return now; });
    }

    // In seconds. The start value does not matter, as the tests move it by differences.
    double now = 1000;
    std::shared_ptr<FakeProgressPanel> panel = std::make_shared<FakeProgressPanel>();
    // Declared last and so destroyed first, while the panel and the clock value it uses still
    // exist.
    ProgressDialog dialog;
};

TEST_F(ProgressDialogTest, ShowReadsOnlyOptionsOfTheRightType)
{
    dialog.show(QStringLiteral("Importing"), {{QStringLiteral("maximum"), 200},
                                              {QStringLiteral("cancelTitle"), QStringLiteral("Stop")},
                                              {QStringLiteral("detail"), QStringLiteral("customers.csv")}});
    EXPECT_TRUE(dialog.isOpen());
    // Guards the access to the last paint, which needs at least one.
    ASSERT_EQ(panel->paints.size(), 1);
    EXPECT_EQ(panel->paints.last(),
              (ProgressPanelState{QStringLiteral("Importing"), QStringLiteral("customers.csv"), 0.0, QStringLiteral("0%"),
                                  QString(), QStringLiteral("Stop")}));

    // Each option has the wrong type: "200" is not turned into a number, 5 is no title and true is
    // no detail. All count as not given, so there is no fraction and no cancel button text.
    dialog.show(QStringLiteral("Again"), {{QStringLiteral("maximum"), QStringLiteral("200")},
                                          {QStringLiteral("cancelTitle"), 5},
                                          {QStringLiteral("detail"), true}});
    EXPECT_EQ(panel->paints.last(),
              (ProgressPanelState{QStringLiteral("Again"), QString(), std::nullopt, QString(), QString(), std::nullopt}));
    // A show while open starts on a fresh panel.
    EXPECT_EQ(panel->builds, 2);
    // The first panel was taken down before the second was built.
    EXPECT_EQ(panel->tearDowns, 1);
    // The maximum of 200 from the first show must not leak into the second.
    EXPECT_FALSE(dialog.read(QStringLiteral("maximum")).isValid());
}

TEST_F(ProgressDialogTest, SetAndReadFollowTheKeyTable)
{
    dialog.show(QStringLiteral("Counting"), {{QStringLiteral("maximum"), 4}});
    // The rows run in order on one dialog and build on each other. A value of the wrong type keeps
    // the old one but still paints; an unknown key neither stores nor paints. An invalid variant
    // removes the maximum.
    const struct {
        QString key;
        QVariant value;
        QString readKey;
        QVariant expected;
        bool paints;
    } cases[] = {
        {QStringLiteral("value"), 1, QStringLiteral("value"), 1.0, true},
        {QStringLiteral("value"), QStringLiteral("2"), QStringLiteral("value"), 1.0, true},
        {QStringLiteral("text"), QStringLiteral("Still counting"), QStringLiteral("text"), QStringLiteral("Still counting"), true},
        {QStringLiteral("text"), 7, QStringLiteral("text"), QStringLiteral("Still counting"), true},
        {QStringLiteral("detail"), QStringLiteral("row 2"), QStringLiteral("detail"), QStringLiteral("row 2"), true},
        {QStringLiteral("colour"), QStringLiteral("red"), QStringLiteral("colour"), QVariant(), false},
        {QStringLiteral("maximum"), QVariant(), QStringLiteral("maximum"), QVariant(), true},
        {QStringLiteral("maximum"), 2, QStringLiteral("maximum"), 2.0, true},
    };
    for (const auto &each : cases) {
        // Far enough apart that no paint is held back.
        now += 1;
        const qsizetype paintsBefore = panel->paints.size();
        dialog.set(each.key, each.value);
        EXPECT_EQ(dialog.read(each.readKey), each.expected) << each.key.toStdString();
        EXPECT_EQ(panel->paints.size() > paintsBefore, each.paints) << each.key.toStdString();
    }
    // The value is still 1, since "2" was refused, and the maximum is now 2: 1 / 2 gives 50%.
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("50%"));
    now += 1;
    // 9 of 2 would be 450%; the fraction is held at 1, and below at 0 for the negative value.
    dialog.set(QStringLiteral("value"), 9);
    EXPECT_EQ(panel->paints.last().fraction, 1.0);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("100%"));
    now += 1;
    dialog.set(QStringLiteral("value"), -3);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("0%"));
}

TEST_F(ProgressDialogTest, NothingShowsBeforeTheDelayAndAPaintThatIsDueBringsItUp)
{
    dialog.show(QStringLiteral("Waiting"), {{QStringLiteral("maximum"), 1000}, {QStringLiteral("showAfter"), 0.5}});
    // 1000 steps of 0.0003 s make 0.3 s, still inside the delay of 0.5 s, so even many writes
    // build nothing.
    for (int value = 1; value <= 1000; ++value) {
        now += 0.0003;
        dialog.set(QStringLiteral("value"), value - 1);
    }
    EXPECT_EQ(panel->builds, 0);
    // No timer brings it up: the first write after the delay does.
    now += 0.3;
    EXPECT_EQ(panel->builds, 0);
    // Now 0.6 s have passed. The panel starts with the current value, 500 of 1000, and the earlier
    // writes are not replayed.
    dialog.set(QStringLiteral("value"), 500);
    ASSERT_EQ(panel->builds, 1);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("50%"));

    // A negative delay counts as none.
    dialog.show(QStringLiteral("At once"), {{QStringLiteral("showAfter"), -4}});
    EXPECT_EQ(panel->paints.last().title, QStringLiteral("At once"));
}

TEST_F(ProgressDialogTest, PaintsAreThrottledButTheEndIsAlwaysDrawn)
{
    dialog.show(QStringLiteral("Counting"), {{QStringLiteral("maximum"), 100}});
    // 101 writes 1 ms apart, far faster than the dialog paints.
    for (int value = 0; value <= 100; ++value) {
        now += 0.001;
        dialog.set(QStringLiteral("value"), value);
    }
    // Every 34 ms at most, plus showing and reaching the end.
    EXPECT_LE(panel->paints.size(), 2 + 101 / 33 + 1);
    // The last write may fall inside the pause between paints, yet 100% must not be left out.
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("100%"));

    // Texts wait their turn; a new maximum does not.
    const qsizetype painted = panel->paints.size();
    // The clock stands still since the last paint, so this text is stored but held back.
    dialog.set(QStringLiteral("text"), QStringLiteral("Nearly"));
    EXPECT_EQ(panel->paints.size(), painted);
    // This paint also carries the text held back above.
    dialog.set(QStringLiteral("maximum"), 0);
    EXPECT_EQ(panel->paints.size(), painted + 1);
    // A maximum of 0 measures nothing.
    EXPECT_EQ(panel->paints.last(),
              (ProgressPanelState{QStringLiteral("Nearly"), QString(), std::nullopt, QString(), QString(), std::nullopt}));
    // The maximum reads back as the 0 that was set, although the panel shows no fraction for it.
    EXPECT_EQ(dialog.read(QStringLiteral("maximum")), QVariant(0.0));
}

TEST_F(ProgressDialogTest, TheTimeLeftAtTheAverageSpeedSoFar)
{
    // The time left is elapsed * (1 - fraction) / fraction: 60 s at 0.25 gives 180 s, shown as 3
    // minutes, and 100 s at 0.5 is rounded up to 2 minutes. No text comes after just 2 s, at a
    // fraction as small as 0.04, when next to nothing remains (3 s at 0.999 leaves 0.003 s), or at
    // the end.
    const struct {
        double elapsed;
        double fraction;
        std::optional<QString> text;
    } cases[] = {
        {10, 0.5, QStringLiteral("about 10 seconds left")},
        {45, 0.5, QStringLiteral("about 45 seconds left")},
        {100, 0.99, QStringLiteral("about 1 seconds left")},
        {60, 0.25, QStringLiteral("about 3 minutes left")},
        {100, 0.5, QStringLiteral("about 2 minutes left")},
        {2, 0.5, std::nullopt},
        {20, 0.04, std::nullopt},
        {3, 0.999, std::nullopt},
        {30, 1, std::nullopt},
    };
    for (const auto &each : cases)
        EXPECT_EQ(ProgressDialog::remainingText(each.elapsed, each.fraction), each.text)
            << each.elapsed << " s at " << each.fraction;

    dialog.show(QStringLiteral("Copying"), {{QStringLiteral("maximum"), 10}});
    // The estimate counts from show: half done after 10 s leaves another 10.
    now += 10;
    dialog.set(QStringLiteral("value"), 5);
    EXPECT_EQ(panel->paints.last().remainingText, QStringLiteral("about 10 seconds left"));
}

TEST_F(ProgressDialogTest, CancellingOnlySetsAFlagThatOutlivesClosing)
{
    dialog.show(QStringLiteral("Exporting"), {{QStringLiteral("cancelTitle"), QStringLiteral("Cancel")}});
    // Cancelling does not close the dialog; the running work has to read wasCancelled and stop by
    // itself.
    panel->pressCancel();
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog.read(QStringLiteral("wasCancelled")), QVariant(true));
    dialog.set(QStringLiteral("value"), 3);
    dialog.close();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(panel->isShown());
    // Closed, it still answers its last values, and changes nothing.
    EXPECT_TRUE(dialog.wasCancelled());
    // The write comes after close, so the 3 from before must survive.
    dialog.set(QStringLiteral("value"), 8);
    EXPECT_EQ(dialog.read(QStringLiteral("value")), QVariant(3.0));
    // A second close does nothing, which the single tear-down below confirms.
    dialog.close();
    EXPECT_EQ(panel->tearDowns, 1);
    // A new show clears the flag, or the next task would start as cancelled.
    dialog.show(QStringLiteral("Exporting again"), {});
    EXPECT_FALSE(dialog.wasCancelled());
}

TEST_F(ProgressDialogTest, WithoutAPanelTheValuesAreKept)
{
    // This dialog gets neither the panel nor the clock of the fixture.
    ProgressDialog alone;
    alone.show(QStringLiteral("Quietly"), {{QStringLiteral("maximum"), 10}});
    alone.set(QStringLiteral("value"), 5);
    EXPECT_TRUE(alone.isOpen());
    EXPECT_EQ(alone.read(QStringLiteral("value")), QVariant(5.0));
    // A panel given later shows the open dialog at once.
    alone.setPanel(panel);
    // One paint is enough to catch up: it shows the 5 of 10 stored while there was no panel.
    ASSERT_EQ(panel->paints.size(), 1);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("50%"));
}

} // namespace
} // namespace brevastol::test
