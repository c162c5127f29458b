#include "CannedHttpServer.h"
#include "ScriptingTestSupport.h"

#include "Scripting/Intelligence/IntelligenceAPI.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Support/RuntimeText.h"

#include <QJsonArray>

using namespace brevastol;
using namespace std::chrono_literals;
using brevastol::test::CannedAnswer;
using brevastol::test::CannedHttpServer;
using brevastol::test::thrownError;

namespace {

const QString onDeviceText = QStringLiteral("this computer does not support the on-device model");
const QString key = QStringLiteral("sk-secret-of-the-script");

CannedAnswer chatText(const QString &text)
{
    return CannedAnswer::json(
        {{QStringLiteral("choices"),
          QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), text}}}}}}});
}

class IntelligenceAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IntelligenceTransport::setTransferTimeLimit(10s);
        IntelligenceTransport::setAnthropicAddress(server.address() + QStringLiteral("/v1/messages"));
        api->install(context);
    }
    void TearDown() override
    {
        IntelligenceTransport::setTransferTimeLimit(120s);
        IntelligenceTransport::resetAnthropicAddress();
        RuntimeText::use(RuntimeText::Language::english);
    }

    QVariant run(const QString &script) { return context.evaluate(script, QStringLiteral("app/ai.js")).toVariant(); }
    // The message of the error a script statement throws, caught in the script itself.
    QString scriptError(const QString &statement)
    {
        const QVariant message = run(QStringLiteral("(() => { try { %1; return 'no error'; } catch (e) { return e.message; } })()")
                                         .arg(statement));
        EXPECT_FALSE(message.toString().contains(key)) << message.toString().toStdString();
        return message.toString();
    }
    void useCustom()
    {
        run(QStringLiteral("ai.use('custom', { endpoint: '%1/v1', model: 'local-model' })").arg(server.address()));
    }

    CannedHttpServer server;
    ScriptContext context;
    std::unique_ptr<IntelligenceAPI> api = std::make_unique<IntelligenceAPI>();
};

} // namespace

TEST_F(IntelligenceAPITest, AFreshContextAsksTheOnDeviceModelWhichThisSystemLacks)
{
    EXPECT_TRUE(api->provider().isApple());
    EXPECT_EQ(run(QStringLiteral("ai.isAvailable()")), QVariant(false));
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(onDeviceText));
    EXPECT_EQ(scriptError(QStringLiteral("ai.ask('Hello?')")),
              QStringLiteral("The on-device model is not available on this computer."));
    EXPECT_EQ(scriptError(QStringLiteral("ai.extract('Meier', { name: 'text' })")),
              QStringLiteral("The on-device model is not available on this computer."));
    EXPECT_EQ(scriptError(QStringLiteral("ai.classify('Hello', ['a', 'b'])")),
              QStringLiteral("The on-device model is not available on this computer."));
}

TEST_F(IntelligenceAPITest, TheAiObjectIsAFrozenGlobalWithoutEnumerableMembers)
{
    EXPECT_EQ(run(QStringLiteral("Object.isFrozen(ai)")), QVariant(true));
    EXPECT_EQ(run(QStringLiteral("Object.keys(ai).length")), QVariant(0.0));
    EXPECT_EQ(run(QStringLiteral("['use','isAvailable','availability','ask','extract','classify']"
                                 ".every(name => typeof ai[name] === 'function')")),
              QVariant(true));
    run(QStringLiteral("ai.ask = () => 'replaced'; __aiAvailability = () => 'replaced';"));
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(onDeviceText));
    EXPECT_NE(run(QStringLiteral("String(ai.ask)")), QVariant(QStringLiteral("() => 'replaced'")));
    EXPECT_EQ(IntelligenceAPI::preludeSourceName(), QStringLiteral("brevastolAI.js"));
}

TEST_F(IntelligenceAPITest, AvailabilityTextsOfTheOnDeviceModel)
{
    using Kind = OnDeviceModel::AvailabilityKind;
    const struct {
        OnDeviceModel::Availability availability;
        const char *text;
    } cases[] = {
        {{Kind::available, {}}, "available"},
        {{Kind::deviceNotEligible, {}}, "this computer does not support the on-device model"},
        {{Kind::switchedOff, {}}, "the on-device model is switched off in the system settings"},
        {{Kind::modelNotReady, {}}, "the model is still being downloaded — try again later"},
        {{Kind::other, QStringLiteral("lowPower")}, "unavailable (lowPower)"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(IntelligenceAPI::availabilityText(entry.availability), QString::fromUtf8(entry.text));
    EXPECT_EQ(OnDeviceModel::system()->availability().kind, Kind::deviceNotEligible);
}

TEST_F(IntelligenceAPITest, ChoosingAHostedServiceMakesItAvailableWithoutAnyCheck)
{
    run(QStringLiteral("ai.use('anthropic', { key: '%1', model: 'claude-sonnet-4-5' })").arg(key));
    EXPECT_EQ(api->provider(), IntelligenceProvider::anthropic(key, QStringLiteral("claude-sonnet-4-5")));
    EXPECT_EQ(run(QStringLiteral("ai.isAvailable()")), QVariant(true));
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(QStringLiteral("available")));
    EXPECT_TRUE(server.requests().isEmpty());

    run(QStringLiteral("ai.use('openai', { key: '%1', model: 'gpt-test', endpoint: 'http://ignored' })").arg(key));
    EXPECT_EQ(api->provider(),
              IntelligenceProvider::openAICompatible(IntelligenceProvider::openAIBaseAddress(), key, QStringLiteral("gpt-test")));
    EXPECT_EQ(api->provider().name(), QStringLiteral("openai"));

    run(QStringLiteral("ai.use('custom', { endpoint: 'http://127.0.0.1:1/v1', model: 'm', key: '' })"));
    EXPECT_EQ(api->provider(),
              IntelligenceProvider::openAICompatible(QStringLiteral("http://127.0.0.1:1/v1"), QString(), QStringLiteral("m")));
    run(QStringLiteral("ai.use('custom', { endpoint: 'http://127.0.0.1:1/v1', model: 'm', key: 7 })"));
    EXPECT_EQ(api->provider(),
              IntelligenceProvider::openAICompatible(QStringLiteral("http://127.0.0.1:1/v1"), std::nullopt, QStringLiteral("m")));

    run(QStringLiteral("ai.use('apple', 'options are ignored')"));
    EXPECT_TRUE(api->provider().isApple());
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(onDeviceText));
}

TEST_F(IntelligenceAPITest, AFailedChoiceKeepsThePreviousProvider)
{
    const QString anthropicMessage = QStringLiteral(
        "ai.use(\"anthropic\", …) needs { key, model } — for example { key: security.loadSecret(\"aiKey\"), model: "
        "\"claude-sonnet-4-5\" }.");
    const QString openAIMessage = QStringLiteral("ai.use(\"openai\", …) needs { key, model }.");
    const QString customMessage = QStringLiteral(
        "ai.use(\"custom\", …) needs { endpoint, model } — any OpenAI-compatible service, a key only if it wants one.");
    const auto unknown = [](const QString &word) {
        return QStringLiteral("ai.use knows \"apple\", \"anthropic\", \"openai\" and \"custom\" — not “%1”.").arg(word);
    };
    const struct {
        const char *statement;
        QString message;
    } cases[] = {
        {"ai.use('Apple')", unknown(QStringLiteral("Apple"))},
        {"ai.use()", unknown(QStringLiteral("undefined"))},
        {"ai.use('claude', { key: 'k', model: 'm' })", unknown(QStringLiteral("claude"))},
        {"ai.use('anthropic')", anthropicMessage},
        {"ai.use('anthropic', { key: 'sk-secret-of-the-script' })", anthropicMessage},
        {"ai.use('anthropic', { key: '', model: 'm' })", anthropicMessage},
        {"ai.use('anthropic', 'sk-secret-of-the-script')", anthropicMessage},
        {"ai.use('openai', { key: 'sk-secret-of-the-script' })", openAIMessage},
        {"ai.use('openai', { key: 'sk-secret-of-the-script', model: 5 })", openAIMessage},
        {"ai.use('custom', { model: 'm' })", customMessage},
        {"ai.use('custom', { endpoint: 'http://x', model: '' })", customMessage},
        {"ai.use('custom', null)", customMessage},
    };
    const IntelligenceProvider before = IntelligenceProvider::anthropic(QStringLiteral("old"), QStringLiteral("model"));
    api->setProvider(before);
    for (const auto &entry : cases) {
        EXPECT_EQ(scriptError(QString::fromUtf8(entry.statement)), entry.message) << entry.statement;
        EXPECT_EQ(api->provider(), before) << entry.statement;
    }
}

TEST_F(IntelligenceAPITest, AskReachesAnthropicWithoutTemperatureOrThinking)
{
    run(QStringLiteral("ai.use('anthropic', { key: '%1', model: 'claude-test' })").arg(key));
    server.enqueue(CannedAnswer::json(
        {{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                            {QStringLiteral("text"), QStringLiteral("Bonjour.")}}}}}));
    EXPECT_EQ(run(QStringLiteral("ai.ask('Say hello in French.', { instructions: 'Be brief.', temperature: 0.2 })")),
              QVariant(QStringLiteral("Bonjour.")));
    const QJsonObject body = server.lastRequest().json();
    EXPECT_EQ(server.lastRequest().header("x-api-key"), key.toUtf8());
    EXPECT_FALSE(body.contains(QStringLiteral("temperature")));
    EXPECT_FALSE(body.contains(QStringLiteral("thinking")));
    EXPECT_EQ(body.value(QStringLiteral("system")), QStringLiteral("Be brief."));
}

TEST_F(IntelligenceAPITest, AskReachesACustomServiceWithItsOptions)
{
    useCustom();
    server.enqueue(chatText(QStringLiteral("42")));
    EXPECT_EQ(run(QStringLiteral("ai.ask(6 * 7, { temperature: 0.2, instructions: 12, other: true })")),
              QVariant(QStringLiteral("42")));
    const auto request = server.lastRequest();
    EXPECT_FALSE(request.hasHeader("authorization"));
    EXPECT_EQ(request.path, "/v1/chat/completions");
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("local-model")},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("42")}}}},
        {QStringLiteral("temperature"), 0.2}};
    EXPECT_EQ(request.json(), expected);

    server.enqueue(chatText(QStringLiteral("plain")));
    EXPECT_EQ(run(QStringLiteral("ai.ask('q', { temperature: '0.9' })")), QVariant(QStringLiteral("plain")));
    EXPECT_FALSE(server.lastRequest().json().contains(QStringLiteral("temperature")));
}

TEST_F(IntelligenceAPITest, HostedFailuresReachTheScriptAsCatchableErrors)
{
    run(QStringLiteral("ai.use('anthropic', { key: '%1', model: 'claude-test' })").arg(key));
    server.enqueue(CannedAnswer::json(
        {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("invalid x-api-key")}}}}, 401));
    EXPECT_EQ(scriptError(QStringLiteral("ai.ask('Hello?')")), QStringLiteral("The model service answered 401: invalid x-api-key"));

    server.enqueue(CannedAnswer::raw(500, QByteArray()));
    const BrevastolError uncaught = thrownError([&] { run(QStringLiteral("ai.ask('Hello?')")); });
    EXPECT_EQ(uncaught.message(), QStringLiteral("The model service answered 500."));
    // The stack leads from the forwarding prelude back to the script that asked.
    EXPECT_TRUE(uncaught.technicalDetail().value_or(QString()).contains(QLatin1String("app/ai.js")));

    RuntimeText::use(RuntimeText::Language::german);
    server.enqueue(CannedAnswer::raw(500, QByteArray()));
    EXPECT_EQ(scriptError(QStringLiteral("ai.ask('Hallo?')")), QStringLiteral("Der Modelldienst hat geantwortet: 500."));
    EXPECT_EQ(scriptError(QStringLiteral("ai.use('x')")),
              QStringLiteral("ai.use kennt \"apple\", \"anthropic\", \"openai\" und \"custom\" – nicht „x“."));
}

TEST_F(IntelligenceAPITest, ExtractChecksItsFieldsBeforeAskingAnything)
{
    const QString fieldsMessage = QStringLiteral(
        "ai.extract needs the fields as an object, for example { name: \"text\", betrag: \"number\", bezahlt: "
        "\"boolean\" }.");
    const auto typesMessage = [](const char *field, const char *word) {
        return QStringLiteral("ai.extract knows the types \"text\", \"number\" and \"boolean\" — “%1” was given “%2”.")
            .arg(QString::fromUtf8(field), QString::fromUtf8(word));
    };
    useCustom();
    const struct {
        const char *statement;
        QString message;
    } cases[] = {
        {"ai.extract('t', {})", fieldsMessage},
        {"ai.extract('t')", fieldsMessage},
        {"ai.extract('t', null)", fieldsMessage},
        {"ai.extract('t', 'name')", fieldsMessage},
        {"ai.extract('t', ['text'])", fieldsMessage},
        {"ai.extract('t', { amount: 5 })", fieldsMessage},
        {"ai.extract('t', { name: 'text', amount: 5 })", fieldsMessage},
        {"ai.extract('t', { name: 'text', due: 'date' })", typesMessage("due", "date")},
        {"ai.extract('t', { name: 'Text' })", typesMessage("name", "Text")},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(scriptError(QString::fromUtf8(entry.statement)), entry.message) << entry.statement;
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(IntelligenceAPITest, ExtractSendsFieldsSortedByNameAndAnswersPlainValues)
{
    useCustom();
    server.enqueue(chatText(QStringLiteral(R"({"b": 12.5, "a": "Meier", "c": true, "d": "dropped"})")));
    EXPECT_EQ(run(QStringLiteral("const found = ai.extract('Meier paid 12.50', { c: 'boolean', b: 'number', a: 'text' });"
                                 "[typeof found.a, typeof found.b, typeof found.c, Object.keys(found).sort().join()]"
                                 ".join(' ')")),
              QVariant(QStringLiteral("string number boolean a,b,c")));
    const QJsonObject schema = server.lastRequest()
                                   .json()
                                   .value(QStringLiteral("response_format"))
                                   .toObject()
                                   .value(QStringLiteral("json_schema"))
                                   .toObject()
                                   .value(QStringLiteral("schema"))
                                   .toObject();
    EXPECT_EQ(schema.value(QStringLiteral("required")),
              (QJsonArray{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(run(QStringLiteral("found.b")), QVariant(12.5));
}

TEST_F(IntelligenceAPITest, ClassifyNeedsTwoTextLabelsAndAnswersOneOfThem)
{
    const QString labelsMessage
        = QStringLiteral("ai.classify needs at least two labels, for example [\"Beschwerde\", \"Bestellung\"].");
    useCustom();
    for (const char *statement : {"ai.classify('t', ['only'])", "ai.classify('t', 'Order')", "ai.classify('t')",
                                  "ai.classify('t', ['Order', 2])", "ai.classify('t', [])",
                                  "ai.classify('t', { 0: 'a', 1: 'b', length: 2 })"}) {
        EXPECT_EQ(scriptError(QString::fromUtf8(statement)), labelsMessage) << statement;
    }
    EXPECT_TRUE(server.requests().isEmpty());

    server.enqueue(chatText(QStringLiteral(R"({"category": "Order"})")));
    EXPECT_EQ(run(QStringLiteral("ai.classify('Two boxes, please.', ['Complaint', 'Order'])")),
              QVariant(QStringLiteral("Order")));
}

TEST_F(IntelligenceAPITest, OnceTheChoiceIsGoneTheHooksDoNothing)
{
    run(QStringLiteral("ai.use('anthropic', { key: 'k', model: 'm' })"));
    api.reset();
    EXPECT_EQ(run(QStringLiteral("ai.use('nonsense'); ai.ask('q')")), QVariant::fromValue(nullptr));
    EXPECT_EQ(run(QStringLiteral("ai.extract('t', { a: 'text' })")), QVariant::fromValue(nullptr));
    EXPECT_EQ(run(QStringLiteral("ai.classify('t', ['a', 'b'])")), QVariant::fromValue(nullptr));
    EXPECT_EQ(run(QStringLiteral("ai.isAvailable()")), QVariant(false));
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(onDeviceText));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(IntelligenceAPITest, EachContextKeepsItsOwnChoice)
{
    ScriptContext other;
    IntelligenceAPI otherAPI;
    otherAPI.install(other);
    run(QStringLiteral("ai.use('anthropic', { key: 'k', model: 'm' })"));
    EXPECT_EQ(other.evaluate(QStringLiteral("ai.availability()"), QStringLiteral("other.js")).toText(), onDeviceText);
    EXPECT_EQ(run(QStringLiteral("ai.availability()")), QVariant(QStringLiteral("available")));
}
