#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// Which part of a report a band is. The declaration order is also the order in
// which the designer presents bands and in which a new report gets them.
class BandKind {
public:
    enum Case : unsigned char { pageHeader, groupHeader, detail, groupFooter, reportFooter, pageFooter };

    constexpr BandKind(Case value = detail) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<BandKind> allCases();
    static QList<BandKind> designOrder() { return allCases(); }
    // Exact, case-sensitive match of the raw values.
    static std::optional<BandKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;

    static BandKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(BandKind value, size_t seed = 0);

} // namespace brevastol
