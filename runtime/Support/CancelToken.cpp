/*
 * Stops work cooperatively: a flag, a deadline or a condition makes a token count as cancelled,
 * and the checks turn that into an OperationCancelled at points the work chooses. Scopes keep a
 * stack of tokens per thread, which cancelledHere searches from the innermost outwards unless a
 * Pause is open. Flag and deadline are atomic, and the reason and progress handler sit behind the
 * mutex. The condition has no such guard, so it must be set before the work starts.
 */
#include "Support/CancelToken.h"

#include <vector>

namespace brevastol {

namespace {

// The tokens of the work running on this thread, outermost first. The scopes that put
// them here keep them alive.
thread_local std::vector<CancelToken *> tokensInScope;
// A count instead of a flag, so that nested pauses hold until the outermost one ends.
thread_local int pauses = 0;

std::int64_t ticks(std::chrono::steady_clock::time_point moment)
{
    return moment.time_since_epoch().count();
}

} // namespace

BrevastolError CancelToken::defaultReason()
{
    return BrevastolError(QStringLiteral("The work was cancelled, so it was not finished."));
}

std::shared_ptr<CancelToken> CancelToken::make(std::optional<BrevastolError> reason)
{
    return std::make_shared<CancelToken>(std::move(reason));
}

CancelToken::CancelToken(std::optional<BrevastolError> reason) : m_reason(std::move(reason)) {}

void CancelToken::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
}

void CancelToken::cancel(const BrevastolError &reason)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the flag is raised, so a worker that sees the flag set by this call also
        // finds this reason.
        m_reason = reason;
    }
    cancel();
}

void CancelToken::cancelAt(std::chrono::steady_clock::time_point deadline)
{
    // Zero means no deadline; a moment that happens to be zero is taken one tick later.
    m_deadline.store(std::max<std::int64_t>(ticks(deadline), 1), std::memory_order_release);
}

void CancelToken::cancelAfter(std::chrono::milliseconds delay)
{
    cancelAt(std::chrono::steady_clock::now() + delay);
}

bool CancelToken::isCancelled() const
{
    if (m_cancelled.load(std::memory_order_acquire))
        return true;
    const std::int64_t deadline = m_deadline.load(std::memory_order_acquire);
    // Passing the deadline does not set the flag; the comparison is made afresh at each call.
    return deadline != 0 && ticks(std::chrono::steady_clock::now()) >= deadline;
}

OperationCancelled CancelToken::error() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return OperationCancelled(m_reason.value_or(defaultReason()));
}

void CancelToken::setCondition(std::function<bool()> condition)
{
    m_condition = std::move(condition);
}

bool CancelToken::conditionHolds()
{
    // Callers test isCancelled first, so the condition is not asked again once it has held: cancel
    // sets the flag, which other threads see too.
    if (!m_condition || !m_condition())
        return false;
    cancel();
    return true;
}

void CancelToken::setProgress(Progress progress)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = std::move(progress);
}

void CancelToken::report(qint64 done, qint64 total) const
{
    Progress progress;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The handler is copied under the lock and called after it is released. A handler that
        // calls setProgress on the same token would otherwise deadlock, as the mutex is not
        // recursive.
        progress = m_progress;
    }
    if (progress)
        progress(done, total);
}

void CancelToken::check()
{
    if (isCancelled() || conditionHolds())
        throw error();
}

CancelToken::Scope::Scope(std::shared_ptr<CancelToken> token) : m_token(std::move(token))
{
    if (m_token)
        tokensInScope.push_back(m_token.get());
}

CancelToken::Scope::~Scope()
{
    if (!m_token)
        return;
    // Scopes end in the reverse order of their making; the search only guards a misuse.
    for (auto it = tokensInScope.rbegin(); it != tokensInScope.rend(); ++it) {
        if (*it == m_token.get()) {
            // erase needs a forward iterator, and the base of a reverse iterator lies one element
            // past it, hence the step. If a token is in scope twice, its innermost entry goes.
            tokensInScope.erase(std::next(it).base());
            break;
        }
    }
}

CancelToken::Pause::Pause()
{
    ++pauses;
}

CancelToken::Pause::~Pause()
{
    --pauses;
}

CancelToken *CancelToken::cancelledHere()
{
    // Conditions are not asked during a pause either, so none can cancel its token through this
    // search.
    if (pauses > 0)
        return nullptr;
    for (auto it = tokensInScope.rbegin(); it != tokensInScope.rend(); ++it) {
        if ((*it)->isCancelled() || (*it)->conditionHolds())
            return *it;
    }
    return nullptr;
}

void CancelToken::checkHere()
{
    if (tokensInScope.empty())
        return;
    if (CancelToken *cancelled = cancelledHere())
        throw cancelled->error();
}

bool CancelToken::isPausedHere()
{
    return pauses > 0;
}

} // namespace brevastol
