/*
 * Puts one object on the bench's form and opens an inspector on it, with the selection kept in a
 * field that the panel reads and changes through two callbacks. Tests reach the controls by name,
 * with pending events handled before each lookup, and read the object back through the model to
 * see what was stored. The helper functions build such an object and wait for the panel to catch
 * up.
 */
#pragma once

// An inspector of the bench's Start form with the kind groups' bodies registered, the
// selection held here, in a window; and the grabs judged by eye.

#include "GroupGrabSupport.h"
#include "InspectorTestSupport.h"
#include "../shell/ShellTestSupport.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorSectionView.h"
#include "inspector/KindSettingsGroups.h"

#include <QCoreApplication>

namespace brevastol::test {

inline void settleInspector()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    flushDeferredDeletes();
}

inline void grabKindGroup(QWidget *widget, const QString &name)
{
    grabLightAndDark(widget, name);
}

inline FormObject kindObject(const QString &id, const QString &name, FormObjectKind kind)
{
    return designObject(id, name, kind, {20, 20, 200, 120});
}

struct KindInspector : InspectorBench {
    std::optional<QString> selected;
    std::unique_ptr<FormObjectInspector> inspector;

    KindInspector(const FormObject &object, QString id) : InspectorBench({object}), selected(std::move(id))
    {
        registerKindSettingsGroups();
        // Both callbacks hold this, so the struct must stay where it was built for as long as the
        // inspector lives.
        inspector = std::make_unique<FormObjectInspector>(
            *workspace, start,
            FormObjectInspector::Selection{[this] { return selected; }, [this](const QString &chosen) { selected = chosen; }});
        inspector->resize(320, 900);
        inspector->show();
        settleInspector();
    }
    // Dereferences the lookup unchecked: the selection must name an object of the form.
    FormObject object() const { return *model.object(selected); }
    template <typename Widget>
    Widget *find(const QString &name) const
    {
        settleInspector();
        return inspector->findChild<Widget *>(name);
    }
};

} // namespace brevastol::test
