#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The views of a calendar object. The fifth is stored as "lanes" and shown as "Board".
// Stored by its raw value, the case name; `allCases` is the declaration order.
class CalendarViewKind {
public:
    enum Case : unsigned char { month, week, day, agenda, lanes };

    constexpr CalendarViewKind(Case value = month) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<CalendarViewKind> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<CalendarViewKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // The display name in the current interface language, English when there is no translation.
    QString translatedName() const;
    // Days the view spans; 0 for the month, whose span follows the month.
    int days() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static CalendarViewKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(CalendarViewKind value, size_t seed = 0);

} // namespace brevastol
