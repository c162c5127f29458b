// The arithmetic of the designer's still pictures: caption split, sample choices, buttons,
// what an image object shows, tab chips, side bars, calendar inputs and the sample line.

#include "FormModel/ObjectSettings.h"
#include "FormModel/Look/ObjectStyle.h"
#include "Support/RuntimeText.h"
#include "formdesigner/DesignPainting.h"
#include "formdesigner/DesignPreviewLayout.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace brevastol::test {
namespace {

using namespace DesignPreviewLayout;

// Checks the functions of DesignPreviewLayout, and the dash helper of DesignPainting, by their
// numbers without painting anything. Objects and settings go in, and plain rectangles, lists and
// enum values come out to be compared with values worked out by hand. Where text widths matter, a
// measuring function is passed in. The calendar functions form a chain: calendarInputs settles
// views and hours, and hourLabels, dayColumns and officeBands work from its result. The interface
// language is shared state, so the test that changes it has to put it back.
FormObject objectOf(FormObjectKind kind, QRectF frame = {0, 0, 200, 43})
{
    return FormObject(QStringLiteral("id"), QStringLiteral("thing"), kind, frame.x(), frame.y(), frame.width(),
                      frame.height(), Anchors());
}

// A measure that does not depend on the fonts of the machine.
double sevenPerCharacter(const QString &title)
{
    // "General" with its 7 characters measures 49.
    return 7.0 * double(title.size());
}

TEST(DesignCaptionLayout, SplitsTheFrameAsTheRunningFormDoes)
{
    struct Case {
        std::optional<QString> caption;
        std::optional<CaptionPosition> position;
        FormObjectKind kind;
        QSizeF size;
        CaptionPosition shown;
        // The expected rectangles count from the object's own corner, not from its place on the
        // form.
        QRectF caption_;
        QRectF control;
    };
    const QString name = QStringLiteral("Name");
    // A caption above takes 16 and a gap of 3, so a height of 43 leaves 43 - 19 = 24 for the
    // control. A leading caption takes 96 of 300 and a gap of 8, so the control starts at 104 and
    // is 196 wide. Without a caption the control gets the whole size.
    const QList<Case> cases{
        {name, std::nullopt, FormObjectKind::textField, {200, 43}, CaptionPosition::above, {0, 0, 200, 16}, {0, 19, 200, 24}},
        // 30 high leaves 11 for the control under the 19-point caption area.
        {name, CaptionPosition::above, FormObjectKind::slider, {200, 30}, CaptionPosition::above, {0, 0, 200, 16}, {0, 19, 200, 11}},
        {name, CaptionPosition::none, FormObjectKind::textField, {200, 24}, CaptionPosition::none, {}, {0, 0, 200, 24}},
        {name, CaptionPosition::leading, FormObjectKind::textField, {300, 24}, CaptionPosition::leading, {0, 0, 96, 16}, {104, 0, 196, 24}},
        // Kinds that never show a caption, and an empty caption.
        {name, std::nullopt, FormObjectKind::checkbox, {120, 22}, CaptionPosition::none, {}, {0, 0, 120, 22}},
        {name, std::nullopt, FormObjectKind::card, {120, 90}, CaptionPosition::none, {}, {0, 0, 120, 90}},
        {QString(), std::nullopt, FormObjectKind::textField, {200, 24}, CaptionPosition::none, {}, {0, 0, 200, 24}},
    };
    for (const Case &c : cases) {
        FormObject object = objectOf(c.kind);
        object.caption = c.caption;
        object.settings.captionPosition = c.position;
        // The size passed in decides the split; the object keeps the 200 × 43 frame from objectOf
        // in every case.
        const CaptionLayout layout = captionLayout(object, c.size);
        EXPECT_EQ(layout.position, c.shown) << object.kind.rawValue().toStdString();
        EXPECT_EQ(layout.caption, c.caption_) << object.kind.rawValue().toStdString();
        EXPECT_EQ(layout.control, c.control) << object.kind.rawValue().toStdString();
    }
}

TEST(DesignPreviewChoices, TakeTheObjectsChoicesElseSamples)
{
    const auto texts = [](const ObjectSettings &settings) {
        QStringList result;
        for (const PreviewChoice &item : previewChoices(settings)) {
            // Checked before the text is appended, so the indices have to run 0, 1, 2 without
            // gaps.
            EXPECT_EQ(item.index, result.size());
            result.append(item.text);
        }
        return result;
    };
    ObjectSettings none;
    EXPECT_EQ(texts(none), (QStringList{QStringLiteral("Choice 1"), QStringLiteral("Choice 2"), QStringLiteral("Choice 3")}));
    ObjectSettings empty;
    // A list that is set but empty counts as no choices, and the samples appear.
    empty.choices = QStringList();
    EXPECT_EQ(texts(empty), texts(none));
    ObjectSettings table;
    // Setting the table at all is what counts: even an empty name turns the samples into records.
    table.choicesFromTable = QString();
    EXPECT_EQ(texts(table), QStringList(3, QStringLiteral("Record")));
    ObjectSettings five;
    five.choices = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e")};
    // The object's own choices win over the table, and only the first three of them are shown.
    five.choicesFromTable = QStringLiteral("Colour");
    EXPECT_EQ(texts(five), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    ObjectSettings two;
    // Fewer than three choices are not filled up with samples.
    two.choices = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(texts(two), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(DesignPreviewChoices, SampleTextsSpeakTheInterfaceLanguage)
{
    // The language applies to the whole process, so it is remembered here for restoring.
    const RuntimeText::Language before = RuntimeText::language();
    RuntimeText::use(RuntimeText::Language::german);
    ObjectSettings none;
    const QList<PreviewChoice> german = previewChoices(none);
    ObjectSettings table;
    table.choicesFromTable = QStringLiteral("Colour");
    const QList<PreviewChoice> records = previewChoices(table);
    // Restored before the first assertion: a failing ASSERT leaves the test at once, and the tests
    // after it would otherwise run in German.
    RuntimeText::use(before);
    // Guards the calls to first() below, which need a list that is not empty.
    ASSERT_EQ(german.size(), 3);
    EXPECT_EQ(german.first().text, QStringLiteral("Auswahl 1"));
    EXPECT_EQ(records.first().text, QStringLiteral("Datensatz"));
    // The object's own choices are shown as they are.
    ObjectSettings own;
    own.choices = QStringList{QStringLiteral("Choice 1")};
    EXPECT_EQ(previewChoices(own).first().text, QStringLiteral("Choice 1"));
}

TEST(DesignPainting, DashLengthsArePointsWhateverThePenWidth)
{
    // Qt counts dash lengths in pen widths, so the wanted points are divided by the width: for a
    // pen of 2, dashes of 4 and 3 become 2 and 1.5, and for a pen of 0.5, 3 and 3 become 6 and 6.
    EXPECT_EQ(DesignPainting::dashed(Qt::black, 1, 4, 3).dashPattern(), (QList<qreal>{4, 3}));
    EXPECT_EQ(DesignPainting::dashed(Qt::black, 2, 4, 3).dashPattern(), (QList<qreal>{2, 1.5}));
    EXPECT_EQ(DesignPainting::dashed(Qt::black, 0.5, 3, 3).dashPattern(), (QList<qreal>{6, 6}));
}

TEST(DesignButton, RadiusAndFill)
{
    // The radius is 6 below a height of 30 and 10 from there on, with 29.5 and 30 on either side
    // of the step. It never exceeds half the height, which gives 5 for a height of 10 and 4 for 8.
    const QList<std::pair<double, double>> radii{{24, 6}, {29.5, 6}, {30, 10}, {40, 10}, {10, 5}, {8, 4}};
    for (const auto &[height, radius] : radii)
        EXPECT_EQ(buttonRadius(height), radius) << height;

    ObjectSettings plain;
    EXPECT_FALSE(buttonIsFilled(plain, ObjectStyle()));
    ObjectSettings byDefault;
    byDefault.isDefaultButton = true;
    EXPECT_TRUE(buttonIsFilled(byDefault, ObjectStyle()));
    ObjectStyle tinted;
    tinted.backgroundColor = QStringLiteral("#C62828");
    EXPECT_TRUE(buttonIsFilled(plain, tinted));
    ObjectStyle emptyFill;
    // A colour that is set but empty counts as no fill.
    emptyFill.backgroundColor = QString();
    EXPECT_FALSE(buttonIsFilled(plain, emptyFill));
}

TEST(DesignImageFace, FollowsTheRunningFormsOrder)
{
    // The same settings gain one entry after another, so each check shows the newest entry winning
    // over those already there.
    ObjectSettings settings;
    EXPECT_EQ(imageFace(settings, false), ImageFace::placeholder);
    EXPECT_EQ(imageFace(settings, true), ImageFace::picture);
    // An empty symbol name counts as none and leaves the placeholder in place.
    settings.symbolName = QString();
    EXPECT_EQ(imageFace(settings, false), ImageFace::placeholder);
    settings.symbolName = QStringLiteral("star");
    // A symbol wins over a picture, a barcode over both.
    EXPECT_EQ(imageFace(settings, true), ImageFace::symbol);
    settings.barcodeKind = BarcodeKind::qr;
    EXPECT_EQ(imageFace(settings, true), ImageFace::barcode);
}

TEST(DesignTabChips, CoverTheTabRectanglesAndHighlightTheEditedPage)
{
    FormObject tabs = objectOf(FormObjectKind::tabs, {0, 0, 400, 200});
    tabs.name = QStringLiteral("tabs");
    // The second and third pages share the title "Notes" and differ in their ids and in the
    // symbol. The difference in their widths is therefore the symbol's share alone, and a match by
    // title would highlight both.
    tabs.settings.pages = QList<TabPage>{{QStringLiteral("general"), QStringLiteral("General"), std::nullopt},
                                         {QStringLiteral("notes"), QStringLiteral("Notes"), QString()},
                                         {QStringLiteral("more"), QStringLiteral("Notes"), std::nullopt}};
    const QRectF strip(10, 50, 400, 28);
    const QList<TabChip> chips = tabChips(tabs, QStringLiteral("tabs/notes"), strip, &sevenPerCharacter);
    // The chips are held against the tab rectangles computed from the same pages, strip and
    // measure, so the drawn chips and those rectangles cannot drift apart sideways.
    const QList<TabStripGeometry::Tab> rects = TabStripGeometry::tabRects(*tabs.settings.pages, strip, &sevenPerCharacter);
    ASSERT_EQ(chips.size(), 3);
    for (qsizetype i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips.at(i).rect.left(), rects.at(i).rect.left());
        EXPECT_EQ(chips.at(i).rect.width(), rects.at(i).rect.width());
        // The chip is inset by 3 at the top and bottom of the strip: 50 + 3 = 53, and 28 - 6 = 22.
        EXPECT_EQ(chips.at(i).rect.top(), 53);
        EXPECT_EQ(chips.at(i).rect.height(), 22);
    }
    EXPECT_EQ(chips.at(0).rect.left(), 10);
    // Neighbouring chips are 2 apart.
    EXPECT_EQ(chips.at(1).rect.left(), chips.at(0).rect.right() + 2);
    // An empty symbol name shows no symbol but widens the chip as the tab rectangles are.
    EXPECT_EQ(chips.at(1).rect.width(), chips.at(2).rect.width() + 17);
    // The edited page is named by the object's name, a slash and the page's id, so "tabs/notes"
    // picks the second chip only.
    EXPECT_FALSE(chips.at(0).isSelected);
    EXPECT_TRUE(chips.at(1).isSelected);
    EXPECT_FALSE(chips.at(2).isSelected);

    // No chip lights up for a page of another object, for no page, or for an id that differs in
    // case. The last also equals a title, which must not count.
    for (const std::optional<QString> &page : {std::optional<QString>(QStringLiteral("other/notes")),
                                               std::optional<QString>(), std::optional<QString>(QStringLiteral("tabs/Notes"))}) {
        for (const TabChip &chip : tabChips(tabs, page, strip, &sevenPerCharacter))
            EXPECT_FALSE(chip.isSelected);
    }
    tabs.settings.pages.reset();
    EXPECT_TRUE(tabChips(tabs, QStringLiteral("tabs/notes"), strip, &sevenPerCharacter).isEmpty());
}

TEST(DesignSideBar, GroupsPlainEditorAndScriptActions)
{
    const auto action = [](RowActionKind kind, bool inBar = true) {
        return RowAction(QUuid::createUuid(), kind, std::nullopt, std::nullopt, inBar, true);
    };
    // New, delete, find, sort and a script: 6 more above find and above the script.
    const QList<RowAction> actions{action(RowActionKind::new_), action(RowActionKind::delete_),
                                   action(RowActionKind::find), action(RowActionKind::sort),
                                   action(RowActionKind::script)};
    // Each button moves the next one down by 34, and a change of group adds 6: 6, then 6 + 34 =
    // 40, then 40 + 34 + 6 = 80 for find, 114 for sort, and 114 + 34 + 6 = 154 for the script.
    EXPECT_EQ(sideBarTops(actions), (QList<double>{6, 40, 80, 114, 154}));
    EXPECT_TRUE(sideBarTops({}).isEmpty());

    ObjectSettings settings;
    EXPECT_TRUE(barActions(settings).isEmpty());
    // The action kept out of the bar comes first, so the result shows that it is skipped and not
    // merely cut off at the end.
    settings.rowActions = QList<RowAction>{action(RowActionKind::new_, false), action(RowActionKind::refresh)};
    ASSERT_EQ(barActions(settings).size(), 1);
    EXPECT_EQ(barActions(settings).first().kind, RowActionKind::refresh);
    settings.rowActions = QList<RowAction>{action(RowActionKind::new_, false)};
    EXPECT_TRUE(barActions(settings).isEmpty());
}

TEST(DesignCalendarInputs, ClampTheHoursToTheDay)
{
    struct Case {
        std::optional<qint64> first;
        std::optional<qint64> last;
        qint64 firstHour;
        // The end hour is exclusive: an end of 18 makes 17 the last hour shown.
        qint64 endHour;
    };
    // Unset hours become 8 and 18. The first hour is held to 0 to 23, then the end to between one
    // hour after it and 24. So 20 and 10 give 20 and 21, and 30 and 2 give 23 and 24, which always
    // leaves at least one hour.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, 8, 18},
        {20, 10, 20, 21},
        {-3, std::nullopt, 0, 18},
        {std::nullopt, 30, 8, 24},
        {30, 2, 23, 24},
        {8, 18, 8, 18},
    };
    for (const Case &c : cases) {
        ObjectSettings settings;
        settings.calendarFirstHour = c.first;
        settings.calendarLastHour = c.last;
        const CalendarInputs inputs = calendarInputs(settings);
        EXPECT_EQ(inputs.firstHour, c.firstHour);
        EXPECT_EQ(inputs.endHour, c.endHour);
    }

    ObjectSettings none;
    const CalendarInputs defaults = calendarInputs(none);
    EXPECT_EQ(defaults.views, (QList<CalendarViewKind>{CalendarViewKind::week, CalendarViewKind::agenda}));
    EXPECT_EQ(defaults.current, CalendarViewKind::week);
    EXPECT_EQ(hourLabels(defaults).first(), QStringLiteral("08"));
    EXPECT_EQ(hourLabels(defaults).last(), QStringLiteral("17"));
    // The hours 8 to 17 make 10 labels.
    EXPECT_EQ(hourLabels(defaults).size(), 10);
    // The week view has five day columns.
    EXPECT_EQ(dayColumns(defaults), 5);
    EXPECT_EQ(officeBands(none, defaults), (OfficeBands{0, 0}));

    ObjectSettings late;
    late.calendarFirstHour = 30;
    late.calendarLastHour = 2;
    // First hour 23 and end 24 leave one label.
    EXPECT_EQ(hourLabels(calendarInputs(late)), QStringList{QStringLiteral("23")});

    ObjectSettings noViews;
    noViews.calendarViews = QList<CalendarViewKind>();
    // An empty list of views is kept as it is, unlike an unset one, yet the current view still
    // falls back to week.
    EXPECT_TRUE(calendarInputs(noViews).views.isEmpty());
    EXPECT_EQ(calendarInputs(noViews).current, CalendarViewKind::week);
    ObjectSettings monthFirst;
    monthFirst.calendarViews = QList<CalendarViewKind>{CalendarViewKind::month, CalendarViewKind::day};
    // With no view chosen, the first one offered is current; the choice set next wins although it
    // stands second in the list.
    EXPECT_EQ(calendarInputs(monthFirst).current, CalendarViewKind::month);
    monthFirst.calendarView = CalendarViewKind::day;
    EXPECT_EQ(dayColumns(calendarInputs(monthFirst)), 1);

    ObjectSettings office;
    office.calendarFirstHour = 8;
    office.calendarLastHour = 18;
    office.calendarOfficeFrom = 9;
    office.calendarOfficeTo = 17;
    // One shown hour lies outside the office hours at either end, 8 to 9 and 17 to 18, and each
    // gives a band of 9.
    EXPECT_EQ(officeBands(office, calendarInputs(office)), (OfficeBands{9, 9}));
    office.calendarOfficeFrom = 2;
    office.calendarOfficeTo = 40;
    // Office hours from 2 to 40 cover everything shown between 8 and 18, so no band is left on
    // either side.
    EXPECT_EQ(officeBands(office, calendarInputs(office)), (OfficeBands{0, 0}));

    const QRectF column(100, 50, 60, 200);
    EXPECT_FALSE(sampleAppointment(0, column));
    // The sample is inset by 2 on both sides of the column, 100 + 2 = 102 and 60 - 4 = 56, and
    // starts 10 below its top. The one in column 3 starts 34 below it, at 84; columns 0 and 2 stay
    // empty.
    EXPECT_EQ(sampleAppointment(1, column), QRectF(102, 60, 56, 26));
    EXPECT_FALSE(sampleAppointment(2, column));
    EXPECT_EQ(sampleAppointment(3, column), QRectF(102, 84, 56, 26));
}

TEST(DesignSparkline, StartsLowAndEndsInTheTopRightCorner)
{
    const QList<QPointF> points = sparklinePoints({140, 40});
    // The loop below reads both lists by the same index, so their lengths have to agree first.
    ASSERT_EQ(points.size(), 8);
    // Eight points make seven steps of 140 / 7 = 20 across. The y axis points down, so 26 is the
    // lowest point of the line and 0 the top edge.
    const QList<QPointF> expected{{0, 26}, {20, 20}, {40, 23.2}, {60, 12.8}, {80, 16}, {100, 6}, {120, 8.8}, {140, 0}};
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Scaling to the size leaves rounding errors in values such as 23.2, hence the tolerance
        // in place of an exact comparison.
        EXPECT_NEAR(points.at(i).x(), expected.at(i).x(), 1e-9) << i;
        EXPECT_NEAR(points.at(i).y(), expected.at(i).y(), 1e-9) << i;
    }
}

} // namespace
} // namespace brevastol::test
