/*
 * Walks forms and then reports once, adding up who wears which style. Form objects feed both the
 * per-kind arrays and the list of chosen styles, report objects only the list, and chosenBy later
 * reads that list.
 */
#include "projecteditors/StyleUsage.h"

namespace brevastol {

namespace {

// The list is searched from the front, so wearers of A, B and A again leave A with 2 and B with 1.
void countWearer(QList<std::pair<QUuid, int>> &chosen, const QUuid &styleID)
{
    for (auto &[id, count] : chosen) {
        if (id == styleID) {
            ++count;
            return;
        }
    }
    chosen.append({styleID, 1});
}

} // namespace

StyleUsage StyleUsage::of(const QMap<QString, FormDefinition> &forms, const QMap<QString, ReportDefinition> &reports)
{
    StyleUsage usage;
    for (const FormDefinition &form : forms) {
        for (const FormObject &object : form.objects) {
            // The kind is the index into both arrays, unchecked here, so its value must stay below
            // 27.
            const std::size_t kind = std::size_t(object.kind);
            ++usage.objects[kind];
            if (object.settings.hasOwnAppearance())
                ++usage.handSet[kind];
            if (object.settings.styleID)
                countWearer(usage.chosen, *object.settings.styleID);
        }
    }
    for (const ReportDefinition &report : reports) {
        for (const ReportBand &band : report.bands) {
            for (const ReportObject &object : band.objects) {
                if (object.styleID)
                    countWearer(usage.chosen, *object.styleID);
            }
        }
    }
    return usage;
}

int StyleUsage::chosenBy(const QUuid &styleID) const
{
    for (const auto &[id, count] : chosen) {
        if (id == styleID)
            return count;
    }
    return 0;
}

} // namespace brevastol
