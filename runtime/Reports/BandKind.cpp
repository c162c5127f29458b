/*
 * Turns report band kinds into stored words, designer texts and hash values, and stored words back
 * into kinds. fromRawValue searches allCases by rawValue, so the spelling of a stored word stands
 * in one place.
 */
#include "Reports/BandKind.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<BandKind> BandKind::allCases()
{
    // A kind left out of this list could not be found by fromRawValue, even with a rawValue of its
    // own.
    return {pageHeader, groupHeader, detail, groupFooter, reportFooter, pageFooter};
}

std::optional<BandKind> BandKind::fromRawValue(const QString &rawValue)
{
    for (const BandKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString BandKind::rawValue() const
{
    switch (m_case) {
    case pageHeader: return QStringLiteral("pageHeader");
    case groupHeader: return QStringLiteral("groupHeader");
    case detail: return QStringLiteral("detail");
    case groupFooter: return QStringLiteral("groupFooter");
    case reportFooter: return QStringLiteral("reportFooter");
    case pageFooter: return QStringLiteral("pageFooter");
    }
    return {};
}

QString BandKind::displayName() const
{
    switch (m_case) {
    case pageHeader: return QStringLiteral("Page header");
    case groupHeader: return QStringLiteral("Group header");
    case detail: return QStringLiteral("Detail — once per record");
    case groupFooter: return QStringLiteral("Group footer — subtotals");
    case reportFooter: return QStringLiteral("Report footer — grand totals");
    case pageFooter: return QStringLiteral("Page footer");
    }
    return {};
}

BandKind BandKind::read(const JsonReader &reader)
{
    return FormCoding::readCase<BandKind>(reader, "band kind");
}

size_t qHash(BandKind value, size_t seed)
{
    // The leading :: is needed because this function hides Qt's global qHash overloads inside the
    // namespace. Equal kinds give equal numbers and so equal hashes.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
