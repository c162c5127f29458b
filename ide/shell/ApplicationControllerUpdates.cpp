/*
 * Runs the controller's update checks, one started by hand and one after launch, and shows what
 * they find. Both hand the same feed to the update check and, once it answers, read its verdict to
 * decide whether the update window opens. The check by hand also holds a busy flag and, with no
 * release to offer, turns the outcome into an alert; the launch check then stays silent.
 */
#include "shell/ApplicationController.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "preferences/UpdateWindow.h"
#include "workspace/UserDefaults.h"

#include <QPointer>

namespace brevastol {

void ApplicationController::setIsCheckingForUpdate(bool checking)
{
    // The signal goes out on a real change alone, and after the field is set, so a slot that reads
    // isCheckingForUpdate() sees the new value.
    if (checking == m_isCheckingForUpdate)
        return;
    m_isCheckingForUpdate = checking;
    emit isCheckingForUpdateChanged();
}

void ApplicationController::checkForUpdates()
{
    if (m_isCheckingForUpdate)
        return;
    setIsCheckingForUpdate(true);
    // Asked by hand, a skipped build is offered again.
    UserDefaults::standard()->setValue(UpdateCheck::dismissedBuildKey, 0);
    // The answer may come after the controller is gone; the pointer then reads null and the
    // callback does nothing.
    const QPointer<ApplicationController> self(this);
    m_updates->check(m_environment.updateFeed, [self](const UpdateCheck::Outcome &outcome) {
        if (!self)
            return;
        // The report runs before the flag drops, so another check by hand is turned away until it
        // has returned.
        self->reportHandCheck(outcome);
        self->setIsCheckingForUpdate(false);
    });
}

void ApplicationController::reportHandCheck(const UpdateCheck::Outcome &outcome)
{
    // An available release wins over the outcome: even a failed check opens the update window
    // while the verdict holds a release.
    if (m_updates->verdict().isAvailable()) {
        showUpdateIfAvailable();
        return;
    }
    if (!m_environment.dialogs)
        return;
    AlertRequest request;
    request.buttons = {QStringLiteral("OK")};
    switch (outcome.kind) {
    case UpdateCheck::Outcome::Kind::answered:
        request.message = QStringLiteral("Brevastol is up to date.");
        request.informativeText = QStringLiteral("This is the newest version.");
        break;
    case UpdateCheck::Outcome::Kind::switchedOff:
        // Nothing was asked, so nothing is known: saying "up to date" would be a guess.
        request.message = QStringLiteral("Brevastol did not look for updates.");
        request.informativeText = QStringLiteral("Looking for updates is switched off in Preferences.");
        break;
    case UpdateCheck::Outcome::Kind::noFeed:
        request.style = AlertRequest::Style::warning;
        request.message = QStringLiteral("Brevastol could not look for updates.");
        request.informativeText = QStringLiteral("This build of Brevastol has no update feed to ask.");
        break;
    case UpdateCheck::Outcome::Kind::failed:
        request.style = AlertRequest::Style::warning;
        request.message = QStringLiteral("Brevastol could not look for updates.");
        request.informativeText = QStringLiteral("The update feed could not be reached. ") + outcome.reason;
        break;
    }
    m_environment.dialogs->runAlert(request);
}

void ApplicationController::checkForUpdatesAtLaunch()
{
    const QPointer<ApplicationController> self(this);
    // Whatever went wrong stays unsaid: nobody asked.
    m_updates->check(m_environment.updateFeed, [self](const UpdateCheck::Outcome &) {
        if (self)
            self->showUpdateIfAvailable();
    });
}

void ApplicationController::showUpdateIfAvailable()
{
    const std::optional<UpdateRelease> &release = m_updates->verdict().available;
    if (!release)
        return;
    const QPointer<ApplicationController> self(this);
    const auto skip = [self] {
        if (self)
            self->m_updates->skipThisVersion();
    };
    m_updateWindow->show(*release, skip, skip);
}

} // namespace brevastol
