/*
 * Works out, for one window size, where the objects of a form lie, which are shown and in what
 * order they stack. The placement list walks the stacking order, drops what is not placed and
 * resolves a frame for each object that remains. Frames and running visibility both climb from an
 * object to the tab control that holds it, then to the control holding that one. Each climb
 * carries its own set of visited names, which must start empty and which ends it when controls
 * hold each other.
 */
#include "Forms/FormWindows/FormLayout.h"

#include "Forms/FormWindows/FormInstance.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/PagePath.h"
#include "FormModel/PageVisibility.h"
#include "FormModel/TabStripGeometry.h"

#include <QSet>

namespace brevastol {

namespace {

// The tab control whose page holds the object, unless that control has been met already
// on the way up: a control placed on its own page, or two on each other's, would
// otherwise never end.
std::optional<FormObject> holdingTabs(const FormDefinition &definition, const FormObject &object,
                                      QSet<QString> &visited)
{
    if (!object.page)
        return std::nullopt;
    const std::optional<PagePath> path = PagePath::parse(*object.page);
    if (!path)
        return std::nullopt;
    std::optional<FormObject> tabs = definition.object(path->tabsName);
    // Callers put the starting object's own name into the set first, so a control that lies on its
    // own page is already refused here.
    if (!tabs || tabs->kind != FormObjectKind::tabs || visited.contains(tabs->name))
        return std::nullopt;
    visited.insert(tabs->name);
    return tabs;
}

// The holding control is resolved first, at any depth, and the object then follows its anchors
// inside that control's page area. Take a control designed at (100, 50), whose page area starts at
// (108, 86), and an object at (118, 96): its place within the area is (10, 10). If the control
// moves 50 to the right and the anchors keep that offset, the object lands at (168, 96).
QRectF frameFollowing(const FormDefinition &definition, const FormObject &object, const QSizeF &actualSize,
                      QSet<QString> &visited)
{
    visited.insert(object.name);
    if (const std::optional<FormObject> tabs = holdingTabs(definition, object, visited)) {
        const QRectF designArea = FormLayout::pageArea(tabs->frame());
        const QRectF actualArea = FormLayout::pageArea(frameFollowing(definition, *tabs, actualSize, visited));
        const QRectF withinArea(object.x - designArea.x(), object.y - designArea.y(), object.width, object.height);
        // The anchors work in coordinates of the page area, so the result has to be moved back
        // into those of the window.
        return object.anchors.resolve(withinArea, designArea.size(), actualArea.size()).translated(actualArea.topLeft());
    }
    // Objects on no page end here, and so does a control whose holder was met before: it is laid
    // out against the whole window.
    return object.anchors.resolve(object.frame(), QSizeF(definition.width, definition.height), actualSize);
}

// Every level of the climb must pass both tests below, and the first failure hides the object. An
// object without a state passes the first one.
bool isShownAt(const FormObject &object, const FormInstance &instance, QSet<QString> &visited)
{
    visited.insert(object.name);
    if (const FormInstance::ObjectState *state = instance.state(object.name); state && !state->isVisible)
        return false;
    if (!instance.isOnShowingPage(object))
        return false;
    // The page on show belongs to a tab control that may itself lie on a page that is not.
    const std::optional<PagePath> path = object.page ? PagePath::parse(*object.page) : std::nullopt;
    if (!path || !path->hasPage())
        return true;
    const std::optional<FormObject> tabs = holdingTabs(instance.definition(), object, visited);
    // Running out of holding controls, also because of a cycle, means that nothing further up
    // hides the object.
    return !tabs || isShownAt(*tabs, instance, visited);
}

} // namespace

QRectF FormLayout::pageArea(const QRectF &tabsFrame)
{
    return TabStripGeometry::content(tabsFrame);
}

QRectF FormLayout::resolvedFrame(const FormDefinition &definition, const FormObject &object, const QSizeF &actualSize)
{
    QSet<QString> visited;
    return frameFollowing(definition, object, actualSize, visited);
}

QList<FormObject> FormLayout::stackingOrder(const FormDefinition &definition)
{
    QList<FormObject> stacked;
    stacked.reserve(definition.objects.size());
    // The kinds form the outer loop, so a box listed before a tab control still comes after it:
    // box A, tabs B, button C give B, A, C.
    for (const FormObjectKind kind : {FormObjectKind::tabs, FormObjectKind::box}) {
        for (const FormObject &object : definition.objects) {
            if (object.kind == kind)
                stacked.append(object);
        }
    }
    for (const FormObject &object : definition.objectsInFocusOrder()) {
        if (object.kind != FormObjectKind::tabs && object.kind != FormObjectKind::box)
            stacked.append(object);
    }
    return stacked;
}

bool FormLayout::isPlaced(const FormObject &object, const FormInstance &instance, bool dispatchesEvents,
                          const std::optional<QString> &editedPage)
{
    if (dispatchesEvents) {
        QSet<QString> visited;
        return isShownAt(object, instance, visited);
    }
    // Outside a running window only the object's own state and page count; the state of the
    // control that holds it is not asked.
    if (const FormInstance::ObjectState *state = instance.state(object.name); state && !state->isVisible)
        return false;
    return PageVisibility::isEdited(object, editedPage);
}

QList<FormLayout::Placement> FormLayout::placements(const FormInstance &instance, const QSizeF &actualSize,
                                                    bool dispatchesEvents, const std::optional<QString> &editedPage)
{
    QList<Placement> placed;
    const FormDefinition &definition = instance.definition();
    for (const FormObject &object : stackingOrder(definition)) {
        if (!isPlaced(object, instance, dispatchesEvents, editedPage))
            continue;
        const FormInstance::ObjectState *state = instance.state(object.name);
        placed.append({object, resolvedFrame(definition, object, actualSize), !state || state->isEnabled});
    }
    return placed;
}

} // namespace brevastol
