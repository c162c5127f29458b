#include "Forms/Views/Controls/DateFieldControl.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeZone>

namespace brevastol {

DateFieldControl::DateFieldControl(FormObjectView &view) : FormControl(view)
{
    m_picker = new QDateTimeEdit;
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(displayFormat(includesTime()));
    m_picker->setTimeSpec(includesTime() ? Qt::LocalTime : Qt::UTC);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new FormFieldBezel(m_picker));
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &moment) { this->view().bindings().setDateValue(moment.toUTC()); });
}

bool DateFieldControl::includesTime() const
{
    return view().object().settings.includesTime.value_or(false);
}

QString DateFieldControl::displayFormat(bool includesTime)
{
    const QLocale locale;
    // Short formats may write the year with two digits; a date field always shows four.
    QString date = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    date.replace(shortYear, QStringLiteral("yyyy"));
    if (!includesTime)
        return date;
    return date + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat);
}

void DateFieldControl::refresh()
{
    const FormValue value = view().instance().value(view().object().name);
    QDateTime shown = view().bindings().dateValue();
    // Today, at the start of the day a date-only field stands for, until a day is picked.
    if (!value.toDate() && !includesTime())
        shown = QDateTime(shown.toUTC().date(), QTime(0, 0), QTimeZone::utc());
    shown = includesTime() ? shown.toLocalTime() : shown.toUTC();
    if (m_picker->dateTime() == shown)
        return;
    const QSignalBlocker quiet(m_picker);
    m_picker->setDateTime(shown);
}

QWidget *DateFieldControl::focusTarget()
{
    return m_picker;
}

} // namespace brevastol

#include "moc_DateFieldControl.cpp"
