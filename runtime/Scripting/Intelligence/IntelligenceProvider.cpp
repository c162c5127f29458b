/*
 * Builds provider values for the three model choices and derives the short name of one from its
 * stored case and endpoint text.
 */
#include "Scripting/Intelligence/IntelligenceProvider.h"

namespace brevastol {

IntelligenceProvider IntelligenceProvider::anthropic(const QString &key, const QString &model)
{
    return IntelligenceProvider(Anthropic{key, model});
}

IntelligenceProvider IntelligenceProvider::openAICompatible(const QString &endpoint, const std::optional<QString> &key,
                                                            const QString &model)
{
    return IntelligenceProvider(OpenAICompatible{endpoint, key, model});
}

IntelligenceProvider IntelligenceProvider::apple()
{
    return IntelligenceProvider(Apple{});
}

QString IntelligenceProvider::openAIBaseAddress()
{
    return QStringLiteral("https://api.openai.com/v1");
}

QString IntelligenceProvider::openAIHost()
{
    return QStringLiteral("api.openai.com");
}

QString IntelligenceProvider::name() const
{
    if (asAnthropic())
        return QStringLiteral("anthropic");
    // The hosted name depends on the endpoint text alone: one built on openAIBaseAddress()
    // contains the host and gives "openai", while a service on a local machine gives "custom". Key
    // and model play no part.
    if (const auto *service = asOpenAICompatible())
        return service->endpoint.contains(openAIHost()) ? QStringLiteral("openai") : QStringLiteral("custom");
    return QStringLiteral("apple");
}

} // namespace brevastol
