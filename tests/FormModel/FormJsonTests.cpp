/*
 * Checks that a form written as JSON reads back equal, and that damaged input gives one fixed
 * sentence together with a technical detail naming the place. The round trips go from a filled
 * FormDefinition through jsonData() to fromJSON() and compare both the values and the bytes. The
 * damage tests go the other way: they take the JSON of a small valid form, change one spot, turn
 * it into bytes and catch the error from reading. Those bytes come from Qt's own writer, so
 * reading is also tried on a layout the form's writer does not use.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/FormDefinition.h"
#include "Support/BrevastolError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <vector>

using namespace brevastol;

namespace {

// Compared literally with englishMessage() for the read failures in these tests. What exactly went
// wrong is not part of it; that goes into the technical detail.
const QString unreadable = QStringLiteral(
    "A form could not be read. It may have been edited by hand or written by a newer version of Brevastol.");

const QUuid styleId = QUuid::fromString(QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));

// Every optional member of the settings, each with a value that differs from its default.
ObjectSettings everySetting()
{
    // The round trip test counts 70 keys from this value, so a new setting needs a line here and a
    // higher count there.
    ObjectSettings s;
    s.decimals = 3;
    s.isCurrency = true;
    // A false or a zero, such as menuLimit below, is a set value and has to be written; it must
    // not be taken for an absent one.
    s.includesTime = false;
    s.assetName = QStringLiteral("logo.png");
    s.symbolName = QStringLiteral("star");
    s.barcodeKind = BarcodeKind::pdf417;
    s.symbolColor = QStringLiteral("#2B3A55");
    s.styleID = styleId;
    s.fontName = QStringLiteral("Helvetica Neue");
    // The fractions used here and in everyKindForm(), such as 13.5, 0.25 or 1200.25, are exact in
    // binary, so equality after reading does not depend on rounding.
    s.fontSize = 13.5;
    s.fontWeight = FontWeight::semibold;
    s.isItalic = true;
    s.textColor = QStringLiteral("#000000");
    s.backgroundColor = QStringLiteral("#FFFFFF");
    s.cornerRadius = 6;
    s.scaling = ImageScaling::fillProportionally;
    s.alignment = ObjectAlignment::trailing;
    s.hasBorder = false;
    s.choicesFromTable = QStringLiteral("Countries");
    s.choicesLabelField = QStringLiteral("name");
    // The slash here and the Ä below are characters that a JSON writer may escape, and they have
    // to come back unchanged.
    s.choices = QStringList{QStringLiteral("a"), QStringLiteral("b / c")};
    s.choiceLabels = QStringList{QStringLiteral("Ä")};
    s.pages = QList<TabPage>{{QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("1.circle")},
                             {QStringLiteral("two"), QStringLiteral("Two"), std::nullopt}};
    s.isHorizontal = true;
    s.isIndeterminate = true;
    s.interval = 0.25;
    s.repeats = false;
    s.startsAutomatically = true;
    s.minimumValue = -5;
    s.maximumValue = 5.5;
    s.step = 0.5;
    s.chartKind = ChartKind::donut;
    s.categoryPath = QStringLiteral("customer.country");
    s.function = AggregateFunction::average;
    s.captionPosition = CaptionPosition::none;
    s.placeholder = QStringLiteral("Type here");
    s.isDefaultButton = true;
    s.isCancelButton = true;
    s.calendarFrom = QStringLiteral("start");
    s.calendarTo = QStringLiteral("end");
    s.calendarTitle = QStringLiteral("subject");
    s.calendarKind = QStringLiteral("kind");
    s.calendarText = QStringLiteral("notes");
    s.calendarColor = QStringLiteral("colour");
    s.calendarAllDay = QStringLiteral("allDay");
    s.calendarLane = QStringLiteral("room");
    s.calendarKindColors = QMap<QString, QString>{{QStringLiteral("Visit"), QStringLiteral("#FF0000")},
                                                  {QStringLiteral("Call"), QStringLiteral("#00FF00")}};
    s.calendarViews = QList<CalendarViewKind>{CalendarViewKind::lanes, CalendarViewKind::month};
    s.calendarView = CalendarViewKind::lanes;
    s.calendarForm = QStringLiteral("Appointment");
    s.calendarSnapMinutes = 5;
    s.calendarDefaultMinutes = 30;
    s.calendarFirstHour = 7;
    s.calendarLastHour = 19;
    s.calendarOfficeFrom = 8;
    s.calendarOfficeTo = 17;
    // The first column gives only what it must, the second also a summary, an alignment and more,
    // so absent and present members are covered side by side.
    s.columns = QList<ListColumn>{
        ListColumn(QStringLiteral("c1"), QStringLiteral("customer.zipCode"), std::nullopt, 80.5),
        ListColumn(QStringLiteral("c2"), QStringLiteral("total"), QStringLiteral("Total"), 100,
                   ListColumnSummary::maximum, ObjectAlignment::center, true, QStringLiteral("#EEEEEE")),
    };
    s.listTable = QStringLiteral("Orders");
    s.allowsMultipleSelection = true;
    s.rowActions = QList<RowAction>{
        RowAction(QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), RowAction::Kind::new_,
                  std::nullopt, std::nullopt, true, false, QStringLiteral("Order")),
        RowAction(QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}")), RowAction::Kind::script,
                  QStringLiteral(""), QStringLiteral("play"), false, true, std::nullopt, QStringLiteral("archive"),
                  false, true),
    };
    s.rowActionEdge = RowActionEdge::trailing;
    s.reorderField = QStringLiteral("position");
    s.emptyText = QStringLiteral("Nothing here.");
    s.pickerStyle = RecordPickerStyle::list;
    s.detailField = QStringLiteral("city");
    s.menuLimit = 0;
    s.allowsEmpty = true;
    s.allowsCreating = false;
    s.createFormName = QStringLiteral("New customer");
    s.openFormName = QStringLiteral("Customer");
    return s;
}

// One object of each of the 27 kinds; the first carries every optional member.
FormDefinition everyKindForm()
{
    FormDefinition form(QStringLiteral("Customers"), QStringLiteral("All “customers”"), WindowType::sheet, 800.5, 600,
                        false);
    form.canClose = false;
    form.canMinimize = true;
    form.minimumWidth = 400;
    form.minimumHeight = 300;
    form.maximumWidth = 1600;
    form.maximumHeight = 1200.25;
    form.boundTable = QStringLiteral("Customer");
    form.background = FormBackground(FormBackground::Style::solid, QStringLiteral("#fbfbfd"),
                                     QStringLiteral("#D8D8E8"), FormBackground::Direction::diagonal);
    form.edgeToEdgeHeader = true;
    // The spaces in “ 42 ” have to survive, so the value is kept as text even for a number. The
    // second variable leaves out both last members.
    form.variables = QList<VariableDeclaration>{
        VariableDeclaration(QUuid::fromString(QStringLiteral("{5c1a0a4e-0000-4000-8000-0000000000ff}")),
                            QStringLiteral("count"), VariableDeclaration::Kind::number, QStringLiteral(" 42 "),
                            QStringLiteral("a note")),
        VariableDeclaration(QUuid::fromString(QStringLiteral("{5c1a0a4e-0000-4000-8000-000000000100}")),
                            QStringLiteral("items"), VariableDeclaration::Kind::list),
    };
    double y = 0;
    // allCases() drives the loop, so a new kind joins by itself and the count of 27 in the round
    // trip test has to be raised. Name and id come from the raw value and y grows by 30, so no two
    // objects are equal.
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        // One edge is false and three are true, so an exchange of the second anchor with another
        // shows up as a difference.
        FormObject object(QStringLiteral("id-") + kind.rawValue(), kind.rawValue(), kind, 10, y,
                          kind.defaultSize().width(), kind.defaultSize().height(), Anchors(true, false, true, true));
        y += 30;
        form.objects.append(object);
    }
    // Taken after the last append, since a growing list may move its elements and leave the
    // reference dangling.
    FormObject &first = form.objects.first();
    first.focusOrder = -3;
    first.page = QStringLiteral("tabs/one");
    first.binding = QStringLiteral("customer.name");
    // Quotes, a backslash and a line break must be escaped in JSON and turned back on reading.
    first.text = QStringLiteral("Text with \"quotes\" and \\ and\nlines");
    first.caption = QStringLiteral("Name");
    first.isVisible = false;
    first.isEnabled = false;
    first.requirement = FormObject::Requirement::required;
    first.settings = everySetting();
    form.objects[1].requirement = FormObject::Requirement::optional;
    return form;
}

QJsonObject parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A small valid form file as a JSON object, to be damaged by the tests.
QJsonObject minimalFormJson()
{
    // Other tests rely on these positions: object 0 is a text field with empty settings, object 1
    // a list with one column. The form's name, Orders, is expected in the error details.
    FormDefinition form(QStringLiteral("Orders"), std::nullopt, WindowType::document, 300, 200, true);
    form.objects.append(FormObject(QStringLiteral("o1"), QStringLiteral("name"), FormObjectKind::textField, 1, 2, 3, 4,
                                   Anchors()));
    form.objects.append(FormObject(QStringLiteral("o2"), QStringLiteral("lines"), FormObjectKind::list, 1, 2, 3, 4,
                                   Anchors()));
    // No title is given, yet the column's JSON holds one: the damage called column without title
    // has to remove it.
    form.objects[1].settings.columns = QList<ListColumn>{
        ListColumn(QStringLiteral("c"), QStringLiteral("amount"), std::nullopt, 40)};
    return form.toJson();
}

BrevastolError readFailure(const QByteArray &data)
{
    try {
        FormDefinition::fromJSON(data);
    } catch (const BrevastolError &error) {
        return error;
    }
    // ADD_FAILURE() notes the failure and goes on, while FAIL() returns and so cannot be used in a
    // function with a result. The error returned after it only lets the caller finish; its message
    // does not match the expected sentence.
    ADD_FAILURE() << "read without error: " << data.constData();
    return BrevastolError(QStringLiteral("none"));
}

} // namespace

TEST(FormJson, EveryKindAndEverySettingSurvivesTheRoundTrip)
{
    const FormDefinition form = everyKindForm();
    ASSERT_EQ(form.objects.size(), 27);
    const QByteArray data = form.jsonData();
    const FormDefinition read = FormDefinition::fromJSON(data);
    EXPECT_EQ(read, form);
    EXPECT_EQ(read.objects.first().settings, everySetting());
    // Writing again gives the same bytes: nothing is lost or reordered.
    EXPECT_EQ(read.jsonData(), data);
    // Each of the seventy settings was written under its own name.
    const QJsonObject settings = parse(data)[QStringLiteral("objects")].toArray().first()[QStringLiteral("settings")].toObject();
    // The count catches a key too many or too few, and the loop names the one that is missing.
    EXPECT_EQ(settings.size(), 70);
    for (const QString &key : ObjectSettings::memberNames())
        EXPECT_TRUE(settings.contains(key)) << key.toStdString();
}

TEST(FormJson, AbsentMembersAreLeftOutAndAlwaysPresentOnesAreWritten)
{
    FormDefinition form(QStringLiteral("Plain"), std::nullopt, WindowType::modal, 300, 200, true);
    form.objects.append(FormObject(QStringLiteral("o"), QStringLiteral("ok"), FormObjectKind::button, 0, 0, 10, 10,
                                   Anchors()));
    const QJsonObject json = parse(form.jsonData());
    // keys() is sorted, so this is the exact set. An optional member written without a value would
    // show up as one name more.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("height"), QStringLiteral("isResizable"), QStringLiteral("name"),
                                        QStringLiteral("objects"), QStringLiteral("title"), QStringLiteral("width"),
                                        QStringLiteral("windowType")}));
    // No title was given, so the form's name is written in its place. The key is required on
    // reading.
    EXPECT_EQ(json[QStringLiteral("title")].toString(), QStringLiteral("Plain"));
    const QJsonObject object = json[QStringLiteral("objects")].toArray().first().toObject();
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("anchors"), QStringLiteral("height"), QStringLiteral("id"),
                                          QStringLiteral("isEnabled"), QStringLiteral("isVisible"), QStringLiteral("kind"),
                                          QStringLiteral("name"), QStringLiteral("settings"), QStringLiteral("width"),
                                          QStringLiteral("x"), QStringLiteral("y")}));
    // The settings key stays even when nothing is set, because an object without it is refused on
    // reading.
    EXPECT_TRUE(object[QStringLiteral("settings")].toObject().isEmpty());
    EXPECT_EQ(ObjectSettings().toJson(), QJsonObject());
    EXPECT_EQ(ObjectSettings::fromJson(QJsonObject()), ObjectSettings());
    EXPECT_EQ(FormDefinition::fromJSON(form.jsonData()), form);

    // An empty list of variables is written as an empty array; an absent one not at all.
    form.variables = QList<VariableDeclaration>{};
    // A missing key would also give an empty array here. The check of contains() on the next line
    // tells an empty list from an absent one.
    EXPECT_TRUE(parse(form.jsonData())[QStringLiteral("variables")].toArray().isEmpty());
    EXPECT_TRUE(parse(form.jsonData()).contains(QStringLiteral("variables")));
    const FormDefinition read = FormDefinition::fromJSON(form.jsonData());
    ASSERT_TRUE(read.variables.has_value());
    EXPECT_TRUE(read.variables->isEmpty());
    EXPECT_EQ(read, form);
}

TEST(FormJson, WrittenWithTheSharedWriterLayout)
{
    FormDefinition form(QStringLiteral("F"), std::nullopt, WindowType::document, 300, 200, true);
    FormObject object(QStringLiteral("o"), QStringLiteral("street"), FormObjectKind::textField, 0, 0, 10, 10, Anchors());
    object.page = QStringLiteral("tabs/one");
    object.settings.styleID = styleId;
    form.objects.append(object);
    const QString text = QString::fromUtf8(form.jsonData());
    // The slash is not escaped, and the colon has a space on both sides.
    EXPECT_TRUE(text.contains(QStringLiteral("\"page\" : \"tabs/one\""))) << text.toStdString();
    // Written in capitals and without braces, although the constant was given in small letters.
    EXPECT_TRUE(text.contains(QStringLiteral("\"styleID\" : \"3F2504E0-4F89-41D3-9A0C-0305E82C3301\"")));
    // The indent is two spaces, and whole numbers carry no fraction.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"height\" : 200,\n  \"isResizable\" : true,\n")))
        << text.toStdString();
    // Keys are sorted whatever the declaration order.
    EXPECT_LT(text.indexOf(QStringLiteral("\"width\" : 300")), text.indexOf(QStringLiteral("\"windowType\"")));
}

TEST(FormJson, ANumberThatIsNotFiniteCannotBeWritten)
{
    FormDefinition form(QStringLiteral("F"), std::nullopt, WindowType::document, 300, 200, true);
    // JSON has no way to write infinity or NaN, so writing has to fail and not put something else
    // in the file.
    form.width = std::numeric_limits<double>::infinity();
    EXPECT_THROW(form.jsonData(), BrevastolError);
    // Set back to a good number, so that the second failure can come only from the settings.
    form.width = 300;
    FormObject object(QStringLiteral("o"), QStringLiteral("s"), FormObjectKind::slider, 0, 0, 10, 10, Anchors());
    object.settings.maximumValue = std::numeric_limits<double>::quiet_NaN();
    form.objects.append(object);
    EXPECT_THROW(form.jsonData(), BrevastolError);
}

TEST(FormJson, ReadingIsLenientOnlyWhereTheFileFormatAllowsIt)
{
    QJsonObject json = minimalFormJson();
    // Extra keys at every level are ignored.
    json.insert(QStringLiteral("addedLater"), QJsonArray{1, 2});
    // Qt hands out copies of nested arrays and objects. Each changed part is therefore inserted
    // into its parent again, from the inside out; without that the change is lost.
    QJsonArray objects = json[QStringLiteral("objects")].toArray();
    QJsonObject object = objects[0].toObject();
    object.insert(QStringLiteral("future"), QStringLiteral("x"));
    QJsonObject settings;
    settings.insert(QStringLiteral("oldKey"), 12);
    settings.insert(QStringLiteral("decimals"), QJsonValue::Null);
    object.insert(QStringLiteral("settings"), settings);
    QJsonObject anchors = object[QStringLiteral("anchors")].toObject();
    anchors.insert(QStringLiteral("middle"), true);
    object.insert(QStringLiteral("anchors"), anchors);
    objects[0] = object;
    json.insert(QStringLiteral("objects"), objects);
    // A null for an optional member reads as absent; a width without a fraction reads as a number.
    json.insert(QStringLiteral("canClose"), QJsonValue::Null);
    json.insert(QStringLiteral("width"), 300);

    const FormDefinition read = FormDefinition::fromJSON(bytes(json));
    // The extra keys and nulls must leave no trace: the result equals the form read from the
    // untouched JSON.
    EXPECT_EQ(read, FormDefinition::fromJSON(bytes(minimalFormJson())));
    EXPECT_FALSE(read.canClose.has_value());
    EXPECT_EQ(read.width, 300);
    EXPECT_FALSE(read.objects[0].settings.decimals.has_value());

    // Any layout and number text is accepted.
    const QByteArray squeezed = QJsonDocument(minimalFormJson()).toJson(QJsonDocument::Compact)
                                    .replace("\"height\":200", "\"height\" :\n\t2.0E2");
    // 2.0E2 is 200, written after a line break and a tab. The objects have a height of 4, so the
    // replacement touches the form's height alone.
    EXPECT_EQ(FormDefinition::fromJSON(squeezed).height, 200);
}

TEST(FormJson, UuidsAreReadInEitherCase)
{
    QJsonObject json = minimalFormJson();
    QJsonArray objects = json[QStringLiteral("objects")].toArray();
    QJsonObject object = objects[0].toObject();
    // The writer uses capitals, so this is the other case. Both have to give the same QUuid.
    object.insert(QStringLiteral("settings"),
                  QJsonObject{{QStringLiteral("styleID"), QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301")}});
    objects[0] = object;
    json.insert(QStringLiteral("objects"), objects);
    EXPECT_EQ(FormDefinition::fromJSON(bytes(json)).objects[0].settings.styleID, styleId);
}

// Each damage, the path the technical detail must name, and a word of what was wrong.
struct Damage {
    const char *name;
    std::function<void(QJsonObject &)> apply;
    // Searched for inside the detail, so it can be a bare key or a longer piece with the path and
    // the start of the message.
    const char *place;
};

// Takes the object at the index out, lets edit change it and puts it back into the array and the
// form. The index must exist; the small form has 0 and 1.
void editObject(QJsonObject &form, int index, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray objects = form[QStringLiteral("objects")].toArray();
    QJsonObject object = objects[index].toObject();
    edit(object);
    objects[index] = object;
    form.insert(QStringLiteral("objects"), objects);
}

// The same for an object's settings, by way of editObject(). Capturing edit by reference works
// because editObject() calls the function before it returns.
void editSettings(QJsonObject &form, int index, const std::function<void(QJsonObject &)> &edit)
{
    editObject(form, index, [&](QJsonObject &object) {
        QJsonObject settings = object[QStringLiteral("settings")].toObject();
        edit(settings);
        object.insert(QStringLiteral("settings"), settings);
    });
}

TEST(FormJson, EveryDamageIsTheOneSentenceNamingTheFormAndTheKey)
{
    // The expected place follows a pattern. A wrong value is named by its own path, as in
    // objects[0].settings.pickerStyle. A missing member is named by its holder and then the key in
    // quotes, as in objects[1].settings.columns[0]: The required member "title". Entries are
    // numbered from 0.
    const std::vector<Damage> damages{
        {"missing title", [](QJsonObject &f) { f.remove(QStringLiteral("title")); }, "\"title\""},
        {"null isResizable", [](QJsonObject &f) { f.insert(QStringLiteral("isResizable"), QJsonValue::Null); },
         "\"isResizable\""},
        {"windowType Modal", [](QJsonObject &f) { f.insert(QStringLiteral("windowType"), QStringLiteral("Modal")); },
         "windowType"},
        {"objects not an array", [](QJsonObject &f) { f.insert(QStringLiteral("objects"), QJsonObject()); }, "objects"},
        {"canMinimize a string", [](QJsonObject &f) { f.insert(QStringLiteral("canMinimize"), QStringLiteral("yes")); },
         "canMinimize"},
        {"background without direction",
         [](QJsonObject &f) {
             // The small form has no background and is valid. Once there is one it has to be
             // complete, even a solid one that lacks only its direction.
             f.insert(QStringLiteral("background"),
                      QJsonObject{{QStringLiteral("style"), QStringLiteral("solid")},
                                  {QStringLiteral("startColor"), QStringLiteral("#FFFFFF")},
                                  {QStringLiteral("endColor"), QStringLiteral("#FFFFFF")}});
         },
         "\"direction\""},
        {"variable kind unknown",
         [](QJsonObject &f) {
             f.insert(QStringLiteral("variables"),
                      QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301")},
                                             {QStringLiteral("name"), QStringLiteral("v")},
                                             {QStringLiteral("kind"), QStringLiteral("boolean")}}});
         },
         "variables[0].kind"},
        {"object without settings", [](QJsonObject &f) { editObject(f, 0, [](QJsonObject &o) { o.remove(QStringLiteral("settings")); }); },
         "objects[0]: The required member \"settings\""},
        {"object without anchors", [](QJsonObject &f) { editObject(f, 1, [](QJsonObject &o) { o.remove(QStringLiteral("anchors")); }); },
         "objects[1]: The required member \"anchors\""},
        {"anchors without bottom",
         [](QJsonObject &f) {
             // Extra anchors are ignored, but a missing one is refused and not filled with a
             // default.
             editObject(f, 0, [](QJsonObject &o) {
                 QJsonObject anchors = o[QStringLiteral("anchors")].toObject();
                 anchors.remove(QStringLiteral("bottom"));
                 o.insert(QStringLiteral("anchors"), anchors);
             });
         },
         "objects[0].anchors: The required member \"bottom\""},
        {"fractional focusOrder",
         [](QJsonObject &f) { editObject(f, 0, [](QJsonObject &o) { o.insert(QStringLiteral("focusOrder"), 2.5); }); },
         "objects[0].focusOrder"},
        {"kind TextField",
         [](QJsonObject &f) { editObject(f, 0, [](QJsonObject &o) { o.insert(QStringLiteral("kind"), QStringLiteral("TextField")); }); },
         "objects[0].kind: “TextField”"},
        {"requirement yes",
         [](QJsonObject &f) { editObject(f, 1, [](QJsonObject &o) { o.insert(QStringLiteral("requirement"), QStringLiteral("yes")); }); },
         "objects[1].requirement"},
        {"isVisible 1",
         [](QJsonObject &f) { editObject(f, 0, [](QJsonObject &o) { o.insert(QStringLiteral("isVisible"), 1); }); },
         "objects[0].isVisible"},
        {"pickerStyle unknown",
         [](QJsonObject &f) { editSettings(f, 0, [](QJsonObject &s) { s.insert(QStringLiteral("pickerStyle"), QStringLiteral("popover")); }); },
         "objects[0].settings.pickerStyle"},
        {"decimals fractional",
         [](QJsonObject &f) { editSettings(f, 0, [](QJsonObject &s) { s.insert(QStringLiteral("decimals"), 1.5); }); },
         "objects[0].settings.decimals"},
        {"choices not texts",
         [](QJsonObject &f) { editSettings(f, 0, [](QJsonObject &s) { s.insert(QStringLiteral("choices"), QJsonArray{QStringLiteral("a"), 2}); }); },
         "objects[0].settings.choices[1]"},
        {"styleID with braces",
         [](QJsonObject &f) {
             // QUuid itself reads the form with braces, so the reader has to be stricter than
             // QUuid::fromString().
             editSettings(f, 0, [](QJsonObject &s) {
                 s.insert(QStringLiteral("styleID"), QStringLiteral("{3f2504e0-4f89-41d3-9a0c-0305e82c3301}"));
             });
         },
         "objects[0].settings.styleID"},
        {"kind colour not a text",
         [](QJsonObject &f) {
             // The path goes on with the map's own key, here Visit.
             editSettings(f, 0, [](QJsonObject &s) {
                 s.insert(QStringLiteral("calendarKindColors"), QJsonObject{{QStringLiteral("Visit"), true}});
             });
         },
         "objects[0].settings.calendarKindColors.Visit"},
        {"barcode kind QR",
         [](QJsonObject &f) { editSettings(f, 0, [](QJsonObject &s) { s.insert(QStringLiteral("barcodeKind"), QStringLiteral("QR")); }); },
         "objects[0].settings.barcodeKind"},
        {"column without title",
         [](QJsonObject &f) {
             editSettings(f, 1, [](QJsonObject &s) {
                 QJsonArray columns = s[QStringLiteral("columns")].toArray();
                 QJsonObject column = columns[0].toObject();
                 column.remove(QStringLiteral("title"));
                 columns[0] = column;
                 s.insert(QStringLiteral("columns"), columns);
             });
         },
         "objects[1].settings.columns[0]: The required member \"title\""},
        {"column summary unknown",
         [](QJsonObject &f) {
             // A summary may be left out, but one that is given has to be known; median is not.
             editSettings(f, 1, [](QJsonObject &s) {
                 QJsonArray columns = s[QStringLiteral("columns")].toArray();
                 QJsonObject column = columns[0].toObject();
                 column.insert(QStringLiteral("summary"), QStringLiteral("median"));
                 columns[0] = column;
                 s.insert(QStringLiteral("columns"), columns);
             });
         },
         "objects[1].settings.columns[0].summary"},
        {"row action without inMenu",
         [](QJsonObject &f) {
             editSettings(f, 1, [](QJsonObject &s) {
                 s.insert(QStringLiteral("rowActions"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301")},
                                                 {QStringLiteral("kind"), QStringLiteral("delete")},
                                                 {QStringLiteral("inBar"), true}}});
             });
         },
         "objects[1].settings.rowActions[0]: The required member \"inMenu\""},
        {"page without title",
         [](QJsonObject &f) {
             // Object 0 is a text field, yet its pages are read and checked: settings are read
             // without regard to the object's kind.
             editSettings(f, 0, [](QJsonObject &s) {
                 s.insert(QStringLiteral("pages"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("one")}}});
             });
         },
         "objects[0].settings.pages[0]: The required member \"title\""},
    };
    for (const Damage &damage : damages) {
        // A fresh copy for each damage, so that they do not add up.
        QJsonObject json = minimalFormJson();
        damage.apply(json);
        const BrevastolError error = readFailure(bytes(json));
        EXPECT_EQ(error.englishMessage(), unreadable) << damage.name;
        // The sentence has no blanks to fill and no script is to blame; the cause stands in the
        // detail alone.
        EXPECT_TRUE(error.arguments().isEmpty()) << damage.name;
        EXPECT_FALSE(error.scriptFile().has_value()) << damage.name;
        // The detail is dereferenced next, so a missing one must end the test, and with it the
        // damages still to come.
        ASSERT_TRUE(error.technicalDetail().has_value()) << damage.name;
        const QString detail = *error.technicalDetail();
        // None of the damages touches the form's name, so the detail can quote it.
        EXPECT_TRUE(detail.startsWith(QStringLiteral("In the form “Orders”: "))) << damage.name << ": " << detail.toStdString();
        EXPECT_TRUE(detail.contains(QString::fromUtf8(damage.place))) << damage.name << ": " << detail.toStdString();
    }
}

TEST(FormJson, BytesThatAreNoFormGiveTheSameSentence)
{
    // No JSON at all, an array where an object is needed, an object cut off halfway, and a name
    // that is a number. Wrong syntax and wrong content end in the same sentence.
    for (const QByteArray &data : {QByteArray("not json at all"), QByteArray(""), QByteArray("[1, 2]"),
                                   QByteArray("{\"name\": \"Half\", \"title\": "), QByteArray("{\"name\": 12}")}) {
        const BrevastolError error = readFailure(data);
        EXPECT_EQ(error.englishMessage(), unreadable) << data.constData();
        EXPECT_TRUE(error.technicalDetail().has_value()) << data.constData();
    }
    // Without a readable name the detail still says what is missing.
    const BrevastolError nameless = readFailure("{\"title\": \"T\"}");
    EXPECT_TRUE(nameless.technicalDetail()->contains(QStringLiteral("\"name\""))) << nameless.technicalDetail()->toStdString();
}

TEST(FormJson, NestedRecordsReadAloneFailWithTheFormSentence)
{
    // Only the id is there, so the column lacks other members it needs. A part read without its
    // form still fails with the form's error type.
    EXPECT_THROW(ListColumn::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}), BrevastolError);
    EXPECT_THROW(Anchors::fromJson(QJsonArray()), BrevastolError);
    try {
        // Written out with try, because the message and the detail are looked at. FAIL() is
        // reached when nothing was thrown.
        ObjectSettings::fromJson(QJsonObject{{QStringLiteral("scaling"), QStringLiteral("fit")}});
        FAIL();
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.englishMessage(), unreadable);
        EXPECT_TRUE(error.technicalDetail()->contains(QStringLiteral("scaling")));
    }
    // A column without a summary reads with none.
    const ListColumn column = ListColumn::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("c")},
                                                               {QStringLiteral("path"), QStringLiteral("p")},
                                                               {QStringLiteral("title"), QStringLiteral("P")},
                                                               {QStringLiteral("width"), 20},
                                                               {QStringLiteral("alignment"), QJsonValue::Null}});
    EXPECT_FALSE(column.summary.has_value());
    EXPECT_FALSE(column.alignment.has_value());
}

TEST(FormJson, ASolidBackgroundKeepsItsEndColourAndDirection)
{
    const FormBackground background(FormBackground::Style::solid, QStringLiteral("#2b3a55"), QStringLiteral("#1B2233"),
                                    FormBackground::Direction::leftToRight);
    // All four values are written and read back, although the style is solid.
    EXPECT_EQ(FormBackground::fromJson(background.toJson()), background);
    // Colours keep the letters as given: the small ones are not turned into capitals.
    EXPECT_EQ(background.toJson()[QStringLiteral("startColor")].toString(), QStringLiteral("#2b3a55"));
}
