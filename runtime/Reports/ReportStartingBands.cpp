/*
 * Builds the bands a new report begins with, from the first visible fields of its table. Each
 * field gives a heading in the page header and a bound field in the detail band, at the same x and
 * width so that they line up. Title and page number are there even if the schema does not know the
 * table; the columns are then missing.
 */
#include "Reports/ReportDefinition.h"

#include "Schema/Schema.h"

#include <algorithm>

namespace brevastol {

namespace {

// First letter of each word upper case, the rest lower case; anything but a letter or a
// digit separates words.
QString capitalised(const QString &text)
{
    // Separators are kept, so "order_ITEMS" becomes "Order_Items". A digit counts as the start of
    // a word, so "2ND" becomes "2nd".
    QString result;
    result.reserve(text.size());
    bool atWordStart = true;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber()) {
            result.append(c);
            atWordStart = true;
            continue;
        }
        result.append(atWordStart ? c.toUpper() : c.toLower());
        atWordStart = false;
    }
    return result;
}

ReportObject object(const QString &name, ReportObjectKind kind, double x, double y, double width, double height,
                    std::optional<QString> binding, std::optional<QString> text, ObjectAlignment alignment,
                    double fontSize, bool isBold)
{
    // Gives each object a new id and leaves what is not passed, such as isItalic, function and
    // styleID, at the struct's defaults.
    ReportObject result;
    result.id = newReportItemId();
    result.name = name;
    result.kind = kind;
    result.x = x;
    result.y = y;
    result.width = width;
    result.height = height;
    result.binding = std::move(binding);
    result.text = std::move(text);
    result.alignment = alignment;
    result.fontSize = fontSize;
    result.isBold = isBold;
    return result;
}

} // namespace

QList<ReportBand> ReportDefinition::startingBands(const QString &table, const Schema &schema)
{
    QList<Field> fields;
    // mid takes at most five fields and simply returns fewer when the table has fewer.
    if (const std::optional<Table> found = schema.table(table))
        fields = found->visibleFields().mid(0, 5);
    const qsizetype columns = fields.size();
    // Five columns get 499 / 5 = 99.8 each; three would get about 166 and are held to 140. With no
    // columns the loop below does not run and the width goes unused.
    const double width = columns == 0 ? 100 : std::min(499.0 / double(columns), 140.0);

    QList<ReportObject> header{object(QStringLiteral("title"), ReportObjectKind::label, 0, 0, 300, 20, std::nullopt,
                                      capitalised(table), ObjectAlignment::leading, 16, true)};
    QList<ReportObject> detail;
    for (qsizetype i = 0; i < columns; ++i) {
        const QString &name = fields[i].name;
        const double x = width * double(i);
        // The 6 taken off the width is the gap to the next column: with five columns the last
        // starts at 399.2 and ends at 493. Numbering the headings keeps their names distinct.
        header.append(object(QStringLiteral("heading") + QString::number(i), ReportObjectKind::label, x, 28, width - 6,
                             12, std::nullopt, name, ObjectAlignment::leading, 9, true));
        detail.append(object(name, ReportObjectKind::field, x, 2, width - 6, 12, name, std::nullopt,
                             ObjectAlignment::leading, 9, false));
    }
    const ReportObject pageNumber = object(QStringLiteral("pageNumber"), ReportObjectKind::pageNumber, 340, 4, 160, 12,
                                           std::nullopt, QStringLiteral("Page {page} of {pages}"),
                                           ObjectAlignment::trailing, 8, false);

    const auto band = [](BandKind kind, double height, QList<ReportObject> objects) {
        return ReportBand(newReportItemId(), kind, height, std::move(objects), std::nullopt);
    };
    // Listed from the top of the page to the bottom. The three bands of height 0 start empty. The
    // page header's 46 leaves 6 below the headings, which end at 28 + 12 = 40.
    return {band(BandKind::pageHeader, 46, std::move(header)), band(BandKind::groupHeader, 0, {}),
            band(BandKind::detail, 16, std::move(detail)),      band(BandKind::groupFooter, 0, {}),
            band(BandKind::reportFooter, 0, {}),                band(BandKind::pageFooter, 20, {pageNumber})};
}

} // namespace brevastol
