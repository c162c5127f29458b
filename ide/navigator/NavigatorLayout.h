#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// How the navigator lays out a project's items. Stored by its raw value, the case name.
class NavigatorLayout {
public:
    enum Case : unsigned char { byTable, flat };

    constexpr NavigatorLayout(Case value = byTable) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<NavigatorLayout> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<NavigatorLayout> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QJsonValue toJson() const { return rawValue(); }

private:
    Case m_case;
};

} // namespace brevastol
