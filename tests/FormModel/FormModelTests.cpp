/*
 * Pins down the form model's enumerations, defaults and derived values by comparing them with
 * literal tables. A shared template checks that the enumerations keep their order and spelling and
 * can be read back from text. The later tests build small forms, tables and settings in memory and
 * ask the model for frames, columns, script file names and effective settings. Several of them
 * change one settings object step by step, so an expectation depends on the assignments before it.
 * The interface language is set through a static call, and the test that changes it ends by
 * selecting English.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormMetrics.h"
#include "Schema/Field.h"
#include "Schema/Schema.h"
#include "Schema/Table.h"
#include "Support/RuntimeText.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// Compares allCases() with the expected texts position by position, so both the spelling and the
// order of the cases count. A new, removed or moved case needs the matching change in the caller's
// list. Each text is also read back, which shows that rawValue() and fromRawValue() are inverse
// for it.
template <typename Enum>
void expectRawValues(const QStringList &rawValues)
{
    const QList<Enum> all = Enum::allCases();
    // Keeps the loop from indexing past the shorter list. A fatal assertion returns only from this
    // helper, so the calling test goes on with its next enumeration.
    ASSERT_EQ(all.size(), rawValues.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), rawValues[i]);
        EXPECT_EQ(Enum::fromRawValue(rawValues[i]), all[i]);
        // Only the exact text: no other letter case.
        EXPECT_FALSE(Enum::fromRawValue(rawValues[i].toUpper()).has_value()) << rawValues[i].toStdString();
    }
    // A null text gives no value rather than a first or default case.
    EXPECT_FALSE(Enum::fromRawValue(QString()).has_value());
}

} // namespace

// The lists hold the cases in declaration order as allCases() gives it. After them come spot
// checks of what single cases answer, such as names, symbols and day counts.
TEST(FormModel, EnumerationsAreTheirCaseNames)
{
    expectRawValues<WindowType>({"document", "modal", "palette", "sheet"});
    expectRawValues<FontWeight>({"regular", "medium", "semibold", "bold"});
    expectRawValues<CaptionPosition>({"above", "leading", "none"});
    expectRawValues<CalendarViewKind>({"month", "week", "day", "agenda", "lanes"});
    expectRawValues<FormObject::Requirement>({"required", "optional"});
    expectRawValues<ImageScaling>({"originalSize", "fitProportionally", "fillProportionally", "stretch"});
    expectRawValues<ObjectAlignment>({"leading", "center", "trailing"});
    expectRawValues<RecordPickerStyle>({"automatic", "menu", "search", "list"});
    expectRawValues<ListColumnSummary>({"sum", "count", "average", "minimum", "maximum"});
    expectRawValues<FormBackground::Style>({"solid", "gradient"});
    expectRawValues<FormBackground::Direction>({"topToBottom", "bottomToTop", "leftToRight", "diagonal"});
    expectRawValues<VariableDeclaration::Kind>({"text", "number", "yesNo", "date", "list", "object"});
    expectRawValues<RowAction::Kind>({"new", "duplicate", "delete", "refresh", "find", "sort", "printRecords",
                                      "importRecords", "exportRecords", "script"});
    expectRawValues<RowActionEdge>({"bottom", "top", "leading", "trailing"});
    expectRawValues<ChartKind>({"column", "bar", "line", "pie", "donut"});
    expectRawValues<AggregateFunction>({"sum", "count", "average"});

    // Only the modal dialog and the sheet block; all four window types are covered here, so a new
    // type needs its own line.
    EXPECT_FALSE(WindowType(WindowType::document).blocksUntilAnswered());
    EXPECT_FALSE(WindowType(WindowType::palette).blocksUntilAnswered());
    EXPECT_TRUE(WindowType(WindowType::modal).blocksUntilAnswered());
    EXPECT_TRUE(WindowType(WindowType::sheet).blocksUntilAnswered());
    EXPECT_EQ(WindowType(WindowType::modal).displayName(), QStringLiteral("Modal dialog"));
    EXPECT_EQ(CaptionPosition(CaptionPosition::leading).symbolName(), QStringLiteral("rectangle.leadingthird.inset.filled"));
    EXPECT_EQ(ListColumnSummary(ListColumnSummary::minimum).displayName(), QStringLiteral("Smallest"));
    EXPECT_EQ(RecordPickerStyle(RecordPickerStyle::list).displayName(), QStringLiteral("Choose from a list"));
    // The raw text and the shown name differ for this case: it is written as "lanes" but displayed
    // as "Board". The displayed word must not be accepted when reading.
    EXPECT_FALSE(CalendarViewKind::fromRawValue(QStringLiteral("board")).has_value());
    EXPECT_EQ(CalendarViewKind(CalendarViewKind::lanes).displayName(), QStringLiteral("Board"));
    // Paired by position with month, week, day, agenda and lanes: month gives 0, week 7, day 1,
    // agenda 14 and lanes 1. Reordering the cases would break this list as well as the raw values
    // above.
    const QList<int> days{0, 7, 1, 14, 1};
    for (qsizetype i = 0; i < days.size(); ++i)
        EXPECT_EQ(CalendarViewKind::allCases()[i].days(), days[i]);
    // Usable as keys of hashed sets.
    const QSet<FormObjectKind> kinds{FormObjectKind::list, FormObjectKind::list, FormObjectKind::chart};
    // The second list entry must collapse into the first, which needs hashing and equality to
    // agree. Three entries therefore leave two.
    EXPECT_EQ(kinds.size(), 2);
}

TEST(FormModel, CalendarViewNamesFollowTheInterfaceLanguage)
{
    // The choice stays in force for later calls until use() is called again, so translatedName()
    // is read between the two switches.
    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(CalendarViewKind(CalendarViewKind::lanes).translatedName(), QStringLiteral("Tafel"));
    EXPECT_EQ(CalendarViewKind(CalendarViewKind::month).translatedName(), QStringLiteral("Monat"));
    // Selecting English again keeps German from leaking into tests that run later in the same
    // process. The checks above are non-fatal, so this line is reached even when one of them
    // fails.
    RuntimeText::use(RuntimeText::Language::english);
    EXPECT_EQ(CalendarViewKind(CalendarViewKind::lanes).translatedName(), QStringLiteral("Board"));
}

TEST(FormModel, TheTwentySevenKinds)
{
    const QList<FormObjectKind> all = FormObjectKind::allCases();
    // Must be fatal and come first, because first() and last() need a list that is not empty.
    ASSERT_EQ(all.size(), 27);
    EXPECT_EQ(all.first().rawValue(), QStringLiteral("textField"));
    EXPECT_EQ(all.last().rawValue(), QStringLiteral("calendar"));
    for (const FormObjectKind kind : all) {
        EXPECT_EQ(FormObjectKind::fromRawValue(kind.rawValue()), kind);
        EXPECT_FALSE(kind.displayName().isEmpty());
        EXPECT_FALSE(kind.symbol().isEmpty());
    }
    // Raw texts begin with a small letter, and a differing first letter is enough for the text to
    // be refused.
    EXPECT_FALSE(FormObjectKind::fromRawValue(QStringLiteral("TextField")).has_value());
    EXPECT_EQ(FormObjectKind(FormObjectKind::fileWell).displayName(), QStringLiteral("File"));
    EXPECT_EQ(FormObjectKind(FormObjectKind::radioGroup).displayName(), QStringLiteral("Radio Buttons"));
    // Sizes are width by height: the calendar gets a large area, while a separator is one unit
    // high and 300 wide.
    EXPECT_EQ(FormObjectKind(FormObjectKind::calendar).defaultSize(), QSizeF(640, 420));
    EXPECT_EQ(FormObjectKind(FormObjectKind::separator).defaultSize(), QSizeF(300, 1));
    EXPECT_EQ(FormObjectKind(FormObjectKind::recordField).symbol(), QStringLiteral("rectangle.and.text.magnifyingglass"));

    // Each property is true exactly for the kinds listed.
    using K = FormObjectKind;
    // One row of the table below: a label for failure messages, the predicate under test, and the
    // complete set of kinds for which it is true.
    struct Property {
        const char *name;
        // A pointer to a const member function without arguments, so one loop can call every
        // predicate on every kind.
        bool (FormObjectKind::*test)() const;
        QList<FormObjectKind> kinds;
    };
    // A kind missing from a row is expected to answer false. When a kind is added, each row has to
    // be considered, as leaving it out is itself a statement about it.
    const Property properties[] = {
        {"hasValue", &K::hasValue,
         {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::checkbox, K::popupMenu,
          K::recordField, K::list, K::tabs, K::radioGroup, K::segmented, K::progress, K::slider, K::stepper,
          K::searchField, K::fileWell}},
        {"isBindable", &K::isBindable,
         {K::textField, K::textArea, K::numberField, K::dateField, K::checkbox, K::popupMenu, K::recordField, K::label,
          K::image, K::radioGroup, K::segmented, K::progress, K::slider, K::stepper, K::fileWell}},
        {"takesRequired", &K::takesRequired,
         {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::checkbox, K::popupMenu,
          K::recordField, K::radioGroup, K::segmented, K::searchField, K::fileWell}},
        {"takesCaption", &K::takesCaption,
         {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::popupMenu, K::recordField,
          K::image, K::list, K::radioGroup, K::segmented, K::progress, K::slider, K::stepper, K::searchField,
          K::fileWell, K::chart, K::sparkline, K::calendar}},
        {"takesPlaceholder", &K::takesPlaceholder,
         {K::textField, K::passwordField, K::textArea, K::numberField, K::recordField, K::searchField, K::card}},
        {"takesOwnText", &K::takesOwnText, {K::checkbox, K::label, K::button, K::box, K::card}},
        {"takesSymbol", &K::takesSymbol, {K::box, K::card}},
        {"takesBorder", &K::takesBorder, {K::box}},
        {"takesAlignment", &K::takesAlignment, {K::textField, K::textArea, K::numberField, K::dateField, K::label, K::image}},
        {"readsRecords", &K::readsRecords, {K::recordField, K::list, K::chart, K::card, K::sparkline, K::calendar}},
        {"namesItsTable", &K::namesItsTable, {K::list, K::chart, K::calendar}},
        {"isOpaque", &K::isOpaque, {K::list, K::fileWell, K::chart, K::card}},
        {"isContainer", &K::isContainer, {K::box, K::tabs}},
    };
    // Runs all 13 properties against all 27 kinds, which makes 351 checks. Both wrong answers are
    // caught: true for a kind not listed and false for a listed one. The message names the
    // property and the kind.
    for (const Property &property : properties) {
        for (const FormObjectKind kind : all)
            EXPECT_EQ((kind.*property.test)(), property.kinds.contains(kind)) << property.name << " " << kind.rawValue().toStdString();
    }
    // A password field may be required but not bound; a label the other way round.
    EXPECT_FALSE(K(K::passwordField).isBindable());
    EXPECT_TRUE(K(K::passwordField).takesRequired());
    EXPECT_TRUE(K(K::label).isBindable());
    EXPECT_FALSE(K(K::label).takesRequired());
}

TEST(FormModel, MetricsAndDefaults)
{
    // Ties the extra height to the two values it consists of, so changing the caption height or
    // the gap alone cannot leave the sum behind.
    EXPECT_EQ(FormMetrics::extraHeightForCaptionAbove, FormMetrics::captionHeight + FormMetrics::captionGap);
    EXPECT_EQ(FormMetrics::leadingCaptionWidth, 96);
    EXPECT_EQ(FormMetrics::rowActionButtonHeight, 24);

    const FormDefinition untitled(QStringLiteral("Customers"), std::nullopt, WindowType::document, 300, 200, true);
    EXPECT_EQ(untitled.title, QStringLiteral("Customers"));
    // Four different numbers for x, y, width and height, so that a swapped pair would show in
    // frame().
    const FormObject object(QStringLiteral("i"), QStringLiteral("n"), FormObjectKind::label, 1, 2, 3, 4, Anchors());
    // A new object has no requirement at all, which is distinct from being marked optional.
    EXPECT_FALSE(object.requirement.has_value());
    EXPECT_EQ(object.settings, ObjectSettings());
    EXPECT_EQ(object.frame(), QRectF(1, 2, 3, 4));
}

// Names may occur twice in a form, while the lookups by name and by id each hand back one object
// or nothing.
TEST(FormModel, LookingUpObjects)
{
    FormDefinition form(QStringLiteral("F"), std::nullopt, WindowType::document, 300, 200, true);
    form.objects.append(FormObject(QStringLiteral("a"), QStringLiteral("total"), FormObjectKind::label, 0, 0, 1, 1, Anchors()));
    form.objects.append(FormObject(QStringLiteral("b"), QStringLiteral("total"), FormObjectKind::numberField, 0, 0, 1, 1, Anchors()));
    // Both objects are called "total", and the one appended first, with id "a", is found. The
    // assertion is fatal because the next line dereferences the result.
    ASSERT_TRUE(form.object(QStringLiteral("total")).has_value());
    EXPECT_EQ(form.object(QStringLiteral("total"))->id, QStringLiteral("a"));
    EXPECT_FALSE(form.object(QStringLiteral("Total")).has_value());
    EXPECT_EQ(form.objectWithId(QStringLiteral("b"))->kind, FormObjectKind::numberField);
    // Ids are matched letter for letter, just like names: "B" does not find "b".
    EXPECT_FALSE(form.objectWithId(QStringLiteral("B")).has_value());
}

// Each case gives a frame drawn for a window of 400 by 300 and the frame expected once the window
// has another size.
TEST(FormModel, AnchorsResolveFramesForAWindowSize)
{
    const QSizeF design(400, 300);
    struct Case {
        const char *name;
        // The four flags stand for left, top, right and bottom in that order, as the case names
        // show when read against their values.
        Anchors anchors;
        QRectF frame;
        QSizeF actual;
        QRectF expected;
    };
    // The change in window size is added to position or size, depending on the anchors. Without
    // left or right, half of it moves the frame: 440 - 400 = 40, so x goes from 50 to 70. Right
    // alone moves it fully, to 90. With both, the width would be 100 - 200 = -100 and is held at
    // 8. Vertically, 50 more make a height of 20 into 70, or move y from 10 to 60.
    const Case cases[] = {
        {"no anchor follows the centre", Anchors(false, false, false, false), {50, 10, 100, 20}, {440, 300}, {70, 10, 100, 20}},
        {"left and right stretch, never below 8", Anchors(true, true, true, false), {50, 10, 100, 20}, {200, 300}, {50, 10, 8, 20}},
        {"only right moves by the full change", Anchors(false, true, true, false), {50, 10, 100, 20}, {440, 300}, {90, 10, 100, 20}},
        {"only left stays put", Anchors(true, true, false, false), {50, 10, 100, 20}, {440, 300}, {50, 10, 100, 20}},
        {"top and bottom stretch", Anchors(true, true, false, true), {0, 10, 100, 20}, {400, 350}, {0, 10, 100, 70}},
        {"only bottom moves", Anchors(true, false, false, true), {0, 10, 100, 20}, {400, 350}, {0, 60, 100, 20}},
        {"a frame drawn backwards is standardised", Anchors(true, true, false, false), {150, 30, -100, -20}, {400, 300}, {50, 10, 100, 20}},
        {"a tiny object is at least 8 points", Anchors(true, true, false, false), {0, 0, 1, 300}, {400, 300}, {0, 0, 8, 300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.anchors.resolve(c.frame, design, c.actual), c.expected) << c.name;
}

// A title made from a path uses the part behind the last dot, starts a new word at each capital,
// and writes only the first letter large.
TEST(FormModel, ListColumnTitlesAndAlignment)
{
    // Runs of capitals are split too, so "URL" becomes "U r l". Empty parts between dots are
    // passed over, giving "B" for "a..b", and a path of dots alone is shown unchanged. The
    // accented entry checks that case changes work beyond ASCII, which is why the texts are read
    // as UTF-8.
    const std::pair<const char *, const char *> titles[] = {
        {"firstName", "First name"}, {"customer.zipCode", "Zip code"}, {"name", "Name"}, {"URL", "U r l"},
        {"", ""}, {"a..b", "B"}, {"...", "..."}, {"ID", "I d"}, {"étéFini", "Été fini"},
    };
    for (const auto &[path, title] : titles)
        EXPECT_EQ(ListColumn::defaultTitle(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    // A missing title is derived from the path, whereas an empty one is a choice and stays empty.
    // The next line keeps these two apart.
    EXPECT_EQ(ListColumn(QStringLiteral("c"), QStringLiteral("customer.zipCode"), std::nullopt, 10).title, QStringLiteral("Zip code"));
    EXPECT_EQ(ListColumn(QStringLiteral("c"), QStringLiteral("zip"), QStringLiteral(""), 10).title, QString());

    // Without a known field there is no type to go by, and the column falls back to leading.
    EXPECT_EQ(ListColumn::automaticAlignment(std::nullopt), ObjectAlignment::leading);
    for (const FieldType type : FieldType::allCases()) {
        Field field;
        field.type = type;
        // Numeric types align to the trailing edge and booleans to the centre. Any other type,
        // including one added later, is expected to be leading.
        const ObjectAlignment expected = type == FieldType::integer || type == FieldType::decimal || type == FieldType::amount
                                             ? ObjectAlignment::trailing
                                             : type == FieldType::boolean ? ObjectAlignment::center : ObjectAlignment::leading;
        EXPECT_EQ(ListColumn::automaticAlignment(field), expected) << type.rawValue().toStdString();
    }
}

// The system columns id, createdAt, modifiedAt and revision come first, then the table's own
// fields in their order. The same table is asked for twice, once editable and once read-only.
TEST(FormModel, ColumnsForEveryFieldOfATable)
{
    // Sets just name and type; everything else keeps the defaults of Field.
    const auto field = [](const char *name, FieldType type) {
        Field made;
        made.name = QString::fromUtf8(name);
        made.type = type;
        return made;
    };
    Table table;
    table.name = QStringLiteral("Task");
    // A user field named like a system column is listed once, as the system column.
    table.fields = {field("title", FieldType::text), field("revision", FieldType::text), field("active", FieldType::boolean),
                    field("photo", FieldType::image), field("due", FieldType::date), field("price", FieldType::amount)};
    const Schema schema;

    struct Expected {
        const char *path;
        double width;
        ObjectAlignment alignment;
        bool editable;
    };
    // Listed in the expected order of the columns. Four system columns and six fields, less the
    // doubled "revision", make nine. That one has the width 110 and trailing alignment of the
    // system column, not the 180 and leading of a text field.
    const Expected expected[] = {
        {"id", 130, ObjectAlignment::leading, false},        {"createdAt", 150, ObjectAlignment::leading, false},
        {"modifiedAt", 150, ObjectAlignment::leading, false}, {"revision", 110, ObjectAlignment::trailing, false},
        {"title", 180, ObjectAlignment::leading, true},       {"active", 70, ObjectAlignment::center, true},
        {"photo", 190, ObjectAlignment::leading, true},       {"due", 100, ObjectAlignment::leading, true},
        {"price", 110, ObjectAlignment::trailing, true},
    };
    const QList<ListColumn> editable = ListColumn::everyField(table, schema, true);
    const QList<ListColumn> readOnly = ListColumn::everyField(table, schema, false);
    // Both sizes are checked fatally, since the loop indexes both lists and the array with one
    // counter.
    ASSERT_EQ(editable.size(), std::size(expected));
    ASSERT_EQ(readOnly.size(), std::size(expected));
    // Collects the ids of both lists together, so an id reused between two calls is noticed as
    // well as one repeated within a list.
    QSet<QString> ids;
    for (qsizetype index = 0; index < editable.size(); ++index) {
        const ListColumn &column = editable.at(index);
        const Expected &want = expected[index];
        EXPECT_EQ(column.path, QString::fromUtf8(want.path));
        EXPECT_EQ(column.title, ListColumn::defaultTitle(column.path));
        EXPECT_EQ(column.width, want.width) << want.path;
        EXPECT_EQ(column.alignment, want.alignment) << want.path;
        EXPECT_EQ(column.isEditable, want.editable) << want.path;
        EXPECT_FALSE(column.summary);
        EXPECT_FALSE(column.backgroundColor);
        // Letters in an id must be lower case; comparing with the lowered copy checks this without
        // knowing the id.
        EXPECT_EQ(column.id, column.id.toLower());
        // Passing false wins over the field, while passing true still leaves the four system
        // columns read-only.
        EXPECT_EQ(readOnly.at(index).isEditable, false) << want.path;
        ids.insert(column.id);
        ids.insert(readOnly.at(index).id);
    }
    // Nine columns in each of two lists must give 18 different ids.
    EXPECT_EQ(ids.size(), 2 * editable.size()) << "every column has a fresh id";

    // A link table lists only its own fields.
    Table link;
    link.name = QStringLiteral("Task_Tag");
    // With this set, two fields give two columns; an ordinary table with two fields would have 4 +
    // 2 = 6.
    link.managedByRelationship = QStringLiteral("tags");
    link.fields = {field("taskId", FieldType::uuid), field("tagId", FieldType::uuid)};
    const QList<ListColumn> linkColumns = ListColumn::everyField(link, schema, true);
    ASSERT_EQ(linkColumns.size(), 2);
    EXPECT_EQ(linkColumns.at(0).path, QStringLiteral("taskId"));
    EXPECT_EQ(linkColumns.at(1).width, 130);
    EXPECT_TRUE(ListColumn::everyField(Table{}, schema, true).size() == 4) << "an ordinary table always has its system columns";

    // Images and files cannot be typed, yet the "photo" column above is editable: the two answers
    // are independent and must not be merged.
    for (const FieldType type : FieldType::allCases())
        EXPECT_EQ(type.isTypeable(), type != FieldType::image && type != FieldType::file) << type.rawValue().toStdString();
}

// The file name joins the form name, the script name and "js" with dots. It exists only for an
// action of kind script that has a script name.
TEST(FormModel, RowActionScriptFiles)
{
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt,
                        QStringLiteral("archive")).scriptFile(QStringLiteral("orders")),
              QStringLiteral("orders.archive.js"));
    // An empty script name counts as none, so no name like "orders..js" can arise.
    EXPECT_EQ(RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt,
                        QStringLiteral("")).scriptFile(QStringLiteral("orders")),
              std::nullopt);
    // The kind decides first: a refresh action has no file even though a script name is filled in.
    EXPECT_EQ(RowAction(id, RowAction::Kind::refresh, std::nullopt, std::nullopt, true, true, std::nullopt,
                        QStringLiteral("archive")).scriptFile(QStringLiteral("orders")),
              std::nullopt);
}

TEST(FormModel, SettingsDefaultsAsTheRuntimeAppliesThem)
{
    // This object is carried through the sections on choices, ranges and timers and keeps what was
    // set before. Where untouched defaults are wanted, a new ObjectSettings() is made in place.
    ObjectSettings s;
    // The number and both ends of the member list are fixed, so adding a setting requires changing
    // the count here.
    EXPECT_EQ(ObjectSettings::memberNames().size(), 70);
    EXPECT_EQ(ObjectSettings::memberNames().first(), QStringLiteral("decimals"));
    EXPECT_EQ(ObjectSettings::memberNames().last(), QStringLiteral("openFormName"));

    // Choices
    EXPECT_FALSE(s.fixedChoices().has_value());
    s.choicesFromTable = QStringLiteral("Countries");
    // An empty list is still a list: it gives a value without entries, unlike the unset choices
    // above, and it does so although a table is named too.
    s.choices = QStringList{};
    ASSERT_TRUE(s.fixedChoices().has_value());
    EXPECT_TRUE(s.fixedChoices()->isEmpty());
    s.choices = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Fewer labels than choices are allowed. "a" is shown as "Alpha", while "b" and "c" have no
    // label and show their own text. Each pair holds the label first, then the value.
    s.choiceLabels = QStringList{QStringLiteral("Alpha")};
    EXPECT_EQ(*s.fixedChoices(), (QList<ObjectSettings::Choice>{{QStringLiteral("Alpha"), QStringLiteral("a")},
                                                                {QStringLiteral("b"), QStringLiteral("b")},
                                                                {QStringLiteral("c"), QStringLiteral("c")}}));

    // Ranges
    EXPECT_EQ(ObjectSettings().range(), (ObjectSettings::Range{0, 100, 1}));
    // A maximum that is not above the minimum is replaced by minimum + 1, so 10 and 5 give 10 to
    // 11. Equal ends of 10 and 10 give the same, and the range never has zero length.
    s.minimumValue = 10;
    s.maximumValue = 5;
    EXPECT_EQ(s.range(), (ObjectSettings::Range{10, 11, 1}));
    s.maximumValue = 10;
    s.step = 0.5;
    EXPECT_EQ(s.range(), (ObjectSettings::Range{10, 11, 0.5}));

    // Timers
    EXPECT_EQ(ObjectSettings().tickInterval(), 1);
    EXPECT_TRUE(ObjectSettings().timerRepeats());
    // Intervals are held at 0.1 or more, so 0.01 becomes 0.1; unset, the interval is 1.
    s.interval = 0.01;
    s.repeats = false;
    EXPECT_EQ(s.tickInterval(), 0.1);
    EXPECT_FALSE(s.timerRepeats());

    // Calendar hours and minutes
    EXPECT_EQ(ObjectSettings().calendarHours(), (ObjectSettings::CalendarHours{0, 24, 0, 24, false}));
    ObjectSettings calendar;
    // The first hour is held at 23 at most, which leaves one hour before the end at 24.
    calendar.calendarFirstHour = 30;
    EXPECT_EQ(calendar.calendarHours(), (ObjectSettings::CalendarHours{23, 24, 23, 24, false}));
    calendar.calendarFirstHour = 8;
    // The last hour must lie after the first, so 5 with a start of 8 is raised to 9.
    calendar.calendarLastHour = 5;
    EXPECT_EQ(calendar.calendarHours(), (ObjectSettings::CalendarHours{8, 9, 8, 9, false}));
    calendar.calendarLastHour = 18;
    // Office hours are cut to the shown hours: with 8 to 18 visible, a start of 6 becomes 8 and an
    // end of 17 stays.
    calendar.calendarOfficeFrom = 6;
    calendar.calendarOfficeTo = 17;
    EXPECT_EQ(calendar.calendarHours(), (ObjectSettings::CalendarHours{8, 18, 8, 17, true}));
    // An office end before its start is raised to the start. 12 and 10 become 12 and 12, an empty
    // span that still counts as given.
    calendar.calendarOfficeFrom = 12;
    calendar.calendarOfficeTo = 10;
    EXPECT_EQ(calendar.calendarHours(), (ObjectSettings::CalendarHours{8, 18, 12, 12, true}));
    EXPECT_EQ(ObjectSettings().snapMinutes(), 15);
    EXPECT_EQ(ObjectSettings().defaultAppointmentMinutes(), 60);
    // Lower limits apply here as well: snapping is at least 1 minute and a default appointment at
    // least 5.
    calendar.calendarSnapMinutes = 0;
    calendar.calendarDefaultMinutes = 2;
    EXPECT_EQ(calendar.snapMinutes(), 1);
    EXPECT_EQ(calendar.defaultAppointmentMinutes(), 5);
    EXPECT_EQ(ObjectSettings().offeredCalendarViews(), (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda}));
    EXPECT_EQ(ObjectSettings().firstCalendarView(), CalendarViewKind::week);
    // An empty list of views still gives a first view, the same week as when nothing is set.
    calendar.calendarViews = QList<CalendarViewKind>{};
    EXPECT_EQ(calendar.firstCalendarView(), CalendarViewKind::week);
    calendar.calendarViews = QList<CalendarViewKind>{CalendarViewKind::day, CalendarViewKind::lanes};
    EXPECT_EQ(calendar.firstCalendarView(), CalendarViewKind::day);
    // An explicit view goes before the first entry of the offered list, which would be day.
    calendar.calendarView = CalendarViewKind::lanes;
    EXPECT_EQ(calendar.firstCalendarView(), CalendarViewKind::lanes);

    // Record picker style
    ObjectSettings picker;
    // An unknown number of records gives a menu. With a count, the default limit is 50 and
    // includes 50 itself; from 51 on the picker searches.
    EXPECT_EQ(picker.resolvedPickerStyle(std::nullopt), RecordPickerStyle::menu);
    EXPECT_EQ(picker.resolvedPickerStyle(50), RecordPickerStyle::menu);
    EXPECT_EQ(picker.resolvedPickerStyle(51), RecordPickerStyle::search);
    // A limit of 0 behaves like 1: one record still gives a menu, two give a search.
    picker.menuLimit = 0;
    EXPECT_EQ(picker.resolvedPickerStyle(2), RecordPickerStyle::search);
    EXPECT_EQ(picker.resolvedPickerStyle(1), RecordPickerStyle::menu);
    picker.menuLimit = 3;
    EXPECT_EQ(picker.resolvedPickerStyle(3), RecordPickerStyle::menu);
    EXPECT_EQ(picker.resolvedPickerStyle(4), RecordPickerStyle::search);
    // A chosen style is used as it is, whatever the count or the limit says.
    picker.pickerStyle = RecordPickerStyle::list;
    EXPECT_EQ(picker.resolvedPickerStyle(std::nullopt), RecordPickerStyle::list);
}

// Covers which field labels a choice taken from a table, and how many decimals a number shows as
// money or as a plain number.
TEST(FormModel, ChoiceLabelsAndNumberDisplay)
{
    Schema schema;
    Table countries;
    countries.name = QStringLiteral("Countries");
    Field code;
    code.name = QStringLiteral("code");
    code.type = FieldType::integer;
    Field managed;
    managed.name = QStringLiteral("regionId");
    managed.managedByRelationship = QStringLiteral("region");
    Field name;
    name.name = QStringLiteral("name");
    // The order is deliberate: an integer and a field managed by a relationship stand before
    // "name", and the label lookup has to pass over both.
    countries.fields = {code, managed, name};
    schema.tables.append(countries);

    ObjectSettings s;
    EXPECT_EQ(s.choiceLabelField(schema), QStringLiteral("id"));
    s.choicesFromTable = QStringLiteral("Countries");
    EXPECT_EQ(s.choiceLabelField(schema), QStringLiteral("name"));
    // A table that is not in the schema is no error; the label falls back to "id", as it does when
    // no table is named.
    s.choicesFromTable = QStringLiteral("Nowhere");
    EXPECT_EQ(s.choiceLabelField(schema), QStringLiteral("id"));
    // An explicit label field is returned even now, while the table name still points nowhere.
    s.choicesLabelField = QStringLiteral("code");
    EXPECT_EQ(s.choiceLabelField(schema), QStringLiteral("code"));

    Field amount;
    amount.type = FieldType::amount;
    amount.scale = 3;
    Field decimal;
    decimal.type = FieldType::decimal;
    decimal.scale = 4;
    Field integer;
    integer.type = FieldType::integer;
    ObjectSettings number;
    number.isCurrency = false;
    // An amount is money whatever the setting says.
    EXPECT_TRUE(number.showsMoney(amount));
    EXPECT_FALSE(number.showsMoney(decimal));
    EXPECT_FALSE(number.showsMoney(std::nullopt));
    // Money digits come from the scale of the field, here 3, and are 2 for a field that sets none.
    EXPECT_EQ(number.moneyFractionDigits(amount), 3);
    EXPECT_EQ(number.moneyFractionDigits(integer), 2);
    EXPECT_EQ(number.numberFractionDigits(integer), std::nullopt);
    // The scale of a field goes before this setting: the decimal keeps its 4 digits, and only the
    // integer, which has no scale set, takes the 1. Before this line the integer had no digit
    // count at all.
    number.decimals = 1;
    number.isCurrency = true;
    EXPECT_TRUE(number.showsMoney(integer));
    EXPECT_EQ(number.numberFractionDigits(decimal), 4);
    EXPECT_EQ(number.numberFractionDigits(integer), 1);
    EXPECT_EQ(ObjectSettings::localCurrencyCode().size(), 3);
}
