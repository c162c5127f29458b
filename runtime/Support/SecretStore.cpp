#include "Support/SecretStore.h"

#include "Support/BrevastolError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace brevastol {

namespace {

enum class Operation { store, load, remove };

struct Outcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// Runs one keyring job to its end. The job deletes itself when it finishes; if
// the keyring does not answer in time we stop waiting and leave the job to finish
// (and delete itself) on its own, because tearing it down mid-call would leave the
// Secret Service library calling back into freed memory.
Outcome run(QKeychain::Job *job)
{
    job->setAutoDelete(true);
    // Without a keyring a secret must not end up in a plain settings file.
    job->setInsecureFallback(false);

    Outcome outcome;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job *finished) {
        outcome.answered = true;
        outcome.error = finished->error();
        outcome.errorString = finished->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome.data = read->binaryData();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(SecretStore::timeLimitMilliseconds);
    job->start();
    // Input stays queued while we wait so a click cannot re-enter the script that asked.
    if (!outcome.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

// The keyring library reports an unreachable session bus or a missing Secret
// Service only as an ordinary failure whose text comes from D-Bus.
bool looksUnreachable(const Outcome &outcome)
{
    if (outcome.error == QKeychain::NoBackendAvailable)
        return true;
    const QString text = outcome.errorString;
    return text.contains(QLatin1String("org.freedesktop.secrets"))
        || text.contains(QLatin1String("D-Bus"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Could not connect"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("ServiceUnknown"))
        || text.contains(QLatin1String("was not provided by any"));
}

void requireEventLoop()
{
    if (!QCoreApplication::instance())
        throw BrevastolError(QStringLiteral("The keyring can only be reached while the application is running."));
}

[[noreturn]] void fail(Operation operation, const QString &name, const Outcome &outcome)
{
    if (!outcome.answered)
        throw BrevastolError(QStringLiteral("The keyring did not answer within %@ seconds."),
                             {QString::number(SecretStore::timeLimitMilliseconds / 1000)});
    const std::optional<QString> detail =
        outcome.errorString.isEmpty() ? std::nullopt : std::optional<QString>(outcome.errorString);
    if (looksUnreachable(outcome))
        throw BrevastolError(
            QStringLiteral("No keyring could be reached: the Secret Service of this session is not running."), {},
            detail);
    if (outcome.error == QKeychain::AccessDenied || outcome.error == QKeychain::AccessDeniedByUser)
        throw BrevastolError(QStringLiteral("The keyring refused access to the secret “%@”."), {name}, detail);
    switch (operation) {
    case Operation::store:
        throw BrevastolError(QStringLiteral("The secret “%@” could not be stored in the keyring."), {name}, detail);
    case Operation::load:
        throw BrevastolError(QStringLiteral("The secret “%@” could not be read from the keyring."), {name}, detail);
    case Operation::remove:
        break;
    }
    throw BrevastolError(QStringLiteral("The secret “%@” could not be removed from the keyring."), {name}, detail);
}

} // namespace

QString SecretStore::serviceName(const QString &applicationIdentifier)
{
    return applicationIdentifier + QStringLiteral(".secrets");
}

void SecretStore::store(const QString &value, const QString &name, const QString &applicationIdentifier)
{
    storeItem(value, serviceName(applicationIdentifier), name);
}

std::optional<QString> SecretStore::load(const QString &name, const QString &applicationIdentifier)
{
    return loadItem(serviceName(applicationIdentifier), name);
}

void SecretStore::remove(const QString &name, const QString &applicationIdentifier)
{
    removeItem(serviceName(applicationIdentifier), name);
}

void SecretStore::storeItem(const QString &value, const QString &service, const QString &account)
{
    if (value.isEmpty()) {
        removeItem(service, account);
        return;
    }
    requireEventLoop();
    // The Secret Service replaces an item with the same attributes in one call, so
    // the old value stays until the new one is safely written.
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(value);
    const Outcome outcome = run(job);
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        fail(Operation::store, account, outcome);
}

std::optional<QString> SecretStore::loadItem(const QString &service, const QString &account)
{
    requireEventLoop();
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    const Outcome outcome = run(job);
    if (outcome.answered && outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        fail(Operation::load, account, outcome);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(outcome.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void SecretStore::removeItem(const QString &service, const QString &account)
{
    requireEventLoop();
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    const Outcome outcome = run(job);
    if (outcome.answered && outcome.error == QKeychain::EntryNotFound)
        return;
    if (!outcome.answered || outcome.error != QKeychain::NoError)
        fail(Operation::remove, account, outcome);
}

} // namespace brevastol
