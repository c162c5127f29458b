#pragma once

#include "Reports/Layout/Orientation.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// The paper a report is laid out on. Stored by its raw value, the case name.
class PaperSize {
public:
    enum Case : unsigned char { a4, letter };

    constexpr PaperSize(Case value = a4) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<PaperSize> allCases();
    // Exact, case-sensitive match of the raw values.
    static std::optional<PaperSize> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // Width × height in points with the paper upright.
    QSizeF portraitSize() const;
    // Landscape exchanges width and height.
    QSizeF size(Orientation orientation) const;

    static PaperSize read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(PaperSize value, size_t seed = 0);

} // namespace brevastol
