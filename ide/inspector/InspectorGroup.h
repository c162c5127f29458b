#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace brevastol {

// One collapsible group of an inspector, as its builder describes it; the kit
// (InspectorGroupList, InspectorSectionView) draws it. A builder fills every field: there
// are no defaults worth relying on.
//
// How a group's body is supplied. The inspector is refreshed after every change of the
// project, and a refresh must never rebuild controls under the developer's hands. So the
// body (and the header's accessory) is not a widget but a `View`:
//   - `make` builds the controls once, with the current values;
//   - `refresh` puts the current values into controls that `make` built earlier (block
//     their signals while setting them, and leave a field that has the keyboard focus as
//     it is: the developer is typing there);
//   - `structure` names what the controls are made of (say, the number of rows, or the
//     object's kind); while it stays the same a refresh keeps the controls and calls
//     `refresh`, and when it changes they are built afresh with `make`.
// The functions are called later, on a refresh, so they must not hold references into
// the forms: capture the form's name and the object's id and look them up again, and
// write changes through the workspace by that name and id.
//
// A group builder (the form's and an object's, FormObjectInspectorModel; the content
// groups of other editors) returns the shell with id, title, accent, essence, default
// expansion and help; the view that shows the groups adds the bodies. A group without a
// body shows only its header.
struct InspectorGroup {
    struct View {
        std::function<QWidget *()> make;
        std::function<void(QWidget *)> refresh;
        QString structure;

        bool isEmpty() const { return !make; }
    };

    // Unique within one list; dotted words ("form.window", "object.kind.list"). Also the
    // last part of the key that remembers the group's expansion, so ids are fixed texts.
    QString id;
    // Shown in upper case.
    QString title;
    // One of the InspectorAccent colours.
    QColor accent;
    // The one-line summary shown while the group is collapsed; empty shows nothing.
    QString essence;
    // Used while nothing is stored for the id.
    bool defaultExpanded = true;
    // The title's tooltip.
    std::optional<QString> help;
    // A small extra control in the header, shown only while the group is expanded.
    View accessory;
    // The group's controls, shown only while the group is expanded.
    View content;
};

} // namespace brevastol
