#include "CannedHttpServer.h"
#include "ScriptingTestSupport.h"

#include "Scripting/Intelligence/IntelligenceProvider.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Support/CancelToken.h"
#include "Support/RuntimeText.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTimer>
#include <thread>

using namespace brevastol;
using namespace std::chrono_literals;
using brevastol::test::CannedAnswer;
using brevastol::test::CannedHttpServer;
using brevastol::test::thrownError;

namespace {

const QString anthropicKey = QStringLiteral("sk-ant-very-secret-key");
const QString openAIKey = QStringLiteral("sk-openai-very-secret-key");

QJsonObject chatAnswer(const QJsonValue &content)
{
    return {{QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("message"),
                                     QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                 {QStringLiteral("content"), content}}}}}}};
}

QJsonObject block(const QString &type, const QJsonObject &members = {})
{
    QJsonObject object = members;
    object.insert(QStringLiteral("type"), type);
    return object;
}

QJsonObject anthropicAnswer(const QJsonArray &content, const QJsonValue &stopReason = QStringLiteral("end_turn"))
{
    QJsonObject answer{{QStringLiteral("content"), content}};
    if (!stopReason.isUndefined())
        answer.insert(QStringLiteral("stop_reason"), stopReason);
    return answer;
}

QJsonObject textMessage(const QString &role, const QString &content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

class IntelligenceTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Long enough for a loaded machine, short enough that a fault cannot stall the run.
        IntelligenceTransport::setTransferTimeLimit(10s);
        IntelligenceTransport::setAnthropicAddress(server.address() + QStringLiteral("/v1/messages"));
    }
    void TearDown() override
    {
        IntelligenceTransport::setTransferTimeLimit(120s);
        IntelligenceTransport::resetAnthropicAddress();
        RuntimeText::use(RuntimeText::Language::english);
    }

    IntelligenceProvider anthropic() const { return IntelligenceProvider::anthropic(anthropicKey, QStringLiteral("claude-test")); }
    IntelligenceProvider openAI(const std::optional<QString> &key = openAIKey, const QString &path = QStringLiteral("/v1")) const
    {
        return IntelligenceProvider::openAICompatible(server.address() + path, key, QStringLiteral("gpt-test"));
    }
    QString ask(const IntelligenceProvider &provider, const std::optional<QString> &instructions = std::nullopt,
                std::optional<double> temperature = std::nullopt, bool thinks = true)
    {
        return IntelligenceTransport::complete(QStringLiteral("What is 2 + 2?"), instructions, temperature, provider, thinks);
    }
    // The error of a request that must fail; keys must never show in it.
    BrevastolError failure(const IntelligenceProvider &provider)
    {
        BrevastolError error = thrownError([&] { ask(provider); });
        for (const QString &key : {anthropicKey, openAIKey}) {
            EXPECT_FALSE(error.description().contains(key)) << error.description().toStdString();
            EXPECT_FALSE(error.englishMessage().contains(key));
        }
        return error;
    }

    CannedHttpServer server;
};

} // namespace

TEST_F(IntelligenceTransportTest, ProviderNamesTellTheServicesApart)
{
    const struct {
        IntelligenceProvider provider;
        const char *name;
    } cases[] = {
        {IntelligenceProvider::anthropic(QStringLiteral("k"), QStringLiteral("m")), "anthropic"},
        {IntelligenceProvider::openAICompatible(IntelligenceProvider::openAIBaseAddress(), QStringLiteral("k"),
                                                QStringLiteral("m")),
         "openai"},
        {IntelligenceProvider::openAICompatible(QStringLiteral("http://127.0.0.1:11434/v1"), std::nullopt,
                                                QStringLiteral("m")),
         "custom"},
        {IntelligenceProvider::openAICompatible(QStringLiteral("https://models.example.com/v1"), QStringLiteral("k"),
                                                QStringLiteral("m")),
         "custom"},
        {IntelligenceProvider::apple(), "apple"},
        {IntelligenceProvider(), "apple"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(entry.provider.name(), QLatin1String(entry.name));
    EXPECT_TRUE(IntelligenceProvider().isApple());
    EXPECT_TRUE(IntelligenceProvider::openAIBaseAddress().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(IntelligenceProvider::openAIBaseAddress().endsWith(QLatin1String("/v1")));
    EXPECT_EQ(IntelligenceTransport::transferTimeLimit(), 10s);
}

TEST_F(IntelligenceTransportTest, ChatCompletionRequestCarriesExactlyTheAskedMembers)
{
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("Four."))));
    EXPECT_EQ(ask(openAI(), QStringLiteral("Answer briefly."), 0.2), QStringLiteral("Four."));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/chat/completions");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("authorization"), "Bearer " + openAIKey.toUtf8());
    EXPECT_FALSE(request.hasHeader("x-api-key"));
    EXPECT_FALSE(request.hasHeader("cookie"));
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("gpt-test")},
        {QStringLiteral("messages"), QJsonArray{textMessage(QStringLiteral("system"), QStringLiteral("Answer briefly.")),
                                                textMessage(QStringLiteral("user"), QStringLiteral("What is 2 + 2?"))}},
        {QStringLiteral("temperature"), 0.2}};
    EXPECT_EQ(request.json(), expected);
}

TEST_F(IntelligenceTransportTest, ChatCompletionWithoutInstructionsOrTemperatureSendsOnlyTheUserMessage)
{
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("Four."))));
    ask(openAI());
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("gpt-test")},
        {QStringLiteral("messages"), QJsonArray{textMessage(QStringLiteral("user"), QStringLiteral("What is 2 + 2?"))}}};
    EXPECT_EQ(server.lastRequest().json(), expected);
}

TEST_F(IntelligenceTransportTest, EndpointLosesOneTrailingSlashBeforeThePath)
{
    const struct {
        const char *endpointPath;
        const char *requestPath;
    } cases[] = {
        {"/v1", "/v1/chat/completions"},
        {"/v1/", "/v1/chat/completions"},
        {"/v1//", "/v1//chat/completions"},
        {"", "/chat/completions"},
    };
    for (const auto &entry : cases) {
        server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("ok"))));
        ask(openAI(openAIKey, QString::fromUtf8(entry.endpointPath)));
        EXPECT_EQ(server.lastRequest().path, entry.requestPath) << entry.endpointPath;
    }
}

TEST_F(IntelligenceTransportTest, AuthorizationHeaderOnlyWithAKey)
{
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("ok"))));
    ask(openAI(std::nullopt));
    EXPECT_FALSE(server.lastRequest().hasHeader("authorization"));

    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("ok"))));
    ask(openAI(QString()));
    EXPECT_EQ(server.lastRequest().header("authorization"), "Bearer ");
}

TEST_F(IntelligenceTransportTest, AnthropicRequestHasItsHeadersAndNeverATemperature)
{
    server.enqueue(CannedAnswer::json(anthropicAnswer({block(QStringLiteral("text"), {{QStringLiteral("text"), QStringLiteral("Four.")}})})));
    EXPECT_EQ(ask(anthropic(), QStringLiteral("Answer briefly."), 0.7), QStringLiteral("Four."));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), anthropicKey.toUtf8());
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_FALSE(request.hasHeader("authorization"));
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("claude-test")},
        {QStringLiteral("max_tokens"), 8192},
        {QStringLiteral("system"), QStringLiteral("Answer briefly.")},
        {QStringLiteral("messages"), QJsonArray{textMessage(QStringLiteral("user"), QStringLiteral("What is 2 + 2?"))}}};
    EXPECT_EQ(request.json(), expected);
}

TEST_F(IntelligenceTransportTest, ThinkingIsSwitchedOffOnlyForAnthropicAndOnlyWhenAsked)
{
    const auto text = anthropicAnswer({block(QStringLiteral("text"), {{QStringLiteral("text"), QStringLiteral("ok")}})});
    server.enqueue(CannedAnswer::json(text));
    ask(anthropic(), std::nullopt, std::nullopt, true);
    EXPECT_FALSE(server.lastRequest().json().contains(QStringLiteral("thinking")));
    EXPECT_FALSE(server.lastRequest().json().contains(QStringLiteral("system")));

    server.enqueue(CannedAnswer::json(text));
    ask(anthropic(), std::nullopt, std::nullopt, false);
    EXPECT_EQ(server.lastRequest().json().value(QStringLiteral("thinking")),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}}));

    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("ok"))));
    ask(openAI(), std::nullopt, std::nullopt, true);
    const QJsonObject thinking = server.lastRequest().json();
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("ok"))));
    ask(openAI(), std::nullopt, std::nullopt, false);
    EXPECT_EQ(server.lastRequest().json(), thinking);
    EXPECT_FALSE(thinking.contains(QStringLiteral("thinking")));
    EXPECT_FALSE(thinking.contains(QStringLiteral("max_tokens")));
}

TEST_F(IntelligenceTransportTest, AnthropicAnswerShapes)
{
    server.enqueue(CannedAnswer::json(anthropicAnswer(
        {block(QStringLiteral("thinking"), {{QStringLiteral("thinking"), QStringLiteral("hmm")}}),
         block(QStringLiteral("text"), {{QStringLiteral("text"), QStringLiteral("Four.")}})})));
    EXPECT_EQ(ask(anthropic()), QStringLiteral("Four."));

    const struct {
        QJsonObject answer;
        QStringList arguments;
    } failures[] = {
        {anthropicAnswer({block(QStringLiteral("tool_use"), {{QStringLiteral("input"), QJsonObject()}})},
                         QStringLiteral("tool_use")),
         {QStringLiteral("tool_use"), QStringLiteral("tool_use")}},
        {anthropicAnswer({}, QJsonValue::Undefined), {QStringLiteral("no reason given"), QStringLiteral("nothing at all")}},
        {QJsonObject{{QStringLiteral("id"), QStringLiteral("msg")}},
         {QStringLiteral("no reason given"), QStringLiteral("nothing at all")}},
        {anthropicAnswer({block(QStringLiteral("thinking")), QJsonObject{{QStringLiteral("text"), QStringLiteral("untyped")}},
                          block(QStringLiteral("redacted_thinking"))},
                         QStringLiteral("max_tokens")),
         {QStringLiteral("max_tokens"), QStringLiteral("thinking, redacted_thinking")}},
        // A text block without a text does not let a later one stand in for it.
        {anthropicAnswer({block(QStringLiteral("text"), {{QStringLiteral("text"), 5}}),
                          block(QStringLiteral("text"), {{QStringLiteral("text"), QStringLiteral("late")}})}),
         {QStringLiteral("end_turn"), QStringLiteral("text, text")}},
    };
    for (const auto &entry : failures) {
        server.enqueue(CannedAnswer::json(entry.answer));
        const BrevastolError error = failure(anthropic());
        EXPECT_EQ(error.englishFormat(),
                  QStringLiteral("Anthropic answered with no text — it stopped because “%@” and sent %@."));
        EXPECT_EQ(error.arguments(), entry.arguments);
    }
}

TEST_F(IntelligenceTransportTest, ChatCompletionAnswerShapesItDoesNotKnow)
{
    const QJsonObject shapes[] = {
        {{QStringLiteral("choices"), QJsonArray()}},
        chatAnswer(QJsonValue::Null),
        chatAnswer(42),
        {{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("old style")}}}}},
        {{QStringLiteral("choices"), QStringLiteral("none")}},
        {},
    };
    for (const QJsonObject &shape : shapes) {
        server.enqueue(CannedAnswer::json(shape));
        EXPECT_EQ(failure(openAI()).englishFormat(),
                  QStringLiteral("The model service answered in a shape Brevastol does not know."));
    }
}

TEST_F(IntelligenceTransportTest, HttpErrorsCarryTheStatusAndADetail)
{
    QByteArray page = "<html><head><title>502 Bad Gateway</title></head><body>";
    while (page.size() < 400)
        page += "<p>The upstream server did not answer.</p>";
    // A two-byte character that straddles the 300-byte cut is dropped, not the whole detail.
    QByteArray straddling(299, 'x');
    straddling += "\xc3\xa9 and more";

    const struct {
        CannedAnswer answer;
        QString argument;
    } cases[] = {
        {CannedAnswer::json({{QStringLiteral("type"), QStringLiteral("error")},
                             {QStringLiteral("error"), QJsonObject{{QStringLiteral("type"), QStringLiteral("rate_limit_error")},
                                                                   {QStringLiteral("message"), QStringLiteral("Slow down.")}}}},
                            429),
         QStringLiteral("429: Slow down.")},
        {CannedAnswer::raw(500, QByteArray()), QStringLiteral("500.")},
        {CannedAnswer::raw(502, page), QStringLiteral("502: ") + QString::fromUtf8(page.left(300))},
        {CannedAnswer::json({{QStringLiteral("error"), QStringLiteral("just text")}}, 404),
         QStringLiteral("404: {\"error\":\"just text\"}")},
        {CannedAnswer::raw(503, QByteArray("\xff\xfe not text")), QStringLiteral("503.")},
        {CannedAnswer::raw(500, straddling), QStringLiteral("500: ") + QString(299, QLatin1Char('x'))},
        {CannedAnswer::json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("invalid x-api-key")}}}},
                            401),
         QStringLiteral("401: invalid x-api-key")},
    };
    for (const auto &entry : cases) {
        server.enqueue(entry.answer);
        const BrevastolError error = failure(anthropic());
        EXPECT_EQ(error.englishFormat(), QStringLiteral("The model service answered %@"));
        EXPECT_EQ(error.arguments(), QStringList{entry.argument});
    }
}

TEST_F(IntelligenceTransportTest, SuccessfulAnswersThatAreNotJsonObjects)
{
    const CannedAnswer answers[] = {
        CannedAnswer::raw(200, "[1, 2, 3]", "application/json"),
        CannedAnswer::raw(200, "Four.", "text/plain"),
        CannedAnswer::raw(200, "{\"choices\": [", "application/json"),
        CannedAnswer::raw(204, QByteArray(), "application/json"),
    };
    for (const CannedAnswer &answer : answers) {
        server.enqueue(answer);
        EXPECT_EQ(failure(openAI()).englishFormat(),
                  QStringLiteral("The model service answered with something that is not JSON."));
    }
}

TEST_F(IntelligenceTransportTest, UnusableAddressesAreRefusedBeforeAnyRequest)
{
    for (const char *endpoint : {"", "http://exa mple.com/v1", "http://[::1/v1"}) {
        const auto provider = IntelligenceProvider::openAICompatible(QString::fromUtf8(endpoint), openAIKey,
                                                                     QStringLiteral("m"));
        const BrevastolError error = failure(provider);
        EXPECT_EQ(error.englishFormat(), QStringLiteral("“%@” is not a usable address."));
        EXPECT_EQ(error.arguments(), QStringList{QString::fromUtf8(endpoint) + QStringLiteral("/chat/completions")});
    }
    IntelligenceTransport::setAnthropicAddress(QStringLiteral("https://exa mple.com/v1/messages"));
    EXPECT_EQ(failure(anthropic()).arguments(), QStringList{QStringLiteral("https://exa mple.com/v1/messages")});
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(IntelligenceTransportTest, TheOnDeviceModelIsNotReachedThroughTheTransport)
{
    const BrevastolError error = failure(IntelligenceProvider::apple());
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The on-device path is handled by IntelligenceAPI directly."));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(IntelligenceTransportTest, ABodyThatIsNotJsonIsRefusedBeforeAnyRequest)
{
    const BrevastolError error = thrownError([&] {
        ask(openAI(), std::nullopt, std::numeric_limits<double>::infinity());
    });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("A number that is not finite cannot be written as JSON."));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The caller waits responsively: the application's timers keep firing while a request
// that is never answered runs out its time.
TEST_F(IntelligenceTransportTest, SilenceEndsAfterTheTransferTimeLimitWhileTimersKeepFiring)
{
    IntelligenceTransport::setTransferTimeLimit(300ms);
    server.enqueue(CannedAnswer::of(CannedAnswer::Kind::silence));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    EXPECT_EQ(failure(openAI()).englishFormat(), QStringLiteral("The request timed out."));
    EXPECT_GT(ticks, 2);
    EXPECT_EQ(server.requests().size(), 1);
}

// The limit is one deadline for the whole request: an answer that keeps trickling in is
// not given more time for it.
TEST_F(IntelligenceTransportTest, AnAnswerThatTricklesPastTheDeadlineIsCutOff)
{
    IntelligenceTransport::setTransferTimeLimit(500ms);
    CannedAnswer answer = CannedAnswer::json(chatAnswer(QStringLiteral("Slowly, four.")));
    answer.kind = CannedAnswer::Kind::trickle;
    answer.pieces = 8;
    answer.pauseMilliseconds = 200;
    server.enqueue(answer);
    EXPECT_EQ(failure(openAI()).englishFormat(), QStringLiteral("The request timed out."));
}

TEST_F(IntelligenceTransportTest, ARequestEndsWhenTheWorkThatWaitsForItIsCancelled)
{
    server.enqueue(CannedAnswer::of(CannedAnswer::Kind::silence));
    const auto token = CancelToken::make(BrevastolError(QStringLiteral("Stopped by the person waiting.")));
    QTimer::singleShot(50, [token] { token->cancel(); });
    const CancelToken::Scope scope(token);
    EXPECT_EQ(failure(openAI()).englishMessage(), QStringLiteral("Stopped by the person waiting."));
}

TEST_F(IntelligenceTransportTest, CutAndRefusedConnectionsFail)
{
    server.enqueue(CannedAnswer::of(CannedAnswer::Kind::cutBody));
    const BrevastolError cut = failure(openAI());
    EXPECT_EQ(cut.englishFormat(), QStringLiteral("%@"));
    EXPECT_FALSE(cut.message().isEmpty());

    // The network layer sends a request again by itself when a fresh connection closes
    // before any answer, so every attempt meets a closing server.
    for (int attempt = 0; attempt < 5; ++attempt)
        server.enqueue(CannedAnswer::of(CannedAnswer::Kind::closeAtOnce));
    const BrevastolError closed = failure(anthropic());
    EXPECT_EQ(closed.englishFormat(), QStringLiteral("%@"));
    EXPECT_FALSE(closed.message().isEmpty());

    quint16 freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    const BrevastolError refused = failure(IntelligenceProvider::openAICompatible(
        QStringLiteral("http://127.0.0.1:%1/v1").arg(freePort), openAIKey, QStringLiteral("m")));
    EXPECT_EQ(refused.englishFormat(), QStringLiteral("%@"));
    EXPECT_FALSE(refused.message().isEmpty());
}

TEST_F(IntelligenceTransportTest, NothingIsKeptFromOneRequestToTheNext)
{
    CannedAnswer first = CannedAnswer::json(chatAnswer(QStringLiteral("one")));
    first.extraHeaders = {{"Set-Cookie", "session=abc; Path=/"}};
    server.enqueue(first);
    server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("two"))));
    EXPECT_EQ(ask(openAI()), QStringLiteral("one"));
    EXPECT_EQ(ask(openAI()), QStringLiteral("two"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests().at(1).hasHeader("cookie"));
}

TEST_F(IntelligenceTransportTest, SeveralThreadsMayAskAtOnce)
{
    constexpr int callers = 4;
    for (int index = 0; index < callers; ++index)
        server.enqueue(CannedAnswer::json(chatAnswer(QStringLiteral("same"))));
    std::vector<QString> answers(callers);
    std::vector<std::thread> threads;
    for (int index = 0; index < callers; ++index) {
        threads.emplace_back([&, index] {
            try {
                answers[static_cast<size_t>(index)] = ask(openAI());
            } catch (const BrevastolError &error) {
                answers[static_cast<size_t>(index)] = error.message();
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (const QString &answer : answers)
        EXPECT_EQ(answer, QStringLiteral("same"));
    EXPECT_EQ(server.requests().size(), callers);
}

TEST_F(IntelligenceTransportTest, ErrorSentencesAreShownInTheInterfaceLanguage)
{
    server.enqueue(CannedAnswer::raw(500, QByteArray()));
    const BrevastolError error = failure(openAI());
    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(error.message(), QStringLiteral("Der Modelldienst hat geantwortet: 500."));
}
