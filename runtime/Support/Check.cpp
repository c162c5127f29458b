/*
 * Handles a broken invariant: fail logs it, then aborts or throws, depending on one flag shared by
 * the whole process. The flag is atomic because a check can fail on any thread.
 */
#include "Support/Check.h"

#include "Support/BrevastolError.h"
#include "Support/Logbook.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace brevastol::Check {

namespace {

std::atomic<bool> aborting{false};

} // namespace

void fail(const char *sentence, const char *file, int line)
{
    const QString text = QString::fromUtf8(sentence);
    const QString place = QStringLiteral("%1:%2").arg(QString::fromUtf8(file)).arg(line);
    // Logged before either way out, so the entry remains even when a caller catches the error.
    Logbook::shared().error(QStringLiteral("Internal error: %1 (%2)").arg(text, place), QStringLiteral("check"));
    if (aborting.load()) {
        std::fprintf(stderr, "Internal error: %s (%s:%d)\n", sentence, file, line);
        std::fflush(stderr);
        std::abort();
    }
    // The sentence is passed as an argument so that the translatable format stays the same for
    // each check; the place becomes the technical detail.
    throw BrevastolError(QStringLiteral("Internal error: %@"), {text}, place);
}

void setAbortOnFailure(bool abort)
{
    aborting.store(abort);
}

bool abortsOnFailure()
{
    return aborting.load();
}

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace brevastol::Check
