/*
 * Builds the texts for asking a user about a migration and wraps a Question as the function that
 * takes a plan and answers yes or no. The summary is plain text with one line per entry, and the
 * height functions turn its line count into the size of the view that shows it.
 */
#include "Migration/MigrationConsent.h"

#include "Migration/MigrationPlan.h"
#include "Support/RuntimeText.h"

#include <algorithm>

namespace brevastol {

std::function<bool(const MigrationPlan &)> MigrationConsent::callback(Question &question,
                                                                      const QString &applicationName,
                                                                      bool includesDataUpdate)
{
    // The name and the flag are copied into the callback, so it can run after the caller's own
    // variables are gone; the question is held by reference.
    return [&question, applicationName, includesDataUpdate](const MigrationPlan &plan) {
        return question.ask(plan, applicationName, includesDataUpdate);
    };
}

QString MigrationConsent::messageText(const QString &applicationName)
{
    return T(QStringLiteral("%@ needs to update its data."), applicationName);
}

QString MigrationConsent::informativeText(bool includesDataUpdate)
{
    QStringList sentences{T(QStringLiteral("This version stores its data differently than the one before it.")),
                          T(QStringLiteral("A safety copy is made first and kept in the Backups folder beside the data.")),
                          T(QStringLiteral("After the update, older versions cannot open this data any more."))};
    if (includesDataUpdate)
        sentences.append(T(QStringLiteral("Afterwards, the application will update its records.")));
    return sentences.join(QLatin1Char(' '));
}

QStringList MigrationConsent::buttonTitles()
{
    return {T(QStringLiteral("Update the Data")), T(QStringLiteral("Quit"))};
}

QString MigrationConsent::summary(const MigrationPlan &plan)
{
    QStringList lines;
    for (const MigrationStep &step : plan.steps)
        lines.append(QStringLiteral("• ") + step.description());
    if (!plan.warnings.isEmpty()) {
        lines.append(QString());
        for (const QString &warning : plan.warnings)
            lines.append(QStringLiteral("⚠ ") + warning);
    }
    return lines.join(QLatin1Char('\n'));
}

int MigrationConsent::summaryHeight(const QString &summary)
{
    // Three steps and one warning make five lines with the empty one between them, so 5 * 16 + 12
    // = 92.
    return summaryHeight(int(summary.split(QLatin1Char('\n')).size()), 16);
}

int MigrationConsent::summaryHeight(int lines, int lineHeight)
{
    // Two lines of 16 give exactly the lower bound of 44; eleven would give 188 and are held at
    // 180.
    return std::clamp(lines * lineHeight + 12, 44, 180);
}

} // namespace brevastol
