#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace brevastol {

class JsonReader;

// What sort of value a declared variable holds.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class VariableKind {
public:
    enum Case : unsigned char { text, number, yesNo, date, list, object };

    constexpr VariableKind(Case value = text) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<VariableKind> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<VariableKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // The kind's name in the variables editors; `summary` says the same.
    QString label() const { return displayName(); }
    QString summary() const { return displayName(); }
    // The value a variable of this kind starts with when it has no readable default:
    // an empty text, 0, false, null, an empty list or an empty map; a fresh one each time.
    QVariant emptyDefault() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static VariableKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(VariableKind value, size_t seed = 0);

} // namespace brevastol
