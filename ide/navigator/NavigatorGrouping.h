#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// How the navigator groups tables, forms or reports. Stored by its raw value, the case name.
class NavigatorGrouping {
public:
    enum Case : unsigned char { flat, byTable, byFolder, byColor };

    constexpr NavigatorGrouping(Case value = flat) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<NavigatorGrouping> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<NavigatorGrouping> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QJsonValue toJson() const { return rawValue(); }

private:
    Case m_case;
};

} // namespace brevastol
