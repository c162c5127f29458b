#pragma once

#include "Forms/Application/ApplicationDialogs.h"
#include "Forms/Application/ProgressPanel.h"
#include "Migration/MigrationConsent.h"

#include <QPointer>
#include <memory>

class QProgressDialog;

namespace brevastol {

// The alerts, the data-update question and the progress panel of the server program, as
// widgets. Where no window can be seen (an offscreen or minimal platform) nothing is shown
// and every question gets its safe answer: the escape button, no data update.
class ServerDesk final : public ApplicationDialogs, public MigrationConsent::Question, public ProgressPanel {
public:
    static bool canShowWindows();

    AlertAnswer runAlert(const AlertRequest &request) override;
    bool ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate) override;

    void paint(const ProgressPanelState &state) override;
    void tearDown() override;
    void setCancelAction(std::function<void()> action) override;

private:
    QPointer<QProgressDialog> m_panel;
    std::function<void()> m_cancel;
};

} // namespace brevastol
