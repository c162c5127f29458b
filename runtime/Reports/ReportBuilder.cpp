/*
 * Builds complete report definitions from lists of field paths, either as a list report or as a
 * sheet of labels. For a list, the definition is made first because its paper and margins give the
 * usable width; layout then shares that width among the columns, and the same placed columns
 * position headings, detail fields and totals, so the three line up. For labels, the cell of the
 * grid sets all sizes instead. Bands go in last, once their objects are known. No state is kept
 * between calls, and bands and objects get new ids each time.
 */
#include "Reports/ReportBuilder.h"

#include "Schema/Schema.h"
#include "Support/TextPieces.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Empty steps vanish, so "a..b" gives "a" and "b", and a path of dots alone gives no steps.
QStringList pieces(const QString &path)
{
    return path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// Takes one grapheme, which may hold several code points.
bool isUpperCase(const QString &character)
{
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() == 1 && QChar::isUpper(scalars.first()))
        return true;
    // A base letter with a combining accent has two code points and is judged here: upper-casing
    // leaves it alone while lower-casing changes it. Digits and punctuation fail because neither
    // changes them.
    return character.toUpper() == character && character.toLower() != character;
}

// Works on graphemes, so a first letter with combining marks is raised as a whole; the rest of the
// text keeps its case.
QString capitalised(const QString &text)
{
    QStringList parts = graphemes(text);
    if (parts.isEmpty())
        return text;
    parts.first() = parts.first().toUpper();
    return parts.join(QString());
}

// The weight is a share relative to the other columns of the same report, not a length in points.
struct ColumnKind {
    double weight;
    ObjectAlignment alignment;
};

// Numbers are short and align at the right so that their digits stand under each other. A path
// that resolves to no field is given the width and alignment of a text column.
ColumnKind columnKind(const std::optional<Field> &field)
{
    if (!field)
        return {1.4, ObjectAlignment::leading};
    switch (field->type) {
    case FieldType::integer: return {0.6, ObjectAlignment::trailing};
    case FieldType::decimal:
    case FieldType::amount: return {0.8, ObjectAlignment::trailing};
    case FieldType::date:
    case FieldType::time: return {0.7, ObjectAlignment::leading};
    case FieldType::timestamp: return {1.0, ObjectAlignment::leading};
    case FieldType::boolean: return {0.5, ObjectAlignment::leading};
    case FieldType::text:
    case FieldType::image:
    case FieldType::file:
    case FieldType::uuid: return {1.4, ObjectAlignment::leading};
    }
    // Reached only by a type value outside the cases above; the switch has no default, so a
    // compiler can warn when a new field type is not handled.
    return {1.4, ObjectAlignment::leading};
}

// Every generated object starts from the same plain settings; only what the
// caller names differs.
ReportObject makeObject(const QString &name, ReportObjectKind kind, double x, double y, double width, double height,
                        std::optional<QString> binding, std::optional<QString> text, ObjectAlignment alignment,
                        double fontSize, bool bold)
{
    return ReportObject(newReportItemId(), name, kind, x, y, width, height, std::move(binding), std::move(text),
                        alignment, fontSize, bold, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

ReportBand makeBand(BandKind kind, double height, QList<ReportObject> objects)
{
    return ReportBand(newReportItemId(), kind, height, std::move(objects), std::nullopt);
}

// The pointer leads into the caller's list and holds only while that list lives unchanged. With
// the same path placed twice, the first column wins; null means the path has no column.
const ReportBuilder::PlacedColumn *columnFor(const QString &path, const QList<ReportBuilder::PlacedColumn> &columns)
{
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const ReportBuilder::PlacedColumn &column) { return column.path == path; });
    return found == columns.end() ? nullptr : &*found;
}

} // namespace

QString ReportBuilder::safe(const QString &path)
{
    const QStringList steps = pieces(path);
    QString result;
    // The first step keeps its own case, the later ones are capitalised; a path without steps
    // gives an empty name.
    for (qsizetype i = 0; i < steps.size(); ++i)
        result += i == 0 ? steps.at(i) : capitalised(steps.at(i));
    return result;
}

QString ReportBuilder::heading(const QString &path)
{
    const QStringList steps = pieces(path);
    // A path with no steps, empty or only dots, stands for itself.
    const QString last = steps.isEmpty() ? path : steps.last();
    QString spaced;
    for (const QString &character : graphemes(last)) {
        // The first character gets no space before it. Each later capital does, so "orderID"
        // becomes "Order I D".
        if (!spaced.isEmpty() && isUpperCase(character))
            spaced += QLatin1Char(' ');
        spaced += character;
    }
    return capitalised(spaced);
}

QList<ReportBuilder::PlacedColumn> ReportBuilder::layout(const QStringList &paths, double width, const Schema &schema,
                                                         const QString &table)
{
    constexpr double gap = 6;
    QList<ColumnKind> kinds;
    double totalWeight = 0;
    for (const QString &path : paths) {
        kinds.append(columnKind(schema.field(path, table)));
        totalWeight += kinds.last().weight;
    }
    QList<PlacedColumn> result;
    // There is one gap fewer than there are columns. For a text and an integer column over 500
    // points, 494 remain to be shared by weights 1.4 and 0.6: the text column gets 346 at 0, the
    // integer column 148 at 352. Without paths neither loop runs, so the division by the total
    // weight never happens.
    const double shared = width - gap * static_cast<double>(paths.size() - 1);
    double x = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Each width is rounded by itself to whole points, so the columns together may end
        // slightly before or after the full width.
        const double columnWidth = std::round(shared * kinds.at(i).weight / totalWeight);
        result.append({paths.at(i), heading(paths.at(i)), safe(paths.at(i)), x, columnWidth, kinds.at(i).alignment});
        x += columnWidth + gap;
    }
    return result;
}

QList<ReportObject> ReportBuilder::totalObjects(const QStringList &paths, const QList<PlacedColumn> &columns,
                                                const QString &caption, AggregateFunction function, double y,
                                                bool bold)
{
    if (paths.isEmpty())
        return {};
    // The caption is placed relative to the first total's column, so if that path has no column
    // the whole row is dropped. Later paths without a column are merely skipped.
    const PlacedColumn *first = columnFor(paths.first(), columns);
    if (!first)
        return {};
    const QString prefix = caption.toLower();
    QList<ReportObject> objects;
    // The caption spans from the left edge to 4 points before the first total, right-aligned
    // against it: a column at 352 gives a width of 348. The lower bound keeps the width from going
    // negative for a column at 0.
    ReportObject label = makeObject(prefix + QStringLiteral("Label"), ReportObjectKind::label, 0, y,
                                    std::max(first->x - 4, 0.0), 12, std::nullopt, caption,
                                    ObjectAlignment::trailing, 9, bold);
    // A plain caption is set apart by slant instead of weight.
    label.isItalic = !bold;
    objects.append(label);
    for (const QString &path : paths) {
        const PlacedColumn *column = columnFor(path, columns);
        if (!column)
            continue;
        ReportObject total = makeObject(prefix + column->safeName, ReportObjectKind::aggregate, column->x, y,
                                        column->width, 12, path, std::nullopt, ObjectAlignment::trailing, 9, bold);
        // makeObject takes no function, so it is set afterwards, before the object is copied into
        // the list.
        total.function = function;
        objects.append(total);
    }
    return objects;
}

ReportDefinition ReportBuilder::list(const QString &name, const QString &table, const QString &title,
                                     const QStringList &columns, const std::optional<QString> &groupBy,
                                     const std::optional<QString> &sortBy, const QStringList &totals, bool landscape,
                                     const Schema &schema)
{
    QList<ReportSort> sorts;
    // Grouping orders the records by the group path already.
    if (sortBy && sortBy != groupBy)
        sorts.append(ReportSort(newReportItemId(), *sortBy, false));
    // An explicit empty list of bands is passed, since passing none would bring in the default
    // set; the real bands are assigned at the end.
    ReportDefinition report(name, table, title, PaperSize::a4,
                            landscape ? Orientation::landscape : Orientation::portrait, PageMargins(48, 48, 48, 48),
                            ReportPageLayout::makeContinuous(), groupBy, sorts, QList<ReportBand>());

    const double usable = report.contentSize().width();
    const QList<PlacedColumn> placed = layout(columns, usable, schema, table);

    // The header stacks the title from 4 to 26, the headings from 34 to 46 and the rule at 48,
    // which fits the band height of 54 given below. Changing one of these means checking the
    // others.
    QList<ReportObject> pageHeader{makeObject(QStringLiteral("title"), ReportObjectKind::label, 0, 4, usable - 4, 22,
                                              std::nullopt, title, ObjectAlignment::leading, 16, true)};
    for (const PlacedColumn &column : placed) {
        pageHeader.append(makeObject(QStringLiteral("head") + column.safeName, ReportObjectKind::label, column.x, 34,
                                     column.width, 12, std::nullopt, column.heading, column.alignment, 9, true));
    }
    ReportObject headRule = makeObject(QStringLiteral("headRule"), ReportObjectKind::box, 0, 48, usable, 1,
                                       std::nullopt, std::nullopt, ObjectAlignment::leading, 10, false);
    // Filled, so the rule prints as a solid bar rather than an outline.
    headRule.hasBorder = false;
    pageHeader.append(headRule);

    QList<ReportObject> groupHeader;
    if (groupBy) {
        groupHeader.append(makeObject(QStringLiteral("groupLabel"), ReportObjectKind::field, 0, 5, usable * 0.6, 14,
                                      groupBy, std::nullopt, ObjectAlignment::leading, 11, true));
    }

    QList<ReportObject> detail;
    for (const PlacedColumn &column : placed) {
        detail.append(makeObject(column.safeName, ReportObjectKind::field, column.x, 2, column.width, 12, column.path,
                                 std::nullopt, column.alignment, 9, false));
    }

    QList<ReportObject> groupFooter;
    // Subtotals need a group to close, so without a group path the totals appear only in the
    // report footer.
    if (groupBy && !totals.isEmpty())
        groupFooter = totalObjects(totals, placed, QStringLiteral("Subtotal"), AggregateFunction::sum, 4, false);

    QList<ReportObject> reportFooter;
    // The rule at 2 and the totals row from 8 to 20 lie within the footer's 30 points.
    if (!totals.isEmpty()) {
        ReportObject grandRule = makeObject(QStringLiteral("grandRule"), ReportObjectKind::box, 0, 2, usable, 1,
                                            std::nullopt, std::nullopt, ObjectAlignment::leading, 10, false);
        grandRule.hasBorder = false;
        reportFooter.append(grandRule);
        reportFooter.append(totalObjects(totals, placed, QStringLiteral("Total"), AggregateFunction::sum, 8, true));
    }

    // Sits in the last 160 points of the usable width and aligns right, so the text ends at the
    // margin however many digits it has.
    const QList<ReportObject> pageFooter{makeObject(QStringLiteral("pageNumber"), ReportObjectKind::pageNumber,
                                                    usable - 160, 4, 160, 12, std::nullopt,
                                                    QStringLiteral("Page {page} of {pages}"),
                                                    ObjectAlignment::trailing, 8, false)};

    const bool hasGroupHeader = !groupHeader.isEmpty();
    const bool hasGroupFooter = !groupFooter.isEmpty();
    const bool hasReportFooter = !reportFooter.isEmpty();
    // All six bands are present even when they hold nothing; the empty ones get height 0.
    report.bands = {
        makeBand(BandKind::pageHeader, 54, pageHeader),
        makeBand(BandKind::groupHeader, hasGroupHeader ? 22 : 0, groupHeader),
        makeBand(BandKind::detail, 15, detail),
        makeBand(BandKind::groupFooter, hasGroupFooter ? 22 : 0, groupFooter),
        makeBand(BandKind::reportFooter, hasReportFooter ? 30 : 0, reportFooter),
        makeBand(BandKind::pageFooter, 20, pageFooter),
    };
    return report;
}

ReportDefinition ReportBuilder::labels(const QString &name, const QString &table, const QString &title,
                                       const QStringList &fields, const std::optional<QString> &barcodeField,
                                       const LabelGrid &grid, const Schema &)
{
    // The title is stored with the report but placed on no label; the sheet holds just the fields
    // and the barcode.
    ReportDefinition report(name, table, title, PaperSize::a4, Orientation::portrait, PageMargins(48, 48, 48, 48),
                            ReportPageLayout::makeLabels(grid), std::nullopt, {}, QList<ReportBand>());

    const double cellWidth = grid.cellWidth;
    const double cellHeight = grid.cellHeight;
    // A barcode takes 35 percent of the cell up to 28 points: 21 in a cell of 60, but 28 in a cell
    // of 100.
    const double barcodeHeight = std::min(0.35 * cellHeight, 28.0);
    // Counting at least one line keeps the division below from dividing by zero.
    const double lines = fields.isEmpty() ? 1 : static_cast<double>(fields.size());
    const double free = barcodeField ? cellHeight - 12 - barcodeHeight : cellHeight - 12;
    // The 12 points taken off are the padding of 6 at top and bottom. In a cell of 72 with a
    // barcode of 25.2, 34.8 points are free: three fields get 11.6 each, while two would get 17.4
    // and are held to 13. The lower bound of 9 applies even where the lines then need more than
    // the free height.
    const double lineHeight = std::min(std::max(free / lines, 9.0), 13.0);

    QList<ReportObject> detail;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The first field acts as the label's headline, larger and bold.
        const bool first = i == 0;
        detail.append(makeObject(safe(fields.at(i)), ReportObjectKind::field, 6, 6 + static_cast<double>(i) * lineHeight,
                                 cellWidth - 12, lineHeight, fields.at(i), std::nullopt, ObjectAlignment::leading,
                                 first ? 11 : 9, first));
    }
    if (barcodeField) {
        // Measured up from the bottom edge, leaving 6 points of padding beneath it.
        ReportObject barcode = makeObject(QStringLiteral("barcode"), ReportObjectKind::barcode, 6,
                                          cellHeight - 6 - barcodeHeight, cellWidth - 12, barcodeHeight, barcodeField,
                                          std::nullopt, ObjectAlignment::leading, 10, false);
        barcode.barcodeKind = BarcodeKind::code128;
        detail.append(barcode);
    }

    report.bands.clear();
    // The detail band is exactly one cell high, because one record fills one label; the other
    // kinds are kept as empty bands without height.
    for (const BandKind kind : BandKind::designOrder()) {
        if (kind == BandKind::detail)
            report.bands.append(makeBand(kind, cellHeight, detail));
        else
            report.bands.append(makeBand(kind, 0, {}));
    }
    return report;
}

} // namespace brevastol
