#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// How the values of a group become one number: in report totals, charts and the
// aggregate settings of form objects. Stored by its raw value, the case name.
class AggregateFunction {
public:
    enum Case : unsigned char { sum, count, average };

    constexpr AggregateFunction(Case value = sum) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<AggregateFunction> allCases();
    // Exact, case-sensitive match of the raw values.
    static std::optional<AggregateFunction> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    QJsonValue toJson() const { return rawValue(); }

private:
    Case m_case;
};

size_t qHash(AggregateFunction function, size_t seed = 0);

} // namespace brevastol
