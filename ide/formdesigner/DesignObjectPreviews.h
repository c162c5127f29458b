#pragma once

#include "FormModel/FormObject.h"
#include "FormModel/Lists/RowActionEdge.h"
#include "formdesigner/DesignPreviewLayout.h"

#include <QRectF>
#include <optional>

namespace brevastol {

class DesignPainting;

// The larger still pictures of three kinds on the form designer's canvas: a tab strip
// with the edited page's chip highlighted, a list with its column headers and row-action
// bar, and a calendar with its hour scale, office hours and two sample appointments.
// Each draws into the rectangle the object's caption leaves it.
namespace DesignObjectPreviews {

void tabStrip(const DesignPainting &paint, const FormObject &object, const std::optional<QString> &editedPage,
              const QRectF &rect);
void list(const DesignPainting &paint, const FormObject &object, const QRectF &rect);
void calendar(const DesignPainting &paint, const FormObject &object, const QRectF &rect);

// The horizontal bar of the actions in the bar, 36 high; nothing (and 0) without any.
double rowActionBarHeight(const ObjectSettings &settings);
void rowActionBar(const DesignPainting &paint, const ObjectSettings &settings, const QRectF &rect);
// The 40-wide column of action symbols down one side of a list.
void sideRowActionBar(const DesignPainting &paint, const ObjectSettings &settings, const QRectF &rect);

} // namespace DesignObjectPreviews
} // namespace brevastol
