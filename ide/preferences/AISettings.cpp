#include "preferences/AISettings.h"

#include "Scripting/Intelligence/OnDeviceModel.h"
#include "Support/BrevastolError.h"
#include "Support/Logbook.h"
#include "Support/SecretStore.h"
#include "shell/ApplicationController.h"
#include "workspace/UserDefaults.h"

#include <QSettings>

namespace brevastol {

namespace {

const QString arrow = QStringLiteral(" \u2192 ");

// The key without the blanks and tabs around it; line breaks stay, as the readiness rule says.
QString withoutSurroundingBlanks(const QString &text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> storedText(QSettings &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace

QList<AISettings::Provider> AISettings::allProviders()
{
    return {Provider::anthropic, Provider::openai, Provider::custom, Provider::apple};
}

QString AISettings::rawValue(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("anthropic");
    case Provider::openai: return QStringLiteral("openai");
    case Provider::custom: return QStringLiteral("custom");
    case Provider::apple: return QStringLiteral("apple");
    }
    return {};
}

std::optional<AISettings::Provider> AISettings::providerFromRawValue(const QString &raw)
{
    for (const Provider provider : allProviders()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

QString AISettings::defaultModel(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("claude-sonnet-5");
    case Provider::openai: return QStringLiteral("gpt-4.1");
    case Provider::custom: return QStringLiteral("llama3.1");
    case Provider::apple: return {};
    }
    return {};
}

QString AISettings::explanation(Provider provider)
{
    switch (provider) {
    case Provider::anthropic:
        return QStringLiteral("Claude. What the description you type is sent to. Best at the one job this is for: reading a "
                              "paragraph about a business and coming back with a data model that makes sense.");
    case Provider::openai:
        return QStringLiteral("GPT. Same job, same shape of answer — pick whichever account you already have.");
    case Provider::custom:
        return QStringLiteral("Any server that speaks the OpenAI protocol — including Ollama on this computer (")
            + defaultEndpoint() + QStringLiteral("), which keeps everything local and costs nothing.");
    case Provider::apple:
        return QStringLiteral("The on-device model, on this computer, without a key and without a network. It is a small "
                              "model: expect a rough sketch of four or five tables rather than a finished data model — "
                              "but nothing leaves the machine.");
    }
    return {};
}

std::optional<QString> AISettings::keyHelp(Provider provider)
{
    switch (provider) {
    case Provider::anthropic:
        return QStringLiteral("console.anthropic.com") + arrow + QStringLiteral("Sign in") + arrow + QStringLiteral("API keys")
            + arrow + QStringLiteral("Create key. It begins with sk-ant-. Put a few euros of credit on the account; "
                                     "generating a project costs a fraction of a cent.");
    case Provider::openai:
        return QStringLiteral("platform.openai.com") + arrow + QStringLiteral("Sign in") + arrow + QStringLiteral("API keys")
            + arrow + QStringLiteral("Create new secret key. It begins with sk-. The account needs credit before the first call.");
    case Provider::custom:
        return QStringLiteral("Whatever your server wants — Ollama wants nothing at all, so leave it empty.");
    case Provider::apple:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> AISettings::keyPage(Provider provider)
{
    switch (provider) {
    case Provider::anthropic: return QStringLiteral("https://console.anthropic.com/settings/keys");
    case Provider::openai: return QStringLiteral("https://platform.openai.com/api-keys");
    case Provider::custom:
    case Provider::apple: return std::nullopt;
    }
    return std::nullopt;
}

bool AISettings::isOffered(Provider provider)
{
    if (provider != Provider::apple)
        return true;
    return OnDeviceModel::system()->availability().kind == OnDeviceModel::AvailabilityKind::available;
}

const QSet<QString> &AISettings::retiredModels()
{
    static const QSet<QString> models{QStringLiteral("claude-sonnet-4-5")};
    return models;
}

QString AISettings::defaultEndpoint()
{
    return QStringLiteral("http://127.0.0.1:11434/v1");
}

QString AISettings::defaultService()
{
    return ApplicationController::bundleIdentifier + QStringLiteral(".ai");
}

AISettings::AISettings(const QString &service, QObject *parent)
    : QObject(parent), m_defaults(UserDefaults::standard()), m_service(service)
{
    const QString raw = storedText(*m_defaults, providerKey).value_or(rawValue(Provider::anthropic));
    m_provider = providerFromRawValue(raw).value_or(Provider::anthropic);
    m_model = storedModel(m_provider, *m_defaults);
    m_endpoint = storedText(*m_defaults, endpointKey).value_or(defaultEndpoint());
    m_key = readKey(rawValue(m_provider)).value_or(QString());
}

AISettings::~AISettings() = default;

void AISettings::setProvider(Provider provider)
{
    const bool changes = provider != m_provider;
    m_provider = provider;
    m_defaults->setValue(providerKey, rawValue(provider));
    if (changes)
        emit providerChanged();
}

void AISettings::setModel(const QString &model)
{
    m_defaults->setValue(modelKeyPrefix + rawValue(m_provider), model);
    assignModel(model);
}

void AISettings::assignModel(const QString &model)
{
    if (model == m_model)
        return;
    m_model = model;
    emit modelChanged();
}

void AISettings::setEndpoint(const QString &endpoint)
{
    m_defaults->setValue(endpointKey, endpoint);
    if (endpoint == m_endpoint)
        return;
    m_endpoint = endpoint;
    emit endpointChanged();
}

void AISettings::setKey(const QString &key)
{
    // In memory whatever the keyring answers: the assistant can still use it in this run.
    assignKey(key);
    storeKey(key, rawValue(m_provider));
}

void AISettings::assignKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
}

void AISettings::reloadForProvider()
{
    setModel(storedModel(m_provider, *m_defaults));
    assignKey(readKey(rawValue(m_provider)).value_or(QString()));
    // A refusal was about the key of the provider left behind.
    setKeyStoreProblem(std::nullopt);
}

QString AISettings::storedModel(Provider provider, QSettings &defaults)
{
    const std::optional<QString> stored = storedText(defaults, modelKeyPrefix + rawValue(provider));
    if (stored && !retiredModels().contains(*stored))
        return *stored;
    return defaultModel(provider);
}

std::optional<QString> AISettings::readKey(const QString &account) const
{
    try {
        return SecretStore::loadItem(m_service, account);
    } catch (const BrevastolError &) {
        // Loaded as no key; the readiness line then asks for one.
        return std::nullopt;
    }
}

void AISettings::storeKey(const QString &key, const QString &account)
{
    try {
        SecretStore::storeItem(key, m_service, account);
        setKeyStoreProblem(std::nullopt);
    } catch (const BrevastolError &error) {
        // The sentence names the account only, never the key.
        Logbook::shared().warning(QStringLiteral("The assistant's key for “") + account
                                      + QStringLiteral("” could not be stored in the keyring: ") + error.message(),
                                  QStringLiteral("ide"));
        setKeyStoreProblem(QStringLiteral("The key could not be stored in the keyring."));
    }
}

void AISettings::setKeyStoreProblem(const std::optional<QString> &problem)
{
    if (problem == m_keyStoreProblem)
        return;
    m_keyStoreProblem = problem;
    emit keyStoreProblemChanged();
}

std::optional<QString> AISettings::readinessProblem() const
{
    switch (m_provider) {
    case Provider::anthropic:
    case Provider::openai:
        if (withoutSurroundingBlanks(m_key).isEmpty())
            return QStringLiteral("No key yet — Settings ▸ Assistant.");
        if (m_model.isEmpty())
            return QStringLiteral("No model chosen.");
        return std::nullopt;
    case Provider::custom:
        if (m_endpoint.isEmpty())
            return QStringLiteral("No address for the server.");
        return std::nullopt;
    case Provider::apple:
        if (!isOffered(Provider::apple))
            return QStringLiteral("The on-device model is not available on this computer.");
        return std::nullopt;
    }
    return std::nullopt;
}

IntelligenceProvider AISettings::intelligenceProvider() const
{
    switch (m_provider) {
    case Provider::anthropic:
        return IntelligenceProvider::anthropic(m_key, m_model);
    case Provider::openai:
        return IntelligenceProvider::openAICompatible(IntelligenceProvider::openAIBaseAddress(), m_key, m_model);
    case Provider::custom:
        return IntelligenceProvider::openAICompatible(m_endpoint, m_key.isEmpty() ? std::nullopt : std::optional(m_key),
                                                      m_model);
    case Provider::apple:
        return IntelligenceProvider::apple();
    }
    return IntelligenceProvider::apple();
}

QString AISettings::privacyNote() const
{
    switch (m_provider) {
    case Provider::anthropic: return QStringLiteral("Your description is sent to Anthropic.");
    case Provider::openai: return QStringLiteral("Your description is sent to OpenAI.");
    case Provider::custom:
        // Without an address there is no server to name (and none is asked: readiness says so).
        if (m_endpoint.isEmpty())
            return QStringLiteral("Your description is sent to your own server, whose address is not set yet.");
        return QStringLiteral("Your description is sent to ") + m_endpoint + QLatin1Char('.');
    case Provider::apple: return QStringLiteral("Stays on this computer. The on-device model answers without a network.");
    }
    return {};
}

} // namespace brevastol

#include "moc_AISettings.cpp"
