#pragma once

#include "FormModel/FormObject.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

class FormInstance;
struct FormDefinition;

// Where the objects of an open window lie at its current size, which of them are shown
// and in which order they are stacked. The renderer draws what this decides, and the
// designer's previews use the same arithmetic. Lengths are points, with the origin at
// the top left of the window's content.
namespace FormLayout {

// One object as the window shows it.
struct Placement {
    FormObject object;
    QRectF frame;
    bool isEnabled = true;
    bool operator==(const Placement &) const = default;
};

// The rectangle of a tab control in which the objects of its pages lie: 8 points in
// from its sides and bottom, and under its 28-point strip plus 8 points.
QRectF pageArea(const QRectF &tabsFrame);

// The object's frame at the actual content size. An object on a page of a tab control
// keeps its place inside that control's page area as the control follows its own
// anchors; the control itself may lie on a page of another one. Everything else follows
// its anchors within the whole window. Widths and heights never fall below 8.
QRectF resolvedFrame(const FormDefinition &definition, const FormObject &object, const QSizeF &actualSize);

// Tab controls first, then boxes, both in the definition's order, then every other
// object in focus order: a later object lies above an earlier one.
QList<FormObject> stackingOrder(const FormDefinition &definition);

// Whether the object is shown. Its state must not hide it. In a running window
// (`dispatchesEvents`) its page must be the one on show, and a tab control that is
// itself not shown takes the objects of all its pages with it. Elsewhere (the designer)
// every page shows while no page is edited, else only the edited one; objects on no
// page always show.
bool isPlaced(const FormObject &object, const FormInstance &instance, bool dispatchesEvents,
              const std::optional<QString> &editedPage);

// Every shown object in stacking order, with its frame at that size and whether its
// state lets it take input (an object without a state is enabled).
QList<Placement> placements(const FormInstance &instance, const QSizeF &actualSize, bool dispatchesEvents,
                            const std::optional<QString> &editedPage);

} // namespace FormLayout

} // namespace brevastol
