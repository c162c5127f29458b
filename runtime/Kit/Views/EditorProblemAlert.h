#pragma once

#include <QString>

class QWidget;

namespace brevastol {

// The alert the find and sort editors show when something did not work: "That did not
// work", the reason, and "All right". Returns once the user has closed it.
namespace EditorProblemAlert {

void run(QWidget *parent, const QString &problem);

// Shows an editor model's problem once however often its refreshes ask, with `isShowing`
// guarding against the alert's own event loop asking again, then lets the model forget it.
template <typename Model>
void showOnce(QWidget *parent, Model &model, bool &isShowing)
{
    if (!model.problem() || isShowing)
        return;
    isShowing = true;
    run(parent, *model.problem());
    isShowing = false;
    model.dismissProblem();
}

} // namespace EditorProblemAlert

} // namespace brevastol
