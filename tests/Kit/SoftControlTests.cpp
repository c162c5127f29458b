/*
 * Feeds plain data to the static functions of SoftControl and compares what comes back, so no
 * widget is built or shown. The rules with many variants run through tables whose rows hold input
 * and expected result, and a row's description is printed when it fails. The menu and fill rules
 * are checked one call at a time. The printing helpers exist so that a failed comparison of
 * choices or segments can be read as text.
 */
#include "../Forms/FormPrinting.h"
#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

using Choice = SoftControl::Choice;
using Segment = SoftControl::Segment;

// Labels and values differ throughout, so a function that returned one in place of the other would
// fail. The list is const and shared; a test that needs another entry changes its own copy.
const QList<Choice> sizes{{QStringLiteral("Small"), QStringLiteral("s")},
                          {QStringLiteral("Medium"), QStringLiteral("m")},
                          {QStringLiteral("Large"), QStringLiteral("l")}};

} // namespace

namespace brevastol {
// GoogleTest finds this overload through the namespace of the argument's type, so it has to stay
// in brevastol; in the unnamed namespace it would not be picked up. A choice prints as "(Medium =
// m)".
inline void PrintTo(const SoftControl::Choice &choice, std::ostream *os)
{
    *os << '(' << choice.label.toStdString() << " = " << choice.value.toStdString() << ')';
}
// Found in the same way as the overload for choices. A chosen segment prints as "(Week = week,
// chosen)", so a wrong mark is visible in the failure text.
inline void PrintTo(const SoftControl::Segment &segment, std::ostream *os)
{
    *os << '(' << segment.title.toStdString() << " = " << segment.value.toStdString()
        << (segment.isChosen ? ", chosen)" : ")");
}
} // namespace brevastol

TEST(SoftControl, PopupFaceShowsLabelThenValueThenPlaceholder)
{
    QList<Choice> withEmptyChoice = sizes;
    // This choice has an empty value, which makes "nothing chosen" match a real entry.
    withEmptyChoice.prepend({QStringLiteral("Any size"), QString()});
    QList<Choice> twice = sizes;
    twice.append({QStringLiteral("Medium again"), QStringLiteral("m")});
    struct Case {
        const char *what;
        QList<Choice> choices;
        QString value;
        QString placeholder;
        QString shown;
        bool faint;
    };
    // The text is the label of the first choice whose value matches, else the value itself, else
    // the placeholder. Faintness follows another rule: value empty and placeholder not empty. So
    // with "Any size" in the list and "Pick one" as placeholder, the label "Any size" is shown,
    // yet faint.
    const QList<Case> cases{
        {"a matching choice", sizes, QStringLiteral("m"), QStringLiteral("Pick one"), QStringLiteral("Medium"), false},
        {"the first of two matches", twice, QStringLiteral("m"), QString(), QStringLiteral("Medium"), false},
        {"no match: the value verbatim, primary colour", sizes, QStringLiteral("xl"), QStringLiteral("Pick one"),
         QStringLiteral("xl"), false},
        {"values compare exactly", sizes, QStringLiteral("M"), QString(), QStringLiteral("M"), false},
        {"nothing chosen: the placeholder, faint", sizes, QString(), QStringLiteral("Pick one"),
         QStringLiteral("Pick one"), true},
        {"nothing chosen, no placeholder: empty, primary colour", sizes, QString(), QString(), QString(), false},
        {"an empty choice shows its label, yet faint with a placeholder", withEmptyChoice, QString(),
         QStringLiteral("Pick one"), QStringLiteral("Any size"), true},
        {"an empty choice without a placeholder", withEmptyChoice, QString(), QString(), QStringLiteral("Any size"),
         false},
        {"no choices at all", {}, QStringLiteral("kept"), QString(), QStringLiteral("kept"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SoftControl::popupText(c.choices, c.value, c.placeholder), c.shown) << c.what;
        // The choices are not passed here, so faintness cannot depend on whether a label was
        // found.
        EXPECT_EQ(SoftControl::popupTextIsFaint(c.value, c.placeholder), c.faint) << c.what;
    }
}

TEST(SoftControl, PopupMenuStartsWithTheClearingItemWhenAsked)
{
    const QList<Choice> withEmpty = SoftControl::popupMenu(sizes, true);
    // One clearing item plus the three sizes. The assertion is fatal because the next line indexes
    // the list.
    ASSERT_EQ(withEmpty.size(), 4);
    EXPECT_EQ(withEmpty[0], (Choice{QStringLiteral(" "), QString()}));
    EXPECT_EQ(withEmpty.mid(1), sizes);
    EXPECT_EQ(SoftControl::popupMenu(sizes, false), sizes);
    // The clearing item does not depend on there being any choices.
    EXPECT_EQ(SoftControl::popupMenu({}, true), (QList<Choice>{{QStringLiteral(" "), QString()}}));
    EXPECT_TRUE(SoftControl::popupMenu({}, false).isEmpty());
    // Labels are kept verbatim, ampersands and all.
    const QList<Choice> odd{{QStringLiteral("Fish & Chips"), QStringLiteral("f")}, {QString(), QStringLiteral("blank")}};
    // The second choice has an empty label, and it stays empty: unlike a segment's title, it is
    // not replaced by the value.
    EXPECT_EQ(SoftControl::popupMenu(odd, false), odd);
}

TEST(SoftControl, SegmentsTakeTitlesByPositionAndMarkTheChosenOne)
{
    struct Case {
        const char *what;
        QStringList labels;
        QStringList values;
        QString value;
        QList<Segment> segments;
    };
    const QStringList values{QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month")};
    // The values alone decide how many segments there are, and labels are matched by index. With
    // the single label "Day" and three values, index 0 is titled "Day" while indexes 1 and 2 fall
    // back to "week" and "month".
    const QList<Case> cases{
        {"as many labels as values", {QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")}, values,
         QStringLiteral("week"),
         {{QStringLiteral("Day"), QStringLiteral("day"), false},
          {QStringLiteral("Week"), QStringLiteral("week"), true},
          {QStringLiteral("Month"), QStringLiteral("month"), false}}},
        {"too few labels: the values stand in", {QStringLiteral("Day")}, values, QStringLiteral("month"),
         {{QStringLiteral("Day"), QStringLiteral("day"), false},
          {QStringLiteral("week"), QStringLiteral("week"), false},
          {QStringLiteral("month"), QStringLiteral("month"), true}}},
        {"extra labels are ignored",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
         {QStringLiteral("a")},
         QStringLiteral("a"),
         {{QStringLiteral("A"), QStringLiteral("a"), true}}},
        {"a value matching none: nothing chosen", {}, values, QStringLiteral("year"),
         {{QStringLiteral("day"), QStringLiteral("day"), false},
          {QStringLiteral("week"), QStringLiteral("week"), false},
          {QStringLiteral("month"), QStringLiteral("month"), false}}},
        {"no values: no segments", {QStringLiteral("Lonely")}, {}, QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SoftControl::segments(c.labels, c.values, c.value), c.segments) << c.what;
}

TEST(SoftControl, FillGrowsStrongerUnderThePointer)
{
    for (const LookColors &colors : {LookColors::light(), LookColors::dark()}) {
        const QColor resting = SoftControl::fill(false, colors);
        const QColor hovering = SoftControl::fill(true, colors);
        // rgb() leaves the alpha out, so the hue is compared here and the opacity separately
        // below.
        EXPECT_EQ(resting.rgb(), colors.quaternaryLabel.rgb());
        EXPECT_NEAR(resting.alphaF(), colors.quaternaryLabel.alphaF() * 0.22, 0.005);
        EXPECT_NEAR(hovering.alphaF(), colors.quaternaryLabel.alphaF() * 0.34, 0.005);
        // Halfway between the two strengths: 0.22 + 0.5 × (0.34 − 0.22) = 0.28.
        EXPECT_NEAR(SoftControl::fill(0.5, colors).alphaF(), colors.quaternaryLabel.alphaF() * 0.28, 0.005);
        // The way between is bounded by its ends.
        EXPECT_EQ(SoftControl::fill(-3.0, colors), resting);
        // Carried on unbounded, 7.0 would give 0.22 + 7 × 0.12 = 1.06 times the label's alpha, and
        // −3.0 would give a negative one.
        EXPECT_EQ(SoftControl::fill(7.0, colors), hovering);
        EXPECT_EQ(SoftControl::paper(colors), colors.textBackground);
    }
    EXPECT_EQ(SoftControl::radius, 6);
}
