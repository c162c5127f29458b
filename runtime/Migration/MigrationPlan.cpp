/*
 * Derives a plan's text and its data-loss answer from the steps alone, so an empty step list reads
 * as up to date and non-destructive even beside warnings.
 */
#include "Migration/MigrationPlan.h"

#include <algorithm>

namespace brevastol {

bool MigrationPlan::isDestructive() const
{
    return std::any_of(steps.cbegin(), steps.cend(), [](const MigrationStep &step) { return step.isDestructive(); });
}

QString MigrationPlan::summary() const
{
    if (steps.isEmpty())
        return QStringLiteral("The database structure is already up to date.");
    QStringList lines;
    for (const MigrationStep &step : steps)
        lines.append(QStringLiteral("• ") + step.description());
    return lines.join(QLatin1Char('\n'));
}

} // namespace brevastol
