#pragma once

// Checks of the program's own invariants that run in every build (Q_ASSERT does not: every
// configuration defines QT_NO_DEBUG). A broken invariant is logged and thrown as the
// BrevastolError "Internal error: %@" with the sentence, so the operation fails cleanly
// instead of going on with a wrong state; the test programs make it abort instead, so a
// broken invariant can never hide behind a caught error.
//
//   BREVASTOL_CHECK(m_connection, "a session is used after it was closed");
//   BREVASTOL_CHECK_MAIN_THREAD();
#define BREVASTOL_CHECK(condition, sentence)                                              \
    do {                                                                                   \
        if (!(condition)) [[unlikely]]                                                     \
            ::brevastol::Check::fail(sentence, __FILE__, __LINE__);                        \
    } while (false)

// For functions that touch objects of the main thread (widgets, timers, the script engine).
#define BREVASTOL_CHECK_MAIN_THREAD()                                                      \
    BREVASTOL_CHECK(::brevastol::Check::onMainThread(), "a main-thread function was called on another thread")

namespace brevastol::Check {

// Logs the broken invariant with its place, then aborts when the process asked for that and
// throws BrevastolError "Internal error: %@" otherwise.
[[noreturn]] void fail(const char *sentence, const char *file, int line);

// Off by default; the test programs turn it on before their first test.
void setAbortOnFailure(bool abort);
bool abortsOnFailure();

// True on the thread of the application object, and when there is none yet.
bool onMainThread();

} // namespace brevastol::Check
