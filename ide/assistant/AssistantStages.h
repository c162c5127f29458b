#pragma once

#include "assistant/ProjectAssistant.h"

#include <QList>
#include <QString>

namespace brevastol {

// What the assistant window shows of a stage and of a plan, as plain text and numbers: the
// round its ticks mark, its one primary button, and the lines of the plan summary. The
// views only lay these out.
namespace AssistantStages {

using Stage = ProjectAssistant::Stage;

// 0 while describing or after a failure; while thinking, the round its progress line
// names ("scripts" before "windows", letter case counting); 1 while answering, 3 when ready.
int round(const Stage &stage);
// "Round N of 3"; round 0 reads as round 1.
QString roundToolTip(const Stage &stage);

struct Primary {
    QString title;
    // Off only while a round runs: a second run cannot be started from the window.
    bool isEnabled = true;
    // Return presses it.
    bool isDefault = true;

    bool operator==(const Primary &) const = default;
};
Primary primary(const Stage &stage);

// A table's fields as "name · type", three blanks apart.
QString fieldLine(const PlannedTable &table);
// "Start — list of Orders".
QString windowItem(const PlannedWindow &window);
// "Orders — number, date, total", then ", grouped by customer" when the report is grouped.
QString reportItem(const PlannedReport &report);

struct Count {
    qsizetype number = 0;
    QString label;

    bool operator==(const Count &) const = default;
};
// Tables, relationships, windows, reports and scripts, in that order.
QList<Count> counts(const Plan &plan);

} // namespace AssistantStages

} // namespace brevastol
