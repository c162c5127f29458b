#pragma once

#include "Scripting/Intelligence/IntelligenceProvider.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace brevastol {

// Which language model answers the project assistant, with which model, address and key.
// It belongs to the developer on this computer, never to a project: the choices live in
// the per-user settings and the keys in the keyring, one item per provider, so nothing of
// it travels inside a project folder or a built application.
//
// Every setter writes at once; there is no save step. The key is written only when the
// developer edits it (`setKey`), never when a provider switch loads another provider's key.
// A key that the keyring refuses stays in memory for this run, is logged (without the key)
// and is reported by `keyStoreProblem`, so the developer learns it will be gone at the
// next start.
//
// Main thread only.
class AISettings : public QObject {
    Q_OBJECT
public:
    // In the order of the provider picker. The raw values are what is stored.
    enum class Provider { anthropic, openai, custom, apple };

    // One model offered in a picker: the name as the service spells it, its title, a note.
    struct Choice {
        QString id;
        QString name;
        QString note;
        bool operator==(const Choice &) const = default;
    };

    static inline const QString providerKey = QStringLiteral("ai.provider");
    static inline const QString modelKeyPrefix = QStringLiteral("ai.model.");
    static inline const QString endpointKey = QStringLiteral("ai.endpoint");

    static QList<Provider> allProviders();
    static QString rawValue(Provider provider);
    static std::optional<Provider> providerFromRawValue(const QString &raw);
    static QString defaultModel(Provider provider);
    // The paragraph under the provider picker.
    static QString explanation(Provider provider);
    // Where a key is made and what it looks like; none for the on-device model.
    static std::optional<QString> keyHelp(Provider provider);
    // The page where the provider's keys are made; none where there is no such page.
    static std::optional<QString> keyPage(Provider provider);
    // Whether the provider can answer on this computer at all: the on-device model only
    // where the system has one.
    static bool isOffered(Provider provider);
    // Models no longer used even when stored; they load as the provider's default.
    static const QSet<QString> &retiredModels();
    // The custom server's address when none is stored: a server on this computer.
    static QString defaultEndpoint();
    // The keyring service of every provider key.
    static QString defaultService();

    // Reads the stored choices and the current provider's key; writes nothing. `service`
    // is the keyring service the keys live under.
    explicit AISettings(const QString &service = defaultService(), QObject *parent = nullptr);
    ~AISettings() override;

    Provider provider() const { return m_provider; }
    // Stores the provider only; the caller that switches providers calls reloadForProvider().
    void setProvider(Provider provider);
    const QString &model() const { return m_model; }
    // Stored under the model key of the provider current at that moment.
    void setModel(const QString &model);
    const QString &endpoint() const { return m_endpoint; }
    void setEndpoint(const QString &endpoint);
    const QString &key() const { return m_key; }
    // The developer's edit of the key: stored in the keyring for the current provider at once.
    void setKey(const QString &key);
    const QString &service() const { return m_service; }

    // After a provider change: that provider's model (written back) and key (only read).
    void reloadForProvider();

    // The model to use for the provider: the stored one, unless none is stored or it is retired.
    static QString storedModel(Provider provider, QSettings &defaults);
    // The key kept for the account; none when there is none or it cannot be read.
    std::optional<QString> readKey(const QString &account) const;
    // Writes, replaces or (for an empty key) removes the account's key. A refusal of the
    // keyring is logged and reported by keyStoreProblem().
    void storeKey(const QString &key, const QString &account);
    // Why the key just typed is not in the keyring; none while the last write succeeded.
    const std::optional<QString> &keyStoreProblem() const { return m_keyStoreProblem; }

    // Why the assistant cannot run with these settings; none when it can.
    std::optional<QString> readinessProblem() const;
    // The runtime's model choice for these settings.
    IntelligenceProvider intelligenceProvider() const;
    // Where the developer's description goes.
    QString privacyNote() const;

signals:
    void providerChanged();
    void modelChanged();
    void endpointChanged();
    void keyChanged();
    void keyStoreProblemChanged();

private:
    void assignModel(const QString &model);
    void assignKey(const QString &key);
    void setKeyStoreProblem(const std::optional<QString> &problem);

    std::unique_ptr<QSettings> m_defaults;
    QString m_service;
    Provider m_provider = Provider::anthropic;
    QString m_model;
    QString m_endpoint;
    QString m_key;
    std::optional<QString> m_keyStoreProblem;
};

} // namespace brevastol
