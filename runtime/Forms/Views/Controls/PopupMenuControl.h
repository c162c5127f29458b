#pragma once

#include "Forms/Views/Controls/ChoiceControl.h"

namespace brevastol {

class SoftPopup;

// The popup menu: a soft popup over the object's choices, always with the one-space
// item that clears the value, and the object's placeholder while nothing is chosen.
class PopupMenuControl : public ChoiceControl {
    Q_OBJECT
public:
    explicit PopupMenuControl(FormObjectView &view);

    SoftPopup *popup() const { return m_popup; }
    QWidget *focusTarget() override;

protected:
    void show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SoftPopup *m_popup = nullptr;
};

} // namespace brevastol
