#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Whether a form object must be filled before its record is saved.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class FormObjectRequirement {
public:
    enum Case : unsigned char { required, optional };

    constexpr FormObjectRequirement(Case value = required) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<FormObjectRequirement> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<FormObjectRequirement> fromRawValue(const QString &rawValue);

    QString rawValue() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static FormObjectRequirement read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(FormObjectRequirement value, size_t seed = 0);

} // namespace brevastol
