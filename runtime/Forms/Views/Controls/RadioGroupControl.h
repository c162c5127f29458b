#pragma once

#include "Forms/Views/Controls/ChoiceControl.h"

class QBoxLayout;
class QButtonGroup;
class QRadioButton;

namespace brevastol {

// The radio group: one radio button per choice, one under the other or (when the
// object asks) side by side, from the top leading corner. A value that matches no
// choice leaves every button off.
class RadioGroupControl : public ChoiceControl {
    Q_OBJECT
public:
    explicit RadioGroupControl(FormObjectView &view);

    QList<QRadioButton *> buttons() const;
    QWidget *focusTarget() override;

protected:
    void show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value) override;

private:
    void rebuild(const QList<SoftControl::Choice> &choices);

    QBoxLayout *m_row = nullptr;
    QButtonGroup *m_group = nullptr;
};

} // namespace brevastol
