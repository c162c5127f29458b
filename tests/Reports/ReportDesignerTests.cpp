// The report designer's operations, each checked by the report JSON it leaves.

#include "../Data/ShopDatabase.h"
#include "Reports/ReportDesigner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Ids that the fixtures write by hand. An id missing from this set reads "new" in compared JSON,
// so an addition to orders() that is compared by id belongs here too.
const QSet<QString> fixtureIds{QStringLiteral("ph"), QStringLiteral("d"), QStringLiteral("rf"), QStringLiteral("pf"),
                               QStringLiteral("title"), QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("s1")};

// Position 8, 2 and size 140 by 14 are also what the designer gives a new label, so fixtures and
// added objects share the same arithmetic.
ReportObject object(const QString &id, ReportObjectKind kind, double y = 2, double height = 14)
{
    ReportObject result;
    result.id = id;
    result.name = id;
    result.kind = kind;
    result.x = 8;
    result.y = y;
    result.width = 140;
    result.height = height;
    return result;
}

// An A4 report over orders with margins of 36: a header with its title, an empty
// detail band, a report footer 40 high and a page footer.
ReportDefinition orders()
{
    ReportDefinition report;
    report.name = QStringLiteral("Orders");
    report.table = QStringLiteral("Order");
    report.title = QStringLiteral("Orders");
    report.margins = PageMargins(36, 36, 36, 36);
    // The tests address bands by index: 0 page header, 1 detail, 2 report footer, 3 page footer. A
    // changed order would shift them all.
    report.bands = {ReportBand(QStringLiteral("ph"), BandKind::pageHeader, 30, {object(QStringLiteral("title"), ReportObjectKind::label)}, std::nullopt),
                    ReportBand(QStringLiteral("d"), BandKind::detail, 0, {}, std::nullopt),
                    ReportBand(QStringLiteral("rf"), BandKind::reportFooter, 40, {}, std::nullopt),
                    ReportBand(QStringLiteral("pf"), BandKind::pageFooter, 20, {}, std::nullopt)};
    return report;
}

// Ids the designer made read "new", so that expectations can be written down.
QJsonValue normalised(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray result;
        for (const QJsonValue &each : value.toArray())
            result.append(normalised(each));
        return result;
    }
    if (!value.isObject())
        return value;
    QJsonObject result = value.toObject();
    for (auto it = result.begin(); it != result.end(); ++it) {
        // Only the key "id" is replaced; other keys, and the ids of nested objects, are reached
        // through the recursion.
        if (it.key() == QStringLiteral("id") && !fixtureIds.contains(it.value().toString()))
            it.value() = QStringLiteral("new");
        else
            it.value() = normalised(it.value());
    }
    return result;
}

// The JSON at a path such as "bands/1/objects/0".
QJsonValue at(const ReportDefinition &report, const QString &path)
{
    QJsonValue value = normalised(report.toJson());
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(step);
    }
    return value;
}

// The brackets turn a bare value such as 600 or "sum" into a document that can be parsed; the
// value is then taken out again.
QJsonValue parsed(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    EXPECT_FALSE(document.isNull()) << json;
    return document.array().at(0);
}

// GoogleTest makes a new fixture for each test, so a test starts from an unedited report with
// nothing selected.
class ReportDesignerTest : public ::testing::Test {
protected:
    ReportDesigner designer{orders(), shopSchema()};
};

} // namespace

TEST_F(ReportDesignerTest, EditsLeaveTheReportJson)
{
    // One edit, the path of the part it should change and the JSON expected there.
    struct Case {
        const char *name;
        std::function<void(ReportDesigner &)> operation;
        const char *path;
        const char *json;
    };
    // Adding needs a chosen band, so this wraps an operation with the selection before it. The
    // returned function runs after this one has ended and therefore captures by value.
    const auto inBand = [](const char *band, std::function<void(ReportDesigner &)> then) {
        return [band, then](ReportDesigner &d) {
            d.selectBand(QString::fromUtf8(band));
            then(d);
        };
    };
    // A band grows to hold a new object plus 6 points below it: a label at 2 with height 14 needs
    // 22, a chart of 170 needs 178. The box is 523 − 16 = 507 wide. A duplicate leaves 2 points
    // below its source: 2 + 14 + 2 = 18. Band heights are held between 0 and 600. A field in the
    // page header and an object without a chosen band are both refused without any change.
    const QList<Case> cases{
        {"a label in an empty detail band 0 high", inBand("d", [](auto &d) { d.add(ReportObjectKind::label); }), "bands/1",
         R"({"id":"d","kind":"detail","height":22,"objects":[{"id":"new","name":"label1","kind":"label","x":8,"y":2,
             "width":140,"height":14,"alignment":"leading","fontSize":10,"isBold":false,"isItalic":false,"text":"Text"}]})"},
        {"a box as wide as the content less 16", inBand("d", [](auto &d) { d.add(ReportObjectKind::box); }),
         "bands/1/objects/0",
         R"({"id":"new","name":"box1","kind":"box","x":8,"y":2,"width":507,"height":1,"alignment":"leading",
             "fontSize":10,"isBold":false,"isItalic":false,"hasBorder":false})"},
        {"a total sums", inBand("rf", [](auto &d) { d.add(ReportObjectKind::aggregate); }), "bands/2/objects/0/function",
         R"("sum")"},
        {"a page number with its template", inBand("pf", [](auto &d) { d.add(ReportObjectKind::pageNumber); }),
         "bands/3/objects/0/text", R"("Page {page} of {pages}")"},
        {"a chart makes its footer 178 high", inBand("rf", [](auto &d) { d.add(ReportObjectKind::chart); }), "bands/2",
         R"({"id":"rf","kind":"reportFooter","height":178,"objects":[{"id":"new","name":"chart1","kind":"chart","x":8,
             "y":2,"width":320,"height":170,"alignment":"leading","fontSize":10,"isBold":false,"isItalic":false,
             "function":"count","chartKind":"column","categoryPath":"note","showsValues":true}]})"},
        {"a field is not allowed in the page header", inBand("ph", [](auto &d) { d.add(ReportObjectKind::field); }),
         "bands/0/objects", R"([{"id":"title","name":"title","kind":"label","x":8,"y":2,"width":140,"height":14,
             "alignment":"leading","fontSize":10,"isBold":false,"isItalic":false}])"},
        {"nothing is added without a chosen band", [](auto &d) { d.add(ReportObjectKind::label); }, "bands/1/objects",
         "[]"},
        {"a duplicate goes just below, named with Copy",
         [](auto &d) { d.duplicate(d.report().bands.at(0).objects.at(0), 0); }, "bands/0/objects/1",
         R"({"id":"new","name":"titleCopy","kind":"label","x":8,"y":18,"width":140,"height":14,"alignment":"leading",
             "fontSize":10,"isBold":false,"isItalic":false})"},
        {"a band grows by its stepper up to 600", [](auto &d) { d.setBandHeight(0, 900); }, "bands/0/height", "600"},
        {"nor below 0", [](auto &d) { d.setBandHeight(0, -4); }, "bands/0/height", "0"},
        {"a negative margin is 0", [](auto &d) { d.setMargin(&PageMargins::left, -5); }, "margins",
         R"({"top":36,"left":0,"bottom":36,"right":36})"},
        {"a margin keeps its fraction", [](auto &d) { d.setMargin(&PageMargins::top, 12.6); }, "margins/top", "12.6"},
        {"grouping by nothing removes the group path",
         [](auto &d) {
             // A path is set first, so that the empty string has something to remove.
             d.setGroupPath(QStringLiteral("note"));
             d.setGroupPath(QString());
         },
         "groupPath", "null"},
        {"a sort is added ascending", [](auto &d) { d.addSort(QStringLiteral("total")); }, "sorts",
         R"([{"id":"new","path":"total","descending":false}])"},
        {"letters change only the layout", [](auto &d) { d.setPageLayout(ReportPageLayout::makeLetter()); }, "pageLayout",
         R"({"letter":{}})"},
        {"the title", [](auto &d) { d.setTitle(QStringLiteral("All orders")); }, "title", R"("All orders")"},
        {"landscape letter paper",
         [](auto &d) {
             d.setPaper(PaperSize::letter);
             d.setOrientation(Orientation::landscape);
         },
         "paper", R"("letter")"},
    };
    for (const Case &test : cases) {
        // A new designer for each case keeps the cases independent of one another and of their
        // order.
        ReportDesigner fresh(orders(), shopSchema());
        test.operation(fresh);
        QJsonValue actual = at(fresh.report(), QString::fromUtf8(test.path));
        // A key left out of the JSON reads as undefined, which QJsonValue holds to be different
        // from null. Mapping it lets a case write "null" for a removed value.
        if (actual.isUndefined())
            actual = QJsonValue::Null;
        // The array around the value is there for printing, as QJsonDocument holds only arrays and
        // objects.
        EXPECT_EQ(actual, parsed(test.json))
            << test.name << "\n" << QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact).toStdString();
    }
}

TEST_F(ReportDesignerTest, AddingSelectsTheNewObjectAndKeepsItsBand)
{
    designer.selectBand(QStringLiteral("d"));
    designer.add(ReportObjectKind::field);
    // ASSERT stops the test here, because the next line reads the optional's content.
    ASSERT_TRUE(designer.selectedObject().has_value());
    EXPECT_EQ(designer.selectedObject()->object.name, QStringLiteral("field1"));
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("d"));
    // A band 200 high keeps its height for a chart.
    designer.setBandHeight(2, 200);
    designer.selectBand(QStringLiteral("rf"));
    designer.add(ReportObjectKind::chart);
    // Adding only ever raises the height: the chart needs 178 and the band already has 200.
    EXPECT_EQ(designer.report().bands.at(2).height, 200);
}

// The number in a name is the count of objects in the band plus one, whatever their kind. The
// image is third and becomes image3. After one removal two objects remain, so the next label is
// label3. By the same rule, removing the first of two labels and adding another would give a
// second label2.
TEST_F(ReportDesignerTest, NamesCountTheBandsObjectsAndMayRepeat)
{
    designer.selectBand(QStringLiteral("d"));
    designer.add(ReportObjectKind::label);
    designer.add(ReportObjectKind::label);
    designer.add(ReportObjectKind::image);
    const QList<ReportObject> &objects = designer.report().bands.at(1).objects;
    EXPECT_EQ(objects.at(2).name, QStringLiteral("image3"));
    designer.remove(objects.at(0), 1);
    designer.add(ReportObjectKind::label);
    QStringList names;
    for (const ReportObject &each : designer.report().bands.at(1).objects)
        names.append(each.name);
    EXPECT_EQ(names, QStringList({"label2", "image3", "label3"}));
}

// The category is taken from the group path if there is one, then the first text field, then the
// first field of any type, and is empty when there is no field.
TEST_F(ReportDesignerTest, ChartsGroupByTheGroupPathElseTheFirstTextField)
{
    ReportDefinition grouped = orders();
    grouped.groupPath = QStringLiteral("customer.city");
    ReportDesigner byCity(grouped, shopSchema());
    byCity.selectBand(QStringLiteral("rf"));
    byCity.add(ReportObjectKind::chart);
    EXPECT_EQ(byCity.report().bands.at(2).objects.at(0).categoryPath, QStringLiteral("customer.city"));

    Schema numbers;
    numbers.tables = {makeTable(QStringLiteral("Count"), {makeField(QStringLiteral("n"), FieldType::integer)}),
                      makeTable(QStringLiteral("Empty"), {})};
    ReportDefinition report = orders();
    report.table = QStringLiteral("Count");
    ReportDesigner first(report, numbers);
    EXPECT_EQ(first.firstTextField(), QStringLiteral("n")) << "the first field when none is text";
    report.table = QStringLiteral("Empty");
    ReportDesigner empty(report, numbers);
    empty.selectBand(QStringLiteral("rf"));
    empty.add(ReportObjectKind::chart);
    // The chart has an empty path, not a missing one: a nullopt would not equal QString().
    EXPECT_EQ(empty.report().bands.at(2).objects.at(0).categoryPath, QString());
    report.table = QStringLiteral("Missing");
    // A table the schema doesn't have is handled like one without fields.
    EXPECT_EQ(ReportDesigner(report, numbers).firstTextField(), QString());
}

TEST_F(ReportDesignerTest, ALabelSheetKeepsOnlyTheDetailBandsTheFirstACellHigh)
{
    ReportDefinition report = orders();
    // A height other than the cell's, so that the change can be seen.
    report.bands[1].height = 16;
    report.bands.append(ReportBand(QStringLiteral("d2"), BandKind::detail, 30, {}, std::nullopt));
    ReportDesigner sheet(report, shopSchema());
    const auto &[name, grid] = LabelGrid::presets().front();
    EXPECT_EQ(name, QStringLiteral("24 per sheet · 70 × 37 mm"));
    // setLayout also removes bands and sets the cell height, whereas setPageLayout further down
    // changes the layout alone.
    sheet.setLayout(ReportPageLayout::makeLabels(grid));
    ASSERT_EQ(sheet.report().bands.size(), 2);
    // Millimetres become points at 72 per 25.4 mm: 37 mm is about 104.88. The summary below cuts
    // the fraction off and shows 104.
    EXPECT_NEAR(sheet.report().bands.at(0).height, 37 * 72 / 25.4, 1e-3);
    EXPECT_EQ(sheet.report().bands.at(1).height, 30) << "only the first detail band gets the cell height";
    EXPECT_EQ(sheet.bandSummary(0), QStringLiteral("0 objects · 104 pt"));
    sheet.setPageLayout(ReportPageLayout::makeContinuous());
    EXPECT_EQ(sheet.report().bands.size(), 2) << "the removed bands do not come back";

    // Without a detail band, removing the others would leave nothing. The three bands stay, yet
    // the layout still changes.
    ReportDefinition headerOnly = orders();
    headerOnly.bands.removeAt(1);
    ReportDesigner noDetail(headerOnly, shopSchema());
    noDetail.setLayout(ReportPageLayout::makeLabels(grid));
    EXPECT_EQ(noDetail.report().bands.size(), 3);
    EXPECT_EQ(noDetail.report().pageLayout().kind(), ReportPageLayout::labels);
}

TEST_F(ReportDesignerTest, MovingStaysInsideTheContentAndSnapsAtTheEnd)
{
    designer.selectBand(QStringLiteral("d"));
    designer.add(ReportObjectKind::label);
    // A copy from before the moves. Its position grows stale, but the designer finds the live
    // object by id.
    const ReportObject label = designer.report().bands.at(1).objects.at(0);
    // Reads the report anew on each call, since the copy above doesn't follow the edits.
    const auto position = [&] {
        const ReportObject &now = designer.report().bands.at(1).objects.at(0);
        return QPointF(now.x, now.y);
    };
    // Content 523 wide: the right edge stops on it.
    designer.move(label, 1, QSizeF(500, 0));
    // 8 + 500 = 508 passes the limit of 523 − 140 = 383 and is held there.
    EXPECT_EQ(position(), QPointF(523 - 140, 2));
    designer.move(label, 1, QSizeF(-100, -50));
    EXPECT_EQ(position(), QPointF(0, 0)) << "never left of or above the band";
    designer.move(label, 1, QSizeF(4.4, 1000));
    // Each translation counts from the start of the drag, 8, 2, and not from the 0, 0 left by the
    // move before: 8 + 4.4 = 12.4 and 2 + 1000 = 1002.
    EXPECT_EQ(position(), QPointF(12.4, 1002)) << "downwards without limit, from where the drag began";
    designer.endMove(label, 1);
    // Only the end of the move snaps, here to steps of 5: 12.4 is 2.48 steps and gives 10, 1002 is
    // 200.4 steps and gives 1000.
    EXPECT_EQ(position(), QPointF(10, 1000));
    EXPECT_FALSE(designer.moveTracker().isDragging());

    // A new drag starts at the object's present x of 10, not at the 8 in the stale copy. That
    // gives 17.5, three and a half steps of 5, which rounds up to 20.
    designer.move(label, 1, QSizeF(7.5, 0));
    designer.endMove(label, 1);
    EXPECT_EQ(position().x(), 20) << "halves snap away from zero";

    // An object wider than the content stays at 0.
    designer.update(label, 1, [](ReportObject &wide) { wide.width = 900; });
    // The right limit would be 523 − 900, a negative number; the left edge wins.
    designer.move(label, 1, QSizeF(50, 0));
    EXPECT_EQ(position().x(), 0);
    designer.endMove(label, 1);
}

TEST_F(ReportDesignerTest, ResizingSnapsToTheGridWithAMinimumSize)
{
    designer.selectBand(QStringLiteral("d"));
    designer.add(ReportObjectKind::label);
    const ReportObject label = designer.report().bands.at(1).objects.at(0);
    const auto size = [&] {
        const ReportObject &now = designer.report().bands.at(1).objects.at(0);
        return QSizeF(now.width, now.height);
    };
    // Both sides would be negative, so the minimum of 12 by 8 applies.
    designer.resize(label, 1, QSizeF(-1000, -1000));
    EXPECT_EQ(size(), QSizeF(12, 8));
    // Still counted from the original width, although the object is now 12 wide: 140 − 127 = 13.
    // Unlike moving, resizing snaps at every step, and the height of 14 becomes 15 too.
    designer.resize(label, 1, QSizeF(-127, 0));
    EXPECT_EQ(size(), QSizeF(15, 15)) << "13 gives 15";
    designer.resize(label, 1, QSizeF(-129, 0));
    // 11 snaps down to 10, and the minimum then lifts it to 12. The minimum comes after the
    // snapping, so a size off the grid is possible.
    EXPECT_EQ(size().width(), 12) << "11 gives 12";
    designer.endResize();
    // Dropping the origin lets the next resize start from the size reached by then.
    EXPECT_FALSE(designer.resizeOrigin().has_value());
    EXPECT_EQ(designer.report().bands.at(1).objects.at(0).x, 8) << "the position stays";
}

TEST_F(ReportDesignerTest, SelectionFollowsClicksDuplicatesAndDeletions)
{
    const ReportObject title = designer.report().bands.at(0).objects.at(0);
    designer.selectObject(title.id, 0);
    // Choosing an object chooses its band as well; choosing a band drops the object, and clearing
    // drops both.
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("ph"));
    EXPECT_EQ(designer.selectedBandKind(), BandKind::pageHeader);
    designer.selectBand(QStringLiteral("d"));
    EXPECT_FALSE(designer.selectedID().has_value());
    designer.clearSelection();
    EXPECT_FALSE(designer.selectedBandID().has_value());

    designer.selectObject(title.id, 0);
    designer.duplicate(title, 0);
    // The copy is appended behind its source, at index 1, and becomes the selection.
    const ReportObject copy = designer.report().bands.at(0).objects.at(1);
    EXPECT_EQ(designer.selectedID(), copy.id);
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("ph"));
    // Deleting something else keeps the selection; deleting the chosen object keeps its band.
    designer.remove(title, 0);
    // Removing the title moves the copy to index 0; the selection holds because it is kept by id,
    // not by index.
    EXPECT_EQ(designer.selectedID(), copy.id);
    designer.remove(copy, 0);
    EXPECT_FALSE(designer.selectedID().has_value());
    EXPECT_EQ(designer.selectedBandID(), QStringLiteral("ph"));

    // Changes aimed at what has gone change nothing.
    const ReportDefinition before = designer.report();
    // The three calls name a deleted object, a band index past the end and a deleted object again.
    // None may change the report, so comparing the whole of it is enough.
    designer.update(copy, 0, [](ReportObject &changed) { changed.x = 99; });
    designer.update(title, 7, [](ReportObject &changed) { changed.x = 99; });
    designer.move(copy, 0, QSizeF(10, 10));
    EXPECT_EQ(designer.report(), before);
    designer.selectBand(QStringLiteral("gone"));
    // Any id can be passed to selectBand, but the kind is looked up in the report and stays empty
    // when no band has that id.
    EXPECT_FALSE(designer.selectedBandKind().has_value());
}

TEST_F(ReportDesignerTest, ZoomStepsStopAtTheirLimits)
{
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        designer.zoomIn();
        shown.append(designer.zoomText());
    }
    // The step is 0.15 between the limits 0.5 and 1.6. The text cuts the fraction off instead of
    // rounding, and 1.15 × 100 lies just below 115 in binary, hence 114%. The last step is
    // shortened to end on the limit. Rounding the text or a different order of sums would change
    // these strings.
    EXPECT_EQ(shown, QStringList({"114%", "129%", "144%", "159%", "160%"}));
    designer.actualSize();
    shown.clear();
    for (int i = 0; i < 4; ++i) {
        designer.zoomOut();
        shown.append(designer.zoomText());
    }
    // Likewise 0.7 − 0.15 falls just short of 0.55 and shows 54%.
    EXPECT_EQ(shown, QStringList({"85%", "70%", "54%", "50%"}));
    designer.actualSize();
    // Returns to exactly 1, so rounding errors from the steps don't pile up.
    EXPECT_EQ(designer.zoom(), 1.0);
}

TEST_F(ReportDesignerTest, PaperAndBandsGiveTheSheetsSize)
{
    EXPECT_EQ(designer.paperSize(), QSizeF(595, 842));
    // 595 less the two side margins of 36.
    EXPECT_EQ(designer.contentWidth(), 523);
    EXPECT_EQ(designer.paperSummary(), QStringLiteral("A4 · Portrait · 595 × 842 pt"));
    // The bands and margins add up to 36 + 36 + 30 + 18 + 40 + 20 = 180, far less than the sheet.
    EXPECT_EQ(designer.drawnHeight(), 842) << "never less than the paper";
    designer.setPaper(PaperSize::letter);
    designer.setOrientation(Orientation::landscape);
    // Landscape swaps the sides of the letter sheet, so 792 − 72 = 720.
    EXPECT_EQ(designer.contentWidth(), 720);
    EXPECT_EQ(designer.paperSummary(), QStringLiteral("US Letter · Landscape · 792 × 612 pt"));
    designer.setBandHeight(1, 600);
    // 36 + 36 + 30 + 600 + 40 + 20 = 762, taller than the paper.
    EXPECT_EQ(designer.drawnHeight(), 762);

    ReportDefinition two = orders();
    two.bands.append(ReportBand(QStringLiteral("d2"), BandKind::detail, 500, {}, std::nullopt));
    ReportDesigner second(two, shopSchema());
    QList<qsizetype> shown;
    for (const ReportDesigner::PlacedBand &band : second.bandsInOrder())
        shown.append(band.index);
    // The second detail band has index 4 and is left out.
    EXPECT_EQ(shown, QList<qsizetype>({0, 1, 2, 3})) << "only the first band of a kind";
    // 72 + 30 + 18 (a band of 0 is drawn 18 high) + 40 + 20.
    EXPECT_EQ(second.drawnHeight(), 842);
    EXPECT_EQ(ReportDesigner::drawnHeight(second.report().bands.at(1)), 18);
}

TEST_F(ReportDesignerTest, PathsReachOneToOneStepAway)
{
    // The table's own fields come first in schema order, then those of the record it refers to,
    // each with the role name in front.
    EXPECT_EQ(designer.paths(),
              QStringList({"number", "total", "placedAt", "note", "receipt", "customer.name", "customer.city",
                           "customer.vip", "customer.credit", "customer.born", "customer.photo"}));
    EXPECT_EQ(designer.numericPaths(), QStringList({"number", "total", "customer.credit"}));
    // The first text field in order, not the first field: number, total and placedAt come before
    // it.
    EXPECT_EQ(designer.firstTextField(), QStringLiteral("note"));

    ReportDefinition customers = orders();
    customers.table = QStringLiteral("Customer");
    EXPECT_EQ(ReportDesigner(customers, shopSchema()).paths(),
              QStringList({"name", "city", "vip", "credit", "born", "photo", "region.name"}))
        << "the orders are many: they add nothing";

    // A table that refers to itself. The walk stops after one step, so there is no
    // "parent.parent.label" and no endless loop. The reference field parentId and the children on
    // the many side add no path.
    Schema tree;
    tree.tables = {makeTable(QStringLiteral("Node"), {makeField(QStringLiteral("label")),
                                                       referenceField(QStringLiteral("parentId"), QStringLiteral("Node.parent"))})};
    tree.relationships = {oneToMany(QStringLiteral("Node.parent"), QStringLiteral("Node"), QStringLiteral("Node"),
                                    QStringLiteral("children"), QStringLiteral("parent"), QStringLiteral("parentId"))};
    ReportDefinition nodes = orders();
    nodes.table = QStringLiteral("Node");
    EXPECT_EQ(ReportDesigner(nodes, tree).paths(), QStringList({"label", "parent.label"}));
}

TEST_F(ReportDesignerTest, SortsAreFoundByTheirIds)
{
    designer.addSort(QStringLiteral("total"));
    EXPECT_FALSE(designer.unsortedPaths().contains(QStringLiteral("total")));
    ReportDefinition twins = designer.report();
    // Two sorts share an id on purpose, to show how each operation treats a repeat.
    twins.sorts = {ReportSort(QStringLiteral("s1"), QStringLiteral("note"), false),
                   ReportSort(QStringLiteral("s1"), QStringLiteral("total"), false)};
    designer.setReport(twins);
    // The second entry is passed, but only its id is used for the search, which ends at the first
    // match.
    designer.toggle(twins.sorts.at(1));
    EXPECT_TRUE(designer.report().sorts.at(0).descending) << "the first of that id flips";
    EXPECT_FALSE(designer.report().sorts.at(1).descending);
    designer.removeSort(QStringLiteral("s1"));
    // Unlike toggling, removal takes every entry with the id.
    EXPECT_TRUE(designer.report().sorts.isEmpty()) << "one press removes both";
    EXPECT_TRUE(designer.unsortedPaths().contains(QStringLiteral("total")));
}

TEST_F(ReportDesignerTest, BandNotesCountTheObjectsWithAStyleOfTheirOwn)
{
    ReportDefinition report = orders();
    QList<ReportObject> styled;
    for (int i = 0; i < 3; ++i) {
        // Each object needs its own id, since update() below looks for it by id.
        ReportObject each = object(QStringLiteral("o%1").arg(i), ReportObjectKind::label);
        each.styleID = QUuid::createUuid();
        styled.append(each);
    }
    report.bands[1].objects = styled;
    report.bands[1].height = 20.7;
    ReportDesigner notes(report, shopSchema());
    EXPECT_EQ(notes.bandStyleNote(1), QStringLiteral("3 of 3 carry a style of their own and keep it."));
    // The object handed over is an older copy; the function receives the one in the report, and
    // the next note counts that.
    notes.update(styled.at(0), 1, [](ReportObject &plain) { plain.styleID.reset(); });
    EXPECT_EQ(notes.bandStyleNote(1), QStringLiteral("2 of 3 carry a style of their own and keep it."));
    // The height of 20.7 is cut to 20, not rounded to 21.
    EXPECT_EQ(notes.bandSummary(1), QStringLiteral("3 objects · 20 pt"));
    EXPECT_EQ(notes.bandStyleNote(0), QStringLiteral("Everything on this band follows it."));
    const QUuid style = QUuid::createUuid();
    notes.setBandStyle(1, style);
    // The style goes to the band itself.
    EXPECT_EQ(notes.report().bands.at(1).styleID, style);
}

TEST(ReportObjectPreviewTexts, CaptionsSayWhatEachObjectShows)
{
    struct Case {
        ReportObjectKind kind;
        std::optional<AggregateFunction> function;
        std::optional<QString> binding;
        std::optional<QString> text;
        std::optional<QString> category;
        QString caption;
        QString chartCaption;
    };
    const QString path = QStringLiteral("customer.city");
    const QList<Case> cases{
        {ReportObjectKind::field, {}, {}, {}, {}, QStringLiteral("field"), {}},
        {ReportObjectKind::field, {}, path, {}, {}, path, {}},
        {ReportObjectKind::aggregate, {}, {}, {}, {}, QStringLiteral("Sum of …"), {}},
        {ReportObjectKind::aggregate, AggregateFunction::count, QStringLiteral("total"), {}, {}, QStringLiteral("Count of total"), {}},
        {ReportObjectKind::pageNumber, {}, {}, {}, {}, QStringLiteral("Page"), {}},
        {ReportObjectKind::pageNumber, {}, {}, QStringLiteral("Page {page} of {pages}"), {}, QStringLiteral("Page {page} of {pages}"), {}},
        {ReportObjectKind::label, {}, {}, {}, {}, QString(), {}},
        {ReportObjectKind::chart, AggregateFunction::average, QStringLiteral("total"), QString(), {}, QString(),
         QStringLiteral("Average total by …")},
        {ReportObjectKind::chart, {}, {}, {}, path, QString(), QStringLiteral("Number of records by customer.city")},
        {ReportObjectKind::chart, AggregateFunction::sum, {}, {}, path, QString(), QStringLiteral("Sum of … by customer.city")},
        {ReportObjectKind::chart, AggregateFunction::sum, {}, QStringLiteral("Sales"), path, QString(), QStringLiteral("Sales")},
    };
    for (const Case &test : cases) {
        ReportObject each = object(QStringLiteral("o"), test.kind);
        each.function = test.function;
        each.binding = test.binding;
        each.text = test.text;
        each.categoryPath = test.category;
        EXPECT_EQ(ReportDesigner::caption(each), test.caption) << test.caption.toStdString();
        if (test.kind == ReportObjectKind::chart) {
            EXPECT_EQ(ReportDesigner::chartCaption(each), test.chartCaption);
        }
    }
}

TEST(ReportStartingBands, AColumnPerFieldUpToFive)
{
    Schema schema = shopSchema();
    Table wide = makeTable(QStringLiteral("wide things"), {});
    // Seven fields, two more than the five that get a column.
    for (int i = 1; i <= 7; ++i)
        wide.fields.append(makeField(QStringLiteral("f%1").arg(i)));
    schema.tables.append(wide);
    schema.tables.append(makeTable(QStringLiteral("Single"), {makeField(QStringLiteral("only"))}));
    // Its only field is a reference, which gets no column, so the detail band below stays empty.
    schema.tables.append(makeTable(QStringLiteral("Links"), {referenceField(QStringLiteral("aId"), QStringLiteral("x"))}));

    const QList<ReportBand> bands = ReportDefinition::startingBands(QStringLiteral("wide things"), schema);
    QStringList kinds;
    for (const ReportBand &band : bands)
        kinds.append(band.kind.rawValue() + QLatin1Char(':') + QString::number(band.height));
    // All six kinds are there from the start; the group bands and the report footer wait at height
    // 0.
    EXPECT_EQ(kinds, QStringList({"pageHeader:46", "groupHeader:0", "detail:16", "groupFooter:0", "reportFooter:0",
                                  "pageFooter:20"}));
    ASSERT_EQ(bands.at(0).objects.size(), 6) << "the title and five headings";
    EXPECT_EQ(bands.at(0).objects.at(0).text, QStringLiteral("Wide Things"));
    EXPECT_EQ(bands.at(0).objects.at(0).fontSize, 16);
    // Five columns share 499 points, 99.8 each. Object 0 is the title, so object 5 is the fifth
    // heading and starts after four columns.
    EXPECT_DOUBLE_EQ(bands.at(0).objects.at(5).x, 99.8 * 4);
    // Each column gives up 6 points as the gap to its neighbour.
    EXPECT_DOUBLE_EQ(bands.at(2).objects.at(4).width, 99.8 - 6);
    EXPECT_EQ(bands.at(2).objects.at(4).binding, QStringLiteral("f5"));
    EXPECT_EQ(bands.at(5).objects.at(0).text, QStringLiteral("Page {page} of {pages}"));
    EXPECT_EQ(bands.at(5).objects.at(0).alignment, ObjectAlignment::trailing);

    const QList<ReportBand> single = ReportDefinition::startingBands(QStringLiteral("Single"), schema);
    // A single column doesn't take the whole width of 499: it is held to 140, less the gap of 6.
    EXPECT_EQ(single.at(0).objects.at(1).width, 134);
    EXPECT_EQ(single.at(2).objects.at(0).width, 134);
    EXPECT_TRUE(ReportDefinition::startingBands(QStringLiteral("Links"), schema).at(2).objects.isEmpty());
    const QList<ReportBand> missing = ReportDefinition::startingBands(QStringLiteral("no SUCH  table"), schema);
    EXPECT_EQ(missing.size(), 6);
    // The title is made from the name alone, so an unknown table still gets one. Each word is
    // capitalised with the rest in small letters, and the double space is kept.
    EXPECT_EQ(missing.at(0).objects.at(0).text, QStringLiteral("No Such  Table"));
    EXPECT_EQ(missing.at(2).height, 16);

    // Equal layouts, fresh ids.
    const QList<ReportBand> again = ReportDefinition::startingBands(QStringLiteral("Single"), schema);
    EXPECT_NE(again.at(0).id, single.at(0).id);
    EXPECT_EQ(again.at(2).objects.at(0).frame(), single.at(2).objects.at(0).frame());
}
