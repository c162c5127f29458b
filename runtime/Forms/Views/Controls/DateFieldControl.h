#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

class QDateTimeEdit;

namespace brevastol {

// The date field: day, month and year in the locale's numeric order (and the hour and
// minute when the object includes the time), with a calendar to pick from. Every change
// of the date is written. Without a date of its own its face is empty and nothing is
// written until the user picks a day; the calendar then opens on today.
//
// A date without a time stands for a calendar day, kept as midnight UTC, so it is shown
// and picked in UTC: in the user's own time zone it would fall on the day before west of
// Greenwich. A date with its time is shown in the user's time zone.
class DateFieldControl : public FormControl {
    Q_OBJECT
public:
    explicit DateFieldControl(FormObjectView &view);

    QDateTimeEdit *picker() const { return m_picker; }
    bool includesTime() const;
    // The locale's short date with a four-digit year, and the short time when included.
    static QString displayFormat(bool includesTime);
    void refresh() override;
    QWidget *focusTarget() override;
    // Whether the face is empty: the object has no date.
    bool showsNoDate() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTimeEdit *m_picker = nullptr;
};

} // namespace brevastol
