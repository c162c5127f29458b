/*
 * Pins down the bands that ReportDefinition::startingBands() gives a new report. Small schemas are
 * built in memory, and the resulting bands are compared by position, so the order page header,
 * group header, detail, group footer, report footer, page footer matters to the index numbers used
 * throughout. The last test calls the function twice to separate what is repeatable, the layout,
 * from what must differ, the ids.
 */
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"
#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Managed fields are appended after the plain ones, so c.fields[i] still lines up with column i in
// the tests.
Schema schemaWith(const QStringList &fields, const QStringList &managed = {})
{
    Table table = test::table(QStringLiteral("order_lines"), fields);
    for (const QString &name : managed) {
        // A one-field table is built only to borrow its field, which is then marked as managed by
        // a relationship.
        Field field = test::table(QStringLiteral("x"), {name}).fields.first();
        field.managedByRelationship = QStringLiteral("linesOfOrder");
        table.fields.append(field);
    }
    Schema schema;
    schema.tables = {table};
    return schema;
}

QList<BandKind> kinds(const QList<ReportBand> &bands)
{
    QList<BandKind> result;
    for (const ReportBand &band : bands)
        result.append(band.kind);
    return result;
}

} // namespace

TEST(ReportStartingBands, ColumnsForTheFirstFiveVisibleFields)
{
    struct Case {
        QStringList fields;
        QStringList managed;
        qsizetype columns;
        double width;
    };
    // The widths fit 499 points shared among the columns with a ceiling of 140: three columns stay
    // at 140, four get 499 / 4 = 124.75 and five get 499 / 5 = 99.8. Seven fields still give five
    // columns, and a managed field gets none. In the row without columns the width is never
    // compared.
    const QList<Case> cases{
        {{"a"}, {}, 1, 140},
        {{"a", "b", "c"}, {}, 3, 140},
        {{"a", "b", "c", "d"}, {}, 4, 124.75},
        {{"a", "b", "c", "d", "e", "f", "g"}, {}, 5, 99.8},
        {{}, {"orderId"}, 0, 100},
        {{"a"}, {"orderId"}, 1, 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields.join(',').toStdString());
        const QList<ReportBand> bands = ReportDefinition::startingBands(QStringLiteral("order_lines"), schemaWith(c.fields, c.managed));
        ASSERT_EQ(kinds(bands), (QList<BandKind>{BandKind::pageHeader, BandKind::groupHeader, BandKind::detail,
                                                 BandKind::groupFooter, BandKind::reportFooter, BandKind::pageFooter}));
        const QList<ReportObject> header = bands[0].objects;
        const QList<ReportObject> detail = bands[2].objects;
        // The header holds the title first and then one heading per column, hence the + 1 here and
        // in the index below. These are assertions because the loop indexes both lists.
        ASSERT_EQ(header.size(), c.columns + 1);
        ASSERT_EQ(detail.size(), c.columns);
        EXPECT_EQ(bands[2].height, 16);
        for (qsizetype i = 0; i < c.columns; ++i) {
            EXPECT_EQ(header[i + 1].name, QStringLiteral("heading") + QString::number(i));
            EXPECT_EQ(header[i + 1].text, c.fields[i]);
            EXPECT_DOUBLE_EQ(header[i + 1].x, c.width * double(i));
            // Each object is 6 narrower than its column, which leaves a gap: 140 becomes 134,
            // while the next heading still starts at 140.
            EXPECT_DOUBLE_EQ(header[i + 1].width, c.width - 6);
            EXPECT_EQ(header[i + 1].y, 28);
            EXPECT_TRUE(header[i + 1].isBold);
            EXPECT_EQ(detail[i].kind, ReportObjectKind::field);
            EXPECT_EQ(detail[i].name, c.fields[i]);
            EXPECT_EQ(detail[i].binding, c.fields[i]);
            EXPECT_DOUBLE_EQ(detail[i].x, c.width * double(i));
            EXPECT_FALSE(detail[i].isBold);
            EXPECT_EQ(detail[i].fontSize, 9);
        }
    }
}

TEST(ReportStartingBands, TitlePageNumberAndEmptyBands)
{
    // The schema has no tables at all, and the title, page number and six bands must still appear.
    const QList<ReportBand> bands = ReportDefinition::startingBands(QStringLiteral("order_LINES"), Schema());
    ASSERT_EQ(bands.size(), 6);
    const ReportObject &title = bands[0].objects.first();
    EXPECT_EQ(title.name, QStringLiteral("title"));
    EXPECT_EQ(title.kind, ReportObjectKind::label);
    // Each word gets a capital first letter and small letters after it, also behind the
    // underscore: order_LINES becomes Order_Lines.
    EXPECT_EQ(title.text, QStringLiteral("Order_Lines"));
    EXPECT_EQ(title.fontSize, 16);
    EXPECT_TRUE(title.isBold);
    EXPECT_EQ(bands[0].height, 46);
    // These are the group header, the group footer and the report footer, which start with no
    // height and no objects.
    for (const int empty : {1, 3, 4}) {
        EXPECT_EQ(bands[empty].height, 0);
        EXPECT_TRUE(bands[empty].objects.isEmpty());
    }
    ASSERT_EQ(bands[5].objects.size(), 1);
    const ReportObject &page = bands[5].objects.first();
    EXPECT_EQ(page.kind, ReportObjectKind::pageNumber);
    EXPECT_EQ(page.text, QStringLiteral("Page {page} of {pages}"));
    EXPECT_EQ(page.alignment, ObjectAlignment::trailing);
    EXPECT_EQ(page.frame(), QRectF(340, 4, 160, 12));
    EXPECT_EQ(bands[5].height, 20);
}

TEST(ReportStartingBands, EveryCallMakesTheSameLayoutWithNewIds)
{
    const Schema schema = schemaWith({"a", "b"});
    QList<ReportBand> first = ReportDefinition::startingBands(QStringLiteral("order_lines"), schema);
    QList<ReportBand> second = ReportDefinition::startingBands(QStringLiteral("order_lines"), schema);
    QSet<QString> ids;
    for (const QList<ReportBand> *bands : {&first, &second}) {
        for (const ReportBand &band : *bands) {
            ids.insert(band.id);
            for (const ReportObject &object : band.objects)
                ids.insert(object.id);
        }
    }
    // Each call makes 6 bands and 6 objects: the title, two headings, two fields and the page
    // number. Two calls give 24 ids, and a single repeated id would make the set smaller.
    EXPECT_EQ(ids.size(), 2 * (6 + 6));
    // The ids are blanked in both lists so that the comparison below covers the rest of the
    // layout.
    for (QList<ReportBand> *bands : {&first, &second}) {
        for (ReportBand &band : *bands) {
            band.id.clear();
            for (ReportObject &object : band.objects)
                object.id.clear();
        }
    }
    EXPECT_EQ(first, second);
}
