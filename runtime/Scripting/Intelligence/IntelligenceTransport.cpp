/*
 * Turns a prompt, a field list or a set of labels into one HTTPS-style JSON exchange with a hosted
 * model and reads the answer back as text, typed values or a label. complete() makes a single
 * request; extract() and classify() go through structured(), check what comes back and ask a
 * second time if it does not fit. All of them build a body for the provider at hand and hand it to
 * post(), which checks the address, encodes, sends and turns error statuses into exceptions.
 * Beneath it, send() runs the request on a worker thread and shares a small locked state with the
 * waiting caller. The only state that outlives a call is the time limit and the replaceable
 * Anthropic address.
 */
#include "Scripting/Intelligence/IntelligenceTransport.h"

#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"
#include "Support/JsonWriter.h"
#include "Support/ResponsiveWait.h"
#include "Support/RuntimeText.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>

namespace brevastol::IntelligenceTransport {

namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

constexpr auto defaultTransferTimeLimit = std::chrono::milliseconds(120'000);
// Held as a bare millisecond count so that it can be atomic. send() reads it once at its start, so
// a change affects later requests and not those already under way.
std::atomic<long long> transferTimeLimitMilliseconds{defaultTransferTimeLimit.count()};

const QString &defaultAnthropicAddress()
{
    static const QString address = QStringLiteral("https://api.anthropic.com/v1/messages");
    return address;
}

// Guards replacedAnthropicAddress, since a QString must not be read while another thread assigns
// it. An empty replacement means the default address applies.
QMutex addressLock;
QString replacedAnthropicAddress;

// Sent to Anthropic as max_tokens, the ceiling on the length of one answer. Requests to
// OpenAI-compatible services carry no such ceiling.
constexpr int plainAnthropicTokenLimit = 8192;
constexpr int structuredAnthropicTokenLimit = 2048;
constexpr qsizetype errorDetailBytes = 300;

const QString extractInstructions = QStringLiteral("Read the text and fill in exactly the requested fields.");
const QString classifyInstructions = QStringLiteral("Classify the text into exactly one of the offered categories.");

// What came back from one request: an HTTP status with its body, or the failure.
struct Exchange {
    // Must be looked at first: while it is set, status and body mean nothing.
    std::optional<BrevastolError> failure;
    int status = 0;
    QByteArray body;
};

// Network-layer, proxy and protocol failures; every other error code of a reply is an
// HTTP answer (a 404, a 500) whose status and body the caller reads itself.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers these errors in blocks: connection and proxy errors lie below ContentAccessDenied
    // (201) and protocol errors run from 301 to 399. ContentNotFoundError (203) and
    // InternalServerError (401) therefore give false. NoError is 0 and would give true, so a
    // caller has to rule it out beforehand.
    return error < QNetworkReply::ContentAccessDenied
        || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure);
}

// Sends one POST and waits for its outcome. The request lives entirely on a worker thread
// with its own event loop, so several callers never share a connection, cache or cookie.
// The caller waits responsively (ResponsiveWait): on the main thread windows keep drawing
// and timers keep firing; the wait ends at the overall time limit or when a token in scope
// (the running script's, say) is cancelled, and the request is then aborted.
Exchange send(const QUrl &url, const Headers &headers, const QByteArray &payload)
{
    // What the caller and the worker both touch. The mutex covers all the other members, and each
    // side holds a shared pointer to the whole.
    struct Shared {
        std::mutex mutex;
        Exchange outcome;
        // The running request, while the worker has one; only its own thread touches it.
        QPointer<QNetworkReply> reply;
        // Set by a caller that has given up. It covers the moment when the worker has not yet
        // published its reply and there is nothing to abort.
        bool abandoned = false;
    };
    const auto shared = std::make_shared<Shared>();
    shared->outcome.failure = BrevastolError(QStringLiteral("The request produced no answer."));
    // The worker captures this object by reference, so it has to outlive the thread. That is why
    // the thread is joined on the finished path as well as on the abandoned one.
    ResponsiveWait wait(transferTimeLimit());

    std::unique_ptr<QThread> worker(QThread::create([shared, &wait, url, headers, payload] {
        // Created inside the thread function because a network access manager and its replies may
        // be used only from the thread they belong to.
        QNetworkAccessManager manager;
        // A key sent in a header must never follow a redirect to another host.
        manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        QNetworkRequest request(url);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // Set after the caller's headers, so it replaces a content type given there.
        request.setRawHeader("Content-Type", "application/json");
        // AlwaysNetwork keeps a cached answer from standing in for a new one. Manual keeps Qt from
        // attaching or saving cookies and from reusing cached credentials.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

        // Declared after the manager and so destroyed before it. The reply is the manager's child,
        // and the reverse order would delete it twice.
        const std::unique_ptr<QNetworkReply> reply(manager.post(request, payload));
        {
            // Publishing the reply and testing the flag under one lock leaves no gap: either the
            // caller finds the reply and queues an abort, or the worker finds the flag and aborts
            // by itself.
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->reply = reply.get();
            if (shared->abandoned)
                reply->abort();
        }
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // An abort just above has already emitted finished, before the connection was made, and
        // the loop would then never quit. An abort queued by the caller is delivered once this
        // loop runs.
        if (!reply->isFinished())
            loop.exec();

        Exchange outcome;
        // Stays in place when the reply reports neither an error nor a status.
        outcome.failure = BrevastolError(QStringLiteral("The request produced no answer."));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 404 has a content error and a status, so it passes on to the next branch as an HTTP
        // answer. A connection that drops after a 200 header is a transport failure despite its
        // valid status, so a partial body is not taken for an answer. A content error without a
        // status also counts as a failure.
        if (reply->error() != QNetworkReply::NoError && (isTransportFailure(reply->error()) || !status.isValid())) {
            outcome.failure = BrevastolError(QStringLiteral("%@"), {reply->errorString()});
        } else if (status.isValid()) {
            outcome.failure.reset();
            outcome.status = status.toInt();
            outcome.body = reply->readAll();
        }
        {
            // The pointer is cleared under the lock while the reply still exists, so the caller
            // cannot queue an abort on an object that is being destroyed.
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->reply.clear();
            shared->outcome = std::move(outcome);
        }
        // Comes last so that the outcome is already stored when the caller stops waiting.
        wait.finish();
    }));
    worker->start();
    const ResponsiveWait::Outcome waited = wait.wait();
    if (waited != ResponsiveWait::Outcome::finished) {
        {
            // The abort is queued because it has to run on the worker's own thread. The lock is
            // confined to this block: the worker needs the same mutex to store its outcome, and
            // holding it across the join below would deadlock.
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->abandoned = true;
            if (QNetworkReply *reply = shared->reply.data())
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        // Joins the aborted worker before `wait` leaves scope. An answer that arrived in the
        // meantime is discarded, since both ways on from here throw.
        worker->wait();
        if (waited == ResponsiveWait::Outcome::timedOut)
            throw BrevastolError(QStringLiteral("The request timed out."));
        // The work that asked was cancelled (its script stopped, say): that is the answer.
        CancelToken::checkHere();
        // Reached only if checkHere() returns. Without it, an abandoned request would go on to
        // return an outcome.
        throw OperationCancelled(CancelToken::defaultReason());
    }
    // finish() is called from inside the thread, which may therefore still be running. A QThread
    // must not be destroyed before it has ended.
    worker->wait();
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->outcome;
}

// The start of an error page as text. A character cut in half at the end is dropped
// rather than losing the whole detail; bytes that are not UTF-8 give no detail.
QString errorDetail(const QByteArray &body)
{
    QByteArray head = body.left(errorDetailBytes);
    // Only a head of exactly 300 bytes can have been cut. The loop steps back over continuation
    // bytes (10xxxxxx) to the lead byte, looking at four bytes at most, the longest UTF-8
    // sequence. Say a three-byte character E2 82 AC begins at index 298: the head ends in E2 82,
    // start moves from 299 to 298, three bytes are expected and two are there, so the head is cut
    // to 298 bytes. A last character that is complete stays.
    if (head.size() == errorDetailBytes) {
        qsizetype start = head.size() - 1;
        while (start > 0 && head.size() - start < 4 && (static_cast<unsigned char>(head[start]) & 0xC0) == 0x80)
            --start;
        const auto lead = static_cast<unsigned char>(head[start]);
        const qsizetype expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (head.size() - start < expected)
            head.truncate(start);
    }
    // Stateless makes an incomplete sequence an error instead of keeping it for a next call.
    // decode() converts lazily, so the result has to be stored in a QString before hasError() can
    // tell anything.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(head);
    return decoder.hasError() ? QString() : text;
}

// Returns the answer's JSON object for a 2xx status and throws in every other case, so the readers
// further down need to check only the shape of the object.
QJsonObject post(const QString &address, const Headers &headers, const QJsonObject &body)
{
    // Strict mode rejects a malformed address, where Qt's tolerant mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    // A relative address names no service; it would only fail later with a vaguer message.
    if (address.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        throw BrevastolError(QStringLiteral("“%@” is not a usable address."), {address});
    const QByteArray payload = JsonWriter::encodeCompact(body);

    Exchange exchange = send(url, headers, payload);
    if (exchange.failure)
        throw *exchange.failure;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body, &parseError);
    // Empty for unparsable bytes and also for valid JSON that is not an object, such as an array.
    const std::optional<QJsonObject> answer
        = parseError.error == QJsonParseError::NoError && document.isObject() ? std::optional(document.object())
                                                                              : std::nullopt;
    // Tested before the missing-JSON case so that an HTML error page is still reported with its
    // status. A 401 whose body is {"error":{"message":"bad key"}} ends as "401: bad key"; a body
    // without such a message contributes its first bytes, and an empty one with status 502 leaves
    // just "502.".
    if (exchange.status < 200 || exchange.status > 299) {
        QString detail;
        const QJsonValue error = answer ? answer->value(QStringLiteral("error")) : QJsonValue();
        if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
            detail = error.toObject().value(QStringLiteral("message")).toString();
        else
            detail = errorDetail(exchange.body);
        const QString status = QString::number(exchange.status);
        throw BrevastolError(QStringLiteral("The model service answered %@"),
                             {detail.isEmpty() ? status + QLatin1Char('.') : status + QStringLiteral(": ") + detail});
    }
    if (!answer)
        throw BrevastolError(QStringLiteral("The model service answered with something that is not JSON."));
    return *answer;
}

Headers openAIHeaders(const std::optional<QString> &key)
{
    // Without a key no Authorization header is sent at all, which suits a local service that asks
    // for none.
    if (!key)
        return {};
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key->toUtf8()}};
}

Headers anthropicHeaders(const QString &key)
{
    // The Messages API expects a version header beside the key; it fixes the format of requests
    // and answers that the code here relies on.
    return {{QByteArrayLiteral("x-api-key"), key.toUtf8()},
            {QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")}};
}

QString chatCompletionsAddress(const QString &endpoint)
{
    QString base = endpoint;
    // Drops one trailing slash, so a base ending in "/v1" and one ending in "/v1/" both lead to
    // "/v1/chat/completions".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/chat/completions");
}

QString openAIText(const QJsonObject &answer)
{
    // Reads the first choice only. Qt's toArray() and toObject() give empty values for a wrong
    // type, so a gap anywhere along the path ends as a content that is not a string, and one check
    // catches them all. A null content is refused by it too.
    const QJsonArray choices = answer.value(QStringLiteral("choices")).toArray();
    const QJsonValue content = choices.isEmpty() ? QJsonValue()
                                                 : choices.at(0).toObject().value(QStringLiteral("message")).toObject().value(
                                                       QStringLiteral("content"));
    if (!content.isString())
        throw BrevastolError(QStringLiteral("The model service answered in a shape Brevastol does not know."));
    return content.toString();
}

QJsonObject message(const QString &role, const QString &content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// [[noreturn]] lets complete() and structured() end with this call and no return value. Callers
// have to handle the on-device provider before they get here.
[[noreturn]] void refuseApple()
{
    throw BrevastolError(QStringLiteral("The on-device path is handled by IntelligenceAPI directly."));
}

QString anthropicText(const QJsonObject &answer)
{
    const QJsonValue content = answer.value(QStringLiteral("content"));
    // The block types are gathered solely for the error text. An answer that spent its tokens on
    // thinking would be reported as stopped because of “max_tokens” with “thinking” sent.
    QStringList types;
    for (const QJsonValue &block : content.toArray()) {
        const QJsonValue type = block.toObject().value(QStringLiteral("type"));
        if (type.isString())
            types.append(type.toString());
    }
    // Skips other blocks, such as thinking, and returns the first text block; later text blocks
    // are not joined to it. A text block without a string ends the search, and the error below
    // follows.
    for (const QJsonValue &block : content.toArray()) {
        if (block.toObject().value(QStringLiteral("type")) != QJsonValue(QStringLiteral("text")))
            continue;
        const QJsonValue text = block.toObject().value(QStringLiteral("text"));
        if (text.isString())
            return text.toString();
        break;
    }
    const QJsonValue stopReason = answer.value(QStringLiteral("stop_reason"));
    throw BrevastolError(QStringLiteral("Anthropic answered with no text — it stopped because “%@” and sent %@."),
                         {stopReason.isString() ? stopReason.toString() : T(QStringLiteral("no reason given")),
                          types.isEmpty() ? T(QStringLiteral("nothing at all")) : types.join(QStringLiteral(", "))});
}

// One schema-shaped answer as a JSON object; shape errors and transport errors end here.
QJsonObject structured(const QString &prompt, const QString &instructions, const QJsonObject &schema,
                       const QString &schemaName, const IntelligenceProvider &provider)
{
    if (const auto *service = provider.asOpenAICompatible()) {
        // The schema travels as a strict response format. The answer is still a chat message, with
        // the JSON inside its text, and so has to be parsed a second time after post() has parsed
        // the envelope.
        const QJsonObject body{
            {QStringLiteral("model"), service->model},
            {QStringLiteral("messages"),
             QJsonArray{message(QStringLiteral("system"), instructions), message(QStringLiteral("user"), prompt)}},
            {QStringLiteral("response_format"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("json_schema")},
                         {QStringLiteral("json_schema"), QJsonObject{{QStringLiteral("name"), schemaName},
                                                                     {QStringLiteral("strict"), true},
                                                                     {QStringLiteral("schema"), schema}}}}}};
        const QString text
            = openAIText(post(chatCompletionsAddress(service->endpoint), openAIHeaders(service->key), body));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            throw BrevastolError(QStringLiteral("The model was asked for JSON and answered with something else."));
        return document.object();
    }
    if (const auto *service = provider.asAnthropic()) {
        // Anthropic gets the schema as the input of a single tool that the model is made to call.
        // The name here and the one in tool_choice must stay equal. schemaName is not used on this
        // path.
        const QJsonObject tool{{QStringLiteral("name"), QStringLiteral("deliver")},
                               {QStringLiteral("description"), QStringLiteral("Deliver the structured answer.")},
                               {QStringLiteral("input_schema"), schema}};
        // Thinking is switched off because the API does not accept a forced tool choice together
        // with extended thinking.
        const QJsonObject body{
            {QStringLiteral("model"), service->model},
            {QStringLiteral("max_tokens"), structuredAnthropicTokenLimit},
            {QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}}},
            {QStringLiteral("system"), instructions},
            {QStringLiteral("messages"), QJsonArray{message(QStringLiteral("user"), prompt)}},
            {QStringLiteral("tools"), QJsonArray{tool}},
            {QStringLiteral("tool_choice"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("tool")}, {QStringLiteral("name"), QStringLiteral("deliver")}}}};
        const QJsonObject answer = post(anthropicAddress(), anthropicHeaders(service->key), body);
        // The input of the first tool_use block is the answer and arrives as parsed JSON. Text
        // blocks before it are passed over.
        for (const QJsonValue &block : answer.value(QStringLiteral("content")).toArray()) {
            if (block.toObject().value(QStringLiteral("type")) != QJsonValue(QStringLiteral("tool_use")))
                continue;
            const QJsonValue input = block.toObject().value(QStringLiteral("input"));
            if (input.isObject())
                return input.toObject();
            break;
        }
        throw BrevastolError(QStringLiteral("Anthropic answered in a shape Brevastol does not know."));
    }
    refuseApple();
}

QString retryPrompt(const QString &text, const QString &reason)
{
    // Repeats the whole text because each request stands alone: the service has no memory of the
    // first one, and the rejected answer itself is not sent along.
    return text + QStringLiteral("\n\nYour previous answer was invalid: ") + reason + QStringLiteral(". Answer again.");
}

std::optional<QString> chosenLabel(const QJsonObject &answer, const QStringList &labels)
{
    // The schema's enum asks for one of the labels, but the answer is compared again here, whole
    // and case-sensitively: "News" does not match "news". A missing category gives no label.
    const QJsonValue category = answer.value(QStringLiteral("category"));
    if (category.isString() && labels.contains(category.toString(), Qt::CaseSensitive))
        return category.toString();
    return std::nullopt;
}

} // namespace

QString complete(const QString &prompt, const std::optional<QString> &instructions, std::optional<double> temperature,
                 const IntelligenceProvider &provider, bool thinks)
{
    if (const auto *service = provider.asOpenAICompatible()) {
        // Instructions become a leading system message here, while the Anthropic branch puts them
        // in a separate top-level member.
        QJsonArray messages;
        if (instructions)
            messages.append(message(QStringLiteral("system"), *instructions));
        messages.append(message(QStringLiteral("user"), prompt));
        QJsonObject body{{QStringLiteral("model"), service->model}, {QStringLiteral("messages"), messages}};
        if (temperature)
            body.insert(QStringLiteral("temperature"), *temperature);
        return openAIText(post(chatCompletionsAddress(service->endpoint), openAIHeaders(service->key), body));
    }
    if (const auto *service = provider.asAnthropic()) {
        // No temperature on this road, whatever the caller passes: the service's current
        // models refuse a request that carries one.
        QJsonObject body{{QStringLiteral("model"), service->model},
                         {QStringLiteral("max_tokens"), plainAnthropicTokenLimit},
                         {QStringLiteral("messages"), QJsonArray{message(QStringLiteral("user"), prompt)}}};
        if (instructions)
            body.insert(QStringLiteral("system"), *instructions);
        // With `thinks` true nothing is sent about thinking, which leaves the service's default in
        // force.
        if (!thinks)
            body.insert(QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}});
        return anthropicText(post(anthropicAddress(), anthropicHeaders(service->key), body));
    }
    refuseApple();
}

QJsonObject jsonSchema(const FieldList &fields)
{
    QJsonObject properties;
    QJsonArray required;
    for (const Field &field : fields) {
        // An unknown type falls back to string. validate() makes the same three-way choice, and
        // the two must change together or fitting answers would be rejected.
        const QString type = field.type == QLatin1String("number")    ? QStringLiteral("number")
                           : field.type == QLatin1String("boolean") ? QStringLiteral("boolean")
                                                                     : QStringLiteral("string");
        properties.insert(field.name, QJsonObject{{QStringLiteral("type"), type}});
        required.append(field.name);
    }
    // Strict mode of the OpenAI format demands that all properties are required and that
    // additional ones are forbidden.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), required},
            {QStringLiteral("additionalProperties"), false}};
}

std::optional<QJsonObject> validate(const QJsonObject &answer, const FieldList &fields)
{
    QJsonObject accepted;
    for (const Field &field : fields) {
        const QJsonValue value = answer.value(field.name);
        // A missing member reads as undefined and fails all three tests, as null does. An empty
        // field list accepts any object and yields an empty one.
        const bool fits = field.type == QLatin1String("number")    ? value.isDouble()
                        : field.type == QLatin1String("boolean") ? value.isBool()
                                                                  : value.isString();
        if (!fits)
            return std::nullopt;
        accepted.insert(field.name, field.type == QLatin1String("number") ? QJsonValue(value.toDouble()) : value);
    }
    return accepted;
}

QJsonObject extract(const QString &text, const FieldList &fields, const IntelligenceProvider &provider)
{
    const QJsonObject schema = jsonSchema(fields);
    const QString name = QStringLiteral("extract");
    // Only an answer that validate() rejects leads to the second request. An exception from
    // structured(), such as an error status or text that is not JSON, goes straight to the caller.
    // Each request has its own time limit, so with the default of two minutes a call may take
    // about four.
    if (auto accepted = validate(structured(text, extractInstructions, schema, name, provider), fields))
        return *accepted;
    const QString prompt
        = retryPrompt(text, QStringLiteral("it did not contain every requested field with the requested type"));
    if (auto accepted = validate(structured(prompt, extractInstructions, schema, name, provider), fields))
        return *accepted;
    throw BrevastolError(QStringLiteral("The model failed twice to answer with the requested fields — nothing was handed over, because a half-shaped answer is worse than none."));
}

QString classify(const QString &text, const QStringList &labels, const IntelligenceProvider &provider)
{
    // Written out rather than made by jsonSchema(), because a Field has no place for the list of
    // allowed values.
    const QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("category"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                              {QStringLiteral("enum"), QJsonArray::fromStringList(labels)}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("category")}},
        {QStringLiteral("additionalProperties"), false}};
    const QString name = QStringLiteral("classification");
    if (auto label = chosenLabel(structured(text, classifyInstructions, schema, name, provider), labels))
        return *label;
    // With the labels bug and idea, the text is followed by "Your previous answer was invalid: the
    // category was not one of: bug, idea. Answer again."
    const QString prompt
        = retryPrompt(text, QStringLiteral("the category was not one of: ") + labels.join(QStringLiteral(", ")));
    if (auto label = chosenLabel(structured(prompt, classifyInstructions, schema, name, provider), labels))
        return *label;
    throw BrevastolError(QStringLiteral("The model failed twice to pick one of the offered categories."));
}

std::chrono::milliseconds transferTimeLimit()
{
    return std::chrono::milliseconds(transferTimeLimitMilliseconds.load());
}

void setTransferTimeLimit(std::chrono::milliseconds limit)
{
    transferTimeLimitMilliseconds.store(limit.count());
}

QString anthropicAddress()
{
    const QMutexLocker locker(&addressLock);
    // The result is copied while the lock is still held, so the caller's string does not depend on
    // later replacements.
    return replacedAnthropicAddress.isEmpty() ? defaultAnthropicAddress() : replacedAnthropicAddress;
}

void setAnthropicAddress(const QString &address)
{
    const QMutexLocker locker(&addressLock);
    replacedAnthropicAddress = address;
}

void resetAnthropicAddress()
{
    // A null string counts as empty, which anthropicAddress() reads as no replacement.
    setAnthropicAddress(QString());
}

} // namespace brevastol::IntelligenceTransport
