#pragma once

#include "Support/BrevastolError.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace brevastol {

// A BrevastolError that says work was stopped on purpose: by a person, a deadline or a
// script's time limit. Code that forgives other failures (a row problem of an import, an
// unreadable entry of a listing, a check that answers "no") lets this one through.
class OperationCancelled : public BrevastolError {
public:
    using BrevastolError::BrevastolError;
    explicit OperationCancelled(const BrevastolError &reason) : BrevastolError(reason) {}
};

// How one long piece of work (writing or restoring a backup, listing packages, a
// migration, an integrity check, a recomputation, an import, a script run) is told to
// stop and tells how far it has got. Whoever wants it stopped cancels the token, from any
// thread, or gives it a deadline; the work stops at its next check, at a point where
// stopping leaves nothing half done, and fails with the token's sentence.
//
// The work opens a Scope with its token on its own thread, so that everything it calls
// there sees the token without being handed it: the database connection ends a statement
// that runs while a token in scope is cancelled, and the session checks between records.
class CancelToken {
public:
    // Given the work done and the work in all, in the work's own units.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The sentence of a cancellation nobody gave a sentence of its own.
    static BrevastolError defaultReason();

    // A token that fails with the reason when cancelled (the default one without).
    static std::shared_ptr<CancelToken> make(std::optional<BrevastolError> reason = std::nullopt);
    explicit CancelToken(std::optional<BrevastolError> reason = std::nullopt);
    CancelToken(const CancelToken &) = delete;
    CancelToken &operator=(const CancelToken &) = delete;

    // Any thread.
    void cancel();
    void cancel(const BrevastolError &reason);
    // Counts as cancelled once the steady clock has passed the moment.
    void cancelAt(std::chrono::steady_clock::time_point deadline);
    void cancelAfter(std::chrono::milliseconds delay);
    // Cancelled or past its deadline.
    bool isCancelled() const;
    OperationCancelled error() const;

    // A condition of the working thread itself (a script's processor time, say), set before
    // the work starts. It is asked only by the checks on that thread, and once it holds the
    // token is cancelled.
    void setCondition(std::function<bool()> condition);

    // The working thread reports progress here; the handler runs on that thread.
    void setProgress(Progress progress);
    void report(qint64 done, qint64 total) const;

    // Throws the cancellation when the token is cancelled (its condition included).
    void check();

    // Makes the token known to everything the current thread runs until it is destroyed.
    // Scopes nest; a scope without a token does nothing.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<CancelToken> token);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<CancelToken> m_token;
    };

    // While one exists, the checks of this thread answer "go on": work that must finish
    // once begun (rolling a transaction back, putting files back) runs under it.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };

    // The innermost cancelled token in scope on this thread, none when all may go on.
    static CancelToken *cancelledHere();
    // Throws the cancellation of the first cancelled token in scope on this thread.
    static void checkHere();
    // Whether this thread's checks are paused.
    static bool isPausedHere();

private:
    bool conditionHolds();

    std::atomic<bool> m_cancelled{false};
    std::atomic<std::int64_t> m_deadline{0};
    mutable std::mutex m_mutex;
    std::optional<BrevastolError> m_reason;
    std::function<bool()> m_condition;
    Progress m_progress;
};

} // namespace brevastol
