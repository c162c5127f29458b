#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The direction in which a gradient background runs.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class GradientDirection {
public:
    enum Case : unsigned char { topToBottom, bottomToTop, leftToRight, diagonal };

    constexpr GradientDirection(Case value = topToBottom) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<GradientDirection> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<GradientDirection> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static GradientDirection read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(GradientDirection value, size_t seed = 0);

} // namespace brevastol
