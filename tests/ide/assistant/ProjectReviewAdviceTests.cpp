/*
 * Checks the text that asks a language model for advice on a project's findings, and the way its
 * reply comes back. The first test compares the built prompt with exact strings and needs no
 * server. The other two build an AdviceService, queue a canned answer, send a prompt through ask()
 * and then look at both ends: the AdviceReply and the requests the server recorded. The answer has
 * to be queued before ask() runs, because ask() blocks until the reply arrives or the wait ends.
 */
#include "AssistantTestSupport.h"
#include "CannedHttpServer.h"
#include "ProjectReviewTestSupport.h"

#include "preferences/AISettings.h"

#include <QJsonArray>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Weight = ProjectReview::Weight;
using Finding = ProjectReview::Finding;

// Ends with an open quotation mark, so the expected text goes on directly with the project's name
// and the closing mark.
const QString opening = QStringLiteral("A developer is finishing a database application called “");
const QString closing = QStringLiteral(
    "Answer in plain prose, no JSON, no markdown fences, at most 200 words. Say which of these to do first and why, "
    "group the ones that are really one job, and name anything that looks harmless but would embarrass them in front "
    "of a customer. If the list is short and dull, say so in one sentence rather than inventing work.");

// Counts from 1, so with 41 findings “Item 41.” is the one past the limit of forty. The fix text
// is a marker that must not turn up in the prompt.
QList<Finding> numbered(int count)
{
    QList<Finding> findings;
    for (int i = 1; i <= count; ++i)
        findings.append({Weight::unfinished, QStringLiteral("Form%1").arg(i), QStringLiteral("Item %1.").arg(i),
                         QStringLiteral("A fix that is never sent."), std::nullopt, EditorTab::form(QStringLiteral("F"))});
    return findings;
}

// The server is declared before the settings because the constructor needs its address; the
// settings also go first on destruction.
struct AdviceService {
    AssistantFolders folders;
    CannedHttpServer server;
    std::unique_ptr<AISettings> settings;

    AdviceService()
    {
        // The running test's name gives each test its own settings scope. current_test_info() is
        // null outside a running test, so build this inside a test body.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        settings = std::make_unique<AISettings>(QStringLiteral("org.brevastol.tests.review.")
                                                + QString::fromUtf8(info->name()));
        settings->setProvider(AISettings::Provider::custom);
        settings->reloadForProvider();
        // Written after the reload, so that the values for this server are the last ones set.
        settings->setEndpoint(server.address() + QStringLiteral("/v1"));
        settings->setModel(QStringLiteral("qwen3"));
    }
};

// Turns the callback into a return value. The callback writes to a local by reference, so the wait
// must come before the return. If no reply came, the result is empty, which is why callers assert
// it before they read it.
std::optional<ProjectReview::AdviceReply> ask(const QString &prompt, const AISettings &settings)
{
    QObject receiver;
    std::optional<ProjectReview::AdviceReply> reply;
    ProjectReview::advice(prompt, settings, &receiver, [&](const ProjectReview::AdviceReply &answer) { reply = answer; });
    waitUntil([&] { return reply.has_value(); });
    return reply;
}

} // namespace

TEST(ProjectReviewAdvice, ThePromptSendsAtMostFortyLinesOfWeightPlaceAndSentence)
{
    const QString prompt = ProjectReview::advicePrompt(numbered(41), QStringLiteral("Shop"));
    ASSERT_TRUE(prompt.startsWith(opening + QStringLiteral("Shop” built with Brevastol. This is what its own checks "
                                                           "found:\n\n- [Not finished yet] Form1: Item 1.\n")));
    // Item 40 followed directly by the closing text proves that the list is cut there, with no
    // line about what was left out.
    ASSERT_TRUE(prompt.endsWith(QStringLiteral("- [Not finished yet] Form40: Item 40.\n\n") + closing));
    EXPECT_FALSE(prompt.contains(QStringLiteral("Item 41.")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("never sent")));
    // The blank line before the list makes the first entry match this pattern too, so the count is
    // exactly the number of entries.
    EXPECT_EQ(prompt.count(QStringLiteral("\n- [")), 40);

    // One finding of each weight, two of them with a script place or a tab, which must leave no
    // trace in the prompt.
    const QList<Finding> three{
        {Weight::fault, QStringLiteral("app.onStart"), QStringLiteral("A forgotten pause()."), std::nullopt,
         ConsoleMessage::Place{QStringLiteral("app/app.onStart.js"), 3}, std::nullopt},
        {Weight::placeholder, QStringLiteral("Application · Copyright"), QStringLiteral("No copyright line."),
         std::nullopt, std::nullopt, EditorTab::applicationSettings()},
        {Weight::unfinished, QStringLiteral("ledger"), QStringLiteral("Empty."), std::nullopt, std::nullopt,
         std::nullopt},
    };
    // An empty project name leaves an empty pair of quotation marks.
    EXPECT_EQ(ProjectReview::advicePrompt(three, QString()),
              opening + QStringLiteral("” built with Brevastol. This is what its own checks found:\n\n"
                                       "- [Faults] app.onStart: A forgotten pause().\n"
                                       "- [Still to replace] Application · Copyright: No copyright line.\n"
                                       "- [Not finished yet] ledger: Empty.\n\n")
                  + closing);
    // Without findings the two line feeds before the list and the two after it meet, which makes
    // four.
    EXPECT_EQ(ProjectReview::advicePrompt({}, QStringLiteral("Shop")),
              opening + QStringLiteral("Shop” built with Brevastol. This is what its own checks found:\n\n\n\n")
                  + closing);
    // Counted in UTF-8 bytes, so a change of wording that alters the length has to be made here as
    // well.
    EXPECT_EQ(ProjectReview::adviceInstructions().toUtf8().size(), 320);
}

TEST(ProjectReviewAdvice, OneRequestAtLowTemperatureAndTheAnswerAsItCame)
{
    AdviceService service;
    // The outer spaces and the numbered line show that the answer is neither trimmed nor
    // reformatted.
    const QString answer = QStringLiteral("  Fix the pause first.\n\n1. Then the copyright.  ");
    service.server.enqueue(CannedAnswer::json(
        {{QStringLiteral("choices"),
          QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                         {QStringLiteral("content"), answer}}}}}}}));
    const QString prompt = ProjectReview::advicePrompt(numbered(2), QStringLiteral("Shop"));
    const std::optional<ProjectReview::AdviceReply> reply = ask(prompt, *service.settings);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->answer, answer);
    EXPECT_TRUE(reply->failure.isEmpty());

    const QList<ReceivedRequest> requests = service.server.requests();
    // Must hold before requests[0] is read, and shows that one question costs one request.
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject sent = requests[0].json();
    EXPECT_DOUBLE_EQ(sent.value(QStringLiteral("temperature")).toDouble(), 0.2);
    const QJsonArray messages = sent.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    // The instructions travel as the first message and the prompt as the second, both unchanged.
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("content")).toString(), ProjectReview::adviceInstructions());
    EXPECT_EQ(messages[1].toObject().value(QStringLiteral("content")).toString(), prompt);
}

TEST(ProjectReviewAdvice, AFailureComesBackAsItsSentence)
{
    AdviceService service;
    // A plain text body with status 500 gives the client no JSON to read an error from.
    service.server.enqueue(CannedAnswer::raw(500, "overloaded", "text/plain"));
    const std::optional<ProjectReview::AdviceReply> reply = ask(QStringLiteral("Which first?"), *service.settings);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->answer);
    EXPECT_FALSE(reply->failure.isEmpty());

    // The system's own model is not on this computer, and the reply says so.
    service.settings->setProvider(AISettings::Provider::apple);
    service.settings->reloadForProvider();
    const std::optional<ProjectReview::AdviceReply> apple = ask(QStringLiteral("Which first?"), *service.settings);
    ASSERT_TRUE(apple);
    EXPECT_FALSE(apple->answer);
    EXPECT_FALSE(apple->failure.isEmpty());
    // Still the one request from the first half: the failure was not retried here, and the second
    // question never reached this server.
    EXPECT_EQ(service.server.requests().size(), 1);
}
