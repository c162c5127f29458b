#include "PreferencesTestSupport.h"
#include "Support/Logbook.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "preferences/AISettings.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <cstdio>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Provider = AISettings::Provider;

const QString noKey = QStringLiteral("No key yet — Settings ▸ Assistant.");

} // namespace

TEST(AISettings, LoadsWhatIsStoredAndWritesNothingWhileLoading)
{
    struct Case {
        const char *name;
        QMap<QString, QString> stored;
        Provider provider;
        QString model;
        QString endpoint;
        std::optional<QString> problem;
    };
    const QString local = QStringLiteral("http://127.0.0.1:11434/v1");
    const Case cases[] = {
        {"nothing stored", {}, Provider::anthropic, QStringLiteral("claude-sonnet-5"), local, noKey},
        // Raw values are exact: a capitalised word is no provider.
        {"capitalised provider", {{QStringLiteral("ai.provider"), QStringLiteral("OpenAI")}}, Provider::anthropic,
         QStringLiteral("claude-sonnet-5"), local, noKey},
        {"openai", {{QStringLiteral("ai.provider"), QStringLiteral("openai")}}, Provider::openai, QStringLiteral("gpt-4.1"),
         local, noKey},
        {"custom", {{QStringLiteral("ai.provider"), QStringLiteral("custom")}}, Provider::custom, QStringLiteral("llama3.1"),
         local, std::nullopt},
        // The on-device model keeps its word, and says it is not here.
        {"apple", {{QStringLiteral("ai.provider"), QStringLiteral("apple")}}, Provider::apple, QString(), local,
         QStringLiteral("The on-device model is not available on this computer.")},
        {"retired model", {{QStringLiteral("ai.model.anthropic"), QStringLiteral("claude-sonnet-4-5")}}, Provider::anthropic,
         QStringLiteral("claude-sonnet-5"), local, noKey},
        {"listed model", {{QStringLiteral("ai.model.anthropic"), QStringLiteral("claude-haiku-4-5")}}, Provider::anthropic,
         QStringLiteral("claude-haiku-4-5"), local, noKey},
        {"empty model", {{QStringLiteral("ai.model.anthropic"), QString()}}, Provider::anthropic, QString(), local, noKey},
        {"another provider's model", {{QStringLiteral("ai.model.openai"), QStringLiteral("gpt-5")}}, Provider::anthropic,
         QStringLiteral("claude-sonnet-5"), local, noKey},
        {"empty address", {{QStringLiteral("ai.provider"), QStringLiteral("custom")}, {QStringLiteral("ai.endpoint"), QString()}},
         Provider::custom, QStringLiteral("llama3.1"), QString(), QStringLiteral("No address for the server.")},
    };
    for (const Case &c : cases) {
        PreferencesFixture fixture;
        for (auto entry = c.stored.cbegin(); entry != c.stored.cend(); ++entry)
            PreferencesFixture::store(entry.key(), entry.value());
        const QStringList before = UserDefaults::standard()->allKeys();

        const AISettings settings(fixture.service);
        EXPECT_EQ(settings.provider(), c.provider) << c.name;
        EXPECT_EQ(settings.model(), c.model) << c.name;
        EXPECT_EQ(settings.endpoint(), c.endpoint) << c.name;
        EXPECT_EQ(settings.key(), QString()) << c.name;
        EXPECT_EQ(settings.readinessProblem(), c.problem) << c.name;
        EXPECT_EQ(UserDefaults::standard()->allKeys(), before) << c.name;
        for (auto entry = c.stored.cbegin(); entry != c.stored.cend(); ++entry)
            EXPECT_EQ(PreferencesFixture::stored(entry.key()).toString(), entry.value()) << c.name;
    }
}

TEST(AISettings, OnDeviceModelIsNotOfferedHereButKeepsItsProvider)
{
    PreferencesFixture fixture;
    AISettings settings(fixture.service);
    EXPECT_FALSE(AISettings::isOffered(Provider::apple));
    for (const Provider provider : {Provider::anthropic, Provider::openai, Provider::custom})
        EXPECT_TRUE(AISettings::isOffered(provider));
    settings.setProvider(Provider::apple);
    settings.reloadForProvider();
    EXPECT_EQ(settings.intelligenceProvider(), IntelligenceProvider::apple());
    EXPECT_EQ(settings.privacyNote(), QStringLiteral("Stays on this computer. The on-device model answers without a network."));
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.provider")).toString(), QStringLiteral("apple"));
}

TEST(AISettings, SettersStoreAtOnceAndTellOnlyOfChanges)
{
    PreferencesFixture fixture;
    AISettings settings(fixture.service);
    QSignalSpy models(&settings, &AISettings::modelChanged);
    QSignalSpy endpoints(&settings, &AISettings::endpointChanged);
    QSignalSpy providers(&settings, &AISettings::providerChanged);

    settings.setModel(QStringLiteral("claude-sonnet-5"));
    EXPECT_EQ(models.count(), 0);
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.model.anthropic")).toString(), QStringLiteral("claude-sonnet-5"));
    settings.setModel(QStringLiteral("claude-opus-5"));
    EXPECT_EQ(models.count(), 1);

    settings.setEndpoint(QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(endpoints.count(), 1);
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.endpoint")).toString(), QStringLiteral("http://127.0.0.1:8080/v1"));

    // The provider alone: the model stays until the switch is reloaded.
    settings.setProvider(Provider::openai);
    EXPECT_EQ(providers.count(), 1);
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.provider")).toString(), QStringLiteral("openai"));
    EXPECT_EQ(settings.model(), QStringLiteral("claude-opus-5"));
    settings.reloadForProvider();
    EXPECT_EQ(settings.model(), QStringLiteral("gpt-4.1"));
    // Reloading writes the loaded model back under the provider's own key.
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.model.openai")).toString(), QStringLiteral("gpt-4.1"));
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.model.anthropic")).toString(), QStringLiteral("claude-opus-5"));
}

TEST(AISettings, ReadinessAndTheRuntimesChoiceFollowTheProvider)
{
    BREVASTOL_NEEDS_KEYRING();
    struct Case {
        const char *name;
        Provider provider;
        QString key;
        QString model;
        QString endpoint;
        std::optional<QString> problem;
        IntelligenceProvider choice;
        QString privacy;
    };
    const QString openAI = IntelligenceProvider::openAIBaseAddress();
    const QString local = QStringLiteral("http://127.0.0.1:9/v1");
    const Case cases[] = {
        {"anthropic ready", Provider::anthropic, QStringLiteral("sk-ant-1"), QStringLiteral("claude-opus-5"), local,
         std::nullopt, IntelligenceProvider::anthropic(QStringLiteral("sk-ant-1"), QStringLiteral("claude-opus-5")),
         QStringLiteral("Your description is sent to Anthropic.")},
        {"anthropic without a model", Provider::anthropic, QStringLiteral("sk-ant-1"), QString(), local,
         QStringLiteral("No model chosen."), IntelligenceProvider::anthropic(QStringLiteral("sk-ant-1"), QString()),
         QStringLiteral("Your description is sent to Anthropic.")},
        // Blanks are no key, yet they are what is kept and passed on.
        {"openai with three blanks", Provider::openai, QStringLiteral("   "), QStringLiteral("gpt-4.1"), local, noKey,
         IntelligenceProvider::openAICompatible(openAI, QStringLiteral("   "), QStringLiteral("gpt-4.1")),
         QStringLiteral("Your description is sent to OpenAI.")},
        {"openai with a tab and a no-break space", Provider::openai, QStringLiteral("\t\u00a0"), QStringLiteral("gpt-4.1"),
         local, noKey, IntelligenceProvider::openAICompatible(openAI, QStringLiteral("\t\u00a0"), QStringLiteral("gpt-4.1")),
         QStringLiteral("Your description is sent to OpenAI.")},
        // Line breaks are not trimmed: a key of one counts.
        {"openai with a line break", Provider::openai, QStringLiteral("\n"), QString(), local,
         QStringLiteral("No model chosen."), IntelligenceProvider::openAICompatible(openAI, QStringLiteral("\n"), QString()),
         QStringLiteral("Your description is sent to OpenAI.")},
        {"custom with nothing but an address", Provider::custom, QString(), QString(), local, std::nullopt,
         IntelligenceProvider::openAICompatible(local, std::nullopt, QString()),
         QStringLiteral("Your description is sent to http://127.0.0.1:9/v1.")},
        {"custom with a key", Provider::custom, QStringLiteral("token"), QStringLiteral("llama3.1"), local, std::nullopt,
         IntelligenceProvider::openAICompatible(local, QStringLiteral("token"), QStringLiteral("llama3.1")),
         QStringLiteral("Your description is sent to http://127.0.0.1:9/v1.")},
        {"custom without an address", Provider::custom, QString(), QStringLiteral("llama3.1"), QString(),
         QStringLiteral("No address for the server."),
         IntelligenceProvider::openAICompatible(QString(), std::nullopt, QStringLiteral("llama3.1")),
         QStringLiteral("Your description is sent to your own server, whose address is not set yet.")},
    };
    for (const Case &c : cases) {
        PreferencesFixture fixture;
        AISettings settings(fixture.service);
        settings.setProvider(c.provider);
        settings.reloadForProvider();
        settings.setKey(c.key);
        settings.setModel(c.model);
        settings.setEndpoint(c.endpoint);
        EXPECT_EQ(settings.readinessProblem(), c.problem) << c.name;
        EXPECT_EQ(settings.intelligenceProvider(), c.choice) << c.name;
        EXPECT_EQ(settings.privacyNote(), c.privacy) << c.name;
        EXPECT_EQ(fixture.storedKey(c.provider), c.key.isEmpty() ? std::nullopt : std::optional(c.key)) << c.name;
        EXPECT_EQ(settings.keyStoreProblem(), std::nullopt) << c.name;
    }
}

TEST(AISettings, EachProviderKeepsItsOwnModelAndKeyAcrossSwitchesAndRestarts)
{
    BREVASTOL_NEEDS_KEYRING();
    PreferencesFixture fixture;
    {
        AISettings settings(fixture.service);
        settings.setModel(QStringLiteral("claude-opus-5"));
        settings.setKey(QStringLiteral("sk-ant-first"));
        settings.setKey(QStringLiteral("sk-ant-second"));
        EXPECT_EQ(fixture.storedKey(Provider::anthropic), QStringLiteral("sk-ant-second"));

        settings.setProvider(Provider::openai);
        settings.reloadForProvider();
        EXPECT_EQ(settings.model(), QStringLiteral("gpt-4.1"));
        EXPECT_EQ(settings.key(), QString());
        // Loading a provider's empty key removes nothing and writes nothing.
        EXPECT_EQ(fixture.storedKey(Provider::anthropic), QStringLiteral("sk-ant-second"));
        EXPECT_EQ(fixture.storedKey(Provider::openai), std::nullopt);
        settings.setModel(QStringLiteral("gpt-5"));
        settings.setKey(QStringLiteral("sk-openai"));

        settings.setProvider(Provider::custom);
        settings.reloadForProvider();
        settings.setEndpoint(QStringLiteral("http://127.0.0.1:8080/v1"));
        settings.setModel(QStringLiteral("qwen3"));

        const struct {
            Provider provider;
            QString model;
            QString key;
        } backAndForth[] = {
            {Provider::anthropic, QStringLiteral("claude-opus-5"), QStringLiteral("sk-ant-second")},
            {Provider::openai, QStringLiteral("gpt-5"), QStringLiteral("sk-openai")},
            {Provider::custom, QStringLiteral("qwen3"), QString()},
            {Provider::anthropic, QStringLiteral("claude-opus-5"), QStringLiteral("sk-ant-second")},
        };
        for (const auto &step : backAndForth) {
            settings.setProvider(step.provider);
            settings.reloadForProvider();
            EXPECT_EQ(settings.model(), step.model) << AISettings::rawValue(step.provider).toStdString();
            EXPECT_EQ(settings.key(), step.key) << AISettings::rawValue(step.provider).toStdString();
            // The one custom address is not touched by a switch.
            EXPECT_EQ(settings.endpoint(), QStringLiteral("http://127.0.0.1:8080/v1"));
        }

        // An emptied key leaves no item behind.
        settings.setProvider(Provider::openai);
        settings.reloadForProvider();
        settings.setKey(QString());
        EXPECT_EQ(fixture.storedKey(Provider::openai), std::nullopt);
        settings.setKey(QStringLiteral("sk-openai-again"));
        settings.setProvider(Provider::custom);
        settings.reloadForProvider();
    }
    // The next start finds the last choices and the key of the chosen provider.
    const AISettings restarted(fixture.service);
    EXPECT_EQ(restarted.provider(), Provider::custom);
    EXPECT_EQ(restarted.model(), QStringLiteral("qwen3"));
    EXPECT_EQ(restarted.endpoint(), QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(restarted.readinessProblem(), std::nullopt);
    EXPECT_EQ(restarted.readKey(QStringLiteral("openai")), QStringLiteral("sk-openai-again"));
    // The keys never reach the settings file.
    for (const QString &key : UserDefaults::standard()->allKeys())
        EXPECT_FALSE(PreferencesFixture::stored(key).toString().contains(QStringLiteral("sk-"))) << key.toStdString();
}

namespace {

constexpr const char *unreachableBus = "unix:path=/nonexistent/brevastol-tests-no-bus";

bool inUnreachableChild()
{
    return qgetenv("DBUS_SESSION_BUS_ADDRESS") == unreachableBus;
}

// In a child whose session bus leads nowhere: the refused key stays in memory, is
// reported, and is logged without the key itself.
[[noreturn]] void typeAKeyWithoutAKeyring(const QString &service)
{
    QStringList logged;
    Logbook::shared().setObserver([&logged](const Logbook::Entry &entry) { logged.append(entry.message); });
    AISettings settings(service);
    settings.setKey(QStringLiteral("sk-ant-secret"));
    Logbook::shared().setObserver({});
    int faults = 0;
    const auto expect = [&faults](bool holds, const char *what) {
        if (!holds) {
            std::fprintf(stderr, "%s\n", what);
            ++faults;
        }
    };
    expect(settings.key() == QStringLiteral("sk-ant-secret"), "the key is not kept in memory");
    expect(settings.keyStoreProblem() == QStringLiteral("The key could not be stored in the keyring."),
           "the refusal is not reported");
    expect(settings.readinessProblem() == std::nullopt || settings.readinessProblem() == QStringLiteral("No model chosen."),
           "the key in memory does not count");
    expect(logged.filter(QStringLiteral("could not be stored in the keyring")).size() == 1, "the refusal is not logged once");
    for (const QString &line : logged)
        expect(!line.contains(QStringLiteral("sk-ant-secret")), "the key is in the log");
    std::fflush(stderr);
    std::_Exit(faults == 0 ? 0 : 1);
}

} // namespace

TEST(AISettings, AKeyTheKeyringRefusesIsReportedAndLoggedWithoutTheKey)
{
    if (!inUnreachableChild())
        BREVASTOL_NEEDS_KEYRING();
    PreferencesFixture fixture;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachableBus);
    EXPECT_EXIT(typeAKeyWithoutAKeyring(fixture.service), ::testing::ExitedWithCode(0), "");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(AISettings, TextsPerProvider)
{
    EXPECT_EQ(AISettings::defaultService(), QStringLiteral("app.brevastol.Brevastol.ai"));
    EXPECT_EQ(AISettings::explanation(Provider::custom),
              QStringLiteral("Any server that speaks the OpenAI protocol — including Ollama on this computer "
                             "(http://127.0.0.1:11434/v1), which keeps everything local and costs nothing."));
    EXPECT_EQ(AISettings::keyHelp(Provider::custom),
              QStringLiteral("Whatever your server wants — Ollama wants nothing at all, so leave it empty."));
    EXPECT_EQ(AISettings::keyHelp(Provider::apple), std::nullopt);
    for (const Provider provider : {Provider::anthropic, Provider::openai}) {
        const QString help = *AISettings::keyHelp(provider);
        EXPECT_TRUE(help.contains(QStringLiteral(" \u2192 Sign in \u2192 API keys \u2192 "))) << help.toStdString();
        EXPECT_TRUE(help.contains(QStringLiteral(". It begins with sk-"))) << help.toStdString();
        EXPECT_TRUE(AISettings::keyPage(provider)->startsWith(QStringLiteral("https://")));
    }
    EXPECT_EQ(AISettings::keyPage(Provider::custom), std::nullopt);
}

TEST(AISettings, ACustomServerOnThisComputerAnswersTheTransport)
{
    PreferencesFixture fixture;
    CannedHttpServer server;
    server.enqueue(CannedAnswer::json(
        {{QStringLiteral("choices"),
          QJsonArray{QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("content"), QStringLiteral("Hi.")}}}}}}}));
    AISettings settings(fixture.service);
    settings.setProvider(Provider::custom);
    settings.reloadForProvider();
    settings.setEndpoint(server.address() + QStringLiteral("/v1"));
    settings.setModel(QStringLiteral("qwen3"));
    ASSERT_EQ(settings.readinessProblem(), std::nullopt);

    EXPECT_EQ(IntelligenceTransport::complete(QStringLiteral("Hello"), std::nullopt, std::nullopt,
                                              settings.intelligenceProvider(), false),
              QStringLiteral("Hi."));
    const ReceivedRequest request = server.lastRequest();
    EXPECT_EQ(request.path, QByteArray("/v1/chat/completions"));
    EXPECT_EQ(request.json().value(QStringLiteral("model")).toString(), QStringLiteral("qwen3"));
    // No key typed: none is sent.
    EXPECT_FALSE(request.hasHeader("authorization"));
}
