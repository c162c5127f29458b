#include "../Forms/FormPrinting.h"
#include "FormModel/ObjectArrangement.h"

#include <gtest/gtest.h>

using namespace brevastol;
namespace OA = ObjectArrangement;

namespace {

FormObject box(const char *id, double x, double y, double width, double height)
{
    FormObject object;
    object.id = QString::fromUtf8(id);
    object.name = object.id;
    object.kind = FormObjectKind::box;
    object.x = x;
    object.y = y;
    object.width = width;
    object.height = height;
    return object;
}

} // namespace

TEST(ObjectArrangement, CommandNames)
{
    QStringList raw;
    QStringList titles;
    QStringList symbols;
    for (const OA::Alignment alignment : OA::Alignment::allCases()) {
        raw.append(alignment.rawValue());
        titles.append(alignment.displayName());
        symbols.append(alignment.symbol());
        EXPECT_EQ(OA::Alignment::fromRawValue(alignment.rawValue()), alignment);
    }
    EXPECT_EQ(raw, (QStringList{"left", "horizontalCenter", "right", "top", "verticalCenter", "bottom"}));
    EXPECT_EQ(titles, (QStringList{"Align Left", "Center Horizontally", "Align Right", "Align Top",
                                   "Center Vertically", "Align Bottom"}));
    EXPECT_EQ(symbols[1], QStringLiteral("align.horizontal.center"));
    EXPECT_EQ(symbols[5], QStringLiteral("align.vertical.bottom"));
    EXPECT_FALSE(OA::Alignment::fromRawValue(QStringLiteral("Left")).has_value());

    const OA::Distribution across = OA::Distribution::horizontally;
    const OA::Distribution down = OA::Distribution::vertically;
    EXPECT_EQ(OA::Distribution::allCases(), (QList<OA::Distribution>{across, down}));
    EXPECT_EQ(across.displayName(), QStringLiteral("Space Evenly Across"));
    EXPECT_EQ(down.displayName(), QStringLiteral("Space Evenly Down"));
    EXPECT_EQ(down.symbol(), QStringLiteral("distribute.vertical.center"));
    EXPECT_EQ(OA::Distribution::fromRawValue(QStringLiteral("vertically")), down);
    EXPECT_FALSE(OA::Distribution::fromRawValue(QStringLiteral("across")).has_value());
}

TEST(ObjectArrangement, TooFewObjectsChangeNothing)
{
    const QList<FormObject> one{box("a", 0, 0, 10, 10)};
    const QList<FormObject> two{box("a", 0, 0, 10, 10), box("b", 50, 50, 20, 20)};
    for (const OA::Alignment alignment : OA::Alignment::allCases())
        EXPECT_TRUE(OA::align(one, alignment).isEmpty());
    EXPECT_TRUE(OA::align({}, OA::Alignment::left).isEmpty());
    EXPECT_TRUE(OA::distribute(two, OA::Distribution::horizontally).isEmpty());
    EXPECT_TRUE(OA::matchSize(one, true, true).isEmpty());
    EXPECT_TRUE(OA::matchSize(two, false, false).isEmpty());
    EXPECT_TRUE(OA::arrangeInColumns(one, 1, 12).isEmpty());
    EXPECT_TRUE(OA::arrangeInColumns(two, 0, 12).isEmpty());
    EXPECT_TRUE(OA::arrangeInColumns(two, -3, 12).isEmpty());
}

TEST(ObjectArrangement, Align)
{
    const QList<FormObject> three{box("a", 10, 5, 20, 10), box("b", 10, 20, 40, 15), box("c", 30, 2.5, 30, 30)};
    struct Case {
        OA::Alignment alignment;
        OA::Origins origins;
    };
    const QList<Case> cases{
        {OA::Alignment::left, {{"c", {10, 2.5}}}},
        // Span 10 to 60: centre 35.
        {OA::Alignment::horizontalCenter, {{"a", {25, 5}}, {"b", {15, 20}}, {"c", {20, 2.5}}}},
        {OA::Alignment::right, {{"a", {40, 5}}, {"b", {20, 20}}}},
        {OA::Alignment::top, {{"a", {10, 2.5}}, {"b", {10, 2.5}}}},
        // Span 2.5 to 35: centre 18.75; a: 13.75 → 14, b: 11.25 → 11, c: 3.75 → 4.
        {OA::Alignment::verticalCenter, {{"a", {10, 14}}, {"b", {10, 11}}, {"c", {30, 4}}}},
        {OA::Alignment::bottom, {{"a", {10, 25}}, {"c", {30, 5}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OA::align(three, c.alignment), c.origins) << c.alignment.rawValue().toStdString();

    // Centring objects spanning 0 to 101: one 20 wide goes to 40.5, rounded away from zero to 41.
    const QList<FormObject> span{box("wide", 0, 0, 101, 10), box("narrow", 3, 20, 20, 10)};
    EXPECT_EQ(OA::align(span, OA::Alignment::horizontalCenter), (OA::Origins{{"narrow", {41, 20}}}));
    // Negative halves go away from zero too: span -101 to 20, centre -40.5, so -50.5 → -51.
    const QList<FormObject> negative{box("wide", -101, 0, 101, 10), box("narrow", 0, 20, 20, 10)};
    EXPECT_EQ(OA::align(negative, OA::Alignment::horizontalCenter).value("narrow"), QPointF(-51, 20));
    // Edge alignments keep fractions.
    const QList<FormObject> fractions{box("a", 0.25, 0, 10, 10), box("b", 7, 0, 10, 10)};
    EXPECT_EQ(OA::align(fractions, OA::Alignment::left), (OA::Origins{{"b", {0.25, 0}}}));
}

TEST(ObjectArrangement, Distribute)
{
    // Gap (120 - 0 - 40) / 2 = 40: the middle object moves to 50.
    const QList<FormObject> three{box("a", 0, 0, 10, 10), box("c", 100, 0, 20, 10), box("b", 15, 0, 10, 10)};
    EXPECT_EQ(OA::distribute(three, OA::Distribution::horizontally), (OA::Origins{{"b", {50, 0}}}));

    // The same down the form, and the running position is not rounded: gap 20/3, so b at
    // 16.67 → 17 and c at 33.33 → 33 (34 if the running position had been rounded).
    const QList<FormObject> down{box("a", 5, 0, 10, 10), box("b", 5, 11, 10, 10), box("c", 5, 12, 10, 10),
                                 box("d", 5, 50, 10, 10)};
    EXPECT_EQ(OA::distribute(down, OA::Distribution::vertically), (OA::Origins{{"b", {5, 17}}, {"c", {5, 33}}}));

    // Overlapping objects give a negative gap and move closer together: gap (60 - 90) / 2 = -15.
    const QList<FormObject> overlapping{box("a", 0, 0, 30, 10), box("b", 20, 0, 30, 10), box("c", 30, 0, 30, 10)};
    EXPECT_EQ(OA::distribute(overlapping, OA::Distribution::horizontally), (OA::Origins{{"b", {15, 0}}}));

    // The last object decides the end even when an earlier one reaches further: E = 40 + 10.
    const QList<FormObject> longFirst{box("a", 0, 0, 100, 10), box("b", 30, 0, 10, 10), box("c", 40, 0, 10, 10)};
    // W = 120, gap = (50 - 120) / 2 = -35: b at 100 - 35 = 65, c at 65 + 10 - 35 = 40.
    EXPECT_EQ(OA::distribute(longFirst, OA::Distribution::horizontally), (OA::Origins{{"b", {65, 0}}}));

    // Equal x keeps the given order: the first given stays first.
    const QList<FormObject> tied{box("p", 0, 0, 10, 10), box("q", 0, 5, 10, 10), box("r", 40, 0, 10, 10)};
    EXPECT_EQ(OA::distribute(tied, OA::Distribution::horizontally), (OA::Origins{{"q", {20, 5}}}));
    const QList<FormObject> tiedOtherWay{box("q", 0, 5, 10, 10), box("p", 0, 0, 10, 10), box("r", 40, 0, 10, 10)};
    EXPECT_EQ(OA::distribute(tiedOtherWay, OA::Distribution::horizontally), (OA::Origins{{"p", {20, 0}}}));
}

TEST(ObjectArrangement, MatchSize)
{
    const QList<FormObject> objects{box("a", 0, 0, 100, 20), box("b", 0, 0, 60, 40), box("c", 0, 0, 100, 40)};
    EXPECT_EQ(OA::matchSize(objects, true, false), (OA::Sizes{{"b", {100, 40}}}));
    EXPECT_EQ(OA::matchSize(objects, false, true), (OA::Sizes{{"a", {100, 40}}}));
    EXPECT_EQ(OA::matchSize(objects, true, true), (OA::Sizes{{"a", {100, 40}}, {"b", {100, 40}}}));
}

TEST(ObjectArrangement, ArrangeInColumns)
{
    // Given out of order; sorted by y, then x: a, b, c, e, d.
    const QList<FormObject> five{box("c", 300, 50, 80, 20), box("a", 10, 10, 100, 30), box("e", 0, 90, 50, 10),
                                 box("b", 200, 10, 60, 25), box("d", 5, 90, 40, 15)};
    // X0 = 10, Y0 = 10, widest 100: columns at 10, 122 and 234.
    const OA::Origins columns = OA::arrangeInColumns(five, 2, 12);
    EXPECT_EQ(columns, (OA::Origins{{"b", {10, 52}}, {"c", {122, 10}}, {"e", {122, 42}}, {"d", {234, 10}}}));

    // One column: all stacked under the first, each the gap below the one above.
    const OA::Origins stack = OA::arrangeInColumns(five, five.size(), 12);
    EXPECT_EQ(stack, (OA::Origins{{"b", {10, 52}}, {"c", {10, 89}}, {"e", {10, 121}}, {"d", {10, 143}}}));

    // Nothing is rounded.
    const QList<FormObject> fractional{box("a", 0.5, 0.5, 10, 10.25), box("b", 40, 40, 10, 10)};
    EXPECT_EQ(OA::arrangeInColumns(fractional, 5, 1.5), (OA::Origins{{"b", {0.5, 12.25}}}));
}
