#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace brevastol {

bool WidgetMigrationQuestion::ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(MigrationConsent::messageText(applicationName));
    box.setInformativeText(MigrationConsent::informativeText(includesDataUpdate));
    box.setDetailedText(MigrationConsent::summary(plan));
    const QStringList titles = MigrationConsent::buttonTitles();
    QPushButton *update = box.addButton(titles.value(0), QMessageBox::AcceptRole);
    QPushButton *quit = box.addButton(titles.value(1), QMessageBox::RejectRole);
    box.setDefaultButton(update);
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == update;
}

} // namespace brevastol
