#pragma once

#include "Migration/MigrationConsent.h"

class QMessageBox;
class QWidget;

namespace brevastol {

// The question before a data update, as a warning message box: the sentence, what the
// update does, and under it the steps and warnings of the plan in a scrolling text, with
// the buttons to go ahead (Return) and to quit (Escape).
class WidgetMigrationQuestion final : public MigrationConsent::Question {
public:
    bool ask(const MigrationPlan &plan, const QString &applicationName, bool includesDataUpdate) override;

    // The question for one plan, not yet shown, for a caller that runs it itself. The
    // scrolling text is named `summaryName`.
    static QMessageBox *makeQuestion(const MigrationPlan &plan, const QString &applicationName,
                                     bool includesDataUpdate, QWidget *parent = nullptr);
    // Whether a finished question was answered by going ahead; closing it in any other
    // way answers no.
    static bool answer(const QMessageBox &question);

    static constexpr auto summaryName = "migrationSummary";
    static constexpr int summaryWidth = 420;
};

} // namespace brevastol
