/*
 * Maps each calendar view to its stored text, its names and its length in days through one switch
 * per property. Reading goes the other way by comparing text with the raw value of each entry in
 * allCases, so a new view has to be added to that list as well as to the switches.
 */
#include "FormModel/Calendar/CalendarViewKind.h"

#include "FormModel/FormReading.h"
#include "Support/RuntimeText.h"

#include <QHashFunctions>

namespace brevastol {

QList<CalendarViewKind> CalendarViewKind::allCases()
{
    // A case left out here would still have a raw value, but fromRawValue would not find it.
    return {month, week, day, agenda, lanes};
}

std::optional<CalendarViewKind> CalendarViewKind::fromRawValue(const QString &rawValue)
{
    for (const CalendarViewKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString CalendarViewKind::rawValue() const
{
    switch (m_case) {
    case month: return QStringLiteral("month");
    case week: return QStringLiteral("week");
    case day: return QStringLiteral("day");
    case agenda: return QStringLiteral("agenda");
    case lanes: return QStringLiteral("lanes");
    }
    // Reached only by a value outside the enumeration, which then yields empty text.
    return {};
}

QString CalendarViewKind::displayName() const
{
    switch (m_case) {
    case month: return QStringLiteral("Month");
    case week: return QStringLiteral("Week");
    case day: return QStringLiteral("Day");
    case agenda: return QStringLiteral("Agenda");
    case lanes: return QStringLiteral("Board");
    }
    return {};
}

QString CalendarViewKind::translatedName() const
{
    // Each name is written out so that the text tables can be checked for it.
    switch (m_case) {
    case month: return T(QStringLiteral("Month"));
    case week: return T(QStringLiteral("Week"));
    case day: return T(QStringLiteral("Day"));
    case agenda: return T(QStringLiteral("Agenda"));
    case lanes: return T(QStringLiteral("Board"));
    }
    return {};
}

// Not the same as the grid's columnCount, which gives 42 for the month and one column per lane for
// the board.
int CalendarViewKind::days() const
{
    switch (m_case) {
    case month: return 0;
    case week: return 7;
    case day: return 1;
    case agenda: return 14;
    case lanes: return 1;
    }
    return 0;
}

CalendarViewKind CalendarViewKind::read(const JsonReader &reader)
{
    return FormCoding::readCase<CalendarViewKind>(reader, "calendar view");
}

size_t qHash(CalendarViewKind value, size_t seed)
{
    // The cast picks Qt's hash for int.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
