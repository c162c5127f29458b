#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The edge of a list at which its action bar stands.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class RowActionEdge {
public:
    enum Case : unsigned char { bottom, top, leading, trailing };

    constexpr RowActionEdge(Case value = bottom) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<RowActionEdge> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<RowActionEdge> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    QString symbolName() const;
    // A bar down a side of the list; it shows symbols only.
    bool isVertical() const { return m_case == leading || m_case == trailing; }
    bool showsWords() const { return !isVertical(); }

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static RowActionEdge read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(RowActionEdge value, size_t seed = 0);

} // namespace brevastol
