#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// How a record field offers its choices.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class RecordPickerStyle {
public:
    enum Case : unsigned char { automatic, menu, search, list };

    constexpr RecordPickerStyle(Case value = automatic) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<RecordPickerStyle> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<RecordPickerStyle> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static RecordPickerStyle read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(RecordPickerStyle value, size_t seed = 0);

} // namespace brevastol
