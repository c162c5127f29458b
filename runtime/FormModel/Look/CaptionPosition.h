#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Where an object's caption stands.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class CaptionPosition {
public:
    enum Case : unsigned char { above, leading, none };

    constexpr CaptionPosition(Case value = above) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<CaptionPosition> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<CaptionPosition> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // The symbol of the picker that chooses the position.
    QString symbolName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static CaptionPosition read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(CaptionPosition value, size_t seed = 0);

} // namespace brevastol
