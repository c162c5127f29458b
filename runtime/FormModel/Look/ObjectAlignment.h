#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Placement of text or a picture inside a frame or a list cell.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class ObjectAlignment {
public:
    enum Case : unsigned char { leading, center, trailing };

    constexpr ObjectAlignment(Case value = leading) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<ObjectAlignment> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<ObjectAlignment> fromRawValue(const QString &rawValue);

    QString rawValue() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static ObjectAlignment read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(ObjectAlignment value, size_t seed = 0);

} // namespace brevastol
