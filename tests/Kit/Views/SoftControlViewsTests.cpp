/*
 * Places the soft controls on a Ground of known size and palette, takes pictures of it and
 * compares single pixels with colours worked out from SoftControl::fill laid over the window
 * colour. Pointer input is made up as events sent straight to a control, so no real cursor takes
 * part. Hover and pill changes are animated, so a test waits for the end state before it reads
 * pixels or positions. Recorded announcements tell a user's choice, which is announced, from a
 * value set in code, which is not.
 */
#include "../../Forms/Views/PixelTesting.h"
#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"
#include "Kit/Views/SoftBackground.h"
#include "Kit/Views/SoftPopup.h"
#include "Kit/Views/SoftSegments.h"

#include <QAction>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// sendEvent() delivers before it returns, so the hover state has changed when this function ends,
// but the fill may still be moving; callers wait for it themselves. The widget must be larger than
// 5 × 5 for the point to lie inside.
void hover(QWidget &widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

// Press and release happen at the same point, given in the widget's own coordinates, with the
// global position derived from it.
void click(QWidget &widget, const QPointF &at)
{
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    // buttons() describes the state after the event, so the left button is named as the cause but
    // no longer as held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// What a control announced, in order.
template <typename Control>
struct Announcements {
    QStringList values;
    explicit Announcements(Control *control)
    {
        // The lambda keeps a pointer to this struct, and the connection ends only with the
        // control. The struct must therefore stay where it is, neither copied nor gone, for as
        // long as the control may announce something.
        QObject::connect(control, &Control::valueChosen, [this](const QString &value) { values.append(value); });
    }
    int count() const { return int(values.size()); }
    // Removes what it returns, so the next count covers only newer announcements. The list must
    // not be empty; the tests assert the count first.
    QString takeFirst() { return values.takeFirst(); }
};

// The second label carries an ampersand, which Qt would read as a mnemonic in a menu unless it is
// escaped.
const QList<SoftControl::Choice> fruit{{QStringLiteral("Apple"), QStringLiteral("a")},
                                       {QStringLiteral("Pears & Plums"), QStringLiteral("p")},
                                       {QStringLiteral("Quince"), QStringLiteral("q")}};

// Whether some pixel of a row of the picture has the colour.
bool rowHas(const QImage &image, int y, const QColor &colour, int tolerance = 3)
{
    for (int x = 0; x < image.width(); ++x)
        if (near(image.pixelColor(x, y), colour, tolerance))
            return true;
    return false;
}

} // namespace

TEST(SoftBackground, FillRisesUnderThePointerAndFallsAgain)
{
    for (const bool dark : {false, true}) {
        Ground ground(LookColors::forAppearance(dark).palette());
        ground.resize(160, 40);
        // The ground is the parent and deletes the control, so the tests here never delete one
        // themselves.
        auto *soft = new SoftBackground(&ground);
        soft->setGeometry(ground.rect());
        const LookColors colors = soft->colors();
        const QColor window = ground.palette().color(QPalette::Window);
        // The centre of the 160 × 40 area, well away from the rounded corners.
        const QPoint middle(80, 20);

        EXPECT_TRUE(near(picture(ground).pixelColor(middle), over(SoftControl::fill(false, colors), window), 2));
        // The corners are rounded: the very corner shows the window.
        EXPECT_TRUE(near(picture(ground).pixelColor(0, 0), window, 2));

        hover(*soft, true);
        EXPECT_TRUE(soft->isHovering());
        // The comparison is exact, so the animation has to land on 1.0 itself and not merely close
        // to it.
        settleUntil([&] { return soft->hoverAmount() == 1.0; });
        EXPECT_DOUBLE_EQ(soft->hoverAmount(), 1.0);
        EXPECT_TRUE(near(picture(ground).pixelColor(middle), over(SoftControl::fill(true, colors), window), 2));

        hover(*soft, false);
        settleUntil([&] { return soft->hoverAmount() == 0.0; });
        EXPECT_DOUBLE_EQ(soft->hoverAmount(), 0.0);
        // The same colour as before the pointer came: nothing of the hover is left behind.
        EXPECT_TRUE(near(picture(ground).pixelColor(middle), over(SoftControl::fill(false, colors), window), 2));
    }
}

TEST(SoftBackground, FocusRingLiesInsideTheEdgeOverTheContent)
{
    Ground ground(LookColors::light().palette());
    ground.resize(200, 30);
    auto *soft = new SoftBackground(&ground);
    soft->setGeometry(ground.rect());
    auto *field = new QLineEdit(QStringLiteral("search"));
    soft->setContent(field);
    ground.show();
    settle(20);
    const QColor accent = soft->colors().accent;
    // The baseline: without focus no pixel of row 1 has the accent colour, so what is found there
    // later comes from the ring.
    EXPECT_FALSE(rowHas(picture(ground), 1, accent));

    soft->setFocused(true);
    const QImage focused = picture(ground);
    EXPECT_EQ(soft->size(), QSize(200, 30)) << "the ring does not enlarge the control";
    // Two points wide along the top edge, drawn over the field that covers the ground.
    EXPECT_TRUE(near(focused.pixelColor(100, 0), accent, 20));
    EXPECT_TRUE(near(focused.pixelColor(100, 1), accent, 20));
    // Rows 0 and 1 carry the ring and row 4 no longer does, which bounds its width from both
    // sides.
    EXPECT_FALSE(near(focused.pixelColor(100, 4), accent, 20));
    EXPECT_TRUE(near(focused.pixelColor(0, 15), accent, 20));
    // Column 199 is the last of 200, so the ring reaches the outermost pixels without being
    // clipped.
    EXPECT_TRUE(near(focused.pixelColor(199, 15), accent, 20));
    EXPECT_EQ(soft->content(), field);
    keepForLooking(focused, QStringLiteral("soft-background-focused"));
}

TEST(SoftPopup, FaceShowsTheChoiceOrThePlaceholder)
{
    Ground ground(LookColors::light().palette());
    ground.resize(180, 26);
    auto *popup = new SoftPopup(fruit, QStringLiteral("p"), QStringLiteral("Choose a fruit"), true, &ground);
    popup->setGeometry(ground.rect());
    const LookColors colors = popup->colors();
    // The resting fill as it looks on the window, used below to tell the chevron's ink from its
    // background.
    const QColor ground_ = over(SoftControl::fill(false, colors), ground.palette().color(QPalette::Window));

    EXPECT_EQ(popup->shownText(), QStringLiteral("Pears & Plums"));
    EXPECT_EQ(popup->shownTextColor(), colors.label);
    // The chevron sits at the trailing end, 9 points in; the text starts 9 points in.
    EXPECT_EQ(popup->chevronRect().right(), 180 - 9);
    EXPECT_EQ(popup->textRect().left(), 9);
    // At least 6 points stay free between text and chevron. These are QRectF rectangles, whose
    // right() is left plus width, so no one-pixel correction is needed.
    EXPECT_LE(popup->textRect().right(), popup->chevronRect().left() - 6);

    const QImage chosen = picture(ground);
    keepForLooking(chosen, QStringLiteral("soft-popup-chosen"));
    // Text is drawn dark on the left, the chevron in the secondary colour on the right.
    const QRect textArea = popup->textRect().toAlignedRect();
    // Each comparison adds 0 or 1, making this a count of dark pixels. An aligned QRect includes
    // its bottom and right, hence the <= in the loops.
    int dark = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            dark += chosen.pixelColor(x, y).lightness() < 90;
    EXPECT_GT(dark, 20);
    const QRect chevron = popup->chevronRect().toAlignedRect();
    // Counts the pixels that stand clearly off the ground, whatever colour they have; more than
    // six means that a shape was drawn.
    int inked = 0;
    for (int y = chevron.top(); y <= chevron.bottom(); ++y)
        for (int x = chevron.left(); x <= chevron.right(); ++x)
            inked += distance(chosen.pixelColor(x, y), ground_) > 30;
    EXPECT_GT(inked, 6);

    // None of the fruit has an empty value, so no label matches and the placeholder is shown.
    popup->setValue(QString());
    EXPECT_EQ(popup->shownText(), QStringLiteral("Choose a fruit"));
    EXPECT_EQ(popup->shownTextColor(), colors.tertiaryLabel);
    const QImage placeholder = picture(ground);
    keepForLooking(placeholder, QStringLiteral("soft-popup-placeholder"));
    // Keeps the lowest lightness found in the text area. Above 120 means that not a single pixel
    // comes near the below-90 darkness counted for the chosen text.
    int darkest = 255;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
        for (int x = textArea.left(); x <= textArea.right(); ++x)
            darkest = std::min(darkest, placeholder.pixelColor(x, y).lightness());
    EXPECT_GT(darkest, 120) << "the placeholder is faint";

    // A value outside the list is shown as it is and in the full label colour, even though a
    // placeholder is set.
    popup->setValue(QStringLiteral("kiwi"));
    EXPECT_EQ(popup->shownText(), QStringLiteral("kiwi"));
    EXPECT_EQ(popup->shownTextColor(), colors.label);
}

TEST(SoftPopup, MenuWritesTheValueOnlyWhenAnItemIsPicked)
{
    SoftPopup popup(fruit, QStringLiteral("a"));
    Announcements<SoftPopup> chosen(&popup);
    popup.setValue(QStringLiteral("q"));
    EXPECT_EQ(chosen.count(), 0) << "setting the value announces nothing";

    // The menu owns its actions, so the pointers in items are valid only as long as this menu
    // lives.
    std::unique_ptr<QMenu> menu = popup.makeMenu();
    QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral(" "));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Apple"));
    // Shown verbatim: the ampersand is not a mnemonic.
    EXPECT_EQ(items[2]->text(), QStringLiteral("Pears && Plums"));
    // A QAction derives its icon text from its text by dropping mnemonic marks, so "&&" comes back
    // as the single "&" that a reader sees.
    EXPECT_EQ(QAction(items[2]->text()).iconText(), QStringLiteral("Pears & Plums"));
    for (QAction *item : items)
        EXPECT_FALSE(item->isCheckable()) << "no item carries a check mark";

    // The value is already "q". Picking the current item again is still announced, unlike setting
    // it in code.
    items[3]->trigger();
    EXPECT_EQ(popup.value(), QStringLiteral("q"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst(), QStringLiteral("q"));
    // The clearing item writes an empty value and announces that as well; its single space is only
    // a label.
    items[0]->trigger();
    EXPECT_EQ(popup.value(), QString());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst(), QString());

    popup.setShowsEmpty(false);
    menu = popup.makeMenu();
    // Assigning the new menu destroyed the old one together with its actions, so the list has to
    // be fetched again.
    items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Apple"));
}

TEST(SoftSegments, PillLiesUnderTheChosenSegment)
{
    Ground ground(LookColors::light().palette());
    ground.resize(300, 28);
    // Two labels for three values, so the last segment has to be titled with its value, "month".
    auto *bar = new SoftSegments({QStringLiteral("Day"), QStringLiteral("Week")},
                                 {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month")},
                                 QStringLiteral("week"), &ground);
    bar->setGeometry(ground.rect());
    const LookColors colors = LookColors::from(bar->palette());
    const QColor window = ground.palette().color(QPalette::Window);
    const QColor barGround = over(SoftControl::fill(false, colors), window);

    // The width is shared equally: 300 / 3 = 100 for each segment, so the middle one starts at x =
    // 100.
    EXPECT_EQ(bar->segmentRect(1), QRectF(100, 0, 100, 28));
    // The pill is its segment less 2 points on every side: x = 100 + 2, width 100 − 4 = 96, height
    // 28 − 4 = 24. It covers rows 2 to 25 and leaves rows 26 and 27 below it, where the shadow is
    // looked for.
    EXPECT_EQ(bar->pillRect(), QRectF(102, 2, 96, 24));
    const QList<SoftControl::Segment> segments = bar->segments();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[2].title, QStringLiteral("month"));

    const QImage image = picture(ground);
    keepForLooking(image, QStringLiteral("soft-segments"));
    // Sampled beside the titles: the pill's paper in the chosen segment, the bar's ground elsewhere.
    EXPECT_TRUE(near(image.pixelColor(106, 6), colors.controlBackground, 2));
    EXPECT_TRUE(near(image.pixelColor(6, 6), barGround, 2));
    EXPECT_TRUE(near(image.pixelColor(206, 6), barGround, 2));
    // A shadow darkens the ground just under the pill.
    EXPECT_LT(image.pixelColor(150, 27).lightness(), barGround.lightness());
    // The chosen title is darker than the others.
    const auto darkest = [&image](int from, int to) {
        // Gives the lowest lightness between two columns, the second one excluded, over rows 6 to
        // 21. The ranges used stay 10 points clear of the segments' ends, so the pill's edge does
        // not count as text.
        int result = 255;
        for (int y = 6; y < 22; ++y)
            for (int x = from; x < to; ++x)
                result = std::min(result, image.pixelColor(x, y).lightness());
        return result;
    };
    EXPECT_LT(darkest(110, 190), darkest(10, 90));

    // A value that matches nothing: no pill, every segment on the bare ground.
    bar->setValue(QStringLiteral("year"));
    EXPECT_TRUE(bar->pillRect().isEmpty());
    const QImage none = picture(ground);
    // The same pixel showed the pill's paper before the value changed.
    EXPECT_TRUE(near(none.pixelColor(106, 6), barGround, 2));

    // No values: only the ground.
    bar->setValues({});
    EXPECT_TRUE(bar->segments().isEmpty());
    const QImage empty = picture(ground);
    // Every seventh pixel along the middle row, where titles would be drawn. The fatal assertion
    // stops at the first wrong pixel instead of reporting up to forty of them.
    for (int x = 10; x < 290; x += 7)
        ASSERT_TRUE(near(empty.pixelColor(x, 14), barGround, 2)) << x;
}

TEST(SoftSegments, ClickChoosesASegmentAndThePillGlides)
{
    Ground ground(LookColors::light().palette());
    ground.resize(300, 28);
    // With no labels at all, the values serve as titles.
    auto *bar = new SoftSegments({}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                 QStringLiteral("a"), &ground);
    bar->setGeometry(ground.rect());
    ground.show();
    Announcements<SoftSegments> chosen(bar);

    bar->setValue(QStringLiteral("b"));
    EXPECT_EQ(chosen.count(), 0) << "setting the value announces nothing";
    // Setting the value moves the pill too. It has to come to rest at 102 first, or the start of
    // the next glide would not be known.
    settleUntil([&] { return bar->pillRect() == QRectF(102, 2, 96, 24); });

    // x = 280 lies in the third segment, which runs from 200 to 300.
    click(*bar, QPointF(280, 14));
    // The value changes with the click itself; only the pill takes time to follow.
    EXPECT_EQ(bar->value(), QStringLiteral("c"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst(), QStringLiteral("c"));
    // On its way from the second to the third segment.
    settle(30);
    // Strictly between the two resting places, 102 and 202. This holds only while the wait just
    // above is shorter than the glide, so a much faster animation would make it fail.
    EXPECT_GT(bar->pillRect().left(), 102);
    EXPECT_LT(bar->pillRect().left(), 202);
    settleUntil([&] { return bar->pillRect() == QRectF(202, 2, 96, 24); });
    EXPECT_EQ(bar->pillRect(), QRectF(202, 2, 96, 24));

    // Pressing on one segment and letting go on another chooses nothing.
    const QPointF from(20, 14);
    const QPointF to(150, 14);
    // click() uses one point for both events, so the pair is built by hand here: pressed at 20 in
    // the first segment, released at 150 in the second.
    QMouseEvent press(QEvent::MouseButtonPress, from, bar->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, bar->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    // The earlier announcement was already taken out, so zero means that this gesture added none.
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(bar->value(), QStringLiteral("c"));
}

// The controls together, in both appearances, for a person to look at.
TEST(SoftControls, SheetForLooking)
{
    // An unset variable and an empty one count alike. GTEST_SKIP leaves the test at once, so
    // nothing is drawn when no pictures are wanted.
    if (qEnvironmentVariableIsEmpty("BREVASTOL_GRAB_DIR"))
        GTEST_SKIP() << "set BREVASTOL_GRAB_DIR to keep the pictures";
    for (const bool dark : {false, true}) {
        Ground ground(LookColors::forAppearance(dark).palette());
        ground.resize(340, 190);
        auto *popup = new SoftPopup(fruit, QStringLiteral("p"), QString(), true, &ground);
        popup->setGeometry(20, 20, 200, 24);
        auto *placeholder = new SoftPopup(fruit, QString(), QStringLiteral("Choose a fruit"), true, &ground);
        placeholder->setGeometry(20, 56, 200, 24);
        auto *hovered = new SoftPopup(fruit, QStringLiteral("q"), QString(), true, &ground);
        hovered->setGeometry(20, 92, 200, 24);
        auto *segments = new SoftSegments({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")},
                                          {QStringLiteral("d"), QStringLiteral("w"), QStringLiteral("m")},
                                          QStringLiteral("w"), &ground);
        segments->setGeometry(20, 128, 300, 24);
        auto *search = new SoftBackground(true, &ground);
        auto *searchText = new QLineEdit(QStringLiteral("Search"));
        searchText->setFrame(false);
        // The field would otherwise paint its own base colour over the soft fill. A copy of its
        // palette is changed, so its other colours stay as they were.
        QPalette clear = searchText->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        searchText->setPalette(clear);
        search->setContent(searchText);
        search->setGeometry(232, 20, 90, 24);
        ground.show();
        hover(*hovered, true);
        // Gives the hover fill time to rise, so that the picture shows the hovered popup beside
        // the resting ones.
        settle(300);
        // The name depends on the appearance, so the second pass does not overwrite the picture of
        // the first.
        keepForLooking(picture(ground), dark ? QStringLiteral("soft-controls-dark") : QStringLiteral("soft-controls-light"));
    }
}
