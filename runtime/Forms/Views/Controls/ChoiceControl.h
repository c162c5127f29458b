#pragma once

#include "Kit/SoftControl.h"
#include "Forms/FormWindows/ValueWatch.h"
#include "Forms/Views/FormWindows/FormControl.h"

#include <QList>

namespace brevastol {

// What the popup menu, the radio group and the segmented control share: the object's
// choices, worked out again whenever the control is shown anew, its value changes, its
// window comes to the front or the database has been written since (so new records of a
// choice table show), a choice that is offered to onValidate before it lands, and the
// watch that reports every change of the shown value.
class ChoiceControl : public FormControl {
    Q_OBJECT
public:
    explicit ChoiceControl(FormObjectView &view);

    const QList<SoftControl::Choice> &choices() const { return m_choices; }
    void refresh() override;

protected:
    // Shows these choices with that value chosen; the choices are new only when `changed`.
    virtual void show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value) = 0;
    // The user picked a value: it lands unless onValidate refuses, and a refused pick
    // shows the old value again.
    void choose(const QString &value);
    // Works the choices out again when the database was written since they were.
    void refreshIfStale();

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SoftControl::Choice> m_choices;
    qint64 m_choicesGeneration = -1;
    ValueWatch m_watch;
};

} // namespace brevastol
