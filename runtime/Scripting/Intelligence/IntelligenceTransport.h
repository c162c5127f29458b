#pragma once

#include "Scripting/Intelligence/IntelligenceProvider.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace brevastol {

// The runtime's one road to hosted language models: Anthropic's Messages API and any
// OpenAI-compatible chat-completions service.
//
// Every call is synchronous. The request runs on a worker thread of its own with its own
// network access manager (no disk cache, no cookies kept or sent, no stored credentials)
// while the calling thread waits; nothing lasts from one call to the next, and several
// threads may call at once. The main thread waits in a nested event loop, so windows stay
// responsive. A request that has not been answered within the transfer time limit fails,
// however much arrived meanwhile, and one whose caller's work is cancelled (a script that
// is stopped) ends at once with that cancellation. Every failure throws a BrevastolError;
// keys travel only in request headers and never appear in an error.
namespace IntelligenceTransport {

// One requested value of a structured answer: "number", "boolean", or anything else for text.
struct Field {
    QString name;
    QString type;
    bool operator==(const Field &) const = default;
};
using FieldList = QList<Field>;

// A plain text answer. `thinks` only matters for Anthropic; `temperature` only reaches
// OpenAI-compatible services, since Anthropic's current models refuse it.
QString complete(const QString &prompt, const std::optional<QString> &instructions,
                 std::optional<double> temperature, const IntelligenceProvider &provider, bool thinks);

// The JSON schema of an object holding exactly these fields, all required, in list order.
QJsonObject jsonSchema(const FieldList &fields);
// The requested fields of an answer with values of the requested kinds, or none when
// any field is missing or of another kind; members not asked for are dropped.
std::optional<QJsonObject> validate(const QJsonObject &answer, const FieldList &fields);

// Typed values read out of a text, asked for once more when the first answer does not fit.
QJsonObject extract(const QString &text, const FieldList &fields, const IntelligenceProvider &provider);
// One of the labels (at least two), spelled exactly as given, with the same one retry.
QString classify(const QString &text, const QStringList &labels, const IntelligenceProvider &provider);

// How long a request may take in all; two minutes unless changed.
std::chrono::milliseconds transferTimeLimit();
void setTransferTimeLimit(std::chrono::milliseconds limit);
// Anthropic's Messages endpoint. Replaceable so that a local stand-in service can answer.
QString anthropicAddress();
void setAnthropicAddress(const QString &address);
void resetAnthropicAddress();

} // namespace IntelligenceTransport

} // namespace brevastol
