/*
 * Shows alerts, the data-update question and a progress panel as Qt widgets, or falls back to a
 * fixed answer where no window can be seen. Alerts and questions block until answered, while the
 * panel is created by the first paint, updated by later ones and dropped by tearDown. The cancel
 * action is stored apart from the panel, so it can be set before or after the panel exists.
 */
#include "Wire/Views/ServerDesk.h"

#include "Forms/Views/FormWindows/WidgetMigrationQuestion.h"
#include "Support/RuntimeText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <cmath>

namespace brevastol {

bool ServerDesk::canShowWindows()
{
    const QString platform = QGuiApplication::platformName();
    // Widgets need a QApplication; with a plain core or GUI application, or none at all, the cast
    // gives null.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

AlertAnswer ServerDesk::runAlert(const AlertRequest &request)
{
    AlertAnswer answer;
    if (!canShowWindows()) {
        answer.button = request.escapeButton;
        return answer;
    }
    QMessageBox box;
    switch (request.style) {
    case AlertRequest::Style::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case AlertRequest::Style::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case AlertRequest::Style::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setText(request.message);
    box.setInformativeText(request.informativeText);
    QList<QAbstractButton *> buttons;
    const QStringList titles = request.buttons.isEmpty() ? QStringList{T(QStringLiteral("OK"))} : request.buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QPushButton *button = box.addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.append(button);
        if (i == 0)
            box.setDefaultButton(button);
        if (request.escapeButton == i)
            box.setEscapeButton(button);
    }
    box.exec();
    // The position in this list is the answer, since the platform may arrange the buttons on
    // screen in another order. A box closed without a known button gives -1.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (!request.buttons.isEmpty() && chosen >= 0)
        answer.button = chosen;
    return answer;
}

bool ServerDesk::ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate)
{
    // Nobody can agree to changing the data: it stays as it is.
    return canShowWindows() && WidgetMigrationQuestion().ask(plan, applicationName, includesDataUpdate);
}

void ServerDesk::paint(const ProgressPanelState &state)
{
    if (!canShowWindows())
        return;
    if (!m_panel) {
        m_panel = new QProgressDialog;
        m_panel->setAttribute(Qt::WA_DeleteOnClose);
        m_panel->setMinimumDuration(0);
        // Otherwise the dialog would reset and hide itself on reaching its maximum, before
        // tearDown() is called.
        m_panel->setAutoClose(false);
        m_panel->setAutoReset(false);
        QObject::connect(m_panel, &QProgressDialog::canceled, m_panel, [this] {
            if (m_cancel)
                m_cancel();
        });
    }
    m_panel->setWindowTitle(state.title);
    m_panel->setLabelText(state.detail.isEmpty() ? state.title : state.detail);
    // A null text removes the cancel button, so work without a cancel title cannot be cancelled
    // from the panel.
    m_panel->setCancelButtonText(state.cancelTitle.value_or(QString()));
    if (state.fraction) {
        m_panel->setRange(0, 1000);
        // The fraction is shown in thousandths: 0.4567 becomes 457.
        m_panel->setValue(int(std::lround(*state.fraction * 1000)));
    } else {
        // An empty range makes the bar a busy indicator.
        m_panel->setRange(0, 0);
    }
    m_panel->show();
    // Draws the panel even while the caller keeps the thread busy. User input stays queued, so no
    // click is handled in the middle of a paint.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ServerDesk::tearDown()
{
    if (m_panel)
        m_panel->close();
    // Closing deletes the dialog only later, from the event loop; clearing the pointer now makes
    // the next paint() build a new panel.
    m_panel = nullptr;
}

void ServerDesk::setCancelAction(std::function<void()> action)
{
    m_cancel = std::move(action);
}

} // namespace brevastol
