#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// What kind of window a form opens as.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class WindowType {
public:
    enum Case : unsigned char { document, modal, palette, sheet };

    constexpr WindowType(Case value = document) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<WindowType> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<WindowType> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // Opening a form of this type waits until its window closes.
    bool blocksUntilAnswered() const { return m_case == modal || m_case == sheet; }

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static WindowType read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(WindowType value, size_t seed = 0);

} // namespace brevastol
