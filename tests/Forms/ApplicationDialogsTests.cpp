/*
 * Checks what the application's standard dialogs ask for and how they turn the button pressed into
 * an answer, without showing anything. Answers are queued on a fake before the dialog is asked
 * for, and each request it receives is kept for inspection. A question answers a button index or a
 * yes or no, a prompt answers an optional text, and the question about unsaved changes answers an
 * enum. Some tests switch the runtime language, which other code reads too, so they set it back to
 * English before they end.
 */
#include "Forms/Application/ApplicationDialogs.h"
#include "FakeApplicationDialogs.h"
#include "Support/RuntimeText.h"

#include <gtest/gtest.h>

namespace brevastol::test {
namespace {

TEST(ApplicationDialogs, AlertsAndErrorsHaveOneOkButton)
{
    FakeApplicationDialogs dialogs;
    dialogs.alert(QStringLiteral("Saved."));
    dialogs.showError(QStringLiteral("Not saved."));
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests[0].style, AlertRequest::Style::informational);
    EXPECT_EQ(dialogs.requests[1].style, AlertRequest::Style::warning);
    EXPECT_EQ(dialogs.requests[1].message, QStringLiteral("Not saved."));
    // Neither dialog takes an answer, so one button is enough and no text field may appear.
    for (const AlertRequest &request : dialogs.requests) {
        EXPECT_EQ(request.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_FALSE(request.textField);
    }
}

TEST(ApplicationDialogs, QuestionsAnswerTheButtonChosen)
{
    FakeApplicationDialogs dialogs;
    const QStringList titles{QStringLiteral("Keep"), QStringLiteral("Replace")};
    // The index counts within the titles given. With no titles there is nothing to count in, so
    // index 0 comes back as no choice.
    const struct {
        QStringList buttons;
        AlertAnswer answer;
        std::optional<qsizetype> chosen;
    } cases[] = {
        {titles, {qsizetype(1), {}}, qsizetype(1)},
        {titles, {qsizetype(0), {}}, qsizetype(0)},
        // The system's own button of a question without buttons is none of them.
        {{}, {qsizetype(0), {}}, std::nullopt},
        {titles, {std::nullopt, {}}, std::nullopt},
    };
    for (const auto &each : cases) {
        dialogs.answers.append(each.answer);
        EXPECT_EQ(dialogs.confirm(QStringLiteral("Which?"), each.buttons), each.chosen);
        EXPECT_EQ(dialogs.requests.last().buttons, each.buttons);
    }

    // Without titles of its own a question has "OK" and "Cancel", in English whatever the language.
    RuntimeText::use(RuntimeText::Language::german);
    // With the default titles confirm answers a bool: index 0, "OK", is true and index 1,
    // "Cancel", is false.
    dialogs.answerWithButton(0);
    EXPECT_TRUE(dialogs.confirm(QStringLiteral("Sure?")));
    dialogs.answerWithButton(1);
    EXPECT_FALSE(dialogs.confirm(QStringLiteral("Sure?")));
    EXPECT_EQ(dialogs.requests.last().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    RuntimeText::use(RuntimeText::Language::english);
    EXPECT_EQ(dialogs.unscripted, 0);
}

TEST(ApplicationDialogs, APromptAnswersTheTextOnlyForOk)
{
    FakeApplicationDialogs dialogs;
    dialogs.answerWithText(QStringLiteral("Berlin"));
    EXPECT_EQ(dialogs.prompt(QStringLiteral("City?"), QStringLiteral("Bonn")), QStringLiteral("Berlin"));
    // A reference into the list of requests, so it is read before the next dialog adds another and
    // may move the elements.
    const AlertRequest &request = dialogs.requests.last();
    EXPECT_EQ(request.textField, QStringLiteral("Bonn"));
    EXPECT_EQ(request.style, AlertRequest::Style::warning);
    EXPECT_EQ(request.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));

    // An empty text confirmed with OK is still an answer; only Cancel or no button gives no value,
    // and then typed text is dropped.
    dialogs.answerWithText(QString());
    EXPECT_EQ(dialogs.prompt(QStringLiteral("City?"), QString()), QString());
    dialogs.answers.append({qsizetype(1), QStringLiteral("typed, then cancelled")});
    EXPECT_FALSE(dialogs.prompt(QStringLiteral("City?"), QString()));
    dialogs.answerWithNoButton();
    EXPECT_FALSE(dialogs.prompt(QStringLiteral("City?"), QString()));
}

TEST(ApplicationDialogs, TheUnsavedChangesQuestionKeepsEditingUnlessToldToLoseIt)
{
    FakeApplicationDialogs dialogs;
    RuntimeText::use(RuntimeText::Language::german);
    dialogs.answerWithButton(0);
    EXPECT_EQ(dialogs.askAboutUnsavedChanges(QStringLiteral("This Note could not be saved."), QStringLiteral("Why.")),
              ApplicationDialogs::UnsavedChangesAnswer::closeAndLoseIt);
    const AlertRequest &request = dialogs.requests.last();
    EXPECT_EQ(request.style, AlertRequest::Style::warning);
    EXPECT_EQ(request.informativeText, QStringLiteral("Why."));
    EXPECT_EQ(request.buttons, (QStringList{T(QStringLiteral("Close and Lose It")), T(QStringLiteral("Keep Editing"))}));
    // Without this check the line above would also pass if T returned its English argument
    // unchanged.
    EXPECT_NE(request.buttons.first(), QStringLiteral("Close and Lose It"));
    // Escape points at index 1, "Keep Editing", so leaving the dialog by the keyboard loses
    // nothing.
    EXPECT_EQ(request.escapeButton, 1);
    RuntimeText::use(RuntimeText::Language::english);

    // The second button and no button at all both keep the window open; only index 0 gives the
    // changes up.
    for (const AlertAnswer &answer : {AlertAnswer{qsizetype(1), {}}, AlertAnswer{std::nullopt, {}}}) {
        dialogs.answers.append(answer);
        EXPECT_EQ(dialogs.askAboutUnsavedChanges(QStringLiteral("m"), QStringLiteral("i")),
                  ApplicationDialogs::UnsavedChangesAnswer::keepEditing);
    }
}

} // namespace
} // namespace brevastol::test
