/*
 * Builds list and label reports from a small schema and checks them in two ways. Whole reports are
 * turned into JSON, their random ids are renumbered, and the result is compared with a stored
 * file. Column widths, names, total rows and label lines are checked directly with worked numbers.
 * The schema from shop() serves them all, so a change to its tables or fields can alter the stored
 * reports as well as the direct checks.
 */
#include "Reports/ReportBuilder.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The id follows from the name, so two fields of the same name in different tables also share an
// id.
Field field(const QString &name, FieldType type)
{
    Field result;
    result.id = QStringLiteral("f.") + name;
    result.name = name;
    result.type = type;
    return result;
}

Table table(const QString &name, const QList<Field> &fields)
{
    Table result;
    result.id = QStringLiteral("t.") + name;
    result.name = name;
    result.fields = fields;
    return result;
}

// Customers 1—n Invoices: an invoice reaches its customer as "customer".
Schema shop()
{
    // Invoices holds a field of each type whose column weight is checked below.
    Schema schema;
    schema.tables = {
        table(QStringLiteral("Customers"), {field(QStringLiteral("name"), FieldType::text),
                                            field(QStringLiteral("region"), FieldType::text),
                                            field(QStringLiteral("vatID"), FieldType::text)}),
        table(QStringLiteral("Invoices"),
              {field(QStringLiteral("number"), FieldType::integer), field(QStringLiteral("date"), FieldType::date),
               field(QStringLiteral("total"), FieldType::amount), field(QStringLiteral("rate"), FieldType::decimal),
               field(QStringLiteral("paid"), FieldType::boolean), field(QStringLiteral("dueTime"), FieldType::time),
               field(QStringLiteral("issuedAt"), FieldType::timestamp), field(QStringLiteral("scan"), FieldType::image),
               field(QStringLiteral("pdf"), FieldType::file), field(QStringLiteral("token"), FieldType::uuid),
               field(QStringLiteral("note"), FieldType::text)}),
    };
    // The two role names become path steps: from an invoice, "customer.name" reaches the
    // customer's name.
    SchemaBuilder::addOneToMany(schema, QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("customer"),
                                QStringLiteral("invoices"), Relationship::DeleteRule::prevent, false);
    return schema;
}

// Ids are random: each distinct id becomes "id-1", "id-2" … in order of appearance.
QJsonValue withStableIds(const QJsonValue &value, QHash<QString, QString> &seen)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(withStableIds(element, seen));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("id") && it->isString()) {
            const QString id = it->toString();
            // A UUID in plain text form without braces: 32 digits and 4 hyphens.
            EXPECT_EQ(id.size(), 36);
            EXPECT_EQ(id, id.toLower());
            // The size is read before the insertion, so the first id becomes id-1.
            if (!seen.contains(id))
                seen.insert(id, QStringLiteral("id-%1").arg(seen.size() + 1));
            *it = seen.value(id);
        } else {
            *it = withStableIds(*it, seen);
        }
    }
    return object;
}

// Gives the report's JSON in a form that can be compared between runs.
QJsonObject stable(const ReportDefinition &report)
{
    QHash<QString, QString> seen;
    const QJsonObject json = withStableIds(QJsonDocument::fromJson(report.jsonData()).object(), seen).toObject();
    // Every object, band and sort has an id of its own.
    const QByteArray data = report.jsonData();
    // The map holds distinct ids while the text count includes repeats, so a shared id makes the
    // map smaller. The search text relies on jsonData() writing a space on both sides of the
    // colon.
    EXPECT_EQ(seen.size(), data.count("\"id\" : "));
    return json;
}

// If the file can't be opened, the test is marked as failed and goes on with an empty object, so
// the comparison fails too.
QJsonObject expected(const QString &fileName)
{
    QFile file(QStringLiteral(BREVASTOL_TEST_DATA_DIR "/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Returns the first match in band order, or null. The pointer leads into the report and is valid
// only while that report lives unchanged.
const ReportObject *objectNamed(const ReportDefinition &report, const QString &name)
{
    for (const ReportBand &band : report.bands) {
        for (const ReportObject &object : band.objects) {
            if (object.name == name)
                return &object;
        }
    }
    return nullptr;
}

QStringList objectNames(const ReportBand &band)
{
    QStringList names;
    for (const ReportObject &object : band.objects)
        names << object.name;
    return names;
}

} // namespace

TEST(ReportBuilder, HeadingsAndSafeNames)
{
    // A heading uses only the last path step, puts a space before each further capital and raises
    // the first letter, so "vatID" becomes "Vat I D". The safe name joins all steps, keeping the
    // first as it is and raising the first letter of the later ones. Empty steps drop out; a path
    // of dots alone keeps its text as heading but has an empty safe name. Raising "ß" gives two
    // letters, "SS", so the first letter can't be swapped in place.
    const QList<std::tuple<QString, QString, QString>> table = {
        // path, heading, safe name
        {"customer.firstName", "First Name", "customerFirstName"},
        {"amount", "Amount", "amount"},
        {"vatID", "Vat I D", "vatID"},
        {"a.b.createdAt", "Created At", "aBCreatedAt"},
        {"a..b", "B", "aB"},
        {"", "", ""},
        {"...", "...", ""},
        {"straße.örtchen", "Örtchen", "straßeÖrtchen"},
        {"ßig", "SSig", "ßig"},
        {"ⓐⒷ", "Ⓐ Ⓑ", "ⓐⒷ"},
    };
    for (const auto &[path, heading, safe] : table) {
        EXPECT_EQ(ReportBuilder::heading(path), heading) << path.toStdString();
        EXPECT_EQ(ReportBuilder::safe(path), safe) << path.toStdString();
    }
}

TEST(ReportBuilder, ColumnsShareTheWidthByFieldType)
{
    const Schema schema = shop();
    const QString invoices = QStringLiteral("Invoices");
    const QList<ReportBuilder::PlacedColumn> one = ReportBuilder::layout({"number"}, 499, schema, invoices);
    ASSERT_EQ(one.size(), 1);
    // A lone column has no gap and takes the whole width.
    EXPECT_EQ(one.first(), (ReportBuilder::PlacedColumn{"number", "Number", "number", 0, 499, ObjectAlignment::trailing}));

    const QList<ReportBuilder::PlacedColumn> three =
        ReportBuilder::layout({"customer.name", "number", "date"}, 499, schema, invoices);
    ASSERT_EQ(three.size(), 3);
    // Two gaps of 6 leave 499 − 12 = 487 to share by the weights 1.4, 0.6 and 0.7, together 2.7.
    // 487 × 1.4 / 2.7 = 252.5 rounds to 253, and the next column starts at 253 + 6 = 259.
    EXPECT_EQ(three.at(0), (ReportBuilder::PlacedColumn{"customer.name", "Name", "customerName", 0, 253, ObjectAlignment::leading}));
    EXPECT_EQ(three.at(1).x, 259);
    EXPECT_EQ(three.at(1).width, 108);
    EXPECT_EQ(three.at(2).x, 373);
    EXPECT_EQ(three.at(2).width, 126);

    // Weight and alignment of every type, and of a path that names nothing: 12 columns
    // over 1255 points leave 1189 to share after the gaps.
    const QStringList paths = {"note", "number", "rate", "total", "date", "dueTime", "issuedAt", "paid", "scan", "pdf",
                               "token", "missing"};
    const QList<ReportBuilder::PlacedColumn> all = ReportBuilder::layout(paths, 1189 + 66, schema, invoices);
    ASSERT_EQ(all.size(), 12);
    const QList<double> weights = {1.4, 0.6, 0.8, 0.8, 0.7, 0.7, 1.0, 0.5, 1.4, 1.4, 1.4, 1.4};
    double totalWeight = 0;
    for (const double weight : weights)
        totalWeight += weight;
    EXPECT_NEAR(totalWeight, 12.1, 1e-9);
    for (int i = 0; i < all.size(); ++i) {
        // Each width is rounded to a whole point by itself, so the columns together may miss the
        // full width by a few points.
        EXPECT_EQ(all.at(i).width, std::round(1189 * weights.at(i) / totalWeight)) << paths.at(i).toStdString();
        // Columns 1 to 3 are the integer, decimal and amount fields; numbers align at the trailing
        // edge.
        const bool trailing = i >= 1 && i <= 3;
        EXPECT_EQ(all.at(i).alignment, trailing ? ObjectAlignment::trailing : ObjectAlignment::leading)
            << paths.at(i).toStdString();
        if (i > 0) {
            EXPECT_EQ(all.at(i).x, all.at(i - 1).x + all.at(i - 1).width + 6);
        }
    }
    EXPECT_TRUE(ReportBuilder::layout({}, 499, schema, invoices).isEmpty());
}

TEST(ReportBuilder, GroupedListWithTotalsMatchesTheExpectedReport)
{
    // Grouping and sorting use different paths here, and one path among the totals names no field,
    // so the stored report covers both.
    const ReportDefinition report = ReportBuilder::list(
        QStringLiteral("Invoices by region"), QStringLiteral("Invoices"), QStringLiteral("Invoices by region"),
        {"number", "date", "customer.name", "total"}, QStringLiteral("customer.region"), QStringLiteral("date"),
        {"total", "number", "missing"}, false, shop());
    EXPECT_EQ(stable(report), expected(QStringLiteral("grouped-list.json")));
}

TEST(ReportBuilder, PlainLandscapeListMatchesTheExpectedReport)
{
    const ReportDefinition report =
        ReportBuilder::list(QStringLiteral("Customers"), QStringLiteral("Customers"), QStringLiteral("All customers"),
                            {"name", "vatID"}, std::nullopt, QStringLiteral("name"), {}, true, shop());
    EXPECT_EQ(stable(report), expected(QStringLiteral("landscape-list.json")));
    EXPECT_EQ(objectNamed(report, QStringLiteral("pageNumber"))->x, 586);
}

TEST(ReportBuilder, ListEdgeCases)
{
    const Schema schema = shop();
    const QString invoices = QStringLiteral("Invoices");

    // Sorting by the group path adds no sort key.
    ReportDefinition report = ReportBuilder::list(QStringLiteral("R"), invoices, QStringLiteral("R"), {"number"},
                                                  QStringLiteral("date"), QStringLiteral("date"), {}, false, schema);
    // Records are already ordered by the group path, so the same path again would add nothing.
    EXPECT_TRUE(report.sorts.isEmpty());
    EXPECT_EQ(report.groupPath, QStringLiteral("date"));

    // No group path: empty group bands of height 0; no totals: an empty report footer.
    report = ReportBuilder::list(QStringLiteral("R"), invoices, QStringLiteral("R"), {"number"}, std::nullopt,
                                 std::nullopt, {}, false, schema);
    EXPECT_TRUE(report.sorts.isEmpty());
    EXPECT_FALSE(report.groupPath);
    for (const BandKind kind : {BandKind::groupHeader, BandKind::groupFooter, BandKind::reportFooter}) {
        // The bands are still present, only flat and empty; band() must find them, as the result
        // is dereferenced.
        EXPECT_EQ(report.band(kind)->height, 0);
        EXPECT_TRUE(report.band(kind)->objects.isEmpty());
    }

    // Totals whose first path has no column: no total rows, only the grand rule.
    report = ReportBuilder::list(QStringLiteral("R"), invoices, QStringLiteral("R"), {"number", "total"},
                                 QStringLiteral("date"), std::nullopt, {"rate", "total"}, false, schema);
    // The first path, "rate", has no column among "number" and "total". That alone drops the row,
    // although the second path does have a column.
    EXPECT_TRUE(report.band(BandKind::groupFooter)->objects.isEmpty());
    EXPECT_EQ(report.band(BandKind::groupFooter)->height, 0);
    EXPECT_EQ(objectNames(*report.band(BandKind::reportFooter)), QStringList({"grandRule"}));
    EXPECT_EQ(report.band(BandKind::reportFooter)->height, 30);

    // The caption never gets a negative width, even beside the first column.
    const QList<ReportObject> row = ReportBuilder::totalObjects(
        {"number"}, ReportBuilder::layout({"number"}, 499, schema, invoices), QStringLiteral("Total"),
        AggregateFunction::count, 8, true);
    // The row is the caption followed by one value per total. The caption takes the room left of
    // the first total column; that column starts at 0, so its width is held at 0.
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row.at(0).width, 0);
    EXPECT_FALSE(row.at(0).isItalic);
    EXPECT_EQ(row.at(1).name, QStringLiteral("totalnumber"));
    EXPECT_EQ(row.at(1).function, AggregateFunction::count);
}

TEST(ReportBuilder, LabelSheetMatchesTheExpectedReport)
{
    const ReportDefinition report = ReportBuilder::labels(
        QStringLiteral("Address labels"), QStringLiteral("Invoices"), QStringLiteral("Address labels"),
        {"customer.name", "customer.region", "number"}, QStringLiteral("number"), LabelGrid(3, 8, 198, 72, 2, 1), shop());
    EXPECT_EQ(stable(report), expected(QStringLiteral("label-sheet.json")));
}

TEST(ReportBuilder, LabelLinesFitTheCell)
{
    const Schema schema = shop();
    // The cell height given here is replaced in each row of the table.
    const LabelGrid grid(3, 8, 198, 72, 0, 0);
    const QString invoices = QStringLiteral("Invoices");
    // Each row: fields, barcode, cell height, expected line height, barcode height.
    const QList<std::tuple<QStringList, bool, double, double, double>> table = {
        {{"a", "b", "c"}, false, 72, 13, 0},   // 60 / 3 = 20, lowered to 13
        {{"a", "b", "c"}, true, 72, 11.6, 25.2}, // (72 − 12 − 25.2) / 3
        {{}, true, 200, 13, 28},                 // no fields count as one line; the barcode stops at 28
        {{"a", "b", "c", "d"}, false, 40, 9, 0}, // 7 per line, raised to 9
    };
    for (const auto &[fields, withBarcode, height, lineHeight, barcodeHeight] : table) {
        LabelGrid cell = grid;
        cell.cellHeight = height;
        const ReportDefinition report =
            ReportBuilder::labels(QStringLiteral("L"), invoices, QStringLiteral("L"), fields,
                                  withBarcode ? std::optional<QString>(QStringLiteral("number")) : std::nullopt, cell, schema);
        const ReportBand detail = *report.band(BandKind::detail);
        EXPECT_EQ(detail.height, height);
        // Field lines come first and the barcode last, which the index checks below rely on. The
        // paths "a" to "d" name no field, yet each still gets its line.
        ASSERT_EQ(detail.objects.size(), fields.size() + (withBarcode ? 1 : 0));
        for (int i = 0; i < fields.size(); ++i) {
            EXPECT_NEAR(detail.objects.at(i).height, lineHeight, 1e-9);
            EXPECT_NEAR(detail.objects.at(i).y, 6 + i * lineHeight, 1e-9);
        }
        if (withBarcode) {
            EXPECT_NEAR(detail.objects.last().height, barcodeHeight, 1e-9);
            // The barcode stands 6 above the bottom edge. In the second row it starts at 72 − 6 −
            // 25.2 = 40.8, just where the three lines end: 6 + 3 × 11.6.
            EXPECT_NEAR(detail.objects.last().y, height - 6 - barcodeHeight, 1e-9);
        }
        for (const ReportBand &band : report.bands) {
            if (band.kind != BandKind::detail) {
                // A label sheet keeps the other bands in its list, but flat and empty.
                EXPECT_EQ(band.height, 0);
                EXPECT_TRUE(band.objects.isEmpty());
            }
        }
    }
}
