#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// How the paper of a report lies. Stored by its raw value, the case name.
class Orientation {
public:
    enum Case : unsigned char { portrait, landscape };

    constexpr Orientation(Case value = portrait) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<Orientation> allCases();
    // Exact, case-sensitive match of the raw values.
    static std::optional<Orientation> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    static Orientation read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(Orientation value, size_t seed = 0);

} // namespace brevastol
