#include "CannedHttpServer.h"
#include "ScriptingTestSupport.h"

#include "Scripting/Intelligence/IntelligenceProvider.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"

#include <QJsonArray>

using namespace brevastol;
using namespace std::chrono_literals;
using brevastol::test::CannedAnswer;
using brevastol::test::CannedHttpServer;
using brevastol::test::thrownError;
using Fields = IntelligenceTransport::FieldList;

namespace {

const QString invoiceText = QStringLiteral("Invoice from Meier, 120.50 EUR, paid on 3 May.");
const QString extractInstructions = QStringLiteral("Read the text and fill in exactly the requested fields.");
const QString classifyInstructions = QStringLiteral("Classify the text into exactly one of the offered categories.");
const QString extractFailure = QStringLiteral(
    "The model failed twice to answer with the requested fields — nothing was handed over, because a half-shaped "
    "answer is worse than none.");

// A chat-completions answer whose text is the object as JSON.
CannedAnswer chatJson(const QJsonObject &object)
{
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return CannedAnswer::json({{QStringLiteral("choices"),
                                QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                        QJsonObject{{QStringLiteral("content"), text}}}}}}});
}

CannedAnswer toolAnswer(const QJsonValue &input)
{
    return CannedAnswer::json(
        {{QStringLiteral("stop_reason"), QStringLiteral("tool_use")},
         {QStringLiteral("content"),
          QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("Here.")}},
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("tool_use")},
                                 {QStringLiteral("name"), QStringLiteral("deliver")},
                                 {QStringLiteral("input"), input}}}}});
}

// The user message of a request in either protocol.
QString promptOf(const test::ReceivedRequest &request)
{
    const QJsonArray messages = request.json().value(QStringLiteral("messages")).toArray();
    return messages.last().toObject().value(QStringLiteral("content")).toString();
}

const Fields invoiceFields{{QStringLiteral("amount"), QStringLiteral("number")},
                           {QStringLiteral("name"), QStringLiteral("text")},
                           {QStringLiteral("paid"), QStringLiteral("boolean")}};

class StructuredAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IntelligenceTransport::setTransferTimeLimit(10s);
        IntelligenceTransport::setAnthropicAddress(server.address() + QStringLiteral("/v1/messages"));
    }
    void TearDown() override
    {
        IntelligenceTransport::setTransferTimeLimit(120s);
        IntelligenceTransport::resetAnthropicAddress();
    }

    IntelligenceProvider anthropic() const
    {
        return IntelligenceProvider::anthropic(QStringLiteral("sk-ant-key"), QStringLiteral("claude-test"));
    }
    IntelligenceProvider openAI() const
    {
        return IntelligenceProvider::openAICompatible(server.address() + QStringLiteral("/v1/"), QStringLiteral("sk-key"),
                                                      QStringLiteral("gpt-test"));
    }

    CannedHttpServer server;
};

} // namespace

TEST_F(StructuredAnswerTest, FieldSchemaTypesAndOrder)
{
    const Fields fields{{QStringLiteral("name"), QStringLiteral("text")},
                        {QStringLiteral("amount"), QStringLiteral("number")},
                        {QStringLiteral("paid"), QStringLiteral("boolean")},
                        {QStringLiteral("due"), QStringLiteral("date")}};
    const QJsonObject expected{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("name"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
                     {QStringLiteral("amount"), QJsonObject{{QStringLiteral("type"), QStringLiteral("number")}}},
                     {QStringLiteral("paid"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
                     {QStringLiteral("due"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}}},
        {QStringLiteral("required"),
         QJsonArray{QStringLiteral("name"), QStringLiteral("amount"), QStringLiteral("paid"), QStringLiteral("due")}},
        {QStringLiteral("additionalProperties"), false}};
    EXPECT_EQ(IntelligenceTransport::jsonSchema(fields), expected);

    const QJsonObject twice = IntelligenceTransport::jsonSchema(
        {{QStringLiteral("x"), QStringLiteral("text")}, {QStringLiteral("x"), QStringLiteral("number")}});
    EXPECT_EQ(twice.value(QStringLiteral("properties")),
              (QJsonObject{{QStringLiteral("x"), QJsonObject{{QStringLiteral("type"), QStringLiteral("number")}}}}));
    EXPECT_EQ(twice.value(QStringLiteral("required")), (QJsonArray{QStringLiteral("x"), QStringLiteral("x")}));
}

TEST_F(StructuredAnswerTest, ValidationKeepsOnlyRequestedFieldsOfTheRequestedKinds)
{
    const QJsonObject complete{{QStringLiteral("amount"), 120.5},
                               {QStringLiteral("name"), QStringLiteral("Meier")},
                               {QStringLiteral("paid"), true},
                               {QStringLiteral("currency"), QStringLiteral("EUR")}};
    const auto accepted = IntelligenceTransport::validate(complete, invoiceFields);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(*accepted, (QJsonObject{{QStringLiteral("amount"), 120.5},
                                     {QStringLiteral("name"), QStringLiteral("Meier")},
                                     {QStringLiteral("paid"), true}}));

    const struct {
        const char *field;
        QJsonValue value;
    } misfits[] = {
        {"amount", QStringLiteral("120.50")}, {"amount", QJsonValue::Null}, {"amount", true},
        {"paid", 1},                           {"paid", QStringLiteral("yes")}, {"name", 7},
        {"name", QJsonArray{QStringLiteral("Meier")}},
    };
    for (const auto &misfit : misfits) {
        QJsonObject answer = complete;
        answer.insert(QString::fromUtf8(misfit.field), misfit.value);
        EXPECT_FALSE(IntelligenceTransport::validate(answer, invoiceFields)) << misfit.field;
    }
    QJsonObject missing = complete;
    missing.remove(QStringLiteral("paid"));
    EXPECT_FALSE(IntelligenceTransport::validate(missing, invoiceFields));
}

TEST_F(StructuredAnswerTest, ExtractAsksChatCompletionsForTheSchemaAndRetriesOnceOnAMisfit)
{
    server.enqueue(chatJson({{QStringLiteral("amount"), QStringLiteral("120.50")},
                             {QStringLiteral("name"), QStringLiteral("Meier")},
                             {QStringLiteral("paid"), true}}));
    server.enqueue(chatJson({{QStringLiteral("amount"), 120.5},
                             {QStringLiteral("name"), QStringLiteral("Meier")},
                             {QStringLiteral("paid"), true},
                             {QStringLiteral("note"), QStringLiteral("extra")}}));
    const QJsonObject result = IntelligenceTransport::extract(invoiceText, invoiceFields, openAI());
    EXPECT_EQ(result, (QJsonObject{{QStringLiteral("amount"), 120.5},
                                  {QStringLiteral("name"), QStringLiteral("Meier")},
                                  {QStringLiteral("paid"), true}}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/v1/chat/completions");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer sk-key");
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("gpt-test")},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), extractInstructions}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), invoiceText}}}},
        {QStringLiteral("response_format"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("json_schema")},
                     {QStringLiteral("json_schema"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("extract")},
                                  {QStringLiteral("strict"), true},
                                  {QStringLiteral("schema"), IntelligenceTransport::jsonSchema(invoiceFields)}}}}}};
    EXPECT_EQ(requests[0].json(), expected);
    EXPECT_EQ(promptOf(requests[1]),
              invoiceText
                  + QStringLiteral("\n\nYour previous answer was invalid: it did not contain every requested field with "
                                   "the requested type. Answer again."));
    QJsonObject second = requests[1].json();
    QJsonObject first = requests[0].json();
    second.remove(QStringLiteral("messages"));
    first.remove(QStringLiteral("messages"));
    EXPECT_EQ(second, first);
}

TEST_F(StructuredAnswerTest, ExtractHandsOverNothingAfterTwoMisfits)
{
    server.enqueue(chatJson({{QStringLiteral("name"), QStringLiteral("Meier")}}));
    server.enqueue(chatJson({{QStringLiteral("amount"), QStringLiteral("120.50")},
                             {QStringLiteral("name"), QStringLiteral("Meier")},
                             {QStringLiteral("paid"), true}}));
    const BrevastolError error
        = thrownError([&] { IntelligenceTransport::extract(invoiceText, invoiceFields, openAI()); });
    EXPECT_EQ(error.englishFormat(), extractFailure);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(StructuredAnswerTest, FailuresOtherThanAMisfitAreNeverRetried)
{
    const struct {
        CannedAnswer answer;
        bool anthropic;
        const char *format;
    } cases[] = {
        {CannedAnswer::json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("bad key")}}}}, 401),
         false, "The model service answered %@"},
        {CannedAnswer::json({{QStringLiteral("choices"),
                              QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                      QJsonObject{{QStringLiteral("content"), QStringLiteral("Meier, 120.50")}}}}}}}),
         false, "The model was asked for JSON and answered with something else."},
        {CannedAnswer::json({{QStringLiteral("choices"),
                              QJsonArray{QJsonObject{{QStringLiteral("message"),
                                                      QJsonObject{{QStringLiteral("content"), QStringLiteral("[1]")}}}}}}}),
         false, "The model was asked for JSON and answered with something else."},
        {CannedAnswer::json({{QStringLiteral("choices"), QJsonArray()}}), false,
         "The model service answered in a shape Brevastol does not know."},
        {CannedAnswer::json({{QStringLiteral("content"),
                              QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                     {QStringLiteral("text"), QStringLiteral("{}")}}}}}),
         true, "Anthropic answered in a shape Brevastol does not know."},
        {toolAnswer(QStringLiteral("not an object")), true, "Anthropic answered in a shape Brevastol does not know."},
        {CannedAnswer::json({{QStringLiteral("id"), QStringLiteral("msg")}}), true,
         "Anthropic answered in a shape Brevastol does not know."},
        {CannedAnswer::json({{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("bad key")}}}}, 401),
         true, "The model service answered %@"},
    };
    for (const auto &entry : cases) {
        const auto before = server.requests().size();
        server.enqueue(entry.answer);
        const auto provider = entry.anthropic ? anthropic() : openAI();
        const BrevastolError extractError
            = thrownError([&] { IntelligenceTransport::extract(invoiceText, invoiceFields, provider); });
        EXPECT_EQ(extractError.englishFormat(), QString::fromUtf8(entry.format));
        server.enqueue(entry.answer);
        const BrevastolError classifyError = thrownError([&] {
            IntelligenceTransport::classify(invoiceText, {QStringLiteral("Invoice"), QStringLiteral("Order")}, provider);
        });
        EXPECT_EQ(classifyError.englishFormat(), QString::fromUtf8(entry.format));
        EXPECT_EQ(server.requests().size(), before + 2) << entry.format;
    }
}

TEST_F(StructuredAnswerTest, AnthropicStructuredRequestUsesTheDeliverTool)
{
    server.enqueue(toolAnswer(QJsonObject{{QStringLiteral("amount"), 3}, {QStringLiteral("name"), QStringLiteral("Meier")},
                                          {QStringLiteral("paid"), false}}));
    const QJsonObject result = IntelligenceTransport::extract(invoiceText, invoiceFields, anthropic());
    EXPECT_EQ(result.value(QStringLiteral("amount")), QJsonValue(3.0));
    EXPECT_EQ(result.value(QStringLiteral("paid")), QJsonValue(false));

    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant-key");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("claude-test")},
        {QStringLiteral("max_tokens"), 2048},
        {QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}}},
        {QStringLiteral("system"), extractInstructions},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), invoiceText}}}},
        {QStringLiteral("tools"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("deliver")},
                                {QStringLiteral("description"), QStringLiteral("Deliver the structured answer.")},
                                {QStringLiteral("input_schema"), IntelligenceTransport::jsonSchema(invoiceFields)}}}},
        {QStringLiteral("tool_choice"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("tool")}, {QStringLiteral("name"), QStringLiteral("deliver")}}}};
    EXPECT_EQ(request.json(), expected);
    EXPECT_FALSE(request.body.contains("\"extract\""));
}

TEST_F(StructuredAnswerTest, ClassifyRetriesNamingEveryLabelAndCountsLetterCase)
{
    const QStringList labels{QStringLiteral("Complaint"), QStringLiteral("Order"), QStringLiteral("Question")};
    server.enqueue(toolAnswer(QJsonObject{{QStringLiteral("category"), QStringLiteral("order")}}));
    server.enqueue(toolAnswer(QJsonObject{{QStringLiteral("category"), QStringLiteral("Order")}}));
    EXPECT_EQ(IntelligenceTransport::classify(QStringLiteral("Two boxes, please."), labels, anthropic()),
              QStringLiteral("Order"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("category"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("enum"), QJsonArray::fromStringList(labels)}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("category")}},
        {QStringLiteral("additionalProperties"), false}};
    const QJsonObject first = requests[0].json();
    EXPECT_EQ(first.value(QStringLiteral("tools")).toArray().at(0).toObject().value(QStringLiteral("input_schema")), schema);
    EXPECT_EQ(first.value(QStringLiteral("system")), classifyInstructions);
    EXPECT_EQ(first.value(QStringLiteral("max_tokens")), 2048);
    EXPECT_FALSE(requests[0].body.contains("classification"));
    EXPECT_EQ(promptOf(requests[1]),
              QStringLiteral("Two boxes, please.\n\nYour previous answer was invalid: the category was not one of: "
                             "Complaint, Order, Question. Answer again."));
}

TEST_F(StructuredAnswerTest, ClassifyWithoutACategoryIsRetriedOnceThenFails)
{
    const QStringList labels{QStringLiteral("Complaint"), QStringLiteral("Order")};
    server.enqueue(chatJson({{QStringLiteral("label"), QStringLiteral("Order")}}));
    server.enqueue(chatJson({{QStringLiteral("category"), QStringLiteral("Refund")}}));
    const BrevastolError error
        = thrownError([&] { IntelligenceTransport::classify(QStringLiteral("Money back!"), labels, openAI()); });
    EXPECT_EQ(error.englishFormat(), QStringLiteral("The model failed twice to pick one of the offered categories."));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject format = requests[0].json().value(QStringLiteral("response_format")).toObject();
    EXPECT_EQ(format.value(QStringLiteral("json_schema")).toObject().value(QStringLiteral("name")),
              QStringLiteral("classification"));
    EXPECT_FALSE(requests[0].json().contains(QStringLiteral("temperature")));
    EXPECT_FALSE(requests[0].json().contains(QStringLiteral("max_tokens")));
}

TEST_F(StructuredAnswerTest, TheOnDeviceModelIsRefused)
{
    const char *format = "The on-device path is handled by IntelligenceAPI directly.";
    EXPECT_EQ(thrownError([&] {
                  IntelligenceTransport::extract(invoiceText, invoiceFields, IntelligenceProvider::apple());
              }).englishFormat(),
              QString::fromUtf8(format));
    EXPECT_EQ(thrownError([&] {
                  IntelligenceTransport::classify(invoiceText, {QStringLiteral("a"), QStringLiteral("b")},
                                                  IntelligenceProvider::apple());
              }).englishFormat(),
              QString::fromUtf8(format));
    EXPECT_TRUE(server.requests().isEmpty());
}
