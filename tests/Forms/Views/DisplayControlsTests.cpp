// Buttons, tabs, cards, sparklines, boxes, separators, progress bars, timers and the
// hosted chart, calendar, list and record field of a form window on the offscreen
// platform.

#include "ControlsViewFixture.h"

#include "Forms/Controls/ButtonAppearance.h"
#include "Forms/Controls/Sparkline.h"
#include "Forms/Views/Display/BoxControl.h"
#include "Forms/Views/Controls/ButtonControl.h"
#include "Forms/Views/Calendar/CalendarPlannerView.h"
#include "Forms/Views/Display/CardControl.h"
#include "Forms/Views/Display/ChartHost.h"
#include "Reports/Views/ChartView.h"
#include "Forms/Views/Display/HostControl.h"
#include "Kit/Views/HoverLift.h"
#include "Forms/Views/Display/PlaceholderControl.h"
#include "Forms/Views/Display/ProgressControl.h"
#include "Forms/Views/Display/SeparatorControl.h"
#include "Forms/Views/Display/SparklineControl.h"
#include "Forms/Views/Display/TabsControl.h"
#include "Forms/Views/Display/TimerFace.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace brevastol::test {
namespace {

using Emphasis = ButtonAppearance::Emphasis;

// Opens small form windows, drives them with clicks, keys and values set on the form instance, and
// checks the outcome in up to three places: the state a control reports, the lines its scripts
// logged, and the pixels of the drawn window. Objects and scripts are prepared before open(),
// which builds the runtime, instance and renderer from them and empties the log. After that,
// control() finds a control by object name and type, and log() runs pending events before it
// reads. The tests of tabs share one form, opened in their own SetUp().
class DisplayControlsTest : public ControlsViewTest {};

// MARK: Buttons

TEST_F(DisplayControlsTest, ButtonsAreTitledAndLookAsTheirStyleAndRoleSay)
{
    double y = 10;
    // Stacks the buttons in one column: each takes the current y, then moves it on by its own
    // height and a gap of 10, so differing heights never overlap.
    const auto button = [&y](const QString &name, double height) {
        const FormObject made = object(name, FormObjectKind::button, {20, y, 120, height});
        y += height + 10;
        return made;
    };
    FormObject plain = button(QStringLiteral("plain"), 24);
    FormObject untitled = button(QStringLiteral("untitled"), 24);
    // An empty text differs from one that was not set: this button gets an empty title, while
    // plain falls back to its name.
    untitled.text = QString();
    FormObject coloured = button(QStringLiteral("coloured"), 32);
    coloured.settings.backgroundColor = QStringLiteral("#2E7D32");
    coloured.text = QStringLiteral("Go");
    FormObject odd = button(QStringLiteral("odd"), 24);
    // A colour name is not read as a colour here. The button still counts as filled, so it turns
    // prominent, with white as its tint; the empty colour below counts as no fill at all.
    odd.settings.backgroundColor = QStringLiteral("green");
    FormObject emptyFill = button(QStringLiteral("emptyFill"), 24);
    emptyFill.settings.backgroundColor = QString();
    // Just under the size step: 29.5 still gives a regular button, while the 32 of coloured gives
    // a large one. Having both roles, it also shows that the default role makes a button prominent
    // without any tint.
    FormObject save = button(QStringLiteral("save"), 29.5);
    save.settings.isDefaultButton = true;
    save.settings.isCancelButton = true;
    open({plain, untitled, coloured, odd, emptyFill, save});

    const struct {
        const char *name;
        QString title;
        Emphasis emphasis;
        std::optional<QColor> tint;
        ButtonAppearance::ControlSize size;
    } cases[] = {
        {"plain", QStringLiteral("plain"), Emphasis::normal, std::nullopt, ButtonAppearance::ControlSize::regular},
        {"untitled", QString(), Emphasis::normal, std::nullopt, ButtonAppearance::ControlSize::regular},
        {"coloured", QStringLiteral("Go"), Emphasis::prominent, QColor(0x2E, 0x7D, 0x32),
         ButtonAppearance::ControlSize::large},
        {"odd", QStringLiteral("odd"), Emphasis::prominent, QColor(Qt::white), ButtonAppearance::ControlSize::regular},
        {"emptyFill", QStringLiteral("emptyFill"), Emphasis::normal, std::nullopt,
         ButtonAppearance::ControlSize::regular},
        {"save", QStringLiteral("save"), Emphasis::prominent, std::nullopt, ButtonAppearance::ControlSize::regular},
    };
    // The trace names the button in a failure, as the checks are the same for all rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FormButton *face = control<ButtonControl>(QString::fromUtf8(c.name))->button();
        EXPECT_EQ(face->text(), c.title);
        EXPECT_EQ(face->emphasis(), c.emphasis);
        EXPECT_EQ(face->tint(), c.tint);
        EXPECT_EQ(face->controlSize(), c.size);
    }
    // A light fill takes dark text, so the title stays readable.
    EXPECT_EQ(control<ButtonControl>(QStringLiteral("odd"))->button()->titleColor(), QColor(Qt::black));
    // The dark green fill is the opposite case to the white one and keeps a white title.
    EXPECT_EQ(control<ButtonControl>(QStringLiteral("coloured"))->button()->titleColor(), QColor(Qt::white));
    const QImage drawn = windowPicture();
    // The geometry is relative to the view's parent, and using it on the window's picture relies
    // on both having the same origin. The sample lies 8 pixels in from the left edge, at half
    // height, to hit the fill rather than the edge or the middle of the title.
    const QRect filled = renderer->objectView(QStringLiteral("coloured"))->geometry();
    EXPECT_TRUE(near(drawn.pixelColor(filled.left() + 8, filled.center().y()), QColor(0x2E, 0x7D, 0x32), 8))
        << "filled in its colour";
}

TEST_F(DisplayControlsTest, ThePressOfAButtonOrItsKeyReportsOnClick)
{
    FormObject save = object(QStringLiteral("save"), FormObjectKind::button, {20, 20, 100, 24});
    save.settings.isDefaultButton = true;
    // Save claims both roles on purpose, so that Escape has two candidates and the last check can
    // tell which one answers.
    save.settings.isCancelButton = true;
    FormObject cancel = object(QStringLiteral("cancel"), FormObjectKind::button, {140, 20, 100, 24});
    cancel.settings.isCancelButton = true;
    // The fourth argument binds the field to the order's title. It is here to hold the keyboard
    // focus while the keys are pressed.
    FormObject name = object(QStringLiteral("name"), FormObjectKind::textField, {20, 60, 200, 24},
                             QStringLiteral("title"));
    logs(QStringLiteral("save.onClick.js"), QStringLiteral("'save'"));
    logs(QStringLiteral("cancel.onClick.js"), QStringLiteral("'cancel'"));
    open({save, cancel, name});
    click(control<ButtonControl>(QStringLiteral("save"))->button());
    EXPECT_EQ(log(), QStringLiteral("save"));
    // log() only reads, so without this the next check would see the first save as well.
    clearLog();
    // The keys go to the widget inside the control that takes the focus. open() leaves nothing
    // focused, so the test has to set it.
    QWidget *field = renderer->objectView(QStringLiteral("name"))->control()->focusTarget();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(log(), QStringLiteral("save")) << "Return presses the default button, even from a text field";
    clearLog();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(log(), QStringLiteral("cancel")) << "the default button is no cancel button too";
}

TEST_F(DisplayControlsTest, AButtonInAPreviewRunsNoScript)
{
    logs(QStringLiteral("save.onClick.js"), QStringLiteral("'save'"));
    // The last argument turns event dispatch off, which makes this a preview. The script is in
    // place and the click is a real one, so an empty log means that the event was held back.
    open({object(QStringLiteral("save"), FormObjectKind::button, {20, 20, 100, 24})}, {460, 320}, false);
    click(control<ButtonControl>(QStringLiteral("save"))->button());
    EXPECT_EQ(log(), QString());
}

// MARK: Tabs

class TabsTest : public ControlsViewTest {
protected:
    // Opens three tabs with page one on show and a text field that belongs to page two, so the
    // presence of the field tells whether the page really changed.
    void SetUp() override
    {
        FormObject pages = tabsObject(QStringLiteral("pages"), QStringList{"one", "two", "three"});
        pages.x = 10;
        pages.y = 10;
        pages.width = 400;
        pages.height = 200;
        // Edits a copy of the page list and stores it back. Only the second tab gets a symbol,
        // which a later test needs for its width.
        QList<TabPage> list = *pages.settings.pages;
        list[1].symbolName = QStringLiteral("star");
        pages.settings.pages = list;
        FormObject onTwo = object(QStringLiteral("onTwo"), FormObjectKind::textField, {40, 60, 200, 24});
        onTwo.page = QStringLiteral("pages/two");
        // Reads the value from the form rather than from the event, so the line shows that the new
        // page was already set when the script ran.
        logs(QStringLiteral("pages.onChanged.js"), QStringLiteral("'changed to ' + form.pages.value"));
        // Logs the question before it answers, so a refused switch leaves a trace too. The global
        // refuse is false after open(), and a test sets it to true to have the switch turned down.
        logs(QStringLiteral("pages.onValidate.js"), QStringLiteral("'asked ' + event.value"),
             QStringLiteral("return !refuse;"));
        open({pages, onTwo});
        tabs = control<TabsControl>(QStringLiteral("pages"));
    }

    // Aims at the capsule drawn inside the tab, in the coordinates of the tabs control, which is
    // what click() expects.
    QPoint centreOf(int index) const { return TabsControl::capsule(tabs->tabs().at(index)).center().toPoint(); }
    // The renderer has a view only for objects on the page on show, so a missing view means that
    // page two is hidden.
    bool showsTwo() const { return renderer->objectView(QStringLiteral("onTwo")) != nullptr; }

    TabsControl *tabs = nullptr;
};

TEST_F(TabsTest, AClickSwitchesPagesAndReportsTwice)
{
    EXPECT_TRUE(tabs->isChosen(tabs->pages()[0]));
    EXPECT_FALSE(showsTwo());
    click(tabs, centreOf(1));
    EXPECT_EQ(instance->value(QStringLiteral("pages")), FormValue(QStringLiteral("two")));
    EXPECT_TRUE(showsTwo());
    // The question comes first, and then the one click reports the change twice.
    EXPECT_EQ(log(), QStringLiteral("asked two | changed to two | changed to two"));

    // Clicking the tab on show asks again but changes nothing.
    clearLog();
    click(tabs, centreOf(1));
    // Validation runs before the page is compared with the current one, so the question is logged
    // even though no change follows.
    EXPECT_EQ(log(), QStringLiteral("asked two"));
    // A script's switch reports once; to the page on show, not at all.
    instance->setValue(QStringLiteral("pages"), FormValue(QStringLiteral("three")));
    // Repeats the value just set, to show that setting the page on show reports nothing.
    instance->setValue(QStringLiteral("pages"), FormValue(QStringLiteral("three")));
    // The first entry is left from the click above, as the log was not cleared. The script's own
    // switch adds just one line and does not ask for validation.
    EXPECT_EQ(log(), QStringLiteral("asked two | changed to three"));
}

TEST_F(TabsTest, ARefusalKeepsThePage)
{
    // Has to come after open(), which resets the global to false.
    evaluated(*runtime, QStringLiteral("refuse = true"));
    click(tabs, centreOf(2));
    EXPECT_EQ(instance->value(QStringLiteral("pages")), FormValue(QStringLiteral("one")));
    // The refusal leaves the question as the only entry: no change is reported for a page that was
    // never set.
    EXPECT_EQ(log(), QStringLiteral("asked three"));
}

TEST_F(TabsTest, TabsStandWhereTheDesignerPutsThemAndKeepTheirPlaceWhenHidden)
{
    // Kept as a copy from before any page is hidden, to compare the places with afterwards.
    const QList<TabStripGeometry::Tab> placed = tabs->tabs();
    // The 400 is the width SetUp() gives the tabs object; the strip runs across all of it at the
    // top of the control.
    EXPECT_EQ(placed, TabStripGeometry::tabRects(tabs->pages(), QRectF(0, 0, 400, TabStripGeometry::stripHeight)));
    // The second tab is the one with the star, so its width is measured with room for a symbol.
    EXPECT_EQ(placed[1].rect.width(), TabStripGeometry::titleWidth(QStringLiteral("TWO"), true));
    EXPECT_EQ(TabsControl::capsule(placed[0]).height(), TabsControl::tabHeight);

    instance->setVisible(FormInstance::pageKey(QStringLiteral("pages"), QStringLiteral("two")), false);
    EXPECT_EQ(tabs->tabs(), placed) << "the other tabs do not move";
    // The hidden tab keeps its room in the strip, but nothing can be hit there, so the click below
    // falls into a gap and page one stays.
    EXPECT_FALSE(tabs->tabAt(centreOf(1)));
    click(tabs, centreOf(1));
    EXPECT_EQ(instance->value(QStringLiteral("pages")), FormValue(QStringLiteral("one")));

    // A disabled page differs from a hidden one in that its tab may still be seen, but a click on
    // it does not switch either.
    instance->setEnabled(FormInstance::pageKey(QStringLiteral("pages"), QStringLiteral("three")), false);
    click(tabs, centreOf(2));
    EXPECT_EQ(instance->value(QStringLiteral("pages")), FormValue(QStringLiteral("one")));
    // Neither click got as far as the validation script, or the log would hold an asked line.
    EXPECT_EQ(log(), QString());
}

TEST_F(TabsTest, ThePageOnShowIsTheValueAsText)
{
    // A value that names no page chooses no tab and shows no page's objects.
    instance->setValue(QStringLiteral("pages"), FormValue(QStringLiteral("four")));
    // Not even the first tab is chosen as a fallback, so the strip has no chosen tab while the
    // value names no page.
    for (const TabPage &page : tabs->pages())
        EXPECT_FALSE(tabs->isChosen(page));
    EXPECT_FALSE(showsTwo());
    // A page named "2" is chosen by the number 2.
    FormObject numbered = tabsObject(QStringLiteral("numbered"), QStringList{"1", "2"});
    // A separate instance without a window; inside this test the name hides the fixture's window
    // member.
    FormInstance window(formWith({numbered}));
    window.setValue(QStringLiteral("numbered"), FormValue(2.0));
    // The number is turned into text without decimals: 2.0 becomes 2 and so matches the page name.
    EXPECT_EQ(window.currentPage(QStringLiteral("numbered")), QStringLiteral("2"));
    // Back on the fixture's form, a valid name brings the page and its objects back after the
    // unknown one.
    instance->setValue(QStringLiteral("pages"), FormValue(QStringLiteral("two")));
    EXPECT_TRUE(tabs->isChosen(tabs->pages()[1]));
    EXPECT_TRUE(showsTwo());
}

// MARK: Cards and sparklines

TEST_F(DisplayControlsTest, ACardShowsItsValueElseItsTextElseItsName)
{
    FormObject total = object(QStringLiteral("total"), FormObjectKind::card, {20, 20, 200, 110});
    total.text = QStringLiteral("Takings");
    total.settings.placeholder = QStringLiteral("this week");
    total.settings.backgroundColor = QStringLiteral("#000000");
    // Square corners let the corner pixel be checked below; a rounded corner would show what lies
    // behind the card.
    total.settings.cornerRadius = 0;
    FormObject bare = object(QStringLiteral("bare"), FormObjectKind::card, {240, 20, 200, 110});
    logs(QStringLiteral("total.onClick.js"), QStringLiteral("'total'"));
    open({total, bare});
    CardControl *card = control<CardControl>(QStringLiteral("total"));
    EXPECT_EQ(card->valueLine(), QStringLiteral("Takings"));
    EXPECT_EQ(card->detailLine(), QStringLiteral("this week"));
    instance->setValue(QStringLiteral("total"), FormValue(1250.0));
    // A whole number is shown without decimals or grouping, so 1250.0 reads 1250.
    EXPECT_EQ(card->valueLine(), QStringLiteral("1250"));
    // An empty value counts as none, so the card goes back to its text instead of showing an empty
    // line.
    instance->setValue(QStringLiteral("total"), FormValue(QString()));
    EXPECT_EQ(card->valueLine(), QStringLiteral("Takings"));
    EXPECT_EQ(control<CardControl>(QStringLiteral("bare"))->valueLine(), QStringLiteral("bare"));
    EXPECT_FALSE(control<CardControl>(QStringLiteral("bare"))->detailLine());

    // Square corners, black at the top left, lightened by 32 % at the bottom right.
    const QImage drawn = windowPicture();
    EXPECT_TRUE(near(drawn.pixelColor(20, 20), QColor(Qt::black), 12));
    // The last pixel of the card: 20 + 200 - 1 across and 20 + 110 - 1 down.
    EXPECT_TRUE(near(drawn.pixelColor(219, 129), QColor::fromRgbF(0.32f, 0.32f, 0.32f), 12));
    // Without a radius of its own, a card takes the one from the common style, whereas the 0 of
    // total is kept as a real setting.
    EXPECT_EQ(control<CardControl>(QStringLiteral("bare"))->cornerRadius(), CardStyle::cornerRadius);

    // A click anywhere reports, whether or not the card answers hovering.
    click(card, QPoint(3, 3));
    // The second card has no script, so its click must leave the log with the one entry of the
    // first.
    click(control<CardControl>(QStringLiteral("bare")), QPoint(190, 100));
    EXPECT_EQ(log(), QStringLiteral("total"));
}

TEST_F(DisplayControlsTest, OnlyACardWithAClickScriptLiftsUnderThePointer)
{
    logs(QStringLiteral("lively.onClick.js"), QStringLiteral("'lively'"));
    open({object(QStringLiteral("lively"), FormObjectKind::card, {20, 20, 200, 110}),
          object(QStringLiteral("still"), FormObjectKind::card, {240, 20, 200, 110})});
    for (const auto &[name, lifts] : {std::pair{QStringLiteral("lively"), true}, {QStringLiteral("still"), false}}) {
        CardControl *card = control<CardControl>(name);
        // The enter event is built by hand and sent straight to the card, so the test does not
        // depend on where the pointer is.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(card, &enter);
        // Waits for the length of the lift and 80 milliseconds more, so the scale is read after
        // the animation has come to rest.
        settle(HoverLift::milliseconds + 80);
        EXPECT_EQ(card->lift().isHovered(), lifts) << name.toStdString();
        EXPECT_NEAR(card->lift().scale(), lifts ? CardControl::grownScale : 1.0, 1e-9) << name.toStdString();
        EXPECT_EQ(card->cursor().shape(), lifts ? Qt::PointingHandCursor : Qt::ArrowCursor) << name.toStdString();
    }
}

TEST_F(DisplayControlsTest, ASparklineDrawsItsNumbersOrADash)
{
    // The frame has half points while a widget has whole pixels, so the expected points below are
    // worked out from the widget's real size, not from 104.5 by 24.5.
    FormObject trend = object(QStringLiteral("trend"), FormObjectKind::sparkline, {20, 20, 104.5, 24.5});
    trend.settings.textColor = QStringLiteral("#FF0000");
    FormObject plain = object(QStringLiteral("plain"), FormObjectKind::sparkline, {20, 60, 100, 20});
    plain.settings.textColor = QString();
    logs(QStringLiteral("trend.onClick.js"), QStringLiteral("'trend'"));
    open({trend, plain});
    SparklineControl *line = control<SparklineControl>(QStringLiteral("trend"));
    // Without a value there are no points to join.
    EXPECT_TRUE(line->drawnPoints().isEmpty());
    instance->setValue(QStringLiteral("trend"), FormValue(FormValue::List{FormValue(1.0), FormValue(2.0)}));
    // Half a dot is kept free on each side, so a dot on an outermost point is not cut off.
    const double margin = Sparkline::dotDiameter / 2;
    const QSizeF room = QSizeF(line->size()) - QSizeF(2 * margin, 2 * margin);
    // The numbers are spread over the room between the margins, the lowest at the bottom and the
    // highest at the top. So 1 lands at the bottom left and 2 at the top right.
    EXPECT_EQ(line->drawnPoints(), (QList<QPointF>{{margin, margin + room.height()}, {margin + room.width(), margin}}));
    EXPECT_EQ(line->lineColor(), QColor(Qt::red));
    EXPECT_EQ(control<SparklineControl>(QStringLiteral("plain"))->lineColor(), LookColors::light().accent)
        << "an empty colour leaves the accent";
    const QImage drawn = windowPicture();
    // The points are relative to the control, so the last one is mapped to the window before its
    // pixel is looked up in the picture.
    const QPointF last = line->mapTo(window.get(), line->drawnPoints().last());
    EXPECT_TRUE(near(drawn.pixelColor(last.toPoint()), QColor(Qt::red), 30)) << "the dot on the last number";

    // Anywhere in the frame, also far from the line, answers a click.
    click(line, QPoint(2, line->height() - 2));
    EXPECT_EQ(log(), QStringLiteral("trend"));
}

// MARK: Boxes, separators, progress, timers

TEST_F(DisplayControlsTest, ABoxHasAHeaderOnlyWithATitle)
{
    FormObject titled = object(QStringLiteral("titled"), FormObjectKind::box, {10, 10, 200, 100});
    titled.text = QStringLiteral("Delivery");
    titled.settings.symbolName = QStringLiteral("shippingbox");
    FormObject bare = object(QStringLiteral("bare"), FormObjectKind::box, {220, 10, 200, 100});
    // Without a title and without a border, this box has nothing left that would stand out from
    // its panel.
    bare.settings.hasBorder = false;
    open({titled, bare});
    BoxControl *box = control<BoxControl>(QStringLiteral("titled"));
    EXPECT_TRUE(box->hasBorder());
    EXPECT_EQ(box->title(), QStringLiteral("Delivery"));
    EXPECT_FALSE(box->valueText());
    instance->setValue(QStringLiteral("titled"), FormValue(QStringLiteral("3 parcels")));
    EXPECT_EQ(box->valueText(), QStringLiteral("3 parcels"));
    // As with cards, an empty value counts as none, so the header has no value text rather than an
    // empty one.
    instance->setValue(QStringLiteral("titled"), FormValue(QString()));
    EXPECT_FALSE(box->valueText());
    EXPECT_FALSE(control<BoxControl>(QStringLiteral("bare"))->hasBorder());

    const QImage drawn = windowPicture();
    // The titled box's header is darker than its panel, and its edge is a line; the bare
    // box has neither header nor border.
    EXPECT_LT(drawn.pixelColor(100, 14).lightness(), drawn.pixelColor(100, 80).lightness());
    // Compares the left edge at x 10 with the inside at x 100 on the same row, clear of the
    // header.
    EXPECT_LT(drawn.pixelColor(10, 60).lightness(), drawn.pixelColor(100, 60).lightness());
    EXPECT_TRUE(near(drawn.pixelColor(320, 14), drawn.pixelColor(320, 80), 2));
    // The same comparison for the bare box, whose left edge is at x 220: with no border, edge and
    // inside match.
    EXPECT_TRUE(near(drawn.pixelColor(220, 60), drawn.pixelColor(320, 60), 2));
}

TEST_F(DisplayControlsTest, SeparatorsRunTheLongWayAndProgressShowsItsShare)
{
    open({object(QStringLiteral("across"), FormObjectKind::separator, {10, 10, 100, 2}),
          object(QStringLiteral("down"), FormObjectKind::separator, {10, 20, 2, 100}),
          object(QStringLiteral("square"), FormObjectKind::separator, {30, 20, 40, 40}),
          object(QStringLiteral("done"), FormObjectKind::progress, {100, 40, 200, 20})});
    EXPECT_FALSE(control<SeparatorControl>(QStringLiteral("across"))->isVertical());
    EXPECT_TRUE(control<SeparatorControl>(QStringLiteral("down"))->isVertical());
    // With equal sides there is no long way, and the separator runs across.
    EXPECT_FALSE(control<SeparatorControl>(QStringLiteral("square"))->isVertical());

    ProgressControl *done = control<ProgressControl>(QStringLiteral("done"));
    EXPECT_EQ(done->size(), QSize(200, 20)) << "the bar fills its frame";
    // The value is a share from 0 to 1, not a percentage, and is held to that range: 25 gives a
    // full bar and -3 an empty one. Text is read as a number if it is one; other text and no value
    // give 0.
    const QList<std::pair<FormValue, double>> cases = {
        {FormValue(0.25), 0.25}, {FormValue(25.0), 1}, {FormValue(-3.0), 0},
        {FormValue(QStringLiteral("0.5")), 0.5}, {FormValue(QStringLiteral("half")), 0}, {FormValue(), 0}};
    for (const auto &[value, share] : cases) {
        instance->setValue(QStringLiteral("done"), value);
        EXPECT_EQ(done->fraction(), share);
    }
    // The loop ends on a missing value, so the share is set again before the picture is taken.
    instance->setValue(QStringLiteral("done"), FormValue(0.25));
    const QImage drawn = windowPicture();
    const int middle = 40 + 10;
    // A quarter of 200 fills x 100 to 150. The sample at 130 is inside that part and the one at
    // 250 well beyond it, where the colour has to differ from the accent by a wide margin.
    EXPECT_TRUE(near(drawn.pixelColor(100 + 30, middle), LookColors::light().accent, 10)) << "a quarter filled";
    EXPECT_FALSE(near(drawn.pixelColor(100 + 150, middle), LookColors::light().accent, 60));
}

TEST_F(DisplayControlsTest, AnIndeterminateBarIgnoresItsValue)
{
    FormObject busy = object(QStringLiteral("busy"), FormObjectKind::progress, {10, 10, 200, 20});
    busy.settings.isIndeterminate = true;
    open({busy});
    instance->setValue(QStringLiteral("busy"), FormValue(0.5));
    // There is no share at all, which is different from a share of 0: an empty bar would report 0.
    EXPECT_FALSE(control<ProgressControl>(QStringLiteral("busy"))->fraction());
}

TEST_F(DisplayControlsTest, ATimerShowsItsFaceOnlyInAPreview)
{
    const QList<FormObject> objects{object(QStringLiteral("tick"), FormObjectKind::timer, {20, 20, 120, 24})};
    open(objects, {460, 320}, false);
    TimerFace *face = control<TimerFace>(QStringLiteral("tick"));
    // Stops here if the preview has no face, since the lines below use the pointer.
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->toolTip(), QStringLiteral("tick"));
    // The view must take mouse events, because a widget that lets them through would not show its
    // tool tip.
    EXPECT_FALSE(renderer->objectView(QStringLiteral("tick"))->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// MARK: Hosted views

TEST_F(DisplayControlsTest, AChartShowsItsFiguresAndAnswersDoubleClicks)
{
    FormObject chart = object(QStringLiteral("sales"), FormObjectKind::chart, {20, 20, 300, 200});
    chart.settings.listTable = QStringLiteral("Colour");
    chart.settings.categoryPath = QStringLiteral("name");
    logs(QStringLiteral("sales.onDoubleClick.js"), QStringLiteral("'twice'"));
    logs(QStringLiteral("sales.onClick.js"), QStringLiteral("'once'"));
    // Made before the window opens, so the chart has both records in its first figures, as one
    // slice with a count of 2.
    colour(QStringLiteral("Red"));
    colour(QStringLiteral("Red"));
    open({chart});
    ChartView *view = control<ChartHost>(QStringLiteral("sales"))->chartView();
    ASSERT_TRUE(view->chart());
    EXPECT_EQ(view->chart()->slices, (QList<ChartData::Slice>{{QStringLiteral("Red"), 2}}));
    EXPECT_EQ(view->style(), ChartRenderer::Style::screen);
    EXPECT_EQ(view->fontSize(), ChartHost::fontSize);

    // New records show when a script reloads the chart; figures handed over win.
    colour(QStringLiteral("Blue"));
    // Blue is already in the database, but the chart still shows the figures it read on opening.
    EXPECT_EQ(view->chart()->slices.size(), 1);
    instance->requestListReload(QStringLiteral("sales"));
    EXPECT_EQ(view->chart()->slices.size(), 2);
    // Handed-over figures replace the counted ones altogether; Red and Blue are gone, not added
    // to.
    instance->setChartSeries(QStringLiteral("sales"), QList<ChartData::Slice>{{QStringLiteral("Script"), 7}});
    EXPECT_EQ(view->chart()->slices, (QList<ChartData::Slice>{{QStringLiteral("Script"), 7}}));

    // The chart has an onClick script as well, so the single entry below shows that only the
    // double click is reported.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(log(), QStringLiteral("twice")) << "a single click reports nothing";
}

TEST_F(DisplayControlsTest, ACalendarIsHostedWithTheWindowsCounters)
{
    FormObject planner = object(QStringLiteral("planner"), FormObjectKind::calendar, {10, 10, 440, 300});
    planner.settings.listTable = QStringLiteral("Order");
    open({planner});
    auto *host = control<HostControl>(QStringLiteral("planner"));
    ASSERT_NE(host, nullptr);
    // The host is a general wrapper, so the calendar inside has to be cast to its own type before
    // it can be asked anything.
    auto *calendar = qobject_cast<CalendarPlannerView *>(host->hosted());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->size(), QSize(440, 300));
    // The calendar may have loaded on opening already, so the check counts from here instead of
    // from 0.
    const qint64 before = calendar->reloadCount();
    instance->requestCalendarReload(QStringLiteral("planner"));
    instance->requestListReload(QStringLiteral("planner"));
    // Both kinds of request reach the calendar, and each causes one reload.
    EXPECT_EQ(calendar->reloadCount(), before + 2);
}

} // namespace
} // namespace brevastol::test
