#include "Forms/ProgressDialog.h"
#include "FakeProgressPanel.h"

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << value.toString().toStdString() << " (" << value.typeName() << ")";
}

namespace brevastol::test {
namespace {

class ProgressDialogTest : public ::testing::Test {
protected:
    ProgressDialogTest() { dialog.setPanel(panel); }

    std::shared_ptr<FakeProgressPanel> panel = std::make_shared<FakeProgressPanel>();
    ProgressDialog dialog;
};

TEST_F(ProgressDialogTest, ShowReadsOnlyOptionsOfTheRightType)
{
    dialog.show(QStringLiteral("Importing"), {{QStringLiteral("maximum"), 200},
                                              {QStringLiteral("cancelTitle"), QStringLiteral("Stop")},
                                              {QStringLiteral("detail"), QStringLiteral("customers.csv")}});
    EXPECT_TRUE(dialog.isOpen());
    ASSERT_EQ(panel->paints.size(), 1);
    EXPECT_EQ(panel->paints.last(),
              (ProgressPanelState{QStringLiteral("Importing"), QStringLiteral("customers.csv"), 0.0, QStringLiteral("0%"),
                                  QString(), QStringLiteral("Stop")}));

    dialog.show(QStringLiteral("Again"), {{QStringLiteral("maximum"), QStringLiteral("200")},
                                          {QStringLiteral("cancelTitle"), 5},
                                          {QStringLiteral("detail"), true}});
    EXPECT_EQ(panel->paints.last(),
              (ProgressPanelState{QStringLiteral("Again"), QString(), std::nullopt, QString(), QString(), std::nullopt}));
    // A show while open starts on a fresh panel.
    EXPECT_EQ(panel->builds, 2);
    EXPECT_EQ(panel->tearDowns, 1);
    EXPECT_FALSE(dialog.read(QStringLiteral("maximum")).isValid());
}

TEST_F(ProgressDialogTest, SetAndReadFollowTheKeyTable)
{
    dialog.show(QStringLiteral("Counting"), {{QStringLiteral("maximum"), 4}});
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
        const qsizetype paintsBefore = panel->paints.size();
        dialog.set(each.key, each.value);
        EXPECT_EQ(dialog.read(each.readKey), each.expected) << each.key.toStdString();
        EXPECT_EQ(panel->paints.size() > paintsBefore, each.paints) << each.key.toStdString();
    }
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("50%"));
    dialog.set(QStringLiteral("value"), 9);
    EXPECT_EQ(panel->paints.last().fraction, 1.0);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("100%"));
    dialog.set(QStringLiteral("value"), -3);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("0%"));
}

TEST_F(ProgressDialogTest, CancellingOnlySetsAFlagThatOutlivesClosing)
{
    dialog.show(QStringLiteral("Exporting"), {{QStringLiteral("cancelTitle"), QStringLiteral("Cancel")}});
    panel->pressCancel();
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(dialog.read(QStringLiteral("wasCancelled")), QVariant(true));
    dialog.set(QStringLiteral("value"), 3);
    dialog.close();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(panel->isShown());
    // Closed, it still answers its last values, and changes nothing.
    EXPECT_TRUE(dialog.wasCancelled());
    dialog.set(QStringLiteral("value"), 8);
    EXPECT_EQ(dialog.read(QStringLiteral("value")), QVariant(3.0));
    dialog.close();
    EXPECT_EQ(panel->tearDowns, 1);
    dialog.show(QStringLiteral("Exporting again"), {});
    EXPECT_FALSE(dialog.wasCancelled());
}

TEST_F(ProgressDialogTest, WithoutAPanelTheValuesAreKept)
{
    ProgressDialog alone;
    alone.show(QStringLiteral("Quietly"), {{QStringLiteral("maximum"), 10}});
    alone.set(QStringLiteral("value"), 5);
    EXPECT_TRUE(alone.isOpen());
    EXPECT_EQ(alone.read(QStringLiteral("value")), QVariant(5.0));
    // A panel given later shows the open dialog at once.
    alone.setPanel(panel);
    ASSERT_EQ(panel->paints.size(), 1);
    EXPECT_EQ(panel->paints.last().percentText, QStringLiteral("50%"));
}

} // namespace
} // namespace brevastol::test
