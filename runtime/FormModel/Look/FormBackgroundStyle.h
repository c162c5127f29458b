#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// A background of one colour or a two-colour gradient.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class FormBackgroundStyle {
public:
    enum Case : unsigned char { solid, gradient };

    constexpr FormBackgroundStyle(Case value = solid) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<FormBackgroundStyle> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<FormBackgroundStyle> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static FormBackgroundStyle read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(FormBackgroundStyle value, size_t seed = 0);

} // namespace brevastol
