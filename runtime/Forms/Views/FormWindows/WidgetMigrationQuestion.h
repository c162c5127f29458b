#pragma once

#include "Migration/MigrationConsent.h"

namespace brevastol {

// The question before a data update, as a warning message box: the sentence, what the
// update does and the list of its steps behind "Show Details…", with the buttons to go
// ahead (Return) and to quit (Escape).
class WidgetMigrationQuestion final : public MigrationConsent::Question {
public:
    bool ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate) override;
};

} // namespace brevastol
