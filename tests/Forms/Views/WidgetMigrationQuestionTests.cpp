// The question a built application asks before it updates its data: what it says, the
// plan's steps under its texts, and the answers each way of closing it gives.

#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"
#include "Kit/LookColors.h"
#include "Migration/MigrationPlan.h"
#include "Support/RuntimeText.h"
#include "ViewGrabs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

// The first step adds the email column; the loop starts at 1 and adds tables named Table1 onwards,
// up to the wanted number of steps. So planOf(2) holds the column and Table1, planOf(20) the
// column and 19 tables. One step is the least a plan gets.
MigrationPlan planOf(int steps, const QStringList &warnings = {})
{
    MigrationPlan plan{{}, warnings, 3, 4};
    plan.steps.append(MigrationStep::addColumn(QStringLiteral("Customers"),
                                               Field(QStringLiteral("f-email"), QStringLiteral("email"), FieldType::text)));
    for (int i = 1; i < steps; ++i)
        plan.steps.append(MigrationStep::createTable(QStringLiteral("Table%1").arg(i)));
    return plan;
}

// Looks the text view up by its object name and gives null if the box has none of that name.
QPlainTextEdit *summaryOf(QMessageBox &question)
{
    return question.findChild<QPlainTextEdit *>(QLatin1String(WidgetMigrationQuestion::summaryName));
}

// Compares the whole text of each button, so a title must be given exactly as shown in the
// language in use. Null means that no button has it.
QPushButton *buttonTitled(QMessageBox &question, const QString &title)
{
    for (QAbstractButton *button : question.buttons()) {
        if (button->text() == title)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// Builds the question without running it and compares texts, sizes and positions. The box is shown
// rather than executed, so the test goes on while it is open.
TEST(WidgetMigrationQuestion, SaysWhatHappensAndListsThePlanUnderItsTexts)
{
    // The literals below are English, so the language is fixed before the question and its texts
    // are made.
    RuntimeText::use(RuntimeText::Language::english);
    const MigrationPlan plan = planOf(2, {QStringLiteral("Field “Customers.fax” will be removed and its values discarded.")});
    // The caller owns the box that makeQuestion returns; here the pointer deletes it at the end of
    // the test.
    std::unique_ptr<QMessageBox> question(WidgetMigrationQuestion::makeQuestion(plan, QStringLiteral("Shop"), true));
    question->show();
    // Sizes and positions are read further down, so the layout has to be finished first.
    QApplication::processEvents();

    EXPECT_EQ(question->windowTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(question->icon(), QMessageBox::Warning);
    EXPECT_EQ(question->text(), QStringLiteral("Shop needs to update its data."));
    EXPECT_EQ(question->informativeText(), MigrationConsent::informativeText(true));
    EXPECT_TRUE(question->informativeText().endsWith(QStringLiteral("Afterwards, the application will update its records.")));

    // The steps and warnings are shown, not hidden behind a details button.
    QPlainTextEdit *summary = summaryOf(*question);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->isVisible());
    // Two comparisons with different aims: this one ties the view to the shared summary text, the
    // next pins the wording itself, with steps first, then a blank line, then the warnings.
    EXPECT_EQ(summary->toPlainText(), MigrationConsent::summary(plan));
    EXPECT_EQ(summary->toPlainText(), QStringLiteral("• Add field “email” to “Customers”.\n• Create table “Table1”.\n\n"
                                                     "⚠ Field “Customers.fax” will be removed and its values discarded."));
    EXPECT_TRUE(summary->isReadOnly());
    EXPECT_TRUE(summary->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(summary->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // Small print under the message's texts.
    EXPECT_LT(summary->font().pointSizeF(), question->font().pointSizeF());
    EXPECT_EQ(summary->width(), WidgetMigrationQuestion::summaryWidth);
    // Four lines, the warning wrapped on top, all fit without scrolling: the view is as
    // tall as they need and no taller than a line more.
    EXPECT_EQ(summary->verticalScrollBar()->maximum(), 0);
    // The smaller font may have a line spacing below 16, but a line counts as at least 16 high
    // here.
    const int lineHeight = std::max(16, summary->fontMetrics().lineSpacing());
    // Two steps, a blank line and one warning make the four lines of the lower limit. The upper
    // limit of six leaves room for the wrapped warning and one line to spare. The frame is added
    // twice, for top and bottom.
    EXPECT_GE(summary->height(), MigrationConsent::summaryHeight(4, lineHeight) + 2 * summary->frameWidth());
    EXPECT_LE(summary->height(), MigrationConsent::summaryHeight(6, lineHeight) + 2 * summary->frameWidth());

    // Under the informative text, above the buttons, in the texts' column.
    const auto *informative = question->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(informative, nullptr);
    QPushButton *update = buttonTitled(*question, QStringLiteral("Update the Data"));
    QPushButton *quit = buttonTitled(*question, QStringLiteral("Quit"));
    ASSERT_TRUE(update && quit);
    // A widget's own geometry is relative to its parent. Mapping to the message box puts the
    // summary in the same coordinates as the informative label, which is a direct child of the
    // box.
    const QRect summaryBox(summary->mapTo(question.get(), QPoint()), summary->size());
    EXPECT_GE(summaryBox.top(), informative->geometry().bottom());
    EXPECT_LE(summaryBox.bottom(), update->mapTo(question.get(), QPoint()).y());
    EXPECT_EQ(summaryBox.left(), informative->geometry().left());

    // Going ahead is the default; Escape quits.
    EXPECT_EQ(question->defaultButton(), update);
    EXPECT_EQ(question->escapeButton(), quit);

    saveGrab(*question, QStringLiteral("migration-question-light"));
    // The dark palette is set last, for the second picture; the checks above were made with the
    // palette the box came with.
    question->setPalette(LookColors::dark().palette());
    QApplication::processEvents();
    saveGrab(*question, QStringLiteral("migration-question-dark"));
}

// Twenty steps give at least twenty lines. At 16 pixels a line they would need 320 pixels, well
// over the limit of 180, so the view stays at its limit and scrolls.
TEST(WidgetMigrationQuestion, ALongPlanScrollsInsideItsBoundedHeight)
{
    const MigrationPlan plan = planOf(20);
    std::unique_ptr<QMessageBox> question(WidgetMigrationQuestion::makeQuestion(plan, QStringLiteral("Shop"), false));
    question->show();
    QApplication::processEvents();
    QPlainTextEdit *summary = summaryOf(*question);
    ASSERT_NE(summary, nullptr);
    // The limit of 180 holds for the text area; the frame at top and bottom comes on top of it.
    EXPECT_EQ(summary->height(), 180 + 2 * summary->frameWidth());
    EXPECT_GT(summary->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(question->informativeText().endsWith(QStringLiteral("After the update, older versions cannot open this data any more.")));
    saveGrab(*question, QStringLiteral("migration-question-long"));
}

// Here the question really runs: ask blocks in its own event loop until the box is closed, so
// timers started beforehand have to give the answer. Each case closes the box in another way and
// states what ask must return.
TEST(WidgetMigrationQuestion, OnlyTheFirstButtonGoesAhead)
{
    RuntimeText::use(RuntimeText::Language::english);
    struct Case {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        bool goesAhead;
    };
    // Return and Escape go to the box itself, not to a button, so these two cases depend on the
    // default and escape buttons being set. Closing the window has to count as quitting.
    const Case cases[] = {
        {"Update the Data clicked", [](QMessageBox &box) { buttonTitled(box, QStringLiteral("Update the Data"))->click(); }, true},
        {"Return pressed", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
        {"Quit clicked", [](QMessageBox &box) { buttonTitled(box, QStringLiteral("Quit"))->click(); }, false},
        {"Escape pressed", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"window closed", [](QMessageBox &box) { box.close(); }, false},
    };
    for (const Case &c : cases) {
        bool answered = false;
        // The timers are local to one round of the loop and end with it, so a deadline left over
        // from one case cannot close the box of the next.
        QTimer look;
        look.setInterval(10);
        // The box does not exist yet when the timer starts, so it is looked for every 10
        // milliseconds until it is the active modal widget.
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || answered)
                return;
            // Set before the answer is given, so that a tick arriving while the box is being
            // closed does not answer a second time.
            answered = true;
            c.answer(*box);
        });
        look.start();
        // Should the question never come up, it is closed after a while so the test ends.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            // Closing the box lets ask return after ten seconds. The flag is then still false, so
            // the case fails under its name instead of blocking the run.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        deadline.start(10'000);
        const bool result = WidgetMigrationQuestion().ask(planOf(1), QStringLiteral("Shop"), false);
        EXPECT_TRUE(answered) << c.name;
        EXPECT_EQ(result, c.goesAhead) << c.name;
    }
}

} // namespace
} // namespace brevastol::test
