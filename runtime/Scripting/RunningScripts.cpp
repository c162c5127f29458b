/*
 * Keeps a mutex-guarded, process-wide table of running scripts, so that any thread can cancel them
 * all.
 */
#include "Scripting/RunningScripts.h"

#include "Support/BrevastolError.h"
#include "Support/CancelToken.h"

#include <QHash>
#include <mutex>
#include <utility>

namespace brevastol::RunningScripts {

namespace {

// The raw pointer serves only as a key and is not dereferenced; the weak pointer beside it keeps
// no token alive.
struct Runs {
    std::mutex mutex;
    QHash<const CancelToken *, std::pair<std::weak_ptr<CancelToken>, QString>> byToken;
};

Runs &runs()
{
    static Runs all;
    return all;
}

} // namespace

void add(const std::shared_ptr<CancelToken> &token, const QString &name)
{
    Runs &all = runs();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.byToken.insert(token.get(), {token, name});
}

void remove(const CancelToken *token)
{
    Runs &all = runs();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.byToken.remove(token);
}

void stopAll()
{
    Runs &all = runs();
    // Held while the tokens are cancelled, and not recursive: nothing that cancel runs on this
    // thread may call add or remove.
    const std::lock_guard<std::mutex> lock(all.mutex);
    for (const auto &[weakToken, name] : std::as_const(all.byToken)) {
        if (const std::shared_ptr<CancelToken> token = weakToken.lock())
            token->cancel(BrevastolError(QStringLiteral("The script “%@” was stopped."), {name}));
    }
}

} // namespace brevastol::RunningScripts
