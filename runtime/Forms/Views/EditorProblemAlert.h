#pragma once

#include <QString>

class QWidget;

namespace brevastol {

// The alert the find and sort editors show when something did not work: "That did not
// work", the reason, and "All right". Returns once the user has closed it.
namespace EditorProblemAlert {

void run(QWidget *parent, const QString &problem);

} // namespace EditorProblemAlert

} // namespace brevastol
