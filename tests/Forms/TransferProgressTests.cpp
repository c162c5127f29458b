/*
 * Drives the progress reports of a transfer through a real dialog with a fake panel behind it. A
 * report writes its numbers into the dialog's state, which the tests read back, and its result
 * tells the transfer whether to go on. The panel counts how often it is built and torn down and
 * can press Cancel, so the tests can follow a transfer from show through reports to close.
 */
#include "FakeProgressPanel.h"
#include "Forms/Application/ProgressDialog.h"
#include "Forms/Application/TransferProgress.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

class TransferProgressTest : public ::testing::Test {
protected:
    TransferProgressTest() { dialog.setPanel(panel); }

    std::shared_ptr<FakeProgressPanel> panel = std::make_shared<FakeProgressPanel>();
    ProgressDialog dialog;
};

TEST_F(TransferProgressTest, ReportsSetTheMaximumOnceAndTheValueAndDetailEveryTime)
{
    dialog.show(QStringLiteral("Importing into People…"), {});
    const auto report = progressReport(dialog);
    EXPECT_TRUE(report(1, 1200));
    // The total grows from 1200 to 1300 here. Only the detail follows it, because the maximum was
    // taken from the report for row 1.
    EXPECT_TRUE(report(40, 1300));
    EXPECT_EQ(dialog.read(QStringLiteral("maximum")).toDouble(), 1200);
    EXPECT_EQ(dialog.read(QStringLiteral("value")).toDouble(), 40);
    EXPECT_EQ(dialog.read(QStringLiteral("detail")).toString(), QStringLiteral("40 of 1300"));

    // A first call past the first row leaves the maximum alone.
    dialog.show(QStringLiteral("Again"), {{QStringLiteral("maximum"), 7}});
    EXPECT_TRUE(report(5, 900));
    EXPECT_EQ(dialog.read(QStringLiteral("maximum")).toDouble(), 7);
    EXPECT_EQ(dialog.read(QStringLiteral("detail")).toString(), QStringLiteral("5 of 900"));
}

TEST_F(TransferProgressTest, ACancelStillUpdatesThenStops)
{
    const TransferProgressHooks hooks = transferProgressHooks(dialog);
    hooks.show(QStringLiteral("Exporting People…"), {{QStringLiteral("cancelTitle"), QStringLiteral("Cancel")}});
    EXPECT_TRUE(hooks.report(0, 10));
    panel->pressCancel();
    EXPECT_FALSE(hooks.report(3, 10));
    EXPECT_EQ(dialog.read(QStringLiteral("value")).toDouble(), 3);
    EXPECT_EQ(dialog.read(QStringLiteral("detail")).toString(), QStringLiteral("3 of 10"));
    hooks.close();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(panel->isShown());
    // Closing a second time has to be harmless.
    hooks.close();
}

TEST_F(TransferProgressTest, ShortWorkShowsNoPanel)
{
    const TransferProgressHooks hooks = transferProgressHooks(dialog);
    // The reports end long before the 60 second delay, so close comes while the panel is still
    // unbuilt and there is nothing to tear down.
    hooks.show(QStringLiteral("Importing into People…"), {{QStringLiteral("showAfter"), 60}});
    EXPECT_TRUE(hooks.report(1, 3));
    EXPECT_TRUE(hooks.report(3, 3));
    hooks.close();
    EXPECT_EQ(panel->builds, 0);
    EXPECT_EQ(panel->tearDowns, 0);

    // A negative delay counts as none.
    dialog.show(QStringLiteral("Again"), {{QStringLiteral("showAfter"), -2}});
    EXPECT_EQ(panel->builds, 1);
    EXPECT_EQ(TransferProgressHooks::cancellableOptions().value(QStringLiteral("showAfter")).toDouble(), 0.3);
}

} // namespace
} // namespace brevastol::test
