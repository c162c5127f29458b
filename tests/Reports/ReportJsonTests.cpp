/*
 * Checks how a report definition is written as JSON and read back: the round trip, the exact
 * written form, the tolerance for absent, null and unknown keys, and the errors for damaged input.
 * Two builders feed the tests. One makes a rich report in memory for the writing side, the other a
 * small JSON document for the reading side, which the with... helpers copy and alter at one spot.
 * The helpers return changed copies and share no mutable state, so the tests can run in any order.
 */
#include "Reports/ReportDefinition.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace brevastol;

namespace {

// The user-facing sentence expected for all the damaged inputs below, whatever the cause. The
// cause itself is looked for in the technical detail, so rewording the message in the reader means
// changing it here too.
const QString unreadable = QStringLiteral(
    "A report could not be read. It may have been edited by hand or written by a newer version of Brevastol.");

// Sets the id, the name and the fields every object kind needs, leaving the optional ones unset.
// The id comes from newReportItemId(), so tests compare a report with its own re-read copy and not
// with a second call of everything().
ReportObject namedObject(const QString &name, ReportObjectKind kind)
{
    ReportObject result;
    result.id = newReportItemId();
    result.name = name;
    result.kind = kind;
    result.x = 10.5;
    result.y = 2;
    result.width = 120;
    result.height = 14.25;
    result.fontSize = 9;
    return result;
}

// Every band kind and every object kind, each optional field set somewhere.
ReportDefinition everything()
{
    // The label grid takes columns, rows, cell width, cell height, then the horizontal and
    // vertical gap: 3 across and 8 down here. The slash in the name is there for the check that
    // "/" is written unescaped, and the sort id "any text" shows that such ids need not look like
    // UUIDs. Bands start empty and are assigned at the end.
    ReportDefinition report(QStringLiteral("Sales/2024"), QStringLiteral("Invoice"), QStringLiteral("Sales by region"),
                            PaperSize::letter, Orientation::landscape, PageMargins(30, 40.5, 50, 60),
                            ReportPageLayout::makeLabels(LabelGrid(3, 8, 198.4, 104.9, 2.5, 0)),
                            QStringLiteral("customer.region"),
                            {ReportSort(QStringLiteral("s1"), QStringLiteral("date"), true),
                             ReportSort(QStringLiteral("any text"), QStringLiteral("number"), false)},
                            QList<ReportBand>());

    ReportObject label = namedObject(QStringLiteral("title"), ReportObjectKind::label);
    // Mixes a dash and curly quotes outside ASCII with a slash and a line break, so the round trip
    // covers both UTF-8 and escaping.
    label.text = QStringLiteral("Sales — “quoted” / sliced\nsecond line");
    label.isBold = true;
    label.isItalic = true;
    label.alignment = ObjectAlignment::center;
    // Given in lower case with braces. The written form is expected in upper case without them.
    label.styleID = QUuid(QStringLiteral("{0e1d2c3b-4a59-4867-9786-a5b4c3d2e1f0}"));

    ReportObject image = namedObject(QStringLiteral("logo"), ReportObjectKind::image);
    image.assetName = QStringLiteral("logo.png");
    image.scaling = ImageScaling::fillProportionally;

    ReportObject box = namedObject(QStringLiteral("rule"), ReportObjectKind::box);
    // A set false, not an unset field: unset optionals are left out of the JSON, so the round trip
    // has to keep the two apart.
    box.hasBorder = false;

    ReportObject pageNumber = namedObject(QStringLiteral("page"), ReportObjectKind::pageNumber);
    pageNumber.alignment = ObjectAlignment::trailing;

    ReportObject field = namedObject(QStringLiteral("number"), ReportObjectKind::field);
    field.binding = QStringLiteral("number");

    ReportObject barcode = namedObject(QStringLiteral("code"), ReportObjectKind::barcode);
    barcode.binding = QStringLiteral("number");
    barcode.barcodeKind = BarcodeKind::pdf417;

    ReportObject merge = namedObject(QStringLiteral("address"), ReportObjectKind::mergeText);
    merge.text = QStringLiteral("Dear {customer.name},");

    ReportObject aggregate = namedObject(QStringLiteral("total"), ReportObjectKind::aggregate);
    aggregate.binding = QStringLiteral("amount");
    aggregate.function = AggregateFunction::average;

    ReportObject chart = namedObject(QStringLiteral("chart"), ReportObjectKind::chart);
    chart.binding = QStringLiteral("amount");
    chart.text = QStringLiteral("Sales");
    chart.function = AggregateFunction::sum;
    chart.chartKind = ChartKind::donut;
    chart.categoryPath = QStringLiteral("customer.region");
    chart.showsValues = true;

    const std::optional<QUuid> bandStyle = QUuid(QStringLiteral("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"));
    // The order matters, because later tests pick bands by index: 0 opens the written text, 1 has
    // no style, 2 gets a bad number, 4 holds the chart as its second object, and 5 holds an object
    // without optional fields. The field and the aggregate each sit in two bands with the same id,
    // so repeated object ids are covered too. The last band tests zero height and an empty object
    // list, and is a second band of kind detail.
    report.bands = {
        ReportBand(QStringLiteral("b1"), BandKind::pageHeader, 60, {label, image, box}, bandStyle),
        ReportBand(QStringLiteral("b2"), BandKind::groupHeader, 20, {field}, std::nullopt),
        ReportBand(QStringLiteral("b3"), BandKind::detail, 15, {field, barcode, merge}, std::nullopt),
        ReportBand(QStringLiteral("b4"), BandKind::groupFooter, 22, {aggregate}, std::nullopt),
        ReportBand(QStringLiteral("b5"), BandKind::reportFooter, 200, {aggregate, chart}, std::nullopt),
        ReportBand(QStringLiteral("b6"), BandKind::pageFooter, 20, {pageNumber}, std::nullopt),
        ReportBand(QStringLiteral("b7"), BandKind::detail, 0, {}, std::nullopt),
    };
    return report;
}

// Parses the written bytes again, so tests look at what was really output. Output that does not
// parse would show up as an empty object.
QJsonObject jsonOf(const ReportDefinition &report)
{
    return QJsonDocument::fromJson(report.jsonData()).object();
}

QByteArray bytesOf(const QJsonObject &json)
{
    return QJsonDocument(json).toJson();
}

// The smallest document that reads, to damage one piece at a time.
QJsonObject minimalDocument()
{
    // Optional keys such as pageLayout, groupPath, text and styleID are left out on purpose, and
    // tests add them when needed. With one band holding one object, the first... helpers reach the
    // whole document.
    return QJsonDocument::fromJson(R"({
        "name": "R", "table": "T", "title": "R", "paper": "a4", "orientation": "portrait",
        "margins": {"top": 1, "left": 2, "bottom": 3, "right": 4},
        "sorts": [{"id": "s", "path": "p", "descending": false}],
        "bands": [{"id": "b", "kind": "detail", "height": 20, "objects": [
            {"id": "o", "name": "n", "kind": "label", "x": 0, "y": 0, "width": 10, "height": 10,
             "alignment": "leading", "fontSize": 9, "isBold": false, "isItalic": false}
        ]}]
    })").object();
}

// Returns a copy. Changes to it take effect only once it is put back with withBand().
QJsonObject firstBand(const QJsonObject &document)
{
    return document.value(QStringLiteral("bands")).toArray().first().toObject();
}

// Replaces the whole array, so the result has exactly this one band. The document is taken by
// value, which leaves the caller's copy untouched.
QJsonObject withBand(QJsonObject document, const QJsonObject &band)
{
    document.insert(QStringLiteral("bands"), QJsonArray{band});
    return document;
}

// Rebuilds from the inside out, object into band and band into document, because Qt's JSON values
// are copies and not references into their parent.
QJsonObject withObject(const QJsonObject &document, const QJsonObject &namedObject)
{
    QJsonObject band = firstBand(document);
    band.insert(QStringLiteral("objects"), QJsonArray{namedObject});
    return withBand(document, band);
}

QJsonObject firstObject(const QJsonObject &document)
{
    return firstBand(document).value(QStringLiteral("objects")).toArray().first().toObject();
}

// Changes one key of the single object. An undefined value removes the key, while QJsonValue::Null
// stores a real JSON null, so a test can tell "missing" from "null".
QJsonObject withObjectKey(const QJsonObject &document, const QString &key, const QJsonValue &value)
{
    QJsonObject namedObject = firstObject(document);
    if (value.isUndefined())
        namedObject.remove(key);
    else
        namedObject.insert(key, value);
    return withObject(document, namedObject);
}

// The same for a top-level key, with the same meaning of undefined and null.
QJsonObject withKey(QJsonObject document, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        document.remove(key);
    else
        document.insert(key, value);
    return document;
}

// A malformed literal gives an empty object here and no error, so a typo in a test's JSON surfaces
// later as an odd mismatch.
QJsonObject parsedObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(ReportDefinitionJson, EveryBandAndObjectKindRoundTrips)
{
    const ReportDefinition report = everything();
    const QByteArray data = report.jsonData();
    const ReportDefinition back = ReportDefinition::fromJSON(data);
    EXPECT_EQ(back, report);
    // Writing the re-read report must give identical bytes, which also catches changes in
    // formatting or order that comparing the reports cannot show.
    EXPECT_EQ(back.jsonData(), data);

    // The other layouts too.
    for (const ReportPageLayout &layout : {ReportPageLayout::makeContinuous(), ReportPageLayout::makeLetter()}) {
        // everything() already uses the labels layout, so these two are the remaining ones.
        // Working on a copy keeps all other fields in place.
        ReportDefinition other = report;
        other.setPageLayout(layout);
        EXPECT_EQ(ReportDefinition::fromJSON(other.jsonData()), other);
    }
}

TEST(ReportDefinitionJson, WrittenFormHasSortedKeysAndNoAbsentValues)
{
    // Key order and spacing are checked on the raw text, since QJsonObject sorts its keys itself
    // and would hide a wrong order. The keys() checks further down therefore prove which keys are
    // present, not their order.
    const QString text = QString::fromUtf8(everything().jsonData());
    // Sorted keys, "key" : value, "/" unescaped, upper-case style ids.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"bands\" : [\n    {\n      \"height\" : 60,\n      \"id\" : \"b1\",\n"
                                               "      \"kind\" : \"pageHeader\",\n      \"objects\" : [")))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"name\" : \"Sales/2024\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"styleID\" : \"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"styleID\" : \"0E1D2C3B-4A59-4867-9786-A5B4C3D2E1F0\"")));
    // Searches the whole text, so this holds as long as no string in everything() contains "null".
    EXPECT_FALSE(text.contains(QStringLiteral("null")));

    const QJsonObject json = jsonOf(everything());
    EXPECT_EQ(json.keys(), QStringList({"bands", "groupPath", "margins", "name", "orientation", "pageLayout", "paper",
                                        "sorts", "table", "title"}));
    // The grid sits two levels down, under the layout's name and then "_0".
    EXPECT_EQ(json.value("pageLayout").toObject().value("labels").toObject().value("_0").toObject().keys(),
              QStringList({"cellHeight", "cellWidth", "columns", "horizontalGap", "rows", "verticalGap"}));
    const QJsonArray bands = json.value("bands").toArray();
    EXPECT_EQ(bands.at(1).toObject().keys(), QStringList({"height", "id", "kind", "objects"}));
    // This is the page number in the page footer. It sets no optional field, so these eleven keys
    // are the ones written for any object.
    const QJsonObject plainLabel = bands.at(5).toObject().value("objects").toArray().first().toObject();
    EXPECT_EQ(plainLabel.keys(), QStringList({"alignment", "fontSize", "height", "id", "isBold", "isItalic", "kind",
                                              "name", "width", "x", "y"}));
    // The chart adds six optional keys to those eleven: binding, categoryPath, chartKind,
    // function, showsValues and text.
    const QJsonObject chart = bands.at(4).toObject().value("objects").toArray().at(1).toObject();
    EXPECT_EQ(chart.keys(), QStringList({"alignment", "binding", "categoryPath", "chartKind", "fontSize", "function",
                                         "height", "id", "isBold", "isItalic", "kind", "name", "showsValues", "text",
                                         "width", "x", "y"}));

    // An unset layout or group path leaves no key at all, whereas a layout set to continuous is
    // written out with an empty object as its value.
    ReportDefinition plain = everything();
    plain.storedPageLayout.reset();
    plain.groupPath.reset();
    EXPECT_FALSE(jsonOf(plain).contains("pageLayout"));
    EXPECT_FALSE(jsonOf(plain).contains("groupPath"));
    plain.setPageLayout(ReportPageLayout::makeContinuous());
    EXPECT_EQ(jsonOf(plain).value("pageLayout").toObject(), parsedObject(R"({"continuous": {}})"));
}

// JSON has no notation for infinity or NaN, so writing must throw and not put out something that
// cannot be read back. One value deep inside a band and one in the margins are tried.
TEST(ReportDefinitionJson, NumbersThatAreNotFiniteCannotBeWritten)
{
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        ReportDefinition report = everything();
        report.bands[2].objects[0].x = bad;
        EXPECT_THROW(report.jsonData(), BrevastolError);
        // Starts afresh so that the margin is the only bad number. With the bad x still in place,
        // the second check would pass without testing the margin. The minus sign also brings in
        // negative infinity.
        report = everything();
        report.margins.top = -bad;
        EXPECT_THROW(report.jsonData(), BrevastolError);
    }
}

TEST(ReportDefinitionJson, AbsentAndNullOptionalsAndUnknownKeys)
{
    const QJsonObject minimal = minimalDocument();
    const ReportDefinition read = ReportDefinition::fromJSON(bytesOf(minimal));
    EXPECT_FALSE(read.storedPageLayout);
    EXPECT_FALSE(read.groupPath);
    EXPECT_FALSE(read.bands.first().objects.first().text);
    EXPECT_FALSE(jsonOf(read).contains("pageLayout"));

    // Null is set at the top level and inside an object. Both must read the same as an absent key,
    // and the null must not come back on writing.
    QJsonObject nulls = withKey(minimal, "pageLayout", QJsonValue::Null);
    nulls.insert("groupPath", QJsonValue::Null);
    nulls = withObjectKey(nulls, "text", QJsonValue::Null);
    nulls = withObjectKey(nulls, "styleID", QJsonValue::Null);
    const ReportDefinition fromNulls = ReportDefinition::fromJSON(bytesOf(nulls));
    EXPECT_EQ(fromNulls, read);
    EXPECT_FALSE(jsonOf(fromNulls).contains("pageLayout"));

    QJsonObject unknown = withKey(minimal, "madeBy", "another program");
    unknown = withObjectKey(unknown, "colour", "red");
    // Unknown layout names are skipped before the keys are counted: "spiral" drops out, leaving
    // "continuous" as the one expected key. Two known names together are refused in the
    // damaged-document test.
    unknown = withKey(unknown, "pageLayout", parsedObject(R"({"continuous": {"x": 1}, "spiral": {}})"));
    const ReportDefinition fromUnknown = ReportDefinition::fromJSON(bytesOf(unknown));
    EXPECT_EQ(fromUnknown.pageLayout(), ReportPageLayout::makeContinuous());
    // Unknown keys are dropped, not kept, so reading and saving a document loses them.
    const QString written = QString::fromUtf8(fromUnknown.jsonData());
    EXPECT_FALSE(written.contains("madeBy"));
    EXPECT_FALSE(written.contains("colour"));
    EXPECT_FALSE(written.contains("spiral"));
    EXPECT_EQ(jsonOf(fromUnknown).value("pageLayout").toObject(), parsedObject(R"({"continuous": {}})"));
}

TEST(ReportDefinitionJson, StyleIdsReadInEitherCaseAndGridsAreRaised)
{
    // No braces here: the JSON form is the bare id, and the braced form is refused in the
    // damaged-document test.
    QJsonObject document = withObjectKey(minimalDocument(), "styleID", "0e1d2c3b-4a59-4867-9786-a5b4c3d2e1f0");
    const ReportDefinition report = ReportDefinition::fromJSON(bytesOf(document));
    EXPECT_EQ(report.bands.first().objects.first().styleID, QUuid(QStringLiteral("{0e1d2c3b-4a59-4867-9786-a5b4c3d2e1f0}")));
    EXPECT_TRUE(report.jsonData().contains("\"0E1D2C3B-4A59-4867-9786-A5B4C3D2E1F0\""));

    // Counts below one are raised to one, so 0 columns by -2 rows becomes 1 by 1, while the cell
    // sizes and gaps stay as given.
    document = withKey(minimalDocument(), "pageLayout", parsedObject(R"({"labels": {"_0": {"columns": 0, "rows": -2,
        "cellWidth": 100, "cellHeight": 50.5, "horizontalGap": 0, "verticalGap": 1}}})"));
    // The grid is copied within this statement, while the temporary report still exists.
    // Dereferencing relies on the layout being labels.
    const LabelGrid grid = *ReportDefinition::fromJSON(bytesOf(document)).pageLayout().grid();
    EXPECT_EQ(grid, LabelGrid(1, 1, 100, 50.5, 0, 1));

    // Whatever stands inside the "letter" object is ignored.
    document = withKey(minimalDocument(), "pageLayout", parsedObject(R"({"letter": {"anything": true}})"));
    EXPECT_EQ(ReportDefinition::fromJSON(bytesOf(document)).pageLayout(), ReportPageLayout::makeLetter());
}

// Makes one change at a time to a readable document, so a failure can be traced to that change.
// The user's message stays the same throughout, and the technical detail has to point to the
// place.
TEST(ReportDefinitionJson, DamagedDocumentsFailWithTheOneSentence)
{
    const QJsonObject minimal = minimalDocument();
    const QJsonObject grid = parsedObject(R"({"columns": 2, "rows": 2, "cellWidth": 1, "cellHeight": 1,
                                        "horizontalGap": 0, "verticalGap": 0})");
    QJsonObject gridWithFraction = grid;
    // Column counts must be whole numbers. A fraction is refused, not rounded.
    gridWithFraction.insert("columns", 2.5);
    QJsonObject gridTooLarge = grid;
    // Each count alone fits a 64-bit integer, but 1e10 times 1e10 is 1e20, above the signed limit
    // of about 9.2e18. The check must therefore cover the product and not just the two factors.
    gridTooLarge.insert("columns", 1e10);
    gridTooLarge.insert("rows", 1e10);
    QJsonObject partialGrid = grid;
    partialGrid.remove("verticalGap");
    QJsonObject bandWithCapital = firstBand(minimal);
    // Kind names are matched with regard to case, so "Detail" is not "detail".
    bandWithCapital.insert("kind", "Detail");
    QJsonObject bandWithoutObjects = firstBand(minimal);
    bandWithoutObjects.remove("objects");
    QJsonObject bandWithBadStyle = firstBand(minimal);
    // The digits are valid and would be read without the braces, so the braces alone cause the
    // refusal.
    bandWithBadStyle.insert("styleID", "{0e1d2c3b-4a59-4867-9786-a5b4c3d2e1f0}");
    QJsonObject sortWithoutDirection = parsedObject(R"({"id": "s", "path": "p"})");

    // "what" labels the case in failure output. "detail" is a fragment that must occur in the
    // technical detail, often a path such as sorts[0] or bands[0].kind, so the rest of the wording
    // may change freely.
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *detail;
    };
    const QList<Case> cases = {
        {"not JSON", "{\"name\": ", "not valid JSON"},
        {"trailing comma", "{\"name\": \"R\",}", "not valid JSON"},
        {"an array at the top", "[]", "top level is not an object"},
        {"name missing", bytesOf(withKey(minimal, "name", QJsonValue::Undefined)), "\"name\" is missing"},
        {"title null", bytesOf(withKey(minimal, "title", QJsonValue::Null)), "\"title\" is null"},
        {"table a number", bytesOf(withKey(minimal, "table", 3)), "table"},
        {"paper in capitals", bytesOf(withKey(minimal, "paper", "A4")), "paper"},
        {"unknown orientation", bytesOf(withKey(minimal, "orientation", "sideways")), "orientation"},
        {"margins incomplete", bytesOf(withKey(minimal, "margins", parsedObject(R"({"top": 1, "left": 1, "bottom": 1})"))),
         "margins"},
        {"margin as text", bytesOf(withKey(minimal, "margins", parsedObject(R"({"top": "1", "left": 1, "bottom": 1, "right": 1})"))),
         "margins.top"},
        {"sorts missing", bytesOf(withKey(minimal, "sorts", QJsonValue::Undefined)), "\"sorts\" is missing"},
        {"sort without direction", bytesOf(withKey(minimal, "sorts", QJsonArray{sortWithoutDirection})), "sorts[0]"},
        {"bands an object", bytesOf(withKey(minimal, "bands", QJsonObject())), "bands"},
        {"band kind with a capital", bytesOf(withBand(minimal, bandWithCapital)), "bands[0].kind"},
        {"band without objects", bytesOf(withBand(minimal, bandWithoutObjects)), "objects"},
        {"band style not a UUID", bytesOf(withBand(minimal, bandWithBadStyle)), "styleID"},
        {"layout with no key", bytesOf(withKey(minimal, "pageLayout", QJsonObject())),
         "Invalid number of keys found, expected one."},
        {"layout with two keys", bytesOf(withKey(minimal, "pageLayout", parsedObject(R"({"continuous": {}, "letter": {}})"))),
         "Invalid number of keys found, expected one."},
        {"layout value true", bytesOf(withKey(minimal, "pageLayout", parsedObject(R"({"continuous": true})"))), "pageLayout"},
        {"labels without _0", bytesOf(withKey(minimal, "pageLayout", parsedObject(R"({"labels": {}})"))), "_0"},
        {"grid incomplete", bytesOf(withKey(minimal, "pageLayout", QJsonObject{{"labels", QJsonObject{{"_0", partialGrid}}}})),
         "verticalGap"},
        {"grid columns a fraction",
         bytesOf(withKey(minimal, "pageLayout", QJsonObject{{"labels", QJsonObject{{"_0", gridWithFraction}}}})),
         "columns"},
        {"grid beyond counting",
         bytesOf(withKey(minimal, "pageLayout", QJsonObject{{"labels", QJsonObject{{"_0", gridTooLarge}}}})),
         "more cells than can be counted"},
        {"object without alignment", bytesOf(withObjectKey(minimal, "alignment", QJsonValue::Undefined)), "alignment"},
        {"unknown alignment", bytesOf(withObjectKey(minimal, "alignment", "left")), "alignment"},
        {"unknown object kind", bytesOf(withObjectKey(minimal, "kind", "circle")), "kind"},
        {"unknown function", bytesOf(withObjectKey(minimal, "function", "median")), "function"},
        {"unknown barcode kind", bytesOf(withObjectKey(minimal, "barcodeKind", "ean13")), "barcodeKind"},
        {"unknown scaling", bytesOf(withObjectKey(minimal, "scaling", "tile")), "scaling"},
        {"unknown chart kind", bytesOf(withObjectKey(minimal, "chartKind", "radar")), "chartKind"},
        {"bold as text", bytesOf(withObjectKey(minimal, "isBold", "yes")), "isBold"},
        {"border as number", bytesOf(withObjectKey(minimal, "hasBorder", 1)), "hasBorder"},
        {"object style too short", bytesOf(withObjectKey(minimal, "styleID", "0e1d2c3b-4a59")), "styleID"},
        {"x as text", bytesOf(withObjectKey(minimal, "x", "0")), "x"},
    };
    for (const Case &c : cases) {
        try {
            ReportDefinition::fromJSON(c.bytes);
            // ADD_FAILURE records the failure and carries on, so one wrongly accepted document
            // does not hide the results of the later cases.
            ADD_FAILURE() << c.what << " was read";
        } catch (const BrevastolError &error) {
            EXPECT_EQ(error.englishMessage(), unreadable) << c.what;
            EXPECT_TRUE(error.arguments().isEmpty()) << c.what;
            // A missing detail counts as empty text, which contains none of the fragments, so it
            // fails the check instead of being dereferenced.
            EXPECT_TRUE(error.technicalDetail().value_or(QString()).contains(QString::fromUtf8(c.detail)))
                << c.what << ": " << error.technicalDetail().value_or(QString()).toStdString();
        }
    }
}

// Besides the path, the detail starts with the report's own name, "R" from the minimal document,
// so a reader with many reports can tell which one is damaged. The name itself is intact here and
// the paper is the bad value.
TEST(ReportDefinitionJson, TheDetailNamesTheDamagedReport)
{
    try {
        ReportDefinition::fromJSON(bytesOf(withKey(minimalDocument(), "paper", "A5")));
        FAIL() << "read";
    } catch (const BrevastolError &error) {
        // Checks the start and not the whole text, which leaves the explanation after "paper" open
        // to change. A detail must be present, as it is dereferenced directly.
        EXPECT_TRUE(error.technicalDetail()->startsWith(QStringLiteral("In the report “R”: paper")))
            << error.technicalDetail()->toStdString();
    }
}
