/*
 * Words the counts of an import as one English sentence, choosing singular or plural and leaving
 * out the parts that are zero, except the number of imported records.
 */
#include "Transfer/Import/ImportResult.h"

namespace brevastol {

QString ImportResult::summary() const
{
    // With 1 imported, 3 updated and 2 problems this gives “1 record added, 3 updated, 2 rows
    // could not be read.”
    QString sentence = QString::number(importedCount)
        + (importedCount == 1 ? QStringLiteral(" record ") : QStringLiteral(" records "))
        + (updatedCount > 0 ? QStringLiteral("added") : QStringLiteral("imported"));
    if (updatedCount > 0)
        sentence += QStringLiteral(", ") + QString::number(updatedCount) + QStringLiteral(" updated");
    if (!problems.isEmpty()) {
        sentence += QStringLiteral(", ") + QString::number(problems.size())
            + (problems.size() == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"))
            + QStringLiteral(" could not be read.");
    } else {
        sentence += u'.';
    }
    return sentence;
}

} // namespace brevastol
