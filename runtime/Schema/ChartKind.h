#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The shapes a chart is drawn in, for reports and chart objects on forms.
// Definitions store a kind by its raw value, the case name.
class ChartKind {
public:
    enum Case : unsigned char { column, bar, line, pie, donut };

    constexpr ChartKind(Case value = column) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<ChartKind> allCases();
    // Exact, case-sensitive match of the raw values.
    static std::optional<ChartKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // The name of the symbol that pictures the kind.
    QString symbol() const;
    // Pie and ring show shares of a whole.
    bool isProportional() const { return m_case == pie || m_case == donut; }
    QJsonValue toJson() const { return rawValue(); }

private:
    Case m_case;
};

size_t qHash(ChartKind kind, size_t seed = 0);

} // namespace brevastol
