/*
 * Ties four group ids to the functions that build their bodies. Registration only stores a
 * callback for each id; the body's view is made when the inspector later calls it with a context.
 */
#include "inspector/KindSettingsGroups.h"

#include "inspector/CalendarGroup.h"
#include "inspector/ChartGroup.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/PictureGroup.h"
#include "inspector/TimerGroup.h"

namespace brevastol {

void registerKindSettingsGroups()
{
    using Body = InspectorGroup::View (*)(FormObjectInspectorModel &, const QString &);
    const QList<std::pair<QString, Body>> bodies{{QStringLiteral("object.kind.picture"), &PictureGroup::body},
                                                 {QStringLiteral("object.kind.timer"), &TimerGroup::body},
                                                 {QStringLiteral("object.kind.chart"), &ChartGroup::body},
                                                 {QStringLiteral("object.kind.calendar"), &CalendarGroup::body}};
    for (const auto &[id, make] : bodies) {
        // Captures the function pointer by value, since the list is gone when the callback runs.
        // Without an object id the group's content is left as it came.
        FormObjectInspector::setGroupBody(id, [make](InspectorGroup &group, const FormObjectInspector::BodyContext &context) {
            if (context.objectID)
                group.content = make(context.model, *context.objectID);
        });
    }
}

} // namespace brevastol
