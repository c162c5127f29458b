#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

namespace brevastol {

// Stands in for an object whose kind this program cannot draw yet: a quiet dashed
// outline with the kind's symbol and name, so the form's layout stays readable.
class PlaceholderControl : public FormControl {
    Q_OBJECT
public:
    explicit PlaceholderControl(FormObjectView &view);

    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevastol
