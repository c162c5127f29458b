#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace brevastol {

// Which language model answers: a hosted service with its key and model, or the
// on-device model. A plain value, copied freely. It carries keys, so it is never
// written anywhere: there is deliberately no JSON form and no display text with the key.
class IntelligenceProvider {
public:
    struct Anthropic {
        QString key;
        QString model;
        bool operator==(const Anthropic &) const = default;
    };
    // Any service speaking the chat-completions protocol; OpenAI itself is one of these.
    struct OpenAICompatible {
        QString endpoint;
        std::optional<QString> key;
        QString model;
        bool operator==(const OpenAICompatible &) const = default;
    };
    struct Apple {
        bool operator==(const Apple &) const = default;
    };
    using Case = std::variant<Apple, Anthropic, OpenAICompatible>;

    // The on-device model, which is also where every script context starts.
    IntelligenceProvider() = default;
    static IntelligenceProvider anthropic(const QString &key, const QString &model);
    static IntelligenceProvider openAICompatible(const QString &endpoint, const std::optional<QString> &key,
                                                 const QString &model);
    static IntelligenceProvider apple();

    const Case &value() const { return m_case; }
    bool isApple() const { return std::holds_alternative<Apple>(m_case); }
    const Anthropic *asAnthropic() const { return std::get_if<Anthropic>(&m_case); }
    const OpenAICompatible *asOpenAICompatible() const { return std::get_if<OpenAICompatible>(&m_case); }

    // "anthropic", "openai" (an endpoint on OpenAI's public API), "custom" or "apple".
    QString name() const;

    bool operator==(const IntelligenceProvider &) const = default;

    // The service scripts choose with the word "openai", and the host that tells it apart.
    static QString openAIBaseAddress();
    static QString openAIHost();

private:
    explicit IntelligenceProvider(Case value) : m_case(std::move(value)) {}

    Case m_case;
};

} // namespace brevastol
