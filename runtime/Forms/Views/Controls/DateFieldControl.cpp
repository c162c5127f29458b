#include "Forms/Views/Controls/DateFieldControl.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace brevastol {

DateFieldControl::DateFieldControl(FormObjectView &view) : FormControl(view)
{
    m_picker = new QDateTimeEdit;
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(displayFormat(includesTime()));
    m_picker->setTimeSpec(includesTime() ? Qt::LocalTime : Qt::UTC);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The picker cannot hold "no date": its earliest moment stands for it and shows as a
    // blank face (an empty special text would turn the special value off).
    m_picker->setSpecialValueText(QStringLiteral(" "));
    m_picker->calendarWidget()->installEventFilter(this);
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new FormFieldBezel(m_picker));
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &moment) {
                if (moment != m_picker->minimumDateTime())
                    this->view().bindings().setDateValue(moment.toUTC());
            });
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
    const std::optional<QDateTime> stored = view().instance().value(view().object().name).toDate();
    QDateTime shown = m_picker->minimumDateTime();
    if (stored)
        shown = includesTime() ? stored->toLocalTime() : stored->toUTC();
    if (m_picker->dateTime() == shown)
        return;
    const QSignalBlocker quiet(m_picker);
    m_picker->setDateTime(shown);
}

bool DateFieldControl::showsNoDate() const
{
    return m_picker->dateTime() == m_picker->minimumDateTime();
}

bool DateFieldControl::eventFilter(QObject *watched, QEvent *event)
{
    // An empty field's calendar opens on today rather than on the picker's earliest
    // month; quietly, so that opening it writes nothing and a click on today still picks.
    if (event->type() == QEvent::Show && showsNoDate()) {
        auto *calendar = static_cast<QCalendarWidget *>(watched);
        const QSignalBlocker quiet(calendar);
        const QDateTime now = QDateTime::currentDateTime();
        calendar->setSelectedDate(includesTime() ? now.date() : now.toUTC().date());
    }
    return FormControl::eventFilter(watched, event);
}

QWidget *DateFieldControl::focusTarget()
{
    return m_picker;
}

} // namespace brevastol

#include "moc_DateFieldControl.cpp"
