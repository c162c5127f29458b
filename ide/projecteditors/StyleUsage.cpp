#include "projecteditors/StyleUsage.h"

namespace brevastol {

StyleUsage StyleUsage::of(const QMap<QString, FormDefinition> &forms, const QMap<QString, ReportDefinition> &reports)
{
    StyleUsage usage;
    for (const FormDefinition &form : forms) {
        for (const FormObject &object : form.objects) {
            const std::size_t kind = std::size_t(object.kind);
            ++usage.objects[kind];
            if (object.settings.hasOwnAppearance())
                ++usage.handSet[kind];
            if (object.settings.styleID)
                ++usage.chosen[*object.settings.styleID];
        }
    }
    for (const ReportDefinition &report : reports) {
        for (const ReportBand &band : report.bands) {
            for (const ReportObject &object : band.objects) {
                if (object.styleID)
                    ++usage.chosen[*object.styleID];
            }
        }
    }
    return usage;
}

} // namespace brevastol
