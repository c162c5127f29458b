/*
 * Maps each kind of report object to its stored text, its label and its symbol, and says which
 * bands may take it. The stored text is defined once, in rawValue; fromRawValue finds a kind by
 * comparing that text for each entry of allCases. A new kind therefore needs an entry in allCases
 * and a branch in each switch.
 */
#include "Reports/ReportObjectKind.h"

#include "FormModel/FormReading.h"

#include <QHashFunctions>

namespace brevastol {

QList<ReportObjectKind> ReportObjectKind::allCases()
{
    // A kind left out of this list could still be written but no longer found by fromRawValue.
    return {label, field, image, box, aggregate, pageNumber, barcode, mergeText, chart};
}

std::optional<ReportObjectKind> ReportObjectKind::fromRawValue(const QString &rawValue)
{
    // Searches the list in order and returns nullopt for unknown text: "pageNumber" is found,
    // "pagenumber" is not.
    for (const ReportObjectKind value : allCases()) {
        if (value.rawValue() == rawValue)
            return value;
    }
    return std::nullopt;
}

QString ReportObjectKind::rawValue() const
{
    // These texts end up in saved definitions, so changing one makes objects stored earlier
    // unreadable. The switch has no default, which lets a compiler point out a kind without a
    // branch.
    switch (m_case) {
    case label: return QStringLiteral("label");
    case field: return QStringLiteral("field");
    case image: return QStringLiteral("image");
    case box: return QStringLiteral("box");
    case aggregate: return QStringLiteral("aggregate");
    case pageNumber: return QStringLiteral("pageNumber");
    case barcode: return QStringLiteral("barcode");
    case mergeText: return QStringLiteral("mergeText");
    case chart: return QStringLiteral("chart");
    }
    return {};
}

QString ReportObjectKind::displayName() const
{
    // Wording for people, free to differ from the stored text: aggregate reads "Total" and
    // mergeText "Text with fields".
    switch (m_case) {
    case label: return QStringLiteral("Label");
    case field: return QStringLiteral("Field");
    case image: return QStringLiteral("Image");
    case box: return QStringLiteral("Box");
    case aggregate: return QStringLiteral("Total");
    case pageNumber: return QStringLiteral("Page number");
    case barcode: return QStringLiteral("Barcode");
    case mergeText: return QStringLiteral("Text with fields");
    case chart: return QStringLiteral("Chart");
    }
    return {};
}

QString ReportObjectKind::symbol() const
{
    switch (m_case) {
    case label: return QStringLiteral("textformat");
    case field: return QStringLiteral("character.cursor.ibeam");
    case image: return QStringLiteral("photo");
    case box: return QStringLiteral("rectangle");
    case aggregate: return QStringLiteral("sum");
    case pageNumber: return QStringLiteral("number.square");
    case barcode: return QStringLiteral("barcode");
    case mergeText: return QStringLiteral("text.alignleft");
    case chart: return QStringLiteral("chart.bar.xaxis");
    }
    return {};
}

bool ReportObjectKind::isAllowed(BandKind band) const
{
    // For example, a chart is refused in a detail band and accepted in a report footer, while a
    // field is refused in both page bands.
    switch (m_case) {
    case field:
    case barcode:
    case mergeText:
        // They show a record's values, so they need a record at hand.
        return band == BandKind::groupHeader || band == BandKind::detail || band == BandKind::groupFooter;
    case aggregate:
    case chart:
        // They sum up many records, which only a footer has behind it.
        return band == BandKind::groupFooter || band == BandKind::reportFooter;
    case label:
    case image:
    case box:
    case pageNumber:
        return true;
    }
    return false;
}

ReportObjectKind ReportObjectKind::read(const JsonReader &reader)
{
    return FormCoding::readCase<ReportObjectKind>(reader, "report object kind");
}

size_t qHash(ReportObjectKind value, size_t seed)
{
    // Equal kinds hash alike because only the case counts. The leading :: reaches Qt's overload
    // for int, which this function's own name would otherwise hide.
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace brevastol
