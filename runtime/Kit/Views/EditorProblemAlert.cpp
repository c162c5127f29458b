/*
 * Builds a warning box on the stack and blocks in exec(), whose event loop keeps delivering
 * events, so a caller can be entered again before run() returns.
 */
#include "Kit/Views/EditorProblemAlert.h"

#include "Support/RuntimeText.h"

#include <QMessageBox>

namespace brevastol::EditorProblemAlert {

void run(QWidget *parent, const QString &problem)
{
    QMessageBox alert(QMessageBox::Warning, T(QStringLiteral("That did not work")),
                      T(QStringLiteral("That did not work")), QMessageBox::NoButton, parent);
    alert.setInformativeText(problem);
    alert.addButton(T(QStringLiteral("All right")), QMessageBox::AcceptRole);
    alert.exec();
}

} // namespace brevastol::EditorProblemAlert
