#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Weights of the text of form objects and styles.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class FontWeight {
public:
    enum Case : unsigned char { regular, medium, semibold, bold };

    constexpr FontWeight(Case value = regular) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<FontWeight> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<FontWeight> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static FontWeight read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(FontWeight value, size_t seed = 0);

} // namespace brevastol
