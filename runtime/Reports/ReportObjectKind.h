#pragma once

#include "Reports/BandKind.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// What a report object is. Stored by its raw value, the case name.
class ReportObjectKind {
public:
    enum Case : unsigned char { label, field, image, box, aggregate, pageNumber, barcode, mergeText, chart };

    constexpr ReportObjectKind(Case value = label) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<ReportObjectKind> allCases();
    // Exact, case-sensitive match of the raw values.
    static std::optional<ReportObjectKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString displayName() const;
    // The name of the symbol that stands for the kind in the designer.
    QString symbol() const;
    // Whether the designer lets the kind be put into a band of that kind. Definitions
    // themselves may hold any object in any band.
    bool isAllowed(BandKind band) const;

    static ReportObjectKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(ReportObjectKind value, size_t seed = 0);

} // namespace brevastol
